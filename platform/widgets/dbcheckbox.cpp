/*
 * Binds a checkbox to a field through two configurable values, true and false by default. User
 * toggles write the matching value. refreshFromField sets the state under m_loading, so the
 * toggled signal raised by setChecked does not write back.
 */
#include "platform/widgets/dbcheckbox.h"

#include "platform/widgets/messageservice.h"
#include "wire/types.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>

namespace zq::widgets
{

using dataset::ClientDataSet;
using dataset::Field;

DbCheckBox::DbCheckBox(QWidget *parent) : QCheckBox(parent), DbControl(this)
{
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(this, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_loading)
            return;
        // A refused write shows the field's real state again.
        if (!m_link->write(checked ? m_checkedValue : m_uncheckedValue))
            refreshFromField();
    });
}

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent) : DbCheckBox(parent)
{
    setText(text);
}

void DbCheckBox::setValues(const QVariant &checkedValue, const QVariant &uncheckedValue)
{
    m_checkedValue = checkedValue;
    m_uncheckedValue = uncheckedValue;
    refreshFromField();
}

void DbCheckBox::refreshFromField()
{
    m_loading = true;
    bool checked = false;
    if (linkActive(m_link)) {
        const Field *f = field();
        const QVariant v = f->value();
        // A null or invalid value shows unchecked.
        if (v.isValid() && !v.isNull()) {
            // Boolean fields with a bool checked value compare as bools; other fields compare as
            // text, so a checked value 1 matches a field holding "1". Any value other than the
            // checked one shows unchecked.
            if (f->dataType() == FieldType::Boolean && m_checkedValue.typeId() == QMetaType::Bool)
                checked = v.toBool() == m_checkedValue.toBool();
            else
                checked = v.toString() == m_checkedValue.toString();
        }
    }
    setChecked(checked);
    m_loading = false;
    setEnabled(!m_locked && canEdit());
}

} // namespace zq::widgets
