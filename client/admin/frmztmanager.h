#pragma once

#include <QDialog>
#include <functional>

class QMenu;
class QPushButton;
class QToolButton;
namespace zq::widgets
{
class DataGrid;
}
namespace zq::session
{
class TData;
}

namespace zq::admin
{

// "帐套管理": the account sets of the server with the commands to create, rename, delete, back
// up and restore them. Every file operation is the server's (the data folder, the backup folder
// and the deleted-sets folder are found by the server), so the window works the same when the
// server runs on another computer. The menu's "备份数据" and "恢复数据" run those commands
// without showing the list (runCommand).
class TfrmZTManager : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmZTManager(zq::session::TData &data, QWidget *parent = nullptr);

    zq::widgets::DataGrid *grid() const { return m_grid; }
    QMenu *accountMenu() const { return m_menu; }

    // Reads the registry list and selects the first account set (done when shown).
    void loadAccounts(const QString &selectNo = {});

    // The commands without their dialogs (messages as the commands show them).
    bool createAccount(const QString &accountNo, const QString &accountName, const QString &companyName);
    bool renameCurrentAccount(const QString &newName);
    bool deleteCurrentAccount(const QString &sysPassword);
    // The backup of the session's account set into the server's backup folder; its file name,
    // empty when it did not happen.
    QString backupCurrentAccount();
    // Restores file as account set accountNo: a new one, or, after confirmation and with its
    // SYS password, in place of an existing one nobody uses.
    bool restoreBackup(const QString &file, const QString &accountNo, const QString &accountName);

    // The menu commands with their dialogs.
    void newAccountSet();
    void renameAccountSet();
    void deleteAccountSet();
    void backupData();
    void restoreData();
    // "Backup" or "Restore": that command alone; false for any other mode.
    bool runCommand(const QString &mode);

    // Asks for an account set's "SYS" password (deleting, replacing); replaceable in tests.
    std::function<bool(const QString &title, const QString &accountName, QString *password)> passwordPrompt;
    // Shows the restore dialog over the listed backups and fills file, code and name; replaceable
    // in tests.
    std::function<bool(const QVariantList &backups, QString *file, QString *no, QString *name)> restorePrompt;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString currentNo() const;
    QString currentName() const;
    bool isRegistered(const QString &accountNo);

    zq::session::TData &m_data;
    zq::widgets::DataGrid *m_grid;
    QToolButton *m_tool;
    QMenu *m_menu;
    QPushButton *m_close;
    bool m_loaded = false;
};

} // namespace zq::admin
