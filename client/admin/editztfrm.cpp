#include "client/admin/editztfrm.h"

#include "client/admin/accountsets.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/dialogbuttons.h"
#include "platform/widgets/messageservice.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace zq::admin
{

TEditZTFrm::TEditZTFrm(const QString &currentName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditZTFrm"));
    setWindowTitle(QStringLiteral("修改帐套"));
    m_name = new QLineEdit(currentName, this);
    m_name->setObjectName(QStringLiteral("edtAccountName"));
    m_name->setMaxLength(50);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("帐套名称"), m_name);
    const zq::widgets::DialogButtons buttons =
        zq::widgets::layoutFormDialog(this, form, 320, QStringLiteral("确定"), QStringLiteral("btnOK"));
    connect(buttons.ok, &QPushButton::clicked, this, &TEditZTFrm::confirm);
}

QString TEditZTFrm::accountName() const
{
    return m_name->text().trimmed();
}

void TEditZTFrm::confirm()
{
    if (RequireFilled(m_name, QStringLiteral("帐套名称不能为空")))
        accept();
}

} // namespace zq::admin
