#pragma once

#include <QComboBox>
#include <memory>

namespace zq::dataset
{
class ClientDataSet;
}

namespace zq::documents
{

// The item-number quick entry of a document's line grid (wwDBLKProductCode): an editable
// combo over the aBH cell whose list shows the items ("货品编号", "货品名称", "货品规格") whose
// number starts with what was typed. Enter chooses (itemChosen with the item's number),
// Escape or leaving it gives up (closed).
class ItemQuickEntry : public QComboBox
{
    Q_OBJECT
public:
    explicit ItemQuickEntry(QWidget *parent = nullptr);
    ~ItemQuickEntry() override;

    // Reads the items once (the filter is " where 1=1 ..." of the window); later calls reuse them.
    void load(const QString &filter);
    bool isLoaded() const { return m_loaded; }
    // Closes the item rows (the window closes).
    void unload();
    // Opens over a cell with the first typed text.
    void start(const QRect &cell, const QString &typed);
    // The number of the row matching the edit text (exactly, else the first that starts with it).
    QString chosenNumber() const;

Q_SIGNALS:
    void itemChosen(const QString &number);
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void filterTo(const QString &text);
    void finish(bool chosen);

    struct Item {
        QString number, name, spec;
    };
    QList<Item> m_items;
    bool m_loaded = false;
    bool m_finishing = false;
};

} // namespace zq::documents
