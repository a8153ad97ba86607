// The workbook writer and reader: what is written is read back with its types, Chinese text
// intact, and files that are not workbooks are refused with a reason.
#include "platform/office/xlsxreader.h"
#include "platform/office/xlsxwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zq::office::XlsxReader;
using zq::office::XlsxWriter;

namespace
{

QString path(const QTemporaryDir &dir, const char *name)
{
    return dir.filePath(QString::fromLatin1(name));
}

} // namespace

TEST(Xlsx, WrittenCellsReadBackWithTheirTypes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = path(dir, "货品.xlsx");
    {
        XlsxWriter w(file, QStringLiteral("货品资料"));
        ASSERT_TRUE(w.isValid()) << w.error().toStdString();
        w.writeText(0, 0, QStringLiteral("货品编号"), true);
        w.writeText(0, 1, QStringLiteral("货品名称"), true);
        w.writeText(0, 2, QStringLiteral("采购价"), true);
        w.writeText(1, 0, QStringLiteral("A001"));
        // Quotes, angle brackets, an ampersand and an apostrophe must survive being stored inside
        // the workbook's XML and read back unchanged.
        w.writeText(1, 1, QStringLiteral("冷轧钢板 \"1.0mm\" <特级> & 'x'"));
        w.writeNumber(1, 2, 1234.56, QStringLiteral("#,##0.00"));
        w.writeValue(2, 0, QStringLiteral("0012")); // a code with leading zeros stays text
        w.writeValue(2, 1, QVariant());             // null: blank
        // The integer is written through writeValue and comes back as a Double (see the check on
        // cell (2, 2)), because workbook numbers have a single type.
        w.writeValue(2, 2, qint64(42));
        w.writeValue(3, 0, true);
        w.writeValue(3, 1, QDate(2026, 12, 17));
        w.writeValue(3, 27, -0.5); // column AB
        ASSERT_TRUE(w.close()) << w.error().toStdString();
    }
    XlsxReader r;
    ASSERT_TRUE(r.open(file)) << r.error().toStdString();
    EXPECT_EQ(r.sheetNames(), QStringList{QStringLiteral("货品资料")});
    EXPECT_EQ(r.rowCount(), 4);
    // There are 28 columns because the highest index written is 27, even though most rows use only
    // three.
    EXPECT_EQ(r.columnCount(), 28);
    EXPECT_EQ(r.cell(0, 1).toString(), QStringLiteral("货品名称"));
    EXPECT_EQ(r.cell(1, 1).toString(), QStringLiteral("冷轧钢板 \"1.0mm\" <特级> & 'x'"));
    EXPECT_EQ(r.cell(1, 2).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(r.cell(1, 2).toDouble(), 1234.56);
    EXPECT_EQ(r.numberFormat(1, 2), QStringLiteral("#,##0.00"));
    EXPECT_EQ(r.cell(2, 0).typeId(), QMetaType::QString);
    EXPECT_EQ(r.cell(2, 0).toString(), QStringLiteral("0012"));
    // A null QVariant is written as a blank cell and reads back as invalid.
    EXPECT_FALSE(r.cell(2, 1).isValid());
    EXPECT_EQ(r.cell(2, 2).typeId(), QMetaType::Double);
    EXPECT_EQ(r.cell(2, 2).toInt(), 42);
    EXPECT_EQ(r.cell(3, 0).typeId(), QMetaType::Bool);
    EXPECT_TRUE(r.cell(3, 0).toBool());
    // Dates are serial day numbers in a date format: 2026-12-17 is day 46373.
    EXPECT_EQ(r.cell(3, 1).typeId(), QMetaType::Double);
    EXPECT_EQ(r.cell(3, 1).toInt(), 46373);
    EXPECT_EQ(r.numberFormat(3, 1), QStringLiteral("yyyy-mm-dd"));
    EXPECT_DOUBLE_EQ(r.cell(3, 27).toDouble(), -0.5);
    // A cell outside the written area reads as invalid rather than failing.
    EXPECT_FALSE(r.cell(10, 10).isValid());
    // rows() pads each row to the full column count: row 1 wrote three cells but has 28 entries.
    const QList<QVariantList> rows = r.rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(1).size(), 28);
    EXPECT_EQ(rows.at(1).at(0).toString(), QStringLiteral("A001"));
}

TEST(Xlsx, TitleRowIsMergedAndLongTextIsCut)
{
    QTemporaryDir dir;
    const QString file = path(dir, "title.xlsx");
    XlsxWriter w(file);
    w.writeTitle(0, 0, 3, QStringLiteral("货品资料一览"));
    // The text is 40000 copies of one character. It is cut to 32767 characters on write, the
    // largest text a cell may hold.
    w.writeText(1, 0, QString(40000, QChar(0x4E2D)));
    ASSERT_TRUE(w.close()) << w.error().toStdString();
    XlsxReader r;
    ASSERT_TRUE(r.open(file));
    // With no sheet name given, the writer names its one sheet Sheet1.
    EXPECT_EQ(r.sheetNames(), QStringList{QStringLiteral("Sheet1")});
    EXPECT_EQ(r.cell(0, 0).toString(), QStringLiteral("货品资料一览"));
    EXPECT_EQ(r.cell(1, 0).toString().size(), 32767);
}

TEST(Xlsx, WriterWithoutCloseLeavesNoFile)
{
    QTemporaryDir dir;
    const QString file = path(dir, "abandoned.xlsx");
    {
        // The writer is destroyed without close(), so nothing may appear at the target path.
        XlsxWriter w(file);
        w.writeText(0, 0, QStringLiteral("x"));
    }
    EXPECT_FALSE(QFile::exists(file));
}

TEST(Xlsx, UnwritablePlaceIsReported)
{
    QTemporaryDir dir;
    // The parent folders do not exist. The failure must show up as a false close() with a message.
    XlsxWriter w(dir.filePath(QStringLiteral("no/such/folder/a.xlsx")));
    w.writeText(0, 0, QStringLiteral("x"));
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.error().isEmpty());
}

TEST(Xlsx, ReaderRefusesWhatIsNotAWorkbook)
{
    QTemporaryDir dir;
    // The file holds comma-separated text under a workbook name and must be refused, just as a
    // missing file is. After either failure, the reader holds no sheets and no cells.
    const QString text = path(dir, "plain.xlsx");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("货品编号,货品名称\n");
    f.close();
    struct Case {
        QString file;
    } cases[] = {{text}, {path(dir, "missing.xlsx")}};
    for (const Case &c : cases) {
        XlsxReader r;
        EXPECT_FALSE(r.open(c.file)) << c.file.toStdString();
        EXPECT_FALSE(r.error().isEmpty());
        EXPECT_EQ(r.sheetCount(), 0);
        EXPECT_FALSE(r.cell(0, 0).isValid());
    }
}

TEST(Xlsx, CellReferences)
{
    struct Case {
        const char *ref;
        bool ok;
        int row;
        int column;
    } cases[] = {{"A1", true, 0, 0},    {"B3", true, 2, 1},     {"Z10", true, 9, 25},
                 {"AA1", true, 0, 26},  {"AB12", true, 11, 27}, {"XFD1048576", true, 1048575, 16383},
                 {"XFE1", false, 0, 0}, {"A0", false, 0, 0},    {"1A", false, 0, 0},
                 {"A", false, 0, 0},    {"", false, 0, 0},      {"A1048577", false, 0, 0}};
    for (const Case &c : cases) {
        // Both values start at -1 and are compared only when parsing succeeds. On failure, what
        // the call writes is not checked.
        int row = -1;
        int column = -1;
        // Column letters are read in base 26 and the row is made 0-based. For example, AB12 gives
        // A=1, B=2, so 1*26+2-1 = 27, and the row is 12-1 = 11. XFD1048576 is the last valid cell.
        // One letter or one row past it, row 0, digits first, or no row at all are refused.
        EXPECT_EQ(XlsxReader::parseReference(QString::fromLatin1(c.ref), &row, &column), c.ok) << c.ref;
        if (c.ok) {
            EXPECT_EQ(row, c.row) << c.ref;
            EXPECT_EQ(column, c.column) << c.ref;
        }
    }
}

TEST(Xlsx, AnOlderFileStaysUntilTheNewWorkbookIsComplete)
{
    QTemporaryDir dir;
    const QString file = path(dir, "货品.xlsx");
    auto writeOne = [&file](const QString &text, bool close) {
        XlsxWriter w(file);
        w.writeText(0, 0, text);
        // When close is false, the writer is destroyed without closing, which is the abandoned
        // case, and the lambda returns false.
        return close ? w.close() : false;
    };
    ASSERT_TRUE(writeOne(QStringLiteral("旧"), true));
    // Abandoned (a cancelled export): the older workbook is still there, nothing else is.
    writeOne(QStringLiteral("新"), false);
    XlsxReader r;
    ASSERT_TRUE(r.open(file)) << r.error().toStdString();
    EXPECT_EQ(r.cell(0, 0).toString(), QStringLiteral("旧"));
    // Hidden files are listed too, so no leftover partial file can hide next to the workbook.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(file).fileName()});
    // Completed: the new one takes its place.
    ASSERT_TRUE(writeOne(QStringLiteral("新"), true));
    ASSERT_TRUE(r.open(file));
    EXPECT_EQ(r.cell(0, 0).toString(), QStringLiteral("新"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(file).fileName()});
}
