/*
 * Sets up the customer list on the shared master-data list form: caption, table KH, dataset name,
 * reference kind, grid columns, the query and the edit dialog's factory. The base FormCreate then
 * runs with these values.
 */
#include "client/masterdata/frmcust.h"

#include "client/masterdata/frmcustomedit.h"
#include "client/masterdata/gridcolumns.h"

namespace zq::masterdata
{

void TfrmCust::FormCreate()
{
    Caption = QStringLiteral("客户资料");
    FTableName = QStringLiteral("KH");
    DataSetName = QStringLiteral("Kh");
    ReferenceKind = QStringLiteral("CUST");
    // aDQMC and aSJJE are not columns of KH but come from the query below. aDQMC is the area's MC
    // through the join, and aSJJE is QMJE minus YXJE, so 500 owed with 200 received in advance
    // shows 300.
    Columns = {gridColumn("BH", "编号", 80),
               gridColumn("MC", "简称", 120),
               gridColumn("QC", "全称", 200),
               gridColumn("aDQMC", "所属地区", 80),
               gridColumn("LXR", "联系人", 70),
               gridColumn("DH", "电话", 100),
               gridColumn("CZ", "传真", 100),
               gridColumn("DZ", "地址", 200),
               gridColumn("YB", "邮编", 60),
               gridColumn("WZ", "网址", 140),
               gridColumn("DY", "电子邮箱", 140),
               gridColumn("KHYH", "开户银行", 120, false),
               gridColumn("YHZH", "银行帐号", 120, false),
               gridColumn("NSH", "纳税号", 120, false),
               gridColumn("QCJE", "期初应收款", 90, false),
               gridColumn("YXJE", "预收金额", 90, false),
               gridColumn("QMJE", "应收金额", 90, false),
               gridColumn("aSJJE", "实际欠款", 90, false),
               gridColumn("XYED", "信用额度", 90, false),
               gridColumn("ZT", "非使用中", 60, false),
               gridColumn("BZ", "备注", 120, false)};
    // Customers whose area is gone are still listed (outer join); those no longer used are not.
    CommandText = QStringLiteral(
        "select K.*, D.MC as aDQMC, K.QMJE-K.YXJE as aSJJE from KH K left join DQ D on K.DQID=D.ID "
        "where (K.ZT is null or K.ZT = 0) order by K.BH");
    // Each call of the factory makes a new TfrmCustomEdit, owned by the caller through the
    // unique_ptr.
    EditDialog = [] { return std::make_unique<TfrmCustomEdit>(); };
    // The base runs last, once every setting above is assigned.
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
