/*
 * Lists each stock ledger row of the period. A CASE expression built from the ledger kinds' table
 * gives each row's kind caption. The row's flag splits its quantity and amount into received or
 * issued columns. A double click opens the document behind the row.
 */
#include "client/reports/frmrptckmx.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"
#include "schema/documentkinds.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRPTCkMx::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbCkkcMx");
    s.className = QStringLiteral("TFrmRPTCkMx");
    s.caption = QStringLiteral("库存明细表");
    s.filters = {QStringLiteral("RzButtonEdit_Stock"), QStringLiteral("CombItemType"),
                 QStringLiteral("CombItem")};
    s.columns = {gridColumn("ZBID", "单号", 110),    gridColumn("RQ", "开单日期", 85),
                 gridColumn("PM", "品名", 140),      gridColumn("GG", "规格", 90),
                 gridColumn("DW", "单位", 50),       gridColumn("KCLX", "单据类型", 80),
                 gridColumn("DJ", "价格", 80),       gridColumn("SLA", "收入|数量", 80),
                 gridColumn("JEA", "收入|金额", 95), gridColumn("SLB", "发出|数量", 80),
                 gridColumn("JEB", "发出|金额", 95), gridColumn("DJBH", "DJBH", 0, false)};
    return s;
}

TFrmRPTCkMx::TFrmRPTCkMx() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRPTCkMx::BuildQuery()
{
    // The kind's caption comes from the ledger kinds' table; an unknown kind shows empty.
    SqlQuery kind(QStringLiteral("case M.BillType"));
    // Each kind adds one "when ? then ?" pair with its code and caption as parameters, so no
    // caption text is written into the SQL itself.
    for (const zq::schema::LedgerKind &k : zq::schema::ledgerKinds())
        kind += SqlQuery(QStringLiteral(" when ? then ?"), {k.code, k.caption});
    kind += QStringLiteral(" else '' end as KCLX");
    // The bill number is selected twice: as ZBID, which the grid shows as "单号" and the drill-down
    // reads, and as DJBH, a hidden column.
    return SqlQuery(QStringLiteral("select M.DJBH as ZBID, M.RQ, M.DJBH, M.DJ, M.PM, M.GG, M.DW, ")) + kind +
           QStringLiteral(", iif(M.Flag=1, M.SL, 0) as SLA, iif(M.Flag=1, M.JE, 0) as JEA,"
                          " iif(M.Flag=-1, M.SL, 0) as SLB, iif(M.Flag=-1, M.JE, 0) as JEB from (") +
           StockLedgerQuery(BuildFilterCondition(true)) +
           QStringLiteral(") M order by M.PM, M.GG, M.RQ, M.DJBH, M.HH");
}

void TFrmRPTCkMx::DbClick(int row)
{
    // The number carries the document's ID from its first digit on.
    OpenRowDocument(row, QStringLiteral("KCLX"), QStringLiteral("ZBID"), true);
}

} // namespace zq::reports
