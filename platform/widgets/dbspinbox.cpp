/*
 * Binds a button-less, right-aligned double spin box to a numeric field. refreshFromField sets the
 * decimals from the field's format and loads the value under m_loading. The valueChanged handler
 * writes each finished value back and shows the field's value again if the write is refused.
 */
#include "platform/widgets/dbspinbox.h"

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

DbSpinBox::DbSpinBox(QWidget *parent) : QDoubleSpinBox(parent), DbControl(this)
{
    setRange(-1e12, 1e12);
    // With keyboard tracking off, valueChanged fires only when typing finishes (Enter or focus
    // loss), not on every keystroke.
    setKeyboardTracking(false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight);
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_loading)
            return;
        const Field *f = field();
        // Non-floating fields get a rounded integer: llround turns 2.5 into 3 and -2.5 into -3.
        const QVariant value = f && !f->isFloating() ? QVariant(qint64(std::llround(v))) : QVariant(v);
        if (!m_link->write(value))
            refreshFromField();
    });
}

void DbSpinBox::refreshFromField()
{
    m_loading = true;
    const Field *f = field();
    int decimals = 0;
    if (f && f->isFloating()) {
        // The edit format is preferred over the display format. A format with no known decimal
        // count gives 4 decimals.
        decimals = dataset::formatDecimals(f->editFormat().isEmpty() ? f->displayFormat() : f->editFormat());
        if (decimals < 0)
            decimals = 4;
    }
    setDecimals(decimals);
    double v = 0;
    if (linkActive(m_link)) {
        // A value that cannot be read as a number shows as 0 instead of raising an error.
        try {
            v = f->asFloat();
        } catch (const std::exception &) {
        }
    }
    setValue(v);
    m_loading = false;
    setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

} // namespace zq::widgets
