// The demo company's quarter of selling, stock keeping and cash: sales orders, deliveries,
// returns and receipts settling them; material issues of the three kinds and returns, product
// receipts of the three kinds, stock counts and adjustments, transfers and other stock changes;
// expenses, other income and bank deposits/drawings. Most documents are audited, a few are
// drafts. The audited ones of a posting kind have their ledger rows, written from the posting
// table of the document kinds, and the stock table follows the ledger.

#include "schema/demodocuments.h"
#include "schema/demosql.h"
#include "schema/documentkinds.h"

#include <QVariantMap>
#include <map>
#include <set>
#include <vector>

namespace zq::schema
{

namespace
{

using detail::insert;
using detail::money;
using detail::u;

// The CZY of every document. Issues and counts overwrite it with their kind in addStockDocuments.
const char *const kOperator = "系统管理员";

// A line of a goods document: item, quantity, cost price (the price of stock documents; sales
// lines sell at the item's sales price, cost × 1.32) and, for deliveries, the order line.
struct Goods {
    int item;
    double quantity;
    double cost;
    int orderLine = 0;
};

// Cost 95 gives 125.4, and cost 12 gives 15.84.
double salesPrice(double cost)
{
    return money(cost * 1.32);
}

// Invoice type 3 gives 17 %, 2 gives 3 %, and any other value gives 0.
double taxOfInvoice(int invoiceType)
{
    return invoiceType == 3 ? 17.0 : invoiceType == 2 ? 3.0 : 0.0;
}

// One sales order. flag becomes uFlag, stopped becomes ZT, and place becomes the delivery place
// JHDD.
struct Order {
    int month, day, customer, flag;
    const char *salesman, *place, *remark;
    std::vector<Goods> lines;
    bool stopped = false;
};

// Built once, in the order in which deliveries index it. Order 0 is 40×125.4×1.17 = 5868.72 plus
// 200×15.84×1.17 = 3706.56, a total of 9575.28. The fourth order is stopped and the sixth is a
// draft.
const std::vector<Order> &salesOrders()
{
    static const std::vector<Order> d = {
        {0, 4, 1, 1, "王丽", "杭州市上城区解放路 56 号", "春季补货", {{147, 40, 95}, {164, 200, 12}}},
        {0,
         10,
         7,
         1,
         "张伟",
         "杭州市拱墅区湖墅南路 200 号",
         "工地用电锤扳手",
         {{155, 30, 259.2}, {182, 20, 180}}},
        {1, 6, 2, 1, "李强", "上海市徐汇区漕溪路 120 号", "切割机及羊角锤", {{160, 10, 320}, {173, 300, 14}}},
        {1, 20, 3, 1, "李强", "广州市越秀区东风中路 300 号", "园林工具", {{191, 20, 210}}, true},
        {2,
         2,
         4,
         1,
         "王丽",
         "北京市海淀区中关村大街 18 号",
         "充电钻新品",
         {{150, 10, 145}, {151, 10, 176.9}}},
        {2, 5, 6, 0, "张伟", "宁波市海曙区中山西路 99 号", "角磨机询价", {{158, 15, 103.7}}},
    };
    return d;
}

// One delivery. invoiceType selects the tax rate and the invoice number, and warehouse is the
// stock it leaves.
struct Delivery {
    int month, day, customer, warehouse, invoiceType, flag;
    const char *salesman, *remark;
    std::vector<Goods> lines;
    int order = -1;  // index of the sales order the lines come from
    double cash = 0; // XSJE; < 0 stands for the whole total
    int method = 0;  // SFKFSID
    int account = 0; // ZHID
};

const std::vector<Delivery> &deliveries()
{
    static const std::vector<Delivery> d = {
        {0, 6, 1, 2, 3, 1, "王丽", "按订单发货", {{147, 40, 95, 1}, {164, 200, 12, 2}}, 0},
        {0, 12, 7, 2, 3, 1, "张伟", "首批发货", {{155, 20, 259.2, 1}, {182, 10, 180, 2}}, 1, 5000, 3, 2},
        {0,
         15,
         8,
         3,
         1,
         1,
         "李强",
         "门市零售",
         {{196, 20, 10.37}, {202, 30, 9.36}, {224, 10, 7.32}},
         -1,
         -1,
         1,
         1},
        {0, 22, 9, 2, 2, 1, "王丽", "角磨机钢丝钳", {{157, 10, 85}, {169, 100, 10.98}}},
        {1, 8, 2, 2, 3, 1, "李强", "切割机首批", {{160, 6, 320, 1}, {173, 300, 14, 2}}, 2},
        {1, 14, 10, 3, 2, 1, "张伟", "门市批发", {{148, 8, 115.9}, {176, 40, 11}}},
        {1,
         18,
         8,
         3,
         1,
         1,
         "李强",
         "门市零售",
         {{203, 50, 10.79}, {208, 200, 2.2}, {227, 5, 54.9}},
         -1,
         -1,
         8,
         6},
        {1, 25, 2, 2, 3, 1, "李强", "切割机补发", {{160, 4, 320, 1}}, 2},
        {2, 3, 11, 2, 3, 1, "王丽", "气动工具", {{183, 5, 219.6}, {185, 10, 103.7}, {194, 3, 561.2}}},
        {2, 8, 7, 2, 3, 0, "张伟", "第二批电锤", {{155, 5, 259.2, 1}}, 1},
        {2, 9, 8, 3, 1, 0, "李强", "门市零售", {{197, 15, 12.24}, {214, 100, 1.83}}, -1, -1, 1, 1},
    };
    return d;
}

// Unlike deliveries, tax is the rate in percent itself, not an invoice type. No cash is taken with
// a return.
struct Return {
    int month, day, customer, warehouse;
    double tax;
    int flag;
    const char *salesman, *remark;
    std::vector<Goods> lines;
};

const std::vector<Return> &salesReturns()
{
    static const std::vector<Return> d = {
        {0, 26, 9, 6, 3, 1, "王丽", "开关损坏退回", {{157, 2, 85}}},
        {1, 20, 10, 6, 3, 1, "张伟", "规格不符退回", {{176, 5, 11}}},
        {2, 9, 11, 2, 17, 0, "王丽", "包装破损", {{185, 2, 103.7}}},
    };
    return d;
}

// A receipt settling deliveries (index >= 0) and returns (index -1 - n) of one customer.
struct Receipt {
    // discount is the percentage of the settled amount actually received, so 100 means no
    // discount.
    int month, day, customer, method, account, flag;
    const char *remark;
    std::vector<int> settled;
    double amount = -1; // the settled amount; < 0: everything open
    double discount = 100;
};

// The fourth receipt settles return 0 (index -1) together with delivery 3. The fifth settles
// return 1 (index -2) and delivery 5 and receives 98 %. The second receipt takes a fixed 4000.
const std::vector<Receipt> &receipts()
{
    static const std::vector<Receipt> d = {
        {0, 28, 1, 3, 2, 1, "收华联五金货款", {0}},
        {1, 10, 7, 2, 2, 1, "收杭州建工部分货款", {1}, 4000},
        {1, 28, 2, 5, 2, 1, "收东方建材货款", {4}},
        {2, 4, 9, 3, 3, 1, "收货款扣退货", {-1, 3}},
        {2, 7, 10, 3, 2, 0, "收货款九八折", {-2, 5}, -1, 98},
    };
    return d;
}

// A stock document of the kinds without partner: the warehouse(s), the kind, the handler.
struct Stock {
    // The part after '/' is the second key given to findDocumentKind. Kinds written without '/'
    // pass an empty second key.
    const char *kind; // the kind's numbering key and window kind: "LL/ls", "CPJC/SJ", ...
    int month, day, warehouse, flag;
    const char *handler, *remark;
    std::vector<Goods> lines; // stock count: the counted difference; adjustment: the signed quantity
    int to = 0;               // transfer: the receiving warehouse
    int changeType = 0;       // other stock change: QTKCBDLX
};

const std::vector<Stock> &stockDocuments()
{
    // Count and adjustment documents carry no handler, and neither do other stock changes.
    // Transfers name a receiving warehouse in to, and other stock changes name a change type.
    static const std::vector<Stock> d = {
        {"LL/ll", 0, 5, 1, 1, "马小军", "维修领用", {{139, 50, 15}, {143, 200, 0.18}}},
        {"LL/ls", 0, 8, 1, 1, "孙明", "电锤批次领料", {{33, 300, 7.49}, {65, 20, 85.4}, {74, 40, 7.93}}},
        {"LL/ls", 0, 16, 4, 1, "孙明", "标准件领料", {{104, 10, 21.96}, {134, 100, 3.65}}},
        {"LL/lw", 1, 4, 1, 1, "蒋志刚", "外协机壳加工", {{39, 200, 7.64}, {141, 30, 21.6}}},
        {"LL/ls", 1, 12, 5, 1, "黄燕", "包装材料领用", {{92, 100, 4.03}, {94, 50, 4.5}, {101, 100, 0.37}}},
        {"LL/ll", 2, 3, 1, 1, "马小军", "样机试制", {{70, 10, 50.4}, {83, 100, 1.15}}},
        {"LL/ls", 2, 6, 1, 0, "孙明", "充电钻批次领料", {{71, 15, 120}, {79, 15, 21.96}}},
        {"TL", 0, 20, 1, 1, "马小军", "余料退回", {{143, 50, 0.18}}},
        {"TL", 2, 5, 1, 0, "孙明", "钢板余料退回", {{33, 20, 7.49}}},
        {"CPJC/SJ", 0, 18, 2, 1, "赵国庆", "B2601 批完工", {{147, 30, 95}, {155, 20, 259.2}}},
        {"CPJC/CJ", 1, 9, 2, 1, "赵国庆", "手动工具入库", {{164, 300, 12}, {173, 200, 14}}},
        {"CPJC/WJ", 1, 22, 2, 1, "赵国庆", "外协切割机入库", {{160, 10, 320}}},
        {"CPJC/SJ", 2, 6, 2, 0, "赵国庆", "充电钻批次入库", {{150, 20, 145}, {151, 20, 176.9}}},
        {"KCPD/KCPD", 1, 27, 3, 1, "", "门市月末盘点", {{24, -2, 8.5}, {25, 0, 3.2}, {26, 1, 6.5}}},
        {"KCPD/KCTZ", 1, 27, 5, 1, "", "包材库存调整", {{93, -4, 4.65}, {97, 10, 14.64}}},
        {"KCPD/KCPD", 2, 8, 1, 0, "", "原料仓抽盘", {{1, -5, 5.2}, {2, 0, 4.8}}},
        {"CKDB/ckdb", 1, 3, 2, 1, "赵国庆", "门市备货", {{148, 10, 115.9}, {176, 50, 11}}, 3},
        {"CKDB/ckdb", 1, 16, 2, 1, "赵国庆", "门市补货", {{164, 50, 12}, {178, 200, 3.2}}, 3},
        {"CKDB/ckdb", 2, 7, 1, 0, "赵国庆", "机壳转配件仓", {{139, 20, 15}}, 4},
        {"QTKCBD", 0, 24, 2, 1, "", "展会赠送", {{178, 20, 3.2}}, 0, 3},
        {"QTKCBD", 1, 11, 1, 1, "", "盘点多出", {{77, 15, 5.12}}, 0, 6},
        {"QTKCBD", 2, 4, 3, 1, "", "借给杭州建工试用", {{227, 2, 54.9}}, 0, 1},
        {"QTKCBD", 2, 8, 3, 0, "", "安全帽破损", {{219, 3, 18.3}}, 0, 4},
    };
    return d;
}

// category is written as SRZCLBID, and amount as the line's JE.
struct CashLine {
    int category;
    double amount;
    const char *summary;
};

// key is looked up as the document kind. An empty ticket is written as a NULL PH.
struct Cash {
    const char *key; // "FYKZ" or "QTSR"
    int month, day, method, account, flag;
    const char *handler, *ticket;
    std::vector<CashLine> lines;
};

const std::vector<Cash> &cashDocuments()
{
    static const std::vector<Cash> d = {
        {"FYKZ", 0, 10, 1, 1, 1, "刘芳", "", {{4, 860, "打印纸及墨盒"}, {7, 1250, "发往上海物流费"}}},
        {"FYKZ", 0, 25, 3, 2, 1, "刘芳", "FP-0311", {{9, 12000, "厂房租金"}, {6, 4380.5, "水电费"}}},
        {"FYKZ", 1, 12, 1, 1, 1, "张伟", "", {{5, 2360, "北京客户拜访"}, {8, 980, "客户接待"}}},
        {"FYKZ",
         1,
         26,
         3,
         2,
         1,
         "刘芳",
         "FP-0412",
         {{9, 12000, "厂房租金"}, {6, 4712.3, "水电费"}, {15, 620, "电话及宽带"}}},
        {"FYKZ", 2, 5, 5, 2, 1, "林晓梅", "ZL-2026", {{13, 6800, "展会展位费"}}},
        {"FYKZ", 2, 9, 1, 1, 0, "赵国庆", "", {{14, 1500, "空压机维修"}}},
        {"QTSR", 0, 20, 3, 2, 1, "刘芳", "", {{2, 3650, "钢板边角料"}}},
        {"QTSR", 1, 1, 1, 1, 1, "刘芳", "SJ-0401", {{11, 3200, "门市转租租金"}}},
        {"QTSR", 1, 21, 2, 3, 1, "刘芳", "", {{1, 286.45, "季度存款利息"}}},
        {"QTSR", 2, 2, 1, 1, 1, "刘芳", "SJ-0501", {{11, 3200, "门市转租租金"}}},
        {"QTSR", 2, 9, 3, 2, 0, "林晓梅", "", {{12, 20000, "技改补贴"}}},
    };
    return d;
}

// from and to are account IDs, written as ZCZHID and ZRZHID.
struct Transfer {
    int month, day;
    const char *handler;
    int from, to;
    const char *ticket;
    double amount;
    const char *remark;
};

// Written straight to YHCKQK. They take no bill numbers and no uFlag.
const Transfer kBankRecords[] = {
    {0, 2, "刘芳", 1, 2, "XJ-0101", 20000, "现金存行"},
    {0, 15, "刘芳", 2, 1, "ZP-0215", 15000, "提取备用金"},
    {1, 5, "林晓梅", 2, 3, "DH-0305", 50000, "调拨至建行一般户"},
    {1, 18, "刘芳", 5, 2, "WX-0318", 3200, "微信收款提现"},
    {2, 3, "刘芳", 2, 6, "ZP-0503", 2000, "门市备用金"},
};

class Builder
{
public:
    Builder(QStringList &out, const QDate &today) : m_out(out), m_today(today) {}

    // Day of the quarter: month 0 is two months before today's, 2 today's (up to today).
    QDate date(int month, int day) const
    {
        // Month 0 is two months before today's and month 2 is today's. Only month 2 is clamped, so
        // day 9 with today the 5th gives the 5th.
        const QDate first = QDate(m_today.year(), m_today.month(), 1).addMonths(month - 2);
        return month == 2 ? first.addDays(std::min(day, m_today.day()) - 1) : first.addDays(day - 1);
    }
    static QString text(const QDate &d) { return d.toString(Qt::ISODate); }

    // cash is what was received with a delivery. It counts as already settled when receipts
    // allocate.
    struct Stored {
        QString billNo;
        qint64 id = 0;
        QDate date;
        double total = 0;
        double cash = 0;
    };

    // A counter per key and yyyyMM period, starting at 1. The ID is the bill number without its
    // prefix. The returned record has total and cash at 0, ready for the caller to fill.
    Stored number(const QString &prefix, const QString &key, const QDate &d)
    {
        const QString period = d.toString(QStringLiteral("yyyyMM"));
        const int serial = ++m_counters[key + period];
        Stored s;
        s.billNo = prefix + period + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
        s.id = s.billNo.mid(prefix.size()).toLongLong();
        s.date = d;
        return s;
    }

    // QVariantMap keeps its keys sorted, and keys() and values() come in the same order. Column
    // names and values therefore line up, with the columns listed alphabetically.
    void row(const char *table, const QVariantMap &values)
    {
        insert(m_out, QLatin1String(table), values.keys(), values.values());
    }

    // Sales orders always use a 17 % rate, both in the amount and in NSL. m_orders keeps them in
    // salesOrders() order.
    void addOrders()
    {
        for (const Order &o : salesOrders()) {
            Stored s = number(QStringLiteral("XD"), QStringLiteral("XSDD"), date(o.month, o.day));
            int hh = 0;
            for (const Goods &g : o.lines) {
                const double price = salesPrice(g.cost);
                s.total += money(g.quantity * price * 1.17);
                row("XSDD", {{"ZBID", s.id},
                             {"HH", ++hh},
                             {"RQ", text(s.date)},
                             {"HPID", g.item},
                             {"SL", g.quantity},
                             {"DJ", price},
                             {"DJBH", s.billNo},
                             {"NSL", 17.0},
                             {"SRCSEQ", 0},
                             {"F1", 0.0},
                             {"F2", 0.0}});
            }
            s.total = money(s.total);
            row("XSDDZB", {{"ID", s.id},
                           {"DJBH", s.billNo},
                           {"RQ", text(s.date)},
                           {"JE", s.total},
                           {"BZ", u(o.remark)},
                           {"CZY", u(kOperator)},
                           {"uFlag", o.flag},
                           {"KHID", o.customer},
                           {"JHRQ", text(s.date.addDays(10))},
                           {"JHDD", u(o.place)},
                           {"YWY", u(o.salesman)},
                           {"ZT", o.stopped}});
            m_orders.push_back(s);
        }
    }

    void addDeliveries()
    {
        // Pre-incremented, so the first delivery with invoice type above 1 gets No.00005211. The
        // others get NULL PH and SKQX 0.
        int invoice = 5210;
        for (const Delivery &v : deliveries()) {
            Stored s = number(QStringLiteral("XS"), QStringLiteral("XSKD"), date(v.month, v.day));
            const double tax = taxOfInvoice(v.invoiceType);
            int hh = 0;
            for (const Goods &g : v.lines) {
                const double price = salesPrice(g.cost);
                s.total += money(g.quantity * price * (1 + tax / 100.0));
                // A line links to the order only when the delivery names an order and the line
                // names an order line. Without that, SRCNO is NULL and SRCSEQ and DDID are 0.
                const bool fromOrder = v.order >= 0 && g.orderLine > 0;
                const Stored *order = fromOrder ? &m_orders[size_t(v.order)] : nullptr;
                row("XSKD", {{"ZBID", s.id},
                             {"HH", ++hh},
                             {"RQ", text(s.date)},
                             {"HPID", g.item},
                             {"SL", g.quantity},
                             {"DJ", price},
                             {"DJBH", s.billNo},
                             {"CKID", v.warehouse},
                             {"CBDJ", g.cost},
                             {"NSL", tax},
                             {"SRCNO", order ? QVariant(order->billNo) : QVariant()},
                             {"SRCSEQ", fromOrder ? g.orderLine : 0},
                             {"DDID", order ? order->id : 0},
                             {"F1", 0.0},
                             {"F2", 0.0}});
            }
            s.total = money(s.total);
            // cash -1 stands for the whole rounded total. With cash 0, SFKFSID and ZHID are
            // written as 0.
            s.cash = v.cash < 0 ? s.total : v.cash;
            row("XSKDZB", {{"ID", s.id},
                           {"DJBH", s.billNo},
                           {"RQ", text(s.date)},
                           {"JE", s.total},
                           {"BZ", u(v.remark)},
                           {"CZY", u(kOperator)},
                           {"uFlag", v.flag},
                           {"KHID", v.customer},
                           {"CKID", v.warehouse},
                           {"XSLX", 0},
                           {"SFKFSID", s.cash != 0 ? v.method : 0},
                           {"ZHID", s.cash != 0 ? v.account : 0},
                           {"PH", v.invoiceType > 1 ? QVariant(QStringLiteral("No.%1").arg(++invoice, 8, 10,
                                                                                           QLatin1Char('0')))
                                                    : QVariant()},
                           {"FPLX", v.invoiceType},
                           {"YWY", u(v.salesman)},
                           {"SKQX", v.invoiceType > 1 ? 30 : 0},
                           {"ZKJE", 0.0},
                           {"ZK", 0.0},
                           {"XSJE", s.cash},
                           {"YSJE", 0.0},
                           {"F1", 0.0},
                           {"F2", 0.0}});
            m_deliveries.push_back(s);
        }
    }

    void addReturns()
    {
        for (const Return &r : salesReturns()) {
            Stored s = number(QStringLiteral("XT"), QStringLiteral("XSTH"), date(r.month, r.day));
            int hh = 0;
            for (const Goods &g : r.lines) {
                const double price = salesPrice(g.cost);
                s.total += money(g.quantity * price * (1 + r.tax / 100.0));
                row("XSTH", {{"ZBID", s.id},
                             {"HH", ++hh},
                             {"RQ", text(s.date)},
                             {"HPID", g.item},
                             {"SL", g.quantity},
                             {"DJ", price},
                             {"DJBH", s.billNo},
                             {"CKID", r.warehouse},
                             {"CBDJ", g.cost},
                             {"NSL", r.tax},
                             {"SRCSEQ", 0},
                             {"F1", 0.0},
                             {"F2", 0.0}});
            }
            s.total = money(s.total);
            row("XSTHZB", {{"ID", s.id},
                           {"DJBH", s.billNo},
                           {"RQ", text(s.date)},
                           {"JE", s.total},
                           {"BZ", u(r.remark)},
                           {"CZY", u(kOperator)},
                           {"uFlag", r.flag},
                           {"KHID", r.customer},
                           {"CKID", r.warehouse},
                           {"THLX", 0},
                           {"SFKFSID", 0},
                           {"ZHID", 0},
                           {"YWY", u(r.salesman)},
                           {"ZKJE", 0.0},
                           {"ZK", 0.0},
                           {"XSJE", 0.0},
                           {"YSJE", 0.0},
                           {"F1", 0.0},
                           {"F2", 0.0}});
            // Kept in salesReturns() order, so a receipt's index -1 - n finds return n.
            m_returns.push_back(s);
        }
    }

    // Receipts: per settled document a line with its total (a return's negated), what was
    // settled before (cash with the document and earlier receipts) and this receipt's share.
    void addReceipts()
    {
        // Keyed by the settled document's bill number. It adds up the shares of earlier receipts
        // so a later receipt sees only what is still open.
        std::map<QString, double> settledBefore;
        for (const Receipt &r : receipts()) {
            Stored s = number(QStringLiteral("XS"), QStringLiteral("XSSK"), date(r.month, r.day));
            struct Open {
                const Stored *doc;
                double total, before;
            };
            std::vector<Open> open;
            double openSum = 0;
            for (int index : r.settled) {
                const bool isReturn = index < 0;
                // A negative index n maps to return -1 - n, so -1 is return 0 and -2 is return 1.
                // A return's total counts negatively.
                const Stored &doc = isReturn ? m_returns[size_t(-1 - index)] : m_deliveries[size_t(index)];
                const double total = isReturn ? -doc.total : doc.total;
                const double before = doc.cash + settledBefore[doc.billNo];
                open.push_back({&doc, total, before});
                openSum += total - before;
            }
            // amount -1 settles everything open, which is the sum of each document's total minus
            // its earlier settlement.
            const double settled = money(r.amount < 0 ? openSum : r.amount);
            // The allocation of "收款": in line order, each line at most its open amount.
            double rest = settled;
            int hh = 0;
            double totals = 0;
            for (const Open &o : open) {
                const double openAmount = money(o.total - o.before);
                // Each line takes its open amount, capped by what is left. For a return open −100
                // followed by a delivery open 1000 with 900 settled: the return takes −100, the
                // rest rises to 1000, and the delivery takes 1000.
                const double share = openAmount >= rest ? rest : openAmount;
                rest = money(rest - share);
                // JE of the master is the sum of the signed document totals, not the amount
                // settled.
                totals += o.total;
                settledBefore[o.doc->billNo] += share;
                row("XSSK", {{"ZBID", s.id},
                             {"HH", ++hh},
                             {"RQ", text(s.date) + QStringLiteral(" 00:00:00")},
                             {"DJBH", s.billNo},
                             {"SRCNO", o.doc->billNo},
                             {"SRCSEQ", 0},
                             {"SRCBillNo", o.doc->billNo},
                             {"SRCRQ", text(o.doc->date) + QStringLiteral(" 00:00:00")},
                             {"DDID", o.doc->id},
                             {"JE", o.total},
                             {"YSJE", o.before},
                             {"FKJE", share}});
            }
            // 1000 settled at 98 % gives FKJE 980, YFJE 1000 and ZKJE 20.
            const double received = money(r.discount * settled / 100.0);
            row("XSSKZB", {{"ID", s.id},          {"DJBH", s.billNo},   {"RQ", text(s.date)},
                           {"JE", money(totals)}, {"BZ", u(r.remark)},  {"CZY", u(kOperator)},
                           {"uFlag", r.flag},     {"KHID", r.customer}, {"FKLX", 0},
                           {"SFKFSID", r.method}, {"ZHID", r.account},  {"PH", u(r.remark)},
                           {"SYJY", false},       {"JEA", 0.0},         {"JEB", 0.0},
                           {"FKJE", received},    {"YFJE", settled},    {"ZKJE", money(settled - received)},
                           {"ZK", r.discount},    {"F1", 0.0},          {"F2", 0.0}});
        }
    }

    void addStockDocuments()
    {
        for (const Stock &d : stockDocuments()) {
            const QStringList parts = QString::fromLatin1(d.kind).split(QLatin1Char('/'));
            // The kind must exist in the document-kind table. Its prefix, numbering key, tables
            // and posting drive everything below.
            const DocumentKind *kind = findDocumentKind(parts.at(0), parts.value(1));
            Q_ASSERT(kind);
            Stored s = number(kind->prefix, kind->numberingKey, date(d.month, d.day));
            // The byte arrays stay alive for the whole loop, because row receives their constData
            // pointers.
            const QByteArray lines = kind->lineTable.toLatin1();
            const QByteArray master = kind->masterTable.toLatin1();
            const bool transfer = kind->posting == Posting::Transfer;
            const bool change = kind->posting == Posting::ByChangeType;
            // Change types 2, 5, 6, 9 and 10 are written as incoming (CRLX 2) and all others as
            // outgoing (CRLX 1). The ledger takes its direction from the type's RKL instead.
            const bool changeIn = change && (d.changeType == 2 || d.changeType == 5 || d.changeType == 6 ||
                                             d.changeType == 9 || d.changeType == 10);
            int hh = 0;
            for (const Goods &g : d.lines) {
                s.total += money(g.quantity * g.cost);
                // DJ is the cost price. For stock counts, SL holds the counted difference here and
                // is rewritten in post().
                QVariantMap line = {{"ZBID", s.id},     {"HH", ++hh},       {"RQ", text(s.date)},
                                    {"HPID", g.item},   {"SL", g.quantity}, {"DJ", g.cost},
                                    {"DJBH", s.billNo}, {"SRCSEQ", 0},      {"F1", 0.0},
                                    {"F2", 0.0}};
                // Transfers carry both warehouses as DCCID (from) and DRCID (to). Every other kind
                // has a single CKID.
                if (transfer) {
                    line.insert(QStringLiteral("DCCID"), d.warehouse);
                    line.insert(QStringLiteral("DRCID"), d.to);
                } else {
                    line.insert(QStringLiteral("CKID"), d.warehouse);
                }
                if (change) {
                    line.insert(QStringLiteral("CRLX"), changeIn ? 2 : 1);
                    line.insert(QStringLiteral("THSL"), 0.0);
                }
                row(lines.constData(), line);
            }
            s.total = money(s.total);
            QVariantMap m = {{"ID", s.id},     {"DJBH", s.billNo},  {"RQ", text(s.date)},
                             {"JE", s.total},  {"BZ", u(d.remark)}, {"CZY", u(kOperator)},
                             {"uFlag", d.flag}};
            // JSR is written only when a handler is given.
            if (*d.handler)
                m.insert(QStringLiteral("JSR"), u(d.handler));
            // Issues and counts keep their kind in CZY, product receipts in BillType.
            if (kind->masterTable == QLatin1String("LLZB") || kind->masterTable == QLatin1String("KCPDZB"))
                m.insert(QStringLiteral("CZY"), kind->kind);
            // PH is "B" followed by the last eight characters of the bill number: the two-digit
            // year, the month and the serial.
            if (kind->masterTable == QLatin1String("CPJCZB")) {
                m.insert(QStringLiteral("BillType"), kind->kind);
                m.insert(QStringLiteral("PH"), QStringLiteral("B%1").arg(s.billNo.right(8)));
            }
            if (transfer) {
                m.insert(QStringLiteral("DCCID"), d.warehouse);
                m.insert(QStringLiteral("DRCID"), d.to);
                m.insert(QStringLiteral("DBTYPE"), QStringLiteral("CKDB"));
            } else {
                m.insert(QStringLiteral("CKID"), d.warehouse);
            }
            // Other stock changes keep no JSR. They take the change type, the direction and the
            // remark again as XGXX.
            if (change) {
                m.remove(QStringLiteral("JSR"));
                m.insert(QStringLiteral("QTKCBDLXID"), d.changeType);
                m.insert(QStringLiteral("CRLX"), changeIn ? 2 : 1);
                m.insert(QStringLiteral("XGXX"), u(d.remark));
            }
            // The QTKCBDZB master is the only one written without F1 and F2.
            if (kind->masterTable != QLatin1String("QTKCBDZB")) {
                m.insert(QStringLiteral("F1"), 0.0);
                m.insert(QStringLiteral("F2"), 0.0);
            }
            row(master.constData(), m);
            // Only "KCPD" counts are collected. Adjustments share the count posting but keep SL as
            // a signed quantity that posts unchanged.
            if (kind->posting == Posting::Count && kind->kind == QLatin1String("KCPD"))
                m_counts.push_back(s);
        }
    }

    void addCash()
    {
        for (const Cash &c : cashDocuments()) {
            const DocumentKind *kind = findDocumentKind(QLatin1String(c.key));
            Q_ASSERT(kind);
            Stored s = number(kind->prefix, kind->numberingKey, date(c.month, c.day));
            const QByteArray lines = kind->lineTable.toLatin1();
            const QByteArray master = kind->masterTable.toLatin1();
            int hh = 0;
            for (const CashLine &l : c.lines) {
                // The sum is kept unrounded and rounded once into the master's JE.
                s.total += l.amount;
                row(lines.constData(), {{"ZBID", s.id},
                                        {"HH", ++hh},
                                        {"RQ", text(s.date)},
                                        {"SRCSEQ", 0},
                                        {"SRZCLBID", l.category},
                                        {"ZY", u(l.summary)},
                                        {"JE", l.amount}});
            }
            row(master.constData(), {{"ID", s.id},
                                     {"DJBH", s.billNo},
                                     {"RQ", text(s.date)},
                                     {"JE", money(s.total)},
                                     {"CZY", u(kOperator)},
                                     {"uFlag", c.flag},
                                     {"JSR", u(c.handler)},
                                     {"PH", *c.ticket ? QVariant(QLatin1String(c.ticket)) : QVariant()},
                                     {"SFKFSID", c.method},
                                     {"ZHID", c.account}});
        }
        // Bank records are numbered 1 upward in table order.
        int id = 0;
        for (const Transfer &t : kBankRecords)
            row("YHCKQK", {{"ID", ++id},
                           {"RQ", text(date(t.month, t.day))},
                           {"JSR", u(t.handler)},
                           {"ZCZHID", t.from},
                           {"ZRZHID", t.to},
                           {"PH", QLatin1String(t.ticket)},
                           {"JE", t.amount},
                           {"BZ", u(t.remark)},
                           {"CZY", u(kOperator)}});
    }

    // The ledger rows of the audited documents of every posting kind of this quarter, from the
    // posting table; stock counts take their book quantity from the ledger as it stands on
    // their date, one after the other, before they post.
    void post()
    {
        std::set<std::pair<QString, QString>> done;
        // Kinds that do not post are skipped. Count kinds are skipped because they post after the
        // book quantities below. The purchase masters are skipped because they were posted with
        // the purchasing. The set makes each master table and prefix pair post once.
        for (const DocumentKind &k : documentKinds()) {
            if (!k.posts() || k.posting == Posting::Count || k.masterTable == QLatin1String("CGSHZB") ||
                k.masterTable == QLatin1String("CGTHZB") || !done.insert({k.masterTable, k.prefix}).second)
                continue;
            // The prefix condition limits each call to documents of this kind when several kinds
            // share a master table.
            ledger(k, QStringLiteral("M.DJBH LIKE '%1%'").arg(k.prefix), false);
            // A transfer posts twice: once into the receiving warehouse with Flag 1, and once out
            // of the issuing one with Flag -1.
            if (k.posting == Posting::Transfer)
                ledger(k, QStringLiteral("M.DJBH LIKE '%1%'").arg(k.prefix), true);
        }
        const DocumentKind *count = findDocumentKind(QStringLiteral("KCPD"));
        Q_ASSERT(count);
        // Each count line first gets its book quantity from the ledger as of its date in F1, and
        // SL becomes book plus difference. A line counted −2 with 30 on the books ends with F1 30
        // and SL 28, and posts 28 − 30 = −2. The master's JE is then recomputed from the counted
        // quantities.
        for (const Stored &c : m_counts)
            m_out << QStringLiteral(
                         "UPDATE KCPD SET F1 = (SELECT COALESCE(SUM(L.Flag * L.SL), 0) FROM Inv_Itemlist L"
                         " WHERE L.HPID = KCPD.HPID AND L.CKID = KCPD.CKID AND L.RQ <= '%1'),"
                         " SL = SL + (SELECT COALESCE(SUM(L.Flag * L.SL), 0) FROM Inv_Itemlist L"
                         " WHERE L.HPID = KCPD.HPID AND L.CKID = KCPD.CKID AND L.RQ <= '%1') WHERE ZBID = %2")
                         .arg(text(c.date))
                         .arg(c.id)
                  << QStringLiteral(
                         "UPDATE KCPDZB SET JE = (SELECT ROUND(SUM(ROUND(D.SL * D.DJ, 2)), 2) FROM KCPD D"
                         " WHERE D.ZBID = KCPDZB.ID) WHERE ID = %1")
                         .arg(c.id);
        // Posts every audited row of the count kind's tables in one call, after all the book
        // quantities are set.
        ledger(*count, QStringLiteral("1 = 1"), false);
        // Rows without a warehouse are left out. A posting table with no warehouse column gives
        // NULL CKID.
        m_out << QStringLiteral(
            "INSERT INTO HPKC (CKID, HPID, QCS, JCS) SELECT DISTINCT L.CKID, L.HPID, 0, 0"
            " FROM Inv_Itemlist L WHERE L.CKID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM HPKC K"
            " WHERE K.HPID = L.HPID AND K.CKID = L.CKID)");
        // Recomputes on-hand over the whole ledger, including the purchasing rows, so it replaces
        // the stock computed after purchasing.
        m_out << QStringLiteral(
            "UPDATE HPKC SET JCS = COALESCE(QCS, 0) + (SELECT COALESCE(SUM(L.Flag * L.SL), 0)"
            " FROM Inv_Itemlist L WHERE L.HPID = HPKC.HPID AND L.CKID = HPKC.CKID)");
    }

    // Must run after every number() call. Each key and period continues after its last serial used
    // here.
    void counters()
    {
        for (const auto &[key, used] : m_counters)
            insert(m_out, QStringLiteral("MaxBillNo"), {"TableName", "MaxNo"}, {key, used + 1});
    }

private:
    // One insert-from-select of a kind's ledger rows for its audited documents matching the
    // condition: the columns the posting table names, the direction of the kind.
    void ledger(const DocumentKind &k, const QString &condition, bool issuingSide)
    {
        const PostingColumns &c = k.postingColumns;
        // An empty column name becomes a literal NULL. Any other name is read from the master row.
        const auto column = [](const QString &name) {
            return name.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("M.") + name;
        };
        // Without a kind column, the kind's type code is written. With one, documents whose column
        // is empty fall back to the upper-cased kind, or to the numbering key when the kind has no
        // name.
        const QString kindValue =
            c.ledgerKind.isEmpty() ? k.typeCode : (k.kind.isEmpty() ? k.numberingKey : k.kind.toUpper());
        const QString ledgerKind =
            c.ledgerKind.isEmpty()
                ? QStringLiteral("'%1'").arg(kindValue)
                : QStringLiteral("COALESCE(NULLIF(M.%1, ''), '%2')").arg(c.ledgerKind, kindValue);
        QString flag = QStringLiteral("1");
        QString quantity = QStringLiteral("COALESCE(D.SL, 0)");
        QString warehouse = column(c.warehouse);
        QString only;
        switch (k.posting) {
        case Posting::Out:
            flag = QStringLiteral("-1");
            break;
        case Posting::Count:
            // Counts post their counted quantity minus the book quantity in F1. Adjustments, whose
            // kind is 'KCTZ', post SL as it is.
            quantity =
                QStringLiteral("(CASE WHEN %1 = 'KCTZ' THEN COALESCE(D.SL, 0) ELSE COALESCE(D.SL, 0) - "
                               "COALESCE(D.F1, 0) END)")
                    .arg(ledgerKind);
            // Count lines with no difference write no ledger row.
            only = QStringLiteral(" AND ") + quantity + QStringLiteral(" <> 0");
            break;
        case Posting::Transfer:
            if (issuingSide) {
                flag = QStringLiteral("-1");
                warehouse = column(c.issuingWarehouse);
            }
            break;
        case Posting::ByChangeType:
            // For other stock changes, types with a non-zero RKL post in with Flag 1, and all
            // other types post out with Flag -1.
            flag = QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM QTKCBDLX T WHERE T.ID = M.QTKCBDLXID AND "
                                  "T.RKL <> 0) THEN 1 ELSE -1 END)");
            break;
        case Posting::In:
        case Posting::None:
            break;
        }
        // The first arg call fills %1 to %9. The second fills %10 and %11, the lowest markers
        // left. JE is quantity × price, dates fall back to the master's, and lines without an item
        // are skipped.
        m_out << QStringLiteral(
                     "INSERT INTO Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CustVendID,"
                     " Employee, CKID, F1) SELECT COALESCE(D.RQ, M.RQ), %1, %2, M.DJBH, D.HPID, D.HH, %3,"
                     " COALESCE(D.DJ, 0), %3 * COALESCE(D.DJ, 0), %4, %5, %6, %7 FROM %8 D JOIN %9 M ON"
                     " D.ZBID = M.ID WHERE M.uFlag = (SELECT fAuditNum FROM CompanyInfo WHERE fAccountID"
                     " = 1) AND D.HPID IS NOT NULL AND %10%11 ORDER BY M.DJBH, D.HH")
                     .arg(ledgerKind, flag, quantity, column(c.partner), column(c.employee), warehouse,
                          column(c.kindCode), k.lineTable, k.masterTable)
                     .arg(condition, only);
    }

    QStringList &m_out;
    QDate m_today;
    std::map<QString, int> m_counters;
    std::vector<Stored> m_orders, m_deliveries, m_returns, m_counts;
};

} // namespace

// Deliveries need the orders, and receipts need the deliveries and returns. post() runs after
// every document has been written, and counters() runs last.
void appendDemoQuarterDocuments(QStringList &out, const QDate &today)
{
    Builder b(out, today);
    b.addOrders();
    b.addDeliveries();
    b.addReturns();
    b.addReceipts();
    b.addStockDocuments();
    b.addCash();
    b.post();
    b.counters();
}

} // namespace zq::schema
