/*
 * Holds the FieldLink and the dirty flag shared by the data-aware controls, and writes pending
 * typed text back through that link.
 */
#include "platform/widgets/dbcontrol.h"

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

// The link is parented to the control, so Qt deletes it with the widget.
DbControl::DbControl(QWidget *control) : m_link(new FieldLink(control)) {}

// With nothing pending it returns true without writing. The flag is cleared before writing because
// the controls' refreshFromField skips the refresh while dirty during an edit. The refresh then
// shows the text as the field stored it.
bool DbControl::commitText(const QString &text)
{
    if (!m_dirty)
        return true;
    m_dirty = false;
    const bool ok = m_link->writeText(text);
    refreshFromField();
    return ok;
}

} // namespace zq::widgets
