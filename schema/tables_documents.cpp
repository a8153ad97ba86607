// Document masters (…ZB) and their lines, the single-table documents and the inventory ledger.

#include "schema/tables_builder.h"

#include <algorithm>

namespace zq::schema::detail
{

namespace
{

// DJBH is 14 wide: prefix, year, month and a serial that grows a fifth digit past 9,999
// documents of one kind in a month.
const char *kMasterCommon =
    "ID i; DJBH t14 单号; RQ d 日期; JE f 总金额; BZ t40 备注; CZY t8 操作员; uFlag i 审核;"
    "JSR t20 经手人; BillType t20; SrcBillNo t20; ManualBillNo t20; S1 t50; S2 t50; F1 f; F2 f";

const char *kDetailCommon = "ZBID i; HH i 行号; RQ d 日期; HPID i 货品; SL f 数量; DJ f 单价; DJBH t14 单号;"
                            "SRCNO t20; SRCSEQ i; refSL i; S1 t50; S2 t50; F1 f; F2 f";

struct MasterSpec {
    const char *name;
    const char *extra;       // columns beyond the common ones
    bool shortForm = false;  // lacks BillType, SrcBillNo, ManualBillNo and the spare columns
    bool noJsr = false;      // lacks JSR
    const char *retype = ""; // common columns with another type or width
};

TableDef masterTable(const MasterSpec &m)
{
    std::vector<ColumnDef> cols = parseColumns(kMasterCommon);
    if (m.shortForm)
        removeColumns(cols, {"BillType", "SrcBillNo", "ManualBillNo", "S1", "S2", "F1", "F2"});
    if (m.noJsr)
        removeColumns(cols, {"JSR"});
    retypeColumns(cols, m.retype);
    appendColumns(cols, m.extra);
    return documentMaster(m.name, std::move(cols));
}

TableDef detailTable(const char *name, const char *extra, const char *retype = "")
{
    std::vector<ColumnDef> cols = parseColumns(kDetailCommon);
    retypeColumns(cols, retype);
    appendColumns(cols, extra);
    return documentLines(name, std::move(cols));
}

} // namespace

void addDocumentTables(std::vector<TableDef> &t)
{
    const MasterSpec masters[] = {
        {"CGDDZB", "GYSID i 供应商; JHRQ d 交货日期; JHDD t40 交货地点; YWY t8 业务员; ZT b 中止执行", true,
         true},
        {"CGSHZB", "GYSID i 供应商; CKID i 进货仓; CGLX i 采购类型; SFKFSID s 结算方式; ZHID s 付款账户;"
                   "PH t20 发票号码; FKQX i 付款期限; FPLX i 发票类型; YWY t8 业务员; XFJE f 现付金额;"
                   "YFJE f 已结算金额; ZKJE f 折扣额; ZK f 折扣率"},
        {"CGTHZB",
         "GYSID i 供应商; CKID i 退货仓; THLX i 退货类型; SFKFSID s 结算方式; ZHID s 帐户;"
         "PH t20 发票号码; YWY t8 业务员; XFJE f 现付金额; YFJE f 已结算金额; ZKJE f 折扣额; ZK f 折扣率",
         false, false, "ManualBillNo t50"},
        {"CGFKZB",
         "GYSID i 供应商; FKLX i 付款类型; SFKFSID s 结算方式; ZHID s 帐户; PH t20 摘要;"
         "SYJY b 使用结余款; JEA f; JEB f; FKJE f 实付金额; YFJE f 结算金额; ZKJE f 折扣额; ZK f 折扣率",
         false, false, "JE f 付款金额"},
        {"XSDDZB", "KHID i 客户; JHRQ d 交货日期; JHDD t40 交货地点; YWY t8 业务员; ZT b 中止执行"},
        {"XSKDZB", "KHID i 客户; CKID i 出货仓; XSLX i 销售类型; SFKFSID s 结算方式; ZHID s 收款账户;"
                   "PH t20 发票号码; FPLX i 发票类型; YWY t8 业务员; SKQX i 收款期限; JHDD t40 送货地址;"
                   "ZKJE f 折扣额; ZK f 折扣率; XSJE f 现收金额; YSJE f 已结算金额"},
        {"XSTHZB",
         "KHID i 客户; CKID i 退货仓; THLX i 退货类型; SFKFSID s 结算方式; ZHID s 帐户; PH t20 发票号码;"
         "YWY t8 业务员; ZKJE f 折扣额; ZK f 折扣率; XSJE f 现收金额; YSJE f 已结算金额"},
        {"XSSKZB",
         "KHID i 客户; FKLX i 收款类型; SFKFSID s 结算方式; ZHID s 帐户; PH t20 摘要;"
         "SYJY b 使用结余款; JEA f; JEB f; FKJE f 实收金额; YFJE f 结算金额; ZKJE f 折扣额; ZK f 折扣率",
         false, false, "JE f 收款金额"},
        {"LLZB", "CKID i 仓库", false, false, "JSR t20 领料人"},
        {"TLZB", "CKID i 仓库", false, false, "JSR t8 退料人"},
        {"CPJCZB", "CKID i 仓库; PH t20 批号"},
        {"KCPDZB", "CKID i 仓库"},
        {"CKDBZB", "DCCID i 调出仓; DRCID i 调入仓; DBTYPE t20 调拨类型"},
        {"QTKCBDZB", "CKID i 仓库; QTKCBDLXID i 库存变动类型; CRLX i 出入类型; XGXX t20 相关信息", true},
        {"FYKZZB", "SFKFSID s 结算方式; ZHID s 帐户; PH t20 票号", true, false, "JSR t8 经办人"},
        {"QTSRZB", "SFKFSID s 结算方式; ZHID s 帐户; PH t20 票号", true, false, "JSR t8 经办人"},
        {"CHTJZB", "", true, true},
        {"LSKDZB",
         "KHID i 客户; CKID i 仓库; XSLX i 销售类型; FPLX i 发票类型; SKQX i 收款期限;"
         "SFKFSID s 结算方式; ZHID s 帐户; PH t20 发票号码; YWY t8 业务员; JHDD t40 送货地址;"
         "YSJE f 已结算金额; VIPID i 会员",
         false, false, "RQ dt 日期"},
    };
    for (const MasterSpec &m : masters)
        t.push_back(masterTable(m));

    t.push_back(detailTable("CGDD", "NSL f 税率", "refSL t20"));
    t.push_back(detailTable("CGSH", "CKID i 仓库; NSL f 税率; DDID i 订单"));
    t.push_back(detailTable("CGTH", "CKID i 仓库; NSL f 税率"));
    t.push_back(detailTable("XSDD", "NSL f 税率"));
    t.push_back(detailTable("XSKD", "CKID i 仓库; CBDJ f 成本价; NSL f 税率; DDID i 订单"));
    t.push_back(detailTable("XSTH", "CKID i 仓库; CBDJ f 成本价; NSL f 税率"));
    t.push_back(detailTable("LSKD", "CKID i 仓库; CBDJ f 成本价; NSL f 税率; DDID i 订单"));
    t.push_back(detailTable("LL", "CKID i 仓库", "DJ f 成本价"));
    t.push_back(detailTable("TL", "CKID i 仓库", "DJ f 成本价"));
    t.push_back(detailTable("KCPD", "CKID i 仓库", "DJ f 成本价; SL f 盈亏数量"));
    t.push_back(detailTable("CPJC", "CKID i 仓库", "DJ f 综合成本价"));
    t.push_back(detailTable("CKDB", "DCCID i 调出仓; DRCID i 调入仓", "DJ f 成本价"));
    t.push_back(detailTable("QTKCBD", "CKID i 仓库; CRLX i 出入类型; THSL f 退货数量"));

    // Lines taken from orders are summed per order line: by the order's ID and item (sales
    // order lines' delivered quantity) and by the order's number and line (received and
    // delivered quantities of the order windows and reports). The sales, purchase and order
    // reports take the lines of a date range.
    for (TableDef &d : t) {
        if (d.name == QLatin1String("CGSH") || d.name == QLatin1String("XSKD")) {
            d.indexes.push_back(plainIndex({"DDID", "HPID"}));
            d.indexes.push_back(plainIndex({"SRCNO", "SRCSEQ"}));
        }
        for (const char *lines : {"CGSH", "CGTH", "XSKD", "XSTH", "XSDD"})
            if (d.name == QLatin1String(lines))
                d.indexes.push_back(plainIndex({"RQ"}));
    }

    // The account ledgers read one partner's or one account's documents by date.
    const QStringList ledgerMasters = {"XSKDZB", "XSTHZB", "XSSKZB", "CGSHZB",
                                       "CGTHZB", "CGFKZB", "FYKZZB", "QTSRZB"};
    for (TableDef &d : t) {
        if (!ledgerMasters.contains(d.name))
            continue;
        for (const char *partner : {"KHID", "GYSID", "ZHID"}) {
            if (std::any_of(d.columns.begin(), d.columns.end(),
                            [&](const ColumnDef &c) { return c.name == QLatin1String(partner); }))
                d.indexes.push_back(plainIndex({partner, "RQ"}));
        }
    }

    // Settlement lines: no item, quantity or price; they name the settled document.
    for (const auto &[name, settled] : {std::pair{"CGFK", "YFJE"}, std::pair{"XSSK", "YSJE"}}) {
        std::vector<ColumnDef> cols = parseColumns(kDetailCommon);
        removeColumns(cols, {"HPID", "SL", "DJ"});
        retypeColumns(cols, "RQ dt 日期");
        appendColumns(cols, "SRCBillNo t255 单据号; SRCRQ dt 单据日期; DDID i 单据; JE f 单据金额");
        appendColumns(cols, (QByteArray(settled) + " f 已结算金额; FKJE f 本次结算").constData());
        t.push_back(documentLines(name, std::move(cols)));
    }
    // Expense and income lines: a category, a summary and an amount.
    for (const char *name : {"FYKZ", "QTSR"}) {
        std::vector<ColumnDef> cols = parseColumns(kDetailCommon);
        removeColumns(cols, {"HPID", "SL", "DJ", "S1", "S2", "F1", "F2"});
        appendColumns(cols, "SRZCLBID i 类别; ZY t30 摘要; JE f 金额");
        t.push_back(documentLines(name, std::move(cols)));
    }
    t.push_back(documentLines("CHTJ", parseColumns("ZBID i; HH i 行号; RQ d 日期; HPID i 货品; SL f 库存量;"
                                                   "JDJ f 原加权价; DJ f 新加权价")));

    t.push_back(makeTable("YHCKQK",
                          "ID i; RQ d 日期; JSR t8 经办人; ZCZHID s 转出帐户; ZRZHID s 转入帐户; PH t20 票号;"
                          "JE f 金额; BZ t40 备注; CZY t8 操作员",
                          {QStringLiteral("ID")}, {plainIndex({"RQ"})}));
    t.push_back(documentLines(
        "THGC", parseColumns("ZBID i; HH i 行号; RQ d 退还日期; HPID i 货品; SL f 退货数量; DJ f 单价")));

    // The ledger: stock on hand is summed by item, warehouse and date, and the index on those
    // carries the direction and quantity too, so the sum reads the index alone; un-audit
    // deletes by document number.
    t.push_back(
        makeTable("Inv_Itemlist",
                  "RQ d 日期; BillType t 单据类型; Flag i 方向; DJBH t14 单号; HPID i 货品; HH i 行号;"
                  "SL f 数量; DJ f 单价; JE f 金额; CustVendID i 往来单位; Employee t 业务员;"
                  "CKID i 仓库; F1 i 业务类型",
                  {},
                  {plainIndex({"HPID", "CKID", "RQ", "Flag", "SL"}), plainIndex({"DJBH"}),
                   plainIndex({"CKID"}), plainIndex({"CustVendID"})}));
}

} // namespace zq::schema::detail
