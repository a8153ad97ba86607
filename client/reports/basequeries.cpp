#include "client/reports/basequeries.h"

namespace zq::reports
{

namespace
{

// One part of a document union: the master Z, its lines M and the LEFT joins every report
// shares. UNION ALL joins the parts, so two equal lines of one document both count.
SqlQuery documentPart(const QString &columns, const QString &masterTable, const QString &lineTable,
                      const QString &partnerJoin, const SqlQuery &condition, int auditNum)
{
    SqlQuery q(QStringLiteral(" select ") + columns + QStringLiteral(" from ") + masterTable +
                   QStringLiteral(" Z inner join ") + lineTable + QStringLiteral(" M on M.ZBID=Z.ID ") +
                   partnerJoin +
                   QStringLiteral(" left join HP H on H.ID=M.HPID"
                                  " left join Pub_ItemType L on L.ItemType=H.HPLBID"
                                  " left join CK C on C.ID=M.CKID"
                                  " where Z.uFlag=?"),
               {auditNum});
    return q + condition;
}

} // namespace

SqlQuery SalesBaseQuery(const SqlQuery &condition, int auditNum)
{
    const QString joins = QStringLiteral(" left join KH K on K.ID=Z.KHID left join DQ D on D.ID=K.DQID");
    const QString common =
        QStringLiteral("M.ZBID, Z.DJBH, Z.RQ, Z.KHID, D.MC as DQMC, L.TypeName as HPLBMC, Z.YWY,"
                       " M.HPID, %1 as SL1, M.DJ, M.CBDJ, M.NSL, H.JJ");
    return documentPart(QStringLiteral("iif(Z.XSLX=1,'现金销售','挂帐销售') as LX, ") +
                            common.arg(QStringLiteral("M.SL")),
                        QStringLiteral("XSKDZB"), QStringLiteral("XSKD"), joins, condition, auditNum) +
           QStringLiteral(" union all") +
           documentPart(QStringLiteral("'销售退货' as LX, ") + common.arg(QStringLiteral("-M.SL")),
                        QStringLiteral("XSTHZB"), QStringLiteral("XSTH"), joins, condition, auditNum);
}

SqlQuery PurchaseBaseQuery(const SqlQuery &condition, int auditNum)
{
    const QString joins = QStringLiteral(" left join GYS K on K.ID=Z.GYSID");
    const QString common =
        QStringLiteral("M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, L.TypeName as HPLBMC, Z.YWY, M.HPID,"
                       " %1 as SL1, M.DJ, M.NSL");
    return documentPart(QStringLiteral("iif(Z.CGLX=1,'现金采购','挂帐采购') as LX, ") +
                            common.arg(QStringLiteral("M.SL")),
                        QStringLiteral("CGSHZB"), QStringLiteral("CGSH"), joins, condition, auditNum) +
           QStringLiteral(" union all") +
           documentPart(QStringLiteral("'采购退货' as LX, ") + common.arg(QStringLiteral("-M.SL")),
                        QStringLiteral("CGTHZB"), QStringLiteral("CGTH"), joins, condition, auditNum);
}

SqlQuery StockLedgerQuery(const SqlQuery &condition)
{
    return SqlQuery(QStringLiteral(" select M.*, H.BH, H.PM, H.GG, H.DW from Inv_Itemlist M"
                                   " left join HP H on H.ID=M.HPID"
                                   " left join Pub_ItemType L on L.ItemType=H.HPLBID"
                                   " left join CK C on C.ID=M.CKID"
                                   " where 1=1")) +
           condition;
}

} // namespace zq::reports
