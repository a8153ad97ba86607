#include "client/reports/ledgerqueries.h"

namespace zq::reports
{

namespace
{

// One kind of document in a ledger: its kind text, master table, the increase, decrease and
// total as expressions over the master Z, and what else a row must meet.
struct Movement {
    const char *kind;
    const char *table;
    const char *jea;
    const char *jeb;
    const char *jyje;
    const char *only = "";
};

// The date condition of a ledger part. Without a start date the rows up to the end date, and
// undated rows where the ledger keeps them; with one, the rows dated in the period (an undated
// row belongs to every opening balance, never to a period).
SqlQuery period(const QString &dateField, const QDate &from, const QDate &to, bool keepUndated)
{
    if (from.isValid())
        return SqlQuery(QStringLiteral(" and %1>=? and %1<=?").arg(dateField), {from, to});
    // An undated row compares as empty text, before every date. (Read so, the table is read
    // once; "is null or" would walk the date index twice and fetch every row through it.)
    if (keepUndated)
        return SqlQuery(QStringLiteral(" and nz(%1,'')<=?").arg(dateField), {to});
    return SqlQuery(QStringLiteral(" and %1<=?").arg(dateField), {to});
}

// The union of the parts: `columns` takes %1 kind, %2 increase, %3 decrease, %4 total.
SqlQuery movements(const QList<Movement> &parts, const QString &columns, const QString &partnerField,
                   qint64 partnerId, const QDate &from, const QDate &to, int auditNum, bool keepUndated)
{
    SqlQuery q;
    for (const Movement &m : parts) {
        if (!q.text.isEmpty())
            q += QStringLiteral(" union all");
        q += SqlQuery(QStringLiteral(" select ") +
                          columns.arg(QString::fromUtf8(m.kind), QLatin1String(m.jea), QLatin1String(m.jeb),
                                      QLatin1String(m.jyje)) +
                          QStringLiteral(" from %1 Z where Z.uFlag=?").arg(QLatin1String(m.table)) +
                          QLatin1String(m.only),
                      {auditNum});
        if (partnerId != 0)
            q += SqlQuery(QStringLiteral(" and Z.%1=?").arg(partnerField), {partnerId});
        q += period(QStringLiteral("Z.RQ"), from, to, keepUndated);
    }
    return q;
}

// A return lowers the balance by its total less what was refunded at once (the cash of a
// return is kept as a positive amount, as the settlement of returns reads it).
const QList<Movement> &receivables()
{
    static const QList<Movement> parts = {
        {"销售出库", "XSKDZB", "nz(Z.JE,0)-nz(Z.XSJE,0)", "0.0", "nz(Z.JE,0)-nz(Z.XSJE,0)"},
        {"销售退货", "XSTHZB", "nz(Z.XSJE,0)-nz(Z.JE,0)", "0.0", "nz(Z.XSJE,0)-nz(Z.JE,0)"},
        {"销售收款", "XSSKZB", "0.0", "nz(Z.YFJE,0)", "nz(Z.YFJE,0)"}};
    return parts;
}

const QList<Movement> &payables()
{
    static const QList<Movement> parts = {
        {"采购收货", "CGSHZB", "nz(Z.JE,0)-nz(Z.XFJE,0)", "0.0", "nz(Z.JE,0)-nz(Z.XFJE,0)"},
        {"采购退货", "CGTHZB", "nz(Z.XFJE,0)-nz(Z.JE,0)", "0.0", "nz(Z.XFJE,0)-nz(Z.JE,0)"},
        {"采购付款", "CGFKZB", "0.0", "nz(Z.YFJE,0)", "nz(Z.YFJE,0)"}};
    return parts;
}

// Every movement of every partner up to the end date with the partner's number and name, by
// number, date and document number. Each part walks the partners by number and their documents
// by date through the indexes, so the rows merge in order and the first ones come at once
// instead of after a sort of all. Documents whose partner is missing from its table come in
// parts of their own (number and name empty).
SqlQuery partnerDetail(const QList<Movement> &parts, const QString &partnerField, const QString &partnerTable,
                       const QString &name, const QDate &to, int auditNum)
{
    SqlQuery q;
    for (const Movement &m : parts) {
        const QString columns =
            QStringLiteral("Z.RQ, '%1' as LX, Z.DJBH as DH, %2 as JEA, %3 as JEB, Z.ID as ZBID")
                .arg(QString::fromUtf8(m.kind), QLatin1String(m.jea), QLatin1String(m.jeb));
        if (!q.text.isEmpty())
            q += QStringLiteral(" union all");
        q += SqlQuery(
            QStringLiteral(" select P.BH, P.MC, %1 from %2 P inner join %3 Z on Z.%4=P.ID where Z.uFlag=?")
                    .arg(columns, partnerTable, QLatin1String(m.table), partnerField) +
                QLatin1String(m.only),
            {auditNum});
        if (!name.isEmpty())
            q += SqlQuery(QStringLiteral(" and P.MC=?"), {name});
        q += period(QStringLiteral("Z.RQ"), {}, to, true);
        if (!name.isEmpty())
            continue;
        q += SqlQuery(
            QStringLiteral(" union all select null as BH, null as MC, %1 from %2 Z where Z.uFlag=?")
                    .arg(columns, QLatin1String(m.table)) +
                QLatin1String(m.only) +
                QStringLiteral(" and (Z.%1 is null or Z.%1 in (select distinct %1 from %2 where %1 not in"
                               " (select ID from %3)))")
                    .arg(partnerField, QLatin1String(m.table), partnerTable),
            {auditNum});
        q += period(QStringLiteral("Z.RQ"), {}, to, true);
    }
    return q + QStringLiteral(" order by BH, RQ, DH");
}

} // namespace

SqlQuery ReceivableLedgerQuery(qint64 customerId, const QDate &from, const QDate &to, int auditNum)
{
    return movements(receivables(),
                     QStringLiteral("'%1' as LX, Z.RQ, Z.ID as ZBID, Z.DJBH, Z.KHID, %2 as JEA, %3 as JEB,"
                                    " %4 as JYJE"),
                     QStringLiteral("KHID"), customerId, from, to, auditNum, true);
}

SqlQuery PayableLedgerQuery(qint64 supplierId, const QDate &from, const QDate &to, int auditNum)
{
    return movements(payables(),
                     QStringLiteral("'%1' as LX, Z.RQ, Z.ID, Z.ID as ZBID, Z.DJBH, Z.GYSID, Z.JE, %2 as JEA,"
                                    " %3 as JEB, %4 as JYJE"),
                     QStringLiteral("GYSID"), supplierId, from, to, auditNum, true);
}

SqlQuery CashLedgerQuery(qint64 accountId, const QDate &from, const QDate &to, int auditNum)
{
    const char *total = "nz(Z.JE,0)";
    SqlQuery q = movements(
        {{"采购收货", "CGSHZB", "0.0", "nz(Z.XFJE,0)", total, " and nz(Z.XFJE,0)<>0"},
         {"采购付款", "CGFKZB", "0.0", "nz(Z.FKJE,0)", total},
         {"采购退货", "CGTHZB", "0.0", "-nz(Z.XFJE,0)", total, " and nz(Z.XFJE,0)<>0"},
         {"销售出库", "XSKDZB", "nz(Z.XSJE,0)", "0.0", total, " and nz(Z.XSJE,0)<>0"},
         {"销售收款", "XSSKZB", "nz(Z.FKJE,0)", "0.0", total},
         {"销售退货", "XSTHZB", "-nz(Z.XSJE,0)", "0.0", total, " and nz(Z.XSJE,0)<>0"},
         {"费用开支", "FYKZZB", "0.0", "nz(Z.JE,0)", total},
         {"其它收入", "QTSRZB", "nz(Z.JE,0)", "0.0", total}},
        QStringLiteral("'%1' as LX, Z.ZHID, Z.SFKFSID, Z.RQ, Z.ID, Z.DJBH, %2 as JEA, %3 as JEB, %4 as JYJE"),
        QStringLiteral("ZHID"), accountId, from, to, auditNum, false);
    // Transfers between accounts are no documents: they count as soon as they are written.
    for (const auto &[kind, account, in, out] : {std::tuple{"帐户转入", "ZRZHID", "nz(Z.JE,0)", "0.0"},
                                                 std::tuple{"帐户转出", "ZCZHID", "0.0", "nz(Z.JE,0)"}}) {
        q +=
            QStringLiteral(" union all select '%1' as LX, Z.%2 as ZHID, 0 as SFKFSID, Z.RQ, Z.ID, '' as DJBH,"
                           " %3 as JEA, %4 as JEB, nz(Z.JE,0) as JYJE from YHCKQK Z where 1=1")
                .arg(QString::fromUtf8(kind), QLatin1String(account), QLatin1String(in), QLatin1String(out));
        if (accountId != 0)
            q += SqlQuery(QStringLiteral(" and Z.%1=?").arg(QLatin1String(account)), {accountId});
        q += period(QStringLiteral("Z.RQ"), from, to, false);
    }
    return q;
}

SqlQuery IncomeExpenseQuery(qint64 categoryId, const QDate &from, const QDate &to, int auditNum)
{
    SqlQuery q;
    for (const auto &[kind, master, lines, jea, jeb] :
         {std::tuple{"费用开支", "FYKZZB", "FYKZ", "nz(M.JE,0)", "0.0"},
          std::tuple{"其它收入", "QTSRZB", "QTSR", "0.0", "nz(M.JE,0)"}}) {
        if (!q.text.isEmpty())
            q += QStringLiteral(" union all");
        q += SqlQuery(
            QStringLiteral(" select '%1' as LX, Z.RQ, M.ZBID, Z.DJBH, M.SRZCLBID, %4 as JEA, %5 as JEB"
                           " from %2 Z inner join %3 M on M.ZBID=Z.ID where Z.uFlag=?")
                .arg(QString::fromUtf8(kind), QLatin1String(master), QLatin1String(lines), QLatin1String(jea),
                     QLatin1String(jeb)),
            {auditNum});
        if (categoryId != 0)
            q += SqlQuery(QStringLiteral(" and M.SRZCLBID=?"), {categoryId});
        q += period(QStringLiteral("Z.RQ"), from, to, false);
    }
    return q;
}

SqlQuery PartnerLedgerSummaryQuery(const SqlQuery &ledger, const QString &partnerField,
                                   const QString &partnerTable, const QDate &from, const QString &name)
{
    // A row of a partner missing from its table still counts: the name shows empty.
    SqlQuery q(
        QStringLiteral("select S.PID as ID, P.BH, P.MC, S.JEA, S.JEB, S.JEC, S.JEA+S.JEB-S.JEC as JED from"
                       " (select L.%1 as PID, sum(iif(L.RQ is null or L.RQ<?, L.JEA-L.JEB, 0.0)) as JEA,"
                       " sum(iif(L.RQ>=?, L.JEA, 0.0)) as JEB, sum(iif(L.RQ>=?, L.JEB, 0.0)) as JEC from (")
            .arg(partnerField),
        {from, from, from});
    q += ledger;
    q += QStringLiteral(
             ") L group by L.%1) S left join %2 P on P.ID=S.PID where round(S.JEA+S.JEB-S.JEC,2)<>0")
             .arg(partnerField, partnerTable);
    if (!name.isEmpty())
        q += SqlQuery(QStringLiteral(" and P.MC=?"), {name});
    return q + QStringLiteral(" order by P.BH, S.PID");
}

SqlQuery ReceivableDetailQuery(const QString &name, const QDate &to, int auditNum)
{
    return partnerDetail(receivables(), QStringLiteral("KHID"), QStringLiteral("KH"), name, to, auditNum);
}

SqlQuery PayableDetailQuery(const QString &name, const QDate &to, int auditNum)
{
    return partnerDetail(payables(), QStringLiteral("GYSID"), QStringLiteral("GYS"), name, to, auditNum);
}

SqlQuery LedgerBalanceQuery(const SqlQuery &ledger)
{
    return QStringLiteral("select sum(round(B.JEA,2)-round(B.JEB,2)) as YE from (") + ledger +
           QStringLiteral(") B");
}

} // namespace zq::reports
