// The spreadsheet import of items: the mapping from ExportCompTable, the key column, row
// numbers as IDs, the three file formats giving the same table, values taken as typed, a row
// the table cannot take refusing the whole import with the table as it was, the record of the
// executed statements, the drop-down of the mapping grid, the menu entry.

#include "client/data/data.h"
#include "client/data/windowregistry.h"
#include "client/masterdata/frmhp.h"
#include "client/masterdata/frmtranexcel.h"
#include "client/masterdata/masterdatawindows.h"
#include "client/reports/xlswriter.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/office/xlsxwriter.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/scriptedmessages.h"

#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using zq::masterdata::TFrmTranExcel;
using zq::masterdata::TranExcelPart;
using zq::widgets::ScriptedMessages;

namespace
{

using Sheet = QList<QVariantList>; // rows of cells: QString, double or empty

enum class Format { Xlsx, Xls, Csv };

QString extension(Format f)
{
    return f == Format::Xlsx  ? QStringLiteral("xlsx")
           : f == Format::Xls ? QStringLiteral("xls")
                              : QStringLiteral("csv");
}

QString csvField(const QVariant &v)
{
    QString text = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return text;
}

// Writes a sheet with the project's writers (and, for .csv, as text).
void writeSheet(const QString &file, Format format, const Sheet &sheet)
{
    if (format == Format::Csv) {
        QString text;
        for (const QVariantList &row : sheet) {
            QStringList fields;
            for (const QVariant &v : row)
                fields << csvField(v);
            text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        }
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\xEF\xBB\xBF");
        out.write(text.toUtf8());
        return;
    }
    if (format == Format::Xlsx) {
        zq::office::XlsxWriter w(file);
        ASSERT_TRUE(w.isValid());
        for (int r = 0; r < sheet.size(); ++r)
            for (int c = 0; c < sheet.at(r).size(); ++c)
                w.writeValue(r, c, sheet.at(r).at(c));
        ASSERT_TRUE(w.close()) << w.error().toStdString();
        return;
    }
    zq::reports::XlsWriter w(QStringLiteral("Sheet1"));
    for (int r = 0; r < sheet.size(); ++r)
        for (int c = 0; c < sheet.at(r).size(); ++c) {
            const QVariant &v = sheet.at(r).at(c);
            if (v.typeId() == QMetaType::Double)
                w.writeNumber(r, c, v.toDouble());
            else if (!v.toString().isEmpty())
                w.writeText(r, c, v.toString());
        }
    ASSERT_TRUE(w.save(file)) << w.error().toStdString();
}

const QVariantList kTitle = {QStringLiteral("品名"),     QStringLiteral("货品编号"), QStringLiteral("备注"),
                             QStringLiteral("最近进价"), QStringLiteral("单位"),     QStringLiteral("规格"),
                             QStringLiteral("最低库存"), QStringLiteral("条码")};

// Four data rows, the fourth with an empty key; the row after it is never read.
Sheet itemSheet()
{
    return {
        kTitle,
        {QStringLiteral("冷轧钢板"), QStringLiteral("A001"), QStringLiteral("不导入"), 356.5,
         QStringLiteral("张"), QStringLiteral("1.0mm"), 20.0, QStringLiteral("6901234560012")},
        {QStringLiteral("O'Brien \"特级\"; DROP TABLE HP;--"), QStringLiteral("0012"), QString(), 0.35,
         QStringLiteral("个"), QStringLiteral("M8,30"), QVariant(), QString()},
        {QStringLiteral("轴承"), QStringLiteral("B-3"), QString(), QStringLiteral("12.80"),
         QStringLiteral("套"), QString(), 5.0, QStringLiteral("690")},
        {QStringLiteral("无编号"), QString(), QString(), 1.0, QStringLiteral("件"), QString(), 1.0,
         QString()},
        {QStringLiteral("之后的行"), QStringLiteral("Z999"), QString(), 1.0, QStringLiteral("件"), QString(),
         1.0, QString()},
    };
}

class TranExcelTest : public SysSessionTest
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        SysSessionTest::SetUp();
        // Tests run as parallel processes: each keeps its record of statements in a folder of its
        // own (the folder is named after the program), so none removes or reads another's.
        m_appName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(m_appName +
                                             QStringLiteral("-%1").arg(QCoreApplication::applicationPid()));
        QFile::remove(TranExcelPart::recordFile());
    }
    void TearDown() override
    {
        QFile::remove(TranExcelPart::recordFile());
        QCoreApplication::setApplicationName(m_appName);
        SysSessionTest::TearDown();
        QStandardPaths::setTestModeEnabled(false);
    }
    QString m_appName;

    // The item table as text rows, by ID.
    QStringList items()
    {
        const zq::wire::DataPacket p = m_data->cn().open(
            QStringLiteral("pTmp"),
            QStringLiteral("select ID, BH, PM, GG, DW, JJ, SX, XX, BARCODE from HP order by ID"));
        m_data->cn().close(QStringLiteral("pTmp"));
        QStringList rows;
        for (const auto &row : p.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("∅") : v.toString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    QString file(const QString &name) { return m_dir.filePath(name); }

    // Opens the window, chooses the file (the dialog answered by the hook) and imports.
    // Returns the window's result; the messages shown are in the message service.
    bool import(const QString &source, const std::function<void(TFrmTranExcel &)> &adjust = {})
    {
        TFrmTranExcel window(
            std::make_unique<TranExcelPart>(QStringLiteral("vtx"), QStringLiteral("hp"), true));
        window.part().chooseSourceFile = [source](QWidget *, const QString &) { return source; };
        window.show();
        if (!source.isEmpty())
            QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnSelect")), Qt::LeftButton);
        if (adjust)
            adjust(window);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnImport")), Qt::LeftButton);
        const bool accepted = window.result() == QDialog::Accepted;
        // The bar ends full after an import, empty after a refusal; never left busy.
        const auto *bar = window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->value(), accepted ? 100 : 0);
        return accepted;
    }
};

} // namespace

TEST_F(TranExcelTest, TheMappingComesFromTheColumnCatalogue)
{
    TFrmTranExcel window(std::make_unique<TranExcelPart>(QStringLiteral("vtx"), QStringLiteral("hp"), true));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("从EXCEL文件导入数据库"));
    QTableWidget *grid = window.grid();
    ASSERT_EQ(grid->rowCount(), 8);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("源字段名"));
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("对应的Excel字段"));
    QStringList codes, names, types;
    for (const auto &m : window.part().mapping()) {
        codes << m.Code;
        names << m.Name;
        types << m.DataType;
    }
    EXPECT_EQ(codes, QStringList({"BH", "PM", "GG", "DW", "JJ", "SX", "XX", "BARCODE"}));
    EXPECT_EQ(types, QStringList({"S", "S", "S", "S", "F", "F", "F", "S"}));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("货品编号"));
    // Each field starts mapped to the column titled like its caption.
    EXPECT_EQ(grid->item(4, 2)->text(), QStringLiteral("最近进价"));
    EXPECT_EQ(names.first(), QStringLiteral("货品编号"));
}

TEST_F(TranExcelTest, EachFormatReplacesTheItemsWithTheSameRows)
{
    // Rows 2 to 4 are imported with IDs 1 to 3; the empty key of row 5 ends the sheet with
    // success; the unmapped 备注 and 最高库存 stay out; quotes and semicolons are imported as typed.
    const QStringList expected = {
        "1|A001|冷轧钢板|1.0mm|张|356.5|20|∅|6901234560012",
        "2|0012|O'Brien \"特级\"; DROP TABLE HP;--|M8,30|个|0.35|∅|∅|",
        "3|B-3|轴承||套|12.8|5|∅|690",
    };
    // The item data a list shows (every item, as the item list asks).
    zq::dataset::ClientDataSet &shown = zq::session::TData::instance()->ds(QStringLiteral("Hp"));
    shown.setCommandText(zq::masterdata::TfrmHp::listSql());
    shown.open();
    for (Format format : {Format::Xlsx, Format::Xls, Format::Csv}) {
        SCOPED_TRACE(extension(format).toStdString());
        adminSql(QStringLiteral("update HP set PM = 'before' where 1 = 1"));
        const QString source = file(QStringLiteral("货品.") + extension(format));
        writeSheet(source, format, itemSheet());
        ScriptedMessages messages;
        EXPECT_TRUE(import(source));
        EXPECT_EQ(items(), expected);
        ASSERT_EQ(messages->shown().size(), 2);
        EXPECT_EQ(messages->shown().first().text,
                  QStringLiteral("源Excel表格格式请看安装目录下面的《数据导入模板.xlsx》"));
        const QString done = messages->last().text;
        EXPECT_TRUE(done.startsWith(QStringLiteral("数据导入成功！共导入3条记录。"))) << done.toStdString();
        EXPECT_TRUE(done.contains(TranExcelPart::recordFile())) << done.toStdString();
        EXPECT_FALSE(done.contains(QStringLiteral("重新登陆"))) << done.toStdString();
        // The item data was read again.
        EXPECT_EQ(shown.recordCount(), 3);
        // The record: one statement per imported row, values as literals.
        QFile record(TranExcelPart::recordFile());
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines.at(1).toStdString(),
                  QStringLiteral(
                      "Insert Into HP (ID, BH, PM, GG, DW, JJ, SX, BARCODE, HPHSFFID, HPSXID, IsMaterial, "
                      "IsProduct, ZT) Values (2, '0012', 'O''Brien \"特级\"; DROP TABLE HP;--', 'M8,30', "
                      "'个', 0.35, NULL, '', 1, 1, True, True, True)")
                      .toStdString());
        // What the sheet does not give, the rows hold as new items of the item dialog do: in
        // use, material and product, accounting method 1 with its attribute.
        const zq::wire::DataPacket kept = m_data->cn().open(
            QStringLiteral("pTmp"),
            QStringLiteral("select count(*) from HP where ZT = True and IsMaterial = True and "
                           "IsProduct = True and HPHSFFID = 1 and "
                           "HPSXID = (select LB from HPHSFF where ID = 1)"));
        m_data->cn().close(QStringLiteral("pTmp"));
        EXPECT_EQ(kept.rows.value(0).value(0).toInt(), 3);
    }
}

TEST_F(TranExcelTest, TheSampleWorkbookImportsWithTheMappingAsItStarts)
{
    const QString sample = file(QStringLiteral("数据导入模板.xlsx"));
    QString error;
    ASSERT_TRUE(TranExcelPart::WriteItemTemplate(sample, &error)) << error.toStdString();
    ScriptedMessages messages;
    EXPECT_TRUE(import(sample, [](TFrmTranExcel &w) {
        for (const auto &m : w.part().mapping())
            EXPECT_TRUE(w.part().ExcelFields().contains(m.ExcelName)) << m.Name.toStdString();
    }));
    EXPECT_EQ(items(), QStringList({
                           "1|A0001|冷轧钢板|1.0mm×1250|张|356.5|20|500|6901234560012",
                           "2|A0002|六角螺栓|M8×30|个|0.35|1000|20000|6901234560029",
                           "3|B0001|深沟球轴承|6204-2RS|套|12.8|50|800|",
                       }));
}

TEST_F(TranExcelTest, ARowTheTableCannotTakeLeavesTheTableAsItWas)
{
    const struct {
        const char *name;
        int row;    // data row (1-based) changed
        int column; // in kTitle
        QVariant value;
        QString detail;
    } cases[] = {
        {"text in a number column", 2, 3, QStringLiteral("十二"),
         QStringLiteral("第3行“最近进价”列（Excel字段“最近进价”）的值“十二”不是数字。")},
        {"text too long for its column", 3, 4, QStringLiteral("长长单位名"),
         QStringLiteral("第4行“单位”列（Excel字段“单位”）的值“长长单位名”超过4个字符。")},
        {"a key given twice", 3, 1, QStringLiteral("A001"),
         QStringLiteral("第4行“货品编号”列（Excel字段“货品编号”）的值“A001”与第2行重复。")},
    };
    const QStringList before = items();
    ASSERT_FALSE(before.isEmpty());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet = itemSheet();
        sheet[c.row][c.column] = c.value;
        const QString source = file(QStringLiteral("bad.xlsx"));
        writeSheet(source, Format::Xlsx, sheet);
        ScriptedMessages messages;
        EXPECT_FALSE(import(source));
        EXPECT_EQ(
            messages->last().text,
            QStringLiteral(
                "导入数据出错，导入的数据不能有空格，请检查EXCEL表格里的数据\n%1\n表中原有的资料没有改动。")
                .arg(c.detail));
        EXPECT_EQ(items(), before);
    }
}

TEST_F(TranExcelTest, ADatabaseRefusalUndoesTheEmptyingAndEveryInsert)
{
    // A catalogue row that sends a fraction into an integer column: the database refuses the
    // third insert, after the emptying and two inserts ran in the same batch.
    adminSql(QStringLiteral("insert into ExportCompTable (Code, Name, DataType, Type, ZQSystem, OrderIndex) "
                            "values ('ITMP', '备注', 'F', 'hp', 'vtx', 99)"));
    const QStringList before = items();
    Sheet sheet = itemSheet();
    for (int r = 1; r < sheet.size(); ++r)
        sheet[r][2] = r == 3 ? QVariant(1.5) : QVariant(double(r));
    const QString source = file(QStringLiteral("refused.xls"));
    writeSheet(source, Format::Xls, sheet);
    ScriptedMessages messages;
    EXPECT_FALSE(import(source));
    adminSql(QStringLiteral("delete from ExportCompTable where Code = 'ITMP'"));
    EXPECT_TRUE(messages->last().text.startsWith(
        QStringLiteral("导入数据出错，导入的数据不能有空格，请检查EXCEL表格里的数据\n")))
        << messages->last().text.toStdString();
    EXPECT_TRUE(messages->last().text.endsWith(QStringLiteral("表中原有的资料没有改动。")));
    EXPECT_EQ(items(), before);
}

TEST_F(TranExcelTest, TheImportAsksForASourceAndAKeyColumnFirst)
{
    const QStringList before = items();
    const QString source = file(QStringLiteral("货品.csv"));
    writeSheet(source, Format::Csv, itemSheet());
    const struct {
        const char *name;
        QString file;
        std::function<void(TFrmTranExcel &)> adjust;
        QString message;
    } cases[] = {
        {"no source chosen", QString(), {}, QStringLiteral("选择源Excel文件")},
        {"key column cleared", source, [](TFrmTranExcel &w) { w.part().setExcelName(0, QString()); },
         QStringLiteral("第一个字段是关键字段，不能为空！")},
        {"key column names no column of the sheet", source,
         [](TFrmTranExcel &w) { w.part().setExcelName(0, QStringLiteral("编号")); },
         QStringLiteral("第一个字段是关键字段，不能为空！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages messages;
        EXPECT_FALSE(import(c.file, c.adjust));
        EXPECT_EQ(messages->last().text, c.message);
        EXPECT_EQ(items(), before);
    }
    // A file that is no sheet is refused when chosen, naming why.
    const QString broken = file(QStringLiteral("坏.xlsx"));
    {
        QFile out(broken);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("PK\x03\x04 not a workbook");
    }
    ScriptedMessages messages;
    EXPECT_FALSE(import(broken));
    ASSERT_GE(messages->shown().size(), 3);
    EXPECT_EQ(messages->shown().at(1).text, QStringLiteral("文件 %1 不是Excel工作簿").arg(broken));
    EXPECT_EQ(messages->last().text, QStringLiteral("选择源Excel文件"));
    EXPECT_EQ(items(), before);
}

TEST_F(TranExcelTest, TheMenuEntryAsksBeforeItOpensTheWindow)
{
    zq::masterdata::registerMasterDataWindows();
    ScriptedMessages messages({QMessageBox::No});
    EXPECT_FALSE(zq::session::ShowModalByClass(QStringLiteral("TFrmTranExcel"), QStringLiteral("hp")));
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->last().text, QStringLiteral("本次操作将清除以前的资料，继续吗？"));
    EXPECT_EQ(messages->last().title, QStringLiteral("询问"));

    const struct {
        QString system, table, message;
    } missing[] = {
        {QString(), QStringLiteral("hp"), QStringLiteral("导入的系统名称不能为空！")},
        {QStringLiteral("vtx"), QString(), QStringLiteral("导入的表名不能为空！")},
    };
    for (const auto &m : missing) {
        ScriptedMessages answers({QMessageBox::Yes});
        EXPECT_EQ(zq::masterdata::CreateTranExcel(m.system, m.table, true), nullptr);
        EXPECT_EQ(answers->last().text, m.message);
        EXPECT_EQ(answers->last().title, QStringLiteral("错误"));
    }
    ScriptedMessages answers({QMessageBox::Yes});
    std::unique_ptr<QDialog> window(
        zq::masterdata::CreateTranExcel(QStringLiteral("vtx"), QStringLiteral("hp"), true));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("从EXCEL文件导入数据库"));
}

class TranExcelLookTest : public LookSessionTest
{
};

TEST_F(TranExcelLookTest, TheDropDownOverACellMapsAColumn)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("货品.xlsx"));
    writeSheet(source, Format::Xlsx, itemSheet());
    TFrmTranExcel window(std::make_unique<TranExcelPart>(QStringLiteral("vtx"), QStringLiteral("hp"), true));
    window.part().chooseSourceFile = [source](QWidget *, const QString &) { return source; };
    window.show();
    ScriptedMessages messages;
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnSelect")), Qt::LeftButton);
    EXPECT_EQ(window.part().ExcelFields(),
              QStringList({"品名", "货品编号", "备注", "最近进价", "单位", "规格", "最低库存", "条码"}));

    QTableWidget *grid = window.grid();
    auto *list = window.findChild<QComboBox *>(QStringLiteral("cbExcelFields"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isVisible());
    // 最高库存 has no column of that title: map it to 备注 through the drop-down.
    const QRect cell = grid->visualRect(grid->model()->index(6, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->geometry(), cell);
    EXPECT_EQ(list->currentText(), QString()); // 最高库存 is not a column of the sheet
    EXPECT_EQ(grid->item(6, 2)->toolTip(), QStringLiteral("Excel中没有此列，不导入"));
    EXPECT_EQ(grid->item(5, 2)->toolTip(), QString());
    EXPECT_EQ(list->count(), 9);
    list->setCurrentIndex(list->findText(QStringLiteral("最低库存")));
    EXPECT_TRUE(window.grab().toImage().save(shotPath(QStringLiteral("zq-import-mapping.png"))));
    list->activated(list->currentIndex());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(grid->item(6, 2)->text(), QStringLiteral("最低库存"));
    EXPECT_EQ(window.part().mapping().at(6).ExcelName, QStringLiteral("最低库存"));
    EXPECT_EQ(grid->item(6, 2)->toolTip(), QString());
    // Clicking the caption column shows no list.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 1)).center());
    EXPECT_FALSE(list->isVisible());
}
