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
// LX, ZBID, DJBH, RQ, KHID, DQMC, HPLBMC, YWY, HPID, SL1, DJ, CBDJ, NSL, JJ.
SqlQuery SalesBaseQuery(const SqlQuery &condition, int auditNum);
// Lines of audited purchase receipts and (negated, "采购退货") purchase returns:
// LX, ZBID, DJBH, RQ, GYSID, HPLBMC, YWY, HPID, SL1, DJ, NSL.
SqlQuery PurchaseBaseQuery(const SqlQuery &condition, int auditNum);
// Every ledger row (M.*) with the item's BH, PM, GG, DW. The ledger holds rows of fully
// audited documents only, so it needs no audit condition.
SqlQuery StockLedgerQuery(const SqlQuery &condition);

} // namespace zq::reports
