/*
 * Lets one server at a time own a data folder, using a lock file plus a local socket named from
 * the folder's hash. takeOver() tries the lock. While another process holds it, takeOver() sends
 * "quit\n" to that process's socket and waits for "closed\n", retrying until the deadline. The
 * owner listens on the socket; a valid quit line queues the requester and emits quitRequested()
 * only once. finishQuit() then releases lock and socket before answering every queued requester.
 * release() is shared with the destructor and may run twice.
 */
#include "server/app/singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace zq::serverapp
{

namespace
{

const QByteArray kQuit = QByteArrayLiteral("quit\n");
const QByteArray kClosed = QByteArrayLiteral("closed\n");

// canonicalFilePath is empty for a folder that does not exist yet. The cleaned absolute path then
// keeps the name derived from the folder stable.
QString canonical(const QString &folder)
{
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : c;
}

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_folder(canonical(dataFolder)), m_name(serverNameFor(dataFolder))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::serverNameFor(const QString &dataFolder)
{
    const QByteArray hash =
        QCryptographicHash::hash(canonical(dataFolder).toUtf8(), QCryptographicHash::Sha256).toHex();
    // Keeps the first 24 hex characters of the SHA-256 digest, giving a short socket name that is
    // the same for every spelling of one folder.
    return QStringLiteral("zqserver-") + QString::fromLatin1(hash.left(24));
}

bool SingleInstance::askToQuit(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // The connect wait is capped at 1 s, so a lock holder without a listening socket costs at most
    // a second per attempt.
    if (!socket.waitForConnected(qMin(timeoutMs, 1000)))
        return false;
    socket.write(kQuit);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The older instance answers once its data service has stopped and the folder is free.
    QDeadlineTimer deadline(timeoutMs);
    QByteArray answer;
    // Reads until a full line, a disconnect or the deadline. The wait is at least 1 ms, so a
    // nearly expired deadline still gets one real wait.
    while (!answer.contains('\n') && socket.state() == QLocalSocket::ConnectedState &&
           !deadline.hasExpired()) {
        if (socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
            answer += socket.readAll();
    }
    // Picks up bytes that arrived together with the disconnect, after the loop stopped waiting.
    answer += socket.readAll();
    return answer.startsWith(kClosed);
}

bool SingleInstance::takeOver(int timeoutMs)
{
    if (m_holding)
        return true;
    m_error.clear();
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(lockFileName()));
    // A running server keeps its lock for days: only a dead owner makes it stale.
    m_lock->setStaleLockTime(0);

    QDeadlineTimer deadline(timeoutMs);
    bool asked = false;
    for (;;) {
        // A single attempt without waiting; the loop below decides how long to keep trying.
        if (m_lock->tryLock(0))
            break;
        // LockFailedError means another process holds the lock. Any other error, such as missing
        // write access, ends at once without asking anyone.
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("cannot create the lock file %1 (no write access to the data folder?)")
                          .arg(m_lock->fileName());
            m_lock.reset();
            return false;
        }
        // Example: with a 60000 ms timeout and 59950 ms already spent, remaining is 50 and bounds
        // the next ask or wait.
        const int remaining = static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
        if (remaining == 0) {
            qint64 pid = 0;
            QString host, app;
            m_lock->getLockInfo(&pid, &host, &app);
            m_error =
                QStringLiteral("another server (process %1) serves the data folder %2 and %3 within %4 s")
                    .arg(pid)
                    .arg(m_folder, asked ? QStringLiteral("did not close")
                                         : QStringLiteral("could not be asked to close"))
                    .arg(timeoutMs / 1000.0);
            m_lock.reset();
            return false;
        }
        if (askToQuit(remaining))
            asked = true;
        else
            m_lock->tryLock(qMin(remaining, 100)); // the older one may still be starting up
        // After a successful ask the lock is usually still unheld here, so the loop returns to
        // tryLock(0) with the folder now free.
        if (m_lock->isLocked())
            break;
    }

    // We hold the folder: a socket file left behind by a crashed owner can go.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption); // only our own user may ask us to quit
    if (!m_server->listen(m_name)) {
        m_error = QStringLiteral("cannot listen on local socket %1: %2").arg(m_name, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        // Undoes the lock, so a failed take-over leaves neither lock nor socket held.
        m_lock->unlock();
        m_lock.reset();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    m_holding = true;
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself once disconnected. Requests are handled per readyRead,
        // because a line may arrive in pieces.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void SingleInstance::onReadyRead(QLocalSocket *socket)
{
    // Waits for a complete line. More than 64 bytes without a newline cannot be the short quit
    // line.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > 64)
            socket->abort(); // not one of us
        return;
    }
    const QByteArray line = socket->readLine();
    if (line != kQuit) {
        socket->abort();
        return;
    }
    // Every requester is queued to get an answer, but only the first one triggers quitRequested().
    m_waiting.append(socket);
    if (!m_quitting) {
        m_quitting = true;
        Q_EMIT quitRequested();
    }
}

void SingleInstance::finishQuit()
{
    // Copies and clears first, so a second call finds nothing left to answer.
    const auto waiting = m_waiting;
    m_waiting.clear();
    // Free the folder first, so that the newer instance finds it free as soon as it reads the answer.
    QList<QLocalSocket *> sockets;
    for (const auto &s : waiting) {
        // Null entries are skipped; only the remaining sockets are answered.
        if (s) {
            s->setParent(nullptr); // survive the server's destruction in release()
            sockets.append(s);
        }
    }
    // Lock and socket go before any answer is written, so the requester can take the lock as soon
    // as it reads "closed".
    release();
    for (QLocalSocket *s : sockets) {
        s->write(kClosed);
        // Blocks up to 2 s per requester so the answer leaves before the socket is disconnected.
        s->waitForBytesWritten(2000);
        s->disconnectFromServer();
        s->deleteLater();
    }
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
    // Reset even when nothing was held, so a later takeOver() starts afresh instead of returning
    // true early.
    m_holding = false;
}

} // namespace zq::serverapp
