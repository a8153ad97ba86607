#pragma once

#include <QString>

namespace zq::dataset
{
class DataSetRules;
class Field;
} // namespace zq::dataset

namespace zq::hr
{

// Piece-rate pay of one piece-work row: pieces * rate + base pay.
double pieceWage(double pieces, double rate, double basePay);
// Shown text of an employee's pay method: 1 月薪, 2 计件, else nothing.
QString payMethodText(const zq::dataset::Field &jsff);

// Registers the rules of the HR and payroll datasets: the pay method text of employees, the
// piece wage that follows pieces, rate and base pay, and the reconcile dialog of the employee
// and payroll datasets.
void registerHrRules(zq::dataset::DataSetRules &rules);

} // namespace zq::hr
