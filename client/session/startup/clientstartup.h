#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace zq::session
{
class TData;
class TDataBb;
class TfrmMain;
class TfrmStart;
class SessionResume;

// The client's start-up sequence: start picture, data modules, server address, connection
// and account set, login, main window and navigator. Every failure or cancel ends it quietly
// (after the messages its dialogs show); run() then returns false and the program ends.
class ClientStartup : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QString server; // "host:port" from the command line; empty: ask and use SysConfig.ini
        int startPictureMs = 2500;
    };

    explicit ClientStartup(const Options &options, QObject *parent = nullptr);
    ~ClientStartup() override;

    // Runs the sequence up to the shown main window. false: the program should end.
    bool run();

    TData *data() { return m_data.get(); }
    const TData *data() const { return m_data.get(); }
    TDataBb *dataBb() { return m_dataBb.get(); }
    const TDataBb *dataBb() const { return m_dataBb.get(); }
    TfrmMain *mainWindow() { return m_main.get(); }
    const TfrmMain *mainWindow() const { return m_main.get(); }
    // Offers to reconnect when the server goes away while the main window is open.
    SessionResume *sessionResume() { return m_resume.get(); }
    const SessionResume *sessionResume() const { return m_resume.get(); }
    // Which step ended the sequence ("address", "connect", "account", "login", "main"), empty
    // after success.
    QString failedStep() const { return m_failedStep; }

private:
    bool fail(const char *step);

    Options m_options;
    std::unique_ptr<TData> m_data;
    std::unique_ptr<TDataBb> m_dataBb;
    std::unique_ptr<TfrmStart> m_start;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<SessionResume> m_resume;
    QString m_failedStep;
};

} // namespace zq::session
