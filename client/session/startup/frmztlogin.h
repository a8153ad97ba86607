#pragma once

#include <QDialog>
#include <functional>

class QMenu;
class QPushButton;
namespace zq::widgets
{
class DataGrid;
}

namespace zq::session
{
class TData;

// The account-set dialog. Its load step (run by the start-up before showing it, or when it is
// shown) connects to the server (host by the SysConfig.ini rule, or the one given on the command
// line); on success it lists the account sets of dspAccounts. Its grid's pop-up menu creates,
// renames and deletes account sets through the server. Enter on the list confirms.
class TfrmZTLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmZTLogin(TData &data, QWidget *parent = nullptr);

    // Connects and lists the account sets (once); false, after a message, when the server
    // cannot be reached or the list cannot be read.
    bool load();
    bool connected() const { return m_connected; }
    zq::widgets::DataGrid *grid() const { return m_grid; }
    QPushButton *okButton() const { return m_ok; }
    QMenu *popupMenu() const { return m_menu; }

    // Account-set operations behind the pop-up menu (no dialogs; messages as the menu shows).
    bool createAccount(const QString &accountNo, const QString &accountName, const QString &companyName);
    bool renameCurrentAccount(const QString &newName);
    bool deleteCurrentAccount(const QString &sysPassword);

    // Asks for the "SYS" password of an account set before deleting it; replaceable in tests.
    std::function<bool(const QString &accountName, QString *password)> passwordPrompt;

    // Menu commands with their dialogs.
    void newAccountSet();
    void renameAccountSet();
    void deleteAccountSet();

    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool connectToServer();
    void reloadAccounts(const QString &selectNo = {});
    void refreshAccounts(const QString &selectNo = {}); // reload, showing a failure

    TData &m_data;
    zq::widgets::DataGrid *m_grid;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QMenu *m_menu;
    bool m_connected = false;
    bool m_loaded = false;
};

} // namespace zq::session
