// Spreadsheet work of the client, timed: the item import of a 20,000-row workbook through the
// import window's part and the server (read, check, one batch that replaces the item table),
// beside just reading the same workbook in the process. Goal: the import under 3 s.
#include "benchserver.h"
#include "client/data/data.h"
#include "client/masterdata/tranexcelpart.h"
#include "platform/office/spreadsheetreader.h"
#include "platform/office/xlsxwriter.h"
#include "platform/widgets/messageservice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace
{

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// An item workbook in the import's layout: the captions of the columns, then rows.
bool writeItems(const QString &file, int rows)
{
    zq::office::XlsxWriter w(file, QStringLiteral("货品资料"));
    const char *titles[] = {"货品编号", "品名", "规格", "单位", "最近进价", "最低库存", "最高库存", "条码"};
    for (int c = 0; c < 8; ++c)
        w.writeText(0, c, QString::fromUtf8(titles[c]), true);
    for (int r = 1; r <= rows; ++r) {
        w.writeText(r, 0, QStringLiteral("I%1").arg(r, 6, 10, QLatin1Char('0')));
        w.writeText(r, 1, QStringLiteral("货品 %1 号 '特殊'; 名称").arg(r));
        w.writeText(r, 2, QStringLiteral("%1×%2mm").arg(r % 90 + 10).arg(r % 7 + 1));
        w.writeText(r, 3, QStringLiteral("个"));
        w.writeNumber(r, 4, 1.25 * (r % 400 + 1), QStringLiteral("0.00"));
        w.writeNumber(r, 5, r % 50);
        w.writeNumber(r, 6, 500 + r % 500);
        w.writeText(r, 7, QStringLiteral("69%1").arg(r, 11, 10, QLatin1Char('0')));
    }
    return w.close();
}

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
    zq::widgets::MessageService::instance().setScripted(true);

    std::printf("%-6s %10s %10s %8s\n", "round", "read s", "import s", "ratio");
    double firstRead = 0, firstImport = 0, bestRead = 1e9, bestImport = 1e9;
    bool ok = true;
    for (int round = 1; round <= rounds; ++round) {
        t.restart();
        zq::office::SpreadsheetReader reader;
        if (!reader.open(file) || reader.rowCount() != rows + 1) {
            std::fprintf(stderr, "reading failed: %s\n", qPrintable(reader.error()));
            return 2;
        }
        const double read = seconds(t);

        t.restart();
        zq::masterdata::TranExcelPart part(QStringLiteral("vtx"), QStringLiteral("hp"), true);
        part.LoadMapping();
        bool done = false;
        try {
            done = part.OpenSource(file) && part.ImportData();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "import failed: %s\n", e.what());
        }
        const double imported = seconds(t);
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
    ok = bestImport < 3.0;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // the import's record goes to the test folders
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir served, work;
    BenchServer server;
    if (!server.start(served.path(), {QStringLiteral("--demo")}))
        return 2;
    return benchImport(server.port, work.path(), rows, rounds);
}
