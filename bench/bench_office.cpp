// Workbooks in the client's process.
// Export: a document of 10,000 lines (ten columns, two-level titles, totals) laid out by the
// report writer and saved as .xlsx, new and into a template with rows below the output; beside
// it the time to just write the same cells with the plain workbook writer, and the ratio. Also
// the time to print the same layout to PDF. Goal: the export under 3 s.
// Prints the first and the best of several runs; checks nothing beyond the calls' results.
// Usage: bench_office [lines, default 10000] [runs, default 3]
#include "platform/office/containeriterator.h"
#include "platform/office/sheetprinter.h"
#include "platform/office/sheetxlsx.h"
#include "platform/office/xlsxwriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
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
    g.footer = {QStringLiteral("合计"), {}, {}, {}, {}, {}, {}, {}, {}, total};
    return g;
}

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

void exportHalf(int lines, int runs)
{
    QTemporaryDir dir;
    const ReportGrid grid = documentLines(lines);
    const QList<TCell> header = {{0, 0, QStringLiteral("供应商"), true},
                                 {1, 0, QStringLiteral("杭州恒达"), false},
                                 {0, 1, QStringLiteral("仓库"), true},
                                 {1, 1, QStringLiteral("原料库"), false}};
    const QString templateFile = dir.filePath(QStringLiteral("template.xlsx"));
    {
        SheetModel t;
        t.setValue(0, 0, QStringLiteral("公司抬头"));
        t.merge(CellRange{0, 0, 0, 9});
        for (int r = 6; r < 30; ++r)
            t.setValue(r, 0, QStringLiteral("模板下方 %1").arg(r));
        saveSheetXlsx(t, templateFile);
    }
    Figure plain, exported, withTemplate, pdf;
    for (int run = 0; run < runs; ++run) {
        plain.add(timed([&] {
            XlsxWriter w(dir.filePath(QStringLiteral("plain.xlsx")));
            for (int c = 0; c < grid.columns.size(); ++c)
                w.writeText(0, c, grid.columns.at(c).caption);
            for (int r = 0; r < grid.rows.size(); ++r)
                for (int c = 0; c < grid.columns.size(); ++c)
                    w.writeValue(r + 1, c, grid.rows.at(r).at(c));
            return w.close();
        }));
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
        pdf.add(timed([&] {
            TContainerIterator it = build({});
            return it.Build() &&
                   SheetPrinter(it.sheet()).printToPdf(dir.filePath(QStringLiteral("document.pdf")));
        }));
    }
    std::printf("export of a %d-line document, %d runs (first / best, ms)\n", lines, runs);
    std::printf("  plain workbook writer, same cells : %8.1f / %8.1f\n", plain.first, plain.best);
    std::printf("  report writer, new workbook       : %8.1f / %8.1f   ratio %.2f   goal < 3000 ms: %s\n",
                exported.first, exported.best, exported.best / plain.best,
                exported.first < 3000 ? "met" : "MISSED");
    std::printf("  report writer, into a template    : %8.1f / %8.1f   ratio %.2f   goal < 3000 ms: %s\n",
                withTemplate.first, withTemplate.best, withTemplate.best / plain.best,
                withTemplate.first < 3000 ? "met" : "MISSED");
    std::printf("  same layout printed to PDF        : %8.1f / %8.1f\n", pdf.first, pdf.best);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    exportHalf(lines, runs);
    return 0;
}
