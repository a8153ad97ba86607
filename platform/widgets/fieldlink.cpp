/*
 * Binds a control to one field of a ClientDataSet. Dataset signals become refreshNeeded for the
 * control, and aboutToPost becomes flushRequested so pending text is written before the post.
 * Writes go through store: it puts the dataset into edit via beginEdit, runs the assignment
 * through runAction, and raises m_writing so the link's own change signals do not refresh
 * mid-write; one refresh follows. m_connections lets setDataSet drop the old dataset's connections
 * before attaching the new one.
 */
#include "platform/widgets/fieldlink.h"

#include "platform/widgets/actionrunner.h"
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

FieldLink::FieldLink(QWidget *control) : QObject(control), m_control(control) {}

void FieldLink::setDataSet(ClientDataSet *dataSet)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    // Refresh is emitted even for a null dataset so the control shows nothing.
    connectDataSet();
    Q_EMIT refreshNeeded();
}

void FieldLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    Q_EMIT refreshNeeded();
}

void FieldLink::connectDataSet()
{
    if (!m_dataSet)
        return;
    ClientDataSet *ds = m_dataSet;
    auto refresh = [this] {
        if (!m_writing)
            Q_EMIT refreshNeeded();
    };
    m_connections << connect(ds, &ClientDataSet::layoutChanged, this, refresh);
    m_connections << connect(ds, &ClientDataSet::scrolled, this, refresh);
    m_connections << connect(ds, &ClientDataSet::stateChanged, this, refresh);
    m_connections << connect(ds, &ClientDataSet::dataChanged, this, [this](Field *f) {
        if (m_writing)
            return;
        // Refreshes when the change carries no field, names this link's field (ignoring case),
        // concerns a non-data field, or this link's own field is not a data field. Example: a link
        // to Qty ignores a change of the data field Amount.
        if (!f || f->fieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0 ||
            f->kind() != dataset::FieldKind::Data || (field() && field()->kind() != dataset::FieldKind::Data))
            Q_EMIT refreshNeeded();
    });
    m_connections << connect(ds, &ClientDataSet::aboutToPost, this, [this] { Q_EMIT flushRequested(); });
    m_connections << connect(ds, &QObject::destroyed, this, [this] { Q_EMIT refreshNeeded(); });
}

Field *FieldLink::field()
{
    // The field is looked up by name on every call rather than cached; null without a dataset or
    // name.
    if (!m_dataSet || m_fieldName.isEmpty())
        return nullptr;
    return m_dataSet->findField(m_fieldName);
}

const Field *FieldLink::field() const
{
    if (!m_dataSet || m_fieldName.isEmpty())
        return nullptr;
    return m_dataSet->findField(m_fieldName);
}

bool FieldLink::canModify() const
{
    const Field *f = field();
    return !m_readOnly && f && f->canModify();
}

namespace
{
// Runs a change of the bound dataset; a refusal shows its message (a silent abort shows none).
bool guarded(QWidget *control, const std::function<void()> &change)
{
    return runAction(control, change) == ActionResult::Done;
}
} // namespace

bool FieldLink::beginEdit()
{
    if (!canModify())
        return false;
    if (m_dataSet->isEditing())
        return true;
    // Success also requires the dataset to be in edit state afterwards, so an edit call that
    // returns without entering it counts as a refusal.
    return guarded(m_control, [this] { m_dataSet->edit(); }) && m_dataSet->isEditing();
}

bool FieldLink::write(const QVariant &value)
{
    // field() is not null here, since store runs the assignment only after beginEdit, which
    // required canModify and so a field.
    return store([&] { field()->setValue(value); });
}

bool FieldLink::writeText(const QString &text)
{
    return store([&] { field()->setEditText(text); });
}

bool FieldLink::store(const std::function<void()> &assign)
{
    if (!beginEdit())
        return false;
    // m_writing mutes the refresh handlers while the field changes; the refresh afterwards comes
    // whether or not the write succeeded, so a refused value is replaced by the field's current
    // one.
    m_writing = true;
    const bool ok = guarded(m_control, assign);
    m_writing = false;
    Q_EMIT refreshNeeded();
    return ok;
}

// Text of the field for a control: edit text while the control has focus, display text otherwise.
QString fieldText(const Field *f, bool editing)
{
    if (!f)
        return {};
    // A text getter that throws yields empty text instead of passing the exception on to the
    // control.
    try {
        return editing ? f->editText() : f->displayText();
    } catch (const std::exception &) {
        return {};
    }
}

bool linkActive(const FieldLink *link)
{
    return link->dataSet() && link->dataSet()->isActive() && link->field();
}

} // namespace zq::widgets
