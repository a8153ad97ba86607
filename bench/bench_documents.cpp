// Purchase receipts of ten lines, numbered, saved and audited through the client's document
// layer (the same calls the document window makes, without a display) against a real ZqServer
// over loopback, beside the same SQL transactions run in-process on raw SQLite (a copy of the
// same account set) in the same run.
//   single: one client, rounds of N documents; documents per second of both and their ratio,
//           first and best round.
//   load:   C clients at once for S seconds: documents per second, p50/p99 latency per
//           document, and the checks that no number repeats and that the ledger holds exactly
//           the audited documents' rows (and the stock table follows it).
// Prints figures and the checks' outcome; exits 1 when a check fails.
// Usage: bench_documents [documents per round, default 500] [rounds, default 3]
//                        [clients, default 20] [seconds, default 30; 0 skips the load phase]
// ZQ_BENCH_SERVER names another ZqServer program to measure (e.g. an earlier build).
#include "bench/benchserver.h"
#include "client/documents/documentstore.h"
#include "client/documents/posting.h"
#include "platform/dataset/clientdataset.h"
#include "platform/remote/remoteconnection.h"
#include "schema/documentkinds.h"
#include "schema/providers.h"
#include "server/service/datafolder.h"
#include "server/storage/connection.h"
#include "server/storage/jettranslator.h"
#include "wire/remoteerror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace
{

// Lines per receipt. Both stores write this many line rows per document, and the load check's SQL
// expects exactly 10 ledger rows per audited document, so the two must change together.
constexpr int kLines = 10;
using zq::dataset::ClientDataSet;
using zq::remote::RemoteConnection;

// The kind is looked up on each call and dereferenced without a check, so a kind registered as
// "CGSH" must exist before any audit or posting step runs.
const zq::schema::DocumentKind &receipt()
{
    return *zq::schema::findDocumentKind(QStringLiteral("CGSH"));
}

// IDs are read once by main from the served account set. Every Client and RawStore keeps a
// reference to this object, so it must outlive them; load threads only read it.
struct Reference {
    QList<qint64> items;
    QList<qint64> stores;
    qint64 supplier = 0;
};

// Drops the two-character prefix and reads the rest as the numeric ID, so "CS2090010007" gives
// 2090010007 and master ID and number always agree. Text that is not digits yields 0.
qint64 idOf(const QString &billNo)
{
    return billNo.mid(2).toLongLong();
}

// Zero-pads the month to two digits, so (2090, 1) gives "2090-01". Callers strip the '-' from this
// text to form number keys.
QString monthText(int year, int month)
{
    return QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

// One client: its connection and the two datasets a receipt window borrows.
class Client
{
public:
    // Each Client opens its own session in this order: connect, choose account "001", then log in
    // as SYS. Every later call on m_cn needs that session.
    Client(quint16 port, const Reference &ref) : m_ref(ref)
    {
        m_cn.connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("datas"));
        m_cn.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
        m_cn.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
        // The providers' own texts, selecting no row: the window's datasets with every
        // declared column, before its first document.
        const QString master =
            zq::schema::findProvider(zq::schema::Module::Main, QStringLiteral("pCgshzb"))->defaultSql;
        const QString lines =
            zq::schema::findProvider(zq::schema::Module::Main, QStringLiteral("pCgsh"))->defaultSql;
        // Any trailing "order by" is cut so that a where clause can follow it. If the text has
        // none, lastIndexOf gives -1 and left(-1) keeps the whole text. ID -1 and ZBID -1 select
        // no row.
        const qsizetype order = master.lastIndexOf(QStringLiteral("order by"));
        for (auto [ds, provider, text] :
             {std::tuple{&m_master, "pCgshzb", master.left(order) + QStringLiteral(" where Z.ID = -1")},
              {&m_lines, "pCgsh", lines + QStringLiteral(" where D.ZBID = -1")}}) {
            // Each dataset is bound to this client's own connection, so no dataset or connection
            // is shared between load threads.
            ds->setConnection(&m_cn);
            ds->setProviderName(QString::fromLatin1(provider));
            ds->setCommandText(text);
            ds->open();
        }
    }

    RemoteConnection &connection() { return m_cn; }
    // Time spent so far in the number call, the save and the audit (ns), and a fresh start.
    std::array<qint64, 3> takePhases()
    {
        // Copies the counters and zeroes them, so each round's per-phase averages cover only that
        // round's documents.
        const auto p = m_phaseNs;
        m_phaseNs = {};
        return p;
    }

    // One receipt: number, save (lines and master in one batch), audit (level, ledger and
    // stock in one batch). Returns its number.
    QString enterAndAudit(const QString &month, int seq)
    {
        // One timer serves all three phases. It starts before the number call and restarts before
        // the save and before the audit, so building the rows is never counted.
        QElapsedTimer phase;
        phase.start();
        // The key is per month: "2090-01" gives "CGSH209001". The number is "CS" + "209001" + the
        // serial padded to four digits, so serial 7 gives "CS2090010007"; serials above 9999 only
        // widen it.
        const QString key = QStringLiteral("CGSH") + QString(month).remove(QLatin1Char('-'));
        // The server hands out the serial. Concurrent load clients rely on it never repeating for
        // one key, and the distinct-number check below verifies this.
        const qint64 serial = m_cn.call(QStringLiteral("NextBillNo"), {key}).toLongLong();
        m_phaseNs[0] += phase.nsecsElapsed();
        const QString no = QStringLiteral("CS") + QString(month).remove(QLatin1Char('-')) +
                           QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
        const qint64 id = idOf(no);
        const QString date = month + QStringLiteral("-15");
        // The warehouse rotates with seq. In the load phase seq is c*100000+i, so the clients
        // start at different warehouses.
        const qint64 store = m_ref.stores.at(seq % m_ref.stores.size());
        double total = 0;
        for (int h = 1; h <= kLines; ++h) {
            const double sl = 1 + (seq + h) % 7;
            const double dj = 2.5 + h;
            total += sl * dj;
            m_lines.appendRecord(
                {{QStringLiteral("ZBID"), id},
                 {QStringLiteral("HH"), h},
                 {QStringLiteral("RQ"), date},
                 {QStringLiteral("HPID"), m_ref.items.at((seq * 3 + h) % m_ref.items.size())},
                 {QStringLiteral("SL"), sl},
                 {QStringLiteral("DJ"), dj},
                 {QStringLiteral("NSL"), 17},
                 {QStringLiteral("CKID"), store},
                 {QStringLiteral("DJBH"), no}});
        }
        // JE is the total from the finished loop. uFlag 0 marks the document unaudited, which the
        // audit and the load check's uFlag = 1 count depend on.
        m_master.appendRecord({{QStringLiteral("ID"), id},
                               {QStringLiteral("DJBH"), no},
                               {QStringLiteral("RQ"), date},
                               {QStringLiteral("GYSID"), m_ref.supplier},
                               {QStringLiteral("CKID"), store},
                               {QStringLiteral("CGLX"), 2},
                               {QStringLiteral("FPLX"), 3},
                               {QStringLiteral("YWY"), QStringLiteral("测试")},
                               {QStringLiteral("CZY"), QStringLiteral("SYS")},
                               {QStringLiteral("JE"), total},
                               {QStringLiteral("uFlag"), 0}});
        phase.restart();
        zq::documents::saveDocument(m_master, m_lines);
        m_phaseNs[1] += phase.nsecsElapsed();
        phase.restart();
        // The audit receives only the id and the number, not the datasets, so it works on the rows
        // the save above has already stored.
        zq::documents::auditDocument(m_cn, receipt(), id, no, 0, 1);
        m_phaseNs[2] += phase.nsecsElapsed();
        // The window moves on to the next document; the stored rows need not stay loaded.
        m_master.emptyDataSet();
        m_lines.emptyDataSet();
        return no;
    }

private:
    const Reference &m_ref;
    // Members are destroyed in reverse order, so the datasets are always destroyed before the
    // connection they were bound to.
    RemoteConnection m_cn;
    ClientDataSet m_master, m_lines;
    // Nanoseconds per phase, indexed 0 number, 1 save, 2 audit.
    std::array<qint64, 3> m_phaseNs{};
};

// The same transactions on raw SQLite, in-process: the number, the save, the audit.
class RawStore
{
public:
    // Opens the raw copy at path directly. Both insert texts are built once and reused for every
    // document.
    RawStore(const QString &path, const Reference &ref) : m_conn(path), m_ref(ref)
    {
        // uFlag is written as the literal 0, so the master insert binds only ten parameters.
        m_insertMaster = QStringLiteral("INSERT INTO CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, FPLX, YWY, "
                                        "CZY, JE, uFlag) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                        "?, ?, ?, 0)");
        m_insertLine = QStringLiteral("INSERT INTO CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CKID, DJBH) VALUES "
                                      "(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    void enterAndAudit(const QString &month, int seq)
    {
        const QString key = QStringLiteral("CGSH") + QString(month).remove(QLatin1Char('-'));
        // MaxBillNo holds the next serial. With no row, serial 1 is used and 2 is stored; with
        // MaxNo 5, serial 5 is used and 6 is stored. qMax turns a stored 0 into serial 1.
        qint64 serial = 1;
        // The number gets its own transaction and is committed before the save, just as the client
        // path makes a separate call for it.
        m_conn.begin(true);
        const QVariant v =
            m_conn.scalar(QStringLiteral("SELECT MaxNo FROM MaxBillNo WHERE TableName = ?"), {key});
        if (v.isNull())
            m_conn.exec(QStringLiteral("INSERT INTO MaxBillNo (TableName, MaxNo) VALUES (?, 2)"), {key});
        else {
            serial = qMax<qint64>(1, v.toLongLong());
            m_conn.exec(QStringLiteral("UPDATE MaxBillNo SET MaxNo = ? WHERE TableName = ?"),
                        {serial + 1, key});
        }
        m_conn.commit();
        const QString no = QStringLiteral("CS") + QString(month).remove(QLatin1Char('-')) +
                           QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
        const qint64 id = idOf(no);
        const QString date = month + QStringLiteral("-15");
        const qint64 store = m_ref.stores.at(seq % m_ref.stores.size());

        // The save transaction inserts ten lines and then the master, matching the client's order.
        m_conn.begin(true);
        double total = 0;
        for (int h = 1; h <= kLines; ++h) {
            const double sl = 1 + (seq + h) % 7;
            const double dj = 2.5 + h;
            total += sl * dj;
            m_conn.exec(m_insertLine, {id, h, date, m_ref.items.at((seq * 3 + h) % m_ref.items.size()), sl,
                                       dj, 17, store, no});
        }
        m_conn.exec(m_insertMaster, {id, no, date, m_ref.supplier, store, 2, 3, QStringLiteral("测试"),
                                     QStringLiteral("SYS"), total});
        m_conn.commit();

        // The audit transaction runs in three steps. The guarded update moves uFlag from 0 to 1
        // only for an unaudited document. The posting steps then write ledger and stock rows, and
        // everything commits together.
        m_conn.begin(true);
        m_conn.exec(QStringLiteral(
                        "UPDATE CGSHZB SET uFlag = ? WHERE ID = ? AND DJBH = ? AND coalesce(uFlag, 0) = ?"),
                    {1, id, no, 0});
        // postingSteps yields texts in the form translateJet accepts. Each is translated through
        // the cache before it runs on SQLite.
        for (const zq::wire::BatchStep &s : zq::documents::postingSteps(receipt(), id, no))
            m_conn.exec(translated(s.commandText), s.params);
        m_conn.commit();
    }

private:
    // Caches translateJet's output per source text, so each distinct step is translated once per
    // RawStore. The reference points into the hash and must be used before the next call, because
    // an insert may move stored values.
    const QString &translated(const QString &jet)
    {
        auto it = m_translations.find(jet);
        if (it == m_translations.end())
            it = m_translations.insert(jet, zq::storage::translateJet(jet));
        return it.value();
    }

    zq::storage::Connection m_conn;
    const Reference &m_ref;
    QString m_insertMaster, m_insertLine;
    QHash<QString, QString> m_translations;
};

// CPU time, load-insensitive where wall time is not: the server process's (from /proc, in
// clock ticks) and this thread's.
double processCpuMs(qint64 pid)
{
    // If the stat file cannot be opened, the result is 0, so that process's per-document CPU
    // prints as 0 rather than failing.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.readAll();
    // Fields after the command name (which may hold spaces) in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // Skipping past ") " makes index 0 field 3 (the state), so indexes 11 and 12 are fields 14 and
    // 15.
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble(); // utime, stime
    // Converts ticks to milliseconds: 250 ticks at 100 ticks per second give 2500 ms.
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double threadCpuMs()
{
    timespec ts{};
    // Counts only the calling thread. In main this is the single-client and raw work; the server
    // and load threads are not included.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Takes v by value, so sorting leaves the caller's vector as it was. Returns 0 for no values.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank with rounding. For 200 values, p 0.99 gives 0.99*199+0.5 = 197.51, so index
    // 197, and p 0.5 gives index 100. std::min keeps p of 1 or more in range.
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Opens through the "pTmp" provider and returns the first column of the first row. With no row it
// returns a null QVariant, so toLongLong gives 0.
QVariant scalar(RemoteConnection &cn, const QString &sql, const QVariantList &params = {})
{
    const auto rows = cn.open(QStringLiteral("pTmp"), sql, params).rows;
    return rows.isEmpty() ? QVariant() : rows.first().first();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Counts below 1 become 1. Seconds below 0 become 0, which skips the load phase.
    const int perRound = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int clients = argc > 3 ? std::max(1, atoi(argv[3])) : 20;
    const int seconds = argc > 4 ? std::max(0, atoi(argv[4])) : 30;

    // One folder is served by the server and the other holds the raw copy of the account set; both
    // are removed when main returns.
    QTemporaryDir served, raw;
    {
        // The folder object lives only in this block; only the demo account file it creates is
        // used later.
        zq::service::DataFolder folder(raw.path());
        folder.ensureDemoAccount();
    }
    // Exit code 2 marks a setup failure, which keeps it apart from failed checks (1).
    BenchServer server;
    if (!server.start(served.path(), {QStringLiteral("--demo")}))
        return 2;

    // The admin session loads the reference IDs and later runs the check queries. It is separate
    // from every measured client.
    Reference ref;
    RemoteConnection admin;
    admin.connectTo(QStringLiteral("127.0.0.1"), server.port, QStringLiteral("datas"));
    admin.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
    admin.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
    for (const auto &r :
         admin.open(QStringLiteral("pTmp"), QStringLiteral("select ID from HP order by ID")).rows)
        ref.items << r.first().toLongLong();
    for (const auto &r :
         admin.open(QStringLiteral("pTmp"), QStringLiteral("select ID from CK order by ID")).rows)
        ref.stores << r.first().toLongLong();
    // An empty GYS table gives null, which reads as supplier 0.
    ref.supplier = scalar(admin, QStringLiteral("select min(ID) from GYS")).toLongLong();
    // enterAndAudit picks items and warehouses by modulo, which needs at least one of each.
    if (ref.items.isEmpty() || ref.stores.isEmpty()) {
        std::fprintf(stderr, "the demo account set has no items or warehouses\n");
        return 2;
    }

    std::printf("bench_documents: purchase receipts of %d lines, number + save + audit per document\n",
                kLines);
    std::printf("single client, %d documents per round, %d rounds\n", perRound, rounds);
    std::printf("%-6s %14s %14s %8s\n", "round", "client docs/s", "raw docs/s", "ratio");
    // The raw store opens account "001" in the raw folder, built from the same demo account set as
    // the served one.
    Client one(server.port, ref);
    RawStore store(zq::service::DataFolder(raw.path()).accountDbPath(QStringLiteral("001")), ref);
    // bestRatio starts at 1e9 so that the first round's ratio always replaces it.
    double firstClient = 0, firstRaw = 0, firstRatio = 0, bestClient = 0, bestRaw = 0, bestRatio = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // Each round uses its own month, so number keys start fresh: round 0 is "2090-01" and
        // round 13 is "2091-02". Client and raw use separate databases, so both draw serials 1..N.
        const QString month = monthText(2090 + round / 12, round % 12 + 1);
        QElapsedTimer t;
        // These readings bracket only the client loop; raw CPU is taken separately below.
        const double serverCpu0 = processCpuMs(server.proc.processId()), clientCpu0 = threadCpuMs();
        t.start();
        for (int i = 0; i < perRound; ++i)
            one.enterAndAudit(month, i);
        // Documents divided by seconds: 500 documents in 0.8 s give 625 per second.
        const double clientRate = perRound / (double(t.nsecsElapsed()) / 1e9);
        const double serverCpu = (processCpuMs(server.proc.processId()) - serverCpu0) / perRound;
        const double clientCpu = (threadCpuMs() - clientCpu0) / perRound;
        t.restart();
        const double rawCpu0 = threadCpuMs();
        for (int i = 0; i < perRound; ++i)
            store.enterAndAudit(month, i);
        const double rawRate = perRound / (double(t.nsecsElapsed()) / 1e9);
        const double rawCpu = (threadCpuMs() - rawCpu0) / perRound;
        // Raw rate over client rate gives how many times faster the in-process path is. Lower is
        // better, hence the minimum for the best round.
        const double ratio = rawRate / clientRate;
        // Read after both loops, but only the client loop adds to these counters.
        const auto phases = one.takePhases();
        std::printf("%-6d %14.0f %14.0f %8.2f   per document: number %.2f ms, save %.2f ms, audit %.2f ms\n",
                    round + 1, clientRate, rawRate, ratio, double(phases[0]) / 1e6 / perRound,
                    double(phases[1]) / 1e6 / perRound, double(phases[2]) / 1e6 / perRound);
        std::printf("       CPU per document: server %.3f ms, client %.3f ms, raw %.3f ms\n", serverCpu,
                    clientCpu, rawCpu);
        if (round == 0) {
            firstClient = clientRate;
            firstRaw = rawRate;
            firstRatio = ratio;
        }
        bestClient = std::max(bestClient, clientRate);
        bestRaw = std::max(bestRaw, rawRate);
        bestRatio = std::min(bestRatio, ratio);
    }
    std::printf("first run: %.0f docs/s through the client, %.0f raw, ratio %.2f\n", firstClient, firstRaw,
                firstRatio);
    std::printf(
        "best run:  %.0f docs/s through the client, %.0f raw, ratio %.2f (goal: ratio <= 3, >= 500 docs/s)\n",
        bestClient, bestRaw, bestRatio);

    bool ok = true;
    if (seconds > 0) {
        // Single rounds reach this month only from the 66th round on. Below that, the checks count
        // only load-phase documents.
        const QString month = monthText(2095, 6);
        std::printf("\n%d clients at once for %d s\n", clients, seconds);
        // Each thread writes only its own vector, and main reads them only after every thread is
        // waited on, so no lock is needed.
        std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
        std::atomic<int> failures{0};
        std::atomic<bool> stop{false};
        std::vector<std::unique_ptr<QThread>> threads;
        QElapsedTimer wall;
        wall.start();
        for (int c = 0; c < clients; ++c) {
            // The lambda captures by reference. Everything it touches lives in main until the
            // threads are waited on below.
            threads.emplace_back(QThread::create([&, c] {
                try {
                    Client client(server.port, ref);
                    QElapsedTimer t;
                    // stop is checked before each document, so a document begun before stop still
                    // finishes and is counted.
                    for (int i = 0; !stop.load(); ++i) {
                        t.start();
                        client.enterAndAudit(month, c * 100000 + i);
                        latencies[size_t(c)].push_back(double(t.nsecsElapsed()) / 1e6);
                    }
                } catch (const zq::wire::RemoteError &e) {
                    std::fprintf(stderr, "client %d: %s\n", c, qPrintable(e.message()));
                    ++failures;
                } catch (const std::exception &e) {
                    std::fprintf(stderr, "client %d: %s\n", c, e.what());
                    ++failures;
                }
            }));
            threads.back()->start();
        }
        // The elapsed time also covers thread start, each client's connect and the documents that
        // finish after stop.
        QThread::sleep(unsigned(seconds));
        stop = true;
        for (auto &t : threads)
            t->wait();
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        std::vector<double> all;
        for (const auto &l : latencies)
            all.insert(all.end(), l.begin(), l.end());
        std::printf(
            "%zu documents in %.1f s: %.0f docs/s, latency p50 %.1f ms, p99 %.1f ms, %d client failures\n",
            all.size(), elapsed, double(all.size()) / elapsed, percentile(all, 0.5), percentile(all, 0.99),
            failures.load());

        // A pattern such as "CS209506%" limits every check to this month's numbers.
        const QString like =
            QStringLiteral("CS") + QString(month).remove(QLatin1Char('-')) + QLatin1Char('%');
        const qint64 docs =
            scalar(admin, QStringLiteral("select count(*) from CGSHZB where DJBH like ?"), {like})
                .toLongLong();
        const qint64 distinctNumbers =
            scalar(admin, QStringLiteral("select count(distinct DJBH) from CGSHZB where DJBH like ?"), {like})
                .toLongLong();
        const qint64 audited =
            scalar(admin, QStringLiteral("select count(*) from CGSHZB where DJBH like ? and uFlag = 1"),
                   {like})
                .toLongLong();
        const qint64 ledger =
            scalar(admin, QStringLiteral("select count(*) from Inv_Itemlist where DJBH like ?"), {like})
                .toLongLong();
        // Counts documents whose ledger row count is not 10 when audited, or not 0 when unaudited.
        const qint64 wrong =
            scalar(admin,
                   QStringLiteral("select count(*) from CGSHZB M where M.DJBH like ? and "
                                  "(select count(*) from Inv_Itemlist L where L.DJBH = M.DJBH) "
                                  "<> (case when M.uFlag = 1 then 10 else 0 end)"),
                   {like})
                .toLongLong();
        // Covers every HPKC row, not only this month's. JCS minus QCS must equal the signed sum of
        // Flag*SL over the ledger rows of that item and warehouse, within 1e-6.
        const qint64 drift =
            scalar(admin, QStringLiteral("select count(*) from HPKC K where abs(K.JCS - K.QCS - "
                                         "coalesce((select sum(L.Flag * L.SL) from Inv_Itemlist L "
                                         "where L.HPID = K.HPID and L.CKID = K.CKID), 0)) > 1e-6"))
                .toLongLong();
        // A saved document that was never timed, or a number drawn twice, makes these counts
        // differ.
        const bool numbersOk = docs == distinctNumbers && docs == qint64(all.size());
        // Requires every document audited, ten ledger rows each, and none off.
        const bool ledgerOk = wrong == 0 && ledger == audited * kLines && audited == docs;
        std::printf("numbers: %lld documents, %lld distinct numbers: %s\n", docs, distinctNumbers,
                    numbersOk ? "no number repeats" : "REPEATED OR LOST NUMBERS");
        std::printf("ledger: %lld rows for %lld audited documents, %lld documents off: %s\n", ledger, audited,
                    wrong, ledgerOk ? "exactly the audited documents' rows" : "MISMATCH");
        std::printf("stock table: %lld rows off the ledger: %s\n", drift,
                    drift == 0 ? "follows the ledger" : "DRIFT");
        ok = numbersOk && ledgerOk && drift == 0 && failures.load() == 0;
    }
    // Without a load phase ok stays true, so only the load checks can fail the run.
    return ok ? 0 : 1;
}
