// Cost of the Jet translation: first translation of a text, cached repeats, and a
// prepared-and-stepped statement for comparison.
#include "server/storage/connection.h"
#include "server/storage/jettranslator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Each text differs in its month and in H.ID = i, so all 20,000 are distinct and the first
    // loop translates every one for the first time.
    const int n = 20000;
    QStringList texts;
    texts.reserve(n);
    for (int i = 0; i < n; ++i)
        texts
            << QStringLiteral(
                   "select top 10 K.BH & '-' & K.MC as aMC, iif(isnull(sum(M.SL)), 0, sum(M.SL * M.Flag)) as "
                   "qty "
                   "from (Inv_ItemList M inner join KH K on M.KHID = K.ID) inner join HP H on M.HPID = H.ID "
                   "where M.RQ between #2009-%1-01# and #2009-%1-28# and K.ZT = True and H.ID = %2 "
                   "group by K.BH, K.MC order by K.BH")
                   .arg(i % 12 + 1)
                   .arg(i);

    QElapsedTimer t;
    t.start();
    qsizetype chars = 0;
    for (const QString &s : texts)
        chars += zq::storage::translateJet(s).size();
    const double coldUs = double(t.nsecsElapsed()) / 1000.0 / n;

    // The cache holds 4096 entries; repeat the most recent ones.
    const int hot = 4000;
    // Repeats the last 4,000 texts 50 times, a set smaller than the cache's 4096 entries.
    const int rounds = 50;
    t.restart();
    for (int r = 0; r < rounds; ++r)
        for (int i = n - hot; i < n; ++i)
            chars += zq::storage::translateJet(texts.at(i)).size();
    const double hotUs = double(t.nsecsElapsed()) / 1000.0 / (hot * rounds);

    QTemporaryDir dir;
    zq::storage::Connection db(dir.filePath("bench.db"), true);
    db.execScript(QStringLiteral("CREATE TABLE KH (ID integer primary key, BH text, MC text);"
                                 "INSERT INTO KH (BH, MC) VALUES ('001', 'a'), ('002', 'b');"));
    // Translated once, outside the timed loop, so the loop measures only running the query, with
    // ID alternating between 1 and 2.
    const QString query =
        zq::storage::translateJet(QStringLiteral("select top 1 BH & MC from KH where ID = ?"));
    const int queries = 20000;
    t.restart();
    for (int i = 0; i < queries; ++i)
        chars += db.scalar(query, {i % 2 + 1}).toString().size();
    const double queryUs = double(t.nsecsElapsed()) / 1000.0 / queries;

    std::printf("translate, first time : %8.2f us per statement (%d statements)\n", coldUs, n);
    std::printf("translate, cached     : %8.2f us per statement\n", hotUs);
    std::printf("cached prepared query : %8.2f us per statement\n", queryUs);
    // How many cached translations cost as much as one first translation.
    std::printf("first / cached        : %8.1fx\n", coldUs / hotUs);
    std::printf("(checksum %lld)\n", static_cast<long long>(chars));
    return 0;
}
