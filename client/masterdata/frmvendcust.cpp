/*
 * Configures the supplier list on table GYS. It has eighteen columns, nine hidden at first, and a
 * query limited to suppliers whose ZT is null or 0. The supplier dialog handles adding, and
 * references are checked under the kind PUR.
 */
#include "client/masterdata/frmvendcust.h"

#include "client/masterdata/frmvendcustedit.h"
#include "client/masterdata/gridcolumns.h"

namespace zq::masterdata
{

void TfrmVendCust::FormCreate()
{
    Caption = QStringLiteral("供应商资料");
    FTableName = QStringLiteral("GYS");
    DataSetName = QStringLiteral("Gys");
    ReferenceKind = QStringLiteral("PUR");
    // aSJJE is not stored in GYS: the query computes it as QMJE minus YXJE, e.g. 应付 800 with 预付
    // 300 shows 实际欠款 500.
    Columns = {gridColumn("BH", "编号", 80),
               gridColumn("MC", "简称", 120),
               gridColumn("QC", "全称", 200),
               gridColumn("LXR", "联系人", 70),
               gridColumn("DH", "电话", 100),
               gridColumn("CZ", "传真", 100),
               gridColumn("DZ", "地址", 200),
               gridColumn("YB", "邮编", 60),
               gridColumn("DY", "电子邮箱", 140),
               gridColumn("KHYH", "开户银行", 120, false),
               gridColumn("YHZH", "银行帐号", 120, false),
               gridColumn("NSH", "纳税号", 120, false),
               gridColumn("QCJE", "期初应付款", 90, false),
               gridColumn("YXJE", "预付金额", 90, false),
               gridColumn("QMJE", "应付金额", 90, false),
               gridColumn("aSJJE", "实际欠款", 90, false),
               gridColumn("ZT", "非使用中", 60, false),
               gridColumn("BZ", "备注", 120, false)};
    // Only the suppliers in use.
    CommandText = QStringLiteral("select G.*, G.QMJE-G.YXJE as aSJJE from GYS G "
                                 "where (G.ZT is null or G.ZT = 0) order by G.BH");
    EditDialog = [] { return std::make_unique<TfrmVendCustEdit>(); };
    // The base FormCreate runs last, once every setting above is in place.
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
