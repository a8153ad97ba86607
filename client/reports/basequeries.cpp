/*
 * Builds the SQL text of the shared report row sources by concatenating SqlQuery values, which
 * carry text together with the parameters bound to its "?" marks. The sales and purchase queries
 * go through documentUnion, which writes one select per document kind and chains the selects with
 * UNION ALL. The detail, monthly and grouped queries wrap a finished base query as the derived
 * table B, so the base's parameters keep their order inside the outer text.
 */
#include "client/reports/basequeries.h"

namespace zq::reports
{

namespace
{

// One kind of document in a union: the kind's text (an expression over the master Z), its
// tables, and the quantity as reported (negated for returns).
struct DocumentSource {
    // An SQL expression, not a literal value: it is placed before "as LX" and may read the master
    // row Z.
    QString kind;
    QString master;
    QString lines;
    QString quantity;
};

// The lines of the sources, each part with the master Z, its lines M and the LEFT joins every
// report shares. UNION ALL joins the parts, so two equal lines of one document both count.
SqlQuery documentUnion(const QList<DocumentSource> &sources, const QString &columns,
                       const QString &partnerJoin, const SqlQuery &condition, int auditNum)
{
    SqlQuery q;
    for (const DocumentSource &s : sources) {
        // The separator goes only between parts, so an empty source list yields an empty query.
        if (!q.text.isEmpty())
            q += QStringLiteral(" union all");
        // columns.arg(s.quantity) replaces %1 with the kind's quantity expression, so a return
        // written as "-M.SL" reports a line of 5 as SL1 = -5.
        q += SqlQuery(QStringLiteral(" select ") + s.kind + QStringLiteral(" as LX, ") +
                          columns.arg(s.quantity) + QStringLiteral(" from ") + s.master +
                          QStringLiteral(" Z inner join ") + s.lines + QStringLiteral(" M on M.ZBID=Z.ID ") +
                          partnerJoin +
                          QStringLiteral(" left join HP H on H.ID=M.HPID"
                                         " left join Pub_ItemType L on L.ItemType=H.HPLBID"
                                         " left join CK C on C.ID=M.CKID"
                                         " where Z.uFlag=?"),
                      {auditNum});
        // The condition must continue the where clause, so it is appended to every part; with two
        // sources, its parameters and the audit number are each bound twice.
        q += condition;
    }
    return q;
}

} // namespace

SqlQuery SalesBaseQuery(const SqlQuery &condition, int auditNum)
{
    // The kind text depends on each master row: XSLX = 1 gives '现金销售', any other value gives
    // '挂帐销售'. The partner join supplies K and the region D behind DQMC.
    return documentUnion({{QStringLiteral("iif(Z.XSLX=1,'现金销售','挂帐销售')"), QStringLiteral("XSKDZB"),
                           QStringLiteral("XSKD"), QStringLiteral("M.SL")},
                          {QStringLiteral("'销售退货'"), QStringLiteral("XSTHZB"), QStringLiteral("XSTH"),
                           QStringLiteral("-M.SL")}},
                         QStringLiteral("M.ZBID, Z.DJBH, Z.RQ, Z.KHID, D.MC as DQMC, L.TypeName as HPLBMC, "
                                        "Z.YWY, M.HPID, M.HH, %1 as SL1,"
                                        " M.DJ, M.CBDJ, M.NSL, H.JJ"),
                         QStringLiteral(" left join KH K on K.ID=Z.KHID left join DQ D on D.ID=K.DQID"),
                         condition, auditNum);
}

SqlQuery PurchaseBaseQuery(const SqlQuery &condition, int auditNum)
{
    // The supplier table takes the alias K, like the customer in sales, so one filter condition on
    // K fits both queries.
    return documentUnion({{QStringLiteral("iif(Z.CGLX=1,'现金采购','挂帐采购')"), QStringLiteral("CGSHZB"),
                           QStringLiteral("CGSH"), QStringLiteral("M.SL")},
                          {QStringLiteral("'采购退货'"), QStringLiteral("CGTHZB"), QStringLiteral("CGTH"),
                           QStringLiteral("-M.SL")}},
                         QStringLiteral("M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, L.TypeName as HPLBMC, Z.YWY, M.HPID, "
                                        "M.HH, %1 as SL1, M.DJ, M.NSL"),
                         QStringLiteral(" left join GYS K on K.ID=Z.GYSID"), condition, auditNum);
}

SqlQuery StockLedgerQuery(const SqlQuery &condition)
{
    // "where 1=1" gives the condition a where clause to extend, because this query has no audit
    // test.
    return SqlQuery(QStringLiteral(" select M.*, H.BH, H.PM, H.GG, H.DW from Inv_Itemlist M"
                                   " left join HP H on H.ID=M.HPID"
                                   " left join Pub_ItemType L on L.ItemType=H.HPLBID"
                                   " left join CK C on C.ID=M.CKID"
                                   " where 1=1")) +
           condition;
}

SqlQuery SalesOrderQuery(const SqlQuery &condition, int auditNum)
{
    // YFSL is a correlated subquery: for an order line with HH 2 and delivery lines of 3 and 5
    // pointing at it, YFSL = 8. nz turns the empty sum into 0.
    return SqlQuery(
               QStringLiteral(
                   " select '销售订单' as LX, M.ZBID, Z.DJBH, Z.RQ, Z.KHID, M.HPID, M.HH, M.SL as SL1,"
                   " nz((select sum(F.SL) from XSKD F where F.SRCNO=Z.DJBH and F.SRCSEQ=M.HH), 0) as YFSL,"
                   " M.DJ, M.NSL from XSDDZB Z inner join XSDD M on M.ZBID=Z.ID"
                   " left join KH K on K.ID=Z.KHID"
                   " left join HP H on H.ID=M.HPID"
                   " left join Pub_ItemType L on L.ItemType=H.HPLBID"
                   " where Z.uFlag=?"),
               {auditNum}) +
           condition;
}

QString TradeAmountSums()
{
    // NSL is a percentage and a missing NSL counts as 0. For SL1 10, DJ 2.5 and NSL 13: JEA 25,
    // JEB 3.25, JEC 28.25.
    return QStringLiteral("sum(B.SL1*B.DJ) as JEA, sum(B.SL1*B.DJ*nz(B.NSL,0)/100) as JEB,"
                          " sum(B.SL1*B.DJ*(1+nz(B.NSL,0)/100)) as JEC");
}

QString TradeAmountsRounded()
{
    // JEC is the sum of the two rounded values, so a line's total matches its shown amount plus
    // tax. For SL1 3, DJ 0.333 and NSL 13: JEA 1.00, JEB 0.13, JEC 1.13.
    return QStringLiteral("round(B.SL1*B.DJ,2) as JEA, round(B.SL1*B.DJ*nz(B.NSL,0)/100,2) as JEB,"
                          " round(B.SL1*B.DJ,2)+round(B.SL1*B.DJ*nz(B.NSL,0)/100,2) as JEC");
}

SqlQuery TradeLineDetail(const SqlQuery &base, const QString &partnerKey, const QString &partnerTable,
                         const QString &extra, const QString &order)
{
    // extra follows JEC with no separator, so a non-empty extra must start with its own comma.
    return SqlQuery(QStringLiteral("select B.LX, B.ZBID, B.RQ, B.DJBH as DH, P.BH as ABH, P.MC, H.BH, H.PM,"
                                   " B.SL1 as SL, B.DJ, B.NSL, ") +
                    TradeAmountsRounded() + extra + QStringLiteral(" from (")) +
           base +
           (QStringLiteral(") B left join ") + partnerTable + QStringLiteral(" P on P.ID=B.") + partnerKey +
            QStringLiteral(" left join HP H on H.ID=B.HPID order by ") + order);
}

SqlQuery MonthlySums(const SqlQuery &base, const QString &sums)
{
    // The month is the first seven characters of RQ, the yyyy-MM part of a date held as yyyy-MM-dd
    // text.
    return SqlQuery(QStringLiteral("select mid(B.RQ,1,7) as YM, ") + sums + QStringLiteral(" from (")) +
           base + QStringLiteral(") B group by mid(B.RQ,1,7)");
}

SqlQuery GroupedSummary(const SqlQuery &base, const QString &key, const QString &sums, const QString &table,
                        const QString &columns, const QString &order, SqlQuery *monthly)
{
    // The monthly query reuses the same base and sums, so the caller receives the base's text and
    // parameters a second time.
    if (monthly)
        *monthly = MonthlySums(base, sums);
    // The inner select groups by the key into GID, and the outer select joins each group's names
    // from P on P.ID = S.GID.
    return SqlQuery(QStringLiteral("select ") + columns + QStringLiteral(" from (select B.") + key +
                    QStringLiteral(" as GID, ") + sums + QStringLiteral(" from (")) +
           base +
           (QStringLiteral(") B group by B.") + key + QStringLiteral(") S left join ") + table +
            QStringLiteral(" P on P.ID=S.GID order by ") + order);
}

} // namespace zq::reports
