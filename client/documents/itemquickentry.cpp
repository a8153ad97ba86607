/*
 * Lets a document's line grid take an item number through an editable combo. load reads the item
 * rows (number, name, spec) once into m_items. start places the combo over a cell and fills its
 * table list, and every user edit refilters that list by number prefix. Enter, Escape or losing
 * focus all end in finish, which hides the combo and emits itemChosen with the resolved number, or
 * closed. The rows stay cached until unload, so a later load with another filter reads nothing.
 */
#include "client/documents/itemquickentry.h"

#include "client/data/datahelpers.h"
#include "platform/dataset/clientdataset.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace zq::documents
{

namespace
{
constexpr int kShownRows = 200; // the list shows the first matches; typing narrows it
}

ItemQuickEntry::ItemQuickEntry(QWidget *parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("wwDBLKProductCode"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setVisible(false);
    // The popup table shows three columns, and setModelColumn(0) below makes the edit text and
    // itemText use the number column.
    auto *model = new QStandardItemModel(0, 3, this);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("货品编号"), QStringLiteral("货品名称"), QStringLiteral("货品规格")});
    setModel(model);
    auto *view = new QTableView(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->setVisible(false);
    view->setShowGrid(false);
    setView(view);
    setModelColumn(0);
    // Only textEdited, which comes from user typing, refilters; the setText calls in filterTo and
    // start do not trigger it again.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) { filterTo(text); });
}

ItemQuickEntry::~ItemQuickEntry() = default;

void ItemQuickEntry::load(const QString &filter)
{
    // Once loaded, a different filter is ignored until unload clears m_loaded.
    if (m_loaded)
        return;
    zq::dataset::ClientDataSet &tmp = zq::session::AcquireTempDataSet();
    tmp.close();
    tmp.setCommandText(QStringLiteral("SELECT BH,PM,GG from Hp ") + filter + QStringLiteral(" order by BH"));
    tmp.setParams({});
    tmp.open();
    m_items.clear();
    // Columns are read by position in the select order: 0 number, 1 name, 2 spec.
    for (int row = 0; row < tmp.recordCount(); ++row)
        m_items.push_back(
            {tmp.valueAt(row, 0).toString(), tmp.valueAt(row, 1).toString(), tmp.valueAt(row, 2).toString()});
    tmp.close();
    m_loaded = true;
}

void ItemQuickEntry::unload()
{
    m_items.clear();
    m_loaded = false;
}

void ItemQuickEntry::filterTo(const QString &text)
{
    auto *model = static_cast<QStandardItemModel *>(this->model());
    // setCurrentIndex(-1) clears a combo's edit text, so the text and cursor are saved first and
    // restored after the rebuild; signals stay blocked meanwhile.
    const QSignalBlocker block(this);
    const QString keep = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    model->removeRows(0, model->rowCount());
    for (const Item &item : std::as_const(m_items)) {
        if (!item.number.startsWith(text, Qt::CaseInsensitive))
            continue;
        model->appendRow(
            {new QStandardItem(item.number), new QStandardItem(item.name), new QStandardItem(item.spec)});
        // The cap counts appended rows: with 500 numbers starting with "A", only the first 200 in
        // number order are listed until more is typed.
        if (model->rowCount() >= kShownRows)
            break;
    }
    setCurrentIndex(-1);
    lineEdit()->setText(keep);
    lineEdit()->setCursorPosition(cursor);
    if (auto *table = qobject_cast<QTableView *>(view())) {
        table->setColumnWidth(0, fontMetrics().horizontalAdvance(QLatin1Char('8')) * 12);
        table->setColumnWidth(1, fontMetrics().horizontalAdvance(QLatin1Char('8')) * 22);
        table->setColumnWidth(2, fontMetrics().horizontalAdvance(QLatin1Char('8')) * 16);
    }
}

void ItemQuickEntry::start(const QRect &cell, const QString &typed)
{
    // The combo overlaps the cell by 2 pixels above and below and is at least 120 wide; an 80×20
    // cell at (10,30) gives 120×24 at (10,28).
    setGeometry(cell.x(), cell.y() - 2, std::max(cell.width(), 120), cell.height() + 4);
    setVisible(true);
    raise();
    lineEdit()->setText(typed);
    filterTo(typed);
    setFocus();
    lineEdit()->setCursorPosition(int(typed.size()));
}

QString ItemQuickEntry::chosenNumber() const
{
    // The order of choice is an exact case-insensitive match, then a row picked in the list
    // (filterTo resets the index to -1), then the first prefix match, else the text as typed; with
    // items "A1" and "A10", "a1" gives "A1".
    const QString text = lineEdit()->text().trimmed();
    if (text.isEmpty())
        return {};
    for (const Item &item : m_items)
        if (item.number.compare(text, Qt::CaseInsensitive) == 0)
            return item.number;
    if (currentIndex() >= 0)
        return itemText(currentIndex());
    for (const Item &item : m_items)
        if (item.number.startsWith(text, Qt::CaseInsensitive))
            return item.number;
    // An unknown number is handed on as typed: the window's lookup opens the item picker.
    return text;
}

void ItemQuickEntry::finish(bool chosen)
{
    // Hiding the focused combo can move focus and call finish again through focusOutEvent;
    // m_finishing and the visibility check stop that second call.
    if (m_finishing || !isVisible())
        return;
    m_finishing = true;
    // The number is resolved before hiding, while the edit text and current index are still as the
    // user left them.
    const QString number = chosen ? chosenNumber() : QString();
    hidePopup();
    setVisible(false);
    m_finishing = false;
    // Blank text reports closed even when Enter was pressed.
    if (chosen && !number.isEmpty())
        Q_EMIT itemChosen(number);
    else
        Q_EMIT closed();
}

void ItemQuickEntry::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        finish(true);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        finish(false);
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ItemQuickEntry::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // The list of the combo takes the focus while it is open; anywhere else ends the entry.
    if (!view()->isVisible())
        finish(false);
}

} // namespace zq::documents
