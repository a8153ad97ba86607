// Concurrent writers against one account set: one session alone, then fifty at once, each
// session a client connection of its own to a real ZqServer over loopback.
//   numbers: NextBillNo calls alone (one short write transaction each);
//   save:    a batch of a master row and ten line rows, then the lines read back.
// Prints per-call latency (p50/p99/max), calls per second, the ratio of fifty to one, and the
// largest write-ahead log file seen during the run, for several rounds; then the first and the
// best round's ratios, and the goals judged on the worst round. Prints figures only; it checks
// nothing beyond the results the calls return.
// Usage: bench_write [seconds per phase, default 3] [sessions, default 50] [rounds, default 3]
// ZQ_BENCH_SERVER names another ZqServer program to measure (e.g. an earlier build).
#include "bench/benchserver.h"
#include "platform/remote/remoteconnection.h"
#include "server/service/datafolder.h"
#include "server/storage/connection.h"
#include "wire/types.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

constexpr int kLinesPerBill = 10;

const char *const kCreate =
    "CREATE TABLE BenchBill (ID INTEGER PRIMARY KEY, BillNo VARCHAR(30) NOT NULL, RQ DATE, "
    "KHMC VARCHAR(50), JE DOUBLE, BZ VARCHAR(100));"
    "CREATE TABLE BenchBillLine (ID INTEGER PRIMARY KEY, BillID INTEGER NOT NULL, HH INTEGER, "
    "HPBH VARCHAR(20), HPMC VARCHAR(50), SL DOUBLE, DJ DOUBLE, JE DOUBLE, BZ VARCHAR(100));"
    "CREATE INDEX BenchBillLine_Bill ON BenchBillLine (BillID);";

// Watches the size of the write-ahead log from its own thread for the whole run.
class WalWatcher
{
public:
    explicit WalWatcher(const QString &walPath) : m_path(walPath)
    {
        m_thread.reset(QThread::create([this] {
            while (!m_stop.load()) {
                const qint64 size = QFileInfo(m_path).size();
                qint64 seen = m_max.load();
                while (size > seen && !m_max.compare_exchange_weak(seen, size)) {
                }
                QThread::msleep(2);
            }
        }));
        m_thread->start();
    }
    ~WalWatcher() { stop(); }
    void stop()
    {
        m_stop = true;
        m_thread->wait();
    }
    qint64 maxBytes() const { return m_max.load(); }
    qint64 nowBytes() const { return QFileInfo(m_path).size(); }
    void resetMax() { m_max = QFileInfo(m_path).size(); }

private:
    QString m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_max{0};
    std::unique_ptr<QThread> m_thread;
};

struct PhaseResult {
    std::vector<double> latencies; // ms, one per call
    double seconds = 0;
    int failures = 0;
    QString firstFailure;
    double p(double q) const
    {
        if (latencies.empty())
            return 0;
        const size_t i = std::min(latencies.size() - 1, size_t(q * double(latencies.size())));
        return latencies.at(i);
    }
    double max() const { return latencies.empty() ? 0 : latencies.back(); }
    double perSecond() const { return seconds > 0 ? double(latencies.size()) / seconds : 0; }
};

enum class Work { Numbers, Save };

// One session's loop; returns its latencies. Each session logs in on its own connection.
void runSession(quint16 port, Work work, int sessionNo, const QDeadlineTimer &deadline,
                std::atomic<int> *ready, const std::atomic<bool> *go, std::vector<double> *latencies,
                int *failures, QString *firstFailure)
{
    zq::remote::RemoteConnection conn;
    conn.setTimeout(60000);
    try {
        conn.connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("datas"));
        conn.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
        conn.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
    } catch (const zq::wire::RemoteError &e) {
        ++*failures;
        *firstFailure = e.message();
        ++*ready;
        return;
    }
    // Start together, once every session has logged in.
    ++*ready;
    while (!go->load())
        QThread::usleep(200);

    const QString counter = QStringLiteral("BENCH");
    QElapsedTimer t;
    int seq = 0;
    while (!deadline.hasExpired()) {
        t.restart();
        try {
            if (work == Work::Numbers) {
                conn.call(QStringLiteral("NextBillNo"), {counter});
            } else {
                ++seq;
                const qint64 billId = qint64(sessionNo) * 10000000 + seq;
                const QString billNo = QStringLiteral("XS%1-%2").arg(sessionNo).arg(seq);
                QList<zq::wire::BatchStep> steps;
                steps.append(zq::wire::statementStep(
                    QStringLiteral("pTmp"),
                    QStringLiteral(
                        "insert into BenchBill (ID, BillNo, RQ, KHMC, JE, BZ) values (?,?,?,?,?,?)"),
                    {billId, billNo, QStringLiteral("2024-06-15"),
                     QStringLiteral("客户名称%1").arg(sessionNo), 1234.5, QStringLiteral("备注")}));
                for (int line = 1; line <= kLinesPerBill; ++line)
                    steps.append(zq::wire::statementStep(
                        QStringLiteral("pTmp"),
                        QStringLiteral(
                            "insert into BenchBillLine (ID, BillID, HH, HPBH, HPMC, SL, DJ, JE, BZ) "
                            "values (?,?,?,?,?,?,?,?,?)"),
                        {billId * 100 + line, billId, line,
                         QStringLiteral("HP%1").arg(line, 6, 10, QLatin1Char('0')),
                         QStringLiteral("货品名称%1 规格型号").arg(line), line * 1.5, 12.34,
                         line * 1.5 * 12.34, QString()}));
                conn.applyBatch(steps);
                const zq::wire::DataPacket back =
                    conn.open(QStringLiteral("pTmpl"),
                              QStringLiteral("select * from BenchBillLine where BillID = ?"), {billId});
                conn.close(QStringLiteral("pTmpl"));
                if (back.rows.size() != kLinesPerBill)
                    throw zq::wire::RemoteError(QStringLiteral("read back %1 lines, expected %2")
                                                    .arg(back.rows.size())
                                                    .arg(kLinesPerBill));
            }
            latencies->push_back(t.nsecsElapsed() / 1e6);
        } catch (const zq::wire::RemoteError &e) {
            if (++*failures == 1)
                *firstFailure = e.message();
        }
    }
}

PhaseResult runPhase(quint16 port, Work work, int sessions, int seconds)
{
    std::vector<std::vector<double>> lat(sessions);
    std::vector<int> failures(sessions, 0);
    std::vector<QString> firstFailure(sessions);
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::unique_ptr<QThread>> threads;
    // Set before the sessions are let go (the atomic orders it), read only after.
    QDeadlineTimer deadline;
    QElapsedTimer wall;
    // Session numbers run on across phases, so the bills of one phase never meet another's.
    static int sessionsSoFar = 0;
    const int firstSession = sessionsSoFar + 1;
    sessionsSoFar += sessions;
    for (int s = 0; s < sessions; ++s) {
        threads.emplace_back(QThread::create([&, s] {
            runSession(port, work, firstSession + s, deadline, &ready, &go, &lat[s], &failures[s],
                       &firstFailure[s]);
        }));
    }
    for (auto &th : threads)
        th->start();
    while (ready.load() < sessions)
        QThread::usleep(200);
    deadline.setRemainingTime(qint64(seconds) * 1000);
    wall.start();
    go = true;
    for (auto &th : threads)
        th->wait();
    PhaseResult r;
    r.seconds = wall.nsecsElapsed() / 1e9;
    for (int s = 0; s < sessions; ++s) {
        r.latencies.insert(r.latencies.end(), lat[s].begin(), lat[s].end());
        r.failures += failures[s];
        if (r.firstFailure.isEmpty())
            r.firstFailure = firstFailure[s];
    }
    std::sort(r.latencies.begin(), r.latencies.end());
    return r;
}

void print(const char *what, int sessions, const PhaseResult &r, qint64 walMax)
{
    std::printf("%-8s %2d session%s: %7zu calls, p50 %7.2f ms, p99 %7.2f ms, max %8.2f ms, %8.0f calls/s, "
                "wal max %6.1f MB%s%s\n",
                what, sessions, sessions == 1 ? " " : "s", r.latencies.size(), r.p(0.50), r.p(0.99), r.max(),
                r.perSecond(), walMax / 1e6, r.failures ? ", FAILED: " : "",
                r.failures ? qPrintable(QStringLiteral("%1 (%2)").arg(r.failures).arg(r.firstFailure)) : "");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int many = argc > 2 ? std::max(2, atoi(argv[2])) : 50;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;

    QTemporaryDir tmp;
    const QString dataDir = tmp.path() + QStringLiteral("/data");
    zq::service::DataFolder folder(dataDir);
    folder.ensure();
    folder.ensureDemoAccount();
    const QString dbPath = folder.accountDbPath(QStringLiteral("001"));
    {
        zq::storage::Connection c(dbPath);
        c.execScript(QString::fromLatin1(kCreate));
    }

    BenchServer server;
    if (!server.start(dataDir))
        return 1;
    WalWatcher wal(dbPath + QStringLiteral("-wal"));

    struct Row {
        const char *name;
        Work work;
        PhaseResult one, lots;
        qint64 walOne = 0, walLots = 0;
        double ratio() const { return one.perSecond() > 0 ? lots.perSecond() / one.perSecond() : 0.0; }
    };
    // Each round runs both kinds, one session then many; the first round meets a cold server.
    std::vector<std::array<Row, 2>> runs;
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d of %d\n", round, rounds);
        std::array<Row, 2> rows{{{"numbers", Work::Numbers, {}, {}}, {"save", Work::Save, {}, {}}}};
        for (Row &row : rows) {
            wal.resetMax();
            row.one = runPhase(server.port, row.work, 1, seconds);
            row.walOne = wal.maxBytes();
            print(row.name, 1, row.one, row.walOne);
            wal.resetMax();
            row.lots = runPhase(server.port, row.work, many, seconds);
            row.walLots = wal.maxBytes();
            print(row.name, many, row.lots, row.walLots);
            std::printf("%-8s %d sessions vs 1: %.2fx the calls per second\n", row.name, many, row.ratio());
        }
        runs.push_back(rows);
    }
    QThread::msleep(500);
    const qint64 walAfter = wal.nowBytes();
    wal.stop();

    std::printf("\n%d sessions vs 1, first and best of %d rounds:\n", many, rounds);
    for (int k = 0; k < 2; ++k) {
        const Row &first = runs.front()[k];
        const Row *best = &first;
        for (const auto &r : runs) {
            if (r[k].ratio() > best->ratio())
                best = &r[k];
        }
        auto line = [&](const char *which, const Row &r) {
            std::printf("  %-8s %-5s 1: %7.0f calls/s  %d: %7.0f calls/s  %.2fx  p99 %.2f ms  max %.2f ms\n",
                        r.name, which, r.one.perSecond(), many, r.lots.perSecond(), r.ratio(), r.lots.p(0.99),
                        r.lots.max());
        };
        line("first", first);
        line("best", *best);
    }

    // Goals hold for every round, the first (cold) one included: the worst figures are judged.
    double numbersP99 = 0, saveP99 = 0, saveMax = 0, numbersRatio = 1e9, saveRatio = 1e9;
    qint64 walMax = 0;
    bool failed = false;
    for (const auto &r : runs) {
        numbersP99 = std::max(numbersP99, r[0].lots.p(0.99));
        saveP99 = std::max(saveP99, r[1].lots.p(0.99));
        saveMax = std::max(saveMax, r[1].lots.max());
        numbersRatio = std::min(numbersRatio, r[0].ratio());
        saveRatio = std::min(saveRatio, r[1].ratio());
        walMax = std::max({walMax, r[0].walOne, r[0].walLots, r[1].walOne, r[1].walLots});
        for (const Row &row : r)
            failed = failed || row.one.failures || row.lots.failures;
    }
    std::printf("\ngoals with %d sessions (worst of %d rounds):\n", many, rounds);
    auto goal = [](const char *text, bool met, const QString &figure) {
        std::printf("  %-52s %-4s (%s)\n", text, met ? "met" : "MISS", qPrintable(figure));
    };
    goal("numbers alone: p99 < 20 ms", numbersP99 < 20, QStringLiteral("%1 ms").arg(numbersP99, 0, 'f', 2));
    goal("save batch: p99 < 100 ms", saveP99 < 100, QStringLiteral("%1 ms").arg(saveP99, 0, 'f', 2));
    goal("save batch: nothing over 500 ms", saveMax <= 500,
         QStringLiteral("max %1 ms").arg(saveMax, 0, 'f', 2));
    goal("numbers: at least the work per second of one session", numbersRatio >= 1.0,
         QStringLiteral("%1x").arg(numbersRatio, 0, 'f', 2));
    goal("save: at least the work per second of one session", saveRatio >= 1.0,
         QStringLiteral("%1x").arg(saveRatio, 0, 'f', 2));
    goal("write-ahead log never over 64 MB", walMax <= 64LL * 1024 * 1024,
         QStringLiteral("max %1 MB, %2 MB after the run")
             .arg(walMax / 1e6, 0, 'f', 1)
             .arg(walAfter / 1e6, 0, 'f', 1));
    if (failed)
        std::printf("some calls FAILED (see above)\n");
    return failed ? 1 : 0;
}
