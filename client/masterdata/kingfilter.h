#pragma once

#include "client/masterdata/filtercondition.h"
#include "client/masterdata/kingfilterdialog.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QListWidget;

namespace zq::masterdata
{

// The filter window ("万能过滤"): editors for one condition (link, field, operator, value), the
// condition list and its buttons. A thin view: the field list, the value scan, the checks and
// storing the result belong to its TKingFilterDialog.
class TKingFilter : public QDialog
{
    Q_OBJECT
public:
    TKingFilter(TKingFilterDialog &part, QWidget *parent = nullptr);

    // The conditions as the list holds them.
    QList<FilterCondition> conditionList() const { return m_list; }

    // The buttons' operations (also reached by the buttons themselves).
    void addCondition();
    void deleteCondition();
    void clearConditions();
    void replaceCondition();
    void confirm();
    // Puts a condition of the list back into the editors (double click).
    void editCondition(int row);

private:
    void chooseField(int index);
    void showList(int select);
    void fillOperators(const QList<FilterOperator> &operators);

    TKingFilterDialog &m_part;
    QList<TKingFilterDialog::FieldEntry> m_fields;
    QList<FilterCondition> m_list;
    QComboBox *m_link;
    QComboBox *m_field;
    QComboBox *m_operator;
    QComboBox *m_value;
    QListWidget *m_conditions;
};

} // namespace zq::masterdata
