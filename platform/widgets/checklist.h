#pragma once

#include <QListWidget>
#include <QStringList>

namespace zq::widgets
{

// A list of items with check boxes; the checked items read back as a list.
class CheckList : public QListWidget
{
    Q_OBJECT
public:
    explicit CheckList(QWidget *parent = nullptr);
    void setItems(const QStringList &items, bool checked = false);
    void addItem(const QString &text, bool checked = false, const QVariant &data = {});
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    bool setChecked(const QString &text, bool checked); // false when no such item
    void setAllChecked(bool checked);
    QStringList checkedItems() const;
    QList<int> checkedRows() const;
    QVariantList checkedData() const; // the data given to addItem, for checked rows

Q_SIGNALS:
    void checkChanged(int row, bool checked);
};

} // namespace zq::widgets
