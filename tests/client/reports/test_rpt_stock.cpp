// The stock detail and the stock alarm over the ledger of known figures: every row with its
// kind, received and issued figures for each filter, periods without movements, the
// drill-down by the document number, and the alarm's limits (items without ledger rows and
// items without a maximum are not alarms).

#include "client/documents/documentwindowfactory.h"
#include "client/documents/documentwindows.h"
#include "client/reports/frmrptckkcbj.h"
#include "client/reports/frmrptckmx.h"
#include "client/reports/reportregistry.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/scriptedmessages.h"
#include "tradefixture.h"

#include <QDialog>
#include <QTimer>

using namespace zq::reports;

namespace
{

// The single quote in the name shows that a filter value reaches the query with its quoting
// intact.
const QString kScrew = QStringLiteral("报表螺丝'M3");
// Columns compared: the document number in ZBID, the date, the item, the kind, then the received
// quantity and amount, then the issued quantity and amount.
const QStringList kDetail = {"ZBID", "RQ", "PM", "KCLX", "SLA", "JEA", "SLB", "JEB"};

struct Case {
    const char *name;
    QDate from;
    QDate to;
    QList<QStringList> filters;
    QList<QStringList> rows;
};

} // namespace

class StockReportTest : public ReportTest
{
protected:
    // The fixture derives from ReportTest, so it borrows TradeReportTest's static runner to read
    // rows the same way as the sales tests.
    static QList<QStringList> run(TFrmRptModal &report, const QDate &from, const QDate &to,
                                  const QStringList &fields, const QList<QStringList> &filters = {})
    {
        return TradeReportTest::run(report, from, to, fields, filters);
    }
};

TEST_F(StockReportTest, DetailRowsWithTheirKindsForEveryFilter)
{
    // A row of a kind the ledger does not know shows an empty kind.
    adminSql(QStringLiteral("insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID)"
                            " values ('2026-02-20', 'ZZ', -1, 'ZZ2026020001', 9002, 1, 1, 10, 10, 9901)"));
    // The category filter includes its child category, which is why the child item's row appears
    // under the parent.
    const QStringList category = {"CombItemType", "报表测试类"};
    const QList<Case> cases = {
        {"February of the category and its child: by item name, then date",
         QDate(2026, 2, 1),
         QDate(2026, 2, 28),
         {category},
         {{"ZZ2026020001", "2026-02-20", "报表垫片", "", "0", "0.00", "1", "10.00"},
          {"CJ2026020001", "2026-02-01", "报表子类货品", "产品进仓", "7", "7.00", "0", "0.00"},
          {"CS2026020001", "2026-02-05", kScrew, "采购收货", "4", "24.00", "0", "0.00"},
          {"XS2026020001", "2026-02-10", kScrew, "销售出库", "0", "0.00", "3", "15.00"}}},
        {"one warehouse",
         QDate(2026, 2, 1),
         QDate(2026, 2, 28),
         {category, {"RzButtonEdit_Stock", "报表仓二", "(9902)"}},
         {{"CJ2026020001", "2026-02-01", "报表子类货品", "产品进仓", "7", "7.00", "0", "0.00"}}},
        {"one item, whose name holds a quote, over the quarter",
         QDate(2026, 1, 1),
         QDate(2026, 3, 31),
         {{"CombItem", kScrew}},
         {{"CS2026010001", "2026-01-10", kScrew, "采购收货", "10", "50.00", "0", "0.00"},
          {"CS2026020001", "2026-02-05", kScrew, "采购收货", "4", "24.00", "0", "0.00"},
          {"XS2026020001", "2026-02-10", kScrew, "销售出库", "0", "0.00", "3", "15.00"},
          {"XS2026030001", "2026-03-01", kScrew, "销售出库", "0", "0.00", "1", "5.00"}}},
        {"the child category alone",
         QDate(2026, 1, 1),
         QDate(2026, 12, 31),
         {{"CombItemType", "报表测试子类"}},
         {{"CJ2026020001", "2026-02-01", "报表子类货品", "产品进仓", "7", "7.00", "0", "0.00"}}},
        {"a period without movements", QDate(2026, 4, 1), QDate(2026, 4, 30), {category}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFrmRPTCkMx report;
        // A new report for each case keeps filters set in one case out of the next.
        EXPECT_EQ(run(report, c.from, c.to, kDetail, c.filters), c.rows);
    }
}

TEST_F(StockReportTest, DetailDoubleClickOpensTheDocumentByItsNumber)
{
    // The header is deleted first so that the insert cannot clash with one left behind. It is
    // deleted again at the end so the ledger's other tests see the book unchanged.
    adminSql(QStringLiteral("delete from CGSHZB where ID=2026020001"));
    adminSql(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, uFlag, CZY) values"
                            " (2026020001, 'CS2026020001', '2026-02-05', 1, 9901, 1, 'SYS')"));
    QStringList opened;
    zq::documents::RegisterDocumentWindow(
        QStringLiteral("TfrmPurIn"), [&opened](const zq::documents::DocumentWindowRequest &r) {
            // Reading the number from Cgshzb proves that the document was loaded by the row's
            // number before its window opened.
            auto &master = zq::session::TData::instance()->ds(QStringLiteral("Cgshzb"));
            opened << master.fieldByName(QStringLiteral("DJBH")).asString();
            auto *d = new QDialog(r.parent);
            // The dialog rejects itself on the first event loop pass, so the modal run returns at
            // once.
            QTimer::singleShot(0, d, &QDialog::reject);
            return d;
        });
    TFrmRPTCkMx report;
    run(report, QDate(2026, 2, 1), QDate(2026, 2, 28), {}, {{"CombItem", kScrew}});
    zq::widgets::ScriptedMessages messages;
    report.DbClick(0); // CS2026020001
    EXPECT_EQ(opened, QStringList{QStringLiteral("CS2026020001")});
    EXPECT_TRUE(messages->shown().isEmpty());
    // A row whose document is not there says so.
    report.DbClick(1); // XS2026020001: no such delivery
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->shown().at(0).text, QStringLiteral("不能打开此单据。"));
    zq::documents::registerDocumentWindows();
    adminSql(QStringLiteral("delete from CGSHZB where ID=2026020001"));
}

TEST_F(StockReportTest, AlarmListsItemsOutsideTheirLimits)
{
    // Stock: A 10, B 2, C none (minimum 5), D 7.
    struct Limits {
        int id;
        double minimum; // SX
        double maximum; // XX
    };
    struct AlarmCase {
        const char *name;
        QList<Limits> limits;
        QString item;
        QList<QStringList> rows; // BH, XX, Qty, SX
    };
    // In the first case A's 10 is under its minimum of 12 and B's 2 is over its maximum of 1. C
    // has a minimum of 5 but no ledger rows, and D has 7 with a maximum of 0, which counts as
    // none. In the second case each stock sits exactly on a limit, so the limits themselves count
    // as inside.
    const QList<AlarmCase> cases = {
        {"below the minimum, above the maximum; no rows and no maximum are no alarm",
         {{9001, 12, 50}, {9002, 0, 1}, {9003, 5, 0}, {9004, 5, 0}},
         {},
         {{"RT-A", "50", "10", "12"}, {"RT-B", "1", "2", "0"}}},
        {"within the limits", {{9001, 10, 10}, {9002, 2, 3}, {9003, 5, 0}, {9004, 0, 7}}, {}, {}},
        {"one item",
         {{9001, 12, 50}, {9002, 0, 1}, {9003, 5, 0}, {9004, 5, 0}},
         kScrew,
         {{"RT-A", "50", "10", "12"}}},
    };
    for (const AlarmCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The limits stay in HP after each case, and every case sets all four items again.
        for (const Limits &l : c.limits)
            adminSql(QStringLiteral("update HP set SX=%1, XX=%2 where ID=%3")
                         .arg(l.minimum)
                         .arg(l.maximum)
                         .arg(l.id));
        TFrmRPTCkkcBj report;
        // The dates take no part: a range before every row changes nothing.
        QList<QStringList> filters;
        if (!c.item.isEmpty())
            filters << QStringList{QStringLiteral("CombItem"), c.item};
        QList<QStringList> rows;
        for (const QStringList &row :
             run(report, QDate(2020, 1, 1), QDate(2020, 1, 2), {"BH", "XX", "Qty", "SX"}, filters))
            if (row.first().startsWith(QStringLiteral("RT-")))
                rows << row;
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(StockReportTest, TheReportTableHoldsThem)
{
    for (const auto &[menu, caption] :
         {std::pair{"mnuBbCkkcMx", "库存明细表"}, std::pair{"mnuBbCkbj", "库存报警明细表"}}) {
        auto part = createReport(QLatin1String(menu));
        ASSERT_TRUE(part) << menu;
        // The caption literal is UTF-8 and is decoded with fromUtf8 before comparing.
        EXPECT_EQ(part->Caption, QString::fromUtf8(caption));
    }
}
