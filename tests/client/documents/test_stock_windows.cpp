// The stock windows on the demo account set, opened through the window factory as registers and
// drill-downs open them: the settings of every kind, the kinds that share one number sequence,
// the issue's running total, the stock count's book quantity and posted difference, the
// adjustment's signed quantity, the transfer's two ledger rows and its refusal of one warehouse
// on both sides (in the window, and at commit of the save and the audit batches), the
// direction of an other stock change, the return's typed employee number, the registers with
// their kinds, the opening stock entry of the menu, the drill-down, and pictures of a count
// and a transfer.

#include "client/data/clientsettings.h"
#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/inifile.h"
#include "client/data/systemfunctionright.h"
#include "client/data/windowregistry.h"
#include "client/documents/comdcview.h"
#include "client/documents/documenttestsupport.h"
#include "client/documents/documentwindowfactory.h"
#include "client/documents/documentwindows.h"
#include "client/documents/drilldown.h"
#include "client/documents/frmcomhelp.h"
#include "client/documents/frmpd.h"
#include "client/documents/frmpdwork.h"
#include "client/documents/frmproductinwork.h"
#include "client/documents/frmqtkcbd.h"
#include "client/documents/frmstockdb.h"
#include "client/documents/frmstockdbwork.h"
#include "client/documents/frmstockllwork.h"
#include "client/documents/frmstocktl.h"
#include "client/documents/frmstocktlwork.h"
#include "client/documents/referbasefrm.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/scriptedmessages.h"
#include "schema/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QMessageBox>

using zq::dataset::ClientDataSet;
using zq::documents::DocumentWindowRequest;
using zq::documents::TfrmComDj;
using zq::session::QueryValue;
using zq::session::RunSql;
using zq::widgets::ScriptedMessages;

namespace
{

// Test items (once per server): number, purchase price JJ, weighted price JQJ.
struct TestItem {
    qint64 id;
    const char *number;
    // jj is written to HP.JJ and jqj to HP.JQJ. The issue test expects T951 to be priced at its
    // jqj of 3, and the product receipt at its jj of 4.
    double jj, jqj;
};
// Every item except T953 has two different prices, so a test can tell which of the two prices a
// window took.
const TestItem kItems[] = {
    {9501, "T951", 4, 3}, {9502, "T952", 6, 5}, {9503, "T953", 2, 2}, {9504, "T954", 8, 7}};

void ensureTestItems()
{
    for (const TestItem &i : kItems) {
        // The check by ID makes the helper repeatable across tests and runs. An item already
        // present keeps whatever prices it has on the server; it is not reset to the values in
        // kItems.
        if (QueryValue(QStringLiteral("select count(*) from HP where ID = ?"), {i.id}).toInt() != 0)
            continue;
        // ASSERT_TRUE inside this void helper only returns from the helper, so a failed insert
        // stops the remaining items but SetUp goes on to the test. Items are added with category
        // 11 and both the material and product flags set.
        ASSERT_TRUE(RunSql(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, GG, DW, HPHSFFID, HPSXID, JJ, "
                                          "JQJ, ZT, IsMaterial, IsProduct) values (?, ?, 11, '测试料', "
                                          "'A型', '件', 1, 1, ?, ?, 0, 1, 1)"),
                           {i.id, QLatin1String(i.number), i.jj, i.jqj}));
    }
}

class StockWindowTest : public SysSessionTest
{
public:
    // As a member, this is constructed before SetUp runs and destroyed after TearDown has
    // finished.
    DocumentRulesInstalled m_rules;
    // Created after the base session is set up and reset before it is torn down, so this object's
    // lifetime lies inside the session's lifetime.
    std::unique_ptr<zq::session::TGlobal> m_global;

    void SetUp() override
    {
        SysSessionTest::SetUp();
        m_global = std::make_unique<zq::session::TGlobal>();
        // Set on the session's rights before any window is made, so every window opened in a test
        // sees this value.
        zq::session::SystemRights().fAuditNum = 1;
        // The factory calls in open() depend on this registration. The look tests do not use this
        // fixture, so they register again themselves.
        zq::documents::registerDocumentWindows();
        ensureTestItems();
    }
    void TearDown() override
    {
        m_global.reset();
        SysSessionTest::TearDown();
    }

    // A window made by the factory as a register makes it, shown; "M" and "V" stand on the
    // document with this number (the master dataset is opened on it alone).
    template <class W = TfrmComDj>
    std::unique_ptr<W> open(const char *windowClass, const QString &kind, const QString &mode,
                            const QString &billNo = {})
    {
        DocumentWindowRequest request;
        request.windowClass = QLatin1String(windowClass);
        request.kind = kind;
        request.openMode = mode;
        // The factory's result is owned as a QDialog first, so a dialog of the wrong type is still
        // deleted when the function returns early.
        std::unique_ptr<QDialog> dialog(zq::documents::CreateDocumentWindow(request));
        auto *typed = dynamic_cast<W *>(dialog.get());
        if (!typed) {
            ADD_FAILURE() << windowClass << " is not made by the factory as expected";
            return {};
        }
        // release() must come before the typed unique_ptr takes the pointer. Otherwise both smart
        // pointers would delete the same dialog.
        dialog.release();
        std::unique_ptr<W> w(typed);
        // The master dataset is reopened on the list SQL filtered by DJBH, with the number bound
        // as a parameter. This happens before show(), so the window shows that document from the
        // start.
        if (!billNo.isEmpty()) {
            ClientDataSet *zb = m_data->dataSet(w->MasterDataSetName);
            zb->close();
            zb->setCommandText(zq::documents::masterListSql(w->kind()) + QStringLiteral(" where Z.DJBH = ?"));
            zb->setParams({billNo});
            zb->open();
        }
        w->show();
        // Lets the work queued by show() run before the caller touches the datasets.
        QApplication::processEvents();
        return w;
    }

    static void setLine(ClientDataSet &mx, const char *field, const QVariant &value)
    {
        // edit() is called only when the dataset is not already editing, so a line in insert or
        // edit state keeps its pending values.
        if (!mx.isEditing())
            mx.edit();
        mx.fieldByName(QLatin1String(field)).setValue(value);
    }
    // A new line with an item and a quantity (the first line of a new document is open).
    static void addLine(ClientDataSet &mx, const char *item, double quantity)
    {
        // The open insert row is reused while it has no item yet, which is the case for the first
        // line of a new document. Otherwise any edit is posted and a line appended. Trace: the
        // first call fills the open row; the second sees aBH set, so it appends.
        if (mx.state() != ClientDataSet::State::Insert ||
            !mx.fieldByName(QStringLiteral("aBH")).asString().isEmpty()) {
            if (mx.isEditing())
                mx.post();
            mx.append();
        }
        setLine(mx, "aBH", QLatin1String(item));
        setLine(mx, "SL", quantity);
        // Posting leaves no line open, so the next addLine call takes the append branch.
        mx.post();
    }
    static double number(ClientDataSet &ds, const char *field)
    {
        return ds.fieldByName(QLatin1String(field)).asFloat();
    }
    static bool save(TfrmComDj &w)
    {
        // The tests read false as a refused action, as the transfer test does when both warehouse
        // sides are equal.
        return zq::dataset::runAbortable([&] { w.aSaveExecute(); });
    }
    static bool audit(TfrmComDj &w)
    {
        // Queues one Yes answer for the confirmation the audit asks before the action runs.
        zq::widgets::MessageService::instance().script({QMessageBox::Yes});
        return zq::dataset::runAbortable([&] { w.aAuditExecute(); });
    }
    static int ledgerRows(const QString &billNo, const QString &where = QStringLiteral("1=1"),
                          const QVariantList &params = {})
    {
        // The extra condition is joined with " and " and its parameters are bound after the bill
        // number. For example, where "SL = ?" with {5} binds billNo first and then 5.
        return QueryValue(QStringLiteral("select count(*) from Inv_Itemlist where DJBH = ? and ") + where,
                          QVariantList{billNo} + params)
            .toInt();
    }
    static double stock(qint64 item, qint64 warehouse)
    {
        return QueryValue(QStringLiteral("select JCS from HPKC where HPID = ? and CKID = ?"),
                          {item, warehouse})
            .toDouble();
    }
    // A ledger row of stock received long before today (as an audited receipt leaves it).
    static void receivedBefore(qint64 item, qint64 warehouse, double quantity, const QDate &date)
    {
        // DJBH is made from the item and the warehouse, e.g. item 9503 in warehouse 5 gives
        // CJ_T9503_5. Price 1 makes JE equal to the quantity; rows for the same item and warehouse
        // share one DJBH.
        ASSERT_TRUE(
            RunSql(QStringLiteral("insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, "
                                  "CKID) values (?, 'CJ', 1, ?, ?, 1, ?, 1, ?, ?)"),
                   {date.toString(Qt::ISODate), QStringLiteral("CJ_T%1_%2").arg(item).arg(warehouse), item,
                    quantity, quantity, warehouse}));
    }
};

} // namespace

TEST_F(StockWindowTest, SettingsOfEveryKind)
{
    struct Case {
        // The expected settings of one window class and kind. refer is whether the reference
        // action is visible.
        const char *windowClass, *kind, *caption, *master, *lines, *object, *zbToMx, *required, *prefix, *key;
        bool refer;
    };
    // The master-to-line field mapping shared by the issue, return and receipt windows. The count
    // and adjustment have no DJBH pair, the transfer maps both warehouse sides, and the other
    // stock change also maps CRLX.
    const char *stock = "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH";
    const Case cases[] = {
        {"TfrmStockLl", "", "领料单", "Llzb", "Ll", "mnuLl", stock, "DJBH; RQ; CKID;JSR", "LL", "LL", false},
        {"TfrmStockLl", "ll", "领料单", "Llzb", "Ll", "mnuLl", stock, "DJBH; RQ; CKID;JSR", "LL", "LL",
         false},
        {"TfrmStockLl", "ls", "生产领料单", "Llzb", "Ll", "mnuLl", stock, "DJBH; RQ; CKID;JSR", "LS", "LL",
         false},
        {"TfrmStockLl", "lw", "委托加工领料", "Llzb", "Ll", "mnuLl", stock, "DJBH; RQ; CKID;JSR", "LW", "LL",
         false},
        {"TfrmStockTl", "", "退料单", "Tlzb", "Tl", "mnuTl", stock, "DJBH; RQ; CKID;JSR", "TL", "TL", true},
        {"TfrmProductIn", "", "产品进仓", "Cpjczb", "Cpjc", "mnuCpjc", stock, "DJBH; RQ; CKID;JSR", "CJ",
         "CPJC", false},
        {"TfrmProductIn", "SJ", "生产入仓", "Cpjczb", "Cpjc", "mnuCpjc", stock, "DJBH; RQ; CKID;JSR", "SJ",
         "CPJC", true},
        {"TfrmProductIn", "WJ", "委托加工入仓", "Cpjczb", "Cpjc", "mnuCpjc", stock, "DJBH; RQ; CKID;JSR",
         "WJ", "CPJC", true},
        {"TFrmpd", "KCPD", "盘点单", "Kcpdzb", "Kcpd", "mnuKcpd", "ID,ZBID; RQ,RQ; CKID,CKID",
         "DJBH; RQ; CKID", "PD", "KCPD", false},
        {"TFrmpd", "KCTZ", "库存调整单", "Kcpdzb", "Kcpd", "mnuKcpd", "ID,ZBID; RQ,RQ; CKID,CKID",
         "DJBH; RQ; CKID", "PD", "KCPD", false},
        {"TfrmStockdb", "ckdb", "仓库调拨单", "Ckdbzb", "Ckdb", "mnuCkdb",
         "ID,ZBID; RQ,RQ; DCCID,DCCID; DRCID,DRCID;DJBH,DJBH", "DJBH; RQ; DCCID; DRCID;JSR", "DB", "CKDB",
         false},
        {"TfrmQtkcbd", "", "其它库存变动", "Qtkcbdzb", "Qtkcbd", "mnuQtkcbd",
         "ID,ZBID; RQ,RQ; CKID,CKID; CRLX,CRLX;DJBH,DJBH", "DJBH; RQ; CKID; QTKCBDLXID", "QB", "QTKCBD",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.windowClass) + "/" + c.kind);
        EXPECT_TRUE(zq::documents::IsDocumentWindowRegistered(QLatin1String(c.windowClass)));
        // A fresh ScriptedMessages per case means the check at the end of the loop sees only the
        // boxes shown by this window.
        ScriptedMessages messages;
        // Mode V with no bill number, so the master dataset stays as the factory opened it.
        auto w = open(c.windowClass, QLatin1String(c.kind), QStringLiteral("V"));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->MasterDataSetName, QLatin1String(c.master));
        EXPECT_EQ(w->LineDataSetName, QLatin1String(c.lines));
        // Compared in upper case because only the table names matter, not their case.
        EXPECT_EQ(w->strMxDetailTables.toUpper(), QString::fromLatin1(c.lines).toUpper());
        EXPECT_EQ(w->FObjectName, QLatin1String(c.object));
        EXPECT_EQ(w->strZbToMxFields, QLatin1String(c.zbToMx));
        // The window normalises its required fields when shown.
        EXPECT_EQ(w->strZbRequiredFields, QString::fromLatin1(c.required).remove(u' ').toUpper() + u';');
        EXPECT_EQ(w->strMxRequiredFields, QStringLiteral("ABH;"));
        EXPECT_EQ(w->strLineNoField, QStringLiteral("HH"));
        EXPECT_TRUE(w->bAutoID);
        EXPECT_EQ(w->BillPrefix, QLatin1String(c.prefix));
        EXPECT_EQ(w->NumberingKey, QLatin1String(c.key));
        EXPECT_EQ(w->ReferVisible, c.refer);
        EXPECT_EQ(w->FOpenMode, QStringLiteral("V"));
        // The product receipt shows no unit; every other window does.
        const bool unit = std::string(c.windowClass) != "TfrmProductIn";
        // findColumn returns a negative value when the column is absent, so ">= 0" means the unit
        // column is shown.
        EXPECT_EQ(w->grid()->findColumn(QStringLiteral("aDW")) >= 0, unit);
        EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    }

    // The count shows the book quantity and "盘点数量"; the adjustment only its "数量".
    for (const auto &[kind, count] : {std::pair{"KCPD", true}, std::pair{"KCTZ", false}}) {
        // Built directly rather than through the factory and never shown, so only the column and
        // header settings made on construction are read here.
        zq::documents::TFrmpd pd{QString::fromLatin1(kind)};
        EXPECT_EQ(pd.isCount(), count) << kind;
        QString slTitle;
        bool bookShown = false;
        // If a field appeared twice, the last column with that name would decide the result.
        // bookShown needs the column to be both visible and titled as the book quantity.
        for (const zq::widgets::GridColumn &c : pd.Columns) {
            if (c.fieldName == QLatin1String("SL"))
                slTitle = c.title;
            if (c.fieldName == QLatin1String("F1"))
                bookShown = c.visible && c.title == QStringLiteral("帐面数量");
        }
        EXPECT_EQ(slTitle, count ? QStringLiteral("盘点数量") : QStringLiteral("数量")) << kind;
        EXPECT_EQ(bookShown, count) << kind;
        // The first header field is the warehouse; the count labels it as the counted warehouse.
        EXPECT_EQ(pd.HeaderFields.first().label, count ? QStringLiteral("盘点仓") : QStringLiteral("仓  库"));
    }
}

// Each window's kinds number on one sequence per month, keep their kind in the master and post
// under it: the issue kinds out of stock with the handler, the receipt kinds into stock.
TEST_F(StockWindowTest, KindsOfOneWindowShareOneSequenceAndPostUnderTheirKind)
{
    struct Case {
        // kindColumn is the master column that stores the kind. The issue keeps it in CZY and the
        // receipt in BillType.
        const char *windowClass, *key, *kindColumn;
        std::vector<std::pair<const char *, const char *>> kinds; // kind, prefix
        // flag is the ledger Flag expected at audit: −1 takes stock out, +1 brings it in.
        // handlerPosted says whether the handler reaches the ledger's Employee column.
        int flag;
        bool handlerPosted;
    };
    const Case cases[] = {
        {"TfrmStockLl", "LL", "CZY", {{"ll", "LL"}, {"ls", "LS"}, {"lw", "LW"}}, -1, true},
        {"TfrmProductIn", "CPJC", "BillType", {{"CJ", "CJ"}, {"SJ", "SJ"}, {"WJ", "WJ"}}, +1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowClass);
        QStringList numbers;
        for (const auto &[kind, prefix] : c.kinds) {
            ScriptedMessages messages;
            auto w = open(c.windowClass, QLatin1String(kind), QStringLiteral("A"));
            ASSERT_TRUE(w);
            ClientDataSet &zb = *w->zb();
            ClientDataSet &mx = *w->mx();
            // The number is read right after opening, so it was assigned when the window opened,
            // not at save. The serial check below relies on this order.
            const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
            EXPECT_TRUE(billNo.startsWith(QLatin1String(prefix))) << billNo.toStdString();
            numbers << billNo;
            zb.fieldByName(QStringLiteral("JSR")).setAsString(QStringLiteral("周海涛"));
            // Every kind posts to warehouse 4, so the stock before and after audit is comparable
            // across kinds.
            zb.fieldByName(QStringLiteral("CKID")).setValue(4);
            addLine(mx, "T951", 2);
            ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
            EXPECT_EQ(QueryValue(QStringLiteral("select %1 from %2 where DJBH = ?")
                                     .arg(QLatin1String(c.kindColumn), w->kind().masterTable),
                                 {billNo})
                          .toString(),
                      QLatin1String(kind));
            // Read just before the audit. Trace for an issue: flag −1 with stock 10 before gives
            // 10 + 2 × (−1) = 8 after.
            const double before = stock(9501, 4);
            ASSERT_TRUE(audit(*w)) << messages->shownTexts().join(u'|').toStdString();
            EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("已审核"));
            EXPECT_EQ(
                ledgerRows(billNo,
                           QStringLiteral("BillType = ? and Flag = ? and SL = 2 and CKID = 4 and HPID = 9501 "
                                          "and coalesce(Employee, '-') = ?"),
                           {QLatin1String(prefix), c.flag,
                            c.handlerPosted ? QStringLiteral("周海涛") : QStringLiteral("-")}),
                1);
            EXPECT_DOUBLE_EQ(stock(9501, 4), before + 2 * c.flag);
        }
        // One month, one counter: the serials follow each other.
        for (int i = 1; i < numbers.size(); ++i) {
            // The two prefix characters are skipped: characters 2–7 must match, and the serial
            // from character 8 on must rise by one. Trace: LL2030010007 then LS2030010008 share
            // "203001" and give 7 then 8. This holds only while no other document of the same
            // numbering key is numbered in between.
            EXPECT_EQ(numbers[i].mid(2, 6), numbers[0].mid(2, 6));
            EXPECT_EQ(numbers[i].mid(8).toInt(), numbers[i - 1].mid(8).toInt() + 1)
                << numbers.join(u' ').toStdString();
        }
    }
}

TEST_F(StockWindowTest, IssueTakesTheWeightedPriceAndItsTotalFollowsAtOnce)
{
    ScriptedMessages messages;
    auto w = open("TfrmStockLl", QStringLiteral("ll"), QStringLiteral("A"));
    ASSERT_TRUE(w);
    ClientDataSet &zb = *w->zb();
    ClientDataSet &mx = *w->mx();
    // The item is set on the still-unposted first line; DJ and the unit are expected to be filled
    // as soon as aBH changes.
    setLine(mx, "aBH", QStringLiteral("T951"));
    EXPECT_DOUBLE_EQ(number(mx, "DJ"), 3.0); // JQJ, not the purchase price 4
    EXPECT_EQ(mx.fieldByName(QStringLiteral("aDW")).asString(), QStringLiteral("件"));
    setLine(mx, "SL", 2);
    // The master total follows before the line is posted: 2 × 3 = 6.
    EXPECT_DOUBLE_EQ(number(zb, "JE"), 6.0);
    mx.post();
    setLine(mx, "SL", 5);
    // Changing the quantity replaces the line's amount rather than adding to it: 5 × 3 = 15.
    EXPECT_DOUBLE_EQ(number(zb, "JE"), 15.0);
    mx.post();
    // A second line adds, its removal takes it off again.
    mx.append();
    setLine(mx, "aBH", QStringLiteral("T952"));
    setLine(mx, "SL", 1);
    // 15 from the first line plus 1 × 5, the weighted price of T952, gives 20.
    EXPECT_DOUBLE_EQ(number(zb, "JE"), 20.0);
    mx.post();
    // Removing the posted second line takes its 5 back off, leaving 15.
    mx.remove();
    EXPECT_DOUBLE_EQ(number(zb, "JE"), 15.0);
    // The product receipt takes the purchase price and keeps its amount for the save.
    auto in = open("TfrmProductIn", QStringLiteral("CJ"), QStringLiteral("A"));
    setLine(*in->mx(), "aBH", QStringLiteral("T951"));
    EXPECT_DOUBLE_EQ(number(*in->mx(), "DJ"), 4.0);
    setLine(*in->mx(), "SL", 2);
    // The receipt's master total stays 0 while the line is unposted, although 2 × 4 would be 8.
    EXPECT_DOUBLE_EQ(number(*in->zb(), "JE"), 0.0);
    EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
}

// A count line records the item's book quantity in the warehouse on the document's date; the
// audit posts counted minus book, and nothing for a line that counted what the books say.
TEST_F(StockWindowTest, StockCountPostsTheDifferenceToTheBookQuantity)
{
    // Uses the server's date so the ledger rows fall before or after the document's date as
    // intended.
    const QDate today = QDate::fromString(zq::session::ServerDate(), Qt::ISODate);
    receivedBefore(9503, 5, 10, today.addDays(-3));
    receivedBefore(9504, 5, 10, today.addDays(-2));
    // Dated 30 days ahead, so these 4 fall after the count and must not appear in the book
    // quantity of T953 in warehouse 5.
    receivedBefore(9503, 5, 4, today.addDays(30)); // after the count: not on its books
    // The only book stock of T953 in warehouse 6, used when the count switches warehouses.
    receivedBefore(9503, 6, 1, today.addDays(-1));
    ScriptedMessages messages;
    auto w = open<zq::documents::TFrmpd>("TFrmpd", QStringLiteral("KCPD"), QStringLiteral("A"));
    ASSERT_TRUE(w);
    ClientDataSet &zb = *w->zb();
    ClientDataSet &mx = *w->mx();
    EXPECT_EQ(zb.fieldByName(QStringLiteral("CZY")).asString(), QStringLiteral("KCPD"));
    zb.fieldByName(QStringLiteral("CKID")).setValue(5);
    setLine(mx, "aBH", QStringLiteral("T953"));
    // The book quantity counts only the 10 from three days ago; the later 4 are left out.
    EXPECT_DOUBLE_EQ(number(mx, "F1"), 10.0);
    setLine(mx, "SL", 7);
    mx.post();
    // Another warehouse's books while the count is still open; back, and the first again.
    zb.fieldByName(QStringLiteral("CKID")).setValue(6);
    mx.first();
    EXPECT_DOUBLE_EQ(number(mx, "F1"), 1.0);
    // Back in warehouse 5, the book quantity is 10 again while the counted 7 is kept. Only F1
    // follows the warehouse.
    zb.fieldByName(QStringLiteral("CKID")).setValue(5);
    mx.first();
    EXPECT_DOUBLE_EQ(number(mx, "F1"), 10.0);
    EXPECT_DOUBLE_EQ(number(mx, "SL"), 7.0);
    mx.append();
    setLine(mx, "aBH", QStringLiteral("T954"));
    // T954 has 10 on the books and is counted as 10, so its difference is 0.
    EXPECT_DOUBLE_EQ(number(mx, "F1"), 10.0);
    setLine(mx, "SL", 10);
    mx.post();
    ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
    const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
    EXPECT_TRUE(billNo.startsWith(QStringLiteral("PD")));
    // Both book quantities are stored with the lines: 10 + 10 = 20.
    EXPECT_EQ(QueryValue(QStringLiteral("select sum(F1) from KCPD where ZBID = ?"),
                         {zb.fieldByName(QStringLiteral("ID")).asInteger()})
                  .toDouble(),
              20.0);
    const double before = stock(9503, 5);
    ASSERT_TRUE(audit(*w)) << messages->shownTexts().join(u'|').toStdString();
    // Only one row: T953 gives 7 − 10 = −3, while T954 gives 10 − 10 = 0 and posts nothing.
    EXPECT_EQ(ledgerRows(billNo), 1);
    EXPECT_EQ(
        ledgerRows(billNo,
                   QStringLiteral("HPID = 9503 and SL = -3 and Flag = 1 and BillType = 'KCPD' and CKID = 5")),
        1);
    EXPECT_DOUBLE_EQ(stock(9503, 5), before - 3);
    // Un-audit takes it back.
    messages->script({QMessageBox::Yes});
    ASSERT_TRUE(zq::dataset::runAbortable([&] { w->aUnAuditExecute(); }));
    EXPECT_EQ(ledgerRows(billNo), 0);
    EXPECT_DOUBLE_EQ(stock(9503, 5), before);
}

// The opening stock is a count on empty books: everything counted comes in.
TEST_F(StockWindowTest, OpeningStockIsEnteredAsACountFromTheMenu)
{
    const zq::schema::MenuEntry *entry = nullptr;
    // Searched by caption; if two entries shared a caption, the last one would be taken.
    for (const zq::schema::MenuEntry &e : zq::schema::menuEntries())
        if (e.caption == QStringLiteral("商品库存初始化录入"))
            entry = &e;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->windowClass, QStringLiteral("TFrmPdWork"));
    EXPECT_EQ(entry->mode, QStringLiteral("KCPD"));
    EXPECT_TRUE(zq::session::IsWindowClassRegistered(entry->windowClass));

    zq::session::IniFile ini(zq::session::ClientSettings::systemSetPath());
    // Written to the system settings before the register opens, so the register starts from a
    // known setting.
    ini.writeString(QStringLiteral("CurrentWork"), QStringLiteral("ItemIndex"), QStringLiteral("1"));
    ScriptedMessages messages;
    QString title, kind, billNo;
    double book = -1;
    // The count handler is armed inside the register handler, so it can only fire for the window
    // that "aNew" opens.
    whenModal<zq::documents::ComDcView>([&](zq::documents::ComDcView *register_) {
        title = register_->windowTitle();
        // "增加": a count on the register's kind.
        whenModal<zq::documents::TFrmpd>([&](zq::documents::TFrmpd *w) {
            kind = w->kind().kind;
            ClientDataSet &zb = *w->zb();
            ClientDataSet &mx = *w->mx();
            zb.fieldByName(QStringLiteral("CKID")).setValue(7);
            setLine(mx, "aBH", QStringLiteral("T952"));
            // Read before the counted quantity is set. With no ledger rows for T952 in warehouse
            // 7, the book quantity is 0.
            book = number(mx, "F1");
            setLine(mx, "SL", 12);
            mx.post();
            // Taken before the save, relying on the number being assigned when the window opens.
            billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
            EXPECT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
            EXPECT_TRUE(audit(*w)) << messages->shownTexts().join(u'|').toStdString();
            // Closing the count lets trigger() return to the register handler.
            w->reject();
        });
        register_->action(QStringLiteral("aNew"))->trigger();
        // The new count is listed at once.
        ClientDataSet &ds = *register_->part().dataSet();
        // Checked right after "aNew" returns, so the register must have refreshed its list by
        // then.
        EXPECT_TRUE(ds.locate(QStringLiteral("DJBH"), billNo));
        register_->reject();
    });
    // Runs the whole modal chain; the checks below read what the handlers captured.
    zq::session::ShowModalByClass(entry->windowClass, entry->mode, entry->name);
    EXPECT_EQ(title, QStringLiteral("盘点单总表"));
    EXPECT_EQ(kind, QStringLiteral("KCPD"));
    EXPECT_DOUBLE_EQ(book, 0.0);
    // The count's difference of 12 − 0 = 12 posts in with Flag 1.
    EXPECT_EQ(ledgerRows(billNo, QStringLiteral("HPID = 9502 and SL = 12 and Flag = 1 and CKID = 7")), 1);
    EXPECT_DOUBLE_EQ(stock(9502, 7), 12.0);
}

TEST_F(StockWindowTest, AdjustmentPostsItsSignedQuantity)
{
    ScriptedMessages messages;
    auto w = open<zq::documents::TFrmpd>("TFrmpd", QStringLiteral("KCTZ"), QStringLiteral("A"));
    ASSERT_TRUE(w);
    ClientDataSet &zb = *w->zb();
    ClientDataSet &mx = *w->mx();
    EXPECT_EQ(zb.fieldByName(QStringLiteral("CZY")).asString(), QStringLiteral("KCTZ"));
    zb.fieldByName(QStringLiteral("CKID")).setValue(4);
    // The adjustment line holds the change itself; a negative quantity takes stock away without
    // any book quantity.
    addLine(mx, "T952", -4);
    ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
    const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
    const double before = stock(9502, 4);
    ASSERT_TRUE(audit(*w));
    EXPECT_EQ(ledgerRows(billNo), 1);
    EXPECT_EQ(
        ledgerRows(billNo, QStringLiteral("HPID = 9502 and SL = -4 and Flag = 1 and BillType = 'KCTZ'")), 1);
    EXPECT_DOUBLE_EQ(stock(9502, 4), before - 4);
}

TEST_F(StockWindowTest, TransferPostsIntoTheReceivingAndOutOfTheIssuingWarehouse)
{
    ScriptedMessages messages;
    auto w = open<zq::documents::TfrmStockdb>("TfrmStockdb", QStringLiteral("ckdb"), QStringLiteral("A"));
    ASSERT_TRUE(w);
    ClientDataSet &zb = *w->zb();
    ClientDataSet &mx = *w->mx();
    // The stored type is upper case although the window was opened with the kind "ckdb".
    EXPECT_EQ(zb.fieldByName(QStringLiteral("DBTYPE")).asString(), QStringLiteral("CKDB"));
    // With no default issuing warehouse, both sides must be set by the user.
    EXPECT_EQ(zb.fieldByName(QStringLiteral("DCCID")).asInteger(), 0); // no default warehouse
    zb.fieldByName(QStringLiteral("DCCID")).setValue(4);
    zb.fieldByName(QStringLiteral("DRCID")).setValue(5);
    zb.fieldByName(QStringLiteral("JSR")).setAsString(QStringLiteral("韩雪"));
    addLine(mx, "T954", 5);
    ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
    const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
    EXPECT_TRUE(billNo.startsWith(QStringLiteral("DB")));
    EXPECT_EQ(
        QueryValue(QStringLiteral("select count(*) from CKDB where DJBH = ? and DCCID = 4 and DRCID = 5"),
                   {billNo})
            .toInt(),
        1);
    const double from = stock(9504, 4), to = stock(9504, 5);
    ASSERT_TRUE(audit(*w)) << messages->shownTexts().join(u'|').toStdString();
    // One ledger row for each side: the receiving warehouse gets Flag 1, the issuing warehouse
    // Flag −1, both with SL 5.
    EXPECT_EQ(ledgerRows(billNo), 2);
    EXPECT_EQ(ledgerRows(billNo, QStringLiteral("BillType = 'CKDB' and Flag = 1 and CKID = 5 and SL = 5")),
              1);
    EXPECT_EQ(ledgerRows(billNo, QStringLiteral("BillType = 'CKDB' and Flag = -1 and CKID = 4 and SL = 5")),
              1);
    EXPECT_DOUBLE_EQ(stock(9504, 4), from - 5);
    EXPECT_DOUBLE_EQ(stock(9504, 5), to + 5);
}

// One warehouse on both sides is refused: by the window when the master is posted, by the save
// batch when another user's change made the stored sides equal, and by the audit batch for a
// stored document whose sides are equal.
TEST_F(StockWindowTest, TransferWithinOneWarehouseIsRefusedAtSaveAndAtAudit)
{
    // The window and the audit batch must show exactly this text; the save batch's message need
    // only contain it.
    const QString message = QStringLiteral("'调出仓'与'调入仓'不能相同, 请重新录入!");
    ScriptedMessages messages;
    auto w = open<zq::documents::TfrmStockdb>("TfrmStockdb", QStringLiteral("ckdb"), QStringLiteral("A"));
    ASSERT_TRUE(w);
    ClientDataSet &zb = *w->zb();
    ClientDataSet &mx = *w->mx();
    // The number is assigned on opening and is used to check that the refused save stored nothing.
    const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
    zb.fieldByName(QStringLiteral("DCCID")).setValue(4);
    zb.fieldByName(QStringLiteral("DRCID")).setValue(4);
    zb.fieldByName(QStringLiteral("JSR")).setAsString(QStringLiteral("韩雪"));
    addLine(mx, "T953", 1);
    // Warehouse 4 on both sides: the save is refused with this message under the input-error
    // title, and no master row is written.
    EXPECT_FALSE(save(*w));
    EXPECT_EQ(messages->last().text, message);
    EXPECT_EQ(messages->last().title, QStringLiteral("录入错误"));
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from CKDBZB where DJBH = ?"), {billNo}).toInt(), 0);

    // Corrected, it saves.
    zb.edit();
    // With the receiving side at 5 the sides differ, so the same save now succeeds.
    zb.fieldByName(QStringLiteral("DRCID")).setValue(5);
    ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
    // The stored master's ID, which the direct updates below target.
    const qint64 id = zb.fieldByName(QStringLiteral("ID")).asInteger();

    // Another user moves the issuing side to 6 while this window moves the receiving side to 6.
    adminSql(QStringLiteral("update CKDBZB set DCCID = 6 where ID = %1").arg(id));
    w->aModifyExecute();
    zb.edit();
    // The window's check passes here; only the save batch, comparing against the stored issuing
    // side of 6, can refuse.
    zb.fieldByName(QStringLiteral("DRCID")).setValue(6);
    EXPECT_FALSE(save(*w));
    EXPECT_TRUE(messages->last().text.contains(message)) << messages->last().text.toStdString();
    // The stored receiving side is still 5, so the refused save left the row unchanged.
    EXPECT_EQ(QueryValue(QStringLiteral("select DRCID from CKDBZB where ID = ?"), {id}).toInt(), 5);

    // A stored document with one warehouse on both sides (written past the window) is not audited.
    ASSERT_TRUE(zq::dataset::runAbortable([&] { w->aCancelExecute(); }));
    // The receiving side was stored as 5 by the earlier save; setting the issuing side to 5 makes
    // both sides equal in the stored row.
    adminSql(QStringLiteral("update CKDBZB set DCCID = 5 where ID = %1").arg(id));
    // Cleared so that last() can only be a message from the audit.
    messages->clearShown();
    EXPECT_FALSE(audit(*w));
    EXPECT_EQ(messages->last().text, message);
    // uFlag stays 0 and no ledger rows exist, so the refused audit left nothing behind.
    EXPECT_EQ(QueryValue(QStringLiteral("select uFlag from CKDBZB where ID = ?"), {id}).toInt(), 0);
    EXPECT_EQ(ledgerRows(billNo), 0);
    // The window shows what is stored now.
    EXPECT_EQ(zb.fieldByName(QStringLiteral("DCCID")).asInteger(), 5);
}

// The change type decides the direction: its text in the header, CRLX on master and lines,
// and the ledger flag at audit.
TEST_F(StockWindowTest, OtherStockChangeFollowsItsChangeType)
{
    struct Case {
        // The stored type is the opposite one, so the window must switch direction when the type
        // is chosen.
        int type; // demo change types: 2 借入 (入库类), 3 赠品出库 (出库类)
        const char *text;
        int crlx, flag;
    };
    // Type 2 must give CRLX 2 and ledger Flag 1, type 3 CRLX 1 and Flag −1.
    const Case cases[] = {{2, "入库类(增加库存)", 2, 1}, {3, "出库类(减少库存)", 1, -1}};
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Trace: serial 1 gives "QB2030010" + "001" = QB2030010001, and the ID is the part after
        // the QB prefix, 2030010001.
        const QString billNo = QStringLiteral("QB2030010%1").arg(++serial, 3, 10, QLatin1Char('0'));
        const qint64 id = billNo.mid(2).toLongLong();
        // Removes rows left by earlier runs so the inserts below do not clash.
        ASSERT_TRUE(RunSql(QStringLiteral("delete from QTKCBDZB where ID = ?"), {id}));
        ASSERT_TRUE(RunSql(QStringLiteral("delete from QTKCBD where ZBID = ?"), {id}));
        // Stored with the other type: the window takes the type chosen now.
        ASSERT_TRUE(RunSql(
            QStringLiteral("insert into QTKCBDZB (ID, DJBH, RQ, JE, uFlag, CZY, CKID, QTKCBDLXID, CRLX) "
                           "values (?, ?, '2030-01-05', 8, 0, 'SYS', 4, ?, ?)"),
            {id, billNo, c.type == 2 ? 3 : 2, c.crlx == 2 ? 1 : 2}));
        // The stored line carries the opposite CRLX as well, so the check after saving shows the
        // lines follow the master.
        ASSERT_TRUE(
            RunSql(QStringLiteral("insert into QTKCBD (ZBID, HH, RQ, HPID, SL, DJ, DJBH, CKID, CRLX) values "
                                  "(?, 1, '2030-01-05', 9504, 1, 8, ?, 4, ?)"),
                   {id, billNo, c.crlx == 2 ? 1 : 2}));
        ScriptedMessages messages;
        // Opened in mode M on the stored document; the master dataset holds that document alone.
        auto w = open<zq::documents::TfrmQtkcbd>("TfrmQtkcbd", {}, QStringLiteral("M"), billNo);
        ASSERT_TRUE(w);
        ClientDataSet &zb = *w->zb();
        // Before any change, the header text matches the stored, opposite CRLX.
        EXPECT_EQ(zb.fieldByName(QStringLiteral("aCRLX")).asString(),
                  zq::documents::TfrmQtkcbd::directionText(c.crlx != 2));
        w->aModifyExecute();
        zb.edit();
        // Choosing the type recomputes both the header text and the master's CRLX.
        zb.fieldByName(QStringLiteral("QTKCBDLXID")).setValue(c.type);
        EXPECT_EQ(zb.fieldByName(QStringLiteral("aCRLX")).asString(), QString::fromUtf8(c.text));
        EXPECT_EQ(zb.fieldByName(QStringLiteral("CRLX")).asInteger(), c.crlx);
        ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
        // After the save, the stored line carries the new CRLX as well.
        EXPECT_EQ(QueryValue(QStringLiteral("select CRLX from QTKCBD where ZBID = ?"), {id}).toInt(), c.crlx);
        ASSERT_TRUE(audit(*w)) << messages->shownTexts().join(u'|').toStdString();
        // The audit's Flag follows the type chosen now, not the one first stored.
        EXPECT_EQ(ledgerRows(billNo, QStringLiteral("BillType = 'QB' and Flag = ? and SL = 1 and CKID = 4"),
                             {c.flag}),
                  1);
    }
}

TEST_F(StockWindowTest, ReturnTakesATypedEmployeeNumber)
{
    ScriptedMessages messages;
    auto w = open<zq::documents::TfrmStockTl>("TfrmStockTl", {}, QStringLiteral("A"));
    ASSERT_TRUE(w);
    ClientDataSet &zb = *w->zb();
    // An employee number typed into JSR is replaced by the employee's name.
    zb.fieldByName(QStringLiteral("JSR")).setAsString(QStringLiteral("0003"));
    EXPECT_EQ(zb.fieldByName(QStringLiteral("JSR")).asString(), QStringLiteral("周海涛"));
    // A number nobody has stays as typed; so does a quote, which reaches SQL as a value.
    zb.fieldByName(QStringLiteral("JSR")).setAsString(QStringLiteral("9'9"));
    EXPECT_EQ(zb.fieldByName(QStringLiteral("JSR")).asString(), QStringLiteral("9'9"));
    EXPECT_EQ(w->kind().prefix, QStringLiteral("TL"));
    EXPECT_TRUE(zb.fieldByName(QStringLiteral("DJBH")).asString().startsWith(QStringLiteral("TL")));
    EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
}

// "选择单据" of the return offers audited issues with lines not yet returned; the lines taken
// name their issue and line, and a fully returned issue is offered no more.
TEST_F(StockWindowTest, ReturnTakesOverTheOpenLinesOfAuditedIssues)
{
    const QString today = zq::session::ServerDate();
    const QString issueNo = QStringLiteral("LL2033010001");
    // Removes the issue, its lines and any return lines referring to it, so the issue starts fully
    // open.
    ASSERT_TRUE(RunSql(QStringLiteral("delete from LLZB where ID = 2033010001")));
    ASSERT_TRUE(RunSql(QStringLiteral("delete from LL where ZBID = 2033010001")));
    ASSERT_TRUE(RunSql(QStringLiteral("delete from TL where SRCNO = ?"), {issueNo}));
    // uFlag 1 makes the issue audited, which is what "选择单据" of the return offers.
    ASSERT_TRUE(RunSql(QStringLiteral("insert into LLZB (ID, DJBH, RQ, JE, uFlag, CKID, CZY, JSR) values "
                                      "(2033010001, ?, ?, 8, 1, 4, 'll', '韩雪')"),
                       {issueNo, today}));
    // One line of 4 × T953, line number 1, which the return must take over whole.
    ASSERT_TRUE(RunSql(QStringLiteral("insert into LL (ZBID, HH, RQ, HPID, SL, DJ, DJBH, CKID) values "
                                      "(2033010001, 1, ?, 9503, 4, 2, ?, 4)"),
                       {today, issueNo}));
    ScriptedMessages messages;
    auto w = open<zq::documents::TfrmStockTl>("TfrmStockTl", {}, QStringLiteral("A"));
    ASSERT_TRUE(w);
    ClientDataSet &zb = *w->zb();
    ClientDataSet &mx = *w->mx();
    // Arms a handler on the picking dialog that scans every offered document for the issue, ticks
    // it when take is true, then confirms. The lambda returns whether the issue was offered at
    // all.
    const auto refer = [&](bool take) {
        bool offered = false;
        whenModal<zq::documents::ReferBaseView>([&](zq::documents::ReferBaseView *view) {
            ClientDataSet &documents = view->part().documents();
            for (int row = 0; row < documents.recordCount(); ++row) {
                documents.setCurrentRow(row);
                if (documents.fieldByName(QStringLiteral("DJBH")).asString() == issueNo) {
                    offered = true;
                    if (take)
                        view->toggleDocument(row);
                }
            }
            view->confirm();
        });
        EXPECT_TRUE(zq::dataset::runAbortable([&] { w->aReferExecute(); }))
            << messages->shownTexts().join(u'|').toStdString();
        return offered;
    };
    // The first call takes the issue over.
    EXPECT_TRUE(refer(true));
    // The taken line names its source issue in SRCNO and the source line in SRCSEQ, with the full
    // open quantity of 4.
    ASSERT_TRUE(mx.locate(QStringLiteral("SRCNO"), issueNo));
    EXPECT_EQ(mx.fieldByName(QStringLiteral("aBH")).asString(), QStringLiteral("T953"));
    EXPECT_DOUBLE_EQ(number(mx, "SL"), 4.0);
    EXPECT_EQ(mx.fieldByName(QStringLiteral("SRCSEQ")).asInteger(), 1);
    zb.fieldByName(QStringLiteral("JSR")).setAsString(QStringLiteral("韩雪"));
    zb.fieldByName(QStringLiteral("CKID")).setValue(4);
    ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
    EXPECT_EQ(QueryValue(QStringLiteral("select sum(SL) from TL where SRCNO = ? and SRCSEQ = 1"), {issueNo})
                  .toDouble(),
              4.0);
    // With 4 of 4 returned, the issue is no longer offered. take is false, so nothing would be
    // ticked anyway.
    EXPECT_FALSE(refer(false));
}

// An unknown item number opens the item picker (products for the product receipt); "选择单据"
// of the production receipts lists production orders, the plain product receipt offers none.
TEST_F(StockWindowTest, ItemPickerAndProductionOrderReference)
{
    struct Case {
        const char *windowClass, *kind;
        bool material, product;
    };
    const Case cases[] = {{"TfrmStockLl", "ll", true, false}, {"TfrmProductIn", "CJ", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowClass);
        ScriptedMessages messages;
        auto w = open(c.windowClass, QLatin1String(c.kind), QStringLiteral("A"));
        ASSERT_TRUE(w);
        QString title;
        // The picker handler records the title and closes; the title is read right after setLine,
        // so the picker opens during that call.
        whenModal<zq::documents::ComHelpView>([&title](zq::documents::ComHelpView *picker) {
            title = picker->windowTitle();
            picker->reject();
        });
        setLine(*w->mx(), "aBH", QStringLiteral("没有的编号"));
        EXPECT_EQ(title, QStringLiteral("选择货品"));
        // PickMaterial and PickProduct are the filters the window gave the picker; the product
        // receipt asks for products only.
        EXPECT_EQ(w->PickMaterial, c.material);
        EXPECT_EQ(w->PickProduct, c.product);
        // Discards the new document before the next case opens its window.
        w->aCancelExecute();
    }
    for (const auto &[kind, offered] :
         {std::pair{"SJ", true}, std::pair{"WJ", true}, std::pair{"CJ", false}}) {
        SCOPED_TRACE(kind);
        ScriptedMessages messages;
        auto w = open("TfrmProductIn", QLatin1String(kind), QStringLiteral("A"));
        ASSERT_TRUE(w);
        QString title;
        // A handler is armed only where a picker is expected. For CJ none is armed and the title
        // stays empty.
        if (offered) {
            whenModal<zq::documents::ReferBaseView>([&title](zq::documents::ReferBaseView *view) {
                title = view->windowTitle();
                view->reject();
            });
        }
        // The result is not checked here; only the title and ReferVisible are.
        zq::dataset::runAbortable([&] { w->aReferExecute(); });
        EXPECT_EQ(title, offered ? QStringLiteral("引用生产单") : QString());
        EXPECT_EQ(w->ReferVisible, offered);
        w->aCancelExecute();
    }
}

// No menu makes other stock changes: the document is opened read-only from a report row and
// audited there; the lines stay read-only.
TEST_F(StockWindowTest, OtherStockChangeIsAuditedFromTheDrillDown)
{
    const QString billNo = QStringLiteral("QB2033030001");
    ASSERT_TRUE(RunSql(QStringLiteral("delete from QTKCBDZB where ID = 2033030001")));
    ASSERT_TRUE(RunSql(QStringLiteral("delete from QTKCBD where ZBID = 2033030001")));
    // The stored change has CRLX 1 and is not audited, so the audit made from the drill-down has
    // work to do.
    ASSERT_TRUE(
        RunSql(QStringLiteral("insert into QTKCBDZB (ID, DJBH, RQ, JE, uFlag, CZY, CKID, QTKCBDLXID, CRLX) "
                              "values (2033030001, ?, '2033-03-05', 16, 0, 'SYS', 4, 4, 1)"),
               {billNo}));
    ASSERT_TRUE(
        RunSql(QStringLiteral("insert into QTKCBD (ZBID, HH, RQ, HPID, SL, DJ, DJBH, CKID, CRLX) values "
                              "(2033030001, 1, '2033-03-05', 9504, 2, 8, ?, 4, 1)"),
               {billNo}));
    ScriptedMessages messages;
    bool audited = false, linesLocked = false;
    QString status;
    whenModal<zq::documents::TfrmQtkcbd>([&](zq::documents::TfrmQtkcbd *w) {
        // The audit runs inside the window the drill-down shows modally; status and read-only
        // state are read before it closes.
        audited = audit(*w);
        status = w->statusLabel()->text();
        linesLocked = w->mx()->isReadOnly() && w->zb()->isReadOnly();
        w->reject();
    });
    EXPECT_TRUE(zq::documents::OpenDocumentDrillDown(QStringLiteral("其它库存变动-减少"), 2033030001));
    EXPECT_TRUE(audited) << messages->shownTexts().join(u'|').toStdString();
    EXPECT_EQ(status, QStringLiteral("已审核"));
    EXPECT_TRUE(linesLocked);
    // uFlag 1 is stored, and the ledger has the row with Flag −1 that CRLX 1 leads to.
    EXPECT_EQ(QueryValue(QStringLiteral("select uFlag from QTKCBDZB where ID = 2033030001")).toInt(), 1);
    EXPECT_EQ(ledgerRows(billNo, QStringLiteral("BillType = 'QB' and Flag = -1 and SL = 2 and CKID = 4")), 1);
}

// The registers take their kind from the menu: caption, the documents of that kind alone, and
// the kind of the windows they open.
TEST_F(StockWindowTest, RegistersListAndOpenTheirKind)
{
    for (const char *cls :
         {"TfrmStockLlWork", "TfrmStockTlWork", "TfrmProductInWork", "TFrmPdWork", "TfrmStockdbWork"})
        EXPECT_TRUE(zq::session::IsWindowClassRegistered(QLatin1String(cls))) << cls;
    // Deletes by ID and then inserts a minimal master in warehouse 4, setting only the named kind
    // column.
    const auto insert = [](const char *table, qint64 id, const QString &billNo, const char *kindColumn,
                           const char *kind) {
        ASSERT_TRUE(RunSql(QStringLiteral("delete from %1 where ID = ?").arg(QLatin1String(table)), {id}));
        ASSERT_TRUE(RunSql(QStringLiteral("insert into %1 (ID, DJBH, RQ, JE, uFlag, CKID, %2) values (?, ?, "
                                          "'2032-02-03', 0, 0, 4, ?)")
                               .arg(QLatin1String(table), QLatin1String(kindColumn)),
                           {id, billNo, QLatin1String(kind)}));
    };
    insert("LLZB", 2032020001, QStringLiteral("LL2032020001"), "CZY", "ll");
    insert("LLZB", 2032020002, QStringLiteral("LS2032020002"), "CZY", "ls");
    insert("LLZB", 2032020003, QStringLiteral("LW2032020003"), "CZY", "lw");
    insert("CPJCZB", 2032020004, QStringLiteral("SJ2032020004"), "BillType", "SJ");
    insert("KCPDZB", 2032020005, QStringLiteral("PD2032020005"), "CZY", "KCTZ");
    // The transfer window stores "CKDB"; the register's kind "ckdb" finds it without regard to case.
    ASSERT_TRUE(RunSql(QStringLiteral("delete from CKDBZB where ID = 2032020006")));
    ASSERT_TRUE(
        RunSql(QStringLiteral("insert into CKDBZB (ID, DJBH, RQ, JE, uFlag, DCCID, DRCID, DBTYPE) values "
                              "(2032020006, 'DB2032020006', '2032-02-04', 0, 0, 4, 5, 'CKDB')")));
    zq::session::IniFile ini(zq::session::ClientSettings::systemSetPath());
    // The date range written here covers the inserted rows, so the only rows the registers list
    // are those of their own kind.
    ini.writeString(QStringLiteral("CurrentWork"), QStringLiteral("ItemIndex"), QStringLiteral("3"));
    ini.writeString(QStringLiteral("CurrentWork"), QStringLiteral("DateA"), QStringLiteral("2032-02-01"));
    ini.writeString(QStringLiteral("CurrentWork"), QStringLiteral("DateB"), QStringLiteral("2032-02-28"));

    struct Case {
        // make builds the register part afresh for each case.
        std::function<std::unique_ptr<zq::documents::TfrmStockWork>()> make;
        const char *kind, *caption;
        QStringList listed;
    };
    // An empty kind lists only the "ll" issue; the kinds expected empty must have no rows at all
    // inside the date range.
    const Case cases[] = {
        {[] { return std::make_unique<zq::documents::TfrmStockLlWork>(); },
         "",
         "领料单总表",
         {"LL2032020001"}},
        {[] { return std::make_unique<zq::documents::TfrmStockLlWork>(); },
         "ls",
         "生产领料单总表",
         {"LS2032020002"}},
        {[] { return std::make_unique<zq::documents::TfrmStockLlWork>(); },
         "lw",
         "委托加工领料单总表",
         {"LW2032020003"}},
        {[] { return std::make_unique<zq::documents::TfrmProductInWork>(); }, "CJ", "产品进仓单总表", {}},
        {[] { return std::make_unique<zq::documents::TfrmProductInWork>(); },
         "SJ",
         "生产入仓单总表",
         {"SJ2032020004"}},
        {[] { return std::make_unique<zq::documents::TfrmProductInWork>(); }, "WJ", "委托加工入仓单总表", {}},
        {[] { return std::make_unique<zq::documents::TFrmPdWork>(); }, "KCPD", "盘点单总表", {}},
        {[] { return std::make_unique<zq::documents::TFrmPdWork>(); },
         "KCTZ",
         "库存调整单总表",
         {"PD2032020005"}},
        {[] { return std::make_unique<zq::documents::TfrmStockdbWork>(); },
         "ckdb",
         "仓库调拨单总表",
         {"DB2032020006"}},
        {[] { return std::make_unique<zq::documents::TfrmStockTlWork>(); }, "", "退料单总表", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        ScriptedMessages messages;
        auto part = c.make();
        // The kind is set before the part is handed to the view.
        part->FKind = QLatin1String(c.kind);
        // This reference stays valid after the move, because moving the unique_ptr transfers the
        // same object to the view.
        zq::documents::TfrmStockWork &reg = *part;
        zq::documents::ComDcView view(std::move(part));
        view.show();
        EXPECT_EQ(view.windowTitle(), QString::fromUtf8(c.caption));
        ClientDataSet &ds = *reg.dataSet();
        QStringList listed;
        for (int row = 0; row < ds.recordCount(); ++row)
            listed << ds.valueAt(row, ds.fieldByName(QStringLiteral("DJBH")).index()).toString();
        EXPECT_EQ(listed, c.listed);
        // The window the register opens has the register's kind.
        QString opened;
        // Cancels the new document and closes it, so trigger() returns.
        whenModal<TfrmComDj>([&opened](TfrmComDj *w) {
            opened = w->kind().kind;
            w->aCancelExecute();
            w->reject();
        });
        view.action(QStringLiteral("aNew"))->trigger();
        // Compared with the kind the register resolved, so an empty FKind must open the window of
        // that resolved kind.
        EXPECT_EQ(opened, reg.Kind->kind);
        EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
        view.reject();
    }
}

TEST_F(StockWindowTest, DrillDownOpensTheDocumentsKind)
{
    ASSERT_TRUE(RunSql(QStringLiteral("delete from LLZB where ID = 2032030001")));
    // Stored with the kind "lw" and audited; the drill-down by the general issue name must still
    // open it under its own kind.
    ASSERT_TRUE(RunSql(QStringLiteral("insert into LLZB (ID, DJBH, RQ, JE, uFlag, CKID, CZY, JSR) values "
                                      "(2032030001, 'LW2032030001', '2032-03-03', 0, 1, 4, 'lw', '韩雪')")));
    ScriptedMessages messages;
    QString caption, mode;
    whenModal<TfrmComDj>([&](TfrmComDj *w) {
        caption = w->windowTitle();
        mode = w->FOpenMode;
        w->reject();
    });
    EXPECT_TRUE(zq::documents::OpenDocumentDrillDown(QStringLiteral("领料"), 2032030001));
    EXPECT_EQ(caption, QStringLiteral("委托加工领料"));
    // The drill-down opens the document for viewing only.
    EXPECT_EQ(mode, QStringLiteral("V"));
    EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
}

// Has no SetUp of its own beyond the base fixture, so each look test adds the items and registers
// the windows itself.
class StockWindowLookTest : public LookSessionTest
{
protected:
    DocumentRulesInstalled m_rules;
};

TEST_F(StockWindowLookTest, StockCountAndTransferWithLines)
{
    ensureTestItems();
    zq::documents::registerDocumentWindows();
    ScriptedMessages messages;
    for (const auto &[cls, kind, shot] : {std::tuple{"TFrmpd", "KCPD", "stock-count.png"},
                                          std::tuple{"TfrmStockdb", "ckdb", "stock-transfer.png"}}) {
        DocumentWindowRequest request;
        request.windowClass = QLatin1String(cls);
        request.kind = QLatin1String(kind);
        request.openMode = QStringLiteral("A");
        // The dialog keeps ownership here; w only points into it. Each window is destroyed at the
        // end of its iteration.
        std::unique_ptr<QDialog> dialog(zq::documents::CreateDocumentWindow(request));
        auto *w = dynamic_cast<TfrmComDj *>(dialog.get());
        ASSERT_NE(w, nullptr);
        w->show();
        QApplication::processEvents();
        ClientDataSet &zb = *w->zb();
        ClientDataSet &mx = *w->mx();
        // The transfer needs both sides and a handler; the count needs only its warehouse.
        if (QLatin1String(cls) == QLatin1String("TfrmStockdb")) {
            zb.fieldByName(QStringLiteral("DCCID")).setValue(1);
            zb.fieldByName(QStringLiteral("DRCID")).setValue(7);
            zb.fieldByName(QStringLiteral("JSR")).setAsString(QStringLiteral("韩雪"));
        } else {
            zb.fieldByName(QStringLiteral("CKID")).setValue(1);
        }
        zb.fieldByName(QStringLiteral("BZ")).setAsString(QStringLiteral("月末"));
        // Demo items on the books of the first warehouse: counted one short, as booked and two over.
        ClientDataSet &tmp = zq::session::AcquireTempDataSet();
        tmp.close();
        // Ledger balances (Flag × SL summed) in warehouse 1, taking items holding more than 2, in
        // item order. The first three such items go on the lines.
        tmp.setCommandText(
            QStringLiteral("select H.BH, sum(L.Flag * L.SL) as QTY from Inv_Itemlist L inner join HP H "
                           "on H.ID = L.HPID where L.CKID = 1 group by H.BH having sum(L.Flag * L.SL) > 2 "
                           "order by H.BH"));
        tmp.setParams({});
        tmp.open();
        QList<std::pair<QString, double>> items;
        for (int row = 0; row < tmp.recordCount() && items.size() < 3; ++row)
            items << std::pair{tmp.valueAt(row, 0).toString(), tmp.valueAt(row, 1).toDouble()};
        tmp.close();
        ASSERT_EQ(items.size(), 3);
        // Offsets from each balance: one short, as booked, two over. Trace: a balance of 5 on the
        // third row gives a counted 7.
        const double counted[] = {-1, 0, 2};
        for (qsizetype row = 0; row < items.size(); ++row) {
            // The first line uses the row already open in the new document; later lines are
            // appended.
            if (row > 0)
                mx.append();
            mx.fieldByName(QStringLiteral("aBH")).setAsString(items[row].first);
            mx.fieldByName(QStringLiteral("SL")).setValue(items[row].second + counted[row]);
            if (QLatin1String(cls) == QLatin1String("TFrmpd")) {
                // On the count, the book quantity shown must equal the ledger balance read above.
                EXPECT_DOUBLE_EQ(mx.fieldByName(QStringLiteral("F1")).asFloat(), items[row].second);
            }
            mx.post();
        }
        // Called before grabbing, with processEvents, so the picture shows the lines just posted.
        w->syncState();
        QApplication::processEvents();
        ASSERT_TRUE(w->grab().save(shotPath(QLatin1String(shot))));
        // Discards the document; nothing from the pictures is saved.
        w->aCancelExecute();
    }
}

TEST_F(StockWindowLookTest, OtherStockChangeAndTheIssueRegister)
{
    ensureTestItems();
    zq::documents::registerDocumentWindows();
    // This fixture has no m_global, so a local TGlobal covers the window's lifetime here.
    zq::session::TGlobal global;
    ScriptedMessages messages;
    const QString billNo = QStringLiteral("QB2033020001");
    ASSERT_TRUE(RunSql(QStringLiteral("delete from QTKCBDZB where ID = 2033020001")));
    ASSERT_TRUE(RunSql(QStringLiteral("delete from QTKCBD where ZBID = 2033020001")));
    // Stored with CRLX 2, which must show as the incoming direction in the header text.
    ASSERT_TRUE(RunSql(
        QStringLiteral("insert into QTKCBDZB (ID, DJBH, RQ, JE, uFlag, CZY, CKID, QTKCBDLXID, CRLX, XGXX) "
                       "values (2033020001, ?, '2033-02-05', 16, 0, 'SYS', 1, 10, 2, '展会样机归还')"),
        {billNo}));
    ASSERT_TRUE(
        RunSql(QStringLiteral("insert into QTKCBD (ZBID, HH, RQ, HPID, SL, DJ, DJBH, CKID, CRLX) values "
                              "(2033020001, 1, '2033-02-05', 9504, 2, 8, ?, 1, 2)"),
               {billNo}));
    QString shown;
    whenModal<zq::documents::TfrmQtkcbd>([&shown](zq::documents::TfrmQtkcbd *w) {
        QApplication::processEvents();
        shown = w->zb()->fieldByName(QStringLiteral("aCRLX")).asString();
        EXPECT_TRUE(w->grab().save(shotPath(QStringLiteral("stock-other-change.png"))));
        w->reject();
    });
    EXPECT_TRUE(zq::documents::OpenDocumentDrillDown(QStringLiteral("其它库存变动-增加"), 2033020001));
    EXPECT_EQ(shown, QStringLiteral("入库类(增加库存)"));

    zq::session::IniFile ini(zq::session::ClientSettings::systemSetPath());
    // Written before the register is made, so it opens on this setting.
    ini.writeString(QStringLiteral("CurrentWork"), QStringLiteral("ItemIndex"), QStringLiteral("4"));
    for (const auto &[id, flag, batch, amount] :
         {std::tuple{2033040001, 1, "B2301", 4200.0}, std::tuple{2033040002, 0, "B2302", 1680.5}}) {
        ASSERT_TRUE(RunSql(QStringLiteral("delete from CPJCZB where ID = ?"), {id}));
        ASSERT_TRUE(RunSql(
            QStringLiteral("insert into CPJCZB (ID, DJBH, RQ, JE, uFlag, CZY, CKID, PH, JSR, BillType, BZ) "
                           "values (?, ?, '2033-04-02', ?, ?, 'SYS', 2, ?, '周海涛', 'SJ', '一车间完工')"),
            {id, QStringLiteral("SJ%1").arg(id), amount, flag, QLatin1String(batch)}));
    }
    // The register is shown without a modal loop, so the picture can be taken directly.
    auto part = std::make_unique<zq::documents::TfrmProductInWork>();
    part->FKind = QStringLiteral("SJ");
    zq::documents::ComDcView view(std::move(part));
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("生产入仓单总表"));
    ASSERT_TRUE(view.grab().save(shotPath(QStringLiteral("stock-production-receipts.png"))));
    view.reject();
}
