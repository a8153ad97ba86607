// Production planning, employee records, payroll, option lists, and the tables that only the
// server's providers serve.

#include "schema/tables_builder.h"

namespace zq::schema::detail
{

namespace
{

// The three plan masters share this column list. Like SC_BOMZB, and unlike the order and
// processing masters, it has no BillType column.
const char *kPlanMaster =
    "ID i; DJBH t14 单号; RQ d 开单日期; JHRQ dt 计划日期; JSR t8 经手人; JE f 金额; BZ t40 备注;"
    "CZY t8 操作员; uFlag i 审核; SrcBillNo t20; ManualBillNo t20; S1 t50; S2 t50; F1 f; F2 f";

// Production lines use one layout. Unlike the trade lines it has no warehouse or tax column, and
// SRCNO comes before DJBH.
const char *kProductionDetail =
    "ZBID i; HH i 序号; RQ d 日期; HPID i 货品; SL f 数量; DJ f 价格; SRCNO t20 引用单据; SRCSEQ i;"
    "refSL i; DJBH t14 单号; S1 t50; S2 t50; F1 f; F2 f";

// The retype string uses the same "NAME type comment;" form as the column lists. For example, "RQ
// dt 日期" changes the line date from d to dt.
std::vector<ColumnDef> productionDetail(const char *retype = "")
{
    std::vector<ColumnDef> cols = parseColumns(kProductionDetail);
    retypeColumns(cols, retype);
    return cols;
}

} // namespace

// Plan masters above the master tables are built straight from the shared list, with nothing
// removed or added.
void addProductionTables(std::vector<TableDef> &t)
{
    const QStringList id{QStringLiteral("ID")};

    // ---- Production documents ----
    for (const char *name : {"SC_SCJHZB", "SC_WLXQJHZB", "SC_CGJHZB"})
        t.push_back(documentMaster(name, parseColumns(kPlanMaster)));
    // The production order master stores RQ as dt and adds a workshop (CJID), start and finish
    // dates with their flags, and a batch number.
    t.push_back(documentMaster(
        "SC_ProduceOrderZB",
        parseColumns("ID i; DJBH t14 单号; RQ dt 开单日期; JHRQ dt 计划日期; JSR t8 生产工人;"
                     "CJID i 生产车间; JE f 金额; BZ t100 备注; CZY t8 操作员; uFlag i 是否审核;"
                     "BeginDate dt 开工日期; EndDate dt 完工日期; BeginFlag b 已开工;"
                     "EndFlag b 已完工; BachNo t20 批号; BillType t20; SrcBillNo t20;"
                     "ManualBillNo t20; S1 t50; S2 t50; F1 f; F2 f")));
    // GYSID names the processing unit here, EndDate is the delivery date and EndFlag marks
    // delivery.
    t.push_back(documentMaster(
        "SC_WtjgZB", parseColumns("ID i; DJBH t14 单号; RQ dt 开单日期; JSR t8 经手人; GYSID i 加工单位;"
                                  "JE f 金额; BZ t100 备注; CZY t8 操作员; uFlag i 审核; EndDate dt 交货日期;"
                                  "EndFlag b 已交货; BachNo t20 批号; BillType t20; SrcBillNo t20;"
                                  "ManualBillNo t20; S1 t50; S2 t50; F1 f; F2 f")));
    // The BOM master holds the product (HPID) and its quantity itself. Its lines list the
    // materials.
    t.push_back(documentMaster(
        "SC_BOMZB", parseColumns("ID i; DJBH t14 单号; RQ dt 日期; HPID i 产品; SL f 数量; RATE_CC f; GS f;"
                                 "BZ t100 备注; CZY t8 操作员; uFlag i 审核; SrcBillNo t20; ManualBillNo t20;"
                                 "S1 t50; S2 t50; F1 f; F2 f")));
    // The three plan line tables take the production layout unchanged.
    t.push_back(documentLines("SC_SCJH", productionDetail()));
    t.push_back(documentLines("SC_WLXQJH", productionDetail()));
    t.push_back(documentLines("SC_CGJH", productionDetail()));
    // Besides the date, refSL changes from integer to float here, so a referenced quantity can
    // hold fractions.
    t.push_back(documentLines("SC_ProduceOrder", productionDetail("RQ dt 日期; refSL f")));
    // Only the date changes, to dt.
    t.push_back(documentLines("SC_Wtjg", productionDetail("RQ dt 日期")));
    // BOM lines have their own layout. PARENTID is the product and HPID the material, with a loss
    // rate and no price or SRCNO/SRCSEQ source columns.
    t.push_back(documentLines(
        "SC_BOM", parseColumns("ZBID i; HH i 序号; RQ dt 日期; PARENTID i 产品; HPID i 物料; SL f 数量;"
                               "RATE_SH f 损耗率; BZ t50 备注; refSL i; DJBH t14 单号; S1 t50; S2 t50;"
                               "F1 f; F2 f")));

    // ---- Employee records ----
    t.push_back(makeTable(
        "Rs_Contract",
        "ID i; F_empID i; F_code t50 员工编号; F_name t50 员工姓名; F_dept t50 部门; F_HTcode t50 合同编号;"
        "F_HTname t50 合同名称; F_HTtype t50 合同类型; F_YFamount t50; F_HTstatus t50 合同状态;"
        "F_PZemp t50 批准人员; F_HTdate dt 签订日期; F_beginDate dt 合同开始日期; F_endDate dt 合同结束日期;"
        "F_editDate dt; F_Memo1 m 合同主要内容; F_Memo2 m 备注; F_FilePath t255 文件目录位置;"
        "F_useFlag b 当前合同失效",
        id, {plainIndex({"F_empID"})}));
    // Like Rs_Contract, each employee record table indexes F_empID and copies the employee's code,
    // name and department as text.
    t.push_back(makeTable(
        "Rs_PX",
        "ID i; F_empID i; F_EmpCode t50 员工编号; F_EmpName t50 员工姓名; F_EmpDept t255 部门;"
        "F_fromDate dt 开始日期; F_toDate dt 结束日期; F_name t100 培训机构; F_address t255 培训地点;"
        "F_kecheng t255 培训项目; F_zhengshu t50 获得证书; F_mem m 详细描叙",
        id, {plainIndex({"F_empID"})}));
    t.push_back(makeTable(
        "Rs_KH",
        "ID i; F_empID i; F_KHcj i 考试成绩; F_KHdate dt 考评日期; F_code t50 员工编号; F_name t50 员工姓名;"
        "F_dept t50 部门; F_KHtype t50 考评类型; F_KHqixian t50 考评期限; F_KHdj t50 考核等级;"
        "F_PJemp t50 考评人员; F_KHtime t255; F_Memo1 m 考核评价; F_Memo2 m 备注",
        id, {plainIndex({"F_empID"})}));
    t.push_back(makeTable(
        "Rs_DD",
        "ID i; F_empID i; F_code t50 员工编号; F_name t50 员工姓名; F_OLDdept t50 原部门;"
        "F_OLDduty t50 原职务; F_OLDdaCode t50 原档案号; F_NewDept t50 新部门; F_NewDuty t50 新职务;"
        "F_DAcode t50 新档案号; F_PZemp t50 批准人员; F_DDdate dt 调动日期; F_editDate dt;"
        "F_Memo1 m 调动原因; F_Memo2 m 备注; F_useFlag b",
        id, {plainIndex({"F_empID"})}));
    t.push_back(makeTable(
        "Rs_JC",
        "ID i; F_empID i; F_code t50 员工编号; F_name t50 员工姓名; F_dept t50 部门; F_Xm t50 奖惩项目;"
        "F_Lx t50 奖惩类型; F_PZemp t50 批准人员; F_JCdate dt 奖惩日期; F_CXdate dt 撤销日期;"
        "F_Memo1 m 奖惩原因; F_Memo2 m 奖惩内容; F_Memo3 m 撤销理由",
        id, {plainIndex({"F_empID"})}));
    t.push_back(makeTable(
        "Rs_TX",
        "ID i; F_empID i; F_code t50 员工编号; F_name t50 员工姓名; F_PZemp t50 批准人员; F_dept t255 部门;"
        "F_TXdate dt 调薪日期; F_reason m 调薪理由; F_beginPrice f 调前薪资; F_endPrice f 调后薪资;"
        "F_memo1 m 备注",
        id, {plainIndex({"F_empID"})}));
    // Photos are stored as binary rows, indexed by the employee they belong to.
    t.push_back(makeTable("yg_pict",
                          "ID i; YGID i 员工; Ext t20 扩展名; pict bin 照片; V1 t40; V2 t20; V3 t50; V4 t50",
                          id, {plainIndex({"YGID"})}));

    // ---- Payroll ----
    t.push_back(makeTable("Gz_Item",
                          "ID i; HH i 顺序; F_Name t50 编码; F_function t250 项目名称; F_Gs t250 计算公式;"
                          "F1 i; F2 i; S1 t50; S2 t50; B1 b; B2 b",
                          id));
    // A month's copy of the pay items: as wide as Gz_Item, whose values it receives
    // (formulas such as "F01+F02+F03+F04+F05+F06" exceed the default width of 20).
    t.push_back(makeTable("Gz_ItemConfig",
                          "F_Year i 年份; F_Month i 月份; F_Name t50 编码; F_function t250 项目名称;"
                          "F_Gs t250 计算公式",
                          {}, {plainIndex({"F_Year", "F_Month"})}));
    // DJBH is only 12 wide here, against 14 on the document masters, and is indexed but not
    // unique. A second index covers year and month.
    t.push_back(makeTable("Gz_MonthZb",
                          "ID i; DJBH t12 单号; RQ dt 创建日期; F_Year i 年份; F_Month i 月份;"
                          "F_TableName t50 工资表名; F_CnTitle t50 标题; F_Creater t50 创建人;"
                          "F_BeginDate dt 开始日期; F_EndDate dt 结束日期; S1 t20; S2 t8; S3 t50; F1 i; F2 i;"
                          "F3 i; uFlag i 审核; BillType t20; SrcBillNo t20; ManualBillNo t20",
                          id, {plainIndex({"DJBH"}), plainIndex({"F_Year", "F_Month"})}));
    {
        // The pay lines are assembled by hand because their F columns are generated rather than
        // listed.
        std::vector<ColumnDef> cols = parseColumns("ZBID i 工资表; YGID i 员工; HH i 行号; RQ dt 日期");
        // Twenty numbered value columns are created, F01 to F20.
        for (int i = 1; i <= 20; ++i) {
            ColumnDef c;
            // The number is zero-padded to two digits: i = 7 gives "F07" and i = 20 gives "F20",
            // so the names sort in column order.
            c.name = QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
            // F01 to F03 are Float and F04 to F20 are Integer.
            c.type = i <= 3 ? FieldType::Float : FieldType::Integer;
            cols.push_back(c);
        }
        // Text columns then follow as F30 to F34, which leaves no columns F21 to F29.
        appendColumns(cols, "F30 t50 签名; F31 t50; F32 t50; F33 t50; F34 t50");
        // One line per employee and pay table, but not enforced: lines are renumbered and
        // re-pointed by change sets applied one row at a time.
        t.push_back(
            makeTable("Gz_Month", std::move(cols), {}, {plainIndex({"ZBID", "YGID"}), plainIndex({"YGID"})}));
    }
    // Work types are keyed by ID with no other index.
    t.push_back(makeTable("Gz_GZong", "ID i; F_Name t50 工种; F1 i; S1 t50", id));
    // Processes point to a work type through F_GzID, which is indexed. Their unit price F_Dj uses
    // type c.
    t.push_back(makeTable("Gz_GXu",
                          "ID i; F_Name t50 工序; F_Dw t255 单位; F_GzID i 工种; F_Dj c 单价; F1 i; S1 t255",
                          id, {plainIndex({"F_GzID"})}));
    // Piece-wage rows are indexed by employee and date together, and by process on its own.
    t.push_back(makeTable("Gz_JJGZ",
                          "ID i; F_empID i 员工; F_GxID i 工序; F_DJ f 单价; F_SL f 数量; F_JBGZ f 基本工资;"
                          "F_Memo m 备注; F_BillDate dt 日期; S1 t255; S2 t255; F1 i; F2 i",
                          id, {plainIndex({"F_empID", "F_BillDate"}), plainIndex({"F_GxID"})}));

    // ---- Option lists ----
    t.push_back(
        makeTable("Pub_Project",
                  "ItemType i 代码; TypeName t50 名称; ParentCode i 上级; ZT b; S1 t50; S2 t50; F1 f; F2 f",
                  {"ItemType"}, {plainIndex({"ParentCode"}), plainIndex({"TypeName"})}));
    // This table has no key. The (Pid, Name) index is not unique, so a list can hold the same name
    // twice.
    t.push_back(makeTable("zc_Project", "Pid i 列表; Name t 名称", {}, {plainIndex({"Pid", "Name"})}));
}

// Each of the thirty listed tables is given just an ID column, which is also its key.
void addProviderOnlyTables(std::vector<TableDef> &t)
{
    // No window reads or writes these tables; their providers open "select * from <table>".
    // A row key is all they need for that.
    for (const char *name : {"zc_item",      "zc_bg",       "zc_ql",
                             "zc_jc",        "zc_zy",       "zc_wx",
                             "zc_gh",        "zc_ItemType", "zc_ProjectPlanning_1",
                             "Wy_xiaoqu",    "Wy_ZHTS",     "Wy_ClientRoom",
                             "Wy_PublicSet", "Wy_CarPos",   "Wy_Goods",
                             "Wy_CltCarPos", "Wy_CltFyRec", "Wy_CltFkRec",
                             "Wy_ZHBX",      "Wy_ZHBXzb",   "Wy_SBWX",
                             "Wy_SBWXzb",    "Wy_Project",  "Oa_Leave",
                             "Oa_Overtime",  "Oa_House",    "Oa_Keys",
                             "Oa_Linkman",   "Oa_Visit",    "Oa_Pass"})
        t.push_back(makeTable(name, "ID i", {QStringLiteral("ID")}));
}

} // namespace zq::schema::detail
