// Fetch throughput of the data service against the raw database: 100,000 rows of ten mixed
// columns read through a real ZqServer session over loopback, next to the same rows read
// in-process with the SQLite C API; plus round trips per second of a small execute.
// Prints figures only; it checks nothing.
#include "bench/benchserver.h"
#include "platform/remote/remoteconnection.h"
#include "server/service/datafolder.h"
#include "server/service/dataserver.h"
#include "server/service/session.h"
#include "server/storage/connection.h"
#include "wire/protocol.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

namespace
{

// Memory pages this process touched for the first time so far.
long minorFaults()
{
    // Counts minor faults of the whole process, all threads included, since it started.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// The same for another process (the server), from /proc; 0 where that cannot be read.
long minorFaults(qint64 pid)
{
    // Reads the same /proc/<pid>/stat file as a CPU reading would, and returns 0 when it cannot be
    // read.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // Fields after the command name (which is in parentheses): state is field 3, minflt 10.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Index 7 after the ')' is field 10, minflt. Fewer fields give 0.
    return fields.size() > 7 ? fields.at(7).toLong() : 0;
}

// kRows also bounds the IDs used in the execute loop, which stay 1..3000 because kRoundTrips is
// smaller.
constexpr int kRows = 100000;
constexpr int kRoundTrips = 3000;

// The declared types span integer, text, floating, date, datetime and boolean, so every kind of
// value crosses the wire.
const char *const kCreate =
    "CREATE TABLE BenchRows (ID INTEGER PRIMARY KEY, BH VARCHAR(20), MC VARCHAR(50), SL INTEGER, "
    "DJ DOUBLE, JE REAL, RQ DATE, CZSJ DATETIME, SH BOOLEAN, BZ VARCHAR(100))";

// One transaction and one prepared statement serve all rows; step then reset reuses the statement
// for each row.
void fillTable(const QString &dbPath)
{
    zq::storage::Connection c(dbPath);
    c.execScript(QString::fromLatin1(kCreate));
    c.begin(true);
    zq::storage::Statement ins =
        c.prepare(QStringLiteral("INSERT INTO BenchRows VALUES (?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= kRows; ++i) {
        // Row 1 gets BH "HP000001", SL 1, RQ "2024-02-02" and CZSJ at 01:01. RQ's day stays 1..28,
        // so every month gives a real date. BZ is null on every fifth row (i%5 == 0).
        ins.bindAll({i, QStringLiteral("HP%1").arg(i, 6, 10, QLatin1Char('0')),
                     QStringLiteral("货品名称%1号 规格型号").arg(i), i % 1000, i * 0.37, i * 12.3456,
                     QStringLiteral("2024-%1-%2")
                         .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                         .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                     QStringLiteral("2024-06-15 %1:%2:00")
                         .arg(i % 24, 2, 10, QLatin1Char('0'))
                         .arg(i % 60, 2, 10, QLatin1Char('0')),
                     i % 2, i % 5 ? QVariant(QStringLiteral("备注 %1").arg(i)) : QVariant()});
        ins.step();
        ins.reset();
    }
    c.commit();
}

// Reads every row with the C API, touching each value as a client would.
double readRaw(const QString &dbPath, qint64 *checksum)
{
    // The time includes opening the file and preparing the statement, not only the reads.
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM BenchRows", -1, &st, nullptr);
    qint64 sum = 0;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < cols; ++i) {
            // The checksum adds integers, truncated floats, and each text's length plus its first
            // byte; nulls add nothing. Equal sums across runs show that every value was read.
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(st, i);
                break;
            case SQLITE_FLOAT:
                sum += qint64(sqlite3_column_double(st, i));
                break;
            case SQLITE_TEXT:
                sum += sqlite3_column_bytes(st, i);
                sum += sqlite3_column_text(st, i)[0];
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    *checksum = sum;
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // As the server does: read the zone file once instead of on every local-time conversion.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString dataDir = tmp.path() + QStringLiteral("/data");
    zq::service::DataFolder folder(dataDir);
    // ensure creates the folder and ensureDemoAccount creates account "001". fillTable adds the
    // bench table to that file before the server starts.
    folder.ensure();
    folder.ensureDemoAccount();
    const QString dbPath = folder.accountDbPath(QStringLiteral("001"));
    QElapsedTimer fillTimer;
    fillTimer.start();
    fillTable(dbPath);
    std::printf("filled %d rows of 10 columns in %.0f ms\n", kRows, fillTimer.nsecsElapsed() / 1e6);

    BenchServer server;
    // The server serves the same folder, so its reads and the raw reads use one file.
    if (!server.start(dataDir, {QStringLiteral("--demo")}))
        return 1;
    try {
        zq::remote::RemoteConnection conn;
        conn.connectTo(QStringLiteral("127.0.0.1"), server.port, QStringLiteral("datas"));
        conn.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
        conn.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});

        // Warm both paths once (page cache, prepared statements), then measure.
        qint64 checksum = 0;
        // Warm-up results are discarded; checksum is overwritten by the measured runs.
        readRaw(dbPath, &checksum);
        conn.open(QStringLiteral("pTmp"), QStringLiteral("select * from BenchRows where ID <= 1000"));
        conn.close(QStringLiteral("pTmp"));

        // Best of three of each, alternating, so a busy moment of the machine does not decide.
        constexpr int kRuns = 3;
        // Keeps the best (minimum), worst and first time of each path.
        double rawMs = 0, remoteMs = 0, rawWorst = 0, remoteWorst = 0, rawFirst = 0, remoteFirst = 0;
        long firstFaults = 0, lastFaults = 0, serverFirstFaults = 0, serverLastFaults = 0;
        QElapsedTimer t;
        zq::wire::DataPacket all;
        for (int run = 0; run < kRuns; ++run) {
            const double r = readRaw(dbPath, &checksum);
            if (run == 0)
                rawFirst = r;
            rawMs = run == 0 ? r : std::min(rawMs, r);
            rawWorst = std::max(rawWorst, r);
            // The previous run's packet is released before the fault counters and timer start, so
            // freeing it is not measured.
            all = zq::wire::DataPacket();
            const long faultsBefore = minorFaults();
            const long serverFaultsBefore = minorFaults(server.proc.processId());
            t.restart();
            all = conn.open(QStringLiteral("pTmp"), QStringLiteral("select * from BenchRows"));
            const double m = t.nsecsElapsed() / 1e6;
            (run == 0 ? firstFaults : lastFaults) = minorFaults() - faultsBefore;
            (run == 0 ? serverFirstFaults : serverLastFaults) =
                minorFaults(server.proc.processId()) - serverFaultsBefore;
            // The session's first open of all rows: the client's memory has not grown yet.
            if (run == 0)
                remoteFirst = m;
            // After the loop, all holds the last run's rows, which the codec and fast-decoder
            // tests below reuse.
            remoteMs = run == 0 ? m : std::min(remoteMs, m);
            remoteWorst = std::max(remoteWorst, m);
            conn.close(QStringLiteral("pTmp"));
        }

        // The codec alone, in-process: what encoding and decoding the same rows costs.
        t.restart();
        // Encoding in-process separates the codec's cost from transport and database.
        const QByteArray frame =
            zq::wire::encodeResult(1, [&](QCborStreamWriter &w) { zq::wire::writePacket(w, all, true, {}); });
        const double encodeMs = t.nsecsElapsed() / 1e6;
        t.restart();
        zq::wire::DataPacket decoded;
        qint64 id = 0;
        QString error;
        // decodeAnswer is given the body after the header.
        zq::wire::decodeAnswer(frame.mid(zq::wire::kHeaderBytes), &id, &error,
                               [&](QCborStreamReader &r) { decoded = zq::wire::readPacket(r, {}); });
        const double decodeMs = t.nsecsElapsed() / 1e6;
        t.restart();
        // Open with a packet size of 5000 returns the first packet. Fetch continues until eof, and
        // the rows of every packet are summed.
        qsizetype packetRowsRead =
            conn.open(QStringLiteral("pTmp"), QStringLiteral("select * from BenchRows"), {}, 5000)
                .rows.size();
        for (;;) {
            const zq::wire::DataPacket p = conn.fetch(QStringLiteral("pTmp"), 5000);
            packetRowsRead += p.rows.size();
            if (p.eof)
                break;
        }
        const double packetMs = t.nsecsElapsed() / 1e6;
        conn.close(QStringLiteral("pTmp"));

        std::printf(
            "raw SQLite C API read:          %8.1f ms best of %d (worst %.1f; %d rows, checksum %lld)\n",
            rawMs, kRuns, rawWorst, kRows, static_cast<long long>(checksum));
        std::printf(
            "ZqServer open, all rows:        %8.1f ms best of %d (worst %.1f; %lld rows)  ratio %.2fx\n",
            remoteMs, kRuns, remoteWorst, static_cast<long long>(all.rows.size()), remoteMs / rawMs);
        std::printf(
            "ZqServer first open, all rows:  %8.1f ms (raw first %.1f)  ratio %.2fx to the best raw read\n",
            remoteFirst, rawFirst, remoteFirst / rawMs);
        std::printf("pages touched first:            %8ld by the client in the first open, %ld in the last; "
                    "server %ld and %ld\n",
                    firstFaults, lastFaults, serverFirstFaults, serverLastFaults);
        std::printf("ZqServer open+fetch, 5000/packet:%8.1f ms (%lld rows)  ratio %.2fx\n", packetMs,
                    static_cast<long long>(packetRowsRead), packetMs / rawMs);

        // The client's fast decoder on the same rows as a fetch answer (no fields).
        const QByteArray fetchBody = zq::wire::encodeResult(2, [&](QCborStreamWriter &w) {
                                         zq::wire::writePacket(w, all, false, all.fields);
                                     }).mid(zq::wire::kHeaderBytes);
        t.restart();
        zq::wire::DataPacket fastDecoded;
        // Only decoding is timed; the frame was built beforehand. If it returns false, the decoder
        // declined and the printout says so.
        const bool fastOk = zq::wire::decodePacketAnswerFast(fetchBody, 2, all.fields, &fastDecoded);
        const double fastMs = t.nsecsElapsed() / 1e6;

        std::printf("codec alone: encode %.1f ms, decode %.1f ms (%.1f MB frame); fast decoder %.1f ms%s\n",
                    encodeMs, decodeMs, frame.size() / 1e6, fastMs, fastOk ? "" : " (declined)");

        // The session engine alone, in-process (no transport): its share of the remote time.
        {
            // The session is built directly on the folder with its own statement log. It takes the
            // same ConnectAct and Login steps as the remote session.
            zq::service::StatementLog log;
            zq::service::Session session(folder, log);
            session.call(zq::schema::Module::Main, QStringLiteral("ConnectAct"),
                         {QString(), QStringLiteral("001"), QString(), QString()});
            session.call(zq::schema::Module::Main, QStringLiteral("Login"),
                         {QStringLiteral("SYS"), QString()});
            // The first open includes first-use costs and the second shows the steady cost.
            for (const char *run : {"first", "again"}) {
                t.restart();
                const zq::service::EncodedPacket p =
                    session.openEncoded(zq::schema::Module::Main, QStringLiteral("pTmp"),
                                        QStringLiteral("select * from BenchRows"), {}, -1);
                std::printf("session engine alone (%s):     %8.1f ms (%lld rows encoded, %.1f MB)\n", run,
                            t.nsecsElapsed() / 1e6, static_cast<long long>(p.rowCount),
                            p.rowItems().size() / 1e6);
            }
        }

        t.restart();
        // The update sets SL to itself, so the table's values stay as filled.
        for (int i = 0; i < kRoundTrips; ++i)
            conn.execute(QStringLiteral("pTmp"), QStringLiteral("update BenchRows set SL = SL where ID = ?"),
                         {1 + i % kRows});
        const double execMs = t.nsecsElapsed() / 1e6;
        std::printf("small execute round trips:      %8.0f per second (%d in %.0f ms)\n",
                    kRoundTrips / (execMs / 1000.0), kRoundTrips, execMs);

        t.restart();
        // A call with no parameters and no table work measures the bare round trip.
        for (int i = 0; i < kRoundTrips; ++i)
            conn.call(QStringLiteral("GetServerDate"));
        const double callMs = t.nsecsElapsed() / 1e6;
        std::printf("GetServerDate round trips:      %8.0f per second\n", kRoundTrips / (callMs / 1000.0));
    } catch (const zq::wire::RemoteError &e) {
        // Any RemoteError from the remote or in-process calls ends the bench with exit code 1.
        std::fprintf(stderr, "bench_fetch: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
