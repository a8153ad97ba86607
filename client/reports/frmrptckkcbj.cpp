#include "client/reports/frmrptckkcbj.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRPTCkkcBj::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbCkbj");
    s.className = QStringLiteral("TFrmRPTCkkcBj");
    s.caption = QStringLiteral("库存报警明细表");
    s.filters = {QStringLiteral("CombItem")};
    s.columns = {gridColumn("BH", "货品编号", 90), gridColumn("PM", "品名", 150),
                 gridColumn("GG", "规格", 90),     gridColumn("DW", "单位", 50),
                 gridColumn("XX", "最高库存", 80), gridColumn("Qty", "现在库存", 80),
                 gridColumn("SX", "最低库存", 80)};
    return s;
}

TFrmRPTCkkcBj::TFrmRPTCkkcBj() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRPTCkkcBj::BuildQuery()
{
    // Stock over every warehouse and date; the dates shown take no part. A maximum of 0 means
    // the item has none (else every item in stock without one would be reported).
    return SqlQuery(QStringLiteral("select H.BH, H.PM, H.GG, H.DW, H.XX, S.Qty, H.SX from"
                                   " (select M.HPID, round(sum(M.SL*M.Flag),6) as Qty from (")) +
           StockLedgerQuery(ControlsCondition()) +
           QStringLiteral(") M group by M.HPID) S inner join HP H on H.ID=S.HPID"
                          " where (H.XX>0 and S.Qty>H.XX) or S.Qty<H.SX order by H.BH, H.ID");
}

} // namespace zq::reports
