#pragma once

#include "schema/documentkinds.h"

#include <QString>

namespace zq::dataset
{
class DataSetRules;
class Field;
} // namespace zq::dataset

namespace zq::documents
{

// The calculations of document lines, as plain functions of the values.
double taxedLineAmount(double quantity, double price, double taxRatePercent); // SL * DJ * (1 + NSL/100)
double plainLineAmount(double quantity, double price);                        // SL * DJ
double adjustmentAmount(double quantity, double newPrice, double oldPrice);   // (DJ - JDJ) * SL
double openAmount(double amount, double settled);                             // JE - settled

// Shown texts of document fields.
QString documentStateText(const zq::dataset::Field &uFlag); // 0 草稿, 1 审核, else nothing
QString taxRateText(const zq::dataset::Field &nsl);         // "17%"

// The calculated field a line amount rule fills ("cJE", "aWSJE", "aWFJE"); empty for none.
QString lineAmountField(zq::schema::LineAmount rule);

// Registers the rules of every document kind (document-kind table) and of the document
// tables outside it: line amounts, tax rate and state texts, order numbers of lines taken
// from orders, the lookups a master list needs open, the reconcile dialog of sales orders.
void registerDocumentRules(zq::dataset::DataSetRules &rules);

} // namespace zq::documents
