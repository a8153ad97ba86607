// The account ledgers over 1,000,000 receivable documents (deliveries, returns and receipts of
// 2,000 customers): the receivable summary run through a real server by the report's own code,
// every row read, beside the same query text read in-process with the SQLite C API (first run and
// best of three); the first packet of the receivable detail of the menu (rows arrive 50 a packet)
// and of one customer's ledger list; and the plans SQLite chooses.

#include "bench/benchserver.h"
#include "client/data/data.h"
#include "client/data/global.h"
#include "client/reports/frmbbyskmx.h"
#include "client/reports/frmrptyskzb.h"
#include "client/reports/frmyskmx.h"
#include "platform/dataset/clientdataset.h"
#include "server/service/datafolder.h"
#include "server/storage/connection.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace
{

// Default number of receivable documents; a first argument sets another count, but never fewer
// than 10,000.
int kDocuments = 1000000;
constexpr int kCustomers = 2000;
constexpr int kRuns = 3;
// Each document is dated i % 900 days after this day, so the documents spread over 900 consecutive
// days.
const QDate kFirstDay(2024, 1, 1);

// Empties the customer, account and three document tables, then writes customers, five accounts
// and the documents in one transaction. After the commit it runs ANALYZE, so the plans printed
// later rest on statistics of the filled rows.
void fill(const QString &dbPath)
{
    zq::storage::Connection c(dbPath);
    c.begin(true);
    for (const char *table : {"KH", "XSKDZB", "XSTHZB", "XSSKZB", "ZH"})
        c.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    zq::storage::Statement kh = c.prepare(QStringLiteral("INSERT INTO KH (ID, BH, MC) VALUES (?, ?, ?)"));
    for (int id = 1; id <= kCustomers; ++id) {
        // Customer codes are (id * 7919) % 100003 padded to six digits, so code order differs from
        // ID order; id 1 gives K007919.
        kh.bindAll({id, QStringLiteral("K%1").arg((id * 7919) % 100003, 6, 10, QLatin1Char('0')),
                    QStringLiteral("客户%1").arg(id)});
        kh.step();
        kh.reset();
    }
    // Five accounts, each with an opening amount of 1000; documents cycle through them with 1 + i
    // % 5.
    for (int id = 1; id <= 5; ++id)
        c.exec(QStringLiteral("INSERT INTO ZH (ID, MC, QCJE) VALUES (%1, '帐户%1', 1000)").arg(id));
    // Six deliveries, one return and three receipts in ten documents.
    zq::storage::Statement out = c.prepare(QStringLiteral(
        "INSERT INTO XSKDZB (ID, DJBH, RQ, JE, XSJE, KHID, ZHID, uFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    zq::storage::Statement back = c.prepare(QStringLiteral(
        "INSERT INTO XSTHZB (ID, DJBH, RQ, JE, XSJE, KHID, ZHID, uFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    zq::storage::Statement in =
        c.prepare(QStringLiteral("INSERT INTO XSSKZB (ID, DJBH, RQ, JE, FKJE, YFJE, KHID, ZHID, uFlag) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Customer is 1 + (i * 7919) % 2000, which scatters consecutive documents over the customers;
    // i = 1 gives customer 1920. Amounts run from 10 up to 10 + 996 * 1.25 = 1255. One document in
    // twenty gets uFlag 0.
    for (int i = 0; i < kDocuments; ++i) {
        const QString day = kFirstDay.addDays(i % 900).toString(Qt::ISODate);
        const int customer = 1 + (i * 7919) % kCustomers;
        const int flag = i % 20 == 0 ? 0 : 1;
        const double je = 10 + (i % 997) * 1.25;
        const int kind = i % 10;
        const int account = 1 + i % 5;
        if (kind < 6) {
            // A delivery's number is XS plus the ten-digit index. XSJE is half the amount on every
            // third index and 0 otherwise.
            out.bindAll({i + 1, QStringLiteral("XS%1").arg(i, 10, 10, QLatin1Char('0')), day, je,
                         i % 3 == 0 ? je / 2 : 0.0, customer, account, flag});
            out.step();
            out.reset();
        } else if (kind == 6) {
            // A return carries a quarter of the base amount, with XSJE 0.
            back.bindAll({i + 1, QStringLiteral("XT%1").arg(i, 10, 10, QLatin1Char('0')), day, je / 4, 0.0,
                          customer, account, flag});
            back.step();
            back.reset();
        } else {
            // A receipt puts the same amount into JE, FKJE and YFJE.
            in.bindAll({i + 1, QStringLiteral("XK%1").arg(i, 10, 10, QLatin1Char('0')), day, je, je, je,
                        customer, account, flag});
            in.step();
            in.reset();
        }
    }
    c.commit();
    // Runs after the commit, so the statistics cover every inserted row.
    c.exec(QStringLiteral("ANALYZE"));
}

// The static timer starts on the first call, so each stage line shows milliseconds since the first
// stage began.
void stage(const char *what)
{
    static QElapsedTimer since;
    if (!since.isValid())
        since.start();
    std::fprintf(stderr, "[%8.0f ms] %s\n", double(since.nsecsElapsed()) / 1e6, what);
}

double timed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Run 0 sets both fields; later runs can only lower best. For example, runs of 120, 95 and 101 ms
// give first 120 and best 95.
struct Figure {
    double first = 0;
    double best = 0;
    void add(int run, double ms)
    {
        if (run == 0)
            first = best = ms;
        best = std::min(best, ms);
    }
};

// Binds the report's values by position, with SQLite numbering from 1. Dates go in as ISO text,
// the same form fill writes into RQ. Int and LongLong go in as int64, and every other type goes in
// as its string form. SQLITE_TRANSIENT makes SQLite copy the bytes, because each QByteArray ends
// with its branch.
void bind(sqlite3_stmt *st, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        if (v.typeId() == QMetaType::QDate) {
            const QByteArray text = v.toDate().toString(Qt::ISODate).toUtf8();
            sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        } else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
}

// Jet's nz(x, v) as the server's connections have it.
void nz(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Returns the first argument when it is not NULL, otherwise the second. With a single NULL
    // argument it returns empty text.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// The report's own query text and values, read with the SQLite C API, every value touched
// (firstRows > 0: only that many rows).
double readRaw(const QString &dbPath, const zq::reports::SqlQuery &q, qint64 *rows, bool plan = false,
               int firstRows = 0)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Maps up to 256 MiB (268435456 bytes) of the file, as the server's reads do.
    sqlite3_exec(db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    // Registers nz with a variable argument count on this connection; without it, a report text
    // that calls nz would fail to prepare.
    sqlite3_create_function(db, "nz", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nz, nullptr, nullptr);
    // In plan mode the text is prefixed with EXPLAIN QUERY PLAN. Each result row is then one plan
    // step, and column 3 holds its detail text, which is printed instead of summed.
    const QByteArray sql = ((plan ? QStringLiteral("EXPLAIN QUERY PLAN ") : QString()) + q.text).toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw query refused: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return -1;
    }
    bind(st, q.params);
    *rows = 0;
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++*rows;
        if (plan) {
            std::printf("    plan: %s\n", reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
            continue;
        }
        // Reads every column of every row as a double, so all values are fetched, not just stepped
        // over.
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            sum += sqlite3_column_double(st, i);
        // With firstRows set (50 below), reading stops at that row, to match the server's first
        // packet.
        if (firstRows > 0 && *rows >= firstRows)
            break;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Storing the sum in a volatile static gives the reads a visible effect, so they are kept.
    static volatile double sink = 0;
    sink = sink + sum;
    return double(t.nsecsElapsed()) / 1e6;
}

// Calling BuildQuery through this subclass yields the report's own query text and values. The raw
// read therefore runs exactly what the report runs.
template <class Base> class Exposed : public Base
{
public:
    zq::reports::SqlQuery query() { return this->BuildQuery(); }
};

// The ratio divides by the raw best, floored at 0.001 ms. A goal counts as met only when both the
// first run and the best are under it.
void print(const char *what, const Figure &f, const Figure *raw = nullptr, double goal = 0)
{
    std::printf("  %-40s first %8.1f ms  best %8.1f ms", what, f.first, f.best);
    if (raw)
        std::printf("  (%.2f x raw)", f.best / std::max(raw->best, 0.001));
    if (goal > 0)
        std::printf("  goal < %.0f ms: %s", goal, f.first < goal && f.best < goal ? "met" : "MISSED");
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen platform, so the QApplication needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        kDocuments = std::max(10000, std::atoi(argv[1]));
    QTemporaryDir tmp;
    const QString dataDir = tmp.path() + QStringLiteral("/data");
    zq::service::DataFolder folder(dataDir);
    folder.ensure();
    // The benchmark fills the database of account set 001; fill empties its tables before writing.
    folder.ensureDemoAccount();
    const QString dbPath = folder.accountDbPath(QStringLiteral("001"));
    stage("filling");
    const double fillMs = timed([&] { fill(dbPath); });
    std::printf("benchmark account set: %d customers, %d receivable documents; filled in %.0f ms\n",
                kCustomers, kDocuments, fillMs);

    BenchServer server;
    if (!server.start(dataDir))
        return 1;
    try {
        zq::session::TData data;
        data.connectServer(QStringLiteral("127.0.0.1"), server.port);
        // Opens account set 001 and logs in as SYS with an empty password; the reports below run
        // through this session.
        data.cn().call(QStringLiteral("ConnectAct"),
                       {QString(), QStringLiteral("001"), QString(), QString()});
        data.cn().call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
        zq::session::TGlobal global;
        // Company settings are loaded before any report is built.
        global.rights().LoadCompanySettings();
        const QDate from(2025, 1, 1);
        const QDate to(2025, 3, 31);

        {
            stage("receivable summary");
            Exposed<zq::reports::TFrmRptYskZb> report;
            report.FromDate = from;
            report.ToDate = to;
            const zq::reports::SqlQuery q = report.query();
            qint64 rawRows = 0;
            readRaw(dbPath, q, &rawRows); // warm the page cache
            Figure raw, all;
            int rows = 0;
            for (int run = 0; run < kRuns; ++run) {
                raw.add(run, readRaw(dbPath, q, &rawRows));
                // Run followed by fetchAll pulls every row across the server, which matches the
                // raw read of all rows.
                all.add(run, timed([&] {
                            report.Run();
                            report.dataSet().fetchAll();
                        }));
                // recordCount after fetchAll is the full row count, which is printed beside the
                // raw count.
                rows = report.dataSet().recordCount();
            }
            std::printf("receivable summary (应收款总帐), %s..%s: %d rows (raw %lld)\n",
                        qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)), rows,
                        static_cast<long long>(rawRows));
            print("raw SQLite, in process", raw);
            print("through the server, every row", all, &raw, 1000);
            // Prints the plan SQLite picks for the same text, without timing.
            readRaw(dbPath, q, &rawRows, true);
        }
        {
            stage("receivable detail");
            Exposed<zq::reports::TFrmYskMx> report;
            report.FromDate = from;
            report.ToDate = to;
            const zq::reports::SqlQuery q = report.query();
            qint64 rawRows = 0;
            Figure rawFirst, first;
            for (int run = 0; run < kRuns; ++run) {
                // The raw side stops after 50 rows, to compare with a Run that brings only the
                // first packet.
                rawFirst.add(run, readRaw(dbPath, q, &rawRows, false, 50));
                first.add(run, timed([&] { report.Run(); }));
            }
            std::printf("receivable detail (应收款明细帐) up to %s: first packet of %d rows\n",
                        qPrintable(to.toString(Qt::ISODate)), report.dataSet().recordCount());
            print("raw SQLite, first 50 rows", rawFirst);
            print("through the server, first packet", first, &rawFirst, 300);
            Figure all;
            // Times a single fetchAll after the last run, reading the rows left after the first
            // packet.
            all.add(0, timed([&] { report.dataSet().fetchAll(); }));
            std::printf("  %-40s %8.1f ms for %d rows\n", "the rest, read to the end", all.first,
                        report.dataSet().recordCount());
            readRaw(dbPath, q, &rawRows, true);
        }
        {
            stage("one customer's ledger");
            Figure open;
            int rows = 0;
            double closing = 0;
            for (int run = 0; run < kRuns; ++run) {
                // Each run builds a new list, so no run reuses another run's rows.
                zq::reports::TfrmBbYskMx list;
                list.FID = 1;
                list.FromDate = QDate(2024, 1, 1);
                list.ToDate = QDate(2026, 12, 31);
                open.add(run, timed([&] { list.Open(); }));
                rows = list.dataSet().recordCount();
                // Closing is read after Open, from the balances computed while the list was
                // opened.
                closing = list.Closing();
            }
            std::printf(
                "one customer's ledger list (opening, every row, running balances): %d rows, closing %.2f\n",
                rows, closing);
            // No raw figure here, so only the times and the 300 ms goal are printed.
            print("through the server", open, nullptr, 300);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
