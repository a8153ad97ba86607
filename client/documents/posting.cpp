#include "client/documents/posting.h"

namespace zq::documents
{

using zq::schema::DocumentKind;
using zq::schema::Posting;
using zq::wire::BatchStep;

namespace
{

// A master column of the row, or an empty value when the kind does not feed it.
QString masterColumn(const QString &column)
{
    return column.isEmpty() ? QStringLiteral("null") : QStringLiteral("M.") + column;
}

// The stock table follows the ledger rows of one number: sign +1 after they were written,
// -1 before they are removed. Rows without item or warehouse have no stock row to follow.
BatchStep stockStep(const QString &billNo, int sign)
{
    return statementStep(
        QStringLiteral(
            "update HPKC set JCS = coalesce(JCS, 0) %1 coalesce((select sum(L.Flag * L.SL) "
            "from Inv_Itemlist L where L.DJBH = ? and L.HPID = HPKC.HPID and L.CKID = HPKC.CKID), 0) "
            "where HPID in (select L.HPID from Inv_Itemlist L where L.DJBH = ?) "
            "and CKID in (select L.CKID from Inv_Itemlist L where L.DJBH = ?)")
            .arg(sign > 0 ? QLatin1Char('+') : QLatin1Char('-')),
        {billNo, billNo, billNo});
}

} // namespace

BatchStep statementStep(const QString &text, const QVariantList &params)
{
    BatchStep s;
    s.provider = QStringLiteral("pTmp");
    s.commandText = text;
    s.params = params;
    return s;
}

BatchStep ledgerInsertStep(const DocumentKind &kind, qint64 masterId, const QString &billNo, bool issuingSide)
{
    const zq::schema::PostingColumns &c = kind.postingColumns;
    // The ledger kind: a master column where the kind keeps it (a stock count's kind, a
    // transfer's type), the kind's own name when that column is empty; else the type code.
    // Either way the expression holds exactly one parameter.
    QString ledgerKind = QStringLiteral("?");
    QString kindValue = kind.typeCode;
    if (!c.ledgerKind.isEmpty()) {
        ledgerKind = QStringLiteral("coalesce(nullif(M.%1, ''), ?)").arg(c.ledgerKind);
        kindValue = kind.kind.isEmpty() ? kind.numberingKey : kind.kind.toUpper();
    }

    QString flag = QStringLiteral("1");
    QString quantity = QStringLiteral("coalesce(D.SL, 0)");
    QString warehouse = masterColumn(c.warehouse);
    QString only;
    switch (kind.posting) {
    case Posting::Out:
        flag = QStringLiteral("-1");
        break;
    case Posting::Count:
        // A stock count posts counted minus book quantity; an adjustment its quantity as
        // entered. Lines that post nothing get no row.
        quantity = QStringLiteral("(case when %1 = 'KCTZ' then coalesce(D.SL, 0) "
                                  "else coalesce(D.SL, 0) - coalesce(D.F1, 0) end)")
                       .arg(ledgerKind);
        only = QStringLiteral(" and ") + quantity + QStringLiteral(" <> 0");
        break;
    case Posting::Transfer:
        if (issuingSide) {
            flag = QStringLiteral("-1");
            warehouse = masterColumn(c.issuingWarehouse);
        }
        break;
    case Posting::ByChangeType:
        // The change type as it is at the moment of the audit; a missing type takes stock out.
        flag = QStringLiteral("(case when exists (select 1 from QTKCBDLX T where T.ID = M.QTKCBDLXID "
                              "and T.RKL <> 0) then 1 else -1 end)");
        break;
    case Posting::In:
    case Posting::None:
        break;
    }
    const QString text =
        QStringLiteral(
            "insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CustVendID, "
            "Employee, CKID, F1) "
            "select coalesce(D.RQ, M.RQ), %1, %2, M.DJBH, D.HPID, D.HH, %3, coalesce(D.DJ, 0), "
            "%3 * coalesce(D.DJ, 0), %4, %5, %6, %7 "
            "from %8 D inner join %9 M on D.ZBID = M.ID "
            "where M.ID = ? and M.DJBH = ? and D.HPID is not null%10 order by D.HH")
            .arg(ledgerKind, flag, quantity, masterColumn(c.partner), masterColumn(c.employee), warehouse,
                 masterColumn(c.kindCode), kind.lineTable, kind.masterTable)
            .arg(only);
    // Positional parameters in the order the text uses them: the ledger kind, for a count its
    // quantity twice (SL and JE), the document, for a count its condition.
    const bool count = kind.posting == Posting::Count;
    QVariantList ordered{kindValue};
    if (count)
        ordered << kindValue << kindValue;
    ordered << masterId << billNo;
    if (count)
        ordered << kindValue;
    return statementStep(text, ordered);
}

QList<BatchStep> postingSteps(const DocumentKind &kind, qint64 masterId, const QString &billNo)
{
    QList<BatchStep> steps;
    if (!kind.posts())
        return steps;
    const DocumentKind &own = zq::schema::kindOfBillNo(kind, billNo);
    steps << ledgerInsertStep(own, masterId, billNo);
    if (own.posting == Posting::Transfer)
        steps << ledgerInsertStep(own, masterId, billNo, true);
    steps << statementStep(
        QStringLiteral("insert into HPKC (HPID, CKID, QCS, JCS) select distinct L.HPID, L.CKID, 0, 0 "
                       "from Inv_Itemlist L where L.DJBH = ? and L.HPID is not null and "
                       "L.CKID is not null and not exists (select 1 from HPKC K where "
                       "K.HPID = L.HPID and K.CKID = L.CKID)"),
        {billNo});
    steps << stockStep(billNo, +1);
    return steps;
}

QList<BatchStep> unpostingSteps(const QString &billNo)
{
    return {stockStep(billNo, -1),
            statementStep(QStringLiteral("delete from Inv_Itemlist where DJBH = ?"), {billNo})};
}

} // namespace zq::documents
