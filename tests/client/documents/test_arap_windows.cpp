// The receipt from a customer and the payment to a supplier: the header figures that follow the
// field left, the allocation over the chosen documents (returns included), the checks before
// saving, the settlement dialog's use, the registers, viewing a settled document, and two
// sessions settling the same document at once (the later save refused at commit).

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/systemfunctionright.h"
#include "client/data/windowregistry.h"
#include "client/documents/comdcview.h"
#include "client/documents/documenttestsupport.h"
#include "client/documents/documentwindowfactory.h"
#include "client/documents/documentwindows.h"
#include "client/documents/drilldown.h"
#include "client/documents/frmarappurwork.h"
#include "client/documents/frmarapsalwork.h"
#include "client/documents/frmcgfk.h"
#include "client/documents/frmpurin.h"
#include "client/documents/frmpurout.h"
#include "client/documents/frmxssk.h"
#include "client/documents/referbasefrm.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/frmkhxx.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/scriptedmessages.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using zq::dataset::ClientDataSet;
using zq::documents::ArapSide;
using zq::documents::DocumentWindowRequest;
using zq::documents::ReferBaseView;
using zq::documents::SettlementFigures;
using zq::documents::TfrmArapDj;
using zq::documents::TfrmCgfk;
using zq::documents::TfrmComDj;
using zq::documents::TfrmXssk;
using zq::session::QueryValue;
using zq::widgets::ScriptedMessages;

namespace
{

// One ID serves both the KH and GYS tables, so the same number is the customer of receipts and the
// supplier of payments.
constexpr qint64 kPartner = 9801; // the test customer and supplier
const QString kPartnerNo = QStringLiteral("T9801");
// The settled documents use a far-off day, and prepareData deletes source documents only by ID
// between 2033050000 and 2033059999. Every document ID used below must stay in that range.
const QDate kDay(2033, 5, 10); // the settled documents' date
constexpr qint64 kFirstDocument = 2033050001;

// The figures a window shows, in the order YFJE, FKJE, ZK, ZKJE.
QList<double> figures(const ClientDataSet &zb)
{
    QList<double> f;
    // Field order matches the typed-figures test: settled amount, paid amount, rate, discount.
    for (const char *name : {"YFJE", "FKJE", "ZK", "ZKJE"})
        f << zb.fieldByName(QLatin1String(name)).asFloat();
    return f;
}

QList<double> column(ClientDataSet &ds, const char *field)
{
    QList<double> values;
    // Values are read by row index through valueAt, one double per record in row order.
    const int index = ds.fieldByName(QLatin1String(field)).index();
    for (int row = 0; row < ds.recordCount(); ++row)
        values << ds.valueAt(row, index).toDouble();
    return values;
}

bool save(TfrmComDj &w)
{
    // Returns false when the save aborts, for example when a check refuses it, so a refused save
    // reads as false instead of ending the test.
    return zq::dataset::runAbortable([&] { w.aSaveExecute(); });
}

// The test partners and a clean range of settled documents and of settlements naming them.
void prepareData()
{
    // An ASSERT inside the lambda leaves only the lambda, so the test goes on after a failed
    // statement and later checks show the result.
    const auto run = [](const QString &sql, const QVariantList &params = {}) {
        ASSERT_TRUE(zq::session::RunSql(sql, params)) << sql.toStdString();
    };
    // Both partner rows are recreated each time with ZT 0 and the number T9801, which
    // takePartnerByNumber looks up.
    for (const char *table : {"KH", "GYS"}) {
        run(QStringLiteral("delete from %1 where ID = ?").arg(QLatin1String(table)), {kPartner});
        run(QStringLiteral("insert into %1 (ID, BH, MC, QC, ZT) values (?, ?, '测试往来', '测试往来单位', 0)")
                .arg(QLatin1String(table)),
            {kPartner, kPartnerNo});
    }
    // Lines are deleted through their masters' partner column before the masters go. XSSK lines
    // are matched by KHID and CGFK lines by GYSID, and each master table is the line table's name
    // plus "ZB".
    for (const char *lines : {"XSSK", "CGFK"})
        run(QStringLiteral("delete from %1 where ZBID in (select ID from %1ZB where %2 = ?)")
                .arg(QLatin1String(lines), QLatin1String(lines[0] == 'X' ? "KHID" : "GYSID")),
            {kPartner});
    run(QStringLiteral("delete from XSSKZB where KHID = ?"), {kPartner});
    run(QStringLiteral("delete from CGFKZB where GYSID = ?"), {kPartner});
    for (const char *table : {"XSKDZB", "XSTHZB", "CGSHZB", "CGTHZB"})
        run(QStringLiteral("delete from %1 where ID between 2033050000 and 2033059999")
                .arg(QLatin1String(table)));
}

// A document to settle: a sales out, sales return, purchase receipt or purchase return of the
// test partner, audited, dated kDay.
QString document(const char *table, qint64 id, double total, double cash)
{
    const QString t = QLatin1String(table);
    const bool sales = t.startsWith(QLatin1String("XS"));
    // The number prefix follows the table: XSKDZB gives XS, XSTHZB gives XT, CGSHZB gives CS, and
    // any other table gives CT. For example, id 2033050001 in CGSHZB becomes "CS2033050001".
    const QString prefix = t == QLatin1String("XSKDZB")   ? QStringLiteral("XS")
                           : t == QLatin1String("XSTHZB") ? QStringLiteral("XT")
                           : t == QLatin1String("CGSHZB") ? QStringLiteral("CS")
                                                          : QStringLiteral("CT");
    const QString number = prefix + QString::number(id);
    // uFlag is set to the configured number of audit levels, and the cash column (XSJE for sales,
    // XFJE for purchases) holds the part paid at once. For example, total 1000 with cash 300
    // leaves 700 to settle.
    EXPECT_TRUE(
        zq::session::RunSql(QStringLiteral("insert into %1 (ID, DJBH, RQ, %2, CKID, JE, %3, uFlag, CZY, YWY) "
                                           "values (?, ?, ?, ?, 1, ?, ?, ?, 'SYS', '李四')")
                                .arg(t, sales ? QStringLiteral("KHID") : QStringLiteral("GYSID"),
                                     sales ? QStringLiteral("XSJE") : QStringLiteral("XFJE")),
                            {id, number, kDay.toString(QStringLiteral("yyyy-MM-dd")), kPartner, total, cash,
                             zq::session::SystemRights().fAuditNum}));
    return number;
}

class ArapWindowTest : public SysSessionTest
{
public:
    DocumentRulesInstalled m_rules;

    void SetUp() override
    {
        // The base fixture logs in first; TGlobal and the SQL in prepareData both run on that
        // session.
        SysSessionTest::SetUp();
        // The permission object the main window creates (company settings, audit levels).
        m_global = std::make_unique<zq::session::TGlobal>();
        prepareData();
        // The smallest positive method and account IDs already stored are used. The ASSERTs stop
        // the test when either table has none, because fill needs both.
        m_method = QueryValue(QStringLiteral("select min(ID) from SFKFS where ID > 0")).toLongLong();
        m_account = QueryValue(QStringLiteral("select min(ID) from ZH where ID > 0")).toLongLong();
        ASSERT_GT(m_method, 0);
        ASSERT_GT(m_account, 0);
    }

    // Open mode "A" starts the window on a new document in Insert state, as
    // SettingsAndANewDocument checks.
    template <class W> std::unique_ptr<W> openNew()
    {
        auto w = std::make_unique<W>();
        DocumentWindowRequest request;
        request.openMode = QStringLiteral("A");
        w->applyRequest(request);
        w->show();
        QApplication::processEvents();
        return w;
    }

    // "选择单据" with the dialog answered: the test day, the documents with these numbers marked.
    static void chooseDocuments(TfrmComDj &w, const QStringList &numbers)
    {
        // The handler is registered before aReferExecute opens the dialog. It sets both dates to
        // kDay, refreshes, marks each row whose DJBH is in the list, and confirms.
        whenModal<ReferBaseView>([numbers](ReferBaseView *v) {
            v->findChild<QDateEdit *>(QStringLiteral("dtpRqa"))->setDate(kDay);
            v->findChild<QDateEdit *>(QStringLiteral("dtpRqb"))->setDate(kDay);
            v->refresh();
            ClientDataSet &docs = v->part().documents();
            for (int row = 0; row < docs.recordCount(); ++row)
                if (numbers.contains(
                        docs.valueAt(row, docs.fieldByName(QStringLiteral("DJBH")).index()).toString()))
                    v->toggleDocument(row);
            v->confirm();
        });
        // runAbortable returns false when choosing aborts, for example when no partner has been
        // taken yet.
        EXPECT_TRUE(zq::dataset::runAbortable([&w] { w.aReferExecute(); }));
    }

    // A new document of the test partner settling these documents with this settled amount;
    // method and account given.
    void fill(TfrmArapDj &w, const QStringList &numbers, double settled)
    {
        ClientDataSet &zb = *w.zb();
        // The partner must be taken before choosing documents, because aReferExecute refuses
        // without one.
        ASSERT_TRUE(w.takePartnerByNumber(kPartnerNo));
        chooseDocuments(w, numbers);
        // Each chosen document adds one line, so the line count must equal the number of bill
        // numbers passed.
        ASSERT_EQ(w.mx()->recordCount(), numbers.size());
        if (!zb.isEditing())
            zb.edit();
        zb.fieldByName(QStringLiteral("SFKFSID")).setValue(m_method);
        zb.fieldByName(QStringLiteral("ZHID")).setValue(m_account);
        zb.fieldByName(QStringLiteral("YFJE")).setValue(settled);
        // DBEditExit is called so the window recalculates the header figures as it does when the
        // user leaves YFJE.
        w.DBEditExit(QStringLiteral("YFJE"));
    }

    static double allocatedTo(const ArapSide &side, const QString &number)
    {
        // Sums FKJE over the lines of every stored settlement whose SRCNO is the document, so
        // earlier and later settlements add up together.
        return QueryValue(QStringLiteral("select sum(L.FKJE) from %1 L inner join %1ZB M on L.ZBID = M.ID "
                                         "where L.SRCNO = ?")
                              .arg(side.settleTable),
                          {number})
            .toDouble();
    }

    void TearDown() override
    {
        // TGlobal is released before the base tear-down, in reverse of SetUp.
        m_global.reset();
        SysSessionTest::TearDown();
    }

    std::unique_ptr<zq::session::TGlobal> m_global;
    qint64 m_method = 0;
    qint64 m_account = 0;
};

// Both windows, for the cases where they behave alike.
struct Kind {
    // Kind pairs a window factory with the side's description and its two source tables,
    // deliveries in out and returns in back.
    const char *name;
    std::unique_ptr<TfrmArapDj> (*open)(ArapWindowTest &);
    const ArapSide &(*sideOf)();
    const char *out, *back;
    const ArapSide &side() const { return sideOf(); }
};

// A receipt settles sales outs and sales returns; a payment settles purchase receipts and purchase
// returns.
const Kind kKinds[] = {
    {"receipt", [](ArapWindowTest &t) -> std::unique_ptr<TfrmArapDj> { return t.openNew<TfrmXssk>(); },
     &ArapSide::receipt, "XSKDZB", "XSTHZB"},
    {"payment", [](ArapWindowTest &t) -> std::unique_ptr<TfrmArapDj> { return t.openNew<TfrmCgfk>(); },
     &ArapSide::payment, "CGSHZB", "CGTHZB"},
};

} // namespace

TEST(ArapRules, HeaderFiguresFollowTheFieldLeft)
{
    struct Case {
        const char *left;
        SettlementFigures before;
        SettlementFigures after;
    };
    // Fields are settled, paid, rate and discount. For 333.33 at a rate of 33.333: 333.33 ×
    // 0.33333 = 111.109, rounded to 111.11 paid, and 333.33 − 111.11 = 222.22 discount.
    const Case cases[] = {
        // 结算金额 1000 at 95 % gives 950 received and 50 discount.
        {"settled", {1000, 0, 95, 0}, {1000, 950, 95, 50}},
        {"settled", {333.33, 0, 33.333, 0}, {333.33, 111.11, 33.333, 222.22}},
        // 实收金额 980 makes the rate 98 and the discount 20.
        {"paid", {1000, 980, 95, 50}, {1000, 980, 98, 20}},
        {"paid", {300, 100, 100, 0}, {300, 100, 33.3333, 200}},
        // Nothing settled or nothing paid keeps the rate.
        {"paid", {0, 10, 90, 0}, {0, 10, 90, -10}},
        {"paid", {500, 0, 90, 0}, {500, 0, 90, 500}},
        // The rate, rounded half up to cents.
        {"rate", {1000, 0, 95, 0}, {1000, 950, 95, 50}},
        {"rate", {100, 0, 12.345, 0}, {100, 12.35, 12.345, 87.65}},
        {"rate", {0.5, 0, 1, 0}, {0.5, 0.01, 1, 0.49}},
        // The discount amount.
        {"discount", {1000, 0, 100, 30}, {1000, 970, 97, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.left) + " " + std::to_string(c.before.settled));
        const QString left = QLatin1String(c.left);
        const SettlementFigures f = left == QLatin1String("settled") ? c.before.afterSettledLeft()
                                    : left == QLatin1String("paid")  ? c.before.afterPaidLeft()
                                    : left == QLatin1String("rate")  ? c.before.afterRateLeft()
                                                                     : c.before.afterDiscountLeft();
        EXPECT_NEAR(f.settled, c.after.settled, 1e-9);
        EXPECT_NEAR(f.paid, c.after.paid, 1e-9);
        EXPECT_NEAR(f.rate, c.after.rate, 1e-9);
        EXPECT_NEAR(f.discount, c.after.discount, 1e-9);
    }
}

TEST(ArapRules, AllocationRunsFromTheFirstLine)
{
    struct Case {
        QList<double> open;
        double settled;
        QList<double> allocated;
        double left;
    };
    // Each line takes the lesser of its open amount and what remains, in order; a negative line is
    // taken whole and adds back. First case: 500 − 300 leaves 200, the 400 line takes 200 and
    // leaves 0, the −100 adds back 100, and 100 is left.
    const Case cases[] = {
        // Two deliveries open 300 and 400, then a return of 100: 100 stays unallocated.
        {{300, 400, -100}, 500, {300, 200, -100}, 100},
        {{500}, 500, {500}, 0},
        {{300}, 1000, {300}, 700},
        // A return first adds what it takes back to what the next line may take.
        {{-100, 300}, 100, {-100, 200}, 0},
        {{300, 400}, 0, {0, 0}, 0},
        {{0.1, 0.2}, 0.3, {0.1, 0.2}, 0},
    };
    for (const Case &c : cases) {
        const zq::documents::SettlementAllocation a = zq::documents::allocateSettlement(c.open, c.settled);
        ASSERT_EQ(a.amounts.size(), c.allocated.size());
        for (int i = 0; i < a.amounts.size(); ++i)
            EXPECT_NEAR(a.amounts.at(i), c.allocated.at(i), 1e-9) << "line " << i << " of " << c.settled;
        EXPECT_NEAR(a.left, c.left, 1e-9) << c.settled;
    }
}

TEST_F(ArapWindowTest, SettingsAndANewDocument)
{
    // Leaving the new documents unsaved: "否" to the question.
    ScriptedMessages messages({QMessageBox::No, QMessageBox::No});
    struct Case {
        const Kind &kind;
        const char *caption, *master, *lines, *object, *prefix, *key, *required;
        bool allocateOnNew; // the payment offers "付款" only when opened where it may audit
    };
    const Case cases[] = {
        {kKinds[0], "销售收款单", "Xsskzb", "Xssk", "mnuXssk", "XS", "XSSK", "DJBH;RQ;AKHMC;SFKFSID;ZHID;",
         true},
        {kKinds[1], "采购付款单", "Cgfkzb", "Cgfk", "mnuCgfk", "CF", "CGFK", "DJBH;RQ;AGYSBH;", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        auto w = c.kind.open(*this);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->MasterDataSetName, QLatin1String(c.master));
        EXPECT_EQ(w->LineDataSetName, QLatin1String(c.lines));
        EXPECT_EQ(w->FObjectName, QLatin1String(c.object));
        EXPECT_EQ(w->BillPrefix, QLatin1String(c.prefix));
        EXPECT_EQ(w->NumberingKey, QLatin1String(c.key));
        EXPECT_EQ(w->strZbRequiredFields, QLatin1String(c.required));
        EXPECT_EQ(w->strZbToMxFields, QStringLiteral("ID,ZBID; RQ,RQ"));
        ClientDataSet &zb = *w->zb();
        // A new document starts in Insert state, numbered with the side's prefix and dated the
        // server day, with no method or account and a rate of 100.
        EXPECT_EQ(zb.state(), ClientDataSet::State::Insert);
        EXPECT_TRUE(zb.fieldByName(QStringLiteral("DJBH")).asString().startsWith(QLatin1String(c.prefix)));
        EXPECT_EQ(zb.fieldByName(QStringLiteral("RQ")).asString(), zq::session::ServerDate());
        EXPECT_EQ(zb.fieldByName(QStringLiteral("SFKFSID")).asInteger(), 0);
        EXPECT_EQ(zb.fieldByName(QStringLiteral("ZHID")).asInteger(), 0);
        EXPECT_EQ(zb.fieldByName(QStringLiteral("ZK")).asFloat(), 100.0);
        EXPECT_EQ(zb.fieldByName(QStringLiteral("FKLX")).asInteger(), 0);
        EXPECT_FALSE(zb.fieldByName(QStringLiteral("SYJY")).asBoolean());
        EXPECT_EQ(w->mx()->recordCount(), 0); // no line until documents are chosen
        EXPECT_TRUE(w->action(QStringLiteral("Menu_Ref"))->isVisible());
        EXPECT_TRUE(w->action(QStringLiteral("Menu_Ref"))->isEnabled());
        // allocateOnNew holds what the receipt and the payment are each expected to show when
        // opened new in this session.
        EXPECT_EQ(w->findChild<QAction *>(QStringLiteral("aAllocate"))->isEnabled(), c.allocateOnNew);
        EXPECT_EQ(w->findChild<QAction *>(QStringLiteral("aAllocate"))->shortcut(),
                  QKeySequence(Qt::CTRL | Qt::Key_L));
        EXPECT_EQ(w->findChild<QAction *>(QStringLiteral("aAllocate"))->text(), c.kind.side().allocateText);
        EXPECT_EQ(w->findChild<QAction *>(QStringLiteral("aViewSource"))->text(),
                  c.kind.side().viewSourceText);
        EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
        // Rejecting the unsaved window asks whether to save; the scripted No leaves it unsaved,
        // and the shown list is cleared for the next case.
        w->reject();
        EXPECT_EQ(messages->last().text, QStringLiteral("是否保存对当前资料的修改?"));
        messages->clearShown();
    }
}

TEST_F(ArapWindowTest, ChecksBeforeSavingRefuseAndStoreNothing)
{
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // An audited document of 500 with no cash, so 500 stays open through the refused saves and
        // is then settled whole.
        const QString number = document(kind.out, kFirstDocument, 500, 0);
        ScriptedMessages messages;
        auto w = kind.open(*this);
        ClientDataSet &zb = *w->zb();
        // The partner first: "选择单据" without one is refused.
        EXPECT_FALSE(zq::dataset::runAbortable([&w] { w->aReferExecute(); }));
        EXPECT_EQ(messages->last().text, kind.side().partnerMissing);
        EXPECT_EQ(messages->last().title, QStringLiteral("提醒你"));
        EXPECT_EQ(w->mx()->recordCount(), 0);

        fill(*w, {number}, 500);
        const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
        struct Step {
            const char *field;
            QVariant value;
            QString message, title;
        };
        // Each step empties one required header value and expects a refused save, that message and
        // no stored master. It then restores the value, so the next step fails only on its own
        // field.
        const Step steps[] = {
            {"SFKFSID", 0, QStringLiteral("结算方式不能为空！"), {}},
            {"ZHID", 0, kind.side().accountMissing, {}},
            {"YFJE", 0, QStringLiteral("结算金额不能为零!"), QStringLiteral("录入错误")},
        };
        for (const Step &s : steps) {
            const QVariant kept = zb.fieldByName(QLatin1String(s.field)).value();
            zb.fieldByName(QLatin1String(s.field)).setValue(s.value);
            EXPECT_FALSE(save(*w));
            EXPECT_EQ(messages->last().text, s.message);
            if (!s.title.isEmpty()) {
                EXPECT_EQ(messages->last().title, s.title);
            }
            EXPECT_EQ(
                QueryValue(
                    QStringLiteral("select count(*) from %1ZB where DJBH = ?").arg(kind.side().settleTable),
                    {billNo})
                    .toInt(),
                0);
            zb.fieldByName(QLatin1String(s.field)).setValue(kept);
        }
        messages->clearShown();
        // With all values restored the save goes through. Messages are cleared first, so a failure
        // prints only this save's messages.
        ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
        EXPECT_NEAR(allocatedTo(kind.side(), number), 500.0, 1e-9);
        // The master's total is the sum of the settled documents' totals.
        EXPECT_NEAR(
            QueryValue(QStringLiteral("select JE from %1ZB where DJBH = ?").arg(kind.side().settleTable),
                       {billNo})
                .toDouble(),
            500.0, 1e-9);
        w->reject();
    }
}

// The Part's first example: 1000 with 300 in cash and 200 received before is offered with 500
// received; a settled amount of 500 takes it whole and it is no longer offered.
TEST_F(ArapWindowTest, SettlesWhatIsStillOpenAndTheDocumentIsNoLongerOffered)
{
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // Called again for each kind so the first kind's settlements don't count against the
        // second.
        prepareData();
        const QString number = document(kind.out, kFirstDocument, 1000, 300);
        ScriptedMessages messages;
        {
            auto earlier = kind.open(*this);
            // The earlier settlement takes 200, so 1000 − 300 cash − 200 leaves 500 open.
            fill(*earlier, {number}, 200);
            ASSERT_TRUE(save(*earlier)) << messages->shownTexts().join(u'|').toStdString();
            earlier->reject();
        }
        auto w = kind.open(*this);
        fill(*w, {number}, 500);
        ClientDataSet &mx = *w->mx();
        EXPECT_EQ(column(mx, "JE"), QList<double>{1000});
        // The line shows the document total of 1000 and, in the side's settled field, the 500
        // already taken: 300 in cash plus 200 settled before.
        EXPECT_EQ(column(mx, kind.side().settledField.toLatin1().constData()), QList<double>{500});
        EXPECT_EQ(mx.fieldByName(QStringLiteral("SRCBillNo")).asString(), number);
        w->aAllocateExecute();
        EXPECT_EQ(column(mx, "FKJE"), QList<double>{500});
        ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
        // allocatedTo counts settlement lines only, not cash: 200 earlier plus 500 now gives 700.
        EXPECT_NEAR(allocatedTo(kind.side(), number), 700.0, 1e-9);
        w->reject();

        // Nothing left to offer: the dialog lists nothing and adds nothing.
        auto next = kind.open(*this);
        ASSERT_TRUE(next->takePartnerByNumber(kPartnerNo));
        chooseDocuments(*next, {number});
        // Once fully settled the document is not listed, so choosing it adds no line.
        EXPECT_EQ(next->mx()->recordCount(), 0);
        next->reject();
    }
}

// The Part's second example: deliveries open 300 and 400 and a return of 100, settled 500.
TEST_F(ArapWindowTest, AllocatesOverDeliveriesAndReturns)
{
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        prepareData();
        const QString first = document(kind.out, kFirstDocument, 300, 0);
        const QString second = document(kind.out, kFirstDocument + 1, 400, 0);
        const QString back = document(kind.back, kFirstDocument + 2, 100, 0);
        ScriptedMessages messages;
        auto w = kind.open(*this);
        fill(*w, {first, second, back}, 500);
        ClientDataSet &mx = *w->mx();
        // A return's line shows its total as negative.
        EXPECT_EQ(column(mx, "JE"), (QList<double>{300, 400, -100}));
        w->aAllocateExecute();
        // The allocation matches the first case of AllocationRunsFromTheFirstLine, and the current
        // row is back on the first line.
        EXPECT_EQ(column(mx, "FKJE"), (QList<double>{300, 200, -100}));
        EXPECT_EQ(mx.currentRow(), 0);
        // Choosing the same documents again adds none of them twice.
        chooseDocuments(*w, {first, second, back});
        EXPECT_EQ(mx.recordCount(), 3);
        ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
        EXPECT_NEAR(allocatedTo(kind.side(), first), 300.0, 1e-9);
        EXPECT_NEAR(allocatedTo(kind.side(), second), 200.0, 1e-9);
        EXPECT_NEAR(allocatedTo(kind.side(), back), -100.0, 1e-9);
        // The same user opening the stored document again and saving it changes nothing and is
        // not refused: its own allocations are not counted twice.
        w->aModifyExecute();
        w->zb()->edit();
        w->zb()->fieldByName(QStringLiteral("PH")).setAsString(QStringLiteral("改过"));
        ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
        EXPECT_NEAR(allocatedTo(kind.side(), second), 200.0, 1e-9);
        w->reject();
    }
}

TEST_F(ArapWindowTest, HeaderFiguresFollowWhatIsTypedAndLeft)
{
    ScriptedMessages messages;
    auto w = openNew<TfrmXssk>();
    ClientDataSet &zb = *w->zb();
    struct Step {
        const char *field, *typed;
        QList<double> after; // YFJE, FKJE, ZK, ZKJE
    };
    // The steps build on each other. After ZKJE 30 the rate is 97, so typing "5x0a0" keeps only
    // the digits, 500, and 500 × 97 % gives 485 paid and 15 discount.
    const Step steps[] = {
        {"YFJE", "1000", {1000, 1000, 100, 0}}, {"ZK", "95", {1000, 950, 95, 50}},
        {"FKJE", "980", {1000, 980, 98, 20}},   {"ZKJE", "30", {1000, 970, 97, 30}},
        {"YFJE", "5x0a0", {500, 485, 97, 15}}, // letters are not taken
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.field);
        // The field's control must be a QLineEdit so keys can be typed into it.
        auto *edit = qobject_cast<QLineEdit *>(w->control(QLatin1String(s.field)));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(s.typed));
        // editingFinished is emitted directly to run what the window does when the field is left.
        emit edit->editingFinished();
        EXPECT_EQ(figures(zb), s.after);
    }
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    w->reject();
}

// The partner: a typed number is looked up; an unknown one, or leaving the field empty, opens
// the customer (supplier) list in selection mode.
TEST_F(ArapWindowTest, PartnerByTypedNumberOrFromTheList)
{
    // Titles of the customer and supplier lists, indexed like kKinds.
    const char *lists[] = {"客户资料", "供应商资料"};
    for (int k = 0; k < 2; ++k) {
        const Kind &kind = kKinds[k];
        SCOPED_TRACE(kind.name);
        ScriptedMessages messages({QMessageBox::No});
        auto w = kind.open(*this);
        ClientDataSet &zb = *w->zb();
        // The partner-number control holds its line edit as a child.
        auto *edit = w->control(kind.side().partnerNumber)->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        const auto type = [edit](const QString &text) {
            edit->selectAll();
            if (text.isEmpty())
                QTest::keyClick(edit, Qt::Key_Delete);
            else
                QTest::keyClicks(edit, text);
            emit edit->editingFinished();
        };
        type(kPartnerNo);
        EXPECT_EQ(zb.fieldByName(kind.side().partnerId).asInteger(), kPartner);
        EXPECT_EQ(zb.fieldByName(kind.side().partnerName).asString(), QStringLiteral("测试往来"));

        QString shown;
        // The handler must be registered before the typing that opens the list. It records the
        // list's title, locates the test partner's row and picks it with aSelectExit.
        const auto pickTestPartner = [&shown] {
            whenModal<zq::masterdata::ComJbzlView>([&shown](zq::masterdata::ComJbzlView *v) {
                shown = v->windowTitle();
                ASSERT_TRUE(v->part().dataSet()->locate(QStringLiteral("BH"), kPartnerNo));
                v->action(QStringLiteral("aSelectExit"))->trigger();
            });
        };
        // The partner ID is cleared first, so the later check shows that the list set it.
        zb.fieldByName(kind.side().partnerId).setValue(0);
        pickTestPartner();
        type(QStringLiteral("NO-SUCH"));
        EXPECT_EQ(shown, QString::fromUtf8(lists[k]));
        EXPECT_EQ(zb.fieldByName(kind.side().partnerId).asInteger(), kPartner);
        EXPECT_EQ(zb.fieldByName(kind.side().partnerNumber).asString(), kPartnerNo);

        shown.clear();
        zb.fieldByName(kind.side().partnerId).setValue(0);
        pickTestPartner();
        // An empty number also opens the list. The second pick sets the partner ID back to
        // kPartner.
        type(QString());
        EXPECT_EQ(shown, QString::fromUtf8(lists[k]));
        EXPECT_EQ(zb.fieldByName(kind.side().partnerId).asInteger(), kPartner);
        EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
        w->reject();
    }
}

TEST_F(ArapWindowTest, ViewsTheSettledDocumentItNames)
{
    zq::documents::registerDocumentWindows();
    const QString receipt = document("CGSHZB", kFirstDocument, 300, 0);
    // A return with the same ID: the number tells which window opens.
    const QString back = document("CGTHZB", kFirstDocument, 50, 0);
    ScriptedMessages messages;
    auto w = openNew<TfrmCgfk>();
    fill(*w, {receipt, back}, 250);
    ClientDataSet &mx = *w->mx();
    struct Case {
        QString number;
        const char *windowClass;
    };
    // Both documents share one ID, so only the prefix CS or CT can send the view to frmPurIn or
    // frmPurOut.
    const Case cases[] = {{receipt, "frmPurIn"}, {back, "frmPurOut"}};
    for (const Case &c : cases) {
        // locate makes the line for this source current, and aViewSource opens the document on
        // that line.
        ASSERT_TRUE(mx.locate(QStringLiteral("SRCNO"), c.number));
        QString shown, mode;
        whenModal<TfrmComDj>([&](TfrmComDj *d) {
            shown =
                d->objectName() + QLatin1Char(' ') + d->zb()->fieldByName(QStringLiteral("DJBH")).asString();
            mode = d->FOpenMode;
            d->reject();
        });
        w->findChild<QAction *>(QStringLiteral("aViewSource"))->trigger();
        EXPECT_EQ(shown, QLatin1String(c.windowClass) + QLatin1Char(' ') + c.number);
        // A source document opened from a settlement is shown in view mode "V".
        EXPECT_EQ(mode, QStringLiteral("V"));
    }
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    w->reject();
}

TEST_F(ArapWindowTest, ReceiptShowsTheCustomersCard)
{
    ScriptedMessages messages;
    auto w = openNew<TfrmXssk>();
    ASSERT_TRUE(w->takePartnerByNumber(kPartnerNo));
    QString fullName;
    whenModal<zq::masterdata::TfrmKhXx>([&](zq::masterdata::TfrmKhXx *card) {
        fullName = card->text(QStringLiteral("QC"));
        card->reject();
    });
    auto *info = w->findChild<QAction *>(QStringLiteral("aCustomerInfo"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    info->trigger();
    EXPECT_EQ(fullName, QStringLiteral("测试往来单位"));
    // The payment window has no aCustomerInfo action. The temporary window from openNew lives
    // until the end of the full expression.
    EXPECT_EQ(openNew<TfrmCgfk>()->findChild<QAction *>(QStringLiteral("aCustomerInfo")), nullptr);
    w->reject();
}

TEST_F(ArapWindowTest, RegistersListTheDocumentsAndOpenFromTheMenu)
{
    zq::documents::registerDocumentWindows();
    // After registerDocumentWindows both registers are known as window classes, and both document
    // windows as document windows.
    for (const char *name : {"TfrmArapSalWork", "TfrmArapPurWork"})
        EXPECT_TRUE(zq::session::IsWindowClassRegistered(QLatin1String(name))) << name;
    for (const char *name : {"TfrmXssk", "TfrmCgfk"})
        EXPECT_TRUE(zq::documents::IsDocumentWindowRegistered(QLatin1String(name))) << name;
    // The menu's way: by class name, modal.
    for (const auto &[cls, menu, caption] : {std::tuple{"TfrmArapSalWork", "mnuXssk", "销售收款单总表"},
                                             std::tuple{"TfrmArapPurWork", "mnuCgfk", "采购付款单总表"}}) {
        ScriptedMessages messages;
        QString shownTitle;
        whenModal<zq::documents::ComDcView>([&shownTitle](zq::documents::ComDcView *v) {
            shownTitle = v->windowTitle();
            v->reject();
        });
        // ShowModalByClass opens the register by class name and menu name. The handler captures
        // the title and closes it.
        zq::session::ShowModalByClass(QLatin1String(cls), {}, QLatin1String(menu));
        EXPECT_EQ(shownTitle, QString::fromUtf8(caption));
        EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    }
    struct Case {
        const Kind &kind;
        std::function<std::unique_ptr<zq::documents::TfrmComDczb>()> make;
        const char *caption, *dataSet, *partnerColumn;
    };
    const Case cases[] = {
        {kKinds[0], [] { return std::make_unique<zq::documents::TfrmArapSalWork>(); }, "销售收款单总表",
         "Xsskzb", "aKHMC"},
        {kKinds[1], [] { return std::make_unique<zq::documents::TfrmArapPurWork>(); }, "采购付款单总表",
         "Cgfkzb", "aGYSMC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        ScriptedMessages messages;
        QString billNo;
        {
            // Offset 5 keeps the ID inside the cleared range. prepareData at the end of the loop
            // removes it before the next case.
            const QString number = document(c.kind.out, kFirstDocument + 5, 80, 0);
            auto w = c.kind.open(*this);
            fill(*w, {number}, 80);
            ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
            billNo = w->zb()->fieldByName(QStringLiteral("DJBH")).asString();
            w->reject();
        }
        zq::documents::ComDcView view(c.make());
        view.show();
        EXPECT_EQ(view.windowTitle(), QString::fromUtf8(c.caption));
        ClientDataSet &ds = *view.part().dataSet();
        EXPECT_EQ(ds.name().toLower(), QString::fromLatin1(c.dataSet).toLower());
        // All rows are fetched so locate can reach the saved document wherever it falls.
        ds.fetchAll();
        ASSERT_TRUE(ds.locate(QStringLiteral("DJBH"), billNo));
        EXPECT_EQ(ds.fieldByName(QLatin1String(c.partnerColumn)).asString(), QStringLiteral("测试往来"));
        EXPECT_NEAR(ds.fieldByName(QStringLiteral("YFJE")).asFloat(), 80.0, 1e-9);
        // "打开" opens the document window on the register's row.
        QString opened;
        whenModal<TfrmArapDj>([&opened](TfrmArapDj *d) {
            opened = d->zb()->fieldByName(QStringLiteral("DJBH")).asString();
            d->reject();
        });
        // aModify opens the document window on the register's current row, which locate has just
        // set.
        view.action(QStringLiteral("aModify"))->trigger();
        EXPECT_EQ(opened, billNo);
        EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
        view.reject();
        prepareData();
    }
}

TEST_F(ArapWindowTest, DrillDownOpensTheDocumentReadOnly)
{
    zq::documents::registerDocumentWindows();
    struct Case {
        const Kind &kind;
        const char *kindText, *formName;
    };
    const Case cases[] = {{kKinds[0], "销售收款", "frmXssk"}, {kKinds[1], "采购付款", "frmCgfk"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kindText);
        ScriptedMessages messages;
        const QString first = document(c.kind.out, kFirstDocument + 7, 90, 0);
        const QString second = document(c.kind.out, kFirstDocument + 8, 60, 0);
        qint64 id = 0;
        QString billNo;
        {
            auto w = c.kind.open(*this);
            // Documents of 90 and 60 settled with 100 give the allocation 90, then 10, which the
            // drill-down window must show.
            fill(*w, {first, second}, 100);
            ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
            id = w->zb()->fieldByName(QStringLiteral("ID")).asInteger();
            billNo = w->zb()->fieldByName(QStringLiteral("DJBH")).asString();
            w->reject();
        }
        struct Seen {
            QString form, billNo, mode;
            bool single = false, allocateEnabled = true;
            QList<double> allocated;
        } seen;
        whenModal<TfrmArapDj>([&seen](TfrmArapDj *d) {
            seen = {d->objectName(),
                    d->zb()->fieldByName(QStringLiteral("DJBH")).asString(),
                    d->FOpenMode,
                    d->bSingleBill,
                    d->findChild<QAction *>(QStringLiteral("aAllocate"))->isEnabled(),
                    column(*d->mx(), "FKJE")};
            d->reject();
        });
        // Opens the saved settlement by its kind text and master ID. It must come up
        // single-document, in view mode, with allocation disabled.
        EXPECT_TRUE(zq::documents::OpenDocumentDrillDown(QString::fromUtf8(c.kindText), id));
        EXPECT_EQ(seen.form, QLatin1String(c.formName));
        EXPECT_EQ(seen.billNo, billNo);
        EXPECT_EQ(seen.mode, QStringLiteral("V"));
        EXPECT_TRUE(seen.single);
        EXPECT_FALSE(seen.allocateEnabled);
        EXPECT_EQ(seen.allocated, (QList<double>{90, 10}));
        EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
        prepareData();
    }
}

// Audit and un-audit change only the level: a receipt may carry the number of a sales out
// document (numbered apart under the same prefix), whose ledger rows it must leave alone.
TEST_F(ArapWindowTest, AuditChangesOnlyTheLevel)
{
    // The level count is saved and restored for later tests. With one level, an audit sets uFlag
    // to 1 and an un-audit sets it back to 0.
    const int levels = zq::session::SystemRights().fAuditNum;
    zq::session::SystemRights().fAuditNum = 1;
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        prepareData();
        const QString number = document(kind.out, kFirstDocument, 70, 0);
        ScriptedMessages messages;
        auto w = kind.open(*this);
        fill(*w, {number}, 70);
        ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
        const QString billNo = w->zb()->fieldByName(QStringLiteral("DJBH")).asString();
        const auto flag = [&] {
            return QueryValue(
                       QStringLiteral("select uFlag from %1ZB where DJBH = ?").arg(kind.side().settleTable),
                       {billNo})
                .toInt();
        };
        const auto ledgerRows = [&] {
            return QueryValue(QStringLiteral("select count(*) from Inv_Itemlist where DJBH = ?"), {billNo})
                .toInt();
        };
        // Another document's ledger row under the same number.
        ASSERT_TRUE(zq::session::RunSql(
            QStringLiteral("insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) "
                           "values ('2033-05-10', '销售出库', -1, ?, 1, 1, 1, 1, 1, 1)"),
            {billNo}));
        // Yes is queued for the confirmation each action asks.
        messages->script({QMessageBox::Yes});
        EXPECT_TRUE(zq::dataset::runAbortable([&w] { w->aAuditExecute(); }));
        EXPECT_EQ(flag(), 1);
        EXPECT_EQ(ledgerRows(), 1);
        messages->script({QMessageBox::Yes});
        EXPECT_TRUE(zq::dataset::runAbortable([&w] { w->aUnAuditExecute(); }));
        EXPECT_EQ(flag(), 0);
        EXPECT_EQ(ledgerRows(), 1);
        // The inserted ledger row is removed before the next kind.
        ASSERT_TRUE(zq::session::RunSql(QStringLiteral("delete from Inv_Itemlist where DJBH = ?"), {billNo}));
        w->reject();
    }
    zq::session::SystemRights().fAuditNum = levels;
}

// Two users settle the same document at the same time: each window took its snapshot of what
// was open before either saved. The first save stands; the second is refused at commit when
// together they would settle more than was open, naming the document, and stores nothing.
TEST_F(ArapWindowTest, TwoSessionsSettlingTheSameDocumentAtOnce)
{
    struct Case {
        const char *name;
        const Kind &kind;
        bool isReturn;
        double first, second;
        bool secondStands;
    };
    // The document has 1000 open, or −100 for a return. The second save stands only when both
    // together take no more than that: 600 + 400 = 1000 stands, while 600 + 500, 1000 + 1000 and
    // two returns of −100 are refused.
    const Case cases[] = {
        {"receipt, both take all", kKinds[0], false, 1000, 1000, false},
        {"receipt, together exactly all", kKinds[0], false, 600, 400, true},
        {"receipt, together more than open", kKinds[0], false, 600, 500, false},
        {"receipt, a return twice", kKinds[0], true, -100, -100, false},
        {"payment, both take all", kKinds[1], false, 1000, 1000, false},
        {"payment, a return twice", kKinds[1], true, -100, -100, false},
    };
    // A second login as SYS. makeCurrent selects the session that later calls use, and each window
    // is driven only while its own session is current.
    std::unique_ptr<zq::session::TData> other = login(QStringLiteral("SYS"));
    ASSERT_TRUE(other);
    zq::session::TData *mine = m_data.get();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zq::session::TData::makeCurrent(mine);
        prepareData();
        const QString number = c.isReturn ? document(c.kind.back, kFirstDocument, 100, 0)
                                          : document(c.kind.out, kFirstDocument, 1000, 0);
        ScriptedMessages messages;
        // Both windows are filled before either saves.
        auto first = c.kind.open(*this);
        // Both windows are filled before either saves, so each sees the whole amount as open.
        fill(*first, {number}, c.first);
        zq::session::TData::makeCurrent(other.get());
        auto second = c.kind.open(*this);
        fill(*second, {number}, c.second);
        const QString secondNo = second->zb()->fieldByName(QStringLiteral("DJBH")).asString();

        zq::session::TData::makeCurrent(mine);
        ASSERT_TRUE(save(*first)) << messages->shownTexts().join(u'|').toStdString();
        zq::session::TData::makeCurrent(other.get());
        messages->clearShown();
        // The second save runs on the other session after the first has committed, so the refusal
        // comes at commit.
        EXPECT_EQ(save(*second), c.secondStands);
        zq::session::TData::makeCurrent(mine);
        const int stored =
            QueryValue(
                QStringLiteral("select count(*) from %1ZB where DJBH = ?").arg(c.kind.side().settleTable),
                {secondNo})
                .toInt();
        if (c.secondStands) {
            EXPECT_EQ(stored, 1);
            EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
            EXPECT_NEAR(allocatedTo(c.kind.side(), number), c.first + c.second, 1e-9);
        } else {
            EXPECT_EQ(stored, 0);
            // Exactly one message is shown. It starts with the save-failure text and names the
            // source document.
            ASSERT_EQ(messages->shown().size(), 1);
            EXPECT_TRUE(messages->last().text.startsWith(QStringLiteral("单据保存失败：")));
            EXPECT_TRUE(messages->last().text.contains(number)) << messages->last().text.toStdString();
            EXPECT_NEAR(allocatedTo(c.kind.side(), number), c.first, 1e-9);
            // The refused window keeps what the user entered, to correct and save again.
            EXPECT_TRUE(second->FCanSave);
            EXPECT_EQ(second->mx()->recordCount(), 1);
            // Settling no more than is left, the same window saves.
            zq::session::TData::makeCurrent(other.get());
            if (!second->zb()->isEditing())
                second->zb()->edit();
            // YFJE becomes what is left, for example 1000 − 600 = 400. When the first save took
            // everything, 0 is left, and the zero check would refuse it, so no second save is
            // tried.
            second->zb()
                ->fieldByName(QStringLiteral("YFJE"))
                .setValue((c.isReturn ? -100.0 : 1000.0) - c.first);
            const bool corrected = c.first != (c.isReturn ? -100.0 : 1000.0);
            if (corrected) {
                EXPECT_TRUE(save(*second)) << messages->shownTexts().join(u'|').toStdString();
                zq::session::TData::makeCurrent(mine);
                EXPECT_NEAR(allocatedTo(c.kind.side(), number), c.isReturn ? -100.0 : 1000.0, 1e-9);
            }
            zq::session::TData::makeCurrent(mine);
        }
        // Each window is destroyed while its own session is current.
        zq::session::TData::makeCurrent(other.get());
        second.reset();
        zq::session::TData::makeCurrent(mine);
        first.reset();
    }
    zq::session::TData::makeCurrent(mine);
}

// Adds the document rules to LookSessionTest's session; the test below saves screenshots through
// shotPath.
class ArapWindowLookTest : public LookSessionTest
{
protected:
    DocumentRulesInstalled m_rules;
};

TEST_F(ArapWindowLookTest, ReceiptWithSettledLines)
{
    // A local TGlobal gives the window the permission object that ArapWindowTest creates in SetUp.
    zq::session::TGlobal global;
    prepareData();
    // 1200 with 200 in cash leaves 1000 open, then 860.5, then a return of 120. Settling 1500
    // allocates 1000, then 500, then −120, which adds back 120.
    const QString first = document("XSKDZB", kFirstDocument, 1200, 200);
    const QString second = document("XSKDZB", kFirstDocument + 1, 860.5, 0);
    const QString back = document("XSTHZB", kFirstDocument + 2, 120, 0);
    ScriptedMessages messages;
    TfrmXssk w;
    DocumentWindowRequest request;
    request.openMode = QStringLiteral("A");
    w.applyRequest(request);
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.takePartnerByNumber(kPartnerNo));
    whenModal<ReferBaseView>([](ReferBaseView *v) {
        v->findChild<QDateEdit *>(QStringLiteral("dtpRqa"))->setDate(kDay);
        v->findChild<QDateEdit *>(QStringLiteral("dtpRqb"))->setDate(kDay);
        v->refresh();
        // Every listed document is marked and the events are processed before the dialog's
        // screenshot is taken.
        for (int row = 0; row < v->part().documents().recordCount(); ++row)
            v->toggleDocument(row);
        QApplication::processEvents();
        EXPECT_TRUE(v->grab().save(shotPath(QStringLiteral("receipt-settlement-dialog.png"))));
        v->confirm();
    });
    ASSERT_TRUE(zq::dataset::runAbortable([&w] { w.aReferExecute(); }));
    ASSERT_EQ(w.mx()->recordCount(), 3);
    ClientDataSet &zb = *w.zb();
    zb.fieldByName(QStringLiteral("SFKFSID"))
        .setValue(QueryValue(QStringLiteral("select min(ID) from SFKFS where ID > 0")));
    zb.fieldByName(QStringLiteral("ZHID"))
        .setValue(QueryValue(QStringLiteral("select min(ID) from ZH where ID > 0")));
    zb.fieldByName(QStringLiteral("PH")).setAsString(QStringLiteral("五月货款"));
    // A rate of 98 set before YFJE, so leaving YFJE gives 1500 × 98 % = 1470 received.
    zb.fieldByName(QStringLiteral("ZK")).setValue(98);
    zb.fieldByName(QStringLiteral("YFJE")).setValue(1500);
    w.DBEditExit(QStringLiteral("YFJE"));
    ASSERT_TRUE(save(w)) << messages->shownTexts().join(u'|').toStdString();
    EXPECT_EQ(column(*w.mx(), "FKJE"), (QList<double>{1000, 500, -120}));
    EXPECT_NEAR(zb.fieldByName(QStringLiteral("FKJE")).asFloat(), 1470.0, 1e-9);
    // syncState brings the controls up to the saved state before the window is grabbed.
    w.syncState();
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().save(shotPath(QStringLiteral("receipt-settled.png"))));
}
