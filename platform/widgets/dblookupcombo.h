#pragma once

#include "platform/widgets/dbcontrol.h"

#include <QComboBox>
#include <QPointer>

class QTableView;

namespace zq::widgets
{

// Lookup combo: a drop-down table of several columns of a lookup dataset. The bound field
// receives the chosen row's key field; the combo shows the row's display field. Usable
// unbound (no data field): read currentKey()/currentText().
class DbLookupCombo : public QComboBox, public DbControl
{
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget *parent = nullptr);
    void refreshFromField() override;
    ~DbLookupCombo() override;
    // lookupKeyField: written to the bound field; displayField: shown in the edit; columns:
    // fields shown in the drop-down with their titles and widths (characters).
    struct Column {
        QString field;
        QString title;
        int width = 10;
    };
    void setLookup(dataset::ClientDataSet *lookupDataSet, const QString &lookupKeyField,
                   const QString &displayField, const QList<Column> &columns = {});
    dataset::ClientDataSet *lookupDataSet() { return m_lookup; }
    const dataset::ClientDataSet *lookupDataSet() const { return m_lookup; }
    void reloadList();           // after the lookup dataset changed
    QVariant currentKey() const; // key of the chosen row (unbound use); QVariant() when none
    bool selectKey(const QVariant &key);
    bool commit();
Q_SIGNALS:
    void keyChosen(const QVariant &key);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    QPointer<dataset::ClientDataSet> m_lookup;
    QString m_keyField;
    QString m_displayField;
    QList<Column> m_columns;
    QTableView *m_view = nullptr;
    bool m_loading = false;
};

} // namespace zq::widgets
