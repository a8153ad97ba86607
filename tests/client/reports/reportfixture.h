#pragma once

#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/reports/frmrptmodal.h"
#include "client/support/sessionfixture.h"

#include <QStringList>
#include <memory>

// A SysSessionTest with the company settings loaded and a small ledger of known figures in
// categories, items and warehouses of its own (laid anew before each test):
//
// category 9900 "报表测试类" with child 9901 "报表测试子类"; warehouses 9901 "报表仓一",
// 9902 "报表仓二"; items (ledger rows: date, flag, quantity @ price, warehouse)
//   9001 A "报表螺丝'M3" (9900): 2026-01-10 +10@5 W1, 2026-02-05 +4@6 W1, 2026-02-10 -3@5 W1,
//                                2026-03-01 -1@5 W1
//   9002 B "报表垫片"    (9900): 2026-01-05 +2@10 W1
//   9003 C "报表无帐货品" (9900): no rows (minimum stock 5)
//   9004 D "报表子类货品" (9901): 2026-02-01 +7@1 W2
class ReportTest : public SysSessionTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds `count` items 9101.. in category 9902 "报表批量类", item i with one receipt of i @ 1.
    void seedManyItems(int count);

    // The rows of the result as texts of the given fields (display texts), in view order.
    static QList<QStringList> rowsOf(zq::reports::TFrmRptModal &part, const QStringList &fields);

    std::unique_ptr<zq::session::TGlobal> m_global;
};
