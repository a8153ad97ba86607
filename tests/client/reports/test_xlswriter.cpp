// The classic workbook writer read back through the compound file and its records: small and
// large sheets (the allocation table over several sectors), Chinese texts, dates, the limits.

#include "client/reports/xlswriter.h"
#include "xlsreader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zq::reports::XlsWriter;

// Each case writes a bold header row and then the given number of data rows through the same
// calls, so the checks differ only in size. SCOPED_TRACE puts the case's name on any failure.
TEST(XlsWriter, CellsComeBackAsWritten)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        int rows;
    };
    for (const Case &c : {Case{"one cell row", 1}, Case{"a sheet of twenty thousand rows", 20000}}) {
        SCOPED_TRACE(c.name);
        XlsWriter xls(QStringLiteral("库存:总帐"));
        xls.writeText(0, 0, QStringLiteral("品名"), true);
        xls.writeText(0, 1, QStringLiteral("数量"), true);
        xls.writeText(0, 2, QStringLiteral("日期"), true);
        for (int r = 1; r <= c.rows; ++r) {
            // The apostrophe in every text checks that a quote character comes back unchanged.
            xls.writeText(r, 0, QStringLiteral("货品'%1").arg(r));
            xls.writeNumber(r, 1, r * 1.5, QStringLiteral("#,0.00"));
            xls.writeDate(r, 2, QDate(2026, 1, 1));
        }
        xls.setColumnWidth(0, 20);
        const QString file = dir.filePath(QStringLiteral("t.xls"));
        ASSERT_TRUE(xls.save(file)) << xls.error().toStdString();
        XlsContent content;
        ASSERT_TRUE(readXls(file, &content)) << content.error.toStdString();
        // The colon in the requested sheet name comes back as an underscore, so the writer
        // replaces that character.
        EXPECT_EQ(content.sheetName, QStringLiteral("库存_总帐"));
        EXPECT_EQ(content.cell(0, 0), QVariant(QStringLiteral("品名")));
        EXPECT_EQ(content.cell(c.rows, 0), QVariant(QStringLiteral("货品'%1").arg(c.rows)));
        // For 20000 rows this is 30000.0, which is an exact double, so an exact QVariant
        // comparison is sound.
        EXPECT_EQ(content.cell(c.rows, 1), QVariant(c.rows * 1.5));
        EXPECT_EQ(content.cell(1, 2), QVariant(46023.0)); // 2026-01-01 as a day number
        // There are three header cells plus three per row: 6 cells for one row, 60003 for 20000
        // rows. A column width must add no cells.
        EXPECT_EQ(content.cells.size(), 3 + 3 * c.rows);
    }
}

TEST(XlsWriter, RefusesWhatTheFormatCannotHold)
{
    XlsWriter xls(QStringLiteral("s"));
    // Row 65536 is past what the writer accepts. toBytes then gives nothing and error() says why.
    xls.writeNumber(65536, 0, 1);
    EXPECT_TRUE(xls.toBytes().isEmpty());
    EXPECT_FALSE(xls.error().isEmpty());
    XlsWriter wide(QStringLiteral("s"));
    wide.writeText(0, 256, QStringLiteral("x"));
    // Column 256 is likewise refused, and a refused save must not leave even an empty file behind.
    EXPECT_FALSE(wide.save(QStringLiteral("/tmp/never-written.xls")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/never-written.xls")));
    // A long text is cut to what a cell holds.
    QTemporaryDir dir;
    XlsWriter longText(QStringLiteral("s"));
    longText.writeText(0, 0, QString(300, QLatin1Char('x')));
    ASSERT_TRUE(longText.save(dir.filePath(QStringLiteral("l.xls"))));
    XlsContent content;
    ASSERT_TRUE(readXls(dir.filePath(QStringLiteral("l.xls")), &content));
    // The 300 characters come back cut to 255.
    EXPECT_EQ(content.cell(0, 0).toString().size(), 255);
}
