/*
 * Shows one customer's details as a read-only card. The constructor puts one selectable, wrapping
 * label per entry of kCardLines on a sunken panel, above a close button. On the first show,
 * loadCard runs through runAction and fills the labels from a single pooled query of the KH row
 * with FCustomerId. That query lists the columns in kCardLines order, so label i shows column i,
 * and text() finds a label through the entry at the same index.
 */
#include "client/masterdata/frmkhxx.h"

#include "client/masterdata/pooledquery.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/layouthelpers.h"
#include "platform/widgets/visualsystem.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::masterdata
{

namespace
{

// This order must match both the select list in loadCard and m_values: a new line needs its field
// added to the query at the same position.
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
    // The texts sit on a sunken panel, as read-only values do elsewhere in the program.
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("pnlCard"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setFrameShadow(QFrame::Sunken);
    auto *form = new QFormLayout(card);
    const int inner = zq::widgets::look::kGroupMargin * 2;
    form->setContentsMargins(inner, inner, inner, inner);
    form->setHorizontalSpacing(zq::widgets::look::kSpacing * 2);
    form->setVerticalSpacing(zq::widgets::look::kFormRowSpacing * 2);
    for (const auto &line : kCardLines) {
        auto *value = new QLabel(card);
        value->setObjectName(QStringLiteral("lbl") + QLatin1String(line.field));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setMinimumWidth(300);
        value->setWordWrap(true);
        form->addRow(QString::fromUtf8(line.caption), value);
        m_values << value;
    }
    auto *close =
        new QPushButton(zq::widgets::icon(zq::widgets::StandardAction::Close), QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setMinimumSize(zq::widgets::look::kButtonMinWidth, zq::widgets::look::kButtonHeight);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QWidget(this);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(close);
    zq::widgets::columnLayout(this, {card, buttons});
}

void TfrmKhXx::loadCard()
{
    // An empty result clears every label, so an unknown ID gives an empty card. FCustomerId must
    // be set before the first show.
    readPooledQuery(QStringLiteral("select QC, DZ, DH, NSH, KHYH, YHZH from KH where ID = ?"), {FCustomerId},
                    [this](zq::dataset::ClientDataSet &q) {
                        for (int i = 0; i < m_values.size(); ++i)
                            m_values[i]->setText(q.isEmpty() ? QString() : q.displayTextAt(0, i));
                    });
}

// The field name is matched case-insensitively; a field not on the card gives an empty string.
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
    // m_loaded makes the read happen once per dialog, even when it is shown again.
    if (m_loaded)
        return;
    m_loaded = true;
    zq::widgets::runAction(
        this, [this] { loadCard(); }, windowTitle());
}

} // namespace zq::masterdata
