#pragma once

#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

namespace zq::test
{

// Rows for the finder and filter tests: an integer code, a name with the awkward characters
// users type (quotes, %, backslash, ";"), a floating and a currency amount, a date, a
// date-time, a truth value, a memo and a picture.
inline std::unique_ptr<dataset::ClientDataSet> findFilterDataSet()
{
    using wire::FieldDesc;
    wire::DataPacket p;
    p.fields = {FieldDesc{QStringLiteral("ID"), FieldType::Integer, 0, UpdateRole::Identity, false},
                FieldDesc{QStringLiteral("BH"), FieldType::Text, 10, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("MC"), FieldType::Text, 30, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("SL"), FieldType::Float, 0, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("JE"), FieldType::Currency, 0, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("RQ"), FieldType::Date, 0, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("SJ"), FieldType::DateTime, 0, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("FLAG"), FieldType::Boolean, 0, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("BZ"), FieldType::Memo, 0, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("PIC"), FieldType::Binary, 0, UpdateRole::Data, false}};
    auto row = [](qint64 id, const char *bh, const QString &mc, QVariant sl, QVariant je, QVariant rq,
                  QVariant sj, QVariant flag, const QString &bz) {
        return wire::Row{id, QString::fromLatin1(bh), mc, sl, je, rq, sj, flag, bz, QVariant()};
    };
    p.rows = {
        row(99, "A01", QStringLiteral("螺丝 M6"), 99.5, 12.5, QDate(2026, 1, 5),
            QDateTime(QDate(2026, 1, 5), QTime(8, 30)), true, QStringLiteral("常用")),
        row(100, "ab02", QStringLiteral("O'Neil \"钳子\""), 1000.0, 100.0, QDate(2026, 2, 1),
            QDateTime(QDate(2026, 2, 1), QTime(0, 0)), false, QStringLiteral("进口")),
        row(101, "AB03", QStringLiteral("折扣 50%"), 100.0, 0.8, QDate(2025, 12, 31),
            QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), true, QString()),
        row(102, "C04", QStringLiteral("路径 C:\\temp;备用"), 4.0, 25.0, QVariant(), QVariant(), QVariant(),
            QStringLiteral("常用；进口")),
        row(5, "b05", QString(), QVariant(), QVariant(), QDate(2026, 3, 3),
            QDateTime(QDate(2026, 3, 3), QTime(12, 0)), false, QString()),
    };
    p.eof = true;
    auto ds = std::make_unique<dataset::ClientDataSet>(QStringLiteral("FindFilter"));
    ds->loadFromPacket(p);
    ds->fieldByName(QStringLiteral("FLAG")).onGetText = [](const dataset::Field &f, bool) {
        return f.isNull() ? QString() : (f.asBoolean() ? QStringLiteral("启用") : QStringLiteral("停用"));
    };
    return ds;
}

// A grid over the dataset with captions for every field but the picture, which has a column
// too (hidden), as list windows keep some columns out of sight.
inline void setFindFilterColumns(widgets::DataGrid &grid)
{
    grid.setColumns({
        masterdata::gridColumn("BH", "编号", 0),
        masterdata::gridColumn("MC", "名称", 0),
        masterdata::gridColumn("ID", "代码", 0),
        masterdata::gridColumn("SL", "数量", 0),
        masterdata::gridColumn("JE", "金额", 0),
        masterdata::gridColumn("RQ", "日期", 0),
        masterdata::gridColumn("SJ", "时间", 0),
        masterdata::gridColumn("FLAG", "状态", 0),
        masterdata::gridColumn("BZ", "备注", 0),
        masterdata::gridColumn("PIC", "图片", 0),
    });
}

// Values of one field over the view, in view order.
inline QStringList viewTexts(const dataset::ClientDataSet &ds, const QString &field)
{
    QStringList out;
    const int index = ds.fieldByName(field).index();
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.valueAt(r, index).toString();
    return out;
}

// Whether the call shows a modal window (which is closed at once).
inline bool opensAWindow(const std::function<void()> &call)
{
    bool opened = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&opened] {
        if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened = true;
            w->reject();
        }
    });
    guard.start(5);
    call();
    return opened;
}

} // namespace zq::test
