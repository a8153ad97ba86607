// Room for many rows is made in one step: the rows that follow are stored without touching
// fresh memory page by page, and the room stays for the next result once they are freed.
#include "wire/rowmemory.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <vector>

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/resource.h>

namespace
{

long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u); // this thread's; the room is faulted in by another

    return u.ru_minflt;
}

// Rows shaped like decoded ones: a list of values, some of them texts.
std::vector<QVariantList> makeRows(int count)
{
    std::vector<QVariantList> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back({qint64(i), QStringLiteral("货品名称%1号 规格型号").arg(i), 1.5 * i, QVariant(),
                        QStringLiteral("HP%1").arg(i, 6, 10, QLatin1Char('0'))});
    return rows;
}

TEST(RowMemoryTest, RowsAfterAReservationTouchNoFreshPages)
{
    constexpr int kRows = 40000; // about 10 MB of rows
    constexpr qsizetype kBytes = 24 * 1024 * 1024;
    zq::wire::reserveRowMemory(kBytes);
    zq::wire::awaitRowMemory();
    EXPECT_GE(qsizetype(mallinfo2().keepcost), kBytes);

    const long before = minorFaults();
    {
        const std::vector<QVariantList> rows = makeRows(kRows);
        ASSERT_EQ(rows.back().at(0).toLongLong(), kRows - 1);
    }
    const long touched = minorFaults() - before;
    // Storing them page by page would touch about 2500 fresh pages.
    EXPECT_LT(touched, 250) << touched << " fresh pages touched";

    // Freed rows leave the room in place for the next result.
    EXPECT_GE(qsizetype(mallinfo2().keepcost), kBytes / 2);
    const long again = minorFaults();
    zq::wire::reserveRowMemory(kBytes / 2);
    zq::wire::awaitRowMemory();
    const std::vector<QVariantList> rows = makeRows(kRows);
    EXPECT_LT(minorFaults() - again, 250);
}

} // namespace
#endif
