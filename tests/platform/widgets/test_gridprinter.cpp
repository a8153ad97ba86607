/*
 * Checks the grid printer's page-text placeholders, a page count that follows the rows shown
 * through a dataset filter, rendering a single page, and printing to a PDF with that many pages.
 */
#include "platform/dataset/datasettestutil.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridprinter.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zq::widgets::GridPrinter;

TEST(GridPrinter, PageTextAndPagesFollowRows)
{
    // &[Page] becomes the page number and &[Pages] the page count.
    EXPECT_EQ(GridPrinter::pageText(QStringLiteral("第&[Page]页，共&[Pages]页"), 2, 7),
              QStringLiteral("第2页，共7页"));

    // 5 goods rows repeated into a long list.
    auto ds = zq::test::goodsDataSet();
    // Without a change log the appended rows are loaded data, not pending changes.
    ds->setLogChanges(false);
    // 5 + 195 gives 200 rows.
    for (int i = 0; i < 195; ++i)
        ds->appendRecord(
            {{QStringLiteral("ID"), 100 + i}, {QStringLiteral("BH"), QStringLiteral("X%1").arg(i)}});
    zq::widgets::DataGrid grid;
    grid.setDataSet(ds.get());
    grid.setFooterVisible(true);
    grid.setColumnFooter(3, zq::widgets::FooterKind::Sum);
    zq::widgets::GridPrintOptions options;
    options.title = QStringLiteral("货品资料");
    GridPrinter printer(grid, options);

    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    const int many = printer.pageCount(pdf);
    EXPECT_GT(many, 1);
    // The 195 appended rows have IDs from 100 up, so this filter hides all of them.
    ds->setFilter([](const zq::dataset::Record &r) { return r.value(QStringLiteral("ID")).toInt() < 10; });
    ds->setFiltered(true);
    EXPECT_EQ(printer.pageCount(pdf), 1); // the shown rows only
    ds->setFiltered(false);
    // After the filter is removed, the footer on column 3 still sums that column.
    EXPECT_EQ(grid.footerText(3), QStringLiteral("26.00")); // column settings survive the re-layout

    // many is the page count for all 200 rows, so this renders page number many.
    const QImage last = printer.pageImage(many);
    ASSERT_FALSE(last.isNull());
    last.save(QStringLiteral("/tmp/zq-grid-print.png"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grid.pdf"));
    ASSERT_TRUE(printer.printToPdf(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdfBytes = f.readAll();
    EXPECT_TRUE(pdfBytes.startsWith("%PDF"));
    // Each page object is counted by "/Type /Page" followed by a newline, CR or space, so "/Type
    // /Pages" is not counted.
    EXPECT_EQ(pdfBytes.count("/Type /Page\n") + pdfBytes.count("/Type /Page\r") +
                  pdfBytes.count("/Type /Page "),
              many);
}
