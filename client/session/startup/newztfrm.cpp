/*
 * A modal dialog that asks for a new account set's code, name and company name. It hands them back
 * trimmed through the three getters. The create button runs confirm, which closes the dialog with
 * accept only once both the code and the name are filled in.
 */
#include "client/session/startup/newztfrm.h"

#include "platform/widgets/dbedits.h"
#include "platform/widgets/dialogbuttons.h"
#include "platform/widgets/messageservice.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace zq::session
{

TNewZTFrm::TNewZTFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewZTFrm"));
    setWindowTitle(QStringLiteral("新建帐套"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edtAccountNo"));
    // Fifty characters at most; the validator stops any other character from being typed.
    m_code->setMaxLength(50);
    // Letters or digits: the code is also the folder name on the server.
    m_code->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), m_code));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtAccountName"));
    m_name->setMaxLength(50);
    m_company = new QLineEdit(this);
    m_company->setObjectName(QStringLiteral("edtCompanyName"));
    m_company->setMaxLength(50);

    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(new QLabel(QStringLiteral("（字母或数字）"), this));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("帐套代码"), codeRow);
    form->addRow(QStringLiteral("帐套名称"), m_name);
    form->addRow(QStringLiteral("单位名称"), m_company);

    // The OK button returned by the layout helper is wired to confirm rather than straight to
    // accept, so the checks there run first.
    const zq::widgets::DialogButtons buttons =
        zq::widgets::layoutFormDialog(this, form, 360, QStringLiteral("创建"), QStringLiteral("btnCreate"));
    connect(buttons.ok, &QPushButton::clicked, this, &TNewZTFrm::confirm);
}

// Leading and trailing spaces are dropped, so a code of only spaces counts as empty in confirm.
QString TNewZTFrm::accountNo() const
{
    return m_code->text().trimmed();
}
QString TNewZTFrm::accountName() const
{
    return m_name->text().trimmed();
}
QString TNewZTFrm::companyName() const
{
    return m_company->text().trimmed();
}

// The code is checked before the name, and focus goes to the first empty field. The dialog stays
// open after a warning. The company name may be left empty.
void TNewZTFrm::confirm()
{
    if (accountNo().isEmpty()) {
        zq::widgets::messages().warning(QStringLiteral("帐套代码不能为空"), {}, this);
        m_code->setFocus();
        return;
    }
    if (accountName().isEmpty()) {
        zq::widgets::messages().warning(QStringLiteral("帐套名称不能为空"), {}, this);
        m_name->setFocus();
        return;
    }
    accept();
}

} // namespace zq::session
