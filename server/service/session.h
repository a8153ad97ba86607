#pragma once

#include "schema/providers.h"
#include "server/service/callprogress.h"
#include "wire/types.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace zq::service
{

class DataFolder;
class StatementLog;

// A packet whose rows are already encoded as the wire carries them (one CBOR array per row),
// straight from the database cursor: what the transport sends for open and fetch.
struct EncodedPacket {
    QList<wire::FieldDesc> fields; // filled by openEncoded
    QByteArray rows;               // headroom bytes of room, then rowCount CBOR row arrays
    qsizetype headroom = 0;        // room for the rest of the answer (see wire::rowBuffer)
    qsizetype rowCount = 0;
    bool eof = true;

    QByteArrayView rowItems() const { return QByteArrayView(rows).sliced(headroom); }
};

// One client session: the pair of remote objects ("datas" and its "DatasBb") a client opens.
// Holds the system connection, the account connection (unbound -> bound -> open), the
// provider datasets of both modules with their command texts and filters, and the login state.
// Thread-safe: every public call is serialised by one mutex, so the two connection threads of
// a session use the account connection one request at a time.
// Every failure is thrown as wire::RemoteError with a clear message; the session stays usable.
class Session
{
public:
    Session(const DataFolder &folder, StatementLog &log);
    ~Session(); // closes both connections

    // Provider operations on one module. packetRows < 0: all rows.
    wire::DataPacket open(schema::Module module, const QString &provider, const QString &commandText,
                          const QVariantList &params, int packetRows);
    wire::DataPacket fetch(schema::Module module, const QString &provider, int packetRows);
    // The same, with the rows encoded for the wire (open and fetch above decode these).
    // typesFromAllRows: columns typed by their values (expressions) take the type of their first
    // non-null value among all rows, as with packetRows < 0, rather than among the first packet's;
    // rows read ahead for it are kept for the fetches.
    EncodedPacket openEncoded(schema::Module module, const QString &provider, const QString &commandText,
                              const QVariantList &params, int packetRows, bool typesFromAllRows = false);
    EncodedPacket fetchEncoded(schema::Module module, const QString &provider, int packetRows);
    void close(schema::Module module, const QString &provider);
    wire::ApplyResult apply(schema::Module module, const QString &provider, const wire::ChangeSet &changes,
                            int maxErrors);
    int execute(schema::Module module, const QString &provider, const QString &commandText,
                const QVariantList &params);
    QStringList providerNames(schema::Module module) const;
    QVariant fetchBlob(schema::Module module, const QString &provider, const QString &field,
                       const QVariantMap &keyValues);

    // Named methods (SetFilter, GetAccounts, ConnectAct, GetServerDate, GetServerDateTime, Login,
    // ChangePassword, NextBillNo, NextId, account-set methods, ...). Unknown name -> RemoteError.
    // progress, when given, hears how far a long method (BackupAccount, RestoreAccount) is and
    // can stop it; the others never call it.
    QVariant call(schema::Module module, const QString &method, const QVariantList &args,
                  const CallProgress &progress = {});

    // All steps in one transaction; all or nothing. Returns one result per step (ApplyResult error
    // count or rows affected). Throws RemoteError naming the failing step.
    QList<QVariant> applyBatch(schema::Module module, const QList<wire::BatchStep> &steps);

    bool isLoggedIn() const;
    QString accountNo() const; // bound account number, empty while unbound

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zq::service
