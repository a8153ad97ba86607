#pragma once

#include <QDate>
#include <QStringList>

namespace zq::schema
{

// Two months of purchasing for the demo company (the month before today's and today's month
// up to today): orders fully, partly and not yet received and one stopped, receipts taken
// from orders and bought directly, returns, a few payments, each in draft or audited. The
// audited receipts and returns have their ledger rows, the stock table follows the ledger,
// and the monthly number counters continue after the demo's numbers. Runs after the
// reference data, whose suppliers, items, warehouses and accounts it uses.
void appendDemoPurchaseDocuments(QStringList &out, const QDate &today);

// A quarter (the two months before today's and today's month up to today) of the rest of the
// business: sales orders, deliveries, returns and receipts settling them; material issues of
// the three kinds, material returns, product receipts of the three kinds, stock counts and
// adjustments, transfers, other stock changes; expenses, other income and bank records. Most
// are audited, some drafts; the audited ones of the posting kinds have their ledger rows (from
// the posting table of the document kinds), stock counts their book quantities, and the stock
// table follows the whole ledger. Runs after the purchasing, whose receipts it counts.
void appendDemoQuarterDocuments(QStringList &out, const QDate &today);

} // namespace zq::schema
