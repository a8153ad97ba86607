// The item list at scale: 2,000 categories in three levels and 100,000 items (with stock rows)
// in a benchmark account set of its own, served by a real ZqServer over loopback. Prints, beside
// the raw SQLite fetch of the same rows: the item list dataset opening with the list window's
// query and a DataGrid showing its first rows (offscreen), re-sorting by a clicked column title
// (the first click reads the rows not yet read), and a category-tree selection reopening the
// list for the node and its direct sub-categories, as the window does. First run and best of
// three; a goal is met only when the first run and the best both meet it.
// Goals: open + show < 300 ms, re-sort < 1 s, tree selection < 200 ms. It checks nothing.
#include "bench/benchserver.h"
#include "client/masterdata/frmhp.h"
#include "platform/dataset/clientdataset.h"
#include "platform/remote/remoteconnection.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/stdbtree.h"
#include "server/service/datafolder.h"
#include "server/storage/connection.h"
#include "server/storage/jettranslator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace
{

constexpr int kCategories = 2000;
int kItems = 100000; // a first argument sets another count
constexpr int kRuns = 3;

// 20 groups, 10 categories in each, the rest spread under those 200 (three levels).
int parentOf(int key)
{
    if (key <= 20)
        return 0;
    if (key <= 220)
        return (key - 21) / 10 + 1;
    return 21 + (key * 7919) % 200;
}

void fill(const QString &dbPath)
{
    zq::storage::Connection c(dbPath);
    c.begin(true);
    for (const char *table : {"HP", "HPLB", "Pub_ItemType", "HPKC", "HPSJ"})
        c.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    zq::storage::Statement type = c.prepare(
        QStringLiteral("INSERT INTO Pub_ItemType (ItemType, TypeName, ParentCode, ZT) VALUES (?, ?, ?, 0)"));
    zq::storage::Statement group = c.prepare(QStringLiteral("INSERT INTO HPLB (ID, MC) VALUES (?, ?)"));
    for (int key = 1; key <= kCategories; ++key) {
        const QString name = QStringLiteral("类别%1").arg(key, 4, 10, QLatin1Char('0'));
        type.bindAll({key, name, parentOf(key)});
        type.step();
        type.reset();
        group.bindAll({key, name});
        group.step();
        group.reset();
    }
    zq::storage::Statement item = c.prepare(QStringLiteral(
        "INSERT INTO HP (ID, BH, HPLBID, PM, GG, DW, HPHSFFID, HPSXID, JJ, JJJ, JQJ, QCJQJ, QCJE, SX, XX, ZT,"
        " ITMP, IsMaterial, IsProduct, S1) VALUES (?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?, 0, ?, ?, 0, 0, 1, 0, "
        "?)"));
    zq::storage::Statement stock =
        c.prepare(QStringLiteral("INSERT INTO HPKC (CKID, HPID, QCS, JCS) VALUES (?, ?, ?, ?)"));
    const QString units[] = {QStringLiteral("个"), QStringLiteral("台"), QStringLiteral("千克"),
                             QStringLiteral("米")};
    for (int id = 1; id <= kItems; ++id) {
        // Codes in an order unlike the IDs, so sorting has work to do; items sit in the
        // categories of the second and third level.
        const int code = (id * 7919) % kItems;
        const int category = 21 + (id * 104729) % (kCategories - 20);
        const double price = 1 + (id * 37) % 5000 / 10.0;
        item.bindAll({id, QStringLiteral("HP%1").arg(code, 6, 10, QLatin1Char('0')), category,
                      QStringLiteral("货品%1号").arg((id * 31) % 9973),
                      QStringLiteral("规格%1").arg(id % 300), units[id % 4], price, price * 1.3, price, price,
                      10 + id % 50, 500 + id % 500, QStringLiteral("HP%1").arg(id % 97)});
        item.step();
        item.reset();
        stock.bindAll({1, id, id % 40, id % 40});
        stock.step();
        stock.reset();
        if (id % 3 == 0) {
            stock.bindAll({2, id, 5, 5});
            stock.step();
            stock.reset();
        }
    }
    c.commit();
}

// The list window's query: all items, and those of a tree node's categories.
QString itemListSql()
{
    return zq::masterdata::TfrmHp::listSql();
}

QString selectionSql(const zq::widgets::TstDBTree &tree, const QString &key)
{
    // The node and its direct sub-categories, as the list window asks for them.
    QStringList keys{key};
    if (const QTreeWidgetItem *node = tree.nodeOfKey(key))
        for (int i = 0; i < node->childCount(); ++i)
            keys << zq::widgets::TstDBTree::keyOf(node->child(i));
    return zq::masterdata::TfrmHp::listSql(keys.join(QLatin1Char(',')), true);
}

// All rows of the list's query read in-process with the SQLite C API, every value touched.
double readRaw(const QString &dbPath, const QString &jetSql, qint64 *rows)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr); // as the server reads
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = zq::storage::translateJet(jetSql).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw query refused: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 0;
    }
    qint64 n = 0, sum = 0;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++n;
        for (int i = 0; i < cols; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(st, i);
                break;
            case SQLITE_FLOAT:
                sum += qint64(sqlite3_column_double(st, i));
                break;
            case SQLITE_TEXT:
                sum += sqlite3_column_bytes(st, i) + sqlite3_column_text(st, i)[0];
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    *rows = n + (sum == -1 ? 1 : 0);
    return double(t.nsecsElapsed()) / 1e6;
}

// Draws what the grid shows now, as the screen would.
void show(zq::widgets::DataGrid &grid)
{
    QApplication::processEvents();
    grid.grab();
}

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

// Where the run is, on stderr with the time since start (a slow stage shows at once).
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

void print(const char *what, const Figure &f, double raw, double goal)
{
    // A user meets the first run (a title clicked once): the goal holds for it as for the best.
    std::printf("  %-34s first %8.1f ms  best %8.1f ms  (%.2f x raw)  goal < %.0f ms: %s\n", what, f.first,
                f.best, f.best / std::max(raw, 0.001), goal,
                f.first < goal && f.best < goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        kItems = std::max(1000, std::atoi(argv[1]));
    QTemporaryDir tmp;
    const QString dataDir = tmp.path() + QStringLiteral("/data");
    zq::service::DataFolder folder(dataDir);
    folder.ensure();
    folder.ensureDemoAccount();
    const QString dbPath = folder.accountDbPath(QStringLiteral("001"));
    stage("filling");
    const double fillMs = timed([&] { fill(dbPath); });
    std::printf("benchmark account set: %d categories, %d items, stock rows; filled in %.0f ms\n",
                kCategories, kItems, fillMs);

    BenchServer server;
    if (!server.start(dataDir))
        return 1;
    try {
        zq::remote::RemoteConnection conn;
        conn.connectTo(QStringLiteral("127.0.0.1"), server.port, QStringLiteral("datas"));
        conn.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
        conn.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});

        stage("raw reads");
        qint64 rawRows = 0;
        readRaw(dbPath, itemListSql(), &rawRows); // warm the page cache
        Figure raw;
        for (int run = 0; run < kRuns; ++run)
            raw.add(run, readRaw(dbPath, itemListSql(), &rawRows));

        // The item list as the list window has it: the shared dataset in packets of 50.
        zq::dataset::ClientDataSet items(QStringLiteral("Hp"));
        items.setConnection(&conn);
        items.setProviderName(QStringLiteral("pHp"));
        items.setCommandText(itemListSql());
        items.setPacketRecords(50);
        zq::widgets::DataGrid grid;
        grid.resize(1100, 600);
        grid.setReadOnly(true);
        grid.setRowSelect(true);
        const std::pair<const char *, const char *> columns[] = {
            {"BH", "货品编号"},  {"PM", "货品名称"}, {"GG", "货品规格"}, {"DW", "计量单位"},
            {"aHPLBMC", "类别"}, {"S1", "助记码"},   {"JJ", "采购价"},   {"JJJ", "销售价"},
            {"JQJ", "零售价"},   {"SX", "库存下限"}, {"XX", "库存上限"}, {"ZT", "使用中"},
            {"HPSXID", ""},      {"aZKCL", ""}};
        for (const auto &[field, title] : columns)
            grid.addColumn(QString::fromLatin1(field), QString::fromUtf8(title));
        grid.setColumnVisible(12, false);
        grid.setColumnVisible(13, false);
        grid.setDataSet(&items);
        grid.show();

        stage("open + show");
        Figure open;
        for (int run = 0; run < kRuns; ++run) {
            items.close();
            show(grid);
            open.add(run, timed([&] {
                         items.open();
                         show(grid);
                     }));
        }

        // Title clicks: name ascending, then descending, then by price (all rows needed).
        stage("sorting");
        Figure sort;
        const int sortColumns[] = {1, 1, 6};
        for (int run = 0; run < kRuns; ++run)
            sort.add(run, timed([&] {
                         grid.clickTitle(sortColumns[run]);
                         show(grid);
                     }));
        const int held = items.recordCount();

        // The category tree over its own dataset; selecting a second-level node shows its items
        // and those of its direct sub-categories.
        zq::dataset::ClientDataSet types(QStringLiteral("ItemType"));
        types.setConnection(&conn);
        types.setProviderName(QStringLiteral("pItemType"));
        types.setPacketRecords(-1);
        zq::widgets::TstDBTree tree;
        tree.setOptions(zq::widgets::TTreeOptions(zq::widgets::TTreeOption::RootNode) |
                        zq::widgets::TTreeOption::MutexExpand);
        tree.setDataInfo({QStringLiteral("ItemType"), QStringLiteral("ParentCode"),
                          QStringLiteral("TypeName"), QStringLiteral("TypeName")});
        stage("tree");
        const double treeMs = timed([&] {
            types.open();
            tree.setDataSet(&types);
        });
        QObject::connect(&tree, &zq::widgets::TstDBTree::selectedNodeChanged, &tree, [&](const QString &key) {
            items.close();
            items.setCommandText(selectionSql(tree, key));
            items.open();
            show(grid);
        });
        stage("selections");
        Figure select;
        const char *nodes[] = {"25", "120", "77"};
        int shownRows = 0;
        qint64 selectedRaw = 0;
        double selectRaw = 0;
        for (int run = 0; run < kRuns; ++run) {
            select.add(run, timed([&] { tree.selectKey(QString::fromLatin1(nodes[run])); }));
            shownRows = items.recordCount();
            const double r =
                readRaw(dbPath, selectionSql(tree, QString::fromLatin1(nodes[run])), &selectedRaw);
            selectRaw = run == 0 ? r : std::min(selectRaw, r);
        }

        stage("done");
        std::printf("item list of %lld rows (%d categories)\n", static_cast<long long>(rawRows), kCategories);
        std::printf("  %-34s first %8.1f ms  best %8.1f ms\n", "raw fetch of all rows (SQLite)", raw.first,
                    raw.best);
        print("open + show first rows", open, raw.best, 300);
        print("re-sort by a clicked title", sort, raw.best, 1000);
        std::printf("  %-34s %d rows held after sorting\n", "", held);
        std::printf("  %-34s %8.1f ms\n", "category tree opened and built", treeMs);
        print("tree selection (node + children)", select, raw.best, 200);
        std::printf("  %-34s %lld rows in the last selection (raw %.1f ms), %d shown at once\n", "",
                    static_cast<long long>(selectedRaw), selectRaw, shownRows);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
