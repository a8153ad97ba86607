// Reference data: regions, partners, organisation, items, stock and price levels, accounts
// and the small code lists.

#include "schema/tables_builder.h"

namespace zq::schema::detail
{

void addMasterTables(std::vector<TableDef> &t)
{
    // Tables passing id are keyed on their ID column. Tables passing {} declare no primary key,
    // and any uniqueness they have comes only from a uniqueKey in their index list (HPKC, HPSJ).
    const QStringList id{QStringLiteral("ID")};

    // Regions have no code and no secondary index, so their rows are found only by ID.
    t.push_back(makeTable("DQ", "ID i; MC t12 名称", id));
    // A partner's code identifies it (a warehouse, having none, by its name): two users saving
    // the same one at once cannot both succeed.
    t.push_back(
        makeTable("KH",
                  "ID i; BH t12 编号; MC t20 简称; QC t40 全称; DQID i 所属地区; LXR t16 联系人; DH t20 电话;"
                  "CZ t20 传真; DZ t40 地址; YB t6 邮编; WZ t40 网址; DY t40 电子邮箱; KHYH t30 开户银行;"
                  "YHZH t20 银行帐号; NSH t20 纳税号; QCJE f 期初应收款; YXJE f 预收金额; QMJE f 应收金额;"
                  "XYED f 信用额度; ZT b 非使用中; BZ t40 备注; ITMP i; S1 t50 助记码; S2 t50; F1 f; F2 f",
                  id, {uniqueKey({"BH"}), plainIndex({"DQID"})}));
    // Suppliers mirror the customer columns with three differences: there is no region column, BZ
    // is 50 wide, and BH gets only its unique key with no second index.
    t.push_back(makeTable(
        "GYS",
        "ID i; BH t12 编号; MC t20 简称; QC t40 全称; LXR t16 联系人; DH t20 电话; CZ t20 传真;"
        "DZ t40 地址; YB t6 邮编; WZ t40 网址; DY t40 电子邮箱; KHYH t30 开户银行; YHZH t20 银行帐号;"
        "NSH t20 纳税号; QCJE f 期初应付款; YXJE f 预付金额; QMJE f 应付金额; ZT b 非使用中;"
        "BZ t50 备注; ITMP i; S1 t50 助记码; S2 t50; F1 f; F2 f",
        id, {uniqueKey({"BH"})}));
    // Departments form a tree through ParentCode, which is indexed. No unique key is set, so
    // nothing stops two departments sharing a name under one parent.
    t.push_back(makeTable("BM", "ID i; ParentCode i 上级部门; MC t50 名称; ZT b; S1 t50; S2 t50", id,
                          {plainIndex({"ParentCode"})}));
    t.push_back(makeTable("YGLB", "ID i; MC t32 名称", id));
    // An employee's BH is a plain index, not a uniqueKey as on KH, GYS and HP, so duplicate
    // employee codes are accepted. A photo can sit in YGIMAGE here or in yg_pict rows keyed by
    // YGID.
    t.push_back(makeTable(
        "YG",
        "ID i; BH t10 编号; XM t20 姓名; XB t2 性别; BMID i 部门; YGLBID i 类别; ZW t20 职务;"
        "CSRQ d 出生日期; XL t10 学历; DH t20 联系电话; BP t15 传唤机号; ZZ t40 现居住地;"
        "SFZH t18 身份证号; JG t20 籍贯; YB t6 邮编; RZRQ d 入职日期; JSFF i 工资计算方法;"
        "JBGZ f 基本工资; LZ b 已离职; YWYBZ b 业务员; S1 t50 助记码; S2 t50 电子邮件; F1 f; F2 f;"
        "HF b 已参保; CB b 已婚; MZ t20 民族; XLLB t20 学历类别; DACODE t50 档案编码;"
        "JSZC t20 技术职称; XUEXIAO t50 毕业院校; ZUANYE t30 专业; BYRQ dt 毕业时间;"
        "LXDH t50 联系电话; MOVEPHONE t50 手机; SFZCODE t50 身份证号; LAIYUAN t20 录用来源;"
        "GZKH t30 工资卡号; ZZMM t20 政治面貌; PYXS t20 聘用形式; QDRQ dt 合同签订; HTQX t20 合同期限;"
        "HTDQSJ dt 合同到期; YGIMAGE bin 照片; GRJL t200 个人简历; BZ t100 备注; YBH t50 医保号;"
        "SBH t50 社保号; GJJ t50 公积金; DAH t50 员工档案号; ZZRQ dt 转正日期; DWGL i 本单位工龄;"
        "GL i 工龄; LZRQ dt 离职日期; LZLX t20 离职类型; LZYY t100 离职原因; V1 t50; V2 t50; V3 t50;"
        "V4 t50; V5 t50; F3 i; F4 i; F5 i; F6 i",
        id, {plainIndex({"BH"}), plainIndex({"BMID"})}));
    // MC is unique here because warehouses have no code. XH is indexed on its own, apart from the
    // key.
    t.push_back(makeTable("CK",
                          "ID i; XH i 序号; MC t16 名称; WZ t40 位置; BZ t40 说明; F1 f 所属部门; S1 t50;"
                          "S2 t50; F2 f",
                          id, {plainIndex({"XH"}), uniqueKey({"MC"})}));
    t.push_back(makeTable("HPLB", "ID i; MC t16 名称; BZ t30 说明", id));
    // Item categories are keyed by ItemType rather than ID and form a tree through ParentCode,
    // like BM.
    t.push_back(makeTable("Pub_ItemType",
                          "ItemType i 类别编号; TypeName t50 类别名称; ParentCode i 上级类别; ZT b;"
                          "S1 t50; S2 t50",
                          {"ItemType"}, {plainIndex({"ParentCode"})}));
    // Items are unique by BH. HPLBID is indexed so that one category's items can be read without a
    // scan.
    t.push_back(
        makeTable("HP",
                  "ID i; BH t20 货品编号; HPLBID i 类别; PM t40 品名; GG t50 规格; DW t4 单位;"
                  "HPHSFFID i 核算方法; HPSXID i 货品属性; JJ f 最近进价; JJJ f 旧进价; JQJ f 加权价;"
                  "QCJQJ f 期初加权价; QCJE f 期初金额; SX f 最低库存; XX f 最高库存; ZT b 非使用中; ITMP i;"
                  "IsMaterial b 材料; IsProduct b 产品; BARCODE t20 条码; S1 t50; S2 t50; S3 t50; F1 i; F2 i;"
                  "F3 i; XZBZ b",
                  id, {uniqueKey({"BH"}), plainIndex({"HPLBID"})}));
    // Stock holds one row per item and warehouse, enforced by the unique (HPID, CKID) key. The key
    // leads with HPID, so the separate CKID index is what serves reads of one warehouse.
    t.push_back(makeTable("HPKC", "CKID i 仓库; HPID i 货品; QCS f 期初数量; JCS f 结存数量", {},
                          {uniqueKey({"HPID", "CKID"}), plainIndex({"CKID"})}));
    t.push_back(makeTable("SJZL", "ID i; XH s 序号; MC t16 名称; BZ t30 说明", id));
    // Each item has at most one price per price level. The unique key leads with HPID, so all
    // price levels of one item lie together.
    t.push_back(
        makeTable("HPSJ", "SJZLID i 售价种类; HPID i 货品; SJ f 售价", {}, {uniqueKey({"HPID", "SJZLID"})}));
    // Accounts keep an opening balance (QCJE) beside a current one (QMJE).
    t.push_back(makeTable("ZH",
                          "ID i; MC t20 帐户名称; YHL b 类别; KHYH t40 开户银行; YHZH t20 银行帐号;"
                          "QCJE f 期初余额; QMJE f 余额; ITMP i",
                          id));
    t.push_back(makeTable("SFKFS", "ID i; MC t16 名称; ZHID i 缺省帐户", id));
    // The BH of an income/expense category is indexed but not unique.
    t.push_back(makeTable("SRZCLB", "ID i; BH t6 编号; MC t20 名称; SRL b 类别; BZ t32 说明", id,
                          {plainIndex({"BH"})}));
    t.push_back(makeTable("QTKCBDLX", "ID i; MC t20 名称; RKL b 类别; THBZ b 退还标志", id));
    t.push_back(makeTable("CJ",
                          "ID i; XH s 序号; MC t16 名称; WZ t40 位置; BZ t40 说明; S1 t50; S2 t50;"
                          "F1 f; F2 f",
                          id));
    // The single column is also the key, so each unit name appears at most once.
    t.push_back(makeTable("CYJSDW", "MC t8 计算单位", {"MC"}));
    t.push_back(makeTable("HPHSFF", "ID i; MC t20 名称; LB i 货品属性", id));
    // This table is keyed on lower-case id, not ID, and indexed by Pid.
    t.push_back(
        makeTable("project", "id i; Pid i; Name t50; Flag i; OrderIndex t50", {"id"}, {plainIndex({"Pid"})}));
    // VIPID is indexed but not unique. The row key remains ID.
    t.push_back(
        makeTable("VIP",
                  "ID i; VIPID i; VIPCardID t50; VIPName t50; VIPPile i; VIPTelphone t50; VIPAdress t150;"
                  "VIPIdCard t18; iDiscount f; iBPile i; dBeginDate dt; nickname t50; iCardMoney f;"
                  "cCardType t50; IsClose b; iPileMoney f; iOverPlusMoney f; CustomerID i; dBirthDay dt;"
                  "Pile i; StoreId i; Py t50; AllPile i; GroupType t50; Sex t10; Mobile t50; QQ t50;"
                  "Email t50; MemoText t200; F1 f; F2 f; F3 f; S1 t255; S2 t255",
                  id, {plainIndex({"VIPID"})}));
    // Rows are indexed by VipCardId, a 50-wide text like VIP.VIPCardID.
    t.push_back(makeTable("vipD", "ID i; VipCardId t50; CreateDate dt; Num i; cMemo t200", id,
                          {plainIndex({"VipCardId"})}));
}

} // namespace zq::schema::detail
