#pragma once

#include "wire/protocol.h"
#include "wire/types.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace zq::remote
{

// The client side of one connection to ZqServer: one remote object ("datas" or "DatasBb").
// Every call is synchronous and throws RemoteError with the server's message on failure;
// a dropped connection or a timeout throws ConnectionLost (a RemoteError; never hangs).
class RemoteConnection : public QObject
{
    Q_OBJECT
public:
    explicit RemoteConnection(QObject *parent = nullptr);
    ~RemoteConnection() override;

    // remoteClass: "datas" / "VtxS.datas" / its class identifier, or "DatasBb" likewise.
    // sessionToken: for DatasBb, the token of the datas connection of the same session.
    void connectTo(const QString &host, quint16 port, const QString &remoteClass,
                   const QString &sessionToken = {});
    void disconnectFromServer();
    bool isConnected() const;
    QString sessionToken() const; // handed out by the server to a datas connection
    void setTimeout(int ms);      // default 30000
    int timeout() const;

    // Provider operations. packetRows < 0: all rows.
    wire::DataPacket open(const QString &provider, const QString &commandText = {},
                          const QVariantList &params = {}, int packetRows = -1);
    wire::DataPacket fetch(const QString &provider, int packetRows = 50);
    void close(const QString &provider);
    wire::ApplyResult apply(const QString &provider, const wire::ChangeSet &changes, int maxErrors = -1);
    int execute(const QString &provider, const QString &commandText, const QVariantList &params = {});
    QStringList providerNames();
    // A lazy memo/binary value of one row, identified by the row's key/identity values.
    QVariant fetchBlob(const QString &provider, const QString &field, const QVariantMap &keyValues);

    // Named methods: SetFilter, GetAccounts, ConnectAct, GetServerDate, GetServerDateTime,
    // Login, ChangePassword, NextBillNo, NextId, account-set methods...
    QVariant call(const QString &method, const QVariantList &args = {});

    // A long call: the same named method, asking the server for progress. progress hears each
    // report (done of total; total 0 when not known). While it waits the event loop runs, so
    // windows repaint and a cancel button works; the caller keeps other input away (a modal
    // dialog, see widgets::runWithProgress): another call on this connection meanwhile is
    // refused. Each report restarts the timeout. Ends with the method's result, or throws
    // RemoteError with wire::cancelledMessage() when cancel() took effect; what progress throws
    // cancels the call and is thrown once the server has ended it.
    using ProgressHandler = std::function<void(const wire::Progress &)>;
    QVariant call(const QString &method, const QVariantList &args, const ProgressHandler &progress);
    // Asks the server to end the long call now running (from its progress handler or from an
    // event handled while it waits). Nothing happens when no long call runs, when it was asked
    // already, or when the server does not take cancels.
    void cancel();
    // True while a long call waits for its answer.
    bool isLongCallRunning() const;

    // Atomic batch: all steps in one transaction, all or nothing. Throws RemoteError whose
    // message names the failing step; nothing is kept then.
    QList<QVariant> applyBatch(const QList<wire::BatchStep> &steps);

    QString host() const;
    quint16 port() const;

Q_SIGNALS:
    // The connection broke (noticed by a call or by the event loop between calls); once per
    // connection, never for disconnectFromServer.
    void disconnected();
    // A call was refused because there is no connection (it throws ConnectionLost).
    void callWhileDisconnected();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zq::remote
