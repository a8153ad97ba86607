// Users, groups, menus, permissions, company settings, counters and grid settings of an
// account database, and the account-set registry of the system database.

#include "schema/tables_builder.h"

namespace zq::schema::detail
{

TableDef registryTable()
{
    return makeTable("Act_ZQSys",
                     "CompanyCode t50; AccountNo t50 帐套编码; AccountName t50 帐套名称;"
                     "CompanyName t50 单位名称",
                     {}, {uniqueKey({"AccountNo"})});
}

void addSystemTables(std::vector<TableDef> &t)
{
    // Login codes are unique without regard to case: "sys" must not stand beside the
    // built-in administrator "SYS", whose code every permission test compares that way.
    // uPassword holds a libsodium crypto_pwhash_str text (up to 128 characters).
    IndexDef userCode = uniqueKey({"uCode"});
    userCode.noCase = true;
    t.push_back(makeTable("AppUser",
                          "ID i 用户编号; uCode t8 用户代码; uName t20 用户名称; uPassword t128 密码;"
                          "gName t20 组别",
                          {"ID"}, {userCode, plainIndex({"gName"})}));
    t.push_back(makeTable("AppUserGroup",
                          "gName t20 用户组别; gMemo t200; bmid i 所属部门; F1 i; F2 i; F3 i;"
                          "S1 t50; S2 t50; S3 t50",
                          {}, {uniqueKey({"gName"})}));
    t.push_back(
        makeTable("AppGroupDesktopClass", "gName t20 组别; cName t30 桌面类别", {}, {plainIndex({"gName"})}));
    t.push_back(makeTable("AppMenu",
                          "mName t30 名称; mCaption t50 项目; mLevel i 级别; mIndex i 序号;"
                          "mIsParent b 有子项",
                          {}, {uniqueKey({"mName"}), plainIndex({"mIndex"})}));
    t.push_back(makeTable("AppGroupMenu", "gName t; mName t", {}, {plainIndex({"gName", "mName"})}));
    t.push_back(makeTable("AppAction", "mName t; aName t", {}, {plainIndex({"mName"})}));
    t.push_back(makeTable("AppGroupAction", "gName t; mName t; aName t; fName t", {},
                          {plainIndex({"gName", "mName"})}));

    // ObjectName is wider than the default 20: window object names reach 21 characters
    // ("mnuSC_SC_ProduceOrder"). FuncItems lists every granted item code of a node
    // ("Insert,Delete,Auditing1,...,UnAudit,Print" and up to ten audit levels), far beyond 20.
    const char *funcTree = "FuncNodeNo t 节点编号; FuncNodeName t 节点名称; PrevNodeNo t 上级节点;"
                           "ObjectType t 对象类型; ObjectName t50 对象名称";
    t.push_back(makeTable("Sys_FuncTree_erp", funcTree, {}, {uniqueKey({"FuncNodeNo"})}));
    t.push_back(makeTable("Sys_FuncTree", funcTree, {}, {uniqueKey({"FuncNodeNo"})}));
    t.push_back(makeTable("Sys_FuncItem",
                          "ObjectType t 对象类型; IndexNo t 序号; FuncItemNo t 功能代码;"
                          "FuncItemName t 功能名称; PrevItemNo t 上级功能; FuncItemDesc t 功能说明",
                          {},
                          {uniqueKey({"ObjectType", "FuncItemNo"}), plainIndex({"ObjectType", "IndexNo"})}));
    t.push_back(makeTable("Sys_GroupFuncRight",
                          "CompanyCode t; UserGroupNo t; FuncNodeNo t; ObjectName t50; FuncItems t255;"
                          "RightDate t",
                          {},
                          {uniqueKey({"CompanyCode", "UserGroupNo", "FuncNodeNo"}),
                           plainIndex({"UserGroupNo", "ObjectName"})}));
    t.push_back(makeTable("Sys_UserUnFuncRight",
                          "CompanyCode t; UserNo t; FuncNodeNo t; ObjectName t50; OuterItems t255;"
                          "UnRight i; RightDate t",
                          {}, {uniqueKey({"CompanyCode", "UserNo", "FuncNodeNo"})}));

    t.push_back(makeTable("AppLog",
                          "uName t20 用户名称; cName t20 工作站名称; CZ t30 操作; RQ d 日期; SJ t5 时间", {},
                          {plainIndex({"RQ"})}));
    t.push_back(makeTable("AppSelect", "DATASET t20; FIELDNAME t20; AUTOUPDATE b; DATASELECT m; DefaultRow i",
                          {"DATASET", "FIELDNAME"}));
    // The client reads AppSort rows whole; FormCaption (form name + grid name) needs more
    // than 20 characters, SortFields keeps the saved sort as text.
    t.push_back(makeTable("AppSort", "uID i; FormCaption t100; SortFields t255", {},
                          {plainIndex({"uID", "FormCaption"})}));

    t.push_back(makeTable(
        "CompanyInfo",
        "fAccountID i; fCompanyName t50 企业名称; fLawMan t50 联系人; fAddress t50 联系地址;"
        "fWhich t50 邮政编码; fTel t50 联系电话; fPostCode t50 传真; fHomePage t200 电子信箱;"
        "fAuditNum i 多层审核; fIsOrderKC b 销售订单影响库存; fIsAutoAlarm b 库存报警;"
        "fExportModalFile t255 Excel模板文件; fExportModalRow i 表头行数; fExcelPageSetup t255 页边距;"
        "fBeginDate dt; fCurrentDate dt; fEndDate dt; fNatureMoney t50; fversion t50;"
        "fEnglishName t100; fCompanyType t50; fTaxAccout t50; fBank t50; fBankAccount t50;"
        "fDefaultPrice i; fStatus i; fIsAudit b; fIsMultiMoney b; fTaxAddRate c; fTaxRate c",
        {"fAccountID"}));
    // The counter key is a numbering key plus year and month: "SC_ProduceOrder200605" has
    // 21 characters, so the key column is wider than the default 20.
    t.push_back(makeTable("MaxBillNo", "TableName t50; MaxNo i", {"TableName"}));
    t.push_back(makeTable("TableColumns",
                          "ID ai; TableName t255; ColumnName t255; IsShow b; Width i; S1 t255; S2 t255;"
                          "Zt1 t255; Zt2 t255; F1 f; F2 f",
                          {}, {plainIndex({"TableName"})}));
    t.push_back(makeTable("ExportCompTable",
                          "Code t 字段名; Name t 标题; DataType t 数据类型; Type t 类别; ZQSystem t 系统;"
                          "OrderIndex i 顺序",
                          {}, {plainIndex({"Type", "ZQSystem", "OrderIndex"})}));
}

} // namespace zq::schema::detail
