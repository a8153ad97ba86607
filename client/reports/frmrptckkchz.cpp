/*
 * Builds the stock ledger summary. All ledger rows up to the end date are summed per item. The
 * start date splits them into the opening balance and what was received and issued within the
 * period, and the closing balance is the sum of all of them. Items whose four quantities all round
 * to zero are left out.
 */
#include "client/reports/frmrptckkchz.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRPTCkkcHz::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbCkkcHz");
    s.className = QStringLiteral("TFrmRPTCkkcHz");
    s.caption = QStringLiteral("库存总帐");
    s.filters = {QStringLiteral("CombItemType"), QStringLiteral("CombItem"),
                 QStringLiteral("RzButtonEdit_Stock")};
    s.columns = {
        gridColumn("BH", "货品编号", 90),   gridColumn("PM", "品名", 140),
        gridColumn("GG", "规格", 90),       gridColumn("DW", "单位", 50),
        gridColumn("SLA", "期初|数量", 80), gridColumn("JEA", "期初|金额", 95),
        gridColumn("SLB", "收入|数量", 80), gridColumn("JEB", "收入|金额", 95),
        gridColumn("SLC", "发出|数量", 80), gridColumn("JEC", "发出|金额", 95),
        gridColumn("SLD", "期末|数量", 80), gridColumn("JED", "期末|金额", 95),
    };
    s.chart.groupField = QStringLiteral("PM");
    s.chart.amountFields = {QStringLiteral("JED"), QStringLiteral("SLD"), QStringLiteral("JEB"),
                            QStringLiteral("JEC")};
    return s;
}

TFrmRPTCkkcHz::TFrmRPTCkkcHz() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRPTCkkcHz::BuildQuery()
{
    // All ledger rows up to the end date; the start date splits them into opening and movement.
    const QVariant s = FromDate;
    // Flag is 1 on received rows and -1 on issued ones, as the SLB and SLC sums show, so SL*Flag
    // is a signed quantity. For example, 10 received before the start and 3 issued after it give
    // SLA 10, SLB 0, SLC 3 and SLD 7. Amounts use each row's own price DJ. The one start date
    // fills all six ? in order.
    SqlQuery sums(
        QStringLiteral(
            " select M.HPID,"
            " sum(iif(M.RQ<?, M.SL*M.Flag, 0)) as SLA, sum(iif(M.RQ<?, M.SL*M.DJ*M.Flag, 0)) as JEA,"
            " sum(iif(M.RQ>=? and M.Flag=1, M.SL, 0)) as SLB,"
            " sum(iif(M.RQ>=? and M.Flag=1, M.SL*M.DJ, 0)) as JEB,"
            " sum(iif(M.RQ>=? and M.Flag=-1, M.SL, 0)) as SLC,"
            " sum(iif(M.RQ>=? and M.Flag=-1, M.SL*M.DJ, 0)) as JEC,"
            " sum(M.SL*M.Flag) as SLD, sum(M.SL*M.DJ*M.Flag) as JED from ("),
        {s, s, s, s, s, s});
    // false adds no start date, so rows before the period reach the opening columns.
    sums += StockLedgerQuery(BuildFilterCondition(false));
    sums += QStringLiteral(") M group by M.HPID");
    // round(...,6) keeps a float residue from keeping an item whose quantities net to zero.
    // Amounts alone never keep an item.
    return SqlQuery(QStringLiteral("select H.BH, H.PM, H.GG, H.DW, S.SLA, S.JEA, S.SLB, S.JEB, S.SLC, S.JEC,"
                                   " S.SLD, S.JED from HP H inner join (")) +
           sums +
           QStringLiteral(
               ") S on S.HPID=H.ID where round(S.SLA,6)<>0 or round(S.SLB,6)<>0 or round(S.SLC,6)<>0"
               " or round(S.SLD,6)<>0 order by H.PM, H.BH");
}

} // namespace zq::reports
