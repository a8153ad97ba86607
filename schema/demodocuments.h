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

} // namespace zq::schema
