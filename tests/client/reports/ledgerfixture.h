#pragma once

#include "client/data/global.h"
#include "client/support/sessionfixture.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace zq::dataset
{
class ClientDataSet;
}

// A SysSessionTest whose ledger documents are only these (every receivable, payable, cash,
// expense and income document of the account set is removed first; audit level 1 = audited):
//
// customers 9801 LK01 "账测客户甲", 9802 LK02 "账测客户乙", 9803 LK03 "账测客户'丙"; customer
// 9899 is missing from KH. Suppliers 9801 LG01 "账测供应商甲". Accounts 9801 "账测现金"
// (opening 1,000.00), 9802 "账测银行" (opening 500.00, bank account "6222-01"). Categories 9801
// Z01 "账测差旅费", 9802 Z02 "账测利息收入".
//
//  kind        ID    number           date        partner  total   cash  settled  account
//  delivery    1001  XS2026010001     2026-01-10  甲       1000    300            现金
//  delivery    1002  XS2026000001     (undated)   甲        200      0
//  return      1003  XT2026020001     2026-02-05  甲        100     30            现金
//  receipt     1004  XK2026020002     2026-02-20  甲               480     500    银行
//  delivery    1005  XS2026030001     2026-03-05  甲        400      0   (draft)
//  delivery    1006  XS2026010002     2026-01-15  乙     250.50      0
//  receipt     1007  XK2026010003     2026-01-25  乙            250.50  250.50    现金
//  delivery    1008  XS2026020003     2026-02-10  丙         80      0
//  delivery    1009  XS2026020004     2026-02-11  9899       60      0
//  receipt     2001  CS2026010001     2026-01-08  供应商甲  500    100            银行
//  return      2002  CT2026020001     2026-02-03  供应商甲   50      0
//  payment     2003  CF2026020001     2026-02-15  供应商甲         200     200    银行
//  expense     3001  FY2026020001     2026-02-12  lines 差旅费 70 + 50             现金
//  income      3002  SR2026020001     2026-02-18  line 利息收入 45                 现金
//  expense     3003  FY2026020002     2026-02-14  line 差旅费 30 (draft)          现金
//  transfer    4001                   2026-02-25  200 from 现金 to 银行
class LedgerTest : public SysSessionTest
{
public:
    // The rows of a dataset as display texts of the given fields, in view order.
    static QList<QStringList> rowsOf(zq::dataset::ClientDataSet &ds, const QStringList &fields);

protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<zq::session::TGlobal> m_global;
};
