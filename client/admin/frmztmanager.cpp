/*
 * Account-set management dialog: a grid of account sets with one popup menu, opened from the tool
 * button or by right-click, for create, delete, rename, backup and restore. The menu slots collect
 * input through child dialogs or prompts, then call helpers that make one server call each. On
 * success each helper reloads the list through loadAccounts, passing the number to reselect.
 * Rename and delete take the number and name from the current row of m_data.Accounts(). The
 * password and restore prompts are std::function members set in the constructor, and each use
 * checks them for emptiness before calling. runCommand starts backup or restore from a mode
 * string.
 */
#include "client/admin/frmztmanager.h"

#include "client/admin/accountsets.h"
#include "client/admin/editztfrm.h"
#include "client/admin/huifztfrm.h"
#include "client/admin/newztfrm.h"
#include "client/data/data.h"
#include "client/data/sessioninfo.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dialogbuttons.h"
#include "platform/widgets/enternavigator.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/messageservice.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using zq::dataset::ClientDataSet;
using zq::widgets::messages;

namespace zq::admin
{

TfrmZTManager::TfrmZTManager(zq::session::TData &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmZTManager"));
    setWindowTitle(QStringLiteral("帐套管理"));
    resize(520, 380);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu entry calls a member-function pointer on this dialog. The returned action is only
    // named, not kept.
    const auto add = [this](const char *name, const QString &text, widgets::StandardAction icon, auto slot) {
        QAction *a = m_menu->addAction(widgets::icon(icon), text, this, [this, slot] { (this->*slot)(); });
        a->setObjectName(QLatin1String(name));
        return a;
    };
    add("N1", QStringLiteral("新建帐套..."), widgets::StandardAction::New, &TfrmZTManager::newAccountSet);
    add("N2", QStringLiteral("删除帐套...."), widgets::StandardAction::Delete,
        &TfrmZTManager::deleteAccountSet);
    add("N3", QStringLiteral("修改帐套名称...."), widgets::StandardAction::Edit,
        &TfrmZTManager::renameAccountSet);
    m_menu->addSeparator();
    add("mnuBackup", QStringLiteral("备份数据"), widgets::StandardAction::Export, &TfrmZTManager::backupData);
    add("mnuRestore", QStringLiteral("恢复数据"), widgets::StandardAction::Import,
        &TfrmZTManager::restoreData);

    m_tool = new QToolButton(this);
    m_tool->setObjectName(QStringLiteral("tbAccount"));
    m_tool->setText(QStringLiteral("帐套管理"));
    m_tool->setIcon(widgets::icon(widgets::StandardAction::Properties));
    m_tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tool->setPopupMode(QToolButton::InstantPopup);
    m_tool->setMenu(m_menu);

    m_grid = new zq::widgets::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setTitleSort(false);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid's context menu is the same m_menu as the tool button's. pos is in viewport
    // coordinates, so it is mapped from the viewport to global coordinates.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });

    m_close =
        new QPushButton(widgets::icon(widgets::StandardAction::Close), QStringLiteral("关闭(&O)"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    // Closing accepts the dialog, so exec returns Accepted whatever was done inside.
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->addWidget(m_tool);
    top->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    auto *body = new QVBoxLayout(this);
    body->addLayout(top);
    body->addWidget(m_grid, 1);
    body->addLayout(bottom);
    // Enter moves from control to control.
    zq::widgets::EnterNavigator::install(this);

    // Both prompts are read when used, so they can be replaced after construction.
    // deleteAccountSet and restoreBackup treat an empty password prompt as a cancel, and
    // restoreData does the same for the restore prompt.
    passwordPrompt = [this](const QString &title, const QString &name, QString *password) {
        return AskSysPassword(this, title, name, password);
    };
    restorePrompt = [this](const QVariantList &listed, QString *file, QString *no, QString *name) {
        // BackupFiles turns the raw ListBackups list into entries for the chooser. On Accepted the
        // three out-values are filled; otherwise they are left untouched and false is returned.
        THuiFZTFrm dlg(BackupFiles(listed), this);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        *file = dlg.backupFile();
        *no = dlg.accountNo();
        *name = dlg.accountName();
        return true;
    };
}

void TfrmZTManager::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show loads the list, so hiding and showing the dialog again keeps the current
    // row.
    if (m_loaded)
        return;
    m_loaded = true;
    widgets::runAction(this, [this] { loadAccounts(); });
    // The result of the load is not checked. Focus goes to the grid only when the Accounts dataset
    // has rows.
    if (!m_data.Accounts().isEmpty())
        m_grid->setFocus();
}

void TfrmZTManager::loadAccounts(const QString &selectNo)
{
    LoadAccountList(m_data, m_grid, selectNo);
}

QString TfrmZTManager::currentNo() const
{
    ClientDataSet &accounts = m_data.Accounts();
    // Empty when the list is not loaded or has no rows. Every caller treats that as "nothing
    // selected" and stops.
    return accounts.isActive() && !accounts.isEmpty()
               ? accounts.fieldByName(QStringLiteral("AccountNo")).asString()
               : QString();
}

QString TfrmZTManager::currentName() const
{
    ClientDataSet &accounts = m_data.Accounts();
    return accounts.isActive() && !accounts.isEmpty()
               ? accounts.fieldByName(QStringLiteral("AccountName")).asString()
               : QString();
}

bool TfrmZTManager::isRegistered(const QString &accountNo)
{
    ClientDataSet &accounts = m_data.Accounts();
    // The list is loaded on demand, so restoreBackup can use this check before the dialog has ever
    // been shown.
    if (!accounts.isActive())
        loadAccounts();
    const zq::dataset::Field *no = accounts.findField(QStringLiteral("AccountNo"));
    // The records are read by index through valueAt, and the comparison is exact. A dataset
    // without an AccountNo field skips the loop and reports the number as unregistered.
    for (int i = 0; no && i < accounts.recordCount(); ++i) {
        if (accounts.valueAt(i, no->index()).toString() == accountNo)
            return true;
    }
    return false;
}

bool TfrmZTManager::createAccount(const QString &accountNo, const QString &accountName,
                                  const QString &companyName)
{
    // RunAccountMethod is given the message for a failure and returns false in that case. The list
    // is reloaded only on success, with the new number reselected.
    if (!RunAccountMethod(this, m_data.cn(), QStringLiteral("CreateAccount"),
                          {accountNo, accountName, companyName}, QStringLiteral("新建帐套出错！")))
        return false;
    widgets::runAction(this, [&] { loadAccounts(accountNo); });
    return true;
}

bool TfrmZTManager::renameCurrentAccount(const QString &newName)
{
    const QString no = currentNo();
    if (no.isEmpty())
        return false;
    // Rename goes straight through runAction instead of RunAccountMethod. Any result other than
    // Done leaves the list as it was.
    if (widgets::runAction(this, [&] {
            m_data.cn().call(QStringLiteral("RenameAccount"), {no, newName});
        }) != widgets::ActionResult::Done)
        return false;
    widgets::runAction(this, [&] { loadAccounts(no); });
    return true;
}

bool TfrmZTManager::deleteCurrentAccount(const QString &sysPassword)
{
    const QString no = currentNo();
    if (no.isEmpty())
        return false;
    // The sys password from the prompt goes to the server with the number. The server decides
    // whether it is accepted.
    if (!RunAccountMethod(this, m_data.cn(), QStringLiteral("DeleteAccount"), {no, sysPassword},
                          QStringLiteral("删除帐套出错！")))
        return false;
    // After a delete the list is reloaded with no number to reselect, because the deleted row is
    // gone.
    widgets::runAction(this, [&] { loadAccounts(); });
    return true;
}

void TfrmZTManager::newAccountSet()
{
    TNewZTFrm dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    createAccount(dlg.accountNo(), dlg.accountName(), dlg.companyName());
}

void TfrmZTManager::renameAccountSet()
{
    if (currentNo().isEmpty())
        return;
    // The edit dialog starts from the current name. renameCurrentAccount then reads the number
    // from the current row again.
    TEditZTFrm dlg(currentName(), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    renameCurrentAccount(dlg.accountName());
}

void TfrmZTManager::deleteAccountSet()
{
    const QString no = currentNo();
    if (no.isEmpty())
        return;
    // The set this session works in cannot go (the server refuses any set in use, too).
    if (no == zq::session::sessionInfo().accountNo) {
        messages().error(QStringLiteral("删除帐套出错，帐套正在使用！"), QStringLiteral("错误"), this);
        return;
    }
    const QString name = currentName();
    // Cancel is the default button, so pressing Enter alone does not confirm the delete.
    if (messages().question(QStringLiteral("真的要删除<%1>帐套吗？").arg(name), QStringLiteral("提醒"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
                            this) != QMessageBox::Ok)
        return;
    QString password;
    // An empty prompt function, or a prompt that returns false, cancels the delete with nothing
    // sent.
    if (!passwordPrompt || !passwordPrompt(QStringLiteral("删除帐套"), name, &password))
        return;
    deleteCurrentAccount(password);
}

QString TfrmZTManager::backupCurrentAccount()
{
    QVariant file;
    // No account number is sent; the confirmation in backupData names the session's account set.
    // The call runs with a progress display.
    if (!RunAccountMethodWithProgress(this, m_data.cn(), QStringLiteral("备份数据"),
                                      QStringLiteral("BackupAccount"), {}, QStringLiteral("备份出错！"),
                                      &file))
        return {};
    // The file name returned by the server, or empty on failure, which backupData takes as a
    // reason to stop.
    return file.toString();
}

void TfrmZTManager::backupData()
{
    const zq::session::SessionInfo &s = zq::session::sessionInfo();
    if (messages().question(QStringLiteral("将帐套<%1>备份到服务器的备份目录吗？").arg(s.accountName),
                            QStringLiteral("备份数据"), QMessageBox::Ok | QMessageBox::Cancel,
                            QMessageBox::Ok, this) != QMessageBox::Ok)
        return;
    const QString file = backupCurrentAccount();
    if (file.isEmpty())
        return;
    QString size;
    try {
        // A second ListBackups call is made only to find the new file's size. Matching is by exact
        // file name; with no match the size part of the message stays empty.
        for (const BackupFile &b : BackupFiles(m_data.cn().call(QStringLiteral("ListBackups")).toList())) {
            if (b.file == file)
                size = QStringLiteral("，") + SizeText(b.size);
        }
    } catch (const std::exception &) {
        // the backup stands; only its size is not shown
    }
    messages().information(QStringLiteral("帐套备份完成。\n备份文件：%1%2").arg(file, size),
                           QStringLiteral("备份数据"), this);
}

bool TfrmZTManager::restoreBackup(const QString &file, const QString &accountNo, const QString &accountName)
{
    // The password is added only when overwriting a registered set. The server therefore gets
    // three arguments for a new set and four for a replacement.
    QVariantList args = {file, accountNo, accountName};
    if (isRegistered(accountNo)) {
        // The set this session is using cannot be overwritten; this is refused before any prompt
        // is shown.
        if (accountNo == zq::session::sessionInfo().accountNo) {
            messages().error(QStringLiteral("帐套恢复出错！帐套<%1>正在使用，不能覆盖").arg(accountNo),
                             QStringLiteral("错误"), this);
            return false;
        }
        // Cancel is the default button, so replacing an existing set needs an explicit OK.
        if (messages().question(QStringLiteral("帐套<%1>已存在。恢复将用备份替换该帐套的全部数据，"
                                               "原数据移到服务器的已删除帐套目录。\n确定要覆盖吗？")
                                    .arg(accountNo),
                                QStringLiteral("提醒"), QMessageBox::Ok | QMessageBox::Cancel,
                                QMessageBox::Cancel, this) != QMessageBox::Ok)
            return false;
        QString password;
        if (!passwordPrompt || !passwordPrompt(QStringLiteral("帐套恢复"), accountNo, &password))
            return false;
        args << password;
    }
    // The restore runs only after every prompt has been passed. On success the list reloads onto
    // the restored number.
    if (!RunAccountMethodWithProgress(this, m_data.cn(), QStringLiteral("恢复数据"),
                                      QStringLiteral("RestoreAccount"), args,
                                      QStringLiteral("帐套恢复出错！")))
        return false;
    widgets::runAction(this, [&] { loadAccounts(accountNo); });
    messages().information(QStringLiteral("帐套恢复完成，下次登录时可以选择该帐套。"),
                           QStringLiteral("恢复数据"), this);
    return true;
}

void TfrmZTManager::restoreData()
{
    QVariantList listed;
    // The list is fetched before the chooser opens, so an empty backup directory is reported
    // without showing the chooser.
    if (widgets::runAction(this, [&] {
            listed = m_data.cn().call(QStringLiteral("ListBackups")).toList();
        }) != widgets::ActionResult::Done)
        return;
    if (listed.isEmpty()) {
        messages().information(QStringLiteral("服务器的备份目录中没有备份文件"), QStringLiteral("恢复数据"),
                               this);
        return;
    }
    QString file, no, name;
    // An empty restore prompt, or one that returns false, cancels the restore.
    if (!restorePrompt || !restorePrompt(listed, &file, &no, &name))
        return;
    restoreBackup(file, no, name);
}

bool TfrmZTManager::runCommand(const QString &mode)
{
    // Matching ignores case, so "backup" and "BACKUP" both run backupData. Any other string
    // returns false and does nothing.
    if (mode.compare(QLatin1String("Backup"), Qt::CaseInsensitive) == 0)
        backupData();
    else if (mode.compare(QLatin1String("Restore"), Qt::CaseInsensitive) == 0)
        restoreData();
    else
        return false;
    return true;
}

} // namespace zq::admin
