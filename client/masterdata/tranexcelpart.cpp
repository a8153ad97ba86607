/*
 * Imports the rows of a spreadsheet into one account table after emptying that table. LoadMapping
 * reads the target columns from ExportCompTable, setExcelName links each one to a sheet title, and
 * OpenSource reads the sheet and its title row; all of this must happen before ImportData.
 * ImportData calls prepare, which validates every row and builds one delete step plus one
 * parameterised insert step per row, along with a literal text record. It then sends all steps in
 * one batch, writes the record to InsertSQL.txt and refreshes the table's shared dataset. Every
 * refusal shows a message and throws Abort.
 */
#include "client/masterdata/tranexcelpart.h"

#include "client/data/data.h"
#include "client/masterdata/frmitemedit.h"
#include "platform/dataset/datasetevents.h"
#include "platform/office/spreadsheetreader.h"
#include "platform/office/xlsxwriter.h"
#include "platform/widgets/messageservice.h"
#include "schema/seeds.h"
#include "schema/tabledef.h"
#include "wire/remoteerror.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace zq::masterdata
{

using zq::widgets::messages;

namespace
{

// The sheet's title row is read this far to the right.
constexpr int kMaxExcelColumns = 60;

const QString kTip = QStringLiteral("提示");
const QString kFailed = QStringLiteral("导入数据出错，导入的数据不能有空格，请检查EXCEL表格里的数据");

// A cell as text: numbers without a needless ".0", texts trimmed.
QString cellText(const QVariant &value)
{
    // Example: a double 12.0 gives "12" and 0.35 gives "0.35", using up to 15 significant digits.
    // A bool gives "1" or "0".
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString().trimmed();
}

// A value as an SQL literal, for the record of executed statements only (the statements
// themselves carry their values as parameters).
QString literal(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Only Double and LongLong values are written bare. Any other type, int included, goes through
    // the quoted-text path below.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong)
        return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15)
                                                   : QString::number(value.toLongLong());
    QString text = value.toString();
    // Quotes are doubled and newlines escaped, so the text it's becomes 'it''s'.
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A refusal of the import: the failure text, what is wrong where, and that nothing changed.
[[noreturn]] void refuseRow(const QString &detail)
{
    messages().information(QStringLiteral("%1\n%2\n表中原有的资料没有改动。").arg(kFailed, detail), kTip);
    // The Abort is thrown inside prepare, before any step was sent, so the table keeps its rows.
    throw zq::dataset::Abort();
}

// What the rows of a table get in the columns the sheet does not give: an imported item is
// what a new item of the item dialog is (in use, pickable in documents), not a row of NULLs.
QVariantMap valuesOfNewRows(zq::remote::RemoteConnection &cn, const QString &table)
{
    // Only the HP table gets defaults. Any other table gets an empty map, so its unmapped columns
    // are not listed in the insert at all.
    if (table.compare(QLatin1String("HP"), Qt::CaseInsensitive) != 0)
        return {};
    QVariantMap values = TfrmItemEdit::NewItemValues();
    // The attribute follows the accounting method, as in the dialog.
    const wire::DataPacket kind =
        cn.open(QStringLiteral("pTmp"), QStringLiteral("select LB from HPHSFF where ID = ?"),
                {values.value(QStringLiteral("HPHSFFID"))});
    cn.close(QStringLiteral("pTmp"));
    // HPSXID is overwritten only when the lookup finds a non-null LB; otherwise it stays as
    // NewItemValues gives it, if present at all.
    if (!kind.rows.isEmpty() && !kind.rows.first().value(0).isNull())
        values.insert(QStringLiteral("HPSXID"), kind.rows.first().value(0));
    return values;
}

} // namespace

TranExcelPart::TranExcelPart(const QString &systemName, const QString &tableName, bool rowNumbers)
    : m_system(systemName), m_table(tableName), m_rowNumbers(rowNumbers)
{
    // The default chooser uses the file dialog. Because it is a function-object member, it can be
    // replaced after construction.
    chooseSourceFile = [](QWidget *parent, const QString &folder) {
        return QFileDialog::getOpenFileName(
            parent, QStringLiteral("选择源Excel文件"), folder,
            QStringLiteral(
                "Excel 文件 (*.xlsx *.xls *.csv);;Excel 工作簿 (*.xlsx);;Excel 97-2003 工作簿 (*.xls);;"
                "CSV 逗号分隔 (*.csv);;所有文件 (*)"));
    };
}

void TranExcelPart::LoadMapping()
{
    m_mapping.clear();
    zq::session::TData *data = zq::session::TData::instance();
    // Without a session the mapping stays empty, and prepare later refuses an empty mapping.
    if (!data)
        return;
    QString sql = QStringLiteral("select Code, Name, DataType from ExportCompTable");
    QVariantList params;
    // An empty table name reads every row of ExportCompTable without a filter.
    if (!m_table.isEmpty()) {
        sql += QStringLiteral(" where Type = ? and ZQSystem = ?");
        params = {m_table, m_system};
    }
    sql += QStringLiteral(" order by OrderIndex");
    const wire::DataPacket packet = data->cn().open(QStringLiteral("pTmp"), sql, params);
    data->cn().close(QStringLiteral("pTmp"));
    for (const wire::Row &row : packet.rows) {
        TTransInfor info;
        info.Code = row.value(0).toString().trimmed();
        info.Name = row.value(1).toString().trimmed();
        // DataType is upper-cased, so prepare's comparisons with "S" and "F" accept either case
        // from the table.
        info.DataType = row.value(2).toString().trimmed().toUpper();
        // ExcelName starts equal to Name, so a sheet whose titles match the names needs no
        // setExcelName call.
        info.ExcelName = info.Name;
        m_mapping << info;
    }
}

void TranExcelPart::setExcelName(int row, const QString &name)
{
    // Rows out of range are ignored.
    if (row >= 0 && row < m_mapping.size())
        m_mapping[row].ExcelName = name.trimmed();
}

bool TranExcelPart::OpenSource(const QString &fileName)
{
    // All source state is cleared first, so a failed open leaves no rows of an earlier file; only
    // the reader's error remains.
    m_excelFields.clear();
    m_rows.clear();
    m_sourceFile.clear();
    m_sourceError.clear();
    zq::office::SpreadsheetReader reader;
    if (!reader.open(fileName)) {
        m_sourceError = reader.error();
        return false;
    }
    m_rows = reader.rows();
    m_sourceFile = fileName;
    if (!m_rows.isEmpty()) {
        const QVariantList &title = m_rows.first();
        // Empty title cells are skipped, so m_excelFields lists the non-empty titles among the
        // first 60 columns, not their positions.
        for (int c = 0; c < kMaxExcelColumns && c < title.size(); ++c) {
            const QString name = cellText(title.at(c));
            if (!name.isEmpty())
                m_excelFields << name;
        }
    }
    return true;
}

int TranExcelPart::dataRowCount() const
{
    // The title row is not counted: 5 sheet rows give 4 data rows.
    return m_rows.isEmpty() ? 0 : int(m_rows.size()) - 1;
}

QString TranExcelPart::recordFile()
{
    // Falls back to the home folder when no writable application data location is known.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("InsertSQL.txt"));
}

bool TranExcelPart::prepare(Prepared &out, const zq::widgets::ProgressReport &progress)
{
    // An empty title list covers both cases: no file was opened, or the sheet has no titles.
    if (m_excelFields.isEmpty()) {
        messages().information(QStringLiteral("选择源Excel文件"), kTip);
        throw zq::dataset::Abort();
    }
    // Columns of the title row by name: the first of equal names counts.
    QHash<QString, int> excelColumn;
    {
        const QVariantList &title = m_rows.first();
        for (int c = 0; c < kMaxExcelColumns && c < title.size(); ++c) {
            const QString name = cellText(title.at(c));
            if (!name.isEmpty() && !excelColumn.contains(name))
                excelColumn.insert(name, c + 1);
        }
    }
    // A key column that names no column of the sheet would read every key as empty and end
    // the import at once, after the table was emptied: refused like an empty one.
    if (m_mapping.isEmpty() || !excelColumn.contains(m_mapping.first().ExcelName.trimmed())) {
        messages().information(QStringLiteral("第一个字段是关键字段，不能为空！"), kTip);
        throw zq::dataset::Abort();
    }
    // The table must exist in the account schema. Its column widths, not-null flags and unique
    // indexes drive the checks below.
    const zq::schema::TableDef *table = zq::schema::findTable(zq::schema::Database::Account, m_table);
    if (!table) {
        messages().error(QStringLiteral("导入的表%1不存在").arg(m_table), QStringLiteral("错误"));
        throw zq::dataset::Abort();
    }
    struct Target {
        int mapping;
        const zq::schema::ColumnDef *column;
    };
    QList<Target> targets;
    QStringList codes;
    // In row-number mode ID leads the column list, and each row's first parameter is its data row
    // index r.
    if (m_rowNumbers) {
        const zq::schema::ColumnDef *id = table->column(QStringLiteral("ID"));
        if (!id) {
            messages().error(QStringLiteral("表%1没有ID字段，不能按行号导入").arg(table->name),
                             QStringLiteral("错误"));
            throw zq::dataset::Abort();
        }
        codes << id->name;
    }
    for (int i = 0; i < m_mapping.size(); ++i) {
        TTransInfor &info = m_mapping[i];
        // Mapped is recomputed on every prepare, so a changed ExcelName takes effect on the next
        // import.
        info.ExcelIndex = excelColumn.value(info.ExcelName.trimmed(), 0);
        info.Mapped = info.ExcelIndex > 0;
        info.Value.clear();
        // Only texts and numbers are imported; a column of another type is left out whole.
        if (!info.Mapped || (info.DataType != QLatin1String("S") && info.DataType != QLatin1String("F")))
            continue;
        const zq::schema::ColumnDef *column = table->column(info.Code);
        if (!column) {
            messages().error(QStringLiteral("导入的字段%1在表%2中不存在").arg(info.Code, table->name),
                             QStringLiteral("错误"));
            throw zq::dataset::Abort();
        }
        // codes may already hold ID, so in row-number mode a mapping onto ID is refused as a
        // duplicate too.
        if (codes.contains(column->name, Qt::CaseInsensitive)) {
            messages().error(QStringLiteral("字段%1重复").arg(column->name), QStringLiteral("错误"));
            throw zq::dataset::Abort();
        }
        targets << Target{i, column};
        codes << column->name;
    }
    // Columns the sheet does not give that new rows of the table hold all the same.
    QVariantList fixed;
    zq::session::TData *data = zq::session::TData::instance();
    const QVariantMap newRow = data ? valuesOfNewRows(data->cn(), table->name) : QVariantMap();
    // Defaults fill only columns that exist in the table and are not already imported. Their
    // values are added to fixed in the same order as their names are added to codes.
    for (auto it = newRow.cbegin(); it != newRow.cend(); ++it) {
        const zq::schema::ColumnDef *column = table->column(it.key());
        if (column && !codes.contains(column->name, Qt::CaseInsensitive)) {
            codes << column->name;
            fixed << it.value();
        }
    }
    // Values a unique key of one imported column must not repeat: refused here, naming both
    // rows, rather than by the database after the whole batch was sent.
    QHash<int, QHash<QString, int>> seen; // target -> value -> sheet row
    QList<int> uniqueTargets;
    // Only single-column unique indexes are checked here; a composite unique key is left to the
    // database.
    for (const zq::schema::IndexDef &index : table->indexes)
        if (index.unique && index.columns.size() == 1)
            for (int t = 0; t < targets.size(); ++t)
                if (targets.at(t).column->name.compare(index.columns.first(), Qt::CaseInsensitive) == 0)
                    uniqueTargets << t;

    const QString head =
        QStringLiteral("Insert Into %1 (%2)").arg(table->name, codes.join(QStringLiteral(", ")));
    QStringList marks;
    for (int i = 0; i < codes.size(); ++i)
        marks << QStringLiteral("?");
    // Example: codes BH and PM for table T give "Insert Into T (BH, PM) Values (?, ?)". The same
    // head is reused for the literal record.
    const QString statement = head + QStringLiteral(" Values (%1)").arg(marks.join(QStringLiteral(", ")));

    // The delete is the first step of the batch, ahead of every insert.
    out.steps << wire::statementStep(QStringLiteral("pTmp"),
                                     QStringLiteral("Delete from %1").arg(table->name));
    // This index is 0-based. The key's title was already checked to exist in the sheet, so the
    // index is at least 0.
    const int keyColumn = m_mapping.first().ExcelIndex - 1;
    const int last = int(m_rows.size()) - 1;
    for (int r = 1; r <= last; ++r) {
        const QVariantList &row = m_rows.at(r);
        // r counts data rows from 1, after the title at index 0. sheetRow is the row number the
        // spreadsheet shows, so r = 1 is sheet row 2.
        const int sheetRow = r + 1;
        // Rows after the first empty key are not imported even if they hold data. A short row
        // returns an invalid QVariant here, which reads as empty.
        if (cellText(row.value(keyColumn)).isEmpty())
            break; // an empty key cell ends the sheet
        QVariantList params;
        if (m_rowNumbers)
            params << qint64(r);
        for (int t = 0; t < targets.size(); ++t) {
            TTransInfor &info = m_mapping[targets.at(t).mapping];
            const zq::schema::ColumnDef &column = *targets.at(t).column;
            const QVariant raw = row.value(info.ExcelIndex - 1);
            const QString text = cellText(raw);
            const QString where =
                QStringLiteral("第%1行“%2”列（Excel字段“%3”）").arg(sheetRow).arg(info.Name, info.ExcelName);
            if (info.DataType == QLatin1String("F")) {
                if (text.isEmpty()) {
                    info.Value = QVariant();
                } else if (raw.typeId() == QMetaType::Double) {
                    info.Value = raw.toDouble();
                } else {
                    bool ok = false;
                    const double number = QLocale::c().toDouble(text, &ok);
                    if (!ok)
                        refuseRow(QStringLiteral("%1的值“%2”不是数字。").arg(where, text));
                    info.Value = number;
                }
            } else {
                // Length is counted in UTF-16 code units of the trimmed text; a column width of 0
                // sets no limit here.
                if (column.width > 0 && text.size() > column.width)
                    refuseRow(QStringLiteral("%1的值“%2”超过%3个字符。").arg(where, text).arg(column.width));
                info.Value = text;
            }
            // An empty number cell is stored as a null value here and is refused when the column
            // is not-null.
            if (column.notNull && info.Value.isNull())
                refuseRow(QStringLiteral("%1不能为空。").arg(where));
            // Empty values are not checked for repeats. The earliest sheet row is the one
            // reported: the same key on rows 3 and 7 is refused at row 7, naming row 3.
            if (uniqueTargets.contains(t) && !text.isEmpty()) {
                QHash<QString, int> &values = seen[t];
                const auto earlier = values.constFind(text);
                if (earlier != values.cend())
                    refuseRow(QStringLiteral("%1的值“%2”与第%3行重复。").arg(where, text).arg(*earlier));
                values.insert(text, sheetRow);
            }
            params << info.Value;
        }
        // The fixed defaults go after the sheet values, matching the order in which their names
        // were added to codes.
        params << fixed;
        QStringList literals;
        for (const QVariant &p : params)
            literals << literal(p);
        out.record << head + QStringLiteral(" Values (%1)").arg(literals.join(QStringLiteral(", ")));
        out.steps << wire::statementStep(QStringLiteral("pTmp"), statement, params);
        // Progress is reported every 200 rows and on the last row, as r out of the last index.
        if (progress && (r % 200 == 0 || r == last))
            progress(r, last, QStringLiteral("正在读取第%1行").arg(sheetRow));
    }
    return true;
}

bool TranExcelPart::ImportData(const zq::widgets::ProgressReport &progress)
{
    m_imported = 0;
    Prepared prepared;
    // prepare either returns true or throws Abort, so its result needs no check.
    prepare(prepared, progress);
    zq::session::TData *data = zq::session::TData::instance();
    if (!data)
        throw zq::dataset::Abort();
    if (progress)
        progress(0, 0, QStringLiteral("正在写入数据库"));
    try {
        data->cn().applyBatch(prepared.steps);
    } catch (const wire::RemoteError &e) {
        // The record of the failed batch is still written before the refusal is shown.
        writeRecord(prepared.record);
        messages().information(QStringLiteral("%1\n%2\n表中原有的资料没有改动。").arg(kFailed, e.message()),
                               kTip);
        throw zq::dataset::Abort();
    }
    // The count is the number of insert statements, one per imported row; the delete is not part
    // of the record.
    m_imported = int(prepared.record.size());
    // A failure to write the record does not undo a successful import; it only changes the final
    // message.
    const bool recorded = [&] {
        try {
            writeRecord(prepared.record);
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }();
    reloadData();
    messages().information(recorded ? QStringLiteral("数据导入成功！共导入%1条记录。\n执行的语句记录在：%2")
                                          .arg(m_imported)
                                          .arg(QDir::toNativeSeparators(recordFile()))
                                    : QStringLiteral("数据导入成功！共导入%1条记录。\n执行的语句无法记录到%2")
                                          .arg(m_imported)
                                          .arg(QDir::toNativeSeparators(recordFile())),
                           kTip);
    return true;
}

bool TranExcelPart::WriteItemTemplate(const QString &fileName, QString *error)
{
    // Sample rows by column code; a number column's sample is a number.
    const QList<QHash<QString, QVariant>> samples = {
        {{"BH", "A0001"},
         {"PM", "冷轧钢板"},
         {"GG", "1.0mm×1250"},
         {"DW", "张"},
         {"JJ", 356.5},
         {"SX", 20.0},
         {"XX", 500.0},
         {"BARCODE", "6901234560012"}},
        {{"BH", "A0002"},
         {"PM", "六角螺栓"},
         {"GG", "M8×30"},
         {"DW", "个"},
         {"JJ", 0.35},
         {"SX", 1000.0},
         {"XX", 20000.0},
         {"BARCODE", "6901234560029"}},
        {{"BH", "B0001"},
         {"PM", "深沟球轴承"},
         {"GG", "6204-2RS"},
         {"DW", "套"},
         {"JJ", 12.8},
         {"SX", 50.0},
         {"XX", 800.0},
         {"BARCODE", ""}},
    };
    zq::office::XlsxWriter writer(fileName, QStringLiteral("货品资料"));
    int column = 0;
    // Each import column gets its title in row 0 and the samples below it. A sample missing for a
    // code gives 0.00 in a number column and an empty cell in a text column.
    for (const zq::schema::ImportColumn &c : zq::schema::itemImportColumns()) {
        const QString code = QString::fromUtf8(c.code);
        writer.writeText(0, column, QString::fromUtf8(c.name), true);
        writer.setColumnWidth(column,
                              code == QLatin1String("PM") || code == QLatin1String("BARCODE") ? 18 : 12);
        for (int r = 0; r < samples.size(); ++r) {
            const QVariant value = samples.at(r).value(code);
            if (QLatin1String(c.dataType) == QLatin1String("F"))
                writer.writeNumber(r + 1, column, value.toDouble(), QStringLiteral("0.00"));
            else if (!value.toString().isEmpty())
                writer.writeText(r + 1, column, value.toString());
        }
        ++column;
    }
    writer.freezeRows(1);
    // The error is reported both when the writer was invalid from the start and when closing it
    // failed.
    if (writer.isValid() && writer.close())
        return true;
    if (error)
        *error = writer.error();
    return false;
}

void TranExcelPart::writeRecord(const QStringList &lines) const
{
    const QString file = recordFile();
    // The folder is created first because the application data location may not exist yet.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QSaveFile writes to a temporary file and replaces the record only on commit, so a failed
    // write leaves the previous record whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error(out.errorString().toStdString());
    QTextStream stream(&out);
    stream.setEncoding(QStringConverter::Utf8);
    for (const QString &line : lines)
        stream << line << '\n';
    stream.flush();
    if (!out.commit())
        throw std::runtime_error(out.errorString().toStdString());
}

void TranExcelPart::reloadData()
{
    zq::session::TData *data = zq::session::TData::instance();
    zq::dataset::ClientDataSet *items = data ? data->dataSet(m_table) : nullptr;
    // Only an open dataset is refreshed; a closed one reads the new rows when it is opened.
    if (!items || !items->isActive())
        return;
    try {
        items->refresh();
    } catch (const std::exception &) {
        // The import stands; the list reads the new rows when it is opened again.
        items->close();
    }
}

} // namespace zq::masterdata
