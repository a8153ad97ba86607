/*
 * Account-set chooser. load() runs once: it connects to the server and fills the grid from the
 * Accounts dataset through LoadAccountList; confirm() copies the current record's number and name
 * into sessionInfo() and accepts. The grid's context menu runs the new, rename and delete
 * commands; each opens its dialog, calls the matching server method, and reloads the list
 * afterwards. OK is enabled only after a successful load, and the menu commands do nothing while
 * not connected.
 */
#include "client/session/startup/frmztlogin.h"

#include "client/admin/accountsets.h"
#include "client/admin/editztfrm.h"
#include "client/admin/newztfrm.h"
#include "client/data/clientsettings.h"
#include "client/data/data.h"
#include "client/data/sessioninfo.h"
#include "client/data/texthelpers.h"
#include "client/session/mainwindow/product.h"
#include "client/session/startup/brandstrip.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/dialogbuttons.h"
#include "platform/widgets/messageservice.h"
#include "wire/protocol.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using zq::dataset::ClientDataSet;
using zq::widgets::messages;

namespace zq::session
{

TfrmZTLogin::TfrmZTLogin(TData &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmZTLogin"));
    setWindowTitle(QString::fromUtf8(product::kTitle));
    // Resized rather than fixed; the grid takes the stretch.
    resize(440, 360);

    auto *strip = new BrandStrip(QStringLiteral("选择帐套"), QStringLiteral("请选择要登录的帐套"), this);
    m_grid = new zq::widgets::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setTitleSort(false);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_menu->addAction(QStringLiteral("新建帐套..."), this, &TfrmZTLogin::newAccountSet)
        ->setObjectName(QStringLiteral("N1"));
    m_menu->addAction(QStringLiteral("删除帐套...."), this, &TfrmZTLogin::deleteAccountSet)
        ->setObjectName(QStringLiteral("N2"));
    m_menu->addAction(QStringLiteral("修改帐套名称...."), this, &TfrmZTLogin::renameAccountSet)
        ->setObjectName(QStringLiteral("N3"));
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });
    // Double-clicking a row confirms, the same as OK.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { confirm(); });

    const zq::widgets::DialogButtons dialogButtons = zq::widgets::makeDialogButtons(this);
    m_ok = dialogButtons.ok;
    m_cancel = dialogButtons.cancel;
    connect(m_ok, &QPushButton::clicked, this, &TfrmZTLogin::confirm);

    auto *hint = new QLabel(QStringLiteral("右键单击列表可新建、修改或删除帐套"), this);
    hint->setStyleSheet(QStringLiteral("color: #667788;"));
    QHBoxLayout *buttons = dialogButtons.row;
    buttons->insertWidget(0, hint);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(14, 12, 14, 12);
    body->setSpacing(10);
    body->addWidget(m_grid, 1);
    body->addLayout(buttons);
    layOutUnderBrandStrip(this, strip, body);

    // The default prompt; deleteAccountSet stops if this is empty or returns false.
    passwordPrompt = [this](const QString &name, QString *password) {
        return zq::admin::AskSysPassword(this, QStringLiteral("删除帐套"), name, password);
    };
    m_ok->setEnabled(false);
}

bool TfrmZTLogin::load()
{
    // showEvent calls load() on every show; the cached result keeps later shows from reconnecting.
    if (m_loaded)
        return m_connected;
    m_loaded = true;
    m_connected = connectToServer();
    // A connection whose account list cannot be read counts as not connected, so OK stays
    // disabled.
    if (m_connected &&
        zq::widgets::runAction(this, [this] { reloadAccounts(); }) != zq::widgets::ActionResult::Done)
        m_connected = false;
    m_ok->setEnabled(m_connected);
    return m_connected;
}

bool TfrmZTLogin::connectToServer()
{
    SessionInfo &s = sessionInfo();
    // A host given on the command line skips the settings; the host and port already in
    // sessionInfo() are used as they are.
    if (!s.hostFromCommandLine) {
        if (!QFileInfo::exists(ClientSettings::sysConfigPath())) {
            QString name;
            try {
                name = ComputerName();
            } catch (const std::exception &) {
                name = QStringLiteral("127.0.0.1");
            }
            ClientSettings::writeHost(name);
        }
        QString host;
        quint16 port = zq::wire::kDefaultPort;
        if (!ClientSettings::splitHostPort(ClientSettings::readHost(), &host, &port, zq::wire::kDefaultPort))
            host.clear(); // an unusable entry fails like an unreachable host
        s.serverHost = host;
        s.serverPort = port;
    }
    try {
        // Any earlier connection is dropped before connecting again.
        m_data.disconnectServer();
        m_data.connectServer(s.serverHost, s.serverPort);
        // A connect that returns without throwing but leaves no connection gets its own message,
        // separate from the exception case.
        if (!m_data.isConnected()) {
            m_data.disconnectServer();
            messages().error(QStringLiteral("连接服务器错误！"), {}, this);
            return false;
        }
    } catch (const std::exception &) {
        messages().error(QStringLiteral("找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！"),
                         {}, this);
        return false;
    }
    return true;
}

void TfrmZTLogin::reloadAccounts(const QString &selectNo)
{
    zq::admin::LoadAccountList(m_data, m_grid, selectNo);
}

void TfrmZTLogin::refreshAccounts(const QString &selectNo)
{
    // The result is not checked, so the create, rename and delete calls return true even if the
    // reload fails.
    zq::widgets::runAction(this, [&] { reloadAccounts(selectNo); });
}

void TfrmZTLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    load();
    ClientDataSet &accounts = m_data.Accounts();
    // Each show moves the dataset back to its first record, so confirm() takes the first account
    // unless the user picks another.
    if (accounts.isActive() && !accounts.isEmpty()) {
        accounts.first();
        m_grid->setFocus();
    }
}

void TfrmZTLogin::confirm()
{
    ClientDataSet &accounts = m_data.Accounts();
    // With no account list, Enter or a double-click does nothing.
    if (!m_connected || !accounts.isActive() || accounts.isEmpty())
        return;
    sessionInfo().accountNo = accounts.fieldByName(QStringLiteral("AccountNo")).asString();
    sessionInfo().accountName = accounts.fieldByName(QStringLiteral("AccountName")).asString();
    accept();
}

bool TfrmZTLogin::createAccount(const QString &accountNo, const QString &accountName,
                                const QString &companyName)
{
    // On a failed call false is returned and the list is not reloaded.
    if (!zq::admin::RunAccountMethod(this, m_data.cn(), QStringLiteral("CreateAccount"),
                                     {accountNo, accountName, companyName}, QStringLiteral("新建帐套出错！")))
        return false;
    // Reloading with the new number selects the account just created.
    refreshAccounts(accountNo);
    return true;
}

bool TfrmZTLogin::renameCurrentAccount(const QString &newName)
{
    ClientDataSet &accounts = m_data.Accounts();
    if (!accounts.isActive() || accounts.isEmpty())
        return false;
    const QString no = accounts.fieldByName(QStringLiteral("AccountNo")).asString();
    // Renaming goes through runAction directly; anything other than Done returns false without
    // reloading.
    if (zq::widgets::runAction(this, [&] {
            m_data.cn().call(QStringLiteral("RenameAccount"), {no, newName});
        }) != zq::widgets::ActionResult::Done)
        return false;
    // The same account number is selected again after the reload.
    refreshAccounts(no);
    return true;
}

bool TfrmZTLogin::deleteCurrentAccount(const QString &sysPassword)
{
    ClientDataSet &accounts = m_data.Accounts();
    if (!accounts.isActive() || accounts.isEmpty())
        return false;
    const QString no = accounts.fieldByName(QStringLiteral("AccountNo")).asString();
    if (!zq::admin::RunAccountMethod(this, m_data.cn(), QStringLiteral("DeleteAccount"), {no, sysPassword},
                                     QStringLiteral("删除帐套出错！")))
        return false;
    // The deleted row is gone, so the reload selects nothing in particular.
    refreshAccounts();
    return true;
}

void TfrmZTLogin::newAccountSet()
{
    if (!m_connected)
        return;
    zq::admin::TNewZTFrm dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    createAccount(dlg.accountNo(), dlg.accountName(), dlg.companyName());
}

void TfrmZTLogin::renameAccountSet()
{
    ClientDataSet &accounts = m_data.Accounts();
    if (!m_connected || !accounts.isActive() || accounts.isEmpty())
        return;
    zq::admin::TEditZTFrm dlg(accounts.fieldByName(QStringLiteral("AccountName")).asString(), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    renameCurrentAccount(dlg.accountName());
}

void TfrmZTLogin::deleteAccountSet()
{
    ClientDataSet &accounts = m_data.Accounts();
    if (!m_connected || !accounts.isActive() || accounts.isEmpty())
        return;
    const QString name = accounts.fieldByName(QStringLiteral("AccountName")).asString();
    // Cancel is the default button, so pressing Enter does not delete.
    if (messages().question(QStringLiteral("真的要删除<%1>帐套吗？").arg(name), QStringLiteral("提醒"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
                            this) != QMessageBox::Ok)
        return;
    QString password;
    if (!passwordPrompt || !passwordPrompt(name, &password))
        return;
    // The password entered in the prompt is passed unchanged to DeleteAccount.
    deleteCurrentAccount(password);
}

} // namespace zq::session
