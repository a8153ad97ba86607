/*
 * Binds a row of radio buttons to one field. setItems rebuilds the buttons. A click calls choose,
 * which writes valueOf(index). refreshFromField checks only the button whose value matches the
 * field. The buttons and their QButtonGroup are both non-exclusive, so which button is checked is
 * set only by refreshFromField.
 */
#include "platform/widgets/dbradiogroup.h"

#include "platform/widgets/visualsystem.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

namespace zq::widgets
{

using dataset::Field;

DbRadioGroup::DbRadioGroup(QWidget *parent) : QGroupBox(parent), DbControl(this)
{
    setFlat(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(look::kSpacing * 2);
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
}

void DbRadioGroup::setItems(const QStringList &captions, const QVariantList &values)
{
    // Old buttons are deleted, and the layout's items (including the old stretch) are removed
    // before the new buttons are added.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_captions = captions;
    m_values = values;
    auto *layout = static_cast<QHBoxLayout *>(this->layout());
    while (layout->count() > 0)
        delete layout->takeAt(0);
    auto *group = findChild<QButtonGroup *>();
    if (!group) {
        group = new QButtonGroup(this);
        group->setExclusive(false); // "none chosen" must be showable; exclusivity is ours
    }
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions.at(i), this);
        b->setObjectName(QStringLiteral("radio%1").arg(i));
        b->setAutoExclusive(false);
        group->addButton(b, i);
        layout->addWidget(b);
        m_buttons << b;
        // A click has already toggled the button. choose, through refreshFromField, sets the
        // checks to match the field again.
        connect(b, &QRadioButton::clicked, this, [this, i] {
            if (!m_loading)
                choose(i);
        });
    }
    layout->addStretch(1);
    refreshFromField();
}

QVariant DbRadioGroup::valueOf(int index) const
{
    // Explicit values take precedence. For a boolean field without values, button 0 stores true
    // and every other button stores false. Otherwise each button stores its caption.
    if (index < m_values.size())
        return m_values.at(index);
    const Field *f = field();
    if (f && f->dataType() == FieldType::Boolean)
        return index == 0;
    return m_captions.value(index);
}

int DbRadioGroup::currentIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons.at(i)->isChecked())
            return i;
    return -1;
}

QRadioButton *DbRadioGroup::button(int index) const
{
    return m_buttons.value(index);
}

void DbRadioGroup::choose(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    // When editing is not allowed or the write is refused, the refresh restores the checks and
    // chosen is not emitted.
    if (!canEdit() || !m_link->write(valueOf(index))) {
        refreshFromField();
        return;
    }
    refreshFromField();
    Q_EMIT chosen(index);
}

void DbRadioGroup::refreshFromField()
{
    m_loading = true;
    int shown = -1;
    if (linkActive(m_link)) {
        const Field *f = field();
        const QVariant v = f->value();
        const bool truth = f->dataType() == FieldType::Boolean;
        // The first matching button wins. For a boolean field a null value counts as false; for
        // any other field a null value matches no button.
        for (int i = 0; i < m_buttons.size() && shown < 0; ++i) {
            const QVariant value = valueOf(i);
            if (truth ? (v.isNull() ? false : v.toBool()) == value.toBool()
                      : (!v.isNull() && v.toString() == value.toString()))
                shown = i;
        }
    }
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setChecked(i == shown);
    m_loading = false;
    // The whole group is disabled when the field cannot be edited, not just made read-only.
    setEnabled(!m_locked && canEdit());
}

} // namespace zq::widgets
