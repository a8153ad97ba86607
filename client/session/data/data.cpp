/*
 * Holds the session's two remote connections and creates, on first request, one ClientDataSet per
 * provider found in the main module's schema, keyed by the lowercased provider name. Each new
 * dataset gets rules attached: calculated amount and order-number fields, an onCalcFields handler,
 * a beforeOpen hook that opens lookup datasets, and display and edit rules that are reapplied
 * whenever the dataset becomes active. A static QPointer holds the current TData for instance(). A
 * pool of datasets on the pTmp provider is handed out again whenever one is inactive.
 */
#include "client/session/data/data.h"

#include "client/session/data/datahelpers.h"
#include "client/session/data/texthelpers.h"

#include "platform/widgets/reconciledialog.h"
#include "schema/providers.h"

#include <QPointer>

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::dataset::FieldKind;
using zq::remote::RemoteConnection;
using zq::schema::Module;

namespace zq::session {

namespace {

// Function-local static, so it exists on first use; being a QPointer, it also clears itself when
// the TData it points to is destroyed.
QPointer<TData> &currentModule()
{
    static QPointer<TData> module;
    return module;
}

// Exact, case-insensitive match against the listed names; used throughout to select rules by
// dataset name.
bool nameIn(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- display rules: value -> shown text, by dataset and field ----

using TextRule = QString (*)(const Field &);

// Values 1 to 5 index texts; null, 0 or any other value shows empty.
QString itemAttributeText(const Field &f)
{
    static const char *const texts[] = {"库存商品", "服务/劳务", "其它收入", "其它支出", "折扣"};
    if (f.isNull())
        return {};
    const qint64 v = f.asInteger();
    return v >= 1 && v <= 5 ? QString::fromUtf8(texts[v - 1]) : QString();
}

QString taxRateText(const Field &f)
{
    return f.isNull() ? QString() : f.asString() + QLatin1Char('%');
}

QString documentStateText(const Field &f)
{
    if (f.isNull())
        return {};
    switch (f.asInteger()) {
    case 0: return QStringLiteral("草稿");
    case 1: return QStringLiteral("审核");
    default: return {};
    }
}

// Boolean fields: null shows empty, true the first text and false the second.
QString accountKindText(const Field &f) { return f.isNull() ? QString() : f.asBoolean() ? QStringLiteral("银行存款类") : QStringLiteral("现金类"); }
QString incomeKindText(const Field &f) { return f.isNull() ? QString() : f.asBoolean() ? QStringLiteral("收入类") : QStringLiteral("支出类"); }
QString stockKindText(const Field &f) { return f.isNull() ? QString() : f.asBoolean() ? QStringLiteral("入库类") : QStringLiteral("出库类"); }
QString returnFlagText(const Field &f) { return f.isNull() ? QString() : f.asBoolean() ? QStringLiteral("需要") : QStringLiteral("不需要"); }

QString payMethodText(const Field &f)
{
    if (f.isNull())
        return {};
    switch (f.asInteger()) {
    case 1: return QStringLiteral("月薪");
    case 2: return QStringLiteral("计件");
    default: return {};
    }
}

// Indents the caption by four spaces per mLevel of the same record, then cuts the result to 50
// characters. Level 2 puts eight spaces before the caption; a missing mLevel field or a negative
// level means no indent.
QString menuCaptionText(const Field &f)
{
    const ClientDataSet *ds = f.dataSet();
    const Field *level = ds ? ds->findField(QStringLiteral("mLevel")) : nullptr;
    const int n = level ? int(level->asInteger()) : 0;
    return (QString(qMax(n, 0) * 4, QLatin1Char(' ')) + f.asString()).left(50);
}

// A rule applies its text function to the named field in every dataset whose name passes matches.
struct DisplayRule {
    bool (*matches)(const QString &dataSet);
    const char *field;
    TextRule text;
};

// A document master is recognized by a dataset name ending in zb, in any case.
bool isDocumentMaster(const QString &ds) { return ds.endsWith(QLatin1String("zb"), Qt::CaseInsensitive); }

const DisplayRule kDisplayRules[] = {
    {[](const QString &d) { return nameIn(d, {"Hp", "HpHelp"}); }, "HPSXID", itemAttributeText},
    {[](const QString &d) { return nameIn(d, {"Hphsff"}); }, "LB", itemAttributeText},
    {[](const QString &d) { return nameIn(d, {"Cgdd", "Cgsh", "Cgth", "Xsdd", "Xskd", "Xsth", "XsThgc"}); }, "NSL", taxRateText},
    {isDocumentMaster, "uFlag", documentStateText},
    {[](const QString &d) { return nameIn(d, {"Zh"}); }, "YHL", accountKindText},
    {[](const QString &d) { return d.startsWith(QLatin1String("Srzclb"), Qt::CaseInsensitive); }, "SRL", incomeKindText},
    {[](const QString &d) { return nameIn(d, {"Qtkcbdlx"}); }, "RKL", stockKindText},
    {[](const QString &d) { return nameIn(d, {"Qtkcbdlx"}); }, "THBZ", returnFlagText},
    {[](const QString &d) { return nameIn(d, {"Yg"}); }, "JSFF", payMethodText},
    {[](const QString &d) { return nameIn(d, {"AppMenu"}); }, "mCaption", menuCaptionText},
};

// ---- calculated fields ----

double num(const ClientDataSet &ds, const char *name)
{
    // A missing field counts as 0, so a formula over absent fields gives 0 instead of failing.
    const Field *f = ds.findField(QLatin1String(name));
    return f ? f->asFloat() : 0.0;
}

void setCalc(ClientDataSet &ds, const char *name, const QVariant &value)
{
    // Writing to a missing field does nothing.
    if (Field *f = ds.findField(QLatin1String(name)))
        f->setValue(value);
}

enum class CalcKind { TaxedAmount, Amount, Adjustment, OpenReceivable, OpenPayable };

// found is false for datasets with no amount rule; the returned kind is then not used.
CalcKind calcKindOf(const QString &ds, bool *found)
{
    *found = true;
    if (nameIn(ds, {"Cgdd", "Cgth", "Xsdd", "Xsth", "Cgsh", "Xskd"}))
        return CalcKind::TaxedAmount;
    if (nameIn(ds, {"Ll", "Tl", "Cpjc", "Kcpd", "Ckdb", "Qtkcbd", "Thgc", "Sc_scjh", "Sc_wlxqjh", "Sc_bom", "Sc_cgjh",
                    "SC_ProduceOrder", "SC_Wtjg"}))
        return CalcKind::Amount;
    if (nameIn(ds, {"Chtj"}))
        return CalcKind::Adjustment;
    if (nameIn(ds, {"Xssk"}))
        return CalcKind::OpenReceivable;
    if (nameIn(ds, {"Cgfk"}))
        return CalcKind::OpenPayable;
    *found = false;
    return CalcKind::Amount;
}

// The order a receipt or delivery line came from: purchase orders for receipt lines, sales
// orders for delivery lines.
QString orderNumberOf(const QString &dataSetName, qint64 orderId)
{
    // Xskd lines look up sales order masters; the other caller, Cgsh, looks up purchase order
    // masters.
    const QString table = nameIn(dataSetName, {"Xskd"}) ? QStringLiteral("XSDDZB") : QStringLiteral("CGDDZB");
    // An order that no longer exists shows an empty number (VarToText would say "0").
    return QueryValue(QStringLiteral("select DJBH from %1 where ID = %2").arg(table).arg(orderId)).toString();
}

} // namespace

// Constructing a TData makes it the current module that instance() returns.
TData::TData(QObject *parent)
    : QObject(parent), m_cn(new RemoteConnection(this)), m_cnBb(new RemoteConnection(this))
{
    m_cn->setObjectName(QStringLiteral("cn"));
    m_cnBb->setObjectName(QStringLiteral("CnBb"));
    currentModule() = this;
}

TData::~TData()
{
    // Clears the pointer only if it still points here, so destroying an older module leaves a
    // newer current one in place.
    if (currentModule() == this)
        currentModule() = nullptr;
}

TData *TData::instance()
{
    return currentModule();
}

void TData::makeCurrent(TData *data)
{
    currentModule() = data;
}

void TData::connectServer(const QString &host, quint16 port)
{
    // Both connections drop before reconnecting. CnBb connects only if the main connection
    // succeeded, and it reuses that connection's session token.
    m_cn->disconnectFromServer();
    m_cnBb->disconnectFromServer();
    m_cn->connectTo(host, port, QStringLiteral("datas"));
    if (m_cn->isConnected())
        m_cnBb->connectTo(host, port, QStringLiteral("DatasBb"), m_cn->sessionToken());
}

void TData::disconnectServer()
{
    // Datasets on both the named set and the temporary pool are closed before the connections go
    // down, and CnBb is disconnected before cn.
    for (ClientDataSet *ds : std::as_const(m_dataSets))
        if (ds->isActive())
            ds->close();
    for (ClientDataSet *ds : m_pool)
        if (ds->isActive())
            ds->close();
    m_cnBb->disconnectFromServer();
    m_cn->disconnectFromServer();
}

bool TData::isConnected() const
{
    return m_cn->isConnected();
}

ClientDataSet *TData::dataSet(const QString &name)
{
    // The name is tried as a dataset name first, then as a provider name with a p prefix, so Tmp
    // would also find pTmp.
    const zq::schema::ProviderDef *def = zq::schema::findProviderByDataset(Module::Main, name);
    if (!def)
        def = zq::schema::findProvider(Module::Main, QLatin1Char('p') + name);
    if (!def)
        return nullptr;
    return providerDataSet(def->name);
}

ClientDataSet *TData::providerDataSet(const QString &provider)
{
    // The lowered key makes provider lookups case-insensitive, and each provider gets at most one
    // dataset.
    const QString key = provider.toLower();
    if (ClientDataSet *ds = m_dataSets.value(key))
        return ds;
    const zq::schema::ProviderDef *def = zq::schema::findProvider(Module::Main, provider);
    if (!def)
        return nullptr;
    // Accounts are listed under the provider's own name, the others under their dataset name.
    const QString name = def->name == QLatin1String("dspAccounts") ? def->name : def->dataset;
    return createDataSet(def->name, name);
}

ClientDataSet &TData::ds(const QString &name)
{
    ClientDataSet *d = dataSet(name);
    // Throws DataSetError where dataSet would return null for an unknown name.
    if (!d)
        throw zq::dataset::DataSetError(QStringLiteral("数据集 %1 不存在").arg(name));
    return *d;
}

ClientDataSet *TData::createDataSet(const QString &provider, const QString &name)
{
    auto *d = new ClientDataSet(name, this);
    d->setConnection(m_cn);
    d->setProviderName(provider);
    // Lists fetch in packets of 50; the scratch providers fetch everything unless told otherwise.
    if (nameIn(name, {"Tmpf", "Tmpl"}) || !nameIn(name, {"Tmp", "dspAccounts", "AppMenu", "CompanyInfo"}))
        d->setPacketRecords(50);
    if (nameIn(name, {"AppUser"})) {
        // The provider's own text: codes, names and groups, never the stored passwords.
        d->addField(QStringLiteral("uCode"), zq::FieldType::Text, 20).setDisplayLabel(QStringLiteral("用户代码"));
        d->addField(QStringLiteral("uName"), zq::FieldType::Text, 20).setDisplayLabel(QStringLiteral("用户名称"));
    }
    if (nameIn(name, {"dspAccounts"})) {
        // The two account columns are declared before any open, carrying their display labels.
        d->addField(QStringLiteral("AccountNo"), zq::FieldType::Text, 20).setDisplayLabel(QStringLiteral("帐套编码"));
        d->addField(QStringLiteral("AccountName"), zq::FieldType::Text, 50).setDisplayLabel(QStringLiteral("帐套名称"));
    }
    // Registered under the lowered provider name, which is the key providerDataSet checks first.
    m_dataSets.insert(provider.toLower(), d);
    attachRules(*d);
    return d;
}

ClientDataSet &TData::acquireTempDataSet()
{
    // Hands out the first inactive pooled dataset; new ones are named TMP0, TMP1 and so on in
    // creation order. A caller has to keep its dataset open while using it, or a later call can
    // hand out the same one.
    for (ClientDataSet *ds : m_pool)
        if (!ds->isActive())
            return *ds;
    auto *d = new ClientDataSet(QStringLiteral("TMP%1").arg(m_pool.size()), this);
    d->setConnection(m_cn);
    d->setProviderName(QStringLiteral("pTmp"));
    m_pool.push_back(d);
    return *d;
}

void TData::attachRules(ClientDataSet &d)
{
    const QString name = d.name();

    // Calculated fields exist before the first open so that every window sees them.
    bool hasCalc = false;
    const CalcKind kind = calcKindOf(name, &hasCalc);
    const bool hasOrderNo = nameIn(name, {"Cgsh", "Xskd"});
    if (!d.isActive()) {
        if (hasCalc) {
            // Receivables and payables get an open-amount field, all other kinds cJE; a field that
            // already exists is not added again.
            const char *calcName = kind == CalcKind::OpenReceivable ? "aWSJE"
                                   : kind == CalcKind::OpenPayable  ? "aWFJE"
                                                                    : "cJE";
            if (!d.findField(QLatin1String(calcName)))
                d.addField(QLatin1String(calcName), zq::FieldType::Float, 0, FieldKind::Calculated)
                    .setDisplayFormat(QStringLiteral("0.00"));
        }
        if (hasOrderNo && !d.findField(QStringLiteral("cDDBH")))
            d.addField(QStringLiteral("cDDBH"), zq::FieldType::Text, 30, FieldKind::Calculated)
                .setDisplayLabel(QStringLiteral("订单号"));
    }
    if (hasCalc || hasOrderNo) {
        // The cache maps order IDs to order numbers for the life of this handler, so each order is
        // queried once per dataset.
        auto cache = std::make_shared<QHash<qint64, QString>>();
        d.events().onCalcFields = [kind, hasCalc, hasOrderNo, cache, name](ClientDataSet &ds) {
            if (hasCalc) {
                switch (kind) {
                case CalcKind::TaxedAmount:
                    // TaxedAmount: SL 10, DJ 5 and NSL 13 give 10 * 5 * 1.13 = 56.5.
                    setCalc(ds, "cJE", num(ds, "SL") * num(ds, "DJ") * (1 + num(ds, "NSL") / 100.0));
                    break;
                case CalcKind::Amount:
                    setCalc(ds, "cJE", num(ds, "SL") * num(ds, "DJ"));
                    break;
                case CalcKind::Adjustment:
                    // Adjustment: DJ 12, JDJ 10 and SL 3 give (12 - 10) * 3 = 6.
                    setCalc(ds, "cJE", (num(ds, "DJ") - num(ds, "JDJ")) * num(ds, "SL"));
                    break;
                case CalcKind::OpenReceivable:
                    setCalc(ds, "aWSJE", num(ds, "JE") - num(ds, "YSJE"));
                    break;
                case CalcKind::OpenPayable:
                    setCalc(ds, "aWFJE", num(ds, "JE") - num(ds, "YFJE"));
                    break;
                }
            }
            if (hasOrderNo) {
                const qint64 orderId = qint64(num(ds, "DDID"));
                // An order ID of 0, which a missing DDID also yields, shows an empty order number
                // without running a query.
                if (orderId == 0) {
                    setCalc(ds, "cDDBH", QString());
                } else {
                    auto it = cache->constFind(orderId);
                    if (it == cache->constEnd())
                        it = cache->insert(orderId, orderNumberOf(name, orderId));
                    setCalc(ds, "cDDBH", *it);
                }
            }
        };
    }

    // Lookup datasets the document lists show must be open before the masters.
    QStringList lookups;
    // Document masters name the lookup datasets their lists display; the hook opens them in the
    // listed order.
    if (nameIn(name, {"Cgshzb", "Xskdzb", "Cgthzb", "Xsthzb"}))
        lookups = {QStringLiteral("Sfkfs"), QStringLiteral("Ck")};
    else if (nameIn(name, {"Cgfkzb", "Xsskzb", "Fykzzb", "Qtsrzb"}))
        lookups = {QStringLiteral("Sfkfs")};
    else if (nameIn(name, {"Llzb", "Tlzb", "Cpjczb", "Kcpdzb", "Ckdbzb"}))
        lookups = {QStringLiteral("Ck")};
    else if (nameIn(name, {"Qtkcbdzb"}))
        lookups = {QStringLiteral("Ck"), QStringLiteral("Qtkcbdlx")};
    else if (nameIn(name, {"Sfkfs", "Yhckqk"}))
        lookups = {QStringLiteral("Zh")};
    if (!lookups.isEmpty()) {
        // The QPointer stops the hook from reaching this TData after it is destroyed.
        QPointer<TData> self(this);
        d.events().beforeOpen = [self, lookups](ClientDataSet &) {
            if (!self)
                return;
            for (const QString &l : lookups) {
                // ds throws if a lookup name does not resolve, which aborts the open.
                ClientDataSet &lookup = self->ds(l);
                if (!lookup.isActive())
                    lookup.open();
            }
        };
    }

    if (nameIn(name, {"Ck", "Yg", "Xsdd", "CompanyInfo", "Yg_Pict", "Gz_Month", "Gz_GZong", "Gz_GXu", "GZ_JJGZ"}))
        zq::widgets::useReconcileDialog(d);

    // Field-level rules go onto the fields each open delivers.
    applyFieldRules(d);
    // Fields can come new with each open, so the rules are applied again whenever the dataset
    // becomes active; the call just before this covers fields that already exist.
    connect(&d, &ClientDataSet::stateChanged, this, [this, ptr = &d](ClientDataSet::State) {
        if (ptr->isActive())
            applyFieldRules(*ptr);
    });
}

void TData::applyFieldRules(ClientDataSet &d)
{
    const QString name = d.name();
    for (const DisplayRule &rule : kDisplayRules) {
        if (!rule.matches(name))
            continue;
        if (Field *f = d.findField(QLatin1String(rule.field))) {
            // A field that already has onGetText keeps it, so repeated application adds no second
            // wrapper.
            if (f->onGetText)
                continue;
            const TextRule text = rule.text;
            f->onGetText = [text](const Field &field, bool displayText) {
                // When displayText is false the raw string is returned, so editing sees the stored
                // value rather than the rule's text.
                return displayText ? text(field) : field.asString();
            };
        }
    }
    // Numeric fields edit without thousands separators.
    for (Field *f : d.fields())
        if (f->isNumeric() && !f->displayFormat().isEmpty() && f->editFormat().isEmpty())
            f->setEditFormat(QString(f->displayFormat()).remove(QLatin1Char(',')));

    // Piece wage: the amount follows quantity, rate and base wage.
    if (nameIn(name, {"GZ_JJGZ"})) {
        for (const char *source : {"F_SL", "F_DJ", "F_JBGZ"}) {
            Field *f = d.findField(QLatin1String(source));
            // A source field that is missing or already has a handler is skipped.
            if (!f || f->onChange)
                continue;
            f->onChange = [](Field &changed) {
                ClientDataSet *ds = changed.dataSet();
                if (Field *je = ds->findField(QStringLiteral("JE")))
                    je->setAsFloat(num(*ds, "F_SL") * num(*ds, "F_DJ") + num(*ds, "F_JBGZ"));
            };
        }
    }
}

} // namespace zq::session
