/*
 * Binds a calendar date editor to one dataset field. The editor shows the field's date, and each
 * change the user makes is written back through the link. A null or unreadable date appears as the
 * blank minimum date.
 */
#include "platform/widgets/dbdateedit.h"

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

namespace
{
const QDate kBlankDate(1900, 1, 1); // shown as blank: the field is null
}

DbDateEdit::DbDateEdit(QWidget *parent) : QDateEdit(parent), DbControl(this)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(kBlankDate);
    setSpecialValueText(QStringLiteral(" "));
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (m_loading)
            return;
        // Choosing the blank date stores a null. If the write is refused, the editor reloads the
        // field so it shows the value that was actually kept.
        if (!m_link->write(date == kBlankDate ? QVariant() : QVariant(date)))
            refreshFromField();
    });
}

void DbDateEdit::refreshFromField()
{
    m_loading = true;
    QDate d;
    if (linkActive(m_link)) {
        try {
            d = field()->asDate();
        } catch (const std::exception &) {
        }
    }
    // An invalid date, from a null field or a failed conversion, becomes the blank date.
    setDate(d.isValid() ? d : kBlankDate);
    m_loading = false;
    setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

} // namespace zq::widgets
