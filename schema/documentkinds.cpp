/*
 * Builds a fixed catalogue of document kinds from the constant table kRows. Each row becomes a
 * DocumentKind with its strings read as UTF-8 and its lookups split on semicolons. A kind that
 * posts also gets ledger column names from the kPostingRows entry with the same master table. The
 * catalogue is built once, on the first call of documentKinds. The lookup functions scan it in
 * table order and return pointers into it, so the first matching row wins. Dataset names are not
 * stored; each call resolves them through findProvider from the kind's master or line provider
 * name.
 */
#include "schema/documentkinds.h"

#include "schema/providers.h"

namespace zq::schema
{

namespace
{

// One row per document kind. Several rows can share a numbering key, master table and providers
// and differ only in kind and register mode, e.g. the three rows numbered under "LL" with kinds
// ll, ls and lw.
struct Row {
    const char *typeCode, *kind, *caption, *prefix, *numberingKey;
    const char *masterTable, *lineTable, *masterProvider, *lineProvider;
    Posting posting;
    LineAmount lineAmount;
    const char *orderTable, *lookups;
    // registerClass and registerMode are what findKindByRegister matches on; a row with an empty
    // registerClass is never found that way.
    const char *windowClass, *registerClass, *registerMode, *permissionObject;
    KindOwner owner;
};

using P = Posting;
using A = LineAmount;
constexpr KindOwner DOC = KindOwner::Documents;
constexpr KindOwner PRD = KindOwner::Production;
constexpr KindOwner PAY = KindOwner::Payroll;

// clang-format off
constexpr Row kRows[] = {
    // code  kind    caption           prefix  key        master        lines        master provider  line provider
    {"CS", "",     "采购入库单",       "CS", "CGSH",   "CGSHZB",   "CGSH",   "pCgshzb",   "pCgsh",   P::In,   A::Taxed, "CGDDZB", "Sfkfs;Ck", "TfrmPurIn",   "TfrmPurInWork",   "",     "mnuCgsh", DOC},
    {"CT", "",     "采购退货单",       "CT", "CGTH",   "CGTHZB",   "CGTH",   "pCgthzb",   "pCgth",   P::Out,  A::Taxed, "",       "Sfkfs;Ck", "TfrmPurOut",  "TfrmPurOutWork",  "",     "mnuCgth", DOC},
    {"CD", "",     "采购订单",         "CD", "CGDD",   "CGDDZB",   "CGDD",   "pCgddzb",   "pCgdd",   P::None, A::Taxed, "",       "",         "TfrmCgdd",    "TfrmCgddzb",      "",     "mnuCgdd", DOC},
    {"CF", "",     "采购付款单",       "CF", "CGFK",   "CGFKZB",   "CGFK",   "pCgfkzb",   "pCgfk",   P::None, A::OpenPayable, "", "Sfkfs",    "TfrmCgfk",    "TfrmArapPurWork", "",     "mnuCgfk", DOC},
    {"XS", "",     "销售出库单",       "XS", "XSKD",   "XSKDZB",   "XSKD",   "pXskdzb",   "pXskd",   P::Out,  A::Taxed, "XSDDZB", "Sfkfs;Ck", "TfrmSalOunt", "TfrmSalOuntWork", "",     "mnuXskd", DOC},
    {"XS", "",     "销售收款单",       "XS", "XSSK",   "XSSKZB",   "XSSK",   "pXsskzb",   "pXssk",   P::None, A::OpenReceivable, "", "Sfkfs", "TfrmXssk",    "TfrmArapSalWork", "",     "mnuXssk", DOC},
    {"XT", "",     "销售退货单",       "XT", "XSTH",   "XSTHZB",   "XSTH",   "pXsthzb",   "pXsth",   P::In,   A::Taxed, "",       "Sfkfs;Ck", "TfrmSalIn",   "TfrmSalInWork",   "",     "mnuXsth", DOC},
    {"XD", "",     "销售订单",         "XD", "XSDD",   "XSDDZB",   "XSDD",   "pXsddzb",   "pXsdd",   P::None, A::Taxed, "",       "",         "TfrmXsdd",    "TfrmXsddzb",      "",     "mnuXsdd", DOC},
    {"LL", "ll",   "领料单",           "LL", "LL",     "LLZB",     "LL",     "pLlzb",     "pLl",     P::Out,  A::Plain, "",       "Ck",       "TfrmStockLl", "TfrmStockLlWork", "ll",   "mnuLl",   DOC},
    {"LS", "ls",   "生产领料单",       "LS", "LL",     "LLZB",     "LL",     "pLlzb",     "pLl",     P::Out,  A::Plain, "",       "Ck",       "TfrmStockLl", "TfrmStockLlWork", "ls",   "mnuLl",   DOC},
    {"LW", "lw",   "委托加工领料",     "LW", "LL",     "LLZB",     "LL",     "pLlzb",     "pLl",     P::Out,  A::Plain, "",       "Ck",       "TfrmStockLl", "TfrmStockLlWork", "lw",   "mnuLl",   DOC},
    {"TL", "",     "退料单",           "TL", "TL",     "TLZB",     "TL",     "pTlzb",     "pTl",     P::In,   A::Plain, "",       "Ck",       "TfrmStockTl", "TfrmStockTlWork", "",     "mnuTl",   DOC},
    {"PD", "KCPD", "盘点单",           "PD", "KCPD",   "KCPDZB",   "KCPD",   "pKcpdzb",   "pKcpd",   P::Count, A::Plain, "",      "Ck",       "TFrmpd",      "TFrmPdWork",      "KCPD", "mnuKcpd", DOC},
    {"PD", "KCTZ", "库存调整单",       "PD", "KCPD",   "KCPDZB",   "KCPD",   "pKcpdzb",   "pKcpd",   P::Count, A::Plain, "",      "Ck",       "TFrmpd",      "TFrmPdWork",      "KCTZ", "mnuKcpd", DOC},
    {"CJ", "CJ",   "产品进仓",         "CJ", "CPJC",   "CPJCZB",   "CPJC",   "pCpjczb",   "pCpjc",   P::In,   A::Plain, "",       "Ck",       "TfrmProductIn", "TfrmProductInWork", "CJ", "mnuCpjc", DOC},
    {"SJ", "SJ",   "生产入仓",         "SJ", "CPJC",   "CPJCZB",   "CPJC",   "pCpjczb",   "pCpjc",   P::In,   A::Plain, "",       "Ck",       "TfrmProductIn", "TfrmProductInWork", "SJ", "mnuCpjc", DOC},
    {"WJ", "WJ",   "委托加工入仓",     "WJ", "CPJC",   "CPJCZB",   "CPJC",   "pCpjczb",   "pCpjc",   P::In,   A::Plain, "",       "Ck",       "TfrmProductIn", "TfrmProductInWork", "WJ", "mnuCpjc", DOC},
    {"DB", "ckdb", "仓库调拨单",       "DB", "CKDB",   "CKDBZB",   "CKDB",   "pCkdbzb",   "pCkdb",   P::Transfer, A::Plain, "",   "Ck",       "TfrmStockdb", "TfrmStockdbWork", "ckdb", "mnuCkdb", DOC},
    {"QB", "",     "其它库存变动",     "QB", "QTKCBD", "QTKCBDZB", "QTKCBD", "pQtkcbdzb", "pQtkcbd", P::ByChangeType, A::Plain, "", "Ck;Qtkcbdlx", "TfrmQtkcbd", "", "", "mnuQtkcbd", DOC},
    {"KZ", "",     "费用开支",         "KZ", "FYKZ",   "FYKZZB",   "FYKZ",   "pFykzzb",   "pFykz",   P::None, A::None,  "",       "Sfkfs",    "TfrmFykz",    "TfrmArapFykzWork", "",    "mnuFykz", DOC},
    {"SR", "",     "其它收入",         "SR", "QTSR",   "QTSRZB",   "QTSR",   "pQtsrzb",   "pQtsr",   P::None, A::None,  "",       "Sfkfs",    "TfrmQtsr",    "TfrmArapQtsrWork", "",    "mnuQtsr", DOC},
    // Cost adjustments are written by the stock routines only; no window edits them.
    {"",   "",     "存货调价",         "",   "CHTJ",   "CHTJZB",   "CHTJ",   "pChtjzb",   "pChtj",   P::None, A::Adjustment, "",   "",         "",            "",                "",     "",        DOC},
    {"BOM", "",    "物料清单表",       "BOM",  "SC_BOM",    "SC_BOMZB",    "SC_BOM",    "pSC_Bomzb",    "pSC_Bom",    P::None, A::Plain, "", "", "TfrmSC_bom",    "TfrmSC_bomzbWork",    "", "mnuSCbom",     PRD},
    {"SCJH", "",   "生产计划单",       "SCJH", "SC_SCJH",   "SC_SCJHZB",   "SC_SCJH",   "pSC_scjhZB",   "pSC_scjh",   P::None, A::Plain, "", "", "TfrmSC_scjh",   "TfrmSC_scjhzbWork",   "", "mnuSC_scjh",   PRD},
    {"WLXQ", "",   "物料需求计划",     "WLXQ", "SC_WLXQJH", "SC_WLXQJHZB", "SC_WLXQJH", "pSC_wlxqjhZB", "pSC_wlxqjh", P::None, A::Plain, "", "", "TfrmSC_wlxqjh", "TfrmSC_wlxqjhzbWork", "", "mnuSC_wlxqjh", PRD},
    {"CGJH", "",   "采购计划单",       "CGJH", "SC_CGJH",   "SC_CGJHZB",   "SC_CGJH",   "pSC_cgjhZB",   "pSC_cgjh",   P::None, A::Plain, "", "", "TfrmSC_cgjh",   "TfrmSC_cgjhzbWork",   "", "mnuSC_cgjh",   PRD},
    {"SCD", "",    "生产单",           "SCD",  "SC_ProduceOrder", "SC_ProduceOrderZB", "SC_ProduceOrder", "pSC_ProduceOrderZB", "pSC_ProduceOrder", P::None, A::Plain, "", "", "TfrmSC_ProduceOrder", "TfrmSC_ProduceOrderzbWork", "", "mnuSC_SC_ProduceOrder", PRD},
    {"WTD", "",    "委托加工单",       "WTD",  "SC_Wtjg",   "SC_WtjgZB",   "SC_Wtjg",   "pSC_WtjgZB",   "pSC_Wtjg",   P::None, A::Plain, "", "", "TfrmSC_Wtjg",   "TfrmSC_WtjgzbWork",   "", "mnuSC_Wtjg",   PRD},
    {"GZ", "",     "工资表",           "GZ",   "GZ",        "Gz_MonthZb",  "Gz_Month",  "pGz_Monthzb",  "pGz_Month",  P::None, A::None,  "", "", "TfrmGz_Month",  "TfrmGz_MonthWork",    "", "mnuGz_Month",  PAY},
};
// clang-format on

// What each posting master table feeds into the ledger rows of its lines.
struct PostingRow {
    // Matched against a kind's masterTable with an exact, case-sensitive comparison in build. Each
    // master table appears at most once here.
    const char *masterTable;
    // Same order as the six entries build writes into postingColumns; an empty entry stays an
    // empty string there.
    const char *ledgerKind, *partner, *employee, *warehouse, *issuingWarehouse, *kindCode;
};
// clang-format off
constexpr PostingRow kPostingRows[] = {
    // master      ledger kind  partner  employee warehouse issuing  kind code
    {"CGSHZB",   "",          "GYSID", "YWY",   "CKID",   "",      "CGLX"},
    {"CGTHZB",   "",          "GYSID", "YWY",   "CKID",   "",      "THLX"},
    {"XSKDZB",   "",          "KHID",  "YWY",   "CKID",   "",      "XSLX"},
    {"XSTHZB",   "",          "KHID",  "YWY",   "CKID",   "",      "THLX"},
    {"LLZB",     "",          "",      "JSR",   "CKID",   "",      ""},
    {"TLZB",     "",          "",      "JSR",   "CKID",   "",      ""},
    {"KCPDZB",   "CZY",       "",      "",      "CKID",   "",      ""},
    {"CPJCZB",   "",          "",      "",      "CKID",   "",      ""},
    {"CKDBZB",   "DBTYPE",    "",      "",      "DRCID",  "DCCID", ""},
    {"QTKCBDZB", "",          "",      "",      "CKID",   "",      ""},
};

// Ledger kind codes with their captions, read only through ledgerKinds.
constexpr struct {
    const char *code, *caption;
} kLedgerKinds[] = {
    {"CS", "采购收货"}, {"CT", "采购退货"}, {"XS", "销售出库"}, {"XT", "销售退货"},
    {"CKDB", "仓库调拨"}, {"KCPD", "盘亏盘盈"}, {"KCTZ", "库存调整"}, {"LL", "领料"},
    {"TL", "退料"}, {"CJ", "产品进仓"}, {"QB", "库存变动"},
};
// clang-format on

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// Copies every kRows entry into a DocumentKind in table order, so indices and the first-match
// behaviour of the lookups follow the table.
std::vector<DocumentKind> build()
{
    std::vector<DocumentKind> kinds;
    for (const Row &r : kRows) {
        DocumentKind k;
        k.typeCode = text(r.typeCode);
        k.kind = text(r.kind);
        k.caption = text(r.caption);
        k.prefix = text(r.prefix);
        k.numberingKey = text(r.numberingKey);
        k.masterTable = text(r.masterTable);
        k.lineTable = text(r.lineTable);
        k.masterProvider = text(r.masterProvider);
        k.lineProvider = text(r.lineProvider);
        k.posting = r.posting;
        // The loop does not stop at a match, but with each master table listed once at most one
        // row matches. Example: the "CS" row has master CGSHZB and P::In, so it gets {"", "GYSID",
        // "YWY", "CKID", "", "CGLX"}.
        for (const PostingRow &p : kPostingRows) {
            // Kinds with Posting::None, such as the purchase order on CGDDZB, keep the default
            // postingColumns even when their master table were listed.
            if (k.posting == Posting::None || k.masterTable != text(p.masterTable))
                continue;
            k.postingColumns = {text(p.ledgerKind), text(p.partner),          text(p.employee),
                                text(p.warehouse),  text(p.issuingWarehouse), text(p.kindCode)};
        }
        k.lineAmount = r.lineAmount;
        k.orderTable = text(r.orderTable);
        // "Sfkfs;Ck" gives two lookups; an empty string gives an empty list because empty parts
        // are skipped.
        k.lookups = text(r.lookups).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        k.windowClass = text(r.windowClass);
        k.registerClass = text(r.registerClass);
        k.registerMode = text(r.registerMode);
        k.permissionObject = text(r.permissionObject);
        k.owner = r.owner;
        kinds.push_back(std::move(k));
    }
    return kinds;
}

// Gives an empty string when no Main-module provider has that name.
QString datasetOf(const QString &provider)
{
    const ProviderDef *def = findProvider(Module::Main, provider);
    return def ? def->dataset : QString();
}

// Case-insensitive comparison used by the lookups below; build and the register class check use
// exact comparison instead.
bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

const std::vector<DocumentKind> &documentKinds()
{
    // A function-local static, so it is built once and its initialisation is thread-safe under
    // C++11. It is never changed afterwards, so the references and pointers handed out stay valid.
    static const std::vector<DocumentKind> kinds = build();
    return kinds;
}

// With an empty kind, the first row with the numbering key is returned: "LL" gives the ll row.
// With "ls" it gives the LS row, and "KCPD" with "kctz" gives the stock adjustment row. Both keys
// compare without regard to case; nullptr means no row matched.
const DocumentKind *findDocumentKind(const QString &numberingKey, const QString &kind)
{
    for (const DocumentKind &k : documentKinds())
        if (same(k.numberingKey, numberingKey) && (kind.isEmpty() || same(k.kind, kind)))
            return &k;
    return nullptr;
}

// The class must match exactly, while the mode ignores case. An empty mode takes the first row
// with that class: "TfrmPdWork" gives the stock count row, and the same class with mode "KCTZ"
// gives the adjustment row.
const DocumentKind *findKindByRegister(const QString &registerClass, const QString &mode)
{
    for (const DocumentKind &k : documentKinds())
        if (!k.registerClass.isEmpty() && k.registerClass == registerClass &&
            (mode.isEmpty() || same(k.registerMode, mode)))
            return &k;
    return nullptr;
}

// Collects every kind whose master dataset equals dataSet ignoring case, in table order. Kinds
// sharing a master provider, like the three on pLlzb, all appear.
std::vector<const DocumentKind *> kindsOfMasterDataSet(const QString &dataSet)
{
    std::vector<const DocumentKind *> out;
    for (const DocumentKind &k : documentKinds())
        if (same(masterDataSet(k), dataSet))
            out.push_back(&k);
    return out;
}

// Same as kindsOfMasterDataSet, but through each kind's line provider.
std::vector<const DocumentKind *> kindsOfLineDataSet(const QString &dataSet)
{
    std::vector<const DocumentKind *> out;
    for (const DocumentKind &k : documentKinds())
        if (same(lineDataSet(k), dataSet))
            out.push_back(&k);
    return out;
}

// Picks the kind a bill number was issued under, among kinds on the same master table. Example:
// kind is the LL row and billNo is "LS0001". "LL" does not match, and the scan finds the LS row,
// whose prefix is followed by the digit 0, so LS is returned.
const DocumentKind &kindOfBillNo(const DocumentKind &kind, const QString &billNo)
{
    // A kind matches when its prefix starts the number, ignoring case, and a digit follows it. The
    // size check keeps the at() index in range, and a row with an empty prefix never matches.
    auto numbers = [&billNo](const DocumentKind &k) {
        return !k.prefix.isEmpty() && billNo.startsWith(k.prefix, Qt::CaseInsensitive) &&
               billNo.size() > k.prefix.size() && billNo.at(k.prefix.size()).isDigit();
    };
    // Kinds that share a prefix (stock count and adjustment) cannot be told apart by the
    // number: the caller's kind stands then.
    if (numbers(kind))
        return kind;
    // Only kinds sharing the caller's master table are tried, so "XS" receipts on XSSKZB are never
    // taken for "XS" sales issues on XSKDZB. If nothing matches, the caller's kind is returned
    // unchanged.
    for (const DocumentKind &k : documentKinds())
        if (same(k.masterTable, kind.masterTable) && numbers(k))
            return k;
    return kind;
}

const std::vector<LedgerKind> &ledgerKinds()
{
    // Built once on first use, in the order of kLedgerKinds.
    static const std::vector<LedgerKind> kinds = [] {
        std::vector<LedgerKind> out;
        for (const auto &k : kLedgerKinds)
            out.push_back({text(k.code), text(k.caption)});
        return out;
    }();
    return kinds;
}

// Case-insensitive match on the code; an unknown code gives an empty string.
QString ledgerKindCaption(const QString &code)
{
    for (const LedgerKind &k : ledgerKinds())
        if (same(k.code, code))
            return k.caption;
    return {};
}

// Resolved on each call from the master provider; empty when the provider is not found.
QString masterDataSet(const DocumentKind &kind)
{
    return datasetOf(kind.masterProvider);
}

// Same lookup as masterDataSet, using the line provider.
QString lineDataSet(const DocumentKind &kind)
{
    return datasetOf(kind.lineProvider);
}

} // namespace zq::schema
