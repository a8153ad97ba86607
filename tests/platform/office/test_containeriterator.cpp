// The report writer: a document laid out on a sheet, saved as a workbook (read back cell by cell
// with the project's reader and with an independent unzip-and-parse), into a company template,
// and printed to PDF (pages and texts read back with poppler's tools).
#include "platform/office/containeriterator.h"
#include "platform/office/sheetprinter.h"
#include "platform/office/sheetxlsx.h"
#include "platform/office/xlsxreader.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>

using namespace zq::office;

namespace
{

// ---- an independent look into a workbook: unzip its parts and parse the XML here ------------

QByteArray unzipPart(const QString &file, const QString &part)
{
    // unzip -p writes the named part to standard output. The call waits up to 30 s; if the part or
    // the tool is missing the result is empty, which the XML readers below read as an empty
    // document.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}

// What the workbook stores, keyed by A1-style cell reference, with shared strings already resolved
// to their text.
struct RawSheet {
    QHash<QString, QString> values;    // "B7" -> text or number as stored
    QHash<QString, QString> numFormat; // "B7" -> format code of custom formats
    QStringList merges;                // "A6:A7"
};

RawSheet rawSheet(const QString &file)
{
    RawSheet raw;
    // A string's position in this list is the index that cells of type "s" store.
    QStringList shared;
    {
        QXmlStreamReader xml(unzipPart(file, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == u"t" && inSi) {
                // One shared string may be split into several runs, each with its own <t>; they
                // are joined so rich text reads as one string.
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == u"si") {
                shared << current;
                inSi = false;
            }
        }
    }
    // customFormats maps each numFmtId defined in the file to its format code. xfFormat lists the
    // numFmtId of each cell style in order, so a cell's s attribute indexes it.
    QHash<int, QString> customFormats;
    QList<int> xfFormat;
    {
        QXmlStreamReader xml(unzipPart(file, QStringLiteral("xl/styles.xml")));
        bool inXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"numFmt")
                customFormats.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                     xml.attributes().value(QStringLiteral("formatCode")).toString());
            // Only xf elements inside cellXfs are collected, because cell s attributes index that
            // list alone.
            if (xml.isStartElement() && xml.name() == u"cellXfs")
                inXfs = true;
            if (xml.isEndElement() && xml.name() == u"cellXfs")
                inXfs = false;
            if (inXfs && xml.isStartElement() && xml.name() == u"xf")
                xfFormat << xml.attributes().value(QStringLiteral("numFmtId")).toInt();
        }
    }
    QXmlStreamReader xml(unzipPart(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"c") {
            ref = xml.attributes().value(QStringLiteral("r")).toString();
            type = xml.attributes().value(QStringLiteral("t")).toString();
            // A cell without an s attribute reads as 0, the first style. Built-in formats are not
            // defined in the file, so only custom codes get recorded.
            const int s = xml.attributes().value(QStringLiteral("s")).toInt();
            if (s < xfFormat.size() && customFormats.contains(xfFormat.at(s)))
                raw.numFormat.insert(ref, customFormats.value(xfFormat.at(s)));
        } else if (xml.name() == u"v") {
            const QString v = xml.readElementText();
            // For t="s" the value is an index into the shared strings; for any other type the text
            // of <v> is kept as stored, numbers included.
            raw.values.insert(ref, type == u"s" ? shared.value(v.toInt()) : v);
        } else if (xml.name() == u"mergeCell") {
            raw.merges << xml.attributes().value(QStringLiteral("ref")).toString();
        }
    }
    return raw;
}

// ---- a document like a purchase receipt with two-level quantity titles ----------------------

ReportGrid sampleGrid()
{
    // A title with "|" has a group and a sub-title, so the two quantity columns share one group
    // cell above their own titles. The rows mix zeros, values that need rounding and the text "0"
    // in a numeric column; the footer's amount is a text with a thousands separator.
    ReportGrid g;
    g.columns = {{QStringLiteral("货品编号"), QStringLiteral("aBH")},
                 {QStringLiteral("数量|订货"), QStringLiteral("SL")},
                 {QStringLiteral("数量|实收"), QStringLiteral("SSL")},
                 {QStringLiteral("单价"), QStringLiteral("DJ")},
                 {QStringLiteral("金额"), QStringLiteral("cJE")}};
    g.rows = {{QStringLiteral("A001"), 5.0, 0.0, 3.456, 17.28},
              {QStringLiteral("A002"), 0.0, 2.0, 0.0, 0.0},
              {QStringLiteral("A003"), 1.0, 1.0, 10.004, QStringLiteral("0")}};
    g.footer = {QStringLiteral("合计"), QStringLiteral("6"), QStringLiteral("3"), QString(),
                QStringLiteral("1,027.28")};
    return g;
}

QList<TCell> sampleHeader()
{
    // TCell reads as left, top, text, then a flag. The header has two rows (top 0 and top 1), each
    // with a label at left 0 and a value at left 1. They are listed out of order, so ArrangeHeader
    // has to sort them.
    return {TCell{1, 0, QStringLiteral("华东机械"), false}, TCell{0, 0, QStringLiteral("供应商"), true},
            TCell{0, 1, QStringLiteral("仓库"), true}, TCell{1, 1, QStringLiteral("原料库"), false}};
}

TContainerIterator sampleWriter()
{
    TContainerIterator w;
    w.FTitle = QStringLiteral("采购入库单");
    // ArrangeHeader groups the cells into rows before the writer receives them.
    w.FHeaderRows = TContainerIterator::ArrangeHeader(sampleHeader());
    w.FGrid = sampleGrid();
    return w;
}

QStringList sorted(QStringList list)
{
    // The list is taken by value and sorted, so merge lists compare regardless of the order they
    // were stored in.
    list.sort();
    return list;
}

QString tool(const char *name)
{
    // findExecutable searches the PATH and returns an empty string when the program is absent; the
    // PDF test checks this first.
    return QStandardPaths::findExecutable(QLatin1String(name));
}

QString run(const QString &program, const QStringList &args)
{
    // run waits up to 60 s and returns only standard output decoded as UTF-8; if the program fails
    // to start, the result is empty.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The first case forms rows from the cells at top 5 and top 20, each ordered by left. A left of -1
// means no position and sorts after lefts 1 and 9. No cells give no rows.
TEST(ContainerIterator, HeaderCellsFormRowsByTopAndLeft)
{
    struct Case {
        const char *name;
        QList<TCell> cells;
        QList<QStringList> rows;
    } cases[] = {
        {"rows by top, cells by left",
         {TCell{30, 20, QStringLiteral("b2")}, TCell{10, 20, QStringLiteral("a2")},
          TCell{50, 5, QStringLiteral("b1")}, TCell{5, 5, QStringLiteral("a1")}},
         {{QStringLiteral("a1"), QStringLiteral("b1")}, {QStringLiteral("a2"), QStringLiteral("b2")}}},
        {"cells without a position go last in their row",
         {TCell{-1, 3, QStringLiteral("x")}, TCell{9, 3, QStringLiteral("b")},
          TCell{1, 3, QStringLiteral("a")}},
         {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")}}},
        {"no cells, no rows", {}, {}},
    };
    for (const Case &c : cases) {
        QList<QStringList> got;
        // ArrangeHeader returns rows of TCell; only their texts are compared.
        for (const TRow &row : TContainerIterator::ArrangeHeader(c.cells)) {
            QStringList texts;
            for (const TCell &cell : row)
                texts << cell.Text;
            got << texts;
        }
        EXPECT_EQ(got, c.rows) << c.name;
    }
}

TEST(ContainerIterator, NewWorkbookHasTitleHeaderTwoLevelTitlesLinesAndTotals)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("单据.xlsx"));
    TContainerIterator w = sampleWriter();
    QString error;
    // Build lays out the document and SaveAs writes it; both report failures through error.
    ASSERT_TRUE(w.Build(&error)) << error.toStdString();
    ASSERT_TRUE(w.SaveAs(file, &error)) << error.toStdString();

    // Title in row 2 (the blank row above it removed), a blank row, two header rows, two title
    // rows, three lines and the totals.
    struct Expect {
        const char *ref;
        QVariant value; // invalid: empty cell
    } cells[] = {
        {"A2", QStringLiteral("采购入库单")},
        {"B4", QStringLiteral("供应商")},
        {"C4", QStringLiteral("华东机械")},
        {"B5", QStringLiteral("仓库")},
        {"C5", QStringLiteral("原料库")},
        {"A6", QStringLiteral("货品编号")},
        {"B6", QStringLiteral("数量")},
        {"C6", QVariant()},
        {"B7", QStringLiteral("订货")},
        {"C7", QStringLiteral("实收")},
        {"D6", QStringLiteral("单价")},
        {"A7", QVariant()},
        {"A8", QStringLiteral("A001")},
        {"B8", 5.0},
        {"C8", QVariant()}, // zero quantity: empty
        {"D8", 3.46},       // 3.456 written 3.46
        {"E8", 17.28},
        {"B9", QVariant()},
        {"D9", QVariant()},
        {"E9", QVariant()},
        {"D10", 10.0}, // 10.004 rounds to 10.00
        {"E10", QVariant()},
        {"A11", QStringLiteral("合计")},
        {"B11", 6.0},
        {"E11", 1027.28},
        {"A12", QVariant()},
    };
    // Every cell is checked twice, through XlsxReader and through rawSheet, so a reader fault
    // cannot hide a writer fault.
    XlsxReader reader;
    ASSERT_TRUE(reader.open(file)) << reader.error().toStdString();
    const RawSheet raw = rawSheet(file);
    for (const Expect &e : cells) {
        int row = 0, column = 0;
        // parseReference turns "D8" into zero-based row 7 and column 3, the coordinates
        // numberFormat takes below.
        ASSERT_TRUE(XlsxReader::parseReference(QLatin1String(e.ref), &row, &column));
        const QVariant got = reader.cell(row, column);
        const QString rawValue = raw.values.value(QLatin1String(e.ref));
        if (!e.value.isValid()) {
            EXPECT_FALSE(got.isValid()) << e.ref << " holds " << got.toString().toStdString();
            // An empty cell must be invalid to the reader and absent from the raw XML, not written
            // as an empty string.
            EXPECT_TRUE(rawValue.isEmpty()) << e.ref;
        } else if (e.value.typeId() == QMetaType::Double) {
            // Numbers must be stored as numbers, not as text that looks like one.
            EXPECT_EQ(got.typeId(), QMetaType::Double) << e.ref;
            EXPECT_DOUBLE_EQ(got.toDouble(), e.value.toDouble()) << e.ref;
            EXPECT_DOUBLE_EQ(rawValue.toDouble(), e.value.toDouble()) << e.ref;
        } else {
            EXPECT_EQ(got.toString(), e.value.toString()) << e.ref;
            EXPECT_EQ(rawValue, e.value.toString()) << e.ref;
        }
    }
    // D8 is the first line's unit price, stored as 3.46 and carrying the custom format 0.00.
    EXPECT_EQ(reader.numberFormat(7, 3), QStringLiteral("0.00"));
    EXPECT_EQ(raw.numFormat.value(QStringLiteral("D8")), QStringLiteral("0.00"));
    EXPECT_EQ(raw.numFormat.value(QStringLiteral("E11")), QStringLiteral("0.00"));
    // One merged "数量" over 订货 and 实收; single-level titles run down both title rows.
    EXPECT_EQ(sorted(raw.merges),
              sorted({QStringLiteral("A2:E3"), QStringLiteral("A6:A7"), QStringLiteral("B6:C6"),
                      QStringLiteral("D6:D7"), QStringLiteral("E6:E7")}));

    // The look: title font, centred titles, borders around the table only, fitted widths.
    SheetModel back;
    ASSERT_TRUE(loadSheetXlsx(file, &back, &error)) << error.toStdString();
    // SheetModel coordinates are zero-based, so cell(1, 0) is A2, the title, and cell(5, 1) is B6,
    // the group title.
    const CellFormat title = back.cell(1, 0)->format;
    EXPECT_EQ(title.fontName, QStringLiteral("黑体"));
    EXPECT_EQ(title.fontSize, 20);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.hAlign, HAlign::Center);
    EXPECT_EQ(back.cell(5, 1)->format.hAlign, HAlign::Center);
    // Zero-based rows 5 to 10 are sheet rows 6 to 11: the two title rows, the three lines and the
    // totals, across columns A to E.
    for (int r = 5; r <= 10; ++r)
        for (int c = 0; c < 5; ++c) {
            const SheetCell *cell = back.cell(r, c);
            ASSERT_TRUE(cell) << r << "," << c;
            EXPECT_EQ(cell->format.border[BorderLeft], 1) << r << "," << c;
            EXPECT_EQ(cell->format.border[BorderBottom], 1) << r << "," << c;
        }
    // cell(3, 1) is B4, the first header label.
    EXPECT_FALSE(back.cell(3, 1)->format.hasBorder()); // header cells have none
    EXPECT_GE(back.columnWidth(0), 8.0);               // "货品编号" is eight characters wide
    // The two-digit quantity column comes out narrower than the code column, so widths follow
    // their contents.
    EXPECT_LT(back.columnWidth(1), back.columnWidth(0));
}

TEST(ContainerIterator, TemplateStartRowFivePutsTheTitleInRowSevenAndMovesTemplateRowsDown)
{
    QTemporaryDir dir;
    const QString templateFile = dir.filePath(QStringLiteral("模板.xlsx"));
    {
        SheetModel t;
        CellFormat company;
        company.fontName = QStringLiteral("宋体");
        company.fontSize = 16;
        company.bold = true;
        company.hAlign = HAlign::Center;
        t.at(0, 0) = SheetCell{QStringLiteral("华东机械有限公司"), company};
        // CellRange reads as first row, first column, last row, last column: {0, 0, 0, 4} appears
        // as A1:E1 in the output.
        t.merge(CellRange{0, 0, 0, 4});
        t.setValue(1, 0, QStringLiteral("地址：上海市"));
        t.setValue(4, 0, QStringLiteral("第五行"));
        CellFormat boxed;
        // The width-2 borders on the sign-off cell let the test confirm, in A17, that formats move
        // with their row.
        boxed.setAllBorders(2);
        t.at(6, 0) = SheetCell{QStringLiteral("制单人："), boxed};
        t.setValue(7, 3, QStringLiteral("审核："));
        // The merge D8:E8 sits on a template row that moves, so it must come out as D18:E18.
        t.merge(CellRange{7, 3, 7, 4});
        t.setColumnWidth(0, 14);
        t.setColumnWidth(1, 22);
        t.setRowHeight(0, 30);
        t.page.landscape = true;
        t.page.footer = QStringLiteral("&C第 &P 页");
        QString error;
        ASSERT_TRUE(saveSheetXlsx(t, templateFile, &error)) << error.toStdString();
    }
    TContainerIterator w = sampleWriter();
    w.FTemplateFile = templateFile;
    // FStartRow 5 keeps template rows 1 to 5; row 6 stays blank and the title starts in row 7.
    w.FStartRow = 5;
    // The six numbers are the top, bottom, left, right, header and footer margins, in that order,
    // as the margin checks at the end show.
    w.FPageSetup = TExcelPageSetup::fromList(QStringLiteral("2,2.5,1.8,1.2,0.8,0.9"));
    QString error;
    ASSERT_TRUE(w.Build(&error)) << error.toStdString();
    const QString file = dir.filePath(QStringLiteral("输出.xlsx"));
    ASSERT_TRUE(w.SaveAs(file, &error)) << error.toStdString();

    // Template rows 1-5 stay; the title opens row 7, header rows 9-10, titles 11-12, lines
    // 13-15, totals 16; the template's rows 7 and 8 move below to rows 17 and 18.
    const RawSheet raw = rawSheet(file);
    XlsxReader reader;
    ASSERT_TRUE(reader.open(file));
    const QList<QPair<const char *, QString>> texts = {
        {"A1", QStringLiteral("华东机械有限公司")},
        {"A2", QStringLiteral("地址：上海市")},
        {"A5", QStringLiteral("第五行")},
        {"A7", QStringLiteral("采购入库单")},
        {"B9", QStringLiteral("供应商")},
        {"A11", QStringLiteral("货品编号")},
        {"B12", QStringLiteral("订货")},
        {"A13", QStringLiteral("A001")},
        {"A16", QStringLiteral("合计")},
        {"A17", QStringLiteral("制单人：")},
        {"D18", QStringLiteral("审核：")},
    };
    for (const auto &[ref, text] : texts) {
        int row = 0, column = 0;
        ASSERT_TRUE(XlsxReader::parseReference(QLatin1String(ref), &row, &column));
        EXPECT_EQ(reader.cell(row, column).toString(), text) << ref;
        EXPECT_EQ(raw.values.value(QLatin1String(ref)), text) << ref;
    }
    // reader.cell(5, 0) is A6, which the template left empty and the writer does not fill.
    EXPECT_FALSE(reader.cell(5, 0).isValid()); // row 6 as the template left it
    // A7 now holds the title; the template's sign-off text must not remain there.
    EXPECT_FALSE(reader.cell(6, 0).isValid() && reader.cell(6, 0).toString() == QStringLiteral("制单人："));
    EXPECT_EQ(sorted(raw.merges),
              sorted({QStringLiteral("A1:E1"), QStringLiteral("A11:A12"), QStringLiteral("A7:E8"),
                      QStringLiteral("B11:C11"), QStringLiteral("D11:D12"), QStringLiteral("D18:E18"),
                      QStringLiteral("E11:E12")}));

    // The template's fonts, borders, widths, row heights and page set-up carried over; the
    // company's margins rule the page.
    SheetModel back;
    ASSERT_TRUE(loadSheetXlsx(file, &back, &error)) << error.toStdString();
    EXPECT_TRUE(back.cell(0, 0)->format.bold);
    EXPECT_EQ(back.cell(0, 0)->format.fontSize, 16);
    EXPECT_EQ(back.cell(0, 0)->format.hAlign, HAlign::Center);
    // cell(16, 0) is A17, which still has the template's width-2 top border.
    EXPECT_EQ(back.cell(16, 0)->format.border[BorderTop], 2);
    EXPECT_NEAR(back.columnWidth(0), 14, 0.05);
    EXPECT_NEAR(back.columnWidth(1), 22, 0.05);
    EXPECT_NEAR(back.rowHeight(0), 30, 0.01);
    EXPECT_TRUE(back.page.landscape);
    EXPECT_EQ(back.page.footer, QStringLiteral("&C第 &P 页"));
    // The margins come from FPageSetup, while orientation and footer come from the template.
    EXPECT_NEAR(back.page.margins.TopMargin, 2, 0.01);
    EXPECT_NEAR(back.page.margins.BottomMargin, 2.5, 0.01);
    EXPECT_NEAR(back.page.margins.LeftMargin, 1.8, 0.01);
    EXPECT_NEAR(back.page.margins.RightMargin, 1.2, 0.01);
    EXPECT_NEAR(back.page.margins.HeaderMargin, 0.8, 0.01);
    EXPECT_NEAR(back.page.margins.FooterMargin, 0.9, 0.01);
}

TEST(ContainerIterator, UnreadableTemplateIsRefusedWithAReason)
{
    QTemporaryDir dir;
    struct Case {
        const char *file;
        const char *reason; // part of the message
    } cases[] = {
        {"模板.xlsx", "不是 Excel 工作簿"},
        {"模板.xls", "另存为 .xlsx"},
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(QString::fromUtf8(c.file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        TContainerIterator w = sampleWriter();
        w.FTemplateFile = file;
        w.FStartRow = 5;
        QString error;
        EXPECT_FALSE(w.Build(&error)) << c.file;
        // The message must name the file's full path as well as the reason.
        EXPECT_TRUE(error.contains(file)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
}

TEST(ContainerIterator, PageSetupListNeedsSixNumbers)
{
    struct Case {
        const char *list;
        TExcelPageSetup expected;
    } cases[] = {
        {"2,2,1.5,1.5,0.6,0.7", TExcelPageSetup{2, 2, 1.5, 1.5, 0.6, 0.7}},
        {"2,2,1.5,1.5,0.6", TExcelPageSetup{}},
        {"", TExcelPageSetup{}},
        {"2,2,x,1.5,0.6,0.7", TExcelPageSetup{}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TExcelPageSetup::fromList(QLatin1String(c.list)), c.expected) << c.list;
}

TEST(ContainerIterator, NumbersShowAsTheirFormatsSay)
{
    struct Case {
        double value;
        const char *format;
        const char *text;
    } cases[] = {
        {3.456, "0.00", "3.46"},
        {1234.5, "#,##0.00", "1,234.50"},
        {-0.004, "0.00", "0.00"},
        {5, "", "5"},
        {2.5, "General", "2.5"},
        {0.125, "0.0#", "0.13"},
        {0.1, "0.0#", "0.1"},
        {0.175, "0%", "18%"},
        {-1234567, "#,##0", "-1,234,567"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SheetModel::formatNumber(c.value, QLatin1String(c.format)), QLatin1String(c.text))
            << c.value << " " << c.format;
}

TEST(SheetPrinter, PdfHasThePagesTextsAndMarginsOfTheLayout)
{
    // Without the tools the test fails rather than being skipped.
    if (tool("pdftotext").isEmpty() || tool("pdfinfo").isEmpty())
        GTEST_FAIL() << "pdftotext and pdfinfo (poppler-utils) are needed: scripts/setup.sh installs them";
    QTemporaryDir dir;
    TContainerIterator w = sampleWriter();
    // Enough lines for three pages.
    w.FGrid.rows.clear();
    for (int i = 1; i <= 130; ++i)
        w.FGrid.rows << QVariantList{QStringLiteral("H%1").arg(i, 4, 10, QLatin1Char('0')), double(i), 1.0,
                                     2.5, 2.5 * i};
    // The third number is the left margin, 3 cm, which the word-box check at the end measures.
    w.FPageSetup = TExcelPageSetup::fromList(QStringLiteral("1.5,1.5,3,1,0.5,0.5"));
    QString error;
    ASSERT_TRUE(w.Build(&error));
    const QString pdf = dir.filePath(QStringLiteral("单据.pdf"));
    ASSERT_TRUE(SheetPrinter(w.sheet()).printToPdf(pdf, &error)) << error.toStdString();

    const QString info = run(tool("pdfinfo"), {pdf});
    // pdfinfo prints a "Pages:" line, whose number must be 3.
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    const int pageCount = pages.captured(1).toInt();
    EXPECT_EQ(pageCount, 3);
    // A page width of about 595 points is portrait A4.
    EXPECT_TRUE(info.contains(QStringLiteral("595.")) || info.contains(QStringLiteral("595 x")))
        << info.toStdString();

    // -f and -l limit extraction to one page, -layout keeps each table row on its own line, and
    // "-" writes to standard output.
    const QString page1 =
        run(tool("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                QStringLiteral("1"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(page1.contains(QStringLiteral("采购入库单"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("华东机械")));
    EXPECT_TRUE(page1.contains(QStringLiteral("H0001")));
    // Page 1 already states the total page count.
    EXPECT_TRUE(page1.contains(QStringLiteral("第 1 页，共 3 页")));
    const QString page3 =
        run(tool("pdftotext"), {QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"),
                                QStringLiteral("3"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Further pages repeat the column titles; the last one ends with the lines and the totals.
    EXPECT_TRUE(page3.contains(QStringLiteral("货品编号"))) << page3.toStdString();
    EXPECT_TRUE(page3.contains(QStringLiteral("H0130")));
    EXPECT_TRUE(page3.contains(QStringLiteral("合计")));
    EXPECT_TRUE(page3.contains(QStringLiteral("第 3 页，共 3 页")));
    // Page 3 holds only later lines: the first line printed on page 1 must not reappear.
    EXPECT_FALSE(page3.contains(QStringLiteral("H0001")));

    // A picture of the first page to look at ($ZQ_SHOTS_DIR, else /tmp).
    if (!tool("pdftoppm").isEmpty()) {
        // The picture goes to the directory named by ZQ_SHOTS_DIR when that variable is set.
        const QString shots = qEnvironmentVariableIsEmpty("ZQ_SHOTS_DIR")
                                  ? QStringLiteral("/tmp")
                                  : qEnvironmentVariable("ZQ_SHOTS_DIR");
        // At 60 dpi, -singlefile writes one PNG named print-layout-page1; nothing here checks it.
        run(tool("pdftoppm"),
            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
             QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, shots + QStringLiteral("/print-layout-page1")});
    }

    // The left margin of 3 cm: no word starts left of it (85 points), the table's first column
    // starts just right of it.
    const QString boxes =
        run(tool("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                QStringLiteral("1"), QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    double leftmost = 1e9;
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\""));
    for (auto it = word.globalMatch(boxes); it.hasNext();)
        leftmost = std::min(leftmost, it.next().captured(1).toDouble());
    // 3 cm is 3 × 72 / 2.54 ≈ 85.04 points. The leftmost word may start at most half a point
    // before that and at most 6 points after it.
    EXPECT_GE(leftmost, 3 * 72 / 2.54 - 0.5);
    EXPECT_LE(leftmost, 3 * 72 / 2.54 + 6);
}

TEST(SheetModel, InsertedAndDeletedRowsMoveCellsMergesAndHeights)
{
    SheetModel s;
    s.setValue(0, 0, QStringLiteral("above"));
    s.setValue(3, 1, QStringLiteral("below"));
    s.merge(CellRange{1, 0, 2, 1}); // cut by a row inserted at 2
    s.merge(CellRange{3, 2, 3, 4}); // wholly below
    s.setRowHeight(3, 22);
    // Inserting at row 2 moves "below" from row 3 to 4. The merge over rows 1–2, which the new row
    // cuts, grows to rows 1–3; the merge on row 3 shifts to row 4, and the height of 22 follows
    // it.
    s.insertRow(2);
    EXPECT_EQ(s.value(0, 0).toString(), QStringLiteral("above"));
    EXPECT_EQ(s.value(4, 1).toString(), QStringLiteral("below"));
    EXPECT_FALSE(s.value(3, 1).isValid());
    EXPECT_EQ(s.merges(), (QList<CellRange>{CellRange{1, 0, 3, 1}, CellRange{4, 2, 4, 4}}));
    EXPECT_EQ(s.rowHeight(4), 22);
    // Deleting row 1 shrinks the first merge back to rows 1–2 and moves everything below it up one
    // row.
    s.deleteRow(1);
    EXPECT_EQ(s.value(3, 1).toString(), QStringLiteral("below"));
    EXPECT_EQ(s.merges(), (QList<CellRange>{CellRange{1, 0, 2, 1}, CellRange{3, 2, 3, 4}}));
    s.deleteRow(1);
    s.deleteRow(1); // a merge shrunk to one cell is no merge
    // After two more deletes only the merge on "below"'s row is left, now on row 1 across columns
    // C to E.
    EXPECT_EQ(s.merges(), (QList<CellRange>{CellRange{1, 2, 1, 4}}));
    EXPECT_EQ(s.value(1, 1).toString(), QStringLiteral("below"));
}

TEST(SheetXlsx, FormatsOfATemplateSurviveWritingAndReading)
{
    struct Case {
        const char *name;
        CellFormat format;
        QVariant value;
    };
    // make starts from a default CellFormat and applies one lambda, so each case states only the
    // properties it changes.
    auto make = [](const std::function<void(CellFormat &)> &set) {
        CellFormat f;
        set(f);
        return f;
    };
    // The borders case has no value, so a format on an empty cell must survive the round trip too;
    // each border side gets a different width so swapped sides would show.
    const Case cases[] = {
        {"font", make([](CellFormat &f) {
             f.fontName = QStringLiteral("黑体");
             f.fontSize = 14;
             f.bold = true;
             f.italic = true;
             f.underline = true;
             f.color = QColor(0x20, 0x40, 0x80);
         }),
         QStringLiteral("抬头")},
        {"fill and alignment", make([](CellFormat &f) {
             f.fill = QColor(0xff, 0xee, 0xcc);
             f.hAlign = HAlign::Right;
             f.vAlign = VAlign::Top;
             f.wrap = true;
         }),
         QStringLiteral("说明")},
        {"borders", make([](CellFormat &f) {
             f.border[BorderLeft] = 1;
             f.border[BorderRight] = 2;
             f.border[BorderTop] = 5;
             f.border[BorderBottom] = 6;
         }),
         QVariant()},
        {"number format", make([](CellFormat &f) { f.numberFormat = QStringLiteral("#,##0.00"); }), 1234.5},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("格式.xlsx"));
    SheetModel s;
    int row = 0;
    for (const Case &c : cases)
        s.at(row++, 1) = SheetCell{c.value, c.format};
    s.setColumnWidth(1, 30);
    s.page.landscape = true;
    s.page.paperSize = 8;
    s.page.scale = 80;
    s.page.header = QStringLiteral("&L机密&R&D");
    QString error;
    ASSERT_TRUE(saveSheetXlsx(s, file, &error)) << error.toStdString();
    SheetModel back;
    ASSERT_TRUE(loadSheetXlsx(file, &back, &error)) << error.toStdString();
    row = 0;
    for (const Case &c : cases) {
        const SheetCell *cell = back.cell(row++, 1);
        ASSERT_TRUE(cell) << c.name;
        // Compared as shown: a cell in the sheet's default font may name it or not.
        auto shown = [](CellFormat f, const SheetModel &sheet) {
            // shown fills an empty font name or a zero size from the sheet's defaults before
            // taking key(), so both sides compare the format as it would display.
            if (f.fontName.isEmpty())
                f.fontName = sheet.defaultFontName;
            if (f.fontSize == 0)
                f.fontSize = sheet.defaultFontSize;
            return f.key();
        };
        EXPECT_EQ(shown(cell->format, back), shown(c.format, s)) << c.name;
        // Values must round-trip as well: 1234.5 stays a number and the empty cell stays an
        // invalid QVariant.
        EXPECT_EQ(cell->value, c.value) << c.name;
    }
    // Widths are compared with a tolerance, to absorb rounding in the stored width.
    EXPECT_NEAR(back.columnWidth(1), 30, 0.05);
    EXPECT_TRUE(back.page.landscape);
    EXPECT_EQ(back.page.paperSize, 8);
    EXPECT_EQ(back.page.scale, 80);
    EXPECT_EQ(back.page.header, QStringLiteral("&L机密&R&D"));
}
