/*
 * Runs the server program as a child process for tests and learns which port it took. start builds
 * the command line, launches the program and reads its merged output until a "listening on
 * host:port" line names the port. stop asks the process to end with SIGTERM and kills it if it
 * outlasts the timeout. Output read so far is kept in m_out, and output() tops it up, so failure
 * messages can show what the server printed.
 */
#include "serverfixture.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <csignal>

namespace zq::test
{

QString serverBinary()
{
    // The path is fixed when the tests are built, by the ZQ_SERVER_BIN macro.
    return QStringLiteral(ZQ_SERVER_BIN);
}

TestServer::TestServer() = default;

TestServer::~TestServer()
{
    if (isRunning())
        stop();
}

bool TestServer::start(const QStringList &extraArgs, const QString &dataDir)
{
    // An empty dataDir gets a fresh temporary folder held by m_tmp and removed with it; the
    // server's folder is its "data" child.
    if (dataDir.isEmpty()) {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_dataDir = m_tmp->path() + QStringLiteral("/data");
    } else {
        m_dataDir = dataDir;
    }
    m_out.clear();
    m_proc = std::make_unique<QProcess>();
    // Merged channels let the port line be found whichever stream the server prints it on.
    m_proc->setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the server pick a free port; the real one is read back from its output below.
    QStringList args{QStringLiteral("--data"),    m_dataDir,
                     QStringLiteral("--bind"),    QStringLiteral("127.0.0.1"),
                     QStringLiteral("--port"),    QStringLiteral("0"),
                     QStringLiteral("--headless")};
    args += extraArgs;
    m_proc->start(serverBinary(), args);
    if (!m_proc->waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(serverBinary(), m_proc->errorString());
        return false;
    }
    static const QRegularExpression re(QStringLiteral("listening on [^\\s:]+:(\\d+)"));
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        // A server that exits early ends the wait at once instead of using up the full minute.
        if (m_proc->state() == QProcess::NotRunning)
            break;
        m_proc->waitForReadyRead(200);
        m_out += m_proc->readAll();
        // The whole output so far is matched, so a line that arrives split over two reads is still
        // found.
        const auto match = re.match(QString::fromUtf8(m_out));
        if (match.hasMatch()) {
            m_port = match.captured(1).toUShort();
            return true;
        }
    }
    m_out += m_proc->readAll();
    m_error = QStringLiteral("server did not report its port; output: %1").arg(QString::fromUtf8(m_out));
    return false;
}

int TestServer::stop(int timeoutMs)
{
    if (!m_proc || m_proc->state() == QProcess::NotRunning)
        return m_proc ? m_proc->exitCode() : -1;
    ::kill(static_cast<pid_t>(m_proc->processId()), SIGTERM);
    if (!m_proc->waitForFinished(timeoutMs)) {
        m_proc->kill();
        m_proc->waitForFinished(5000);
        return -1;
    }
    m_out += m_proc->readAll();
    return m_proc->exitStatus() == QProcess::NormalExit ? m_proc->exitCode() : -1;
}

bool TestServer::isRunning() const
{
    return m_proc && m_proc->state() != QProcess::NotRunning;
}

QString TestServer::output() const
{
    // m_out is mutable so this const getter can still collect what arrived since the last read.
    if (m_proc)
        m_out += m_proc->readAll();
    return QString::fromUtf8(m_out);
}

} // namespace zq::test
