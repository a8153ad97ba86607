/*
 * Builds the new-account-set dialog. The code edit comes from AccountCodeEdit inside its own row,
 * and the name and company edits are capped at 50 characters. layoutFormDialog lays them out with
 * a "创建" button wired to confirm(). The getters return trimmed text, so surrounding spaces never
 * reach the caller.
 */
#include "client/admin/newztfrm.h"

#include "client/admin/accountsets.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/dialogbuttons.h"
#include "platform/widgets/messageservice.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace zq::admin
{

TNewZTFrm::TNewZTFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewZTFrm"));
    setWindowTitle(QStringLiteral("新建帐套"));
    QHBoxLayout *codeRow = nullptr;
    m_code = AccountCodeEdit(this, QStringLiteral("（字母或数字）"), &codeRow);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtAccountName"));
    m_name->setMaxLength(50);
    m_company = new QLineEdit(this);
    m_company->setObjectName(QStringLiteral("edtCompanyName"));
    m_company->setMaxLength(50);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("帐套代码"), codeRow);
    form->addRow(QStringLiteral("帐套名称"), m_name);
    form->addRow(QStringLiteral("单位名称"), m_company);

    const zq::widgets::DialogButtons buttons =
        zq::widgets::layoutFormDialog(this, form, 360, QStringLiteral("创建"), QStringLiteral("btnCreate"));
    connect(buttons.ok, &QPushButton::clicked, this, &TNewZTFrm::confirm);
}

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

void TNewZTFrm::confirm()
{
    // Only the code and the name are required; the company may stay empty. The && stops at the
    // first empty field, so one message is shown at a time.
    if (RequireFilled(m_code, QStringLiteral("帐套代码不能为空")) &&
        RequireFilled(m_name, QStringLiteral("帐套名称不能为空")))
        accept();
}

} // namespace zq::admin
