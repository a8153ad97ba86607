// The demo account set's quarter of business as the server hands it out: every document kind
// in draft and audited states, the ledger holding exactly what the posting of each audited
// document writes (recomputed here through the client's posting) and nothing of drafts, the
// stock table following the ledger, stock counts with their book quantities, settlements that
// add up, and numbers that new documents continue.

#include "client/data/datahelpers.h"
#include "client/documents/posting.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "schema/documentkinds.h"

#include <QDate>
#include <set>

using zq::session::QueryValue;

namespace
{

class DemoQuarterTest : public SysSessionTest
{
protected:
    static int count(const QString &sql, const QVariantList &params = {})
    {
        return QueryValue(sql, params).toInt();
    }
    // The ledger rows of a number as text, in a fixed order.
    static QStringList ledgerRows(const QString &billNo)
    {
        zq::dataset::ClientDataSet &tmp = zq::session::AcquireTempDataSet();
        tmp.close();
        tmp.setCommandText(
            QStringLiteral("select RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CustVendID, "
                           "Employee, CKID, F1 from Inv_Itemlist where DJBH = ? order by HH, Flag"));
        tmp.setParams({billNo});
        tmp.open();
        QStringList rows;
        for (tmp.first(); !tmp.eof(); tmp.next()) {
            QStringList values;
            for (const zq::dataset::Field *f : tmp.fields())
                values << f->asString();
            rows << values.join(u'|');
        }
        tmp.close();
        return rows;
    }
};

} // namespace

TEST_F(DemoQuarterTest, EveryKindInDraftAndAuditedStates)
{
    struct Case {
        const char *table;
        const char *where;
        int atLeast;
    };
    const Case cases[] = {
        {"XSDDZB", "uFlag = 0", 1},
        {"XSDDZB", "uFlag = 1", 4},
        {"XSDDZB", "uFlag = 1 and ZT = 1", 1},
        {"XSKDZB", "uFlag = 0", 2},
        {"XSKDZB", "uFlag = 1", 6},
        {"XSKDZB", "uFlag = 1 and XSJE = JE and SFKFSID <> 0 and ZHID <> 0", 1}, // cash sale
        {"XSKDZB", "uFlag = 1 and XSJE > 0 and XSJE < JE", 1},                   // part paid at once
        {"XSTHZB", "uFlag = 0", 1},
        {"XSTHZB", "uFlag = 1", 2},
        {"XSSKZB", "uFlag = 0", 1},
        {"XSSKZB", "uFlag = 1", 3},
        {"XSSKZB", "ZK < 100 and ZKJE > 0", 1},
        {"LLZB", "uFlag = 1 and CZY = 'll' and DJBH like 'LL%'", 1},
        {"LLZB", "uFlag = 1 and CZY = 'ls' and DJBH like 'LS%'", 1},
        {"LLZB", "uFlag = 1 and CZY = 'lw' and DJBH like 'LW%'", 1},
        {"LLZB", "uFlag = 0", 1},
        {"TLZB", "uFlag = 0", 1},
        {"TLZB", "uFlag = 1", 1},
        {"CPJCZB", "uFlag = 1 and BillType = 'CJ' and DJBH like 'CJ%'", 1},
        {"CPJCZB", "uFlag = 1 and BillType = 'SJ' and DJBH like 'SJ%'", 1},
        {"CPJCZB", "uFlag = 1 and BillType = 'WJ' and DJBH like 'WJ%'", 1},
        {"CPJCZB", "uFlag = 0", 1},
        {"KCPDZB", "uFlag = 1 and CZY = 'KCPD'", 1},
        {"KCPDZB", "uFlag = 1 and CZY = 'KCTZ'", 1},
        {"KCPDZB", "uFlag = 0", 1},
        {"CKDBZB", "uFlag = 1 and DBTYPE = 'CKDB' and DCCID <> DRCID", 2},
        {"CKDBZB", "uFlag = 0", 1},
        {"QTKCBDZB", "uFlag = 1 and CRLX = 2", 1},
        {"QTKCBDZB", "uFlag = 1 and CRLX = 1", 1},
        {"QTKCBDZB", "uFlag = 0", 1},
        {"FYKZZB", "uFlag = 1", 4},
        {"FYKZZB", "uFlag = 0", 1},
        {"QTSRZB", "uFlag = 1", 3},
        {"QTSRZB", "uFlag = 0", 1},
        {"YHCKQK", "ZCZHID <> ZRZHID", 4},
    };
    for (const Case &c : cases)
        EXPECT_GE(count(QStringLiteral("select count(*) from %1 where %2")
                            .arg(QLatin1String(c.table), QLatin1String(c.where))),
                  c.atLeast)
            << c.table << " where " << c.where;
    // Nothing on a bank record from an account to itself; an other stock change's direction
    // is its type's.
    EXPECT_EQ(count("select count(*) from YHCKQK where ZCZHID = ZRZHID"), 0);
    EXPECT_EQ(count("select count(*) from QTKCBDZB M inner join QTKCBDLX T on M.QTKCBDLXID = T.ID "
                    "where M.CRLX <> iif(T.RKL, 2, 1)"),
              0);
}

// Dates within the quarter, IDs from the numbers, numbers of the kind and month, totals the
// sums of the lines as the windows compute them; the next number of today's month is new.
TEST_F(DemoQuarterTest, DatesNumbersAndTotalsAreThoseTheWindowsWrite)
{
    const QDate today = QDate::fromString(zq::session::ServerDate(), Qt::ISODate);
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-2);
    const QString taxed = QStringLiteral("round(D.SL * D.DJ * (1 + D.NSL / 100), 2)");
    const QString plain = QStringLiteral("round(D.SL * D.DJ, 2)");
    struct Kind {
        const char *key, *kind;
        QString amount; // a line's amount; empty: the line's JE
    };
    const Kind kinds[] = {
        {"XSDD", "", taxed},   {"XSKD", "", taxed},   {"XSTH", "", taxed},   {"XSSK", "", {}},
        {"LL", "ll", plain},   {"LL", "ls", plain},   {"LL", "lw", plain},   {"TL", "", plain},
        {"CPJC", "CJ", plain}, {"CPJC", "SJ", plain}, {"CPJC", "WJ", plain}, {"KCPD", "", plain},
        {"CKDB", "", plain},   {"QTKCBD", "", plain}, {"FYKZ", "", {}},      {"QTSR", "", {}}};
    for (const Kind &k : kinds) {
        const zq::schema::DocumentKind *kind =
            zq::schema::findDocumentKind(QLatin1String(k.key), QLatin1String(k.kind));
        ASSERT_NE(kind, nullptr) << k.key;
        const QString m = kind->masterTable;
        const QString l = kind->lineTable;
        const QString mine = QStringLiteral(" M.DJBH like '%1%' ").arg(kind->prefix);
        SCOPED_TRACE((kind->caption).toStdString());
        EXPECT_GT(count(QStringLiteral("select count(*) from %1 M where %2").arg(m, mine)), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 M where %2 and (M.RQ < #%3# or M.RQ > #%4#)")
                            .arg(m, mine, first.toString(Qt::ISODate), today.toString(Qt::ISODate))),
                  0);
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from %1 M where %2 and (M.ID <> Val(Mid(M.DJBH, %3)) or "
                                 "Val(Mid(M.DJBH, %3, 4)) <> Year(M.RQ) or Val(Mid(M.DJBH, %4, 2)) <> "
                                 "Month(M.RQ))")
                      .arg(m, mine)
                      .arg(kind->prefix.size() + 1)
                      .arg(kind->prefix.size() + 5)),
            0);
        // Every document has lines, and its total is their sum.
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from %1 M where %2 and not exists (select 1 from %3 D "
                                 "where D.ZBID = M.ID)")
                      .arg(m, mine, l)),
            0);
        const QString amount = k.amount.isEmpty() ? QStringLiteral("D.JE") : k.amount;
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from %1 M where %2 and abs(M.JE - (select sum(%4) from "
                                 "%3 D where D.ZBID = M.ID)) > 0.005")
                      .arg(m, mine, l, amount)),
            0);
        const QString next =
            zq::session::NextBillNo(kind->prefix, today.toString(Qt::ISODate), kind->numberingKey);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where DJBH = ?").arg(m), {next}), 0)
            << next.toStdString();
    }
    // The three issue kinds run in one sequence: no serial twice in a month.
    EXPECT_EQ(count("select count(*) from LLZB A inner join LLZB B on Mid(A.DJBH, 3) = Mid(B.DJBH, 3) "
                    "where A.DJBH <> B.DJBH"),
              0);
    // Sales lines carry the warehouse and the invoice type's tax rate, and cost the item's cost.
    EXPECT_EQ(
        count("select count(*) from XSKD D inner join XSKDZB M on D.ZBID = M.ID where D.CKID <> M.CKID or "
              "D.NSL <> iif(M.FPLX = 3, 17, iif(M.FPLX = 2, 3, 0)) or "
              "D.CBDJ <> (select JQJ from HP where HP.ID = D.HPID)"),
        0);
}

// Every audited document of a posting kind has exactly the ledger rows its posting writes:
// each is taken off the ledger and posted again through the client's posting in one batch, and
// the rows must come back unchanged. Drafts have none, and no ledger row belongs to anything
// else. The stock table follows the ledger.
TEST_F(DemoQuarterTest, LedgerIsExactlyThePostingOfTheAuditedDocuments)
{
    const int levels = count("select fAuditNum from CompanyInfo where fAccountID = 1");
    ASSERT_EQ(levels, 1);
    std::set<QString> tables;
    int audited = 0, posted = 0;
    for (const zq::schema::DocumentKind &kind : zq::schema::documentKinds()) {
        if (!kind.posts() || !tables.insert(kind.masterTable).second)
            continue;
        SCOPED_TRACE(kind.masterTable.toStdString());
        zq::dataset::ClientDataSet &tmp = zq::session::AcquireTempDataSet();
        tmp.close();
        tmp.setCommandText(
            QStringLiteral("select ID, DJBH, uFlag from %1 order by DJBH").arg(kind.masterTable));
        tmp.setParams({});
        tmp.open();
        struct Doc {
            qint64 id;
            QString billNo;
            int flag;
        };
        std::vector<Doc> docs;
        for (tmp.first(); !tmp.eof(); tmp.next())
            docs.push_back({tmp.fieldByName(QStringLiteral("ID")).asInteger(),
                            tmp.fieldByName(QStringLiteral("DJBH")).asString(),
                            int(tmp.fieldByName(QStringLiteral("uFlag")).asInteger())});
        tmp.close();
        EXPECT_FALSE(docs.empty());
        for (const Doc &d : docs) {
            const QStringList before = ledgerRows(d.billNo);
            if (d.flag != levels) {
                EXPECT_TRUE(before.isEmpty()) << "draft " << d.billNo.toStdString();
                continue;
            }
            ++audited;
            posted += int(before.size());
            QList<zq::wire::BatchStep> steps = zq::documents::unpostingSteps(d.billNo);
            steps << zq::documents::postingSteps(kind, d.id, d.billNo);
            m_data->cn().applyBatch(steps);
            EXPECT_EQ(ledgerRows(d.billNo), before) << d.billNo.toStdString();
        }
    }
    EXPECT_GE(audited, 30);
    // Nothing in the ledger but those documents' rows.
    EXPECT_EQ(count("select count(*) from Inv_Itemlist"), posted);
    // Both directions of every audited transfer line; a stock count posts its difference only.
    EXPECT_EQ(
        count("select count(*) from Inv_Itemlist L inner join CKDBZB M on L.DJBH = M.DJBH"),
        2 * count("select count(*) from CKDB D inner join CKDBZB M on D.ZBID = M.ID where M.uFlag = 1"));
    EXPECT_EQ(
        count("select count(*) from Inv_Itemlist L inner join KCPDZB M on L.DJBH = M.DJBH where L.SL = 0"),
        0);
    // On hand = the opening quantity + the ledger's balance, for every item and warehouse.
    EXPECT_EQ(
        count("select count(*) from HPKC K where abs(K.JCS - (Nz(K.QCS, 0) + Nz((select sum(L.Flag * L.SL) "
              "from Inv_Itemlist L where L.HPID = K.HPID and L.CKID = K.CKID), 0))) > 0.0001"),
        0);
    EXPECT_EQ(count("select count(*) from Inv_Itemlist L where not exists (select 1 from HPKC K where "
                    "K.HPID = L.HPID and K.CKID = L.CKID)"),
              0);
}

// A stock count line's book quantity is the ledger's balance of its item and warehouse up to the
// count's date (its own rows aside); counting posts the difference.
TEST_F(DemoQuarterTest, StockCountsCarryTheirBookQuantities)
{
    const QString book =
        QStringLiteral("Nz((select sum(L.Flag * L.SL) from Inv_Itemlist L where L.HPID = D.HPID and "
                       "L.CKID = M.CKID and L.RQ <= M.RQ and L.DJBH <> M.DJBH), 0)");
    EXPECT_GE(count("select count(*) from KCPD D inner join KCPDZB M on D.ZBID = M.ID where M.CZY = 'KCPD'"),
              4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from KCPD D inner join KCPDZB M on D.ZBID = M.ID where "
                                   "M.CZY = 'KCPD' and abs(D.F1 - %1) > 0.0001")
                        .arg(book)),
              0);
    // Counts with a loss, a gain and no difference.
    for (const char *difference : {"D.SL < D.F1", "D.SL > D.F1", "D.SL = D.F1"})
        EXPECT_GE(
            count(QStringLiteral("select count(*) from KCPD D inner join KCPDZB M on D.ZBID = M.ID where "
                                 "M.CZY = 'KCPD' and M.uFlag = 1 and D.F1 > 0 and %1")
                      .arg(QLatin1String(difference))),
            1)
            << difference;
}

// Receipts: each line's amount settled before is the document's cash plus the earlier receipts'
// shares; the shares add up to the settled amount; no document is settled beyond its total;
// deliveries fully, partly and not settled are there.
TEST_F(DemoQuarterTest, SettlementsAddUp)
{
    EXPECT_EQ(count("select count(*) from XSSK D inner join XSSKZB M on D.ZBID = M.ID where abs(D.YSJE - "
                    "(Nz((select S.XSJE from XSKDZB S where S.ID = D.DDID and S.DJBH = D.SRCBillNo), 0) + "
                    "Nz((select sum(E.FKJE) from XSSK E inner join XSSKZB F on E.ZBID = F.ID where "
                    "E.DDID = D.DDID and E.SRCBillNo = D.SRCBillNo and F.DJBH < M.DJBH), 0))) > 0.005"),
              0);
    EXPECT_EQ(count("select count(*) from XSSKZB M where abs(M.YFJE - (select sum(D.FKJE) from XSSK D where "
                    "D.ZBID = M.ID)) > 0.005 or abs(M.FKJE - round(M.ZK * M.YFJE / 100, 2)) > 0.005 or "
                    "abs(M.ZKJE - (M.YFJE - M.FKJE)) > 0.005"),
              0);
    // Lines name documents of the receipt's customer, with their (signed) totals.
    EXPECT_EQ(
        count("select count(*) from XSSK D inner join XSSKZB M on D.ZBID = M.ID where not exists (select 1 "
              "from XSKDZB S where S.ID = D.DDID and S.DJBH = D.SRCBillNo and S.KHID = M.KHID and "
              "S.JE = D.JE and S.uFlag = 1) and not exists (select 1 from XSTHZB T where T.ID = D.DDID and "
              "T.DJBH = D.SRCBillNo and T.KHID = M.KHID and T.JE = -D.JE and T.uFlag = 1)"),
        0);
    const QString settled =
        QStringLiteral("(S.XSJE + Nz((select sum(D.FKJE) from XSSK D where D.DDID = S.ID and "
                       "D.SRCBillNo = S.DJBH), 0))");
    EXPECT_EQ(count(QStringLiteral("select count(*) from XSKDZB S where %1 > S.JE + 0.005").arg(settled)), 0);
    EXPECT_GE(
        count(QStringLiteral("select count(*) from XSKDZB S where S.uFlag = 1 and abs(%1 - S.JE) < 0.005")
                  .arg(settled)),
        3);
    EXPECT_GE(count(QStringLiteral("select count(*) from XSKDZB S where S.uFlag = 1 and %1 > 0 and %1 < S.JE")
                        .arg(settled)),
              1);
    EXPECT_GE(
        count(QStringLiteral("select count(*) from XSKDZB S where S.uFlag = 1 and %1 = 0").arg(settled)), 1);
}

// Sales orders delivered fully, partly and not at all, by the deliveries naming order and line.
TEST_F(DemoQuarterTest, OrdersAreDeliveredFullyPartlyAndNotAtAll)
{
    const QString delivered =
        QStringLiteral("Nz((select sum(S.SL) from XSKD S where S.SRCNO = D.DJBH and S.SRCSEQ = D.HH), 0)");
    const auto orders = [&](const QString &having) {
        return count(QStringLiteral("select count(*) from XSDDZB M where M.uFlag = 1 and ") + having);
    };
    const QString lines = QStringLiteral("exists (select 1 from XSDD D where D.ZBID = M.ID and %1)");
    EXPECT_GE(orders(QStringLiteral("not ") + lines.arg(QStringLiteral("D.SL > ") + delivered)),
              2); // complete
    EXPECT_GE(orders(lines.arg(delivered + QStringLiteral(" > 0")) + QStringLiteral(" and ") +
                     lines.arg(QStringLiteral("D.SL > ") + delivered)),
              1);                                                                                 // partly
    EXPECT_GE(orders(QStringLiteral("not ") + lines.arg(delivered + QStringLiteral(" > 0"))), 1); // open
    EXPECT_EQ(
        count("select count(*) from XSKD S inner join XSKDZB M on S.ZBID = M.ID where S.SRCNO is not null "
              "and not exists (select 1 from XSDD D inner join XSDDZB O on D.ZBID = O.ID where "
              "O.DJBH = S.SRCNO and D.HH = S.SRCSEQ and D.HPID = S.HPID and O.KHID = M.KHID and "
              "O.ID = S.DDID)"),
        0);
}
