// The demo account set's purchasing as the server hands it out: documents in every state, the
// ledger holding exactly the audited receipts' and returns' rows, the stock table following
// the ledger, order references that add up, and numbers that new documents continue.

#include "client/data/datahelpers.h"
#include "client/support/sessionfixture.h"

#include <QDate>

using zq::session::QueryValue;

namespace
{

class PurchaseDemoTest : public SysSessionTest
{
protected:
    static int count(const QString &sql) { return QueryValue(sql).toInt(); }
};

} // namespace

TEST_F(PurchaseDemoTest, EveryStateOfEveryPurchaseKindIsThere)
{
    struct Case {
        const char *table;
        const char *where;
        int atLeast;
    };
    const Case cases[] = {
        {"CGDDZB", "uFlag = 0", 1},
        {"CGDDZB", "uFlag = 1", 4},
        {"CGDDZB", "uFlag = 1 and ZT = 1", 1},
        {"CGSHZB", "uFlag = 0", 2},
        {"CGSHZB", "uFlag = 1", 5},
        {"CGSHZB", "XFJE <> 0 and SFKFSID <> 0 and ZHID <> 0", 2},
        {"CGTHZB", "uFlag = 0", 1},
        {"CGTHZB", "uFlag = 1", 2},
        {"CGFKZB", "uFlag = 1", 1},
    };
    for (const Case &c : cases)
        EXPECT_GE(count(QStringLiteral("select count(*) from %1 where %2")
                            .arg(QLatin1String(c.table), QLatin1String(c.where))),
                  c.atLeast)
            << c.table << " where " << c.where;
    // Without a payment the method and account are empty (the window's rule on save).
    for (const char *table : {"CGSHZB", "CGTHZB"})
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from %1 where XFJE = 0 and (SFKFSID <> 0 or ZHID <> 0)")
                      .arg(QLatin1String(table))),
            0)
            << table;
}

TEST_F(PurchaseDemoTest, DatesNumbersAndTotalsAreThoseTheWindowsWrite)
{
    const QDate today = QDate::fromString(zq::session::ServerDate(), Qt::ISODate);
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    struct Kind {
        const char *master, *lines, *prefix, *key;
    };
    for (const Kind &k : {Kind{"CGDDZB", "CGDD", "CD", "CGDD"}, Kind{"CGSHZB", "CGSH", "CS", "CGSH"},
                          Kind{"CGTHZB", "CGTH", "CT", "CGTH"}}) {
        const QString m = QLatin1String(k.master);
        const QString l = QLatin1String(k.lines);
        SCOPED_TRACE(m.toStdString());
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where RQ < #%2# or RQ > #%3#")
                            .arg(m, first.toString(Qt::ISODate), today.toString(Qt::ISODate))),
                  0);
        // ID is the number's digits; the number has the kind's prefix and the document's month.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where DJBH not like '%2%' or ID <> "
                                       "Val(Mid(DJBH, 3)) or Val(Mid(DJBH, 3, 4)) <> Year(RQ) or "
                                       "Val(Mid(DJBH, 7, 2)) <> Month(RQ)")
                            .arg(m, QLatin1String(k.prefix))),
                  0);
        // Lines carry the master's number and date; the total is the sum of the taxed amounts.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 D inner join %2 M on D.ZBID = M.ID "
                                       "where D.DJBH <> M.DJBH or D.RQ <> M.RQ")
                            .arg(l, m)),
                  0);
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from %1 M where abs(M.JE - (select sum(round(D.SL * D.DJ "
                                 "* (1 + D.NSL / 100), 2)) from %2 D where D.ZBID = M.ID)) > 0.005")
                      .arg(m, l)),
            0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 M where not exists (select 1 from %2 D where "
                                       "D.ZBID = M.ID)")
                            .arg(m, l)),
                  0);
        // The next number of today's month is a new one.
        const QString next = zq::session::NextBillNo(QLatin1String(k.prefix), today.toString(Qt::ISODate),
                                                     QLatin1String(k.key));
        EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from %1 where DJBH = ?").arg(m), {next}).toInt(),
                  0)
            << next.toStdString();
        EXPECT_GT(count(QStringLiteral("select count(*) from %1 where RQ >= #%2#")
                            .arg(m, QDate(today.year(), today.month(), 1).toString(Qt::ISODate))),
                  0);
    }
    // Receipts' and returns' lines carry the warehouse; receipts' tax rate follows the invoice type.
    EXPECT_EQ(
        count("select count(*) from CGSH D inner join CGSHZB M on D.ZBID = M.ID where D.CKID <> M.CKID or "
              "D.NSL <> iif(M.FPLX = 3, 17, iif(M.FPLX = 2, 3, 0))"),
        0);
    EXPECT_EQ(
        count("select count(*) from CGTH D inner join CGTHZB M on D.ZBID = M.ID where D.CKID <> M.CKID"), 0);
}

TEST_F(PurchaseDemoTest, LedgerHoldsExactlyTheAuditedReceiptsAndReturns)
{
    struct Kind {
        const char *master, *lines, *code;
        int flag;
        const char *kindColumn;
    };
    for (const Kind &k :
         {Kind{"CGSHZB", "CGSH", "CS", 1, "CGLX"}, Kind{"CGTHZB", "CGTH", "CT", -1, "THLX"}}) {
        const QString m = QLatin1String(k.master);
        const QString l = QLatin1String(k.lines);
        SCOPED_TRACE(m.toStdString());
        // Every line of an audited document has its row, as the posting writes it.
        EXPECT_EQ(
            count(QStringLiteral(
                      "select count(*) from %1 D inner join %2 M on D.ZBID = M.ID where M.uFlag = 1 and "
                      "not exists (select 1 from Inv_Itemlist L where L.DJBH = M.DJBH and L.HH = D.HH and "
                      "L.HPID = D.HPID and L.SL = D.SL and L.DJ = D.DJ and abs(L.JE - D.SL * D.DJ) < 0.0001 "
                      "and L.RQ = D.RQ and L.BillType = '%3' and L.Flag = %4 and L.CKID = M.CKID and "
                      "L.CustVendID = M.GYSID and L.Employee = M.YWY and L.F1 = M.%5)")
                      .arg(l, m, QLatin1String(k.code))
                      .arg(k.flag)
                      .arg(QLatin1String(k.kindColumn))),
            0);
        // ... and nothing else: one row per audited line, none for a draft.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Inv_Itemlist where BillType = '%1'")
                            .arg(QLatin1String(k.code))),
                  count(QStringLiteral("select count(*) from %1 D inner join %2 M on D.ZBID = M.ID where "
                                       "M.uFlag = 1")
                            .arg(l, m)));
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from Inv_Itemlist L inner join %1 M on L.DJBH = M.DJBH "
                                 "where M.uFlag = 0")
                      .arg(m)),
            0);
    }
    // The purchase kinds' rows are the receipts' and returns' own (the other kinds' rows are
    // checked with the rest of the demo's business).
    EXPECT_EQ(count("select count(*) from Inv_Itemlist where (BillType = 'CS' and DJBH not in (select DJBH "
                    "from CGSHZB)) or (BillType = 'CT' and DJBH not in (select DJBH from CGTHZB))"),
              0);
    EXPECT_EQ(
        count("select count(*) from Inv_Itemlist where BillType not in ('CS', 'CT') and (DJBH in (select "
              "DJBH from CGSHZB) or DJBH in (select DJBH from CGTHZB))"),
        0);
}

TEST_F(PurchaseDemoTest, StockTableFollowsTheLedger)
{
    // On hand = the opening quantity + the ledger's balance, for every item and warehouse.
    EXPECT_EQ(
        count("select count(*) from HPKC K where abs(K.JCS - (Nz(K.QCS, 0) + Nz((select sum(L.Flag * L.SL) "
              "from Inv_Itemlist L where L.HPID = K.HPID and L.CKID = K.CKID), 0))) > 0.0001"),
        0);
    EXPECT_EQ(count("select count(*) from Inv_Itemlist L where not exists (select 1 from HPKC K where "
                    "K.HPID = L.HPID and K.CKID = L.CKID)"),
              0);
    // A returned item: received 2000, returned 100.
    EXPECT_DOUBLE_EQ(zq::session::StockQuantity(1, zq::session::ServerDate(), 1), 1900.0);
    EXPECT_DOUBLE_EQ(QueryValue("select JCS from HPKC where HPID = 1 and CKID = 1").toDouble(), 1900.0);
}

TEST_F(PurchaseDemoTest, OrdersAreReceivedFullyPartlyOverAndNotAtAll)
{
    // Received quantity of each order line: the receipt lines naming the order and the line.
    const QString received =
        QStringLiteral("Nz((select sum(S.SL) from CGSH S where S.SRCNO = D.DJBH and S.SRCSEQ = D.HH), 0)");
    const auto orders = [&](const QString &having) {
        return count(QStringLiteral("select count(*) from CGDDZB M where M.uFlag = 1 and ") + having);
    };
    const QString lines = QStringLiteral("exists (select 1 from CGDD D where D.ZBID = M.ID and %1)");
    EXPECT_GE(orders(QStringLiteral("not ") + lines.arg(QStringLiteral("D.SL > ") + received)),
              2);                                                          // complete
    EXPECT_GE(orders(lines.arg(QStringLiteral("D.SL < ") + received)), 1); // over
    EXPECT_GE(orders(lines.arg(received + QStringLiteral(" > 0")) + QStringLiteral(" and ") +
                     lines.arg(QStringLiteral("D.SL > ") + received)),
              1);                                                                                // partly
    EXPECT_GE(orders(QStringLiteral("not ") + lines.arg(received + QStringLiteral(" > 0"))), 1); // open
    // Lines taken from an order name an existing order line of the same supplier and item.
    EXPECT_EQ(
        count("select count(*) from CGSH S inner join CGSHZB M on S.ZBID = M.ID where S.SRCNO is not null "
              "and not exists (select 1 from CGDD D inner join CGDDZB O on D.ZBID = O.ID where "
              "O.DJBH = S.SRCNO and D.HH = S.SRCSEQ and D.HPID = S.HPID and O.GYSID = M.GYSID and "
              "O.ID = S.DDID)"),
        0);
    // Payments settle audited receipts of their supplier.
    EXPECT_EQ(
        count("select count(*) from CGFK F inner join CGFKZB P on F.ZBID = P.ID where not exists (select 1 "
              "from CGSHZB M where M.ID = F.DDID and M.DJBH = F.SRCBillNo and M.GYSID = P.GYSID and "
              "M.uFlag = 1 and M.JE = F.JE)"),
        0);
}
