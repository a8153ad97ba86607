#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;

namespace zq::documents
{

// The price chooser "价格录入": for an item number and the current price it offers the item's
// six prices ("采购价：12" ...); a chosen entry stands for its bare number. OK hands the item's
// name and the price text to the caller's callback (the document window writes it into DJ).
class TFrmSelectPrice : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSelectPrice(QWidget *parent = nullptr);

    // Reads the item by its number (a parameter); an unknown number leaves name, unit and
    // entries empty.
    void setItem(const QString &itemNo, const QString &currentPrice);
    std::function<void(const QString &itemName, const QString &price)> onPriceChosen;

    QString itemName() const { return m_name; }
    QString unit() const { return m_unit; }
    QStringList entries() const { return m_entries; }
    QComboBox *priceCombo() const { return m_combo; }
    // An entry's text stands for its bare number; any other text stays as it is.
    QString bareNumber(const QString &text) const;
    // Leaving the combo: an entry becomes its bare number.
    void normalize();
    // "确定(&O)".
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_name;
    QString m_unit;
    QStringList m_entries;
    QLabel *m_nameLabel;
    QLabel *m_unitLabel;
    QComboBox *m_combo;
};

} // namespace zq::documents
