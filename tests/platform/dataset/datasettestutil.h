/*
 * Builds a fixed five-row goods packet with seven typed fields, loads it into a dataset, and reads
 * one field's values by row position, so dataset tests can compare against known rows.
 * goodsDataSet calls goodsPacket afresh, so each test gets its own unshared copy.
 */
#pragma once

#include "platform/dataset/clientdataset.h"

#include <QDate>
#include <memory>

namespace zq::test
{

// A small goods table as a packet: ID (identity), BH, MC, SL, DJ, RQ, FLAG.
inline wire::DataPacket goodsPacket()
{
    using wire::FieldDesc;
    wire::DataPacket p;
    // The field order here must match the value order in the Row the lambda below builds.
    p.fields = {FieldDesc{QStringLiteral("ID"), FieldType::Integer, 0, UpdateRole::Identity, false},
                FieldDesc{QStringLiteral("BH"), FieldType::Text, 10, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("MC"), FieldType::Text, 20, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("SL"), FieldType::Float, 0, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("DJ"), FieldType::Currency, 0, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("RQ"), FieldType::Date, 0, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("FLAG"), FieldType::Boolean, 0, UpdateRole::Data, false}};
    auto row = [](qint64 id, const char *bh, const QString &mc, double sl, double dj, QDate rq, bool flag) {
        return wire::Row{id, QString::fromLatin1(bh), mc, sl, dj, rq, flag};
    };
    // Rows 2 and 4 share SL 4, BH a03 is the only lowercase code, and the dates do not follow ID
    // order: row 4 is earliest.
    p.rows = {row(1, "A01", QStringLiteral("螺丝"), 10, 1.5, QDate(2026, 1, 5), true),
              row(2, "B02", QStringLiteral("螺母"), 4, 0.8, QDate(2026, 2, 1), false),
              row(3, "a03", QStringLiteral("垫圈"), 7, 0.2, QDate(2026, 1, 20), true),
              row(4, "C04", QStringLiteral("扳手"), 4, 25, QDate(2025, 12, 31), false),
              row(5, "B05", QStringLiteral("钳子"), 1, 30, QDate(2026, 3, 3), true)};
    p.eof = true;
    return p;
}

inline std::unique_ptr<dataset::ClientDataSet> goodsDataSet()
{
    auto ds = std::make_unique<dataset::ClientDataSet>(QStringLiteral("Hp"));
    ds->loadFromPacket(goodsPacket());
    return ds;
}

// Values of one field over the view, in view order.
inline QStringList columnTexts(const dataset::ClientDataSet &ds, const QString &field)
{
    QStringList out;
    // The index is looked up once; each row's value is then read by position, from 0 to
    // recordCount minus 1.
    const int index = ds.fieldByName(field).index();
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.valueAt(r, index).toString();
    return out;
}

} // namespace zq::test
