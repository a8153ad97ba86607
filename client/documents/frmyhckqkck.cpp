/*
 * Shows one bank deposit or drawing record as read-only labels. The constructor builds one
 * selectable label per entry of kRows and keeps it in m_values under the field name. load queries
 * the record by ID with both accounts' names joined in and fills each label; valueText reads a
 * label back by field name. load writes into the labels the constructor made, so it can only
 * follow construction.
 */
#include "client/documents/frmyhckqkck.h"

#include "client/data/datahelpers.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/dialogbuttons.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace zq::documents
{

namespace
{

struct Row {
    const char *field;
    const char *caption;
};
// The order here is the order of the rows on the form. Each field must be a column of load's
// query, since load reads every one by name.
const Row kRows[] = {{"RQ", "日    期："},      {"JSR", "经 办 人："}, {"aZCZHMC", "转出帐户："},
                     {"aZRZHMC", "转入帐户："}, {"PH", "票    号："},  {"JE", "金    额："},
                     {"BZ", "备    注："}};

} // namespace

TfrmYhckqkCk::TfrmYhckqkCk(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYhckqkCk"));
    setWindowTitle(QStringLiteral("银行存款/取款"));
    auto *form = new QFormLayout;
    for (const Row &r : kRows) {
        auto *value = new QLabel(this);
        value->setObjectName(QStringLiteral("lbl") + QLatin1String(r.field));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setMinimumWidth(220);
        form->addRow(QString::fromUtf8(r.caption), value);
        m_values.insert(QLatin1String(r.field), value);
    }
    const zq::widgets::DialogButtons buttons =
        zq::widgets::layoutFormDialog(this, form, 320, QStringLiteral("关闭"), QStringLiteral("btnClose"));
    // Only the close button is used, and it accepts the dialog.
    buttons.cancel->hide();
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfrmYhckqkCk::load(qint64 id)
{
    zq::dataset::ClientDataSet &tmp = zq::session::AcquireTempDataSet();
    tmp.close();
    tmp.setCommandText(
        QStringLiteral("select Y.RQ, Y.JSR, A.MC as aZCZHMC, B.MC as aZRZHMC, Y.PH, Y.JE, Y.BZ "
                       "from (YHCKQK Y left join ZH A on Y.ZCZHID = A.ID) "
                       "left join ZH B on Y.ZRZHID = B.ID where Y.ID = ?"));
    tmp.setParams({id});
    tmp.open();
    // With no record, every label is set to empty text, so the previous record's values do not
    // linger.
    const bool found = !tmp.isEmpty();
    for (const Row &r : kRows) {
        QString text;
        if (found) {
            const zq::dataset::Field &f = tmp.fieldByName(QLatin1String(r.field));
            // JE is shown with thousands separators and two decimals, e.g. 12345.6 as "12,345.60".
            // RQ keeps only its first ten characters.
            if (QLatin1String(r.field) == QLatin1String("JE"))
                text = zq::dataset::formatFloat(QStringLiteral("#,0.00"), f.asFloat());
            else if (QLatin1String(r.field) == QLatin1String("RQ"))
                text = f.asString().left(10);
            else
                text = f.asString();
        }
        m_values.value(QLatin1String(r.field))->setText(text);
    }
    tmp.close();
    return found;
}

QString TfrmYhckqkCk::valueText(const QString &field) const
{
    const QLabel *label = m_values.value(field);
    return label ? label->text() : QString();
}

} // namespace zq::documents
