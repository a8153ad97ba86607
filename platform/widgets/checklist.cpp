/*
 * Wraps QListWidget so that every row carries a check box, display text and an optional data value
 * under Qt::UserRole. Rows are addressed by index. Readers walk all rows in order and collect the
 * checked ones, as text, index or data. Each itemChanged from the list is forwarded as
 * checkChanged with the row and its current check state.
 */
#include "platform/widgets/checklist.h"

namespace zq::widgets
{

CheckList::CheckList(QWidget *parent) : QListWidget(parent)
{
    // itemChanged fires for any change to an item, not only its check state. That includes the
    // flag, state and data that addItem sets once the item is in the list, so checkChanged can
    // arrive while items are being added.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        Q_EMIT checkChanged(row(item), item->checkState() == Qt::Checked);
    });
}

void CheckList::setItems(const QStringList &items, bool checked)
{
    // Replaces every existing row; all the new rows get the same check state and no data.
    clear();
    for (const QString &t : items)
        addItem(t, checked);
}

void CheckList::addItem(const QString &text, bool checked, const QVariant &data)
{
    // Giving the list as parent appends the item at the end, so its row is the current count.
    auto *item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, data);
}

bool CheckList::isChecked(int row) const
{
    const QListWidgetItem *it = item(row);
    // Rows out of range read as unchecked rather than failing.
    return it && it->checkState() == Qt::Checked;
}

void CheckList::setChecked(int row, bool checked)
{
    // Out-of-range rows are ignored silently.
    if (QListWidgetItem *it = item(row))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool CheckList::setChecked(const QString &text, bool checked)
{
    // Exact, case-sensitive match; only the first row with that text changes, so duplicate texts
    // after it keep their state.
    for (int i = 0; i < count(); ++i)
        if (item(i)->text() == text) {
            setChecked(i, checked);
            return true;
        }
    return false;
}

void CheckList::setAllChecked(bool checked)
{
    for (int i = 0; i < count(); ++i)
        setChecked(i, checked);
}

QStringList CheckList::checkedItems() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (isChecked(i))
            out << item(i)->text();
    return out;
}

QList<int> CheckList::checkedRows() const
{
    QList<int> out;
    for (int i = 0; i < count(); ++i)
        if (isChecked(i))
            out << i;
    return out;
}

QVariantList CheckList::checkedData() const
{
    QVariantList out;
    // The result has one entry per checked row, in row order; rows added without data give an
    // invalid QVariant.
    for (int i = 0; i < count(); ++i)
        if (isChecked(i))
            out << item(i)->data(Qt::UserRole);
    return out;
}

} // namespace zq::widgets
