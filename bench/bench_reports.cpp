// The stock summary, the customer sales summary and the gross-profit summary over a generated
// account set (10,000 items, 2,000 customers, 200,000 sales documents with 1,000,000 lines, a
// 1,000,000-row ledger): each run through a real server by the report's own code (query,
// 50-row packets, then every row read), beside the same query text read in-process with the
// SQLite C API (first run and best of three), the first packet alone, and the plan SQLite
// chooses.

#include "bench/benchserver.h"
#include "client/data/data.h"
#include "client/data/global.h"
#include "client/reports/frmrptckkchz.h"
#include "client/reports/frmrptxshz.h"
#include "client/reports/frmrptxsmlhz.h"
#include "platform/dataset/clientdataset.h"
#include "server/service/datafolder.h"
#include "server/storage/connection.h"
#include "server/storage/jetfunctions.h"
#include "server/storage/jettranslator.h"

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

// Item keys run from 1 to kItems, and ledger and sales lines pick items modulo this count, so
// every HPID they write exists in HP.
int kItems = 10000;
// The ledger row count that fill writes; main raises it from argv[1] before filling, and never
// sets it below 10,000.
int kRows = 1000000;
constexpr int kCustomers = 2000;
constexpr int kDocuments = 200000;
constexpr int kLinesPerDocument = 5;
constexpr int kRuns = 3;
// Day 0 of the generated data. Ledger rows and documents cycle over 900 days from here, up to
// mid-2026, so the 2025 quarter and year cases fall inside the data.
const QDate kFirstDay(2024, 1, 1);

// Customers in 20 regions (every tenth without one), and sales documents over 900 days: one in
// twenty a return, the rest deliveries, five lines each, all audited.
void fillSales(zq::storage::Connection &c)
{
    // Clears customers, regions and both document tables with their lines before the fixed keys
    // below are inserted.
    for (const char *table : {"KH", "DQ", "XSKDZB", "XSKD", "XSTHZB", "XSTH"})
        c.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // Sets every item's JJ to 1 + ID % 90, the same formula the sales lines below use for CBDJ, so
    // a line's cost equals its item's JJ.
    c.exec(QStringLiteral("UPDATE HP SET JJ = 1 + ID % 90"));
    zq::storage::Statement dq = c.prepare(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (?, ?)"));
    for (int id = 1; id <= 20; ++id) {
        dq.bindAll({id, QStringLiteral("地区%1").arg(id)});
        dq.step();
        dq.reset();
    }
    zq::storage::Statement kh =
        c.prepare(QStringLiteral("INSERT INTO KH (ID, BH, MC, DQID) VALUES (?, ?, ?, ?)"));
    for (int id = 1; id <= kCustomers; ++id) {
        // Customer 7 gets BH KH00007 and region 8; customers 10, 20, 30 and so on get a null DQID
        // and so have no region.
        kh.bindAll({id, QStringLiteral("KH%1").arg(id, 5, 10, QLatin1Char('0')),
                    QStringLiteral("客户%1").arg((id * 7919) % 9973),
                    id % 10 == 0 ? QVariant() : QVariant(1 + id % 20)});
        kh.step();
        kh.reset();
    }
    // Two passes over the same document numbers: deliveries go to XSKDZB/XSKD with XSLX, returns
    // go to XSTHZB/XSTH with THLX, and both statement texts are built from the names.
    for (const bool returns : {false, true}) {
        const QString master = returns ? QStringLiteral("XSTHZB") : QStringLiteral("XSKDZB");
        const QString lines = returns ? QStringLiteral("XSTH") : QStringLiteral("XSKD");
        const QString kindColumn = returns ? QStringLiteral("THLX") : QStringLiteral("XSLX");
        zq::storage::Statement m =
            c.prepare(QStringLiteral("INSERT INTO %1 (ID, DJBH, RQ, KHID, CKID, %2, uFlag, CZY, YWY) VALUES "
                                     "(?, ?, ?, ?, ?, ?, 1, 'SYS', '业务员')")
                          .arg(master, kindColumn));
        zq::storage::Statement d =
            c.prepare(QStringLiteral("INSERT INTO %1 (ZBID, HH, RQ, DJBH, HPID, SL, DJ, CBDJ, NSL, CKID) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(lines));
        for (int i = 0; i < kDocuments; ++i) {
            // Document i belongs to the return pass when i % 20 == 0 and to the delivery pass
            // otherwise, so each i is written once: 10,000 returns and 190,000 deliveries.
            if ((i % 20 == 0) != returns)
                continue;
            const QDate day = kFirstDay.addDays(i % 900);
            // Document 5 falls on 2024-01-06 and is numbered XS202401000005; document 20 is a
            // return on 2024-01-21 numbered XT202401000020.
            const QString number = QStringLiteral("%1%2%3")
                                       .arg(returns ? QStringLiteral("XT") : QStringLiteral("XS"))
                                       .arg(day.toString(QStringLiteral("yyyyMM")))
                                       .arg(i, 6, 10, QLatin1Char('0'));
            // Key i + 1 is unique across both master tables because each i is written in one pass
            // only; the lines refer back to it through ZBID.
            const qint64 key = i + 1;
            const QString date = day.toString(Qt::ISODate);
            // The customer is 1 + (i * 31) % 2000, the warehouse is 1 + i % 5, and the kind
            // alternates between 1 and 2.
            m.bindAll({key, number, date, 1 + (i * 31) % kCustomers, 1 + i % 5, 1 + i % 2});
            m.step();
            m.reset();
            for (int h = 1; h <= kLinesPerDocument; ++h) {
                // For i = 0 and h = 1 the item is 1 + 7919 % 10000 = 7920. Its quantity is 1 + 1 %
                // 10 = 2, its price is 5 + (7920 % 300) / 4.0 = 35, its cost is 1 + 7920 % 90 = 1,
                // and its NSL is 17 because h % 3 != 0.
                const int item = 1 + (i * 13 + h * 7919) % kItems;
                d.bindAll({key, h, date, number, item, 1 + (i + h) % 10, 5 + (item % 300) / 4.0,
                           1 + item % 90, h % 3 == 0 ? 0 : 17, 1 + i % 5});
                d.step();
                d.reset();
            }
        }
    }
}

// Every write, including fillSales, happens between the begin here and the commit at the end.
void fill(const QString &dbPath)
{
    zq::storage::Connection c(dbPath);
    c.begin(true);
    // Empties items, categories, the ledger and warehouses so that the keys below start at 1
    // without clashes.
    for (const char *table : {"HP", "Pub_ItemType", "Inv_Itemlist", "CK"})
        c.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    zq::storage::Statement type = c.prepare(
        QStringLiteral("INSERT INTO Pub_ItemType (ItemType, TypeName, ParentCode) VALUES (?, ?, 0)"));
    // Creates 100 categories named 类别001 to 类别100. Items take category 1 + id % 100, so 类别007
    // holds the 100 items with id % 100 == 6.
    for (int key = 1; key <= 100; ++key) {
        type.bindAll({key, QStringLiteral("类别%1").arg(key, 3, 10, QLatin1Char('0'))});
        type.step();
        type.reset();
    }
    zq::storage::Statement ck = c.prepare(QStringLiteral("INSERT INTO CK (ID, XH, MC) VALUES (?, ?, ?)"));
    for (int id = 1; id <= 5; ++id) {
        ck.bindAll({id, id, QStringLiteral("仓库%1").arg(id)});
        ck.step();
        ck.reset();
    }
    zq::storage::Statement item =
        c.prepare(QStringLiteral("INSERT INTO HP (ID, BH, HPLBID, PM, GG, DW) VALUES (?, ?, ?, ?, ?, '个')"));
    for (int id = 1; id <= kItems; ++id) {
        // Item 1 gets BH HP000001, category 2 and spec 规格1.
        item.bindAll({id, QStringLiteral("HP%1").arg(id, 6, 10, QLatin1Char('0')), 1 + id % 100,
                      QStringLiteral("货品%1号").arg((id * 7919) % 99991),
                      QStringLiteral("规格%1").arg(id % 30)});
        item.step();
        item.reset();
    }
    zq::storage::Statement row = c.prepare(QStringLiteral(
        "INSERT INTO Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CustVendID, CKID)"
        " VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, 1, ?)"));
    // One ledger row in three is outgoing, with BillType XS and Flag -1. For example i = 3 is
    // outgoing, with item 3758, SL 4, DJ 1.3, JE 5.2, warehouse 4 and day 2024-01-04.
    for (int i = 0; i < kRows; ++i) {
        const bool out = i % 3 == 0;
        const double sl = 1 + i % 20;
        const double dj = 1 + (i % 500) / 10.0;
        row.bindAll({kFirstDay.addDays(i % 900).toString(Qt::ISODate),
                     out ? QStringLiteral("XS") : QStringLiteral("CS"), out ? -1 : 1,
                     QStringLiteral("%1%2").arg(out ? "XS" : "CS").arg(i, 10, 10, QLatin1Char('0')),
                     1 + (i * 7919) % kItems, sl, dj, sl * dj, 1 + i % 5});
        row.step();
        row.reset();
    }
    // The sales data follows the items because its UPDATE of HP.JJ works on the rows inserted
    // above.
    fillSales(c);
    c.commit();
}

void stage(const char *what)
{
    // The static timer starts on the first call, so every printed time counts from the "filling"
    // stage.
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

// first keeps run 0's time, and best starts there and keeps the minimum; runs of 120, 80 and 95 ms
// give first 120 and best 80.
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

// Binds parameters by 1-based position: a QDate as ISO text, Int and LongLong as 64-bit integers,
// and anything else as the UTF-8 of its string form. SQLITE_TRANSIENT makes SQLite copy each text,
// which is needed because the QByteArray is destroyed at the end of its branch.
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

// The report's own query text and values, read with the SQLite C API, every value touched.
double readRaw(const QString &dbPath, const zq::reports::SqlQuery &q, qint64 *rows, bool plan = false)
{
    // The returned time covers opening the file, registering the functions and preparing the
    // statement, not only the stepping.
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Lets SQLite memory-map up to 268435456 bytes (256 MiB) of the database.
    sqlite3_exec(db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    // The text the server would run: translated, with the same functions on the connection.
    zq::storage::registerJetFunctions(db);
    // With plan set, the same text is prefixed with EXPLAIN QUERY PLAN, so each row returned is a
    // plan step rather than a result row.
    const QByteArray sql =
        ((plan ? QStringLiteral("EXPLAIN QUERY PLAN ") : QString()) + zq::storage::translateJet(q.text))
            .toUtf8();
    sqlite3_stmt *st = nullptr;
    // When the statement is refused, -1 is returned and *rows keeps its old value.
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
            // Column 3 of EXPLAIN QUERY PLAN output holds the detail text of each step.
            std::printf("    plan: %s\n", reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
            continue;
        }
        // Reading every column as a double makes SQLite produce and convert each value, so the
        // timing covers the whole result.
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            sum += sqlite3_column_double(st, i);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    static volatile double sink = 0;
    sink = sink + sum; // the values are read, not optimised away
    return double(t.nsecsElapsed()) / 1e6;
}

// A report with its query open to the benchmark.
template <class Report> class Exposed : public Report
{
public:
    // Because the reports are created as Exposed types, the benchmark can call BuildQuery through
    // this method, and the dynamic_casts in main can find them.
    zq::reports::SqlQuery query() { return this->BuildQuery(); }
};

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QApplication and the report forms start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        kRows = std::max(10000, std::atoi(argv[1]));
    QTemporaryDir tmp;
    const QString dataDir = tmp.path() + QStringLiteral("/data");
    zq::service::DataFolder folder(dataDir);
    folder.ensure();
    folder.ensureDemoAccount();
    // fill writes directly into this account file, before any server has it open.
    const QString dbPath = folder.accountDbPath(QStringLiteral("001"));
    stage("filling");
    const double fillMs = timed([&] { fill(dbPath); });
    std::printf("benchmark account set: %d items, %d customers, %d sales documents with %d lines,"
                " %d ledger rows; filled in %.0f ms\n",
                kItems, kCustomers, kDocuments, kDocuments * kLinesPerDocument, kRows, fillMs);

    BenchServer server;
    // The server starts on the same data folder only after fill has committed.
    if (!server.start(dataDir))
        return 1;
    try {
        zq::session::TData data;
        data.connectServer(QStringLiteral("127.0.0.1"), server.port);
        // Opens account 001 and signs in as SYS before any report is created.
        data.cn().call(QStringLiteral("ConnectAct"),
                       {QString(), QStringLiteral("001"), QString(), QString()});
        data.cn().call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
        zq::session::TGlobal global;
        global.rights().LoadCompanySettings();

        struct Case {
            const char *name;
            std::function<std::unique_ptr<zq::reports::TFrmRptModal>()> make;
            QString category;
            QDate from;
            QDate to;
        };
        using zq::reports::TFrmRptModal;
        const auto stock = [] {
            return std::unique_ptr<TFrmRptModal>(new Exposed<zq::reports::TFrmRPTCkkcHz>);
        };
        const auto sales = [] {
            return std::unique_ptr<TFrmRptModal>(new Exposed<zq::reports::TFrmRptXSHZ>);
        };
        const auto margin = [] {
            return std::unique_ptr<TFrmRptModal>(new Exposed<zq::reports::TFrmRptXSMLHZ>);
        };
        const QDate q1(2025, 1, 1);
        const QDate q1End(2025, 3, 31);
        // The quarter cases and the category case cover 2025-01-01 to 2025-03-31, while the year
        // cases widen the range for the two sales summaries.
        const QList<Case> cases = {
            {"stock summary, all items", stock, {}, q1, q1End},
            {"stock summary, one category", stock, QStringLiteral("类别007"), q1, q1End},
            {"customer sales summary, a quarter", sales, {}, q1, q1End},
            {"customer sales summary, a year", sales, {}, QDate(2025, 1, 1), QDate(2025, 12, 31)},
            {"gross-profit summary, a quarter", margin, {}, q1, q1End},
            {"gross-profit summary, a year", margin, {}, QDate(2025, 1, 1), QDate(2025, 12, 31)},
        };
        for (const Case &c : cases) {
            // Each case gets a fresh report, whose dates and optional category filter are set
            // before the query is built from them.
            std::unique_ptr<TFrmRptModal> report = c.make();
            report->FromDate = c.from;
            report->ToDate = c.to;
            if (!c.category.isEmpty())
                report->setFilter(QStringLiteral("CombItemType"), c.category);
            zq::reports::SqlQuery q;
            // q comes from whichever Exposed type make created; if the report is none of them, q
            // stays default-constructed.
            if (auto *s = dynamic_cast<Exposed<zq::reports::TFrmRPTCkkcHz> *>(report.get()))
                q = s->query();
            else if (auto *x = dynamic_cast<Exposed<zq::reports::TFrmRptXSHZ> *>(report.get()))
                q = x->query();
            else if (auto *m = dynamic_cast<Exposed<zq::reports::TFrmRptXSMLHZ> *>(report.get()))
                q = m->query();
            stage(c.name);
            qint64 rawRows = 0;
            // This untimed read's figures are discarded; only its effect on the next reads
            // matters.
            readRaw(dbPath, q, &rawRows); // warm the page cache
            Figure raw;
            Figure firstPacket;
            Figure all;
            int rows = 0;
            // The three measures interleave within each run: raw SQLite, then Run alone, then Run
            // followed by fetchAll.
            for (int run = 0; run < kRuns; ++run) {
                raw.add(run, readRaw(dbPath, q, &rawRows));
                firstPacket.add(run, timed([&] { report->Run(); }));
                all.add(run, timed([&] {
                            report->Run();
                            report->dataSet().fetchAll();
                        }));
                // Taken after fetchAll, so the count covers every row and not only the first
                // packet.
                rows = report->dataSet().recordCount();
            }
            std::printf("%s: %d rows (raw %lld)\n", c.name, rows, static_cast<long long>(rawRows));
            std::printf("  %-34s first %8.1f ms  best %8.1f ms\n", "raw SQLite, in process", raw.first,
                        raw.best);
            // The ratio divides by at least 0.001 ms, so a zero raw time cannot divide by zero.
            // The goal counts as met only when both the first and the best full read stay under
            // 1000 ms.
            std::printf("  %-34s first %8.1f ms  best %8.1f ms  (%.2f x raw)  goal < 1000 ms: %s\n",
                        "through the server, every row", all.first, all.best,
                        all.best / std::max(raw.best, 0.001),
                        all.first < 1000 && all.best < 1000 ? "met" : "MISSED");
            std::printf("  %-34s first %8.1f ms  best %8.1f ms\n", "through the server, first packet",
                        firstPacket.first, firstPacket.best);
            // A last read prints the plan SQLite chose for the same text and bound values.
            readRaw(dbPath, q, &rawRows, true);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
