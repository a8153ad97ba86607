/*
 * Builds the dataset rules of document windows from the document-kind table. The pure amount and
 * text functions at the bottom of the file are wrapped into DataSetRule objects: one calculated
 * amount field per line dataset, display texts for state and tax-rate fields, and a cached order
 * number for lines taken from orders. registerDocumentRules walks every kind once and adds each
 * master or line dataset's rules only the first time that dataset name appears. Each rule's
 * calculate lambda reads the current row through numberOf and writes its result back with setCalc.
 */
#include "client/documents/documentrules.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetrules.h"

#include <QHash>
#include <QSet>
#include <memory>

using zq::dataset::CalculatedField;
using zq::dataset::ClientDataSet;
using zq::dataset::DataSetRule;
using zq::dataset::DataSetRules;
using zq::dataset::Field;
using zq::dataset::numberOf;
using zq::dataset::RuleContext;
using zq::schema::DocumentKind;
using zq::schema::LineAmount;

namespace zq::documents
{

namespace
{

// Writes only when the dataset really has the field, so a calculate on a dataset without that
// calculated field does nothing instead of failing.
void setCalc(ClientDataSet &ds, const QString &name, const QVariant &value)
{
    if (Field *f = ds.findField(name))
        f->setValue(value);
}

// Picks the formula by the kind's rule and reads its inputs from the current row. Example for
// Taxed: SL 10, DJ 2, NSL 17 gives 10 * 2 * 1.17 = 23.4. None falls out of the switch and returns
// 0.
double amountOf(LineAmount rule, const ClientDataSet &ds)
{
    switch (rule) {
    case LineAmount::Taxed:
        return taxedLineAmount(numberOf(ds, "SL"), numberOf(ds, "DJ"), numberOf(ds, "NSL"));
    case LineAmount::Plain:
        return plainLineAmount(numberOf(ds, "SL"), numberOf(ds, "DJ"));
    case LineAmount::Adjustment:
        return adjustmentAmount(numberOf(ds, "SL"), numberOf(ds, "DJ"), numberOf(ds, "JDJ"));
    case LineAmount::OpenReceivable:
        return openAmount(numberOf(ds, "JE"), numberOf(ds, "YSJE"));
    case LineAmount::OpenPayable:
        return openAmount(numberOf(ds, "JE"), numberOf(ds, "YFJE"));
    case LineAmount::None:
        break;
    }
    return 0.0;
}

// The captured amount and field name are fixed per rule; each calculate recomputes the field from
// the current row, shown with the "0.00" format.
DataSetRule lineAmountRule(const QString &dataSet, LineAmount amount)
{
    DataSetRule r;
    r.dataSet = dataSet;
    const QString field = lineAmountField(amount);
    r.calculatedFields.push_back(CalculatedField{field, FieldType::Float, 0, {}, QStringLiteral("0.00")});
    r.calculate = [amount, field](ClientDataSet &ds, const RuleContext &) {
        setCalc(ds, field, amountOf(amount, ds));
    };
    return r;
}

// A line taken from an order shows the order's number (read once per order and dataset).
DataSetRule orderNumberRule(const QString &dataSet, const QString &orderTable)
{
    DataSetRule r;
    r.dataSet = dataSet;
    r.calculatedFields.push_back(
        CalculatedField{QStringLiteral("cDDBH"), FieldType::Text, 30, QStringLiteral("订单号"), {}});
    // Shared by every copy of the lambda, so the cache lives as long as the rule does. It holds
    // one entry per order ID, so each distinct order is queried once per dataset.
    auto cache = std::make_shared<QHash<qint64, QString>>();
    r.calculate = [cache, orderTable](ClientDataSet &ds, const RuleContext &context) {
        const qint64 orderId = qint64(numberOf(ds, "DDID"));
        // Without an order ID, or without a query function in the context, the field is cleared
        // rather than left with the previous row's number.
        if (orderId == 0 || !context.queryValue) {
            setCalc(ds, QStringLiteral("cDDBH"), QString());
            return;
        }
        auto it = cache->constFind(orderId);
        if (it == cache->constEnd()) {
            // An order that no longer exists shows an empty number (not "0"). The table name
            // comes from the kind table, the ID is a number: nothing of the user's text is in it.
            const QVariant number = context.queryValue(
                QStringLiteral("select DJBH from %1 where ID = %2").arg(orderTable).arg(orderId));
            // A null result, meaning no such order, is cached as an empty string, so it is not
            // asked for again.
            it = cache->insert(orderId, number.isNull() ? QString() : number.toString());
        }
        setCalc(ds, QStringLiteral("cDDBH"), *it);
    };
    return r;
}

// Adds no calculated field; it only maps an existing field to a function that gives its shown
// text.
DataSetRule textRule(const QString &dataSet, const char *field, QString (*text)(const Field &))
{
    DataSetRule r;
    r.dataSet = dataSet;
    r.texts.push_back({QLatin1String(field), text});
    return r;
}

} // namespace

double taxedLineAmount(double quantity, double price, double taxRatePercent)
{
    return quantity * price * (1 + taxRatePercent / 100.0);
}

double plainLineAmount(double quantity, double price)
{
    return quantity * price;
}

// Example: SL 5, DJ 12, JDJ 10 gives (12 - 10) * 5 = 10. A price cut gives a negative amount.
double adjustmentAmount(double quantity, double newPrice, double oldPrice)
{
    return (newPrice - oldPrice) * quantity;
}

double openAmount(double amount, double settled)
{
    return amount - settled;
}

// Null shows nothing, and so does any level other than 0 and 1 (a second audit level of 2, for
// example).
QString documentStateText(const Field &f)
{
    if (f.isNull())
        return {};
    switch (f.asInteger()) {
    case 0:
        return QStringLiteral("草稿");
    case 1:
        return QStringLiteral("审核");
    default:
        return {};
    }
}

// The stored value plus a percent sign, so 17 shows as "17%"; null stays empty.
QString taxRateText(const Field &f)
{
    return f.isNull() ? QString() : f.asString() + QLatin1Char('%');
}

// The three per-unit formulas share "cJE"; the open-amount rules write their own fields. This must
// match the field lineAmountRule declares.
QString lineAmountField(LineAmount rule)
{
    switch (rule) {
    case LineAmount::Taxed:
    case LineAmount::Plain:
    case LineAmount::Adjustment:
        return QStringLiteral("cJE");
    case LineAmount::OpenReceivable:
        return QStringLiteral("aWSJE");
    case LineAmount::OpenPayable:
        return QStringLiteral("aWFJE");
    case LineAmount::None:
        break;
    }
    return {};
}

void registerDocumentRules(DataSetRules &rules)
{
    // Kinds of one window share datasets: each dataset gets its rules once.
    QSet<QString> masters;
    QSet<QString> lines;
    for (const DocumentKind &k : zq::schema::documentKinds()) {
        const QString master = zq::schema::masterDataSet(k);
        const QString line = zq::schema::lineDataSet(k);
        // Compared in lower case, so names differing only in case count as one dataset. The first
        // kind met for a dataset decides its rules.
        if (!masters.contains(master.toLower())) {
            masters.insert(master.toLower());
            rules.add(textRule(master, "uFlag", documentStateText));
            if (!k.lookups.isEmpty()) {
                DataSetRule r;
                r.dataSet = master;
                r.lookups = k.lookups;
                rules.add(std::move(r));
            }
        }
        // Lines are deduplicated separately from masters: a kind whose master is already
        // registered still registers its line dataset if that dataset is new.
        if (lines.contains(line.toLower()))
            continue;
        lines.insert(line.toLower());
        if (k.lineAmount != LineAmount::None)
            rules.add(lineAmountRule(line, k.lineAmount));
        if (k.lineAmount == LineAmount::Taxed)
            rules.add(textRule(line, "NSL", taxRateText));
        if (!k.orderTable.isEmpty())
            rules.add(orderNumberRule(line, k.orderTable));
    }
    // Returns of lent goods: lines without a document kind of their own.
    rules.add(lineAmountRule(QStringLiteral("Thgc"), LineAmount::Plain));
    // A refused sales order row is settled in the reconcile dialog.
    DataSetRule orders;
    // This adds no calculated field or text, only the reconcile flag for this dataset.
    orders.dataSet = QStringLiteral("Xsdd");
    orders.reconcileDialog = true;
    rules.add(std::move(orders));
}

} // namespace zq::documents
