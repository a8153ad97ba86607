#pragma once

#include "client/reports/sqlquery.h"

#include <QDate>

namespace zq::reports
{

// The four account ledgers: audited documents turned into movements, an increase JEA and a
// decrease JEB per document, each defined once here and shared by the summary, detail and
// drill-down windows. A ledger is asked for one partner, account or category (its ID), or for
// all with ID 0, up to `to`, and from `from` when that date is valid. Documents count when fully
// audited (uFlag equal to the company's number of audit levels), as in every report.

// Receivables per customer: LX, RQ, ZBID, DJBH, KHID, JEA, JEB, JYJE. A delivery raises them by
// what was not received at once, a return lowers them by what was not refunded at once, a
// receipt lowers them by the amount it settles. Without a start date, undated documents count
// (they belong to every opening balance); with one, only documents dated in the period.
SqlQuery ReceivableLedgerQuery(qint64 customerId, const QDate &from, const QDate &to, int auditNum);
// Payables per supplier, the same over purchase documents: LX, RQ, ID, ZBID, DJBH, GYSID, JE,
// JEA, JEB, JYJE.
SqlQuery PayableLedgerQuery(qint64 supplierId, const QDate &from, const QDate &to, int auditNum);
// Cash and bank per account: money in JEA and out JEB of the documents paid at once, receipts,
// payments, expenses, other income and transfers between accounts: LX, ZHID, SFKFSID, RQ, ID,
// DJBH, JEA, JEB, JYJE (the document's total).
SqlQuery CashLedgerQuery(qint64 accountId, const QDate &from, const QDate &to, int auditNum);
// Expenses (JEA) and other income (JEB) per category over the document lines, between the
// dates: LX, RQ, ZBID, DJBH, SRZCLBID, JEA, JEB.
SqlQuery IncomeExpenseQuery(qint64 categoryId, const QDate &from, const QDate &to, int auditNum);

// Per partner of a ledger of every partner up to the end date (partnerField its column,
// partnerTable KH or GYS): ID, BH, MC, the opening balance JEA (rows before `from` or undated),
// the increase JEB and decrease JEC from `from` on and the closing balance JED. Partners with a
// non-zero closing balance, only the one named when a name is given; by partner number.
SqlQuery PartnerLedgerSummaryQuery(const SqlQuery &ledger, const QString &partnerField,
                                   const QString &partnerTable, const QDate &from, const QString &name);
// Every receivable (payable) movement up to the end date with the customer's (supplier's)
// number and name: BH, MC, RQ, LX, DH (number), JEA, JEB, ZBID; only the partner named when a
// name is given; by partner number, date and number, documents of a missing partner first.
SqlQuery ReceivableDetailQuery(const QString &name, const QDate &to, int auditNum);
SqlQuery PayableDetailQuery(const QString &name, const QDate &to, int auditNum);

// Σ (JEA − JEB) of a ledger query, each row rounded to two decimals: the balance it makes.
SqlQuery LedgerBalanceQuery(const SqlQuery &ledger);

} // namespace zq::reports
