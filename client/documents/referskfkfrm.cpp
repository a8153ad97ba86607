/*
 * Builds the settlement reference of receipts and payments on top of the reference dialog. The
 * constructor fixes the sales or purchase side from the mode. SourceQuery lists the audited out
 * documents and returns whose total is not yet covered by cash plus allocations. LineQuery reads
 * the document numbers back from the filled documents dataset, so it only gives lines once the
 * documents are listed. CopyLines turns each marked document into one target line, and execute
 * runs the whole thing modally for a receipt or payment window.
 */
#include "client/documents/referskfkfrm.h"

#include "client/data/global.h"
#include "client/data/systemfunctionright.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/cursorguard.h"

#include <QSet>

namespace zq::documents
{

using zq::dataset::ClientDataSet;

TReferSkFkFrm::TReferSkFkFrm(const QString &mode)
{
    // Any mode other than the exact sales text falls back to purchase, so an empty or unknown mode
    // gives the purchase side.
    FMode = mode == kSales ? kSales : kPurchase;
    // A non-empty caption, so the title is the mode text rather than one derived from the source
    // master table.
    Caption = FMode;
    // These masters keep their handler in YWY; SourceQuery selects it under the name JSR.
    HandlerField = QStringLiteral("YWY");
    if (sales())
        setSides(QStringLiteral("XSKDZB"), QStringLiteral("XSKD"), QStringLiteral("XSSK"), true);
    else
        setSides(QStringLiteral("CGSHZB"), QStringLiteral("CGSH"), QStringLiteral("CGFK"), false);
}

QString TReferSkFkFrm::SourceQuery(QVariantList &params) const
{
    // The amount settled of a document is never stored on it: its cash at the time of the
    // document plus the allocations of every receipt (payment) line naming it. Lines name the
    // document by ID and number, since a return and a receipt may share an ID.
    const QString out = sales() ? QStringLiteral("XSKDZB") : QStringLiteral("CGSHZB");
    // The return masters of the same side, listed after the out documents.
    const QString back = sales() ? QStringLiteral("XSTHZB") : QStringLiteral("CGTHZB");
    const QString cash = sales() ? QStringLiteral("XSJE") : QStringLiteral("XFJE");
    const QString settleLines = sales() ? QStringLiteral("XSSK") : QStringLiteral("CGFK");
    const QString settleMasters = sales() ? QStringLiteral("XSSKZB") : QStringLiteral("CGFKZB");
    // The left join finds no allocation row for a document never settled, so a null sum counts as
    // 0.
    const QString allocated = QStringLiteral("iif(isnull(P.FKJE),0,P.FKJE)");
    const QString cashOf = QStringLiteral("iif(isnull(Z.%1),0,Z.%1)").arg(cash);
    const QString jeOf = QStringLiteral("iif(isnull(Z.JE),0,Z.JE)");
    // Empty when every partner is meant, which adds no partner filter below.
    const QList<qint64> partners = selectedIds(partnerIds, partnerNames);
    // Builds one half of the union and appends that half's parameters in the order of its
    // placeholders, so each call must be made in the order the halves are joined.
    auto part = [&](const QString &table, bool isReturn) {
        // For a return, JE and the cash part of YJE are negated, so a return of 100 shows JE -100
        // beside sales of positive totals; the allocated sum is added as stored.
        QString sql =
            QStringLiteral("select Z.ID, Z.DJBH, Z.RQ, %1 as JE, %2 as YJE, Z.%3 as JSR "
                           "from %4 Z left join (select L.DDID, L.SRCNO, sum(L.FKJE) as FKJE "
                           "from %5 L inner join %6 M on L.ZBID=M.ID group by L.DDID, L.SRCNO) P "
                           "on (P.DDID=Z.ID and P.SRCNO=Z.DJBH) "
                           "where Z.uFlag = ? and Z.RQ between ? and ?")
                .arg(isReturn ? QStringLiteral("-") + jeOf : jeOf,
                     (isReturn ? QStringLiteral("-") : QString()) + cashOf + QStringLiteral("+") + allocated,
                     HandlerField, table, settleLines, settleMasters);
        // The audit flag and the two dates as yyyy-MM-dd text fill the first three placeholders;
        // partner ids follow.
        params << zq::session::SystemRights().fAuditNum << dateFrom.toString(QStringLiteral("yyyy-MM-dd"))
               << dateTo.toString(QStringLiteral("yyyy-MM-dd"));
        if (!partners.isEmpty()) {
            QStringList marks;
            for (qint64 id : partners) {
                marks << QStringLiteral("?");
                params << id;
            }
            // One placeholder per id: "(3,7)" gives "in (?,?)" with 3 and 7 appended as numbers.
            sql += QStringLiteral(" and Z.%1 in (%2)").arg(PartnerField, marks.join(QLatin1Char(',')));
        }
        // Keeps only documents still open to 2 decimals: a sale of 100 with 30 cash stays while
        // allocations are 69.99, and drops out at 70. Returns compare absolute values so their
        // signs do not matter.
        if (isReturn)
            sql += QStringLiteral(" and round(abs(%1)-abs(%2),2) > round(abs(%3),2)")
                       .arg(jeOf, cashOf, allocated);
        else
            sql += QStringLiteral(" and round(%1-%2,2) > round(%3,2)").arg(jeOf, cashOf, allocated);
        return sql;
    };
    // The out half is built first so its parameters precede those of the returns half, matching
    // the placeholders of the joined text.
    const QString first = part(out, false);
    const QString second = part(back, true);
    // Sorts both halves together by date, then document number.
    return first + QStringLiteral(" union all ") + second + QStringLiteral(" order by 3, 2");
}

// The ids are ignored: lines are picked by the numbers of every listed document, since an out
// document and a return may share an ID.
QString TReferSkFkFrm::LineQuery(const QString &, QVariantList &params) const
{
    // The lines of the listed documents, by their numbers (shown for information only).
    QStringList marks;
    const ClientDataSet &docs = *m_documents;
    const int billNo = docs.fieldByName(QStringLiteral("DJBH")).index();
    for (int row = 0; row < docs.recordCount(); ++row) {
        marks << QStringLiteral("?");
        params << docs.valueAt(row, billNo).toString();
    }
    // With no documents listed, one placeholder and one value keep the "in (...)" list non-empty.
    if (marks.isEmpty()) {
        marks << QStringLiteral("?");
        params << QStringLiteral("0000");
    }
    const QString out = sales() ? QStringLiteral("XSKD") : QStringLiteral("CGSH");
    const QString back = sales() ? QStringLiteral("XSTH") : QStringLiteral("CGTH");
    const QString in = marks.join(QLatin1Char(','));
    auto part = [&](const QString &table) {
        return QStringLiteral("select D.ZBID, D.HH, Z.DJBH as aDJBH, H.BH as aBH, H.PM as aPM, H.GG as aGG, "
                              "H.DW as aDW, D.DJ, 0 as aYYSL, D.SL "
                              "from (%1 D inner join %2 Z on D.ZBID=Z.ID) left join HP H on D.HPID=H.ID "
                              "where Z.DJBH in (%3)")
            .arg(table, table + QStringLiteral("ZB"), in);
    };
    // The numbers go in once per part.
    const QVariantList numbers = params;
    // The whole list as it stands is appended once more, so numbers A, B become A, B, A, B for the
    // two "in" lists.
    params << numbers;
    return part(out) + QStringLiteral(" union all ") + part(back) + QStringLiteral(" order by 3, 2");
}

void TReferSkFkFrm::CopyLines()
{
    // Without a target or an open document list there is nothing to copy.
    if (!FTargetDataSet || !m_documents->isActive())
        return;
    zq::widgets::CursorGuard hourglass;
    ClientDataSet &target = *FTargetDataSet;
    ClientDataSet &docs = *m_documents;
    const QString settled = sales() ? QStringLiteral("YSJE") : QStringLiteral("YFJE");
    // Posts a pending edit so its SRCNO is among the numbers read below.
    target.checkBrowseMode();
    // A document already among the lines is not taken twice: two lines with the same snapshot
    // of what is open would each take all of it.
    QSet<QString> present;
    const int targetNo = target.fieldByName(QStringLiteral("SRCNO")).index();
    for (int row = 0; row < target.recordCount(); ++row)
        present.insert(target.valueAt(row, targetNo).toString().trimmed());
    // Walks the documents in list order, moving their current record; the lines dataset is not
    // used.
    for (docs.first(); !docs.eof(); docs.next()) {
        const QString billNo = docs.fieldByName(QStringLiteral("DJBH")).asString();
        // Numbers are compared trimmed on both sides, so padding in stored numbers does not let a
        // document in twice.
        if (!m_marked.contains(billNo) || present.contains(billNo.trimmed()))
            continue;
        target.checkBrowseMode();
        target.append();
        target.fieldByName(QStringLiteral("DDID"))
            .setValue(docs.fieldByName(QStringLiteral("ID")).asInteger());
        target.fieldByName(QStringLiteral("SRCBillNo")).setAsString(billNo);
        target.fieldByName(QStringLiteral("SRCRQ")).setValue(docs.fieldByName(QStringLiteral("RQ")).value());
        // JE is already negated for returns by SourceQuery.
        target.fieldByName(QStringLiteral("JE")).setValue(docs.fieldByName(QStringLiteral("JE")).asFloat());
        // YJE, the amount settled so far, goes to YSJE on the sales side and YFJE on the purchase
        // side.
        target.fieldByName(settled).setValue(docs.fieldByName(QStringLiteral("YJE")).asFloat());
        target.fieldByName(QStringLiteral("SRCNO")).setAsString(billNo);
    }
    // Posts the last appended line; the target is never saved here.
    target.checkBrowseMode();
    m_lines->close();
}

bool TReferSkFkFrm::execute(const QString &mode, zq::dataset::ClientDataSet &targetLines, qint64 partnerId,
                            const QString &partnerName, QWidget *parent)
{
    // The part is declared before the view, which holds a reference to it, so it outlives the
    // view.
    TReferSkFkFrm part(mode);
    part.FTargetDataSet = &targetLines;
    part.presetPartner(partnerId, partnerName);
    ReferBaseView view(part, parent);
    return view.exec() == QDialog::Accepted;
}

} // namespace zq::documents
