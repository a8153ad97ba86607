// The purchase reports over the book of known figures: supplier and item summaries, the
// detail in both titles, returns negative, partly audited receipts left out, the drill-down
// and the menu.

#include "client/data/windowregistry.h"
#include "client/documents/documentwindowfactory.h"
#include "client/documents/documentwindows.h"
#include "client/reports/frmrptcghz.h"
#include "client/reports/frmrptcgmx.h"
#include "client/reports/frmrptcgventderhz.h"
#include "client/reports/reportregistry.h"
#include "client/reports/reportwindows.h"
#include "client/reports/rptmodalview.h"
#include "platform/dataset/clientdataset.h"
#include "tradefixture.h"

#include <QDialog>
#include <QTimer>
#include <functional>

using namespace zq::reports;

namespace
{

// The book's figures lie in January 2029, so every case uses this one period.
const QDate kJan1(2029, 1, 1);
const QDate kJan31(2029, 1, 31);
// The name holds a single quote, which checks that a filter built from it still gives a valid
// query.
const QString kScrew = QStringLiteral("报表螺丝'M3");

// Each filter row gives the control name, the text to set and, for a button edit, the id list as
// its third entry. The rows are the expected texts of fields, in that order.
struct Case {
    const char *name;
    std::function<std::unique_ptr<TFrmRptModal>()> make;
    QStringList fields;
    QList<QStringList> filters;
    QList<QStringList> rows;
};

// One class serves both detail reports, and the title picks the variant. The pointer itself is
// captured, so the title must outlive the factory, as the string literals used here do.
std::function<std::unique_ptr<TFrmRptModal>()> detail(const char *title)
{
    return [title] { return std::make_unique<TFrmRptCGMX>(QString::fromUtf8(title)); };
}

} // namespace

class PurchaseReportTest : public TradeReportTest
{
};

TEST_F(PurchaseReportTest, FiguresOfEveryReport)
{
    const QStringList summary = {"BH", "MC", "JEA", "JEB", "JEC"};
    const QStringList items = {"BH", "PM", "GG", "DW", "SL", "JEA", "JEB", "JEC"};
    const auto suppliers = [] { return std::make_unique<TFrmRptCGVentderHZ>(); };
    const auto itemSummary = [] { return std::make_unique<TFrmRptCGHZ>(); };
    const QList<Case> cases = {
        {"supplier summary: by number, return deducted, partly audited left out",
         suppliers,
         summary,
         {},
         {{"RG-1", "报表供应商甲", "112.00", "12.24", "124.24"},
          {"RG-2", "报表供应商乙", "45.00", "5.85", "50.85"}}},
        {"supplier summary: one supplier",
         suppliers,
         summary,
         {{"RzButtonEdit_GYS", "报表供应商乙", "(9902)"}},
         {{"RG-2", "报表供应商乙", "45.00", "5.85", "50.85"}}},
        {"supplier summary: an item whose name holds a quote",
         suppliers,
         summary,
         {{"CombItem", kScrew, {}}},
         {{"RG-1", "报表供应商甲", "72.00", "12.24", "84.24"},
          {"RG-2", "报表供应商乙", "45.00", "5.85", "50.85"}}},
        {"item summary: by item name",
         itemSummary,
         items,
         {},
         {{"RT-B", "报表垫片", "8mm", "片", "5", "40.00", "0.00", "40.00"},
          {"RT-A", kScrew, "M3", "个", "28", "117.00", "18.09", "135.09"}}},
        {"supplier detail: by supplier name, date, number",
         detail("供应商供货明细表"),
         {"MC", "RQ", "DH", "BH", "SL", "DJ", "NSL", "JEA", "JEB", "JEC", "LX"},
         {},
         {{"报表供应商乙", "2029-01-18", "CS2029010002", "RT-A", "10", "4.50", "13", "45.00", "5.85", "50.85",
           "挂帐采购"},
          {"报表供应商甲", "2029-01-08", "CS2029010001", "RT-A", "20", "4.00", "17", "80.00", "13.60",
           "93.60", "现金采购"},
          {"报表供应商甲", "2029-01-08", "CS2029010001", "RT-B", "5", "8.00", "0", "40.00", "0.00", "40.00",
           "现金采购"},
          {"报表供应商甲", "2029-01-22", "CT2029010001", "RT-A", "-2", "4.00", "17", "-8.00", "-1.36",
           "-9.36", "采购退货"}}},
        {"item detail: by item number, date, number",
         detail("货品采购明细表"),
         {"BH", "RQ", "DH", "MC", "SL"},
         {},
         {{"RT-A", "2029-01-08", "CS2029010001", "报表供应商甲", "20"},
          {"RT-A", "2029-01-18", "CS2029010002", "报表供应商乙", "10"},
          {"RT-A", "2029-01-22", "CT2029010001", "报表供应商甲", "-2"},
          {"RT-B", "2029-01-08", "CS2029010001", "报表供应商甲", "5"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh report for each case, so no filter stays set from the case before.
        auto report = c.make();
        EXPECT_EQ(run(*report, kJan1, kJan31, c.fields, c.filters), c.rows);
    }
    // A period without purchases lists nothing.
    TFrmRptCGVentderHZ empty;
    // In March there are no purchases, so the summary has no rows at all, not even zero rows.
    EXPECT_TRUE(run(empty, QDate(2029, 3, 1), QDate(2029, 3, 31), summary).isEmpty());
}

TEST_F(PurchaseReportTest, TheItemVariantLeadsWithTheItemAndNamesTheSupplier)
{
    // Settings is read without building or running a report, so the columns of each variant can be
    // checked directly.
    const ReportSettings bySupplier = TFrmRptCGMX::Settings(QStringLiteral("供应商供货明细表"));
    const ReportSettings byItem = TFrmRptCGMX::Settings(QStringLiteral("货品采购明细表"));
    QStringList first;
    for (int i = 0; i < 5; ++i)
        first << byItem.columns.at(i).title;
    EXPECT_EQ(first, (QStringList{"货品编号", "品名", "开单日期", "单号", "供应商名称"}));
    EXPECT_EQ(bySupplier.columns.first().title, QStringLiteral("供应商名称"));
    EXPECT_EQ(bySupplier.menuName, QStringLiteral("mnuBbGysGhMx"));
    EXPECT_EQ(byItem.menuName, QStringLiteral("mnuBbHpCgMx"));
}

TEST_F(PurchaseReportTest, DoubleClickOpensTheReceiptOrTheReturn)
{
    QStringList opened;
    // Fakes for both document classes. Each records the class and the DJBH its master dataset
    // holds when the window opens. It returns a dialog that rejects itself on the next turn of the
    // event loop, so the modal wait ends.
    for (const auto &[cls, dataSet] : {std::pair{"TfrmPurIn", "Cgshzb"}, std::pair{"TfrmPurOut", "Cgthzb"}}) {
        const QString name = QLatin1String(dataSet);
        zq::documents::RegisterDocumentWindow(
            QLatin1String(cls), [&opened, name](const zq::documents::DocumentWindowRequest &r) {
                auto &master = zq::session::TData::instance()->ds(name);
                opened << r.windowClass + QLatin1Char(' ') +
                              master.fieldByName(QStringLiteral("DJBH")).asString();
                auto *d = new QDialog(r.parent);
                QTimer::singleShot(0, d, &QDialog::reject);
                return d;
            });
    }
    TFrmRptCGMX report(QStringLiteral("货品采购明细表"));
    run(report, kJan1, kJan31, {});
    // The rows follow the item detail order: the return CT2029010001 opens TfrmPurOut, and the
    // three receipt lines open TfrmPurIn.
    for (int row = 0; row < 4; ++row)
        report.DbClick(row);
    // Puts the real document windows back, so later tests do not meet the fakes.
    zq::documents::registerDocumentWindows();
    EXPECT_EQ(opened, (QStringList{"TfrmPurIn CS2029010001", "TfrmPurIn CS2029010002",
                                   "TfrmPurOut CT2029010001", "TfrmPurIn CS2029010001"}));
}

TEST_F(PurchaseReportTest, TheMenuOpensEachReportWithItsCaption)
{
    registerReportWindows();
    const QList<QPair<QString, QString>> menus = {{"mnuBbGysGhHz", "供应商供货汇总表"},
                                                  {"mnuBbGysGhMx", "供应商供货明细表"},
                                                  {"mnuBbHpCgHz", "货品采购汇总表"},
                                                  {"mnuBbHpCgMx", "货品采购明细表"}};
    for (const auto &[menu, caption] : menus) {
        SCOPED_TRACE(menu.toStdString());
        const ReportEntry *entry = findReport(menu);
        ASSERT_NE(entry, nullptr);
        QString seen;
        QString menuSeen;
        whenModal<RptModalView>([&](RptModalView *view) {
            seen = view->windowTitle();
            menuSeen = view->part().settings().menuName;
            view->reject();
        });
        // The navigator opens by menu name without a title: the entry's own variant still opens.
        zq::session::ShowModalByClass(entry->settings.className, {}, menu);
        EXPECT_EQ(seen, caption);
        EXPECT_EQ(menuSeen, menu);
    }
}
