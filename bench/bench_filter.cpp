// Cost of the universal filter and finder over the rows a dataset holds: 100,000 rows filtered
// by one and by three conditions, and a search that finds nothing (every row read), beside the
// cost of merely reading the same values.
#include "client/masterdata/filterconditionstore.h"
#include "client/masterdata/frmfindpublic.h"
#include "platform/dataset/clientdataset.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

namespace
{

// Builds the rows as one packet and loads it into a dataset named "Hp". Row i gets ID i, BH "HP"
// plus six digits, SL (i%500)/4 (0..124.75; i 250 gives 62.5) and RQ i%365 days after the start
// date.
std::unique_ptr<zq::dataset::ClientDataSet> items(int count)
{
    using zq::wire::FieldDesc;
    zq::wire::DataPacket p;
    p.fields = {FieldDesc{QStringLiteral("ID"), zq::FieldType::Integer, 0, zq::UpdateRole::Identity, false},
                FieldDesc{QStringLiteral("BH"), zq::FieldType::Text, 12, zq::UpdateRole::Data, false},
                FieldDesc{QStringLiteral("MC"), zq::FieldType::Text, 40, zq::UpdateRole::Data, false},
                FieldDesc{QStringLiteral("SL"), zq::FieldType::Float, 0, zq::UpdateRole::Data, false},
                FieldDesc{QStringLiteral("RQ"), zq::FieldType::Date, 0, zq::UpdateRole::Data, false}};
    const QDate start(2026, 1, 1);
    for (int i = 1; i <= count; ++i)
        p.rows << zq::wire::Row{i, QStringLiteral("HP%1").arg(i, 6, 10, QLatin1Char('0')),
                                QStringLiteral("货品%1 规格%2").arg(i % 977).arg(i % 13), double(i % 500) / 4,
                                start.addDays(i % 365)};
    p.eof = true;
    auto ds = std::make_unique<zq::dataset::ClientDataSet>(QStringLiteral("Hp"));
    ds->loadFromPacket(p);
    return ds;
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication so that it runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The row count comes from the first argument, else 100000.
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    auto ds = items(n);
    using zq::masterdata::FilterCondition;
    using zq::masterdata::FilterConditionStore;
    using zq::masterdata::FilterLink;
    using zq::masterdata::FilterOperator;

    QElapsedTimer t;
    t.start();
    // The baseline reads MC and SL of every row as text. chars adds up their lengths so that the
    // reads are used.
    qsizetype chars = 0;
    for (int row = 0; row < ds->recordCount(); ++row)
        chars += ds->valueAt(row, 2).toString().size() + ds->valueAt(row, 3).toString().size();
    const double readMs = msSince(t);

    // The filter callback is installed once. Conditions are kept per dataset in the shared store
    // and read by filterRecord whenever filtering is switched on.
    ds->setFilter(&FilterConditionStore::filterRecord);
    FilterConditionStore::instance().setConditions(
        ds.get(), {{FilterLink::And, "MC", FilterOperator::Contains, "规格7"}});
    t.restart();
    // The time covers applying the filter; recordCount afterwards gives the rows that pass.
    ds->setFiltered(true);
    const double oneMs = msSince(t);
    const int oneRows = ds->recordCount();
    // Filtering is switched off before the next case, so each case filters all rows.
    ds->setFiltered(false);

    // The links are And, And, Or; filterRecord decides how they combine.
    FilterConditionStore::instance().setConditions(
        ds.get(), {{FilterLink::And, "ID", FilterOperator::Greater, "50000"},
                   {FilterLink::And, "SL", FilterOperator::GreaterOrEqual, "100"},
                   {FilterLink::Or, "RQ", FilterOperator::Equal, "2026-03-01"}});
    t.restart();
    ds->setFiltered(true);
    const double threeMs = msSince(t);
    const int threeRows = ds->recordCount();
    ds->setFiltered(false);

    t.restart();
    // The search text is absent from every MC value, so the finder reads every row. found is its
    // no-match result.
    const int found = zq::masterdata::TfrmFindPublic::findRow(*ds, QStringLiteral("MC"),
                                                              QStringLiteral("没有的"), 0, false, false);
    const double findMs = msSince(t);

    std::printf("rows: %d (read %lld characters)\n", n, static_cast<long long>(chars));
    std::printf("read two fields of every row:          %8.1f ms\n", readMs);
    std::printf("filter, one condition (%6d rows):    %8.1f ms  (%.1fx the read)\n", oneRows, oneMs,
                oneMs / readMs);
    std::printf("filter, three conditions (%6d rows): %8.1f ms  (%.1fx the read)\n", threeRows, threeMs,
                threeMs / readMs);
    std::printf("finder, no match (row %d):             %8.1f ms  (%.1fx the read)\n", found, findMs,
                findMs / readMs);
    return 0;
}
