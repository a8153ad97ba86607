#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace zq::test
{

// A real ZqServer process on a free loopback port over a fresh data folder.
class TestServer
{
public:
    TestServer();
    ~TestServer(); // stops the process

    // Starts the server with --data <dir> --bind 127.0.0.1 --port 0 --headless plus extraArgs
    // (e.g. "--demo") and waits for its "listening on" line. Returns false (with error()) on failure.
    bool start(const QStringList &extraArgs = {}, const QString &dataDir = {});
    // SIGTERM and wait; returns the exit code (or -1 if it had to be killed).
    int stop(int timeoutMs = 10000);
    bool isRunning() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    QString dataDir() const { return m_dataDir; }
    QString error() const { return m_error; }
    QString output() const; // everything the server printed so far (stdout + stderr)
    QProcess &process() { return *m_proc; }

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QProcess> m_proc;
    QString m_dataDir;
    quint16 m_port = 0;
    QString m_error;
    mutable QByteArray m_out;
};

// Path of the ZqServer program under test.
QString serverBinary();

} // namespace zq::test
