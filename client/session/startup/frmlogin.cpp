/*
 * Login dialog that, once the server has bound the session to the chosen account set, takes a user
 * code and a password and asks the server to log the user in. All inputs start disabled; load()
 * (called directly or from the first showEvent) enables them only when ConnectAct returns 0, and
 * fills the code combo from the AppUser dataset unless a resume code was set. confirm() copies the
 * user fields the server returns into sessionInfo() and accepts, or counts wrong-code and
 * wrong-password failures and rejects once either count reaches kMaxFailures. done() saves the
 * last user code for this computer and closes AppUser, except in resume mode.
 */
#include "client/session/startup/frmlogin.h"

#include "client/data/clientsettings.h"
#include "client/data/data.h"
#include "client/data/sessioninfo.h"
#include "client/data/texthelpers.h"
#include "client/session/startup/brandstrip.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/dialogbuttons.h"
#include "platform/widgets/messageservice.h"
#include "wire/remoteerror.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using zq::dataset::ClientDataSet;
using zq::widgets::messages;

namespace zq::session
{

namespace
{

// Shown for the server's WrongUser and WrongPassword errors; any other error shows the exception's
// own text instead.
const char *const kWrongCode = "无效的用户代码,请重新输入!";
const char *const kWrongPassword = "无效的密码, 请重新输入!";

} // namespace

TfrmLogin::TfrmLogin(TData &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));

    // The subtitle reads sessionInfo() at construction, so the account set must already be chosen
    // when this dialog is built.
    auto *strip = new BrandStrip(
        QStringLiteral("用户登录"),
        QStringLiteral("帐套：%1 %2").arg(sessionInfo().accountNo, sessionInfo().accountName), this);

    m_code = new QComboBox(this);
    m_code->setObjectName(QStringLiteral("cbCode"));
    m_code->setEditable(true);
    // Typed codes are never added to the list; the list holds only what load() fetched.
    m_code->setInsertPolicy(QComboBox::NoInsert);
    // Two columns (code, name) shown through a table view as the drop-down, while
    // setModelColumn(0) makes the edit text and currentText() the code alone.
    auto *model = new QStandardItemModel(0, 2, m_code);
    model->setHorizontalHeaderLabels({QStringLiteral("用户代码"), QStringLiteral("用户名称")});
    auto *view = new QTableView(m_code);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setShowGrid(false);
    m_code->setModel(model);
    m_code->setView(view);
    m_code->setModelColumn(0);

    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // shown as "*"
    m_password->setMaxLength(8);

    auto *form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("用户代码："), m_code);
    form->addRow(QStringLiteral("用户密码："), m_password);
    auto *hint1 = new QLabel(QStringLiteral("初始密码为空"), this);
    auto *hint2 = new QLabel(QStringLiteral("直接确定即可"), this);
    for (QLabel *hint : {hint1, hint2})
        hint->setStyleSheet(QStringLiteral("color: #667788;"));
    auto *hints = new QVBoxLayout;
    hints->setSpacing(2);
    hints->addWidget(hint1);
    hints->addWidget(hint2);
    form->addRow(QString(), hints);

    const zq::widgets::DialogButtons dialogButtons = zq::widgets::makeDialogButtons(this);
    m_ok = dialogButtons.ok;
    m_cancel = dialogButtons.cancel;
    QHBoxLayout *buttons = dialogButtons.row;

    auto *body = new QVBoxLayout;
    body->setContentsMargins(28, 16, 28, 14);
    body->setSpacing(16);
    body->addLayout(form);
    body->addLayout(buttons);
    layOutUnderBrandStrip(this, strip, body);
    // As high as its content: no empty band between the hints and the buttons.
    setFixedSize(380, sizeHint().height());

    connect(m_ok, &QPushButton::clicked, this, &TfrmLogin::confirm);
    // Keeps OK in step with whether a code is typed; updateOkButton also requires m_usable, so
    // typing cannot enable OK before a successful load.
    connect(m_code, &QComboBox::editTextChanged, this, &TfrmLogin::updateOkButton);
    // Until load() succeeds only Cancel is usable; if the server refuses the account set the
    // dialog stays in this state.
    m_code->setEnabled(false);
    m_password->setEnabled(false);
    m_ok->setEnabled(false);
}

void TfrmLogin::setResumeUser(const QString &code)
{
    m_resumeCode = code;
}

bool TfrmLogin::load()
{
    // A second call returns the cached result without contacting the server, so calling load()
    // before showing and again from showEvent sends ConnectAct once.
    if (m_loaded)
        return m_usable;
    m_loaded = true;
    // Bind the session to the chosen account set.
    int result = -1;
    try {
        // Only the second argument, the account number, is filled. A reply of 0 binds the session;
        // any other number, or an exception, leaves the dialog unusable.
        result = m_data.cn()
                     .call(QStringLiteral("ConnectAct"),
                           {QString(), sessionInfo().accountNo, QString(), QString()})
                     .toInt();
    } catch (const std::exception &) {
        result = -1;
    }
    m_usable = result == 0;
    if (!m_usable)
        return false;
    m_password->setEnabled(true);
    // Resume mode leaves the combo disabled and does not fetch the user list, so the code cannot
    // be changed.
    if (!m_resumeCode.isEmpty()) {
        // The same user again: only the password is asked for; the user list (and the windows
        // that may hold it) stay untouched.
        m_code->setEditText(m_resumeCode);
        updateOkButton();
        return true;
    }
    m_code->setEnabled(true);
    // The list of users: codes and names only, as the server hands them out before login.
    auto *model = static_cast<QStandardItemModel *>(m_code->model());
    // The result of runAction is not checked, so load() returns true even if the user list could
    // not be read, with whatever rows were appended.
    zq::widgets::runAction(this, [&] {
        ClientDataSet &users = m_data.AppUser();
        // Closing an already open AppUser forces a fresh fetch instead of reusing earlier rows.
        if (users.isActive())
            users.close();
        users.open();
        users.fetchAll();
        auto *code = users.findField(QStringLiteral("uCode"));
        auto *name = users.findField(QStringLiteral("uName"));
        // Without a uCode field no rows are added; without uName the name column is left empty.
        for (int row = 0; code && row < users.recordCount(); ++row) {
            QList<QStandardItem *> items{
                new QStandardItem(users.valueAt(row, code->index()).toString()),
                new QStandardItem(name ? users.valueAt(row, name->index()).toString() : QString())};
            model->appendRow(items);
        }
    });
    // Index -1 clears any selection; showEvent then fills in the code text.
    m_code->setCurrentIndex(-1);
    updateOkButton();
    return true;
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The set-up runs on the first show only, so hiding and showing again keeps what the user
    // typed.
    if (m_shown)
        return;
    m_shown = true;
    load();
    if (!m_resumeCode.isEmpty()) {
        if (m_usable)
            m_password->setFocus();
        return;
    }
    ClientSettings::ensureSystemFolder();
    // If ComputerName() fails the assignment never happens, computerName keeps its earlier value,
    // and done() skips saving when that value is empty.
    zq::widgets::runAction(this, [] { sessionInfo().computerName = ComputerName(); });
    QString code = ClientSettings::readLastUserCode(sessionInfo().computerName);
    // With no saved code for this computer the dialog proposes "SYS".
    if (code.isEmpty())
        code = QStringLiteral("SYS");
    m_code->setEditText(code);
    updateOkButton();
    if (m_usable)
        m_password->setFocus();
}

void TfrmLogin::updateOkButton()
{
    m_ok->setEnabled(m_usable && !m_code->currentText().isEmpty());
}

void TfrmLogin::confirm()
{
    // Returns quietly when load has not succeeded or no code is typed, e.g. Enter pressed in an
    // empty combo.
    if (!m_usable || m_code->currentText().isEmpty())
        return;
    const QString code = m_code->currentText();
    try {
        const QVariantMap user =
            m_data.cn().call(QStringLiteral("Login"), {code, m_password->text()}).toMap();
        SessionInfo &s = sessionInfo();
        s.userId = user.value(QStringLiteral("ID")).toLongLong();
        s.userCode = user.value(QStringLiteral("uCode")).toString();
        s.userName = user.value(QStringLiteral("uName")).toString();
        s.userGroup = user.value(QStringLiteral("gName")).toString();
        accept();
        return;
    } catch (const std::exception &e) {
        const QString reason = QString::fromUtf8(e.what());
        // Only WrongUser and WrongPassword count toward the limit; any other failure shows its
        // message and is not counted.
        const wire::ErrorCode code = wire::errorCodeOf(e);
        if (code == wire::ErrorCode::WrongUser) {
            messages().error(QString::fromUtf8(kWrongCode), QStringLiteral("系统登录"), this);
            ++m_codeFailures;
            m_code->setFocus();
        } else if (code == wire::ErrorCode::WrongPassword) {
            messages().error(QString::fromUtf8(kWrongPassword), QStringLiteral("系统登录"), this);
            ++m_passwordFailures;
            m_password->setFocus();
            // Selecting the old text lets the next keystrokes replace the wrong password.
            m_password->selectAll();
        } else {
            messages().error(reason, QStringLiteral("系统登录"), this);
        }
    }
    // Reached only after a failure. The two counts are separate and never reset: four wrong codes
    // and four wrong passwords keep the dialog open, and the fifth of either kind rejects it.
    if (m_codeFailures >= kMaxFailures || m_passwordFailures >= kMaxFailures)
        reject();
}

void TfrmLogin::done(int result)
{
    // In resume mode the last-code setting and AppUser are left as they were, matching load(),
    // which opened nothing.
    if (!m_resumeCode.isEmpty()) {
        QDialog::done(result);
        return;
    }
    // Runs on reject as well as accept, so the code in the combo is saved even after a failed
    // login.
    if (!sessionInfo().computerName.isEmpty())
        ClientSettings::writeLastUserCode(sessionInfo().computerName, m_code->currentText());
    ClientDataSet &users = m_data.AppUser();
    if (users.isActive())
        users.close();
    QDialog::done(result);
}

} // namespace zq::session
