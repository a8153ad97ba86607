#pragma once

#include "client/reports/sqlquery.h"

namespace zq::reports
{

// The shared row sources of the reports, each defined once here. Every one gives its rows the
// alias M for the row that carries the date, K for the partner, H for the item, L for the item
// category and C for the warehouse, so one filter condition (BuildFilterCondition) fits them
// all. Partner, region, item, category and warehouse are joined LEFT: a line whose reference
// is missing is still reported (its name shows empty). Documents count only when fully audited
// (uFlag equal to the company's number of audit levels).

// Lines of audited sales deliveries and (negated quantity, kind "销售退货") sales returns:
// LX, ZBID, DJBH, RQ, KHID, DQMC, HPLBMC, YWY, HPID, HH, SL1, DJ, CBDJ, NSL, JJ.
SqlQuery SalesBaseQuery(const SqlQuery &condition, int auditNum);
// Lines of audited purchase receipts and (negated, "采购退货") purchase returns:
// LX, ZBID, DJBH, RQ, GYSID, HPLBMC, YWY, HPID, HH, SL1, DJ, NSL.
SqlQuery PurchaseBaseQuery(const SqlQuery &condition, int auditNum);
// Every ledger row (M.*) with the item's BH, PM, GG, DW. The ledger holds rows of fully
// audited documents only, so it needs no audit condition.
SqlQuery StockLedgerQuery(const SqlQuery &condition);
// Lines of audited sales orders with the quantity delivered against each: YFSL is the sum of
// the delivery lines whose SRCNO is the order's number and SRCSEQ the line's number (0 when
// none): LX ("销售订单"), ZBID, DJBH, RQ, KHID, HPID, HH, SL1 (the ordered quantity), YFSL, DJ, NSL.
SqlQuery SalesOrderQuery(const SqlQuery &condition, int auditNum);

// The money of a trade line of a base query aliased B: amount JEA = SL1 x DJ, tax JEB = amount
// x NSL / 100, total JEC = JEA + JEB. Summary reports sum the unrounded values; detail reports
// round amount and tax of each line to cents before adding them.
QString TradeAmountSums();
QString TradeAmountsRounded();

// A summary of a base query: `sums` over its rows (alias B) grouped by the key column, joined
// LEFT to the table holding the key's names (alias P on P.ID), so a group whose partner or
// item is gone is still listed with empty names. `columns` names what is shown (S.* are the
// sums, P.* the names). With `monthly`, the month-by-month sums go there too.
// The lines of a sales, purchase or order base query (alias B) with their partner (P, by the
// key column, from `partnerTable`) and item (H): LX, ZBID, RQ, DH (the number), ABH, MC (the
// partner's), BH, PM (the item's), SL, DJ, NSL, the rounded amounts, then `extra`.
SqlQuery TradeLineDetail(const SqlQuery &base, const QString &partnerKey, const QString &partnerTable,
                         const QString &extra, const QString &order);
// The same sums month by month ("yyyy-MM" in YM, by the rows' dates) for a summary's chart.
SqlQuery MonthlySums(const SqlQuery &base, const QString &sums);
SqlQuery GroupedSummary(const SqlQuery &base, const QString &key, const QString &sums, const QString &table,
                        const QString &columns, const QString &order, SqlQuery *monthly = nullptr);

} // namespace zq::reports
