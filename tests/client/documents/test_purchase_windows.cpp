// The purchase receipt, return and order windows on the demo account set: tax rate from the
// invoice type, the price rule of a line's item, the payment made with the document, order
// progress with received quantities, the order reference's supplier check, the payment
// history, registration with the window factory, and a picture of a receipt with lines.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/systemfunctionright.h"
#include "client/documents/documenttestsupport.h"
#include "client/documents/documentwindowfactory.h"
#include "client/documents/documentwindows.h"
#include "client/documents/frmcgdd.h"
#include "client/documents/frmpaymenthistory.h"
#include "client/documents/frmpurin.h"
#include "client/documents/frmpurout.h"
#include "client/documents/referbasefrm.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/scriptedmessages.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

using zq::dataset::ClientDataSet;
using zq::documents::DocumentWindowRequest;
using zq::documents::TfrmCgdd;
using zq::documents::TfrmComDj;
using zq::documents::TfrmPaymentHistory;
using zq::documents::TfrmPurIn;
using zq::documents::TfrmPurOut;
using zq::session::QueryValue;
using zq::widgets::ScriptedMessages;

namespace
{

// A test item with purchase price 10 (once per server).
void ensureTestItem()
{
    // Inserts the item only when no HP row has the number T901, so runs against the same server
    // never duplicate it. The fixed ID 9001 and purchase price JJ 10 are what the later tests
    // expect as HPID and as the price a receipt line takes. A failed insert ends this function
    // through ASSERT_TRUE without failing the caller's setup.
    if (QueryValue(QStringLiteral("select count(*) from HP where BH = 'T901'")).toInt() == 0) {
        ASSERT_TRUE(zq::session::RunSql(QStringLiteral(
            "insert into HP (ID, BH, HPLBID, PM, GG, DW, HPHSFFID, HPSXID, JJ, ZT, IsMaterial,"
            " IsProduct) values (9001, 'T901', 11, '测试钢板', '2mm', '张', 1, 1, 10, 1, 1, 0)")));
    }
}

// Fixture for the purchase windows on a SysSessionTest session. Each test starts with the document
// rules installed and the T901 item present.
class PurchaseWindowTest : public SysSessionTest
{
public:
    DocumentRulesInstalled m_rules;

    void SetUp() override
    {
        SysSessionTest::SetUp();
        // Runs after the base SetUp because the item check needs the session's connection.
        ensureTestItem();
    }

    // Opens a document window of type W on the fixture's data module. The tests use "A" for a new
    // document, which leaves the master in Insert state and numbered. They use "M" or "V" with a
    // bill number for an existing one.
    template <class W> std::unique_ptr<W> open(const QString &mode, const QString &billNo = {})
    {
        return showDocumentWindow<W>(*m_data, mode, billNo);
    }
    // Sets a field of the current line through the shared test helper, so the window's field rules
    // run as they would on typing.
    static void setLine(ClientDataSet &mx, const char *field, const QVariant &value)
    {
        setLineValue(mx, field, value);
    }
    // Reads the field of the current record only, so callers must move to the row they mean first.
    static double number(ClientDataSet &ds, const char *field)
    {
        return ds.fieldByName(QLatin1String(field)).asFloat();
    }
    // Returns the lowest bill number whose row satisfies the raw SQL condition. The caller's
    // condition text is pasted into the query as it stands, and callers check the result for an
    // empty string.
    static QString billOf(const char *table, const char *where)
    {
        return QueryValue(QStringLiteral("select min(DJBH) from %1 where %2")
                              .arg(QLatin1String(table), QLatin1String(where)))
            .toString();
    }
};

} // namespace

// Registration has to run before the factory can name the classes. Each window is then built from
// a request that carries only its class name and the view mode "V".
TEST_F(PurchaseWindowTest, RegisteredWithTheWindowFactory)
{
    zq::documents::registerDocumentWindows();
    for (const char *name : {"TfrmPurIn", "TfrmPurOut", "TfrmCgdd"}) {
        EXPECT_TRUE(zq::documents::IsDocumentWindowRegistered(QLatin1String(name))) << name;
        DocumentWindowRequest request;
        request.windowClass = QLatin1String(name);
        request.openMode = QStringLiteral("V");
        std::unique_ptr<QDialog> w(zq::documents::CreateDocumentWindow(request));
        ASSERT_NE(w, nullptr) << name;
        // The factory hands back a QDialog. The cast fails with null when the registered class is
        // not a document window, and the open mode is read from the document base.
        auto *dj = dynamic_cast<TfrmComDj *>(w.get());
        ASSERT_NE(dj, nullptr) << name;
        EXPECT_EQ(dj->FOpenMode, QStringLiteral("V"));
    }
}

TEST_F(PurchaseWindowTest, SettingsOfThePurchaseWindows)
{
    // One row per window: a factory plus the settings strings it must carry. The strings are
    // compared exactly, so the differing spaces in the master-to-line field lists are part of the
    // expectation.
    struct Case {
        std::function<std::unique_ptr<TfrmComDj>()> make;
        const char *caption, *master, *lines, *object, *zbToMx, *required, *prefix, *key;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TfrmPurIn>(); }, "采购入库单", "Cgshzb", "Cgsh", "mnuCgsh",
         "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH", "DJBH;RQ;AGYSMC;CKID;ACGLX;AFPLX;YWY", "CS", "CGSH"},
        {[] { return std::make_unique<TfrmPurOut>(); }, "采购退货单", "Cgthzb", "Cgth", "mnuCgth",
         "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH", "DJBH;RQ;AGYSMC;CKID;YWY", "CT", "CGTH"},
        {[] { return std::make_unique<TfrmCgdd>(); }, "采购订单", "Cgddzb", "Cgdd", "mnuCgdd",
         "ID,ZBID;RQ,RQ;DJBH,DJBH", "DJBH;RQ;AGYSMC;YWY", "CD", "CGDD"},
    };
    for (const Case &c : cases) {
        const auto w = c.make();
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(w->Caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(w->MasterDataSetName, QLatin1String(c.master));
        EXPECT_EQ(w->LineDataSetName, QLatin1String(c.lines));
        // Compared upper-cased, so only the letters of the detail table's name count, not their
        // case.
        EXPECT_EQ(w->strMxDetailTables.toUpper(), QString::fromLatin1(c.lines).toUpper());
        EXPECT_EQ(w->FObjectName, QLatin1String(c.object));
        EXPECT_EQ(w->strZbToMxFields, QLatin1String(c.zbToMx));
        EXPECT_EQ(w->strZbRequiredFields, QLatin1String(c.required));
        EXPECT_EQ(w->strMxRequiredFields, QStringLiteral("ABH"));
        EXPECT_EQ(w->strLookupOnExitFields, QStringLiteral("AGYSBH"));
        EXPECT_EQ(w->strLineNoField, QStringLiteral("HH"));
        EXPECT_TRUE(w->bAutoID);
        EXPECT_EQ(w->BillPrefix, QLatin1String(c.prefix));
        EXPECT_EQ(w->NumberingKey, QLatin1String(c.key));
        EXPECT_TRUE(w->ReferVisible);
        EXPECT_FALSE(w->PickMaterial);
        EXPECT_FALSE(w->PickProduct);
    }
    // "选择订单" is not offered; "付款过程" is, with Ctrl+H.
    TfrmPurIn in;
    // Built directly, without a request, so the check covers the actions the window creates on its
    // own.
    EXPECT_EQ(in.findChild<QAction *>(QStringLiteral("aSelectOrder")), nullptr);
    auto *history = in.findChild<QAction *>(QStringLiteral("aPayHistory"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->text(), QStringLiteral("付款过程(&H)"));
    EXPECT_EQ(history->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
}

TEST_F(PurchaseWindowTest, ReceiptTaxRateFollowsTheInvoiceType)
{
    ScriptedMessages messages;
    auto w = open<TfrmPurIn>(QStringLiteral("A"));
    ClientDataSet &zb = *w->zb();
    ClientDataSet &mx = *w->mx();
    // A new receipt starts in Insert with invoice type 1 (收据) and a number carrying the receipt
    // prefix CS.
    ASSERT_EQ(zb.state(), ClientDataSet::State::Insert);
    EXPECT_EQ(zb.fieldByName(QStringLiteral("aFPLX")).asString(), QStringLiteral("收据"));
    EXPECT_EQ(zb.fieldByName(QStringLiteral("FPLX")).asInteger(), 1);
    EXPECT_EQ(zb.fieldByName(QStringLiteral("DJBH")).asString().left(2), QStringLiteral("CS"));

    // Invoice type first, then the line: the new line takes 17 %.
    zb.fieldByName(QStringLiteral("aFPLX")).setAsString(QStringLiteral("增值税发票"));
    // The display text picks the type: 增值税发票 stores 3. The rate rule is checked next.
    EXPECT_EQ(zb.fieldByName(QStringLiteral("FPLX")).asInteger(), 3);
    // The window already holds a line being edited, and it takes 17 % from the invoice type before
    // any item is chosen.
    ASSERT_TRUE(mx.isEditing());
    EXPECT_DOUBLE_EQ(number(mx, "NSL"), 17.0);
    setLine(mx, "aBH", QStringLiteral("T901"));
    EXPECT_EQ(mx.fieldByName(QStringLiteral("aPM")).asString(), QStringLiteral("测试钢板"));
    EXPECT_DOUBLE_EQ(number(mx, "DJ"), 10.0);
    setLine(mx, "SL", 3);
    // Three at the purchase price 10 with 17 % tax: 3 × 10 × 1.17 = 35.1. The header total equals
    // it while this is the only line.
    EXPECT_NEAR(number(mx, "cJE"), 35.1, 1e-9);
    EXPECT_NEAR(number(zb, "JE"), 35.1, 1e-9);

    // Another invoice type rewrites every line's rate, and the total follows.
    setLine(mx, "DJ", 10); // still the same line
    // The first line is posted and a second one of quantity 1 is added at 17 %, which would make
    // 11.7.
    mx.post();
    mx.append();
    setLine(mx, "aBH", QStringLiteral("T901"));
    setLine(mx, "SL", 1);
    mx.post();
    // Switching to 收据 sets every line to rate 0. The first line becomes 30, the second 10, and the
    // header JE 40.
    zb.fieldByName(QStringLiteral("aFPLX")).setAsString(QStringLiteral("收据"));
    EXPECT_EQ(zb.fieldByName(QStringLiteral("FPLX")).asInteger(), 1);
    mx.first();
    EXPECT_DOUBLE_EQ(number(mx, "NSL"), 0.0);
    EXPECT_NEAR(number(mx, "cJE"), 30.0, 1e-9);
    EXPECT_NEAR(number(zb, "JE"), 40.0, 1e-9);
    // 普通发票 gives 3 %: 30 × 1.03 + 10 × 1.03 = 30.9 + 10.3 = 41.2. The rate is read on the first
    // line, where mx.first() left the cursor.
    zb.fieldByName(QStringLiteral("aFPLX")).setAsString(QStringLiteral("普通发票"));
    EXPECT_DOUBLE_EQ(number(mx, "NSL"), 3.0);
    EXPECT_NEAR(number(zb, "JE"), 41.2, 1e-9);
    EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
}

// A price of 7.5 is typed before the item. The receipt replaces it with the item's purchase price
// 10, while the return and the order keep 7.5.
TEST_F(PurchaseWindowTest, ReturnKeepsATypedPriceReceiptTakesThePurchasePrice)
{
    struct Case {
        // open is a member template, so each lambda takes the fixture. The explicit return type
        // converts each window's pointer to the common document base.
        std::function<std::unique_ptr<TfrmComDj>(PurchaseWindowTest &)> open;
        double expected;
    };
    const Case cases[] = {
        {[](PurchaseWindowTest &t) -> std::unique_ptr<TfrmComDj> {
             return t.open<TfrmPurIn>(QStringLiteral("A"));
         },
         10.0},
        {[](PurchaseWindowTest &t) -> std::unique_ptr<TfrmComDj> {
             return t.open<TfrmPurOut>(QStringLiteral("A"));
         },
         7.5},
        {[](PurchaseWindowTest &t) -> std::unique_ptr<TfrmComDj> {
             return t.open<TfrmCgdd>(QStringLiteral("A"));
         },
         7.5},
    };
    for (const Case &c : cases) {
        // A message script per case, so one window's messages never count against the next.
        ScriptedMessages messages;
        auto w = c.open(*this);
        SCOPED_TRACE(w->Caption.toStdString());
        ClientDataSet &mx = *w->mx();
        setLine(mx, "DJ", 7.5);
        setLine(mx, "aBH", QStringLiteral("T901"));
        EXPECT_DOUBLE_EQ(number(mx, "DJ"), c.expected);
        EXPECT_EQ(mx.fieldByName(QStringLiteral("aDW")).asString(), QStringLiteral("张"));
        // An empty price is always filled.
        mx.post();
        mx.append();
        setLine(mx, "aBH", QStringLiteral("T901"));
        EXPECT_DOUBLE_EQ(number(mx, "DJ"), 10.0);
        // The unposted line and the unsaved document are both cancelled before the next window is
        // opened.
        mx.cancel();
        w->aCancelExecute();
    }
}

TEST_F(PurchaseWindowTest, PaymentWithTheDocumentNeedsMethodAndAccountOrClearsThem)
{
    ScriptedMessages messages;
    auto w = open<TfrmPurIn>(QStringLiteral("A"));
    ClientDataSet &zb = *w->zb();
    ClientDataSet &mx = *w->mx();
    // A known supplier number fills the header. An unknown one returns false and leaves the
    // previous supplier in place.
    ASSERT_TRUE(w->takeSupplierByNumber(QStringLiteral("G001")));
    EXPECT_EQ(zb.fieldByName(QStringLiteral("aGYSMC")).asString(), QStringLiteral("宝钢物资"));
    EXPECT_FALSE(w->takeSupplierByNumber(QStringLiteral("G9999")));
    EXPECT_EQ(zb.fieldByName(QStringLiteral("aGYSMC")).asString(), QStringLiteral("宝钢物资"));
    // A typed employee number becomes the name.
    zb.fieldByName(QStringLiteral("YWY")).setAsString(QStringLiteral("0003"));
    // The salesperson field accepts an employee number and stores the employee's name instead.
    EXPECT_EQ(zb.fieldByName(QStringLiteral("YWY")).asString(), QStringLiteral("周海涛"));
    zb.fieldByName(QStringLiteral("CKID")).setValue(1);
    setLine(mx, "aBH", QStringLiteral("T901"));
    setLine(mx, "SL", 2);
    const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
    // Reads a column of the saved master by the number the new document was given on opening. The
    // number is fixed before any save.
    const auto stored = [&](const char *column) {
        return QueryValue(QStringLiteral("select %1 from CGSHZB where DJBH = ?").arg(QLatin1String(column)),
                          {billNo});
    };
    // Runs the save so that an abort caused by a validation message returns false instead of
    // escaping the test.
    const auto save = [&] { return zq::dataset::runAbortable([&] { w->aSaveExecute(); }); };

    // Paid with the document: the method, then the account must be given; nothing is stored before.
    EXPECT_FALSE(w->control(QStringLiteral("SFKFSID"))->isEnabled());
    // A paid amount is what enables both the payment method and the account box.
    zb.fieldByName(QStringLiteral("XFJE")).setValue(20);
    EXPECT_TRUE(w->paymentFieldsEnabled());
    EXPECT_TRUE(w->control(QStringLiteral("SFKFSID"))->isEnabled());
    EXPECT_TRUE(w->control(QStringLiteral("ZHID"))->isEnabled());
    // syncState re-applies the state rules. The payment boxes must still follow XFJE and not the
    // header unlock.
    w->syncState(); // the state rules unlock the header: the boxes stay as the amount says
    EXPECT_TRUE(w->control(QStringLiteral("ZHID"))->isEnabled());
    // The checks run in order: the missing method is reported first; once it is given, the missing
    // account is reported.
    EXPECT_FALSE(save());
    EXPECT_EQ(messages->last().text, QStringLiteral("结算方式不能为空！"));
    zb.fieldByName(QStringLiteral("SFKFSID")).setValue(1);
    EXPECT_FALSE(save());
    EXPECT_EQ(messages->last().text, QStringLiteral("付款账户不能为空！"));
    // Neither failed save wrote the master row.
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from CGSHZB where DJBH = ?"), {billNo}).toInt(), 0);

    // Nothing paid: method and account chosen before are cleared on save.
    zb.fieldByName(QStringLiteral("ZHID")).setValue(1);
    // With nothing paid the boxes are disabled again. The method and account chosen above must be
    // dropped by the save.
    zb.fieldByName(QStringLiteral("XFJE")).setValue(0);
    EXPECT_FALSE(w->paymentFieldsEnabled());
    w->syncState();
    EXPECT_FALSE(w->control(QStringLiteral("SFKFSID"))->isEnabled());
    EXPECT_FALSE(w->control(QStringLiteral("ZHID"))->isEnabled());
    // Saved with the default invoice type 收据, so the total is 2 × 10 at rate 0 = 20. Supplier G001
    // is stored as GYSID 1.
    ASSERT_TRUE(save()) << messages->shownTexts().join(u'|').toStdString();
    EXPECT_EQ(stored("SFKFSID").toInt(), 0);
    EXPECT_EQ(stored("ZHID").toInt(), 0);
    EXPECT_EQ(stored("GYSID").toInt(), 1);
    EXPECT_NEAR(stored("JE").toDouble(), 20.0, 1e-9);
    // Exactly one line was stored, carrying the header's warehouse 1 and item 9001.
    EXPECT_EQ(
        QueryValue(QStringLiteral("select count(*) from CGSH where DJBH = ? and CKID = 1 and HPID = 9001"),
                   {billNo})
            .toInt(),
        1);

    // Paid in full with method and account: stored as given.
    w->aModifyExecute();
    // The master is put in edit explicitly after the modify action, before the payment fields are
    // set.
    zb.edit();
    zb.fieldByName(QStringLiteral("XFJE")).setValue(20);
    zb.fieldByName(QStringLiteral("SFKFSID")).setValue(1);
    zb.fieldByName(QStringLiteral("ZHID")).setValue(1);
    ASSERT_TRUE(save()) << messages->shownTexts().join(u'|').toStdString();
    EXPECT_EQ(stored("SFKFSID").toInt(), 1);
    EXPECT_EQ(stored("ZHID").toInt(), 1);
    EXPECT_NEAR(stored("XFJE").toDouble(), 20.0, 1e-9);
}

// Builds orders directly in the tables and checks the progress the order window derives. An order
// is complete when every line's received quantity reaches the ordered one, over-receipt included.
// Stopped (ZT) wins over a short receipt, and short or untouched orders show no progress.
TEST_F(PurchaseWindowTest, OrderProgressFromTheReceivedQuantities)
{
    // Orders with lines ordered/received; received quantities come from receipt lines naming
    // the order's number and line.
    struct Case {
        const char *name;
        QList<std::pair<double, double>> lines;
        bool stopped;
        TfrmCgdd::Progress expected;
        const char *text;
    };
    const Case cases[] = {
        {"complete", {{10, 10}, {5, 6}}, false, TfrmCgdd::Progress::Completed, "执行完毕"},
        {"short", {{10, 10}, {5, 4}}, false, TfrmCgdd::Progress::None, ""},
        {"over", {{5, 6}}, false, TfrmCgdd::Progress::Completed, "执行完毕"},
        {"stopped", {{5, 4}}, true, TfrmCgdd::Progress::Stopped, "中止执行"},
        {"nothing received", {{3, 0}}, false, TfrmCgdd::Progress::None, ""},
    };
    // Incremented before use, so the cases get 9001 to 9005 and the numbers CD209909001 and
    // onward, one order and one receipt per case.
    int serial = 9000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++serial;
        const QString orderNo = QStringLiteral("CD20990%1").arg(serial);
        const QString receiptNo = QStringLiteral("CS20990%1").arg(serial);
        // The ID is the number's digits after the two-letter prefix: CD209909001 gives 209909001,
        // the same rule the demo's numbers follow.
        const qint64 orderId = orderNo.mid(2).toLongLong();
        ASSERT_TRUE(zq::session::RunSql(
            QStringLiteral(
                "insert into CGDDZB (ID, DJBH, RQ, JE, uFlag, GYSID, YWY, ZT) values (?, ?, #2099-01-05#, "
                "0, 1, 1, '周海涛', ?)"),
            {orderId, orderNo, c.stopped}));
        // The receipt stays a draft (uFlag 0), yet its lines below still count as received for the
        // order.
        ASSERT_TRUE(zq::session::RunSql(
            QStringLiteral(
                "insert into CGSHZB (ID, DJBH, RQ, JE, uFlag, GYSID, CKID, YWY) values (?, ?, #2099-01-06#, "
                "0, 0, 1, 1, '周海涛')"),
            {receiptNo.mid(2).toLongLong(), receiptNo}));
        // Line numbers start at 1. The receipt line uses the same HH as SRCSEQ, so it points to
        // its order line.
        int hh = 0;
        for (const auto &[ordered, received] : c.lines) {
            ++hh;
            ASSERT_TRUE(zq::session::RunSql(
                QStringLiteral(
                    "insert into CGDD (ZBID, HH, RQ, HPID, SL, DJ, DJBH, NSL) values (?, ?, #2099-01-05#, "
                    "9001, ?, 10, ?, 17)"),
                {orderId, hh, ordered, orderNo}));
            // A received quantity of 0 gets no receipt line at all, so "nothing received" has no
            // reference to its order.
            if (received > 0) {
                ASSERT_TRUE(zq::session::RunSql(
                    QStringLiteral(
                        "insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, DJBH, SRCNO, SRCSEQ, CKID, NSL, "
                        "DDID) values (?, ?, #2099-01-06#, 9001, ?, 10, ?, ?, ?, 1, 17, ?)"),
                    {receiptNo.mid(2).toLongLong(), hh, received, receiptNo, orderNo, hh, orderId}));
            }
        }
        ScriptedMessages messages;
        auto w = open<TfrmCgdd>(QStringLiteral("M"), orderNo);
        EXPECT_EQ(w->orderProgress(), c.expected);
        ASSERT_NE(w->progressLabel(), nullptr);
        // The progress label is shown only for Completed and Stopped.
        EXPECT_EQ(w->progressLabel()->isVisibleTo(w.get()), c.expected != TfrmCgdd::Progress::None);
        if (c.expected != TfrmCgdd::Progress::None) {
            EXPECT_EQ(w->progressLabel()->text(), QString::fromUtf8(c.text));
        }
        // Each line shows what was received and what is still open.
        ClientDataSet &mx = *w->mx();
        // The rows are read in the order of c.lines. For example, the short order's second line
        // shows 4 received and 1 open, and the over line shows 6 and −1.
        ASSERT_EQ(mx.recordCount(), c.lines.size());
        for (int row = 0; row < mx.recordCount(); ++row) {
            mx.setCurrentRow(row);
            EXPECT_DOUBLE_EQ(number(mx, "aSHSL"), c.lines[row].second);
            EXPECT_DOUBLE_EQ(number(mx, "aMSSL"), c.lines[row].first - c.lines[row].second);
        }
    }
}

TEST_F(PurchaseWindowTest, ReferencingOrdersNeedsTheSupplierFirst)
{
    ScriptedMessages messages;
    auto w = open<TfrmPurIn>(QStringLiteral("A"));
    // With no supplier on the header the reference action aborts, and runAbortable returns false.
    EXPECT_FALSE(zq::dataset::runAbortable([&] { w->aReferExecute(); }));
    EXPECT_EQ(messages->last().text, QStringLiteral("请先录入供应商资料。"));
    EXPECT_EQ(messages->last().title, QStringLiteral("提醒你"));
}

TEST_F(PurchaseWindowTest, PaymentHistoryListsThePaymentsOfTheReceipt)
{
    // The demo's first receipt of last month was paid in full by one payment.
    const QString receiptNo = billOf("CGSHZB", "DJBH in (select SRCBillNo from CGFK)");
    // The demo must have at least one receipt that a payment line names.
    ASSERT_FALSE(receiptNo.isEmpty());
    const qint64 id =
        QueryValue(QStringLiteral("select ID from CGSHZB where DJBH = ?"), {receiptNo}).toLongLong();
    // The history is built from the receipt's ID and number and loads its payments at
    // construction.
    TfrmPaymentHistory history(id, receiptNo);
    ClientDataSet &ds = history.dataSet();
    ASSERT_TRUE(ds.isActive());
    ASSERT_EQ(ds.recordCount(), 1);
    // The payments found carry the payment prefix CF, and the single payment's BCJE equals the
    // CGFK row's FKJE.
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("DJBH")).asString().startsWith(QStringLiteral("CF")));
    EXPECT_NEAR(
        ds.fieldByName(QStringLiteral("BCJE")).asFloat(),
        QueryValue(QStringLiteral("select FKJE from CGFK where SRCBillNo = ?"), {receiptNo}).toDouble(),
        1e-9);
    // A return with the same ID has no payments of its own here.
    TfrmPaymentHistory other(id, QStringLiteral("CT") + receiptNo.mid(2));
    // With the same ID but a return number, nothing is found, so the history matches on the number
    // and not on the ID alone.
    EXPECT_EQ(other.dataSet().recordCount(), 0);
    EXPECT_EQ(history.windowTitle(), QStringLiteral("付款过程"));
}

class PurchaseWindowLookTest : public LookSessionTest
{
protected:
    DocumentRulesInstalled m_rules;
};

// This fixture's SetUp does not add the test item, so the test adds it itself.
TEST_F(PurchaseWindowLookTest, ReceiptWithLines)
{
    ensureTestItem();
    zq::widgets::ScriptedMessages messages;
    const QString billNo =
        QueryValue(QStringLiteral("select min(DJBH) from CGSHZB where uFlag = 1 and XFJE <> 0")).toString();
    ASSERT_FALSE(billNo.isEmpty());
    ClientDataSet *zb = m_data->dataSet(QStringLiteral("Cgshzb"));
    zb->close();
    // The shared master dataset is reopened on one audited, paid receipt before the window is
    // built. The window then shows that record when the request is applied in "M".
    zb->setCommandText(zq::documents::masterListSql(*zq::schema::findDocumentKind(QStringLiteral("CGSH"))) +
                       QStringLiteral(" where Z.DJBH = ?"));
    zb->setParams({billNo});
    zb->open();
    TfrmPurIn w;
    DocumentWindowRequest request;
    request.openMode = QStringLiteral("M");
    w.applyRequest(request);
    w.show();
    QApplication::processEvents();
    ASSERT_GT(w.mx()->recordCount(), 0);
    // An audited receipt shows the audited status text.
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("已审核"));
    EXPECT_GT(w.zb()->fieldByName(QStringLiteral("XFJE")).asFloat(), 0.0);
    EXPECT_FALSE(w.zb()->fieldByName(QStringLiteral("aGYSMC")).asString().isEmpty());
    const QString path = shotPath(QStringLiteral("purchase-receipt.png"));
    ASSERT_TRUE(w.grab().save(path));
}

// A receipt takes the open lines of a demo order through the reference dialog, keeps the
// order's prices and names the order; with two audit levels the first audit posts nothing and
// the second posts every line, and the order then counts as fully received.
TEST_F(PurchaseWindowTest, ReceiptFromAnOrderAuditedOnTwoLevels)
{
    // The demo order of 永康电机 (G003) received in part.
    const QString orderNo = billOf("CGDDZB", "GYSID = 3 and uFlag = 1");
    // The supplier G003's audited order that the demo leaves partly received.
    ASSERT_FALSE(orderNo.isEmpty());
    const QDate orderDate =
        QueryValue(QStringLiteral("select RQ from CGDDZB where DJBH = ?"), {orderNo}).toDate();
    // The permission object the main window creates; the order is final at one level, the
    // receipt is audited with two.
    zq::session::TGlobal global;
    // At audit level 1 the order's uFlag 1 counts as final, so the reference dialog offers it. The
    // level is raised to 2 before the receipt is saved.
    zq::session::SystemRights().fAuditNum = 1;

    ScriptedMessages messages;
    auto w = open<TfrmPurIn>(QStringLiteral("A"));
    ClientDataSet &zb = *w->zb();
    ClientDataSet &mx = *w->mx();
    ASSERT_TRUE(w->takeSupplierByNumber(QStringLiteral("G003")));
    zb.fieldByName(QStringLiteral("YWY")).setAsString(QStringLiteral("韩雪"));
    zb.fieldByName(QStringLiteral("CKID")).setValue(1);
    zb.fieldByName(QStringLiteral("aFPLX")).setAsString(QStringLiteral("增值税发票"));
    int offered = 0;
    // The dialog's date range is widened to cover the order date through today. After the refresh,
    // the rows carrying the order's number are ticked and confirmed, and the count of offered
    // documents is kept.
    whenModal<zq::documents::ReferBaseView>([&](zq::documents::ReferBaseView *view) {
        view->findChild<QDateEdit *>(QStringLiteral("dtpRqa"))->setDate(orderDate);
        view->findChild<QDateEdit *>(QStringLiteral("dtpRqb"))->setDate(QDate::currentDate());
        view->refresh();
        ClientDataSet &documents = view->part().documents();
        offered = documents.recordCount();
        for (int row = 0; row < documents.recordCount(); ++row) {
            documents.setCurrentRow(row);
            if (documents.fieldByName(QStringLiteral("DJBH")).asString() == orderNo)
                view->toggleDocument(row);
        }
        view->confirm();
    });
    ASSERT_TRUE(zq::dataset::runAbortable([&] { w->aReferExecute(); }))
        << messages->shownTexts().join(u'|').toStdString();
    EXPECT_GE(offered, 1);
    // The lines the order still has open, with its prices and its number and line.
    ASSERT_GE(mx.recordCount(), 1);
    for (int row = 0; row < mx.recordCount(); ++row) {
        mx.setCurrentRow(row);
        // Lines without an item number, such as the empty line a new document starts with, are not
        // from the order.
        if (mx.fieldByName(QStringLiteral("aBH")).asString().isEmpty())
            continue;
        EXPECT_EQ(mx.fieldByName(QStringLiteral("SRCNO")).asString(), orderNo);
        const int seq = int(mx.fieldByName(QStringLiteral("SRCSEQ")).asInteger());
        EXPECT_DOUBLE_EQ(
            number(mx, "DJ"),
            QueryValue(QStringLiteral("select D.DJ from CGDD D inner join CGDDZB M on D.ZBID = M.ID "
                                      "where M.DJBH = ? and D.HH = ?"),
                       {orderNo, seq})
                .toDouble());
        // 17 % because the invoice type was set to 增值税发票 before the lines were taken.
        EXPECT_DOUBLE_EQ(number(mx, "NSL"), 17.0);
    }
    zq::session::SystemRights().fAuditNum = 2;
    ASSERT_TRUE(zq::dataset::runAbortable([&] { w->aSaveExecute(); }))
        << messages->shownTexts().join(u'|').toStdString();
    const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
    const int lines =
        QueryValue(QStringLiteral("select count(*) from CGSH where DJBH = ?"), {billNo}).toInt();
    ASSERT_GE(lines, 1);
    // Every line names the order by its ID too.
    EXPECT_EQ(
        QueryValue(QStringLiteral("select count(*) from CGSH S inner join CGDDZB O on S.DDID = O.ID where "
                                  "S.DJBH = ? and O.DJBH = S.SRCNO"),
                   {billNo})
            .toInt(),
        lines);
    // Counts the ledger rows posted for this receipt.
    const auto ledger = [&] {
        return QueryValue(QStringLiteral("select count(*) from Inv_Itemlist where DJBH = ?"), {billNo})
            .toInt();
    };
    // The test takes item 6 in warehouse 1 as the stock this receipt changes, read before any
    // audit.
    const double stockBefore =
        QueryValue(QStringLiteral("select JCS from HPKC where HPID = 6 and CKID = 1")).toDouble();

    // With two levels the audit action first offers the first audit. Each audit asks for
    // confirmation, scripted as Yes.
    EXPECT_EQ(w->action(QStringLiteral("aAudit"))->text(), QStringLiteral("一审"));
    messages->script({QMessageBox::Yes});
    w->action(QStringLiteral("aAudit"))->trigger();
    // After the first audit the receipt is marked 1, but nothing is posted and the status still
    // reads 草稿. The action moves on to the second audit.
    EXPECT_EQ(QueryValue(QStringLiteral("select uFlag from CGSHZB where DJBH = ?"), {billNo}).toInt(), 1);
    EXPECT_EQ(ledger(), 0);
    EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("草稿"));
    EXPECT_EQ(w->action(QStringLiteral("aAudit"))->text(), QStringLiteral("二审"));
    messages->script({QMessageBox::Yes});
    w->action(QStringLiteral("aAudit"))->trigger();
    // The second audit posts one ledger row per line, as a receipt (CS, Flag 1) for supplier 3,
    // employee 韩雪 and warehouse 1.
    EXPECT_EQ(ledger(), lines);
    EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("已审核"));
    EXPECT_EQ(
        QueryValue(QStringLiteral("select count(*) from Inv_Itemlist where DJBH = ? and BillType = 'CS' and "
                                  "Flag = 1 and CustVendID = 3 and Employee = '韩雪' and CKID = 1"),
                   {billNo})
            .toInt(),
        lines);
    const double taken =
        QueryValue(QStringLiteral("select sum(SL) from CGSH where DJBH = ? and HPID = 6"), {billNo})
            .toDouble();
    // The on-hand quantity grows by exactly the quantity of item 6 taken on this receipt.
    EXPECT_DOUBLE_EQ(
        QueryValue(QStringLiteral("select JCS from HPKC where HPID = 6 and CKID = 1")).toDouble(),
        stockBefore + taken);

    // The order has every line received now.
    w->hide();
    // Reopened from the database, the order now counts every line as received.
    auto order = open<TfrmCgdd>(QStringLiteral("V"), orderNo);
    EXPECT_EQ(order->orderProgress(), TfrmCgdd::Progress::Completed);
}

TEST_F(PurchaseWindowLookTest, OrderWithItsProgressAndThePaymentHistory)
{
    zq::widgets::ScriptedMessages messages;
    // The demo's first order: fully received.
    const QString orderNo =
        QueryValue(QStringLiteral("select min(DJBH) from CGDDZB where uFlag = 1")).toString();
    // The shared master dataset is reopened on the demo's first audited order before the window is
    // built.
    ClientDataSet *zb = m_data->dataSet(QStringLiteral("Cgddzb"));
    zb->close();
    zb->setCommandText(zq::documents::masterListSql(*zq::schema::findDocumentKind(QStringLiteral("CGDD"))) +
                       QStringLiteral(" where Z.DJBH = ?"));
    zb->setParams({orderNo});
    zb->open();
    TfrmCgdd order;
    DocumentWindowRequest request;
    request.openMode = QStringLiteral("M");
    order.applyRequest(request);
    order.show();
    QApplication::processEvents();
    EXPECT_EQ(order.orderProgress(), TfrmCgdd::Progress::Completed);
    // A completed order shows its progress label.
    EXPECT_TRUE(order.progressLabel()->isVisible());
    ASSERT_TRUE(order.grab().save(shotPath(QStringLiteral("purchase-order.png"))));

    const QString receiptNo =
        QueryValue(QStringLiteral("select min(DJBH) from CGSHZB where DJBH in (select SRCBillNo from CGFK)"))
            .toString();
    const qint64 id =
        QueryValue(QStringLiteral("select ID from CGSHZB where DJBH = ?"), {receiptNo}).toLongLong();
    TfrmPaymentHistory history(id, receiptNo);
    history.show();
    QApplication::processEvents();
    // The receipt paid by one payment lists exactly one row in the history's grid.
    EXPECT_EQ(history.grid()->dataSet()->recordCount(), 1);
    ASSERT_TRUE(history.grab().save(shotPath(QStringLiteral("purchase-payment-history.png"))));
}

// "选择单据" of the return offers audited receipts to take lines from; of the order, purchase plans.
TEST_F(PurchaseWindowTest, ReturnAndOrderReferTheirSources)
{
    // Lives for both cases: the reference dialogs read the audit level a source must have from it.
    zq::session::TGlobal global; // the permission object: the audit level sources must have
    struct Case {
        std::function<std::unique_ptr<TfrmComDj>(PurchaseWindowTest &)> open;
        const char *source, *lines, *target;
    };
    const Case cases[] = {
        {[](PurchaseWindowTest &t) -> std::unique_ptr<TfrmComDj> {
             return t.open<TfrmPurOut>(QStringLiteral("A"));
         },
         "CGSHZB", "CGSH", "CGTH"},
        {[](PurchaseWindowTest &t) -> std::unique_ptr<TfrmComDj> {
             return t.open<TfrmCgdd>(QStringLiteral("A"));
         },
         "SC_CGJHZB", "SC_CGJH", "CGDD"},
    };
    for (const Case &c : cases) {
        ScriptedMessages messages;
        auto w = c.open(*this);
        SCOPED_TRACE(c.source);
        QString source, lines, target;
        bool targetIsLines = false;
        // The handler only records which tables the reference part reads and writes, and whether
        // it fills the window's own line dataset. It then closes the dialog.
        whenModal<zq::documents::ReferBaseView>([&](zq::documents::ReferBaseView *view) {
            source = view->part().FSourceMasterTable;
            lines = view->part().FSourceLineTable;
            target = view->part().FTargetLineTable;
            targetIsLines = view->part().FTargetDataSet == w->mx();
            view->reject();
        });
        // Rejecting the dialog does not abort the action, so runAbortable still returns true and
        // no message is shown.
        EXPECT_TRUE(zq::dataset::runAbortable([&] { w->aReferExecute(); }));
        EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
        EXPECT_EQ(source, QLatin1String(c.source));
        EXPECT_EQ(lines, QLatin1String(c.lines));
        EXPECT_EQ(target, QLatin1String(c.target));
        EXPECT_TRUE(targetIsLines);
    }
}
