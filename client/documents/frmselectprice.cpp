#include "client/documents/frmselectprice.h"

#include "client/data/gridhelpers.h"
#include "client/masterdata/pooledquery.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/dialogbuttons.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zq::documents
{

namespace
{

struct PriceColumn {
    const char *caption;
    const char *field;
};
const PriceColumn kPrices[] = {{"采购价：", "JJ"},     {"销售价：", "JJJ"},    {"领用价：", "JQJ"},
                               {"参考价格一：", "F1"}, {"参考价格二：", "F2"}, {"参考价格三：", "F3"}};

QString plainNumber(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

TFrmSelectPrice::TFrmSelectPrice(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSelectPrice"));
    setWindowTitle(QStringLiteral("价格录入"));
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("lblName"));
    m_unitLabel = new QLabel(this);
    m_unitLabel->setObjectName(QStringLiteral("lblUnit"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("cbPrice"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMinimumWidth(200);
    m_combo->lineEdit()->installEventFilter(this);
    m_combo->installEventFilter(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("货品名称："), m_nameLabel);
    form->addRow(QStringLiteral("单        位："), m_unitLabel);
    form->addRow(QStringLiteral("价        格："), m_combo);
    const zq::widgets::DialogButtons buttons = zq::widgets::layoutFormDialog(
        this, form, 320, QStringLiteral("确定(&O)"), QStringLiteral("btnOK"), QStringLiteral("取消(&C)"));
    buttons.cancel->setObjectName(QStringLiteral("btnCancel"));
    disconnect(buttons.ok, nullptr, this, nullptr);
    connect(buttons.ok, &QPushButton::clicked, this, [this] { confirm(); });
}

void TFrmSelectPrice::setItem(const QString &itemNo, const QString &currentPrice)
{
    m_name.clear();
    m_unit.clear();
    m_entries.clear();
    zq::masterdata::readPooledQuery(
        QStringLiteral("select PM, DW, JJ, JJJ, JQJ, F1, F2, F3 from HP where BH = ?"), {itemNo},
        [this](zq::dataset::ClientDataSet &ds) {
            if (ds.isEmpty())
                return;
            m_name = ds.fieldByName(QStringLiteral("PM")).asString();
            m_unit = ds.fieldByName(QStringLiteral("DW")).asString();
            for (const PriceColumn &p : kPrices)
                m_entries << QString::fromUtf8(p.caption) +
                                 plainNumber(ds.fieldByName(QLatin1String(p.field)).asFloat());
        });
    m_nameLabel->setText(m_name);
    m_unitLabel->setText(m_unit);
    m_combo->clear();
    m_combo->addItems(m_entries);
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(currentPrice);
}

QString TFrmSelectPrice::bareNumber(const QString &text) const
{
    for (const QString &entry : m_entries) {
        if (entry != text)
            continue;
        const int colon = entry.indexOf(QStringLiteral("："));
        return colon >= 0 ? entry.mid(colon + 1) : entry;
    }
    return text;
}

void TFrmSelectPrice::normalize()
{
    const QString bare = bareNumber(m_combo->currentText());
    if (bare != m_combo->currentText())
        m_combo->setEditText(bare);
}

void TFrmSelectPrice::confirm()
{
    normalize();
    if (onPriceChosen)
        onPriceChosen(m_name, m_combo->currentText());
    accept();
}

bool TFrmSelectPrice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_combo->lineEdit() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        const bool navigation = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Home ||
                                k == Qt::Key_End || k == Qt::Key_Delete || k == Qt::Key_Tab ||
                                k == Qt::Key_Backtab || k == Qt::Key_Return || k == Qt::Key_Enter ||
                                k == Qt::Key_Escape || k == Qt::Key_Up || k == Qt::Key_Down ||
                                k == Qt::Key_F4;
        if (!navigation && key->modifiers() == Qt::NoModifier &&
            !zq::session::NumericKeyFilter(k, key->text())) {
            QApplication::beep();
            return true;
        }
    }
    if ((watched == m_combo || watched == m_combo->lineEdit()) && event->type() == QEvent::FocusOut)
        normalize();
    return QDialog::eventFilter(watched, event);
}

} // namespace zq::documents
