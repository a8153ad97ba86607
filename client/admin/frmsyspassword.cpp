/*
 * Builds the password dialog and sends its result to the server in one of two modes. The
 * constructor lays out the user, old, new and check rows, with the user row hidden. setResetUser
 * switches to reset mode by storing a user id above zero, showing the user row and hiding the
 * old-password row. 确定 runs btnOkClick through runAction: the two new entries are compared
 * locally, then ResetPassword or ChangePassword is called, and the dialog is accepted only after
 * that call returns without throwing. A WrongPassword error is handled here; any other error is
 * rethrown to runAction.
 */
#include "client/admin/frmsyspassword.h"

#include "client/data/data.h"
#include "platform/remote/remoteconnection.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/dialogbuttons.h"
#include "platform/widgets/messageservice.h"
#include "wire/remoteerror.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zq::admin
{

using zq::widgets::messages;

namespace
{

// Shared by the three password fields, so each one masks its text and limits its length in the
// same way.
QLineEdit *passwordEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // shown as "*"
    e->setMaxLength(8);                                                   // what the server stores at most
    return e;
}

} // namespace

TfrmSysPassword::TfrmSysPassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSysPassword"));
    setWindowTitle(QStringLiteral("更改密码"));
    m_userLabel = new QLabel(QStringLiteral("用    户:"), this);
    m_user = new QLabel(this);
    m_user->setObjectName(QStringLiteral("lblUser"));
    m_oldLabel = new QLabel(QStringLiteral("原 密 码:"), this);
    m_old = passwordEdit(this, "edtOld");
    m_new = passwordEdit(this, "edtNew");
    m_check = passwordEdit(this, "edtCheck");
    auto *form = new QFormLayout;
    form->addRow(m_userLabel, m_user);
    form->addRow(m_oldLabel, m_old);
    form->addRow(QStringLiteral("新 密 码:"), m_new);
    form->addRow(QStringLiteral("核对密码:"), m_check);
    // The user row appears only in reset mode, when setResetUser shows it. A plain change
    // therefore shows only the old, new and check fields.
    m_userLabel->setVisible(false);
    m_user->setVisible(false);
    const zq::widgets::DialogButtons buttons = zq::widgets::layoutFormDialog(
        this, form, 300, QStringLiteral("确定(&O)"), QStringLiteral("btnOk"), QStringLiteral("取消(&C)"));
    m_ok = buttons.ok;
    buttons.cancel->setObjectName(QStringLiteral("btnCancel"));
    // 确定 stores first and closes only when stored.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // runAction receives whatever btnOkClick throws and reports it under the dialog's current
        // title. That title is "重设密码" in reset mode.
        zq::widgets::runAction(
            this, [this] { btnOkClick(); }, title());
    });
}

// Reset mode depends only on the id, because isResetMode tests m_resetUserId > 0. The title and
// row changes made here do not affect that test.
void TfrmSysPassword::setResetUser(qint64 userId, const QString &code, const QString &name)
{
    m_resetUserId = userId;
    m_resetCode = code;
    setWindowTitle(QStringLiteral("重设密码"));
    // Code "A01" with name "N1" gives the label "A01 - N1"; with an empty name the label is just
    // "A01".
    m_user->setText(name.isEmpty() ? code : code + QStringLiteral(" - ") + name);
    m_userLabel->setVisible(true);
    m_user->setVisible(true);
    m_oldLabel->setVisible(false);
    m_old->setVisible(false);
    m_new->setFocus();
}

QString TfrmSysPassword::title() const
{
    return windowTitle();
}

void TfrmSysPassword::btnOkClick()
{
    zq::session::TData *data = zq::session::TData::instance();
    // Without a session instance there is no connection to call, so the click does nothing.
    if (!data)
        return;
    // The two new entries are compared before any server call. A mismatch therefore costs no round
    // trip, and the check field is selected for retyping.
    if (m_new->text() != m_check->text()) {
        messages().warning(QStringLiteral("口令核对错误，不能成功修改！"), title(), this);
        m_check->setFocus();
        m_check->selectAll();
        return;
    }
    try {
        // Reset sends the user id and the new password. Change sends the old and new passwords, so
        // the server can verify the old one.
        if (isResetMode())
            data->cn().call(QStringLiteral("ResetPassword"), {m_resetUserId, m_new->text()});
        else
            data->cn().call(QStringLiteral("ChangePassword"), {m_old->text(), m_new->text()});
    } catch (const zq::wire::RemoteError &e) {
        // Only a wrong old password is answered here, by warning and selecting the old field. The
        // dialog stays open with its entries.
        if (e.code() != zq::wire::ErrorCode::WrongPassword)
            throw; // the one error box of the action says why
        messages().warning(QStringLiteral("原口令输入错误，不能成功修改！"), title(), this);
        m_old->setFocus();
        m_old->selectAll();
        return;
    }
    if (isResetMode())
        messages().information(QStringLiteral("用户 %1 的口令已重设！").arg(m_resetCode), title(), this);
    else
        messages().information(QStringLiteral("口令已成功修改，请紧记！"), title(), this);
    // The dialog is accepted only after the success message, so exec returns Accepted only when
    // the server call succeeded.
    accept();
}

} // namespace zq::admin
