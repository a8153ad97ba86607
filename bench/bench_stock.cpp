// Stock quantities over a large ledger: 1,000,000 rows of Inv_Itemlist spread over 2,000 items
// and 5 warehouses, one item with 30,000 rows in one warehouse. Measures, for that item:
//   raw:      the stock query (sum of Flag * SL up to a day in one warehouse) on SQLite in-process,
//             with the ledger's covering index and, for comparison, with only the plain index
//             over item, warehouse and date that older account sets had;
//   server:   the same query as StockQuantity sends it, through a real ZqServer over loopback;
//   picker:   the per-warehouse stock list of one item (one sum per warehouse), as the item
//             picker's stock panel asks it, through the server.
// Prints per-query time (median and best of many), first run and best; goal: under 2 ms.
// Usage: bench_stock [ledger rows, default 1000000] [queries per measurement, default 200]
#include "bench/benchserver.h"
#include "client/data/datahelpers.h"
#include "platform/remote/remoteconnection.h"
#include "server/service/datafolder.h"
#include "server/storage/connection.h"
#include "server/storage/jettranslator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

constexpr qint64 kHotItem = 900001;
constexpr qint64 kHotStore = 3;
constexpr int kHotRows = 30000;
constexpr int kItems = 2000;
constexpr int kStores = 5;

struct Figures {
    double first = 0;  // ms of the first query
    double median = 0; // ms
    double best = 0;   // ms
};

Figures measure(int runs, const std::function<double()> &query, double expect)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const double got = query();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        if (std::abs(got - expect) > 1e-6) {
            std::fprintf(stderr, "wrong stock: %f instead of %f\n", got, expect);
            std::exit(1);
        }
    }
    Figures f;
    f.first = times.front();
    std::sort(times.begin(), times.end());
    f.median = times[times.size() / 2];
    f.best = times.front();
    return f;
}

void print(const char *what, const Figures &f)
{
    std::printf("%-52s first %7.3f ms  median %7.3f ms  best %7.3f ms  %s\n", what, f.first, f.median, f.best,
                f.median < 2.0 ? "(< 2 ms)" : "(over 2 ms)");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int ledgerRows = argc > 1 ? std::max(kHotRows, atoi(argv[1])) : 1000000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 200;

    QTemporaryDir dir;
    zq::service::DataFolder folder(dir.path());
    folder.ensureDemoAccount();
    const QString db = folder.accountDbPath(QStringLiteral("001"));
    const QString day = QStringLiteral("2099-06-30");
    double expected = 0;
    {
        QElapsedTimer t;
        t.start();
        zq::storage::Connection conn(db);
        conn.begin(true);
        const QString insert =
            QStringLiteral("INSERT INTO Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, "
                           "CKID) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?)");
        for (int i = 0; i < ledgerRows; ++i) {
            const bool hot = i < kHotRows;
            const qint64 item = hot ? kHotItem : 900002 + i % (kItems - 1);
            const qint64 store = hot ? kHotStore : 1 + (i / kItems) % kStores;
            const int flag = i % 3 == 0 ? -1 : 1;
            const double sl = 1 + i % 9;
            const QString date = QStringLiteral("2099-%1-%2")
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            if (hot && date <= day)
                expected += flag * sl;
            conn.exec(insert, {date, flag > 0 ? QStringLiteral("CS") : QStringLiteral("XS"), flag,
                               QStringLiteral("CS2099%1").arg(i / 10, 6, 10, QLatin1Char('0')), item,
                               i % 10 + 1, sl, sl, store});
        }
        conn.commit();
        conn.exec(QStringLiteral("ANALYZE"));
        std::printf(
            "bench_stock: %d ledger rows (%d items, %d warehouses; item %lld has %d rows in warehouse %lld), "
            "written in %.1f s\n",
            ledgerRows, kItems, kStores, kHotItem, kHotRows, kHotStore, double(t.elapsed()) / 1000);
    }

    const QString jet = zq::session::StockQuantitySql(kHotItem, day, kHotStore);
    const QString sql = zq::storage::translateJet(jet);
    {
        zq::storage::Connection conn(db);
        auto query = [&] { return conn.scalar(sql).toDouble(); };
        {
            QString plan;
            zq::storage::Statement st = conn.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            while (st.step())
                plan += st.value(3).toString() + QLatin1Char(' ');
            std::printf("plan: %s\n", qPrintable(plan));
        }
        print("raw SQLite, covering index", measure(runs, query, expected));
        // What older account sets had: the plain index without direction and quantity.
        conn.exec(QStringLiteral("DROP INDEX ix_Inv_Itemlist_HPID_CKID_RQ_Flag_SL"));
        conn.exec(
            QStringLiteral("CREATE INDEX ix_Inv_Itemlist_HPID_CKID_RQ ON Inv_Itemlist (HPID, CKID, RQ)"));
        print("raw SQLite, index over item, warehouse, date only", measure(runs, query, expected));
        conn.exec(QStringLiteral("DROP INDEX ix_Inv_Itemlist_HPID_CKID_RQ"));
    }

    // The server adds the covering index back when the account set is first opened.
    BenchServer server;
    if (!server.start(dir.path()))
        return 2;
    zq::remote::RemoteConnection cn;
    QElapsedTimer opening;
    opening.start();
    cn.connectTo(QStringLiteral("127.0.0.1"), server.port, QStringLiteral("datas"));
    cn.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
    cn.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
    std::printf("first session on the account set (adds the missing index): %.0f ms\n",
                double(opening.elapsed()));
    auto viaServer = [&] {
        const auto rows = cn.open(QStringLiteral("pTmp"), jet).rows;
        return rows.isEmpty() ? 0.0 : rows.first().first().toDouble();
    };
    print("through the server (StockQuantity's query)", measure(runs, viaServer, expected));
    const QString perStore =
        QStringLiteral("select C.ID, C.MC, (select sum(L.Flag * L.SL) from Inv_Itemlist L where "
                       "L.HPID = ? and L.CKID = C.ID and L.RQ <= ?) as JCS from CK C order by C.ID");
    auto picker = [&] {
        double hot = 0;
        for (const auto &r : cn.open(QStringLiteral("pTmp"), perStore, {kHotItem, day}).rows)
            if (r.at(0).toLongLong() == kHotStore)
                hot = r.at(2).toDouble();
        return hot;
    };
    print("through the server, per-warehouse stock of the item", measure(runs, picker, expected));
    return 0;
}
