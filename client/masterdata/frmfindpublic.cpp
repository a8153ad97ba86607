/*
 * A modal find dialog over a DataGrid's dataset, taking a text, a field, a direction and two match
 * options. search() turns these choices into a call to findRowFetching. That function runs findRow
 * over the rows already held and calls readFurther to fetch ever larger packets until it finds a
 * match or reaches the end of the query. A match moves the dataset's current row and, when the
 * column is visible, the grid's current column. showGridFinder opens the dialog only over an
 * active dataset and copies back the last text and column, so a caller can reopen it where the
 * user left off.
 */
#include "client/masterdata/frmfindpublic.h"

#include "client/masterdata/filterevaluator.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/cursorguard.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/layouthelpers.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq::masterdata
{

namespace
{

// Upper-cases Latin letters only; other letters stay as they are.
QString upperLatin(QString text)
{
    // Characters are changed in place on the by-value copy, so the caller's string is untouched;
    // for example "abcä1" becomes "ABCä1".
    for (QChar &c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}

// Only fieldText is converted here: text must already be prepared by the caller, which is why
// findRow upper-cases the wanted text once, before its loop. Both sides then share case, so the
// comparison can be case sensitive. Example without matchCase: field "abc12" and text "BC" give
// "ABC12", which contains "BC", so the result is true; with wholeValue it would be false.
bool matches(const QString &fieldText, const QString &text, bool wholeValue, bool matchCase)
{
    const QString value = matchCase ? fieldText : upperLatin(fieldText);
    return wholeValue ? value == text : value.contains(text, Qt::CaseSensitive);
}

} // namespace

// m_text and m_column start as the given values, so searchText() and searchColumn() return them
// unchanged if the dialog is closed before any search.
TfrmFindPublic::TfrmFindPublic(widgets::DataGrid &grid, const QString &text, int column, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_text(text), m_column(column), m_name(new QLineEdit(this)),
      m_caption(new QComboBox(this)), m_direction(new QComboBox(this)),
      m_whole(new QCheckBox(QStringLiteral("全字匹配"), this)),
      m_matchCase(new QCheckBox(QStringLiteral("区分大小写"), this))
{
    setObjectName(QStringLiteral("TfrmFindPublic"));
    setWindowTitle(QStringLiteral("万能查找"));

    m_name->setObjectName(QStringLiteral("edtName"));
    m_name->setText(text);
    m_name->setMinimumWidth(220);
    m_caption->setObjectName(QStringLiteral("edtCaption"));
    // Every column in column order, hidden ones too; the item carries the field's name.
    const QList<widgets::GridColumn> columns = grid.columns();
    for (int i = 0; i < columns.size(); ++i)
        m_caption->addItem(grid.gridModel()->titleLines(i).join(QString()), columns.at(i).fieldName);
    // A column outside the list falls back to the first item; for example, column 5 with three
    // columns selects item 0.
    m_caption->setCurrentIndex(column >= 0 && column < columns.size() ? column : 0);
    m_direction->setObjectName(QStringLiteral("edtDirection"));
    // The Direction value is stored as item data and read back as an int by find().
    m_direction->addItem(QStringLiteral("全部数据"), int(Direction::AllRows));
    m_direction->addItem(QStringLiteral("当前行向下"), int(Direction::DownFromCurrent));
    m_direction->setCurrentIndex(0);
    m_whole->setObjectName(QStringLiteral("checkAll"));
    m_matchCase->setObjectName(QStringLiteral("chkUpCase"));

    auto *form = new QFormLayout;
    form->setVerticalSpacing(widgets::look::kFormRowSpacing);
    form->setHorizontalSpacing(widgets::look::kSpacing);
    form->addRow(QStringLiteral("查找内容："), m_name);
    form->addRow(QStringLiteral("查找字段："), m_caption);
    form->addRow(QStringLiteral("搜索方向："), m_direction);
    auto *checks = new QHBoxLayout;
    checks->setSpacing(widgets::look::kSpacing * 2);
    checks->addWidget(m_whole);
    checks->addWidget(m_matchCase);
    checks->addStretch(1);
    form->addRow(QString(), checks);

    using widgets::StandardAction;
    // setAutoDefault(false) keeps a focused button from taking Enter, so Enter always reaches the
    // default button set below.
    auto button = [this](const QString &name, const QString &caption, StandardAction action,
                         const std::function<void()> &run) {
        QPushButton *b = widgets::actionButton(this, name, caption, run);
        b->setIcon(widgets::icon(action));
        b->setAutoDefault(false);
        b->setMinimumWidth(widgets::look::kButtonMinWidth + 24);
        b->setMinimumHeight(widgets::look::kButtonHeight);
        return b;
    };
    QPushButton *ok = button(QStringLiteral("btOk"), QStringLiteral("查  找(&F)"), StandardAction::Find,
                             [this] { find(); });
    ok->setDefault(true);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(widgets::look::kSpacing);
    buttons->addWidget(ok);
    // This button always searches from the row after the current one, whatever the direction combo
    // says.
    buttons->addWidget(button(QStringLiteral("btReplace"), QStringLiteral("下一个(&D)"), StandardAction::Next,
                              [this] { findNext(); }));
    buttons->addWidget(button(QStringLiteral("btCancel"), QStringLiteral("取  消(&F)"),
                              StandardAction::Cancel, [this] { reject(); }));
    buttons->addStretch(1);

    auto *top = new QHBoxLayout(this);
    widgets::useWindowMargins(top);
    top->setSpacing(widgets::look::kSpacing * 2);
    top->addLayout(form, 1);
    top->addLayout(buttons);
    m_name->setFocus();
}

void TfrmFindPublic::findInGrid(widgets::DataGrid &grid, QWidget *parent)
{
    QString text;
    int column = 0;
    // text and column are locals here, so the values handed back are discarded.
    showGridFinder(grid, text, column, parent);
}

void TfrmFindPublic::showGridFinder(widgets::DataGrid &grid, QString &text, int &column, QWidget *parent)
{
    const dataset::ClientDataSet *ds = grid.dataSet();
    // Over a closed or missing dataset no dialog is shown, and text and column keep the caller's
    // values.
    if (!ds || !ds->isActive())
        return;
    TfrmFindPublic window(grid, text, column, parent);
    // The result of exec is ignored: text and column are read back whether a search succeeded or
    // the dialog was cancelled.
    window.exec();
    text = window.searchText();
    column = window.searchColumn();
}

// An unknown field or an empty text gives -1 before any row is read. A negative startRow is
// clamped to 0, and only rows up to recordCount() are examined.
int TfrmFindPublic::findRow(const dataset::ClientDataSet &dataSet, const QString &fieldName,
                            const QString &text, int startRow, bool wholeValue, bool matchCase)
{
    const dataset::Field *field = dataSet.findField(fieldName);
    if (!field || text.isEmpty())
        return -1;
    const QString wanted = matchCase ? text : upperLatin(text);
    const int index = field->index();
    const FieldType type = field->dataType();
    // Computed once outside the loop. When set, each row is tried first on its plain value text
    // and then on its display text, so a coded value can be found by its code or by the text shown
    // for it.
    const bool ownText = bool(field->onGetText) || !field->displayFormat().isEmpty();
    const int rows = dataSet.recordCount();
    for (int row = std::max(startRow, 0); row < rows; ++row) {
        if (matches(FilterEvaluator::plainText(type, dataSet.valueAt(row, index)), wanted, wholeValue,
                    matchCase))
            return row;
        if (ownText && matches(dataSet.displayTextAt(row, index), wanted, wholeValue, matchCase))
            return row;
    }
    return -1;
}

// An already complete dataset returns false without changing packet. Sizes double from the
// dataset's own packet size, with at least 50: with packetRecords 100 the calls ask for 100, 200,
// 400 and so on, capped at 1 048 576.
bool TfrmFindPublic::readFurther(dataset::ClientDataSet &dataSet, int &packet)
{
    if (dataSet.allFetched())
        return false;
    // Each packet twice the last: a search through 100 000 rows asks a dozen times, not 2 000.
    packet = packet <= 0 ? std::max(dataSet.packetRecords(), 50) : std::min(packet * 2, 1 << 20);
    const int saved = dataSet.packetRecords();
    // The scope guard puts the dataset's usual packet size back even when fetchMore throws, so
    // ordinary fetching afterwards is not enlarged.
    const auto restore = qScopeGuard([&dataSet, saved] { dataSet.setPacketRecords(saved); });
    dataSet.setPacketRecords(packet);
    return dataSet.fetchMore();
}

// Each round scans from `from` to the end of the held rows, then moves `from` past them so no row
// is scanned twice. Example: 100 rows held and startRow 40 scan rows 40–99, then `from` becomes
// 100 and the next packet is scanned from there. CursorGuard shows a busy cursor for the whole
// search.
int TfrmFindPublic::findRowFetching(dataset::ClientDataSet &dataSet, const QString &fieldName,
                                    const QString &text, int startRow, bool wholeValue, bool matchCase)
{
    if (text.isEmpty() || !dataSet.findField(fieldName))
        return -1;
    widgets::CursorGuard hourglass;
    int from = std::max(startRow, 0);
    int packet = 0;
    for (;;) {
        const int held = dataSet.recordCount();
        const int row = findRow(dataSet, fieldName, text, from, wholeValue, matchCase);
        if (row >= 0 || dataSet.allFetched())
            return row;
        // Reading on past the rows held, as moving the cursor down would.
        from = std::max(from, held);
        // The loop stops only when a fetch brought no rows; a fetch reporting false but adding
        // rows still gets scanned.
        if (!readFurther(dataSet, packet) && dataSet.recordCount() == held)
            return -1;
    }
}

// AllRows starts at row 0 and DownFromCurrent at the row after the current one. The dialog closes
// only on a match; otherwise it stays open after the message.
void TfrmFindPublic::find()
{
    if (m_name->text().isEmpty())
        return;
    if (search(m_direction->currentData().toInt() == int(Direction::DownFromCurrent)))
        accept();
}

void TfrmFindPublic::findNext()
{
    if (m_name->text().isEmpty())
        return;
    search(true);
}

bool TfrmFindPublic::search(bool fromNextRow)
{
    // The text and column are stored before the checks below, so searchText() reports the last
    // attempt even when nothing could be searched.
    m_text = m_name->text();
    m_column = m_caption->currentIndex();
    dataset::ClientDataSet *ds = m_grid.dataSet();
    // currentIndex() is -1 when the grid has no columns to choose from.
    if (!ds || !ds->isActive() || m_column < 0)
        return false;
    // Starting one past the current row lets repeated "下一个" clicks step through successive
    // matches; for example, current row 4 starts at 5.
    const int start = fromNextRow ? ds->currentRow() + 1 : 0;
    // The field is taken from the item's data (the field name), not from the column index.
    const int row = findRowFetching(*ds, m_caption->currentData().toString(), m_text, start,
                                    m_whole->isChecked(), m_matchCase->isChecked());
    if (row < 0) {
        // Rows are read without moving the cursor, so it is still on the row the search began.
        widgets::messages().information(QStringLiteral("数据没找到，请重新输入条件!"), {}, this);
        return false;
    }
    ds->setCurrentRow(row);
    // Hidden columns can be searched, but only the row moves for them, since a hidden column
    // cannot be made current.
    if (!m_grid.isColumnHidden(m_column))
        m_grid.setCurrentColumn(m_column);
    return true;
}

} // namespace zq::masterdata
