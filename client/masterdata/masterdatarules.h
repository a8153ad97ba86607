#pragma once

#include <QString>

namespace zq::dataset
{
class DataSetRules;
class Field;
} // namespace zq::dataset

namespace zq::masterdata
{

// Shown texts of coded master-data fields (empty for a null or unknown value).
QString itemAttributeText(const zq::dataset::Field &f); // 1 库存商品 … 5 折扣
QString accountKindText(const zq::dataset::Field &f);   // 银行存款类 / 现金类
QString incomeKindText(const zq::dataset::Field &f);    // 收入类 / 支出类
QString stockKindText(const zq::dataset::Field &f);     // 入库类 / 出库类
QString returnFlagText(const zq::dataset::Field &f);    // 需要 / 不需要

// The departments the user may see (the session's department scope): the query of their rows
// (with ParentName) and the condition list of their IDs for an "in (...)". Without a session,
// the scope the shared department dataset carries, or every department.
QString visibleDepartmentsSql();
QString visibleDepartmentIds();

// Registers the rules of the master-data datasets: coded texts, the accounts the payment
// methods and bank transfers need open, the reconcile dialog of warehouses.
void registerMasterDataRules(zq::dataset::DataSetRules &rules);

} // namespace zq::masterdata
