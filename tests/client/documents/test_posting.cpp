// Audit and un-audit of every document kind against a real server: the ledger rows each kind
// writes, the stock table following them, audit levels, the race of two sessions, deleting
// drafts only.
#include "client/data/datahelpers.h"
#include "client/documents/documentstore.h"
#include "client/documents/posting.h"
#include "client/support/sessionfixture.h"
#include "platform/remote/remoteconnection.h"
#include "schema/documentkinds.h"
#include "wire/remoteerror.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using zq::remote::RemoteConnection;
using zq::schema::DocumentKind;
using zq::wire::ErrorCode;
using zq::wire::RemoteError;

namespace
{

// Runs audit, un-audit and delete of documents against a live server session and checks the
// Inv_Itemlist rows they leave and the HPKC table beside them. SetUp clears and reseeds items,
// warehouses and change types in fixed ID ranges. insertDocument writes a master and its lines
// straight into the kind's tables, and the documents calls under test then move the master's
// uFlag. After each step, ledgerOf reads a bill's rows in HH then Flag descending order.
// expectStockFollowsLedger checks that every HPKC row of the test items has JCS equal to QCS plus
// the summed Flag times SL of its ledger rows.
constexpr qint64 kItem1 = 990001, kItem2 = 990002, kItem3 = 990003;
constexpr qint64 kStore1 = 9901, kStore2 = 9902, kStore3 = 9903;
constexpr qint64 kTypeIn = 9901, kTypeOut = 9902;
// Every inserted master and line carries this date, and each checked ledger row must carry it back
// in RQ.
const QString kDate = QStringLiteral("2099-01-15");

// One document line as insertDocument stores it; f1 is written only for kinds whose posting is
// Count and is ignored for the rest.
struct Line {
    int hh;
    qint64 item;
    double sl;
    double dj;
    double f1 = 0; // a stock count's book quantity
};

// One expected ledger row.
struct Row {
    const char *billType;
    // Either +1 or -1, matched against the Flag column, whose sign the stock check multiplies into
    // SL.
    int flag;
    qint64 item;
    int hh;
    double sl;
    // In every shown expectation je equals sl times the line's dj: 3 × 2.5 = 7.5 in plain, and -2
    // × 2 = -4 for the stock count.
    double je;
    // A null QVariant means the row's CustVendID must be null; otherwise the two IDs are compared.
    QVariant partner;
    QString employee;
    qint64 store;
    // Compared with F1 the same way as partner; the purchase receipt's CGLX 2 is expected here as
    // 2.
    QVariant kindCode;
};

// Looks a kind up by key and optional sub-kind; throwing instead of returning null makes a wrong
// key fail the test at once.
const DocumentKind &kindOf(const char *key, const char *kind = "")
{
    const DocumentKind *k = zq::schema::findDocumentKind(QString::fromLatin1(key), QString::fromLatin1(kind));
    if (!k)
        throw std::runtime_error(std::string("no kind ") + key);
    return *k;
}

class PostingTest : public SysSessionTest
{
protected:
    // Deletes every row in the test ID ranges before inserting, so rows left by an earlier failed
    // run cannot make the inserts collide or the ledger sums drift.
    void SetUp() override
    {
        SysSessionTest::SetUp();
        exec(QStringLiteral("delete from HP where ID between 990001 and 990009"));
        exec(QStringLiteral("delete from CK where ID between 9901 and 9909"));
        exec(QStringLiteral("delete from QTKCBDLX where ID between 9901 and 9909"));
        exec(QStringLiteral("delete from HPKC where HPID between 990001 and 990009"));
        exec(QStringLiteral("delete from Inv_Itemlist where HPID between 990001 and 990009"));
        for (qint64 item : {kItem1, kItem2, kItem3})
            exec(QStringLiteral("insert into HP (ID, BH, PM) values (?, ?, ?)"),
                 {item, QStringLiteral("T%1").arg(item), QStringLiteral("测试品%1").arg(item)});
        for (qint64 store : {kStore1, kStore2, kStore3})
            exec(QStringLiteral("insert into CK (ID, XH, MC) values (?, ?, ?)"),
                 {store, store, QStringLiteral("测试仓%1").arg(store)});
        // One change type per direction: kTypeIn has RKL 1 and kTypeOut RKL 0, and the
        // stock-change cases expect Flag +1 for the first and -1 for the second.
        exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL, THBZ) values (?, '测试入库', 1, 0), "
                            "(?, '测试出库', 0, 0)"),
             {kTypeIn, kTypeOut});
        // An opening quantity: the stock table counts it beside the ledger.
        exec(QStringLiteral("insert into HPKC (HPID, CKID, QCS, JCS) values (?, ?, 7, 7)"),
             {kItem3, kStore1});
    }

    RemoteConnection &cn() { return m_data->cn(); }
    // All helper statements go through the dataset name pTmp on the fixture's session connection.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        cn().execute(QStringLiteral("pTmp"), sql, params);
    }
    // Collects every row of the query into a list that callers index by column position.
    QList<QVariantList> rows(const QString &sql, const QVariantList &params = {})
    {
        QList<QVariantList> out;
        for (const auto &r : cn().open(QStringLiteral("pTmp"), sql, params).rows)
            out << r;
        return out;
    }
    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        const auto r = rows(sql, params);
        return r.isEmpty() ? QVariant() : r.first().first();
    }

    // A stored document: master with the given columns and its lines (for item kinds).
    void insertDocument(const DocumentKind &k, qint64 id, const QString &billNo, const QVariantMap &master,
                        const QList<Line> &lines, int uFlag = 0)
    {
        // Removing any master and lines with this ID first lets a test reuse the ID; lines are
        // found by ZBID, the master's ID.
        exec(QStringLiteral("delete from %1 where ID = ?").arg(k.masterTable), {id});
        exec(QStringLiteral("delete from %1 where ZBID = ?").arg(k.lineTable), {id});
        // ID, DJBH, RQ and uFlag are always set; uFlag defaults to 0, a draft, and
        // OnlyDraftsAreDeleted passes 1 or 2 to start already audited.
        QStringList cols{QStringLiteral("ID"), QStringLiteral("DJBH"), QStringLiteral("RQ"),
                         QStringLiteral("uFlag")};
        QVariantList values{id, billNo, kDate, uFlag};
        // Extra master columns follow in the map's order; keys and values are appended in the same
        // pass, so they stay paired.
        for (auto it = master.begin(); it != master.end(); ++it) {
            cols << it.key();
            values << it.value();
        }
        // One placeholder per value: the four fixed columns plus the purchase receipt's four extra
        // ones give eight question marks.
        exec(QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(k.masterTable, cols.join(QLatin1Char(',')),
                      QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','))),
             values);
        for (const Line &l : lines) {
            // Only Count kinds get F1 filled; for them the ledger quantity is derived from the
            // line against it, as the stock count case shows.
            const bool withBook = k.posting == zq::schema::Posting::Count;
            exec(QStringLiteral(
                     "insert into %1 (ZBID, HH, RQ, HPID, SL, DJ, DJBH%2) values (?, ?, ?, ?, ?, ?, ?%3)")
                     .arg(k.lineTable, withBook ? QStringLiteral(", F1") : QString(),
                          withBook ? QStringLiteral(", ?") : QString()),
                 withBook ? QVariantList{id, l.hh, kDate, l.item, l.sl, l.dj, billNo, l.f1}
                          : QVariantList{id, l.hh, kDate, l.item, l.sl, l.dj, billNo});
        }
    }

    // Columns come back in fixed positions 0 to 11, which the posting test indexes directly;
    // ordering by HH then Flag descending puts a transfer's +1 row before its -1 row for the same
    // line.
    QList<QVariantList> ledgerOf(const QString &billNo)
    {
        return rows(
            QStringLiteral("select BillType, Flag, HPID, HH, SL, JE, CustVendID, Employee, CKID, F1, RQ, DJ "
                           "from Inv_Itemlist where DJBH = ? order by HH, Flag desc"),
            {billNo});
    }

    // JCS of every stock row of the test items against the opening quantity plus the ledger.
    void expectStockFollowsLedger(const std::string &when)
    {
        const auto drift = rows(QStringLiteral(
            "select K.HPID, K.CKID, K.QCS, K.JCS, (select sum(L.Flag * L.SL) from Inv_Itemlist L "
            "where L.HPID = K.HPID and L.CKID = K.CKID) from HPKC K where K.HPID between 990001 and 990009"));
        for (const QVariantList &r : drift)
            EXPECT_NEAR(r.at(3).toDouble(), r.at(2).toDouble() + r.at(4).toDouble(), 1e-9)
                << when << ": item " << r.at(0).toLongLong() << " store " << r.at(1).toLongLong();
        // Every item and warehouse the ledger moved has its stock row.
        EXPECT_EQ(value(QStringLiteral(
                            "select count(*) from (select distinct HPID, CKID from Inv_Itemlist L "
                            "where L.HPID between 990001 and 990009 and not exists (select 1 from HPKC K "
                            "where K.HPID = L.HPID and K.CKID = L.CKID))"))
                      .toInt(),
                  0)
            << when;
    }

    // Returns the RemoteError the call throws; a call that returns normally yields an
    // empty-message error with code Failed, so Failed here reads as no refusal, which
    // OnlyDraftsAreDeleted relies on.
    static RemoteError refusal(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const RemoteError &e) {
            return e;
        }
        return RemoteError(QString(), ErrorCode::Failed);
    }
};

// One posting kind: key and kind pick the DocumentKind, master supplies the extra master columns,
// and expected lists the ledger rows in ledgerOf's order.
struct PostingCase {
    const char *name;
    const char *key, *kind;
    QString billNo;
    QVariantMap master;
    QList<Line> lines;
    std::vector<Row> expected; // in the order HH, then Flag descending
};

// Turns the UTF-8 literals used for names into QString.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Every kind of the posting table: the rows of the final audit, the stock table following,
// and un-audit taking both back.
TEST_F(PostingTest, EveryPostingKindWritesItsLedgerRows)
{
    // The first and third lines share kItem1, so a kind must keep one ledger row per line rather
    // than merging rows by item.
    const QList<Line> three{{1, kItem1, 3, 2.5}, {2, kItem2, 4, 10}, {3, kItem1, 1, 1}};
    // Builds the three rows every simple kind writes for three; the kinds differ only in bill
    // type, sign, warehouse, partner, employee and F1 code.
    auto plain = [](const char *type, int flag, qint64 store, QVariant partner = {}, QString employee = {},
                    QVariant code = {}) {
        return std::vector<Row>{{type, flag, kItem1, 1, 3, 7.5, partner, employee, store, code},
                                {type, flag, kItem2, 2, 4, 40, partner, employee, store, code},
                                {type, flag, kItem1, 3, 1, 1, partner, employee, store, code}};
    };
    // Each case shows which master column feeds each expectation: the purchase receipt's GYSID 501
    // becomes CustVendID, YWY the employee and CGLX 2 the F1 code, while the sales kinds use KHID
    // and the issue kinds JSR.
    const std::vector<PostingCase> cases = {
        {"purchase receipt",
         "CGSH",
         "",
         "CS2099010001",
         {{"GYSID", 501}, {"YWY", u("张三")}, {"CKID", kStore1}, {"CGLX", 2}},
         three,
         plain("CS", 1, kStore1, 501, u("张三"), 2)},
        {"purchase return",
         "CGTH",
         "",
         "CT2099010001",
         {{"GYSID", 502}, {"YWY", u("王五")}, {"CKID", kStore2}, {"THLX", 1}},
         three,
         plain("CT", -1, kStore2, 502, u("王五"), 1)},
        {"sales out",
         "XSKD",
         "",
         "XS2099010001",
         {{"KHID", 601}, {"YWY", u("赵六")}, {"CKID", kStore1}, {"XSLX", 2}},
         three,
         plain("XS", -1, kStore1, 601, u("赵六"), 2)},
        {"sales return",
         "XSTH",
         "",
         "XT2099010001",
         {{"KHID", 602}, {"YWY", u("赵六")}, {"CKID", kStore3}, {"THLX", 2}},
         three,
         plain("XT", 1, kStore3, 602, u("赵六"), 2)},
        {"material issue",
         "LL",
         "ll",
         "LL2099010001",
         {{"JSR", u("李四")}, {"CKID", kStore1}},
         three,
         plain("LL", -1, kStore1, {}, u("李四"))},
        {"production issue",
         "LL",
         "ls",
         "LS2099010002",
         {{"JSR", u("李四")}, {"CKID", kStore2}},
         three,
         plain("LS", -1, kStore2, {}, u("李四"))},
        {"issue for outsourcing",
         "LL",
         "lw",
         "LW2099010003",
         {{"JSR", u("李四")}, {"CKID", kStore2}},
         three,
         plain("LW", -1, kStore2, {}, u("李四"))},
        {"material return",
         "TL",
         "",
         "TL2099010001",
         {{"JSR", u("钱七")}, {"CKID", kStore1}},
         three,
         plain("TL", 1, kStore1, {}, u("钱七"))},
        {"product receipt",
         "CPJC",
         "CJ",
         "CJ2099010001",
         {{"CKID", kStore3}},
         three,
         plain("CJ", 1, kStore3)},
        {"production receipt",
         "CPJC",
         "SJ",
         "SJ2099010002",
         {{"CKID", kStore3}},
         three,
         plain("SJ", 1, kStore3)},
        {"outsourced receipt",
         "CPJC",
         "WJ",
         "WJ2099010003",
         {{"CKID", kStore3}},
         three,
         plain("WJ", 1, kStore3)},
        // Counted 8 of a book 10: -2; counted as booked: no row; 12 of 10: +2.
        {"stock count",
         "KCPD",
         "KCPD",
         "PD2099010001",
         {{"CZY", u("KCPD")}, {"CKID", kStore1}},
         {{1, kItem1, 8, 2, 10}, {2, kItem2, 10, 3, 10}, {3, kItem3, 12, 1, 10}},
         {{"KCPD", 1, kItem1, 1, -2, -4, {}, {}, kStore1, {}},
          {"KCPD", 1, kItem3, 3, 2, 2, {}, {}, kStore1, {}}}},
        // An adjustment posts its quantity as entered, whatever the book says; zero posts nothing.
        {"stock adjustment",
         "KCPD",
         "KCTZ",
         "PD2099010002",
         {{"CZY", u("KCTZ")}, {"CKID", kStore2}},
         {{1, kItem1, -3, 2, 5}, {2, kItem2, 0, 3, 4}, {3, kItem3, 6, 1, 2}},
         {{"KCTZ", 1, kItem1, 1, -3, -6, {}, {}, kStore2, {}},
          {"KCTZ", 1, kItem3, 3, 6, 6, {}, {}, kStore2, {}}}},
        // A transfer of 5: into the receiving warehouse, out of the issuing one.
        {"transfer",
         "CKDB",
         "ckdb",
         "DB2099010001",
         {{"DBTYPE", u("CKDB")}, {"DCCID", kStore1}, {"DRCID", kStore2}},
         {{1, kItem1, 5, 2}},
         {{"CKDB", 1, kItem1, 1, 5, 10, {}, {}, kStore2, {}},
          {"CKDB", -1, kItem1, 1, 5, 10, {}, {}, kStore1, {}}}},
        {"stock change in",
         "QTKCBD",
         "",
         "QB2099010001",
         {{"QTKCBDLXID", kTypeIn}, {"CKID", kStore1}},
         {{1, kItem2, 2, 3}},
         {{"QB", 1, kItem2, 1, 2, 6, {}, {}, kStore1, {}}}},
        {"stock change out",
         "QTKCBD",
         "",
         "QB2099010002",
         {{"QTKCBDLXID", kTypeOut}, {"CKID", kStore1}},
         {{1, kItem2, 2, 3}},
         {{"QB", -1, kItem2, 1, 2, 6, {}, {}, kStore1, {}}}},
    };
    // Each case gets its own master ID, counting up from here, so no case reuses an earlier case's
    // master.
    qint64 id = 9900001;
    for (const PostingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentKind &k = kindOf(c.key, c.kind);
        // Confirms the case really is a posting kind before rows are expected of it.
        ASSERT_TRUE(k.posts());
        insertDocument(k, id, c.billNo, c.master, c.lines);
        // Auditing from level 0 with one level returns the new level 1, and the master's uFlag
        // must follow it.
        EXPECT_EQ(zq::documents::auditDocument(cn(), k, id, c.billNo, 0, 1), 1);
        EXPECT_EQ(value(QStringLiteral("select uFlag from %1 where ID = ?").arg(k.masterTable), {id}).toInt(),
                  1);
        const auto got = ledgerOf(c.billNo);
        // ASSERT ends this case when the count differs, since the checks below index got by
        // position.
        ASSERT_EQ(got.size(), qsizetype(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const Row &e = c.expected[i];
            const QVariantList &r = got.at(qsizetype(i));
            SCOPED_TRACE(i);
            EXPECT_EQ(r.at(0).toString(), QString::fromLatin1(e.billType));
            EXPECT_EQ(r.at(1).toInt(), e.flag);
            EXPECT_EQ(r.at(2).toLongLong(), e.item);
            EXPECT_EQ(r.at(3).toInt(), e.hh);
            EXPECT_DOUBLE_EQ(r.at(4).toDouble(), e.sl);
            EXPECT_DOUBLE_EQ(r.at(5).toDouble(), e.je);
            EXPECT_EQ(r.at(6).isNull(), e.partner.isNull());
            if (!e.partner.isNull()) {
                EXPECT_EQ(r.at(6).toLongLong(), e.partner.toLongLong());
            }
            EXPECT_EQ(r.at(7).toString(), e.employee);
            EXPECT_EQ(r.at(8).toLongLong(), e.store);
            EXPECT_EQ(r.at(9).isNull(), e.kindCode.isNull());
            if (!e.kindCode.isNull()) {
                EXPECT_EQ(r.at(9).toInt(), e.kindCode.toInt());
            }
            // Each row must take the document date.
            EXPECT_EQ(r.at(10).toString(), kDate);
        }
        // The stock check runs after the audit and again after the un-audit, so both directions
        // must move HPKC with the ledger.
        expectStockFollowsLedger(std::string(c.name) + " audited");
        // Un-audit is called from level 1, the level the audit just reached, and must clear every
        // row of the bill.
        zq::documents::unauditDocument(cn(), k, id, c.billNo, 1);
        EXPECT_EQ(value(QStringLiteral("select uFlag from %1 where ID = ?").arg(k.masterTable), {id}).toInt(),
                  0);
        EXPECT_TRUE(ledgerOf(c.billNo).isEmpty());
        expectStockFollowsLedger(std::string(c.name) + " un-audited");
        ++id;
    }
    // The opening quantity stayed where it was.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select JCS from HPKC where HPID = ? and CKID = ?"), {kItem3, kStore1})
            .toDouble(),
        7.0);
}

// Kinds without ledger rows audit and un-audit without touching it; a receipt from a customer
// numbered like an audited sales out leaves that document's rows alone.
TEST_F(PostingTest, NonPostingKindsLeaveTheLedgerAlone)
{
    // A sales out audited before the loop gives XS2099010007 one ledger row that the non-posting
    // kinds must not touch.
    const DocumentKind &salesOut = kindOf("XSKD");
    insertDocument(salesOut, 9900100, QStringLiteral("XS2099010007"), {{"KHID", 601}, {"CKID", kStore1}},
                   {{1, kItem1, 2, 5}});
    zq::documents::auditDocument(cn(), salesOut, 9900100, QStringLiteral("XS2099010007"), 0, 1);
    ASSERT_EQ(ledgerOf(QStringLiteral("XS2099010007")).size(), 1);
    // Counted over the whole ledger, so a non-posting kind writing rows under any bill number
    // shows up.
    const int before = value(QStringLiteral("select count(*) from Inv_Itemlist")).toInt();

    // itemLines says whether the kind's document gets a line; the others are stored as masters
    // only.
    const struct {
        const char *key;
        QString billNo;
        bool itemLines;
    } cases[] = {
        {"XSSK", QStringLiteral("XS2099010007"), false}, {"CGDD", QStringLiteral("CD2099010001"), true},
        {"CGFK", QStringLiteral("CF2099010001"), false}, {"XSDD", QStringLiteral("XD2099010001"), true},
        {"FYKZ", QStringLiteral("KZ2099010001"), false}, {"QTSR", QStringLiteral("SR2099010001"), false},
    };
    qint64 id = 9900200;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const DocumentKind &k = kindOf(c.key);
        // A kind that posts would make the unchanged counts below meaningless, so this is checked
        // first.
        ASSERT_FALSE(k.posts());
        insertDocument(k, id, c.billNo, {}, c.itemLines ? QList<Line>{{1, kItem1, 3, 1}} : QList<Line>{});
        EXPECT_EQ(zq::documents::auditDocument(cn(), k, id, c.billNo, 0, 1), 1);
        EXPECT_EQ(value(QStringLiteral("select uFlag from %1 where ID = ?").arg(k.masterTable), {id}).toInt(),
                  1);
        EXPECT_EQ(value(QStringLiteral("select count(*) from Inv_Itemlist")).toInt(), before);
        // In the XSSK case the bill number equals the sales out's, yet its un-audit must leave
        // that row in place.
        zq::documents::unauditDocument(cn(), k, id, c.billNo, 1);
        EXPECT_EQ(value(QStringLiteral("select uFlag from %1 where ID = ?").arg(k.masterTable), {id}).toInt(),
                  0);
        EXPECT_EQ(value(QStringLiteral("select count(*) from Inv_Itemlist")).toInt(), before);
        ++id;
    }
    // The shared bill number still has the sales out's row after every un-audit above.
    EXPECT_EQ(ledgerOf(QStringLiteral("XS2099010007")).size(), 1);
    // Un-audited at the end so the stock check sees the ledger back where it started.
    zq::documents::unauditDocument(cn(), salesOut, 9900100, QStringLiteral("XS2099010007"), 1);
    expectStockFollowsLedger("after the sales out");
}

// Two audit levels: the first raises the level only, the second posts; un-audit from either
// level returns to draft with no rows; a stale level is refused and changes nothing.
TEST_F(PostingTest, AuditLevelsPostOnlyAtTheLastOne)
{
    const DocumentKind &k = kindOf("CGSH");
    const QString no = QStringLiteral("CS2099010050");
    insertDocument(k, 9900300, no, {{"GYSID", 501}, {"CKID", kStore1}},
                   {{1, kItem1, 4, 2}, {2, kItem2, 1, 1}});
    // Reads the master's uFlag directly from CGSHZB, this kind's master table.
    auto level = [&] { return value(QStringLiteral("select uFlag from CGSHZB where ID = 9900300")).toInt(); };

    // With two levels, auditing from 0 returns 1 and writes no rows; posting happens only on the
    // step that reaches 2.
    EXPECT_EQ(zq::documents::auditDocument(cn(), k, 9900300, no, 0, 2), 1);
    EXPECT_EQ(level(), 1);
    EXPECT_TRUE(ledgerOf(no).isEmpty());
    expectStockFollowsLedger("first level");

    // Un-audit of a partly audited document: back to draft, nothing to remove.
    zq::documents::unauditDocument(cn(), k, 9900300, no, 1);
    EXPECT_EQ(level(), 0);

    EXPECT_EQ(zq::documents::auditDocument(cn(), k, 9900300, no, 0, 2), 1);
    // From level 1 the call returns 2, and the two lines post two rows.
    EXPECT_EQ(zq::documents::auditDocument(cn(), k, 9900300, no, 1, 2), 2);
    EXPECT_EQ(level(), 2);
    EXPECT_EQ(ledgerOf(no).size(), 2);
    expectStockFollowsLedger("second level");

    // A window still showing level 1 (or a double click) is refused; nothing is posted twice.
    const RemoteError stale = refusal([&] { zq::documents::auditDocument(cn(), k, 9900300, no, 1, 2); });
    // Passing level 1 while the master is at 2 is a Conflict with a non-empty message, so a
    // repeated click cannot post twice.
    EXPECT_EQ(stale.code(), ErrorCode::Conflict) << stale.message().toStdString();
    EXPECT_FALSE(stale.message().isEmpty());
    // Passing the current level 2 when 2 is the last is a different refusal, InvalidValue, with
    // this exact message.
    const RemoteError done = refusal([&] { zq::documents::auditDocument(cn(), k, 9900300, no, 2, 2); });
    EXPECT_EQ(done.code(), ErrorCode::InvalidValue);
    EXPECT_EQ(done.message(), QStringLiteral("本单据已经审核"));
    EXPECT_EQ(ledgerOf(no).size(), 2);
    // Un-audit from a stale level: refused, the rows stay.
    EXPECT_EQ(refusal([&] { zq::documents::unauditDocument(cn(), k, 9900300, no, 1); }).code(),
              ErrorCode::Conflict);
    EXPECT_EQ(ledgerOf(no).size(), 2);
    // Un-audit with the true level 2 returns straight to draft and removes both rows.
    zq::documents::unauditDocument(cn(), k, 9900300, no, 2);
    EXPECT_EQ(level(), 0);
    EXPECT_TRUE(ledgerOf(no).isEmpty());
    expectStockFollowsLedger("un-audited");
    // At level 0 there is nothing to un-audit, and the refusal carries this message.
    EXPECT_EQ(refusal([&] { zq::documents::unauditDocument(cn(), k, 9900300, no, 0); }).message(),
              QStringLiteral("本单据已经反审！"));
}

// Two sessions audit the same document at the same moment, many times over: exactly one posts,
// the other is refused as a conflict, and the document has its rows once.
TEST_F(PostingTest, TwoSessionsAuditingOneDocumentPostOnce)
{
    const DocumentKind &k = kindOf("CGSH");
    // Ten rounds, each on a new document, give the race several chances to interleave differently.
    for (int round = 0; round < 10; ++round) {
        const qint64 id = 9900400 + round;
        // Round 3 gives CS2099020003: the round is zero-padded to two digits.
        const QString no = QStringLiteral("CS20990200%1").arg(round, 2, 10, QLatin1Char('0'));
        insertDocument(k, id, no, {{"GYSID", 501}, {"CKID", kStore2}},
                       {{1, kItem1, 1, 1}, {2, kItem2, 2, 2}});
        std::atomic<int> ok{0}, conflicts{0}, other{0};
        // Each thread opens and logs in its own connection, so the two audits arrive as separate
        // server sessions.
        auto audit = [&] {
            RemoteConnection c;
            c.connectTo(server()->host(), server()->port(), QStringLiteral("datas"));
            c.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
            c.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
            try {
                // Both threads audit from level 0 to 1, so only one of them can find the draft it
                // expects.
                zq::documents::auditDocument(c, k, id, no, 0, 1);
                ++ok;
            } catch (const RemoteError &e) {
                (e.code() == ErrorCode::Conflict ? conflicts : other)++;
            }
        };
        std::thread a(audit), b(audit);
        a.join();
        b.join();
        // Exactly one success and one Conflict; any other error, or a second success, fails the
        // round.
        EXPECT_EQ(ok.load(), 1) << "round " << round;
        EXPECT_EQ(conflicts.load(), 1) << "round " << round;
        EXPECT_EQ(other.load(), 0) << "round " << round;
        // Two lines give two rows: the refused audit added none.
        EXPECT_EQ(ledgerOf(no).size(), 2) << "round " << round;
    }
    expectStockFollowsLedger("after the races");
}

// Deleting a document: a draft goes with its lines in one batch; an audited one (at any
// level) is refused and keeps everything.
TEST_F(PostingTest, OnlyDraftsAreDeleted)
{
    const DocumentKind &k = kindOf("CGSH");
    const struct {
        const char *name;
        int uFlag;
        bool deleted;
    } cases[] = {{"draft", 0, true}, {"partly audited", 1, false}, {"audited", 2, false}};
    qint64 id = 9900500;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Bill numbers end in id % 100, giving 00, 01 and 02 for the three cases.
        insertDocument(k, id, QStringLiteral("CS20990300%1").arg(id % 100, 2, 10, QLatin1Char('0')),
                       {{"CKID", kStore1}}, {{1, kItem1, 1, 1}, {2, kItem2, 1, 1}}, c.uFlag);
        // deleteDraftDocument runs inside refusal, so a deletion that goes through shows up as
        // Failed.
        const RemoteError e = refusal([&] { zq::documents::deleteDraftDocument(cn(), k, id); });
        const int masters = value(QStringLiteral("select count(*) from CGSHZB where ID = ?"), {id}).toInt();
        const int lines = value(QStringLiteral("select count(*) from CGSH where ZBID = ?"), {id}).toInt();
        if (c.deleted) {
            EXPECT_EQ(e.code(), ErrorCode::Failed) << e.message().toStdString();
            EXPECT_EQ(masters, 0);
            EXPECT_EQ(lines, 0);
        } else {
            // A master at uFlag 1 or 2 is refused with GuardRefused, and its master and both lines
            // remain.
            EXPECT_EQ(e.code(), ErrorCode::GuardRefused);
            EXPECT_EQ(e.message(), QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"));
            EXPECT_EQ(masters, 1);
            EXPECT_EQ(lines, 2);
        }
        ++id;
    }
}

// Random audits and un-audits of random documents of the posting kinds: after every step the
// stock table equals opening quantity plus ledger, and each document has its rows exactly
// when it is at the last level.
TEST_F(PostingTest, RandomAuditsKeepStockAndLedgerTogether)
{
    // Eight kinds covering the posting styles, among them a sub-kind of LL, the count, the
    // transfer and the change-type kind.
    const char *keys[][2] = {{"CGSH", ""},     {"CGTH", ""},     {"XSKD", ""},   {"LL", "ls"},
                             {"KCPD", "KCPD"}, {"CKDB", "ckdb"}, {"QTKCBD", ""}, {"CPJC", "CJ"}};
    struct Doc {
        const DocumentKind *kind;
        qint64 id;
        QString no;
        int flag = 0;
    };
    std::vector<Doc> docs;
    // A fixed seed makes every run pick the same documents and steps, so a failure repeats.
    QRandomGenerator rng(13);
    const qint64 items[] = {kItem1, kItem2, kItem3};
    const qint64 stores[] = {kStore1, kStore2, kStore3};
    for (int i = 0; i < 16; ++i) {
        // Documents cycle through the kinds: 16 documents over 8 kinds gives two of each.
        const auto &key = keys[i % std::size(keys)];
        const DocumentKind &k = kindOf(key[0], key[1]);
        // The prefix is what kindOfBillNo reports for a number begun with the kind's prefix; the
        // serial is the document's index plus one, padded to four digits.
        const QString prefix = zq::schema::kindOfBillNo(k, k.prefix + QStringLiteral("2")).prefix;
        Doc d{&k, 9900600 + i, prefix + QStringLiteral("209904%1").arg(i + 1, 4, 10, QLatin1Char('0'))};
        QVariantMap master{{"CKID", stores[rng.bounded(3)]}};
        // A transfer always moves from kStore1 to kStore3, replacing the random warehouse.
        if (k.posting == zq::schema::Posting::Transfer)
            master = {{"DBTYPE", u("CKDB")}, {"DCCID", kStore1}, {"DRCID", kStore3}};
        if (k.posting == zq::schema::Posting::Count)
            master.insert(QStringLiteral("CZY"), u("KCPD"));
        // Odd i takes the incoming type and even i the outgoing one; the QTKCBD kind falls at i 6
        // and 14, both even, so both of its documents go out.
        if (k.posting == zq::schema::Posting::ByChangeType)
            master.insert(QStringLiteral("QTKCBDLXID"), i % 2 ? kTypeIn : kTypeOut);
        QList<Line> lines;
        // Between one and four lines; bounded excludes its upper end, so quantities run 1 to 19,
        // dj 1 to 8 and the fifth value 0 to 19.
        const int n = 1 + rng.bounded(4);
        for (int h = 1; h <= n; ++h)
            lines << Line{h, items[rng.bounded(3)], double(rng.bounded(1, 20)), double(rng.bounded(1, 9)),
                          double(rng.bounded(0, 20))};
        insertDocument(k, d.id, d.no, master, lines);
        docs.push_back(d);
    }
    // Two levels, so a document can sit half audited at 1 with no rows.
    const int levels = 2;
    for (int step = 0; step < 120; ++step) {
        Doc &d = docs[rng.bounded(int(docs.size()))];
        // A draft is always audited; at level 1 it is audited two times in three and otherwise
        // un-audited; at level 2 it is always un-audited.
        if (d.flag < levels && (d.flag == 0 || rng.bounded(3) > 0))
            d.flag = zq::documents::auditDocument(cn(), *d.kind, d.id, d.no, d.flag, levels);
        else {
            zq::documents::unauditDocument(cn(), *d.kind, d.id, d.no, d.flag);
            // Un-audit from any level returns to draft, as AuditLevelsPostOnlyAtTheLastOne shows.
            d.flag = 0;
        }
        const std::string when = "step " + std::to_string(step) + " " + d.no.toStdString();
        expectStockFollowsLedger(when);
        // Every document, not only the one moved, is rechecked, so a step that touches another
        // bill's rows is caught.
        for (const Doc &o : docs) {
            const bool posted = !ledgerOf(o.no).isEmpty();
            if (o.flag < levels) {
                EXPECT_FALSE(posted) << when << ": " << o.no.toStdString();
            } else if (o.kind->posting != zq::schema::Posting::Count) {
                EXPECT_TRUE(posted) << when << ": " << o.no.toStdString();
            }
        }
        // Stops at the first failing step, since later steps would only repeat the drift.
        if (HasFailure())
            break;
    }
}

// Past 9,999 documents of one kind in a month the serial grows a digit: numbers and IDs stay
// unique and in order, and such a document saves, audits and posts like any other.
TEST_F(PostingTest, TheTenThousandthNumberOfAMonthGrowsADigit)
{
    // The MaxBillNo row seeded here is the kind name followed by the year and month of the date
    // the numbers are drawn for.
    const QString key = QStringLiteral("CGSH209905");
    exec(QStringLiteral("delete from MaxBillNo where TableName = ?"), {key});
    // Seeding MaxNo at 9998 makes the four numbers drawn below run 9998, 9999, 10000 and 10001, as
    // the expectation lists.
    exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values (?, 9998)"), {key});
    QStringList numbers;
    for (int i = 0; i < 4; ++i)
        numbers << zq::session::NextBillNo(QStringLiteral("CS"), QStringLiteral("2099-05-20"),
                                           QStringLiteral("CGSH"));
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("CS2099059998"), QStringLiteral("CS2099059999"),
                                    QStringLiteral("CS20990510000"), QStringLiteral("CS20990510001")}));
    QList<qint64> ids;
    for (const QString &n : numbers)
        ids << zq::session::BillNoToId(n);
    // IDs must rise with the numbers, including across the jump from four to five digits.
    for (int i = 1; i < ids.size(); ++i)
        EXPECT_LT(ids.at(i - 1), ids.at(i)) << numbers.at(i).toStdString();
    // Not the month's first numbers again.
    EXPECT_NE(ids.at(2), zq::session::BillNoToId(QStringLiteral("CS2099050000")));
    EXPECT_NE(ids.at(3), zq::session::BillNoToId(QStringLiteral("CS2099050001")));

    const DocumentKind &k = kindOf("CGSH");
    // The five-digit document is stored under the ID BillNoToId gave it and must post its single
    // line's quantity of 2.
    insertDocument(k, ids.at(2), numbers.at(2), {{"CKID", kStore1}}, {{1, kItem1, 2, 3}});
    zq::documents::auditDocument(cn(), k, ids.at(2), numbers.at(2), 0, 1);
    const auto posted = ledgerOf(numbers.at(2));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_DOUBLE_EQ(posted.first().at(4).toDouble(), 2.0);
    zq::documents::unauditDocument(cn(), k, ids.at(2), numbers.at(2), 1);
    expectStockFollowsLedger("five-digit number");
}

// The stock query reads the ledger's covering index and never the table.
TEST_F(PostingTest, StockQuantityReadsTheCoveringIndexOnly)
{
    // Three ledger rows for kItem1 in kStore1 on three days: +10, -4 and +100.
    exec(QStringLiteral("insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, CKID) values "
                        "('2099-01-01', 'CS', 1, 'CS2099010900', ?, 1, 10, ?), "
                        "('2099-01-02', 'XS', -1, 'XS2099010900', ?, 1, 4, ?), "
                        "('2099-01-03', 'CS', 1, 'CS2099010901', ?, 1, 100, ?)"),
         {kItem1, kStore1, kItem1, kStore1, kItem1, kStore1});
    // The row dated 2099-01-02 is included: 10 - 4 = 6; up to 01-03 adds 100 for 106; kStore2 has
    // no rows and gives 0.
    EXPECT_DOUBLE_EQ(zq::session::StockQuantity(kItem1, QStringLiteral("2099-01-02"), kStore1), 6.0);
    EXPECT_DOUBLE_EQ(zq::session::StockQuantity(kItem1, QStringLiteral("2099-01-03"), kStore1), 106.0);
    EXPECT_DOUBLE_EQ(zq::session::StockQuantity(kItem1, QStringLiteral("2099-01-03"), kStore2), 0.0);

    QStringList plan;
    // The plan text is in the last column of each EXPLAIN QUERY PLAN row; the lines are joined so
    // the check finds the index in any of them.
    for (const auto &r : rows(QStringLiteral("EXPLAIN QUERY PLAN ") +
                              zq::session::StockQuantitySql(kItem1, QStringLiteral("2099-01-02"), kStore1)))
        plan << r.last().toString();
    const QString text = plan.join(QLatin1Char('\n'));
    // A covering index lets SQLite answer from the index columns without reading table rows.
    EXPECT_TRUE(text.contains(QStringLiteral("USING COVERING INDEX ix_Inv_Itemlist_HPID_CKID_RQ_Flag_SL")))
        << text.toStdString();
    // Removes the three rows this test inserted, selected by their bill numbers.
    exec(QStringLiteral(
        "delete from Inv_Itemlist where DJBH in ('CS2099010900', 'XS2099010900', 'CS2099010901')"));
}
