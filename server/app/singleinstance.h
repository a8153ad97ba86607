#pragma once

#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace zq::serverapp
{

// One server per data folder. The running instance holds a lock file in the data folder and
// listens on a local socket named after the folder's canonical path. A newer instance connects,
// asks the older one to close ("quit"), waits until it has closed its data service and freed the
// folder, and then takes the folder over itself.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // dataFolder must exist (its canonical path names the instance).
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override; // releases

    // Local socket name for a data folder (same folder, however spelt -> same name).
    static QString serverNameFor(const QString &dataFolder);
    static QString lockFileName() { return QStringLiteral("ZqServer.lock"); }

    // Asks every older instance on this folder to close and waits (at most timeoutMs) until the
    // folder is free, then holds it. False with errorString() when that does not happen.
    bool takeOver(int timeoutMs);
    bool isHolding() const { return m_holding; }
    // Answers the newer instances that asked us to close and frees the folder. Call it once the
    // data service has stopped.
    void finishQuit();
    // Frees the folder (lock file and local socket); idempotent.
    void release();

    QString canonicalFolder() const { return m_folder; }
    QString serverName() const { return m_name; }
    QString errorString() const { return m_error; }

Q_SIGNALS:
    // A newer instance asks this one to close. Stop the data service, then call finishQuit().
    void quitRequested();

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    bool askToQuit(int timeoutMs);

    QString m_folder;
    QString m_name;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QList<QPointer<QLocalSocket>> m_waiting; // newer instances waiting for our answer
    bool m_holding = false;
    bool m_quitting = false;
};

} // namespace zq::serverapp
