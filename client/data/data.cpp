/*
 * Holds the session's two server connections, the named datasets created on demand from the
 * provider schema, and a pool of temporary datasets on the pTmp provider. The most recently
 * constructed TData becomes what instance() returns; it is kept in a QPointer, so it reads null
 * once that object is gone. Every named dataset receives the installed DataSetRules when it is
 * created. disconnectServer closes all datasets before dropping the connections.
 */
#include "client/data/data.h"

#include "client/data/datahelpers.h"
#include "platform/dataset/datasetrules.h"
#include "platform/widgets/reconciledialog.h"
#include "schema/providers.h"

#include <QPointer>

using zq::dataset::ClientDataSet;
using zq::remote::RemoteConnection;
using zq::schema::Module;

namespace zq::session
{

namespace
{

QPointer<TData> &currentModule()
{
    static QPointer<TData> module;
    return module;
}

// The rules are not owned: setRules stores the pointer as given, so the rules must outlive their
// use, and rules() hands out an empty set when none are installed.
const zq::dataset::DataSetRules *&installedRules()
{
    static const zq::dataset::DataSetRules *rules = nullptr;
    return rules;
}

} // namespace

TData::TData(QObject *parent)
    : QObject(parent), m_cn(new RemoteConnection(this)), m_cnBb(new RemoteConnection(this))
{
    m_cn->setObjectName(QStringLiteral("cn"));
    m_cnBb->setObjectName(QStringLiteral("CnBb"));
    currentModule() = this;
}

TData::~TData()
{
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

void TData::setRules(const zq::dataset::DataSetRules *rules)
{
    installedRules() = rules;
}

const zq::dataset::DataSetRules &TData::rules()
{
    static const zq::dataset::DataSetRules none;
    const zq::dataset::DataSetRules *r = installedRules();
    return r ? *r : none;
}

void TData::connectServer(const QString &host, quint16 port)
{
    m_cn->disconnectFromServer();
    m_cnBb->disconnectFromServer();
    m_cn->connectTo(host, port, QStringLiteral("datas"));
    // The second connection opens only when the first one succeeded, and it reuses the first one's
    // session token, so a failed main connect leaves both closed.
    if (m_cn->isConnected())
        m_cnBb->connectTo(host, port, QStringLiteral("DatasBb"), m_cn->sessionToken());
}

void TData::disconnectServer()
{
    // Datasets close before the connections go down, and the secondary connection goes down first.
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
    const zq::schema::ProviderDef *def = zq::schema::findProviderByDataset(Module::Main, name);
    // A name unknown as a dataset is tried as a provider with a leading p, so "Foo" is looked up
    // as "pFoo".
    if (!def)
        def = zq::schema::findProvider(Module::Main, QLatin1Char('p') + name);
    if (!def)
        return nullptr;
    return providerDataSet(def->name);
}

ClientDataSet *TData::providerDataSet(const QString &provider)
{
    // The cache is keyed by the lower-cased provider name, so requests that differ only in case
    // share one dataset.
    const QString key = provider.toLower();
    if (ClientDataSet *ds = m_dataSets.value(key))
        return ds;
    const zq::schema::ProviderDef *def = zq::schema::findProvider(Module::Main, provider);
    if (!def)
        return nullptr;
    return createDataSet(def->name, def->dataset);
}

ClientDataSet &TData::ds(const QString &name)
{
    ClientDataSet *d = dataSet(name);
    if (!d)
        throw zq::dataset::DataSetError(QStringLiteral("数据集 %1 不存在").arg(name));
    return *d;
}

ClientDataSet *TData::createDataSet(const QString &provider, const QString &name)
{
    auto *d = new ClientDataSet(name, this);
    d->setConnection(m_cn);
    d->setProviderName(provider);
    // Lists fetch in packets of 50 unless their rules say otherwise.
    d->setPacketRecords(rules().packetRecords(name).value_or(50));
    m_dataSets.insert(provider.toLower(), d);
    attachRules(*d);
    return d;
}

ClientDataSet &TData::acquireTempDataSet()
{
    // The first inactive pool member is handed out again, so a caller holds one only while it is
    // open; new members are named TMP0, TMP1 and so on, by pool size.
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
    // The lookup closure holds a QPointer, so a rule that asks for another dataset after this
    // TData is destroyed gets null rather than a dangling object.
    QPointer<TData> self(this);
    zq::dataset::RuleContext context;
    context.dataSet = [self](const QString &name) -> ClientDataSet * {
        return self ? self->dataSet(name) : nullptr;
    };
    context.queryValue = [](const QString &sql) { return QueryValue(sql); };
    const zq::dataset::DataSetRules &all = rules();
    all.attach(d, context);
    if (all.reconcileDialog(d.name()))
        zq::widgets::useReconcileDialog(d);
    // The fields each open delivers get the rules too.
    connect(&d, &ClientDataSet::stateChanged, this, [ptr = &d](ClientDataSet::State) {
        if (ptr->isActive() && ptr->fieldSetup())
            ptr->fieldSetup()(*ptr);
    });
}

} // namespace zq::session
