// The demo company's purchasing: orders, receipts, returns and payments over two months, in the
// states a user meets (drafts, audited, orders open, fully received, over-received, stopped),
// with the ledger rows and stock the audited documents stand for.

#include "schema/demodocuments.h"

#include "schema/demosql.h"
#include "schema/tables_builder.h"

#include <QVariant>
#include <cmath>
#include <map>
#include <vector>

namespace zq::schema
{

namespace
{

using detail::insert;
using detail::money;
using detail::u;

// Written as CZY on every order, receipt, return and payment master row.
const char *const kOperator = "系统管理员";
const char *const kBuyer = "周海涛";   // head of purchasing
const char *const kAssistant = "韩雪"; // buyer of the domestic purchasing group

// One document line. The price is before tax. orderLine is 1-based, and 0 means the line is not
// taken from an order.
struct Line {
    int item;
    double quantity;
    double price;
    int orderLine = 0; // line of the referenced order (receipts)
};

// The same record serves orders, receipts and returns. Fields a kind does not use keep their
// defaults. order indexes orders(), and stopped matters for orders only.
struct Doc {
    int month; // 0: the month before today's, 1: today's month
    int day;
    int supplier;
    int warehouse;   // receipts and returns
    int invoiceType; // receipts: FPLX; orders and returns: the lines' tax rate
    int flag;        // uFlag (the demo works with one audit level)
    const char *salesman;
    const char *remark;
    std::vector<Line> lines;
    int order = -1;       // receipts: index of the order the lines come from
    double paidNow = 0;   // XFJE; < 0 stands for the whole total
    int method = 0;       // SFKFSID
    int account = 0;      // ZHID
    bool stopped = false; // orders: ZT
};

// Tax rate of a receipt line by the receipt's invoice type (收据, 普通发票, 增值税发票).
double taxOfInvoice(int invoiceType)
{
    // Invoice type 3 gives 17 %, 2 gives 3 %, and any other value gives 0.
    return invoiceType == 3 ? 17.0 : invoiceType == 2 ? 3.0 : 0.0;
}

// Built once. The position in the vector is the index that a receipt's order field refers to. The
// third order is stopped, and the sixth is a draft with tax rate 0.
const std::vector<Doc> &orders()
{
    static const std::vector<Doc> d = {
        {0, 3, 1, 0, 17, 1, kBuyer, "月度钢材采购", {{1, 2000, 5.2}, {2, 1500, 4.8}, {3, 300, 18.5}}},
        {0, 6, 3, 0, 17, 1, kAssistant, "电机开关及螺钉", {{4, 100, 65}, {13, 80, 18}, {6, 300, 6.5}}},
        {0, 15, 6, 0, 17, 1, kBuyer, "轴承齿轮", {{12, 2000, 2.2}, {14, 500, 3.8}}, -1, 0, 0, 0, true},
        {1, 2, 2, 0, 17, 1, kAssistant, "碳刷电源线", {{7, 2000, 1.2}, {8, 500, 3.5}}},
        {1, 5, 4, 0, 17, 1, kBuyer, "包装材料", {{9, 1000, 2.8}, {11, 400, 4.5}}},
        {1, 8, 5, 0, 0, 0, kAssistant, "门市补货", {{24, 50, 8.5}, {25, 100, 3.2}}},
    };
    return d;
}

const std::vector<Doc> &receipts()
{
    static const std::vector<Doc> d = {
        {0, 5, 1, 1, 3, 1, kBuyer, "钢材到货", {{1, 2000, 5.2, 1}, {2, 1500, 4.8, 2}}, 0},
        {0, 9, 3, 1, 3, 1, kAssistant, "电机到货（部分）", {{4, 100, 65, 1}, {13, 50, 18, 2}}, 1, 5000, 3, 2},
        {0, 12, 1, 1, 3, 1, kBuyer, "无缝钢管到货", {{3, 300, 18.5, 3}}, 0},
        {0, 18, 6, 4, 2, 1, kBuyer, "轴承到货", {{12, 1000, 2.2, 1}}, 2},
        {0,
         22,
         5,
         3,
         1,
         1,
         kAssistant,
         "门市配件现购",
         {{24, 40, 8.5}, {25, 100, 3.2}, {26, 60, 6.5}},
         -1,
         -1,
         1,
         1},
        {1, 3, 2, 1, 3, 1, kAssistant, "碳刷电源线到货", {{7, 2000, 1.2, 1}, {8, 600, 3.5, 2}}, 3},
        {1, 6, 4, 5, 1, 1, kBuyer, "工具箱纸箱", {{10, 100, 12}, {11, 200, 4.5}}},
        {1, 9, 3, 1, 3, 0, kAssistant, "螺钉补到", {{13, 20, 18, 2}}, 1},
        {1, 10, 5, 3, 1, 0, kAssistant, "切割片砂轮片", {{27, 200, 1.5}, {28, 200, 2.2}}},
    };
    return d;
}

const std::vector<Doc> &returns()
{
    // The second return is refunded in full at once (paidNow -1) with method 1 and account 1. The
    // third return is a draft.
    static const std::vector<Doc> d = {
        {0, 25, 1, 1, 17, 1, kBuyer, "质量不合格退回", {{1, 100, 5.2}}},
        {1, 7, 5, 3, 0, 1, kAssistant, "包装破损退回", {{26, 10, 6.5}}, -1, -1, 1, 1},
        {1, 10, 2, 1, 17, 0, kAssistant, "超订单数量退回", {{8, 100, 3.5}}},
    };
    return d;
}

// receipt is an index into receipts() and into the rows that addReceipts returns, which follow the
// same order.
struct Payment {
    int month, day, receipt;
    double amount;
    int method, account;
    const char *remark;
};

const Payment kPayments[] = {
    {0, 28, 0, 20592, 2, 2, "付钢材款"},
    {1, 4, 1, 3000, 3, 2, "付电机部分货款"},
};

class Builder
{
public:
    Builder(QStringList &out, const QDate &today) : m_out(out), m_today(today) {}

    // Month 0 is the month before today's and month 1 is today's. In today's month the day is
    // clamped to today, so no document is dated in the future: day 9 with today the 4th gives the
    // 4th.
    QDate date(int month, int day) const
    {
        const QDate first = QDate(m_today.year(), m_today.month(), 1).addMonths(month - 1);
        return month == 1 ? first.addDays(std::min(day, m_today.day()) - 1) : first.addDays(day - 1);
    }

    // The next number of a kind in the month of date: prefix, year, month, four-digit serial.
    std::pair<QString, qint64> number(const QString &prefix, const QString &key, const QDate &d)
    {
        // Counters are kept per key and yyyyMM period and start at 1. The ID is the bill number
        // without its prefix, so a month's first "CD" number is CD + yyyyMM + 0001 with ID
        // yyyyMM0001.
        const QString period = d.toString(QStringLiteral("yyyyMM"));
        const int serial = ++m_counters[key + period];
        const QString billNo = prefix + period + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
        return {billNo, billNo.mid(prefix.size()).toLongLong()};
    }

    void counters()
    {
        // Writes one MaxBillNo row per key and period, with TableName set to key + yyyyMM and
        // MaxNo one past the last serial used. It must run after every number() call.
        for (const auto &[key, used] : m_counters)
            insert(m_out, QStringLiteral("MaxBillNo"), {"TableName", "MaxNo"}, {key, used + 1});
    }

    struct Stored {
        QString billNo;
        qint64 id;
        QDate date;
        double total;
    };

    // Each line's tax-inclusive amount is rounded by money before it is summed, with invoiceType
    // used as the tax rate. Order 0 totals 12168 + 8424 + 6493.5 = 27085.5. JHRQ is set seven days
    // after the order date.
    std::vector<Stored> addOrders()
    {
        std::vector<Stored> stored;
        for (const Doc &o : orders()) {
            const QDate d = date(o.month, o.day);
            const auto [billNo, id] = number(QStringLiteral("CD"), QStringLiteral("CGDD"), d);
            double total = 0;
            int hh = 0;
            for (const Line &l : o.lines) {
                total += money(l.quantity * l.price * (1 + o.invoiceType / 100.0));
                insert(m_out, QStringLiteral("CGDD"),
                       {"ZBID", "HH", "RQ", "HPID", "SL", "DJ", "DJBH", "NSL", "SRCSEQ", "F1", "F2"},
                       {id, ++hh, d.toString(Qt::ISODate), l.item, l.quantity, l.price, billNo,
                        double(o.invoiceType), 0, 0.0, 0.0});
            }
            insert(m_out, QStringLiteral("CGDDZB"),
                   {"ID", "DJBH", "RQ", "JE", "BZ", "CZY", "uFlag", "GYSID", "JHRQ", "JHDD", "YWY", "ZT"},
                   {id, billNo, d.toString(Qt::ISODate), money(total), u(o.remark), u(kOperator), o.flag,
                    o.supplier, d.addDays(7).toString(Qt::ISODate), u("本公司仓库"), u(o.salesman),
                    o.stopped});
            stored.push_back({billNo, id, d, money(total)});
        }
        return stored;
    }

    // orderRows must be the result of addOrders, because a receipt's order field indexes it
    // directly.
    std::vector<Stored> addReceipts(const std::vector<Stored> &orderRows)
    {
        std::vector<Stored> stored;
        // The invoice serial is pre-incremented, so the first receipt whose invoice type is above
        // 1 gets No.00003181. Other receipts get NULL PH and FKQX 0.
        int invoice = 3180;
        for (const Doc &r : receipts()) {
            const QDate d = date(r.month, r.day);
            const auto [billNo, id] = number(QStringLiteral("CS"), QStringLiteral("CGSH"), d);
            const double tax = taxOfInvoice(r.invoiceType);
            double total = 0;
            int hh = 0;
            for (const Line &l : r.lines) {
                total += money(l.quantity * l.price * (1 + tax / 100.0));
                // A line links to the order only when the receipt names an order and the line
                // names an order line. Otherwise SRCNO is NULL and SRCSEQ and DDID are 0.
                const bool fromOrder = r.order >= 0 && l.orderLine > 0;
                insert(m_out, QStringLiteral("CGSH"),
                       {"ZBID", "HH", "RQ", "HPID", "SL", "DJ", "DJBH", "SRCNO", "SRCSEQ", "CKID", "NSL",
                        "DDID", "F1", "F2"},
                       {id, ++hh, d.toString(Qt::ISODate), l.item, l.quantity, l.price, billNo,
                        fromOrder ? QVariant(orderRows[size_t(r.order)].billNo) : QVariant(),
                        fromOrder ? l.orderLine : 0, r.warehouse, tax,
                        fromOrder ? orderRows[size_t(r.order)].id : 0, 0.0, 0.0});
            }
            total = money(total);
            // paidNow -1 stands for the whole rounded total. When nothing is paid, SFKFSID and
            // ZHID are written as 0 instead of the Doc's method and account.
            const double paid = r.paidNow < 0 ? total : r.paidNow;
            insert(
                m_out, QStringLiteral("CGSHZB"),
                {"ID",   "DJBH", "RQ",   "JE",   "BZ",  "CZY",  "uFlag", "GYSID", "CKID", "CGLX", "SFKFSID",
                 "ZHID", "PH",   "FKQX", "FPLX", "YWY", "XFJE", "YFJE",  "ZKJE",  "ZK",   "F1",   "F2"},
                {id,
                 billNo,
                 d.toString(Qt::ISODate),
                 total,
                 u(r.remark),
                 u(kOperator),
                 r.flag,
                 r.supplier,
                 r.warehouse,
                 0,
                 paid != 0 ? r.method : 0,
                 paid != 0 ? r.account : 0,
                 r.invoiceType > 1 ? QVariant(QStringLiteral("No.%1").arg(++invoice, 8, 10, QLatin1Char('0')))
                                   : QVariant(),
                 r.invoiceType > 1 ? 30 : 0,
                 r.invoiceType,
                 u(r.salesman),
                 paid,
                 0.0,
                 0.0,
                 0.0,
                 0.0,
                 0.0});
            stored.push_back({billNo, id, d, total});
        }
        return stored;
    }

    // Follows the pattern of addReceipts with CGTH and CGTHZB, taking the tax rate straight from
    // invoiceType. Returns are not kept, since no later step refers to them.
    void addReturns()
    {
        for (const Doc &t : returns()) {
            const QDate d = date(t.month, t.day);
            const auto [billNo, id] = number(QStringLiteral("CT"), QStringLiteral("CGTH"), d);
            double total = 0;
            int hh = 0;
            for (const Line &l : t.lines) {
                total += money(l.quantity * l.price * (1 + t.invoiceType / 100.0));
                insert(m_out, QStringLiteral("CGTH"),
                       {"ZBID", "HH", "RQ", "HPID", "SL", "DJ", "DJBH", "SRCSEQ", "CKID", "NSL", "F1", "F2"},
                       {id, ++hh, d.toString(Qt::ISODate), l.item, l.quantity, l.price, billNo, 0,
                        t.warehouse, double(t.invoiceType), 0.0, 0.0});
            }
            total = money(total);
            const double paid = t.paidNow < 0 ? total : t.paidNow;
            insert(m_out, QStringLiteral("CGTHZB"),
                   {"ID", "DJBH", "RQ", "JE", "BZ", "CZY", "uFlag", "GYSID", "CKID", "THLX", "SFKFSID",
                    "ZHID", "YWY", "XFJE", "YFJE", "ZKJE", "ZK", "F1", "F2"},
                   {id, billNo, d.toString(Qt::ISODate), total, u(t.remark), u(kOperator), t.flag, t.supplier,
                    t.warehouse, 0, paid != 0 ? t.method : 0, paid != 0 ? t.account : 0, u(t.salesman), paid,
                    0.0, 0.0, 0.0, 0.0, 0.0});
        }
    }

    // receiptRows must be the result of addReceipts, in the order of receipts().
    void addPayments(const std::vector<Stored> &receiptRows)
    {
        for (const Payment &p : kPayments) {
            const QDate d = date(p.month, p.day);
            const auto [billNo, id] = number(QStringLiteral("CF"), QStringLiteral("CGFK"), d);
            const Doc &r = receipts()[size_t(p.receipt)];
            const Stored &settled = receiptRows[size_t(p.receipt)];
            // Takes as already paid only what was paid with the receipt itself. The second receipt
            // totals 7605 + 1053 = 8658 with 5000 paid at once, so the 3000 payment leaves 658
            // open.
            const double before = r.paidNow < 0 ? settled.total : r.paidNow;
            insert(m_out, QStringLiteral("CGFK"),
                   {"ZBID", "HH", "RQ", "DJBH", "SRCNO", "SRCSEQ", "SRCBillNo", "SRCRQ", "DDID", "JE", "YFJE",
                    "FKJE"},
                   {id, 1, d.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"), billNo, settled.billNo, 0,
                    settled.billNo, settled.date.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"),
                    settled.id, settled.total, before, p.amount});
            // Every payment master is written with uFlag 1 and ZK 100, and carries the amount as
            // both FKJE and YFJE.
            insert(m_out, QStringLiteral("CGFKZB"),
                   {"ID", "DJBH", "RQ",  "JE",  "BZ",   "CZY",  "uFlag", "GYSID", "FKLX", "SFKFSID", "ZHID",
                    "PH", "SYJY", "JEA", "JEB", "FKJE", "YFJE", "ZKJE",  "ZK",    "F1",   "F2"},
                   {id,       billNo,      d.toString(Qt::ISODate),
                    p.amount, u(p.remark), u(kOperator),
                    1,        r.supplier,  1,
                    p.method, p.account,   u(p.remark),
                    false,    0.0,         0.0,
                    p.amount, p.amount,    0.0,
                    100.0,    0.0,         0.0});
        }
    }

    // The audited receipts and returns in the ledger, as their final audit writes them, and the
    // stock table following the ledger: on hand = opening quantity + the ledger's balance.
    void post()
    {
        // A document counts as audited when its uFlag equals fAuditNum of account 1. Documents
        // with any other flag stay out of the ledger and out of the stock.
        const QString audited = QStringLiteral("(SELECT fAuditNum FROM CompanyInfo WHERE fAccountID = 1)");
        // Receipts post with Flag 1 and returns with -1. The chained arg calls fill %1 to %3, then
        // %4, then %5 and %6. JE is SL × DJ before tax, and F1 takes the master's CGLX or THLX.
        for (const auto &[lines, master, code, flag, kindColumn] :
             {std::tuple{"CGSH", "CGSHZB", "CS", 1, "CGLX"}, std::tuple{"CGTH", "CGTHZB", "CT", -1, "THLX"}})
            m_out
                << QStringLiteral(
                       "INSERT INTO Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CustVendID,"
                       " Employee, CKID, F1) SELECT D.RQ, '%3', %4, M.DJBH, D.HPID, D.HH, D.SL, D.DJ,"
                       " D.SL * D.DJ, M.GYSID, M.YWY, M.CKID, M.%5 FROM %1 D JOIN %2 M ON D.ZBID = M.ID"
                       " WHERE M.uFlag = %6 ORDER BY M.DJBH, D.HH")
                       .arg(QLatin1String(lines), QLatin1String(master), QLatin1String(code))
                       .arg(flag)
                       .arg(QLatin1String(kindColumn), audited);
        // Adds a zero row for each warehouse and item pair in the ledger that HPKC lacks, so the
        // update below reaches every pair.
        m_out << QStringLiteral("INSERT INTO HPKC (CKID, HPID, QCS, JCS) SELECT DISTINCT L.CKID, L.HPID, 0, 0"
                                " FROM Inv_Itemlist L WHERE NOT EXISTS (SELECT 1 FROM HPKC K"
                                " WHERE K.HPID = L.HPID AND K.CKID = L.CKID)");
        // Recomputes JCS for every HPKC row as the opening quantity plus the signed ledger sum.
        // The rows written here give item 1 in warehouse 1 +2000 from the first receipt and −100
        // from the first return.
        m_out << QStringLiteral(
            "UPDATE HPKC SET JCS = COALESCE(QCS, 0) + (SELECT COALESCE(SUM(L.Flag * L.SL), 0)"
            " FROM Inv_Itemlist L WHERE L.HPID = HPKC.HPID AND L.CKID = HPKC.CKID)");
    }

private:
    QStringList &m_out;
    QDate m_today;
    std::map<QString, int> m_counters;
};

} // namespace

// The call order matters: receipts need the order rows, payments need the receipt rows, post()
// reads the documents already written, and counters() must see every serial.
void appendDemoPurchaseDocuments(QStringList &out, const QDate &today)
{
    Builder b(out, today);
    const auto orderRows = b.addOrders();
    const auto receiptRows = b.addReceipts(orderRows);
    b.addReturns();
    b.addPayments(receiptRows);
    b.post();
    b.counters();
}

} // namespace zq::schema
