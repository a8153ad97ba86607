/*
 * Drives the Excel import dialog around a TranExcelPart, which holds the mapping, the opened
 * source and the import itself. The constructor builds the note, buttons, mapping grid and
 * progress bar, then loads the mapping and shows it. SelectSource opens a sheet and re-checks
 * every row against its columns; Import runs the part's import with a progress callback and
 * accepts on success. Mapping cells change only through one combo box laid over the clicked cell
 * and committed by hideFieldList.
 */
#include "client/masterdata/frmtranexcel.h"

#include "platform/dataset/datasetevents.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/dialogbuttons.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/layouthelpers.h"
#include "platform/widgets/messageservice.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zq::masterdata
{

using zq::widgets::messages;

namespace
{

const QString kCaption = QStringLiteral("从EXCEL文件导入数据库");
// showFieldList opens the drop-down only for cells in this column.
constexpr int kExcelColumn = 2; // the grid's column of the chosen spreadsheet fields

} // namespace

// Takes ownership of the part; every mapping read and write below goes through it.
TFrmTranExcel::TFrmTranExcel(std::unique_ptr<TranExcelPart> part, QWidget *parent)
    : QDialog(parent), m_part(std::move(part))
{
    setObjectName(QStringLiteral("FrmTranExcel"));
    setWindowTitle(kCaption);
    setWindowIcon(zq::widgets::icon(zq::widgets::StandardAction::Import));

    auto *note = new QGroupBox(QStringLiteral("说明"), this);
    note->setObjectName(QStringLiteral("gbNote"));
    auto *noteText = new QLabel(
        QStringLiteral(
            "先选择源Excel文件（.xlsx、.xls 或 .csv，第一行为列名），再为每个源字段选择对应的Excel字段：\n"
            "单击“对应的Excel字段”一栏，从下拉列表中选择；Excel中没有的字段请清空。\n"
            "第一个字段是关键字段，不能为空；读到关键字段为空的行即停止导入。\n"
            "导入将清除表中以前的资料；导入出错时原有资料不会改动。"),
        note);
    noteText->setWordWrap(true);
    auto *noteLayout = new QVBoxLayout(note);
    noteLayout->addWidget(noteText);

    m_source = new QLabel(QStringLiteral("尚未选择源Excel文件"), this);
    m_source->setObjectName(QStringLiteral("lblSource"));
    m_source->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("源字段名"), QStringLiteral("对应的Excel字段")});
    m_grid->verticalHeader()->hide();
    // No in-place editing: column 2 changes only through the combo box, and the other columns stay
    // read-only.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    // One drop-down of the sheet's column names, laid over the clicked cell.
    m_fields = new QComboBox(m_grid->viewport());
    m_fields->setObjectName(QStringLiteral("cbExcelFields"));
    // Its parent is the viewport, so visualRect coordinates place it exactly on the cell.
    m_fields->hide();
    connect(m_grid, &QTableWidget::cellClicked, this, &TFrmTranExcel::showFieldList);
    // Picking an entry commits it at once.
    connect(m_fields, &QComboBox::activated, this, [this] { hideFieldList(); });

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(true);
    m_progress->setValue(0);

    auto *select = zq::widgets::actionButton(this, QStringLiteral("btnSelect"),
                                             QStringLiteral("1.选择源Excel文件"), [this] { SelectSource(); });
    select->setIcon(zq::widgets::icon(zq::widgets::StandardAction::Open));
    auto *import = zq::widgets::actionButton(this, QStringLiteral("btnImport"),
                                             QStringLiteral("2.导入数据到数据库"), [this] { Import(); });
    import->setIcon(zq::widgets::icon(zq::widgets::StandardAction::Import));
    const zq::widgets::DialogButtons buttons =
        zq::widgets::makeDialogButtons(this, QStringLiteral("关闭(&X)"), QStringLiteral("btnClose"));
    // The cancel button is hidden and the remaining button rejects, so only a finished Import
    // accepts the dialog.
    buttons.cancel->hide();
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::reject);
    // Not default, so Enter does not close the dialog.
    buttons.ok->setAutoDefault(false);
    buttons.ok->setDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(zq::widgets::buttonRow({select, import}));
    layout->addWidget(m_source);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_progress);
    layout->addLayout(buttons.row);

    // The mapping is loaded before showMapping, since the grid is built from it.
    zq::widgets::runAction(
        this, [this] { m_part->LoadMapping(); }, kCaption);
    showMapping();
    resize(620, 580);
}

TFrmTranExcel::~TFrmTranExcel() = default;

// Rebuilds every row from the part's mapping: a number from 1, the source field, the mapped Excel
// column, each marked against the sheet.
void TFrmTranExcel::showMapping()
{
    const TAryTransInfo &mapping = m_part->mapping();
    m_grid->setRowCount(int(mapping.size()));
    for (int i = 0; i < mapping.size(); ++i) {
        auto *number = new QTableWidgetItem(QString::number(i + 1));
        number->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(i, 0, number);
        m_grid->setItem(i, 1, new QTableWidgetItem(mapping.at(i).Name));
        m_grid->setItem(i, kExcelColumn, new QTableWidgetItem(mapping.at(i).ExcelName));
        markUnmatched(i);
    }
}

void TFrmTranExcel::markUnmatched(int row)
{
    // Once a sheet is chosen, a field naming none of its columns is shown muted: it is not imported.
    QTableWidgetItem *item = m_grid->item(row, kExcelColumn);
    const QString name = m_part->mapping().at(row).ExcelName;
    // Example: with sheet columns {编号, 名称}, a mapping to 规格 is muted, while 名称 or an empty mapping
    // is not; before a sheet is opened nothing is muted.
    const bool unmatched =
        !m_part->ExcelFields().isEmpty() && !name.isEmpty() && !m_part->ExcelFields().contains(name);
    item->setForeground(unmatched ? palette().brush(QPalette::Disabled, QPalette::Text)
                                  : palette().brush(QPalette::Text));
    item->setToolTip(unmatched ? QStringLiteral("Excel中没有此列，不导入") : QString());
}

void TFrmTranExcel::showFieldList(int row, int column)
{
    // Any open list is committed first, so clicking another cell saves the previous choice.
    hideFieldList();
    if (column != kExcelColumn || row < 0 || row >= m_part->mapping().size())
        return;
    m_fieldRow = row;
    m_fields->clear();
    m_fields->addItem(QString()); // the empty choice clears the cell
    m_fields->addItems(m_part->ExcelFields());
    const int current = m_fields->findText(m_part->mapping().at(row).ExcelName);
    // A stored name the sheet lacks falls back to the empty entry, so committing without a pick
    // clears that mapping.
    m_fields->setCurrentIndex(current < 0 ? 0 : current);
    m_fields->setGeometry(m_grid->visualRect(m_grid->model()->index(row, column)));
    m_fields->show();
    m_fields->setFocus();
}

void TFrmTranExcel::hideFieldList()
{
    // m_fieldRow is cleared before the write, so a re-entrant call finds nothing to commit.
    if (m_fieldRow < 0)
        return;
    const int row = m_fieldRow;
    m_fieldRow = -1;
    m_part->setExcelName(row, m_fields->currentText());
    // The cell shows what the part stored, not the raw combo text.
    m_grid->item(row, kExcelColumn)->setText(m_part->mapping().at(row).ExcelName);
    markUnmatched(row);
    m_fields->hide();
}

void TFrmTranExcel::SelectSource()
{
    hideFieldList();
    messages().information(QStringLiteral("源Excel表格格式请看安装目录下面的《数据导入模板.xlsx》"),
                           QStringLiteral("提示"), this);
    const QString file = m_part->chooseSourceFile(this, QCoreApplication::applicationDirPath());
    // Cancelling the file choice throws Abort, leaving the label and marks unchanged.
    if (file.isEmpty())
        throw zq::dataset::Abort();
    // A source that fails to open shows the part's error and resets the label before aborting.
    if (!m_part->OpenSource(file)) {
        messages().error(m_part->sourceError(), kCaption, this);
        m_source->setText(QStringLiteral("尚未选择源Excel文件"));
        throw zq::dataset::Abort();
    }
    m_source->setText(QStringLiteral("源文件：%1（%2行数据，%3列）")
                          .arg(QDir::toNativeSeparators(file))
                          .arg(m_part->dataRowCount())
                          .arg(m_part->ExcelFields().size()));
    // Rows are re-checked against the new sheet's columns; the mapping itself is not changed.
    for (int i = 0; i < m_grid->rowCount(); ++i)
        markUnmatched(i);
    m_progress->setValue(0);
}

void TFrmTranExcel::Import()
{
    hideFieldList();
    m_progress->setValue(0);
    // The bar ends full after an import and empty after a refusal, never left busy.
    auto settle = [this](bool done) {
        m_progress->setMaximum(100);
        m_progress->setValue(done ? 100 : 0);
        m_progress->setFormat(QStringLiteral("%p%"));
    };
    bool done = false;
    try {
        // With a known total the bar counts rows, e.g. 250 of 1000 shows 25%; a total of 0 sets
        // maximum 0, a busy bar.
        done = m_part->ImportData([this](qint64 read, qint64 total, const QString &text) {
            if (total > 0) {
                m_progress->setMaximum(int(total));
                m_progress->setValue(int(read));
            } else {
                m_progress->setMaximum(0); // busy while the server writes
            }
            if (!text.isEmpty())
                m_progress->setFormat(text + QStringLiteral("  %p%"));
            // Repaints the bar during the import while ignoring clicks and keys, so no other
            // button runs meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (...) {
        // Resets the bar to 0 before the exception goes on.
        settle(false);
        throw;
    }
    settle(done);
    // Accepting is what makes ImportFromExcel return true.
    if (done)
        accept();
}

// The question comes before the name checks, so the user is asked even when a name is missing; the
// caller owns the returned dialog.
QDialog *CreateTranExcel(const QString &systemName, const QString &tableName, bool rowNumbers,
                         QWidget *parent)
{
    if (messages().question(QStringLiteral("本次操作将清除以前的资料，继续吗？"), QStringLiteral("询问"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
                            parent) != QMessageBox::Yes)
        return nullptr;
    if (systemName.trimmed().isEmpty()) {
        messages().error(QStringLiteral("导入的系统名称不能为空！"), QStringLiteral("错误"), parent);
        return nullptr;
    }
    if (tableName.trimmed().isEmpty()) {
        messages().error(QStringLiteral("导入的表名不能为空！"), QStringLiteral("错误"), parent);
        return nullptr;
    }
    return new TFrmTranExcel(std::make_unique<TranExcelPart>(systemName, tableName, rowNumbers), parent);
}

bool ImportFromExcel(const QString &systemName, const QString &tableName, bool rowNumbers, QWidget *parent)
{
    // The dialog is deleted after exec; a null result returns false without showing anything.
    std::unique_ptr<QDialog> window(CreateTranExcel(systemName, tableName, rowNumbers, parent));
    return window && window->exec() == QDialog::Accepted;
}

} // namespace zq::masterdata
