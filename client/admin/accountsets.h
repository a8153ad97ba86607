#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace zq::remote
{
class RemoteConnection;
}
namespace zq::widgets
{
class DataGrid;
struct GridColumn;
} // namespace zq::widgets
namespace zq::session
{
class TData;
}

namespace zq::admin
{

// What the account-set lists (the start-up's choice of account set and the account-set
// manager) share: the server's account-set methods with the messages the user sees, the
// password question of a deletion or replacement, and the list's columns.

// Runs the server's method; true when it was done. A refusal of the server is shown as it
// stands (its message is complete); a failure to reach the server gets heading in front.
bool RunAccountMethod(QWidget *parent, zq::remote::RemoteConnection &cn, const QString &method,
                      const QVariantList &args, const QString &heading);
// The same behind a progress dialog titled title (backups and restores of large sets).
bool RunAccountMethodWithProgress(QWidget *parent, zq::remote::RemoteConnection &cn, const QString &title,
                                  const QString &method, const QVariantList &args, const QString &heading,
                                  QVariant *result = nullptr);

// Asks for the "SYS" password of an account set (title: the window's command); false when the
// user cancels.
bool AskSysPassword(QWidget *parent, const QString &title, const QString &accountName, QString *password);

// The registry list's columns: "帐套编码" AccountNo and "帐套名称" AccountName.
QList<zq::widgets::GridColumn> AccountColumns();
// Reads the registry list again, shows it in grid (its columns set on first use) and selects
// selectNo, or the first account set when selectNo is empty or not listed.
void LoadAccountList(zq::session::TData &data, zq::widgets::DataGrid *grid, const QString &selectNo);

// The code edit of the account-set dialogs (letters or digits: it names the set's folder on the
// server; at most 50) in a row with its hint beside it.
QLineEdit *AccountCodeEdit(QWidget *parent, const QString &hint, QHBoxLayout **row);
// An edit of a dialog that may not stay empty: false, after message and with the focus on it,
// when it is.
bool RequireFilled(QLineEdit *edit, const QString &message);

// A backup file as the server lists it.
struct BackupFile {
    QString file;
    QString accountNo;
    qint64 size = 0;
    QString time; // "yyyy-MM-dd HH:mm"
};
QList<BackupFile> BackupFiles(const QVariantList &listed);
// "12.5 MB", "300 KB", "812 字节".
QString SizeText(qint64 bytes);

} // namespace zq::admin
