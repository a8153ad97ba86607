#include "client/masterdata/frmkhxx.h"

#include "client/data/datahelpers.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/layouthelpers.h"
#include "platform/widgets/visualsystem.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::masterdata
{

namespace
{

const struct {
    const char *field;
    const char *caption;
} kCardLines[] = {{"QC", "客户全称："},  {"DZ", "地    址："},   {"DH", "电    话："},
                  {"NSH", "纳 税 号："}, {"KHYH", "开户银行："}, {"YHZH", "银行帐号："}};

} // namespace

TfrmKhXx::TfrmKhXx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKhXx"));
    setWindowTitle(QStringLiteral("客户资料"));
    auto *card = new QWidget(this);
    auto *form = new QFormLayout(card);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(zq::widgets::look::kSpacing);
    form->setVerticalSpacing(zq::widgets::look::kFormRowSpacing * 2);
    for (const auto &line : kCardLines) {
        auto *value = new QLabel(card);
        value->setObjectName(QStringLiteral("lbl") + QLatin1String(line.field));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setMinimumWidth(280);
        value->setWordWrap(true);
        form->addRow(QString::fromUtf8(line.caption), value);
        m_values << value;
    }
    auto *buttons = new QWidget(this);
    auto *row = zq::widgets::buttonRow({});
    row->insertStretch(0, 1);
    auto *close = new QPushButton(QStringLiteral("关闭"), buttons);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    row->insertWidget(1, close);
    buttons->setLayout(row);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    zq::widgets::columnLayout(this, {card, buttons});
}

void TfrmKhXx::loadCard()
{
    zq::dataset::ClientDataSet &q = zq::session::AcquireTempDataSet();
    struct Closer {
        zq::dataset::ClientDataSet &ds;
        ~Closer() { ds.close(); }
    } closer{q};
    q.close();
    q.setCommandText(QStringLiteral("select QC, DZ, DH, NSH, KHYH, YHZH from KH where ID = ?"));
    q.setParams({FCustomerId});
    q.open();
    for (int i = 0; i < m_values.size(); ++i)
        m_values[i]->setText(q.isEmpty() ? QString()
                                         : q.fieldByName(QLatin1String(kCardLines[i].field)).asString());
}

QString TfrmKhXx::text(const QString &field) const
{
    for (int i = 0; i < m_values.size(); ++i)
        if (field.compare(QLatin1String(kCardLines[i].field), Qt::CaseInsensitive) == 0)
            return m_values[i]->text();
    return {};
}

void TfrmKhXx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    zq::widgets::runAction(
        this, [this] { loadCard(); }, windowTitle());
}

} // namespace zq::masterdata
