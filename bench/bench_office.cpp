// Workbooks in the client's process.
// Export: a document of 10,000 lines (ten columns, two-level titles, totals) laid out by the
// report writer and saved as .xlsx, new and into a template with rows below the output; beside
// it the time to just write the same cells with the plain workbook writer, and the ratio. Also
// the time to print the same layout to PDF. Goal: the export under 3 s.
// Import: the item import of a 20,000-row workbook through the import window's part and the
// server (read, check, one batch that replaces the item table), beside just reading the same
// workbook in the process. Goal: the import under 3 s.
// Prints the first and the best of several runs; checks nothing beyond the calls' results.
// Usage: bench_office [lines, default 10000] [runs, default 3] [import rows, default 20000]
#include "benchserver.h"
#include "client/data/data.h"
#include "client/masterdata/tranexcelpart.h"
#include "platform/office/containeriterator.h"
#include "platform/office/sheetprinter.h"
#include "platform/office/sheetxlsx.h"
#include "platform/office/spreadsheetreader.h"
#include "platform/office/xlsxwriter.h"
#include "platform/widgets/messageservice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

using namespace zq::office;

ReportGrid documentLines(int lines)
{
    ReportGrid g;
    g.columns = {{QStringLiteral("行号"), QStringLiteral("HH")},
                 {QStringLiteral("货品编号"), QStringLiteral("aBH")},
                 {QStringLiteral("货品名称"), QStringLiteral("aPM")},
                 {QStringLiteral("规格"), QStringLiteral("aGG")},
                 {QStringLiteral("单位"), QStringLiteral("aDW")},
                 {QStringLiteral("数量|订货"), QStringLiteral("SL")},
                 {QStringLiteral("数量|实收"), QStringLiteral("SSL")},
                 {QStringLiteral("单价"), QStringLiteral("DJ")},
                 {QStringLiteral("税率"), QStringLiteral("NSL")},
                 {QStringLiteral("价税合计"), QStringLiteral("cJE")}};
    double total = 0;
    for (int i = 1; i <= lines; ++i) {
        const double price = 1.5 + (i % 97) * 0.137;
        const double quantity = i % 7;
        total += price * quantity;
        g.rows << QVariantList{double(i),
                               QStringLiteral("H%1").arg(i, 6, 10, QLatin1Char('0')),
                               QStringLiteral("冷轧钢板 %1 型").arg(i % 50),
                               QStringLiteral("%1mm").arg(1 + i % 9),
                               QStringLiteral("张"),
                               quantity,
                               quantity,
                               price,
                               17.0,
                               price * quantity};
    }
    // The caption sits in the first column and the running total sits under the last column, so
    // the footer equals the sum of that column.
    g.footer = {QStringLiteral("合计"), {}, {}, {}, {}, {}, {}, {}, {}, total};
    return g;
}

// The value -1 marks an unset figure, so the first add sets first without needing a run index.
struct Figure {
    double first = -1;
    double best = -1;
    void add(double ms)
    {
        if (first < 0)
            first = ms;
        best = best < 0 ? ms : std::min(best, ms);
    }
};

// A failed step ends the process with code 1, so no figure ever includes a failed run. Setting
// ZQ_BENCH_VERBOSE prints every single run.
double timed(const std::function<bool()> &work)
{
    QElapsedTimer t;
    t.start();
    if (!work()) {
        std::fprintf(stderr, "a step failed\n");
        std::exit(1);
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (qEnvironmentVariableIsSet("ZQ_BENCH_VERBOSE"))
        std::printf("    run: %.1f ms\n", ms);
    return ms;
}

// Builds the grid and the template once. Each run then times four things: the plain writer, the
// report writer into a new workbook, into the template, and to PDF.
void exportHalf(int lines, int runs)
{
    QTemporaryDir dir;
    const ReportGrid grid = documentLines(lines);
    // Two label and value pairs, with the labels flagged true; ArrangeHeader lays them out above
    // the lines.
    const QList<TCell> header = {{0, 0, QStringLiteral("供应商"), true},
                                 {1, 0, QStringLiteral("杭州恒达"), false},
                                 {0, 1, QStringLiteral("仓库"), true},
                                 {1, 1, QStringLiteral("原料库"), false}};
    const QString templateFile = dir.filePath(QStringLiteral("template.xlsx"));
    {
        // The template has a company title merged across a range, and text in rows 6 to 29. These
        // are the rows below the output that the export must deal with.
        SheetModel t;
        t.setValue(0, 0, QStringLiteral("公司抬头"));
        t.merge(CellRange{0, 0, 0, 9});
        for (int r = 6; r < 30; ++r)
            t.setValue(r, 0, QStringLiteral("模板下方 %1").arg(r));
        saveSheetXlsx(t, templateFile);
    }
    Figure plain, exported, withTemplate, pdf;
    for (int run = 0; run < runs; ++run) {
        // The baseline writes a caption row, then each value at row r + 1, with no layout, titles
        // or totals.
        plain.add(timed([&] {
            XlsxWriter w(dir.filePath(QStringLiteral("plain.xlsx")));
            for (int c = 0; c < grid.columns.size(); ++c)
                w.writeText(0, c, grid.columns.at(c).caption);
            for (int r = 0; r < grid.rows.size(); ++r)
                for (int c = 0; c < grid.columns.size(); ++c)
                    w.writeValue(r + 1, c, grid.rows.at(r).at(c));
            return w.close();
        }));
        // A new iterator for each timing, so no build reuses a layout made before it.
        auto build = [&](const QString &templ) {
            TContainerIterator it;
            it.FTitle = QStringLiteral("采购入库单");
            it.FTemplateFile = templ;
            it.FStartRow = 5;
            it.FHeaderRows = TContainerIterator::ArrangeHeader(header);
            it.FGrid = grid;
            return it;
        };
        exported.add(timed([&] {
            TContainerIterator it = build({});
            return it.Build() && it.SaveAs(dir.filePath(QStringLiteral("document.xlsx")));
        }));
        withTemplate.add(timed([&] {
            TContainerIterator it = build(templateFile);
            return it.Build() && it.SaveAs(dir.filePath(QStringLiteral("document-template.xlsx")));
        }));
        // Builds the layout again and prints its sheet, so the PDF time includes the layout.
        pdf.add(timed([&] {
            TContainerIterator it = build({});
            return it.Build() &&
                   SheetPrinter(it.sheet()).printToPdf(dir.filePath(QStringLiteral("document.pdf")));
        }));
    }
    std::printf("export of a %d-line document, %d runs (first / best, ms)\n", lines, runs);
    std::printf("  plain workbook writer, same cells : %8.1f / %8.1f\n", plain.first, plain.best);
    // The ratio is best over best. The goal here is judged on the first run alone.
    std::printf("  report writer, new workbook       : %8.1f / %8.1f   ratio %.2f   goal < 3000 ms: %s\n",
                exported.first, exported.best, exported.best / plain.best,
                exported.first < 3000 ? "met" : "MISSED");
    std::printf("  report writer, into a template    : %8.1f / %8.1f   ratio %.2f   goal < 3000 ms: %s\n",
                withTemplate.first, withTemplate.best, withTemplate.best / plain.best,
                withTemplate.first < 3000 ? "met" : "MISSED");
    std::printf("  same layout printed to PDF        : %8.1f / %8.1f\n", pdf.first, pdf.best);
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// An item workbook in the import's layout: the captions of the columns, then rows.
bool writeItems(const QString &file, int rows)
{
    // The first row holds the eight captions, written with the flag set to true. The sheet
    // therefore has rows + 1 rows, which the reader checks.
    zq::office::XlsxWriter w(file, QStringLiteral("货品资料"));
    const char *titles[] = {"货品编号", "品名", "规格", "单位", "最近进价", "最低库存", "最高库存", "条码"};
    for (int c = 0; c < 8; ++c)
        w.writeText(0, c, QString::fromUtf8(titles[c]), true);
    for (int r = 1; r <= rows; ++r) {
        w.writeText(r, 0, QStringLiteral("I%1").arg(r, 6, 10, QLatin1Char('0')));
        // Every name carries a single quote and a semicolon.
        w.writeText(r, 1, QStringLiteral("货品 %1 号 '特殊'; 名称").arg(r));
        w.writeText(r, 2, QStringLiteral("%1×%2mm").arg(r % 90 + 10).arg(r % 7 + 1));
        w.writeText(r, 3, QStringLiteral("个"));
        w.writeNumber(r, 4, 1.25 * (r % 400 + 1), QStringLiteral("0.00"));
        w.writeNumber(r, 5, r % 50);
        w.writeNumber(r, 6, 500 + r % 500);
        // A barcode is 69 plus the row padded to eleven digits; row 1 gives 6900000000001.
        w.writeText(r, 7, QStringLiteral("69%1").arg(r, 11, 10, QLatin1Char('0')));
    }
    return w.close();
}

// Returns 2 when writing, reading or importing fails, 1 when the best import misses 3 s, and 0
// otherwise.
int benchImport(quint16 port, const QString &folder, int rows, int rounds)
{
    const QString file = folder + QStringLiteral("/items.xlsx");
    QElapsedTimer t;
    t.start();
    if (!writeItems(file, rows)) {
        std::fprintf(stderr, "could not write the workbook\n");
        return 2;
    }
    std::printf("bench_office import: a %d-row item workbook (written in %.2f s) into the item table\n", rows,
                seconds(t));

    zq::session::TData data;
    data.connectServer(QStringLiteral("127.0.0.1"), port);
    data.cn().call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
    data.cn().call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
    // Messages are set to scripted; on a failed import the last message's text is printed.
    zq::widgets::MessageService::instance().setScripted(true);

    std::printf("%-6s %10s %10s %8s\n", "round", "read s", "import s", "ratio");
    double firstRead = 0, firstImport = 0, bestRead = 1e9, bestImport = 1e9;
    bool ok = true;
    for (int round = 1; round <= rounds; ++round) {
        t.restart();
        zq::office::SpreadsheetReader reader;
        // One caption row plus the data rows; any other count stops the bench.
        if (!reader.open(file) || reader.rowCount() != rows + 1) {
            std::fprintf(stderr, "reading failed: %s\n", qPrintable(reader.error()));
            return 2;
        }
        const double read = seconds(t);

        t.restart();
        // The mapping is loaded before the source is opened and imported, the order the calls take
        // here.
        zq::masterdata::TranExcelPart part(QStringLiteral("vtx"), QStringLiteral("hp"), true);
        part.LoadMapping();
        bool done = false;
        try {
            // An exception is caught and reported, and done stays false, so the row check below
            // fails the round.
            done = part.OpenSource(file) && part.ImportData();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "import failed: %s\n", e.what());
        }
        const double imported = seconds(t);
        // Counts HP through the session. The count must equal the workbook's rows, which shows the
        // batch replaced the item table.
        const qint64 count = data.cn()
                                 .open(QStringLiteral("pTmp"), QStringLiteral("select count(*) from HP"))
                                 .rows.value(0)
                                 .value(0)
                                 .toLongLong();
        if (!done || count != rows) {
            std::fprintf(stderr, "the import did not replace the items (%lld rows): %s\n", count,
                         qPrintable(zq::widgets::MessageService::instance().last().text));
            return 2;
        }
        std::printf("%-6d %10.3f %10.3f %8.2f\n", round, read, imported, imported / read);
        if (round == 1) {
            firstRead = read;
            firstImport = imported;
        }
        bestRead = std::min(bestRead, read);
        bestImport = std::min(bestImport, imported);
    }
    std::printf("first run: read %.3f s, import %.3f s, ratio %.2f\n", firstRead, firstImport,
                firstImport / firstRead);
    std::printf("best run:  read %.3f s, import %.3f s, ratio %.2f (goal: import < 3 s)\n", bestRead,
                bestImport, bestImport / bestRead);
    // Unlike the export, the import goal is judged on the best round only, and it decides the exit
    // code.
    ok = bestImport < 3.0;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Keeps a platform given in the environment and falls back to offscreen otherwise.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Each argument is floored at 1, and a missing one takes its default.
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int importRows = argc > 3 ? std::max(1, atoi(argv[3])) : 20000;
    exportHalf(lines, runs);

    QStandardPaths::setTestModeEnabled(true); // the import's record goes to the test folders
    QTemporaryDir served, work;
    BenchServer server;
    // The server gets its own temporary folder and the --demo argument; the workbook is written to
    // a second folder.
    if (!server.start(served.path(), {QStringLiteral("--demo")}))
        return 2;
    std::printf("\n");
    // The export figures are only printed; the exit code comes from the import alone.
    return benchImport(server.port, work.path(), importRows, runs);
}
