#pragma once

#include "server/service/statementlog.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>

namespace zq::service
{

struct ServerSettings {
    QString dataFolder; // root of the data folder
    QHostAddress bindAddress = QHostAddress::Any;
    quint16 port = 211;                   // 0 = any free port
    int maxFrameBytes = 64 * 1024 * 1024; // larger frames close the connection
    int maxConnections = 512;             // more are answered with an error frame and closed
    int frameTimeoutMs = 30000;           // first to last byte of a request frame; then closed
};

// The data service: listens on TCP, serves each connection on a thread of its own, keeps the
// sessions and the statement log. Lives on the thread that created it (the main thread).
class DataServer : public QObject
{
    Q_OBJECT
public:
    explicit DataServer(const ServerSettings &settings, QObject *parent = nullptr);
    ~DataServer() override; // stops

    // Starts listening; returns false with errorString() set when the port cannot be bound.
    bool start();
    // Closes every connection, waits for the session threads and closes every database.
    void stop();
    bool isListening() const;
    quint16 port() const; // the port actually bound
    QHostAddress address() const;
    QString errorString() const;

    int sessionCount() const;    // live client sessions (a datas connection and its DatasBb)
    int connectionCount() const; // live connections

    StatementLog &log(); // the statement log shared by all sessions

Q_SIGNALS:
    void sessionCountChanged(int count);
    // Emitted (queued to this object's thread) after every log change.
    void logChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zq::service
