/*
 * Creates report-service datasets on first request and caches them per provider, each bound to the
 * report connection of the TData passed to the constructor. The most recently constructed module
 * becomes the current one; a QPointer tracks it, so instance() reads nullptr once that module is
 * destroyed.
 */
#include "client/data/databb.h"

#include "client/data/data.h"
#include "schema/providers.h"

#include <QPointer>

using zq::dataset::ClientDataSet;
using zq::schema::Module;

namespace zq::session
{

namespace
{
QPointer<TDataBb> &currentModule()
{
    static QPointer<TDataBb> module;
    return module;
}
} // namespace

TDataBb::TDataBb(TData &data, QObject *parent) : QObject(parent), m_data(data)
{
    currentModule() = this;
}

TDataBb::~TDataBb()
{
    if (currentModule() == this)
        currentModule() = nullptr;
}

TDataBb *TDataBb::instance()
{
    return currentModule();
}

ClientDataSet *TDataBb::dataSet(const QString &name)
{
    // A name is tried first as a dataset name of the report module, then as a provider name with
    // "p" in front. The cache key is the provider's lower-case name, so both spellings return the
    // same dataset.
    const zq::schema::ProviderDef *def = zq::schema::findProviderByDataset(Module::Report, name);
    if (!def)
        def = zq::schema::findProvider(Module::Report, QLatin1Char('p') + name);
    if (!def)
        return nullptr;
    const QString key = def->name.toLower();
    if (ClientDataSet *d = m_dataSets.value(key))
        return d;
    auto *d = new ClientDataSet(def->dataset, this);
    d->setConnection(&m_data.CnBb());
    d->setProviderName(def->name);
    d->setPacketRecords(-1);
    m_dataSets.insert(key, d);
    m_data.attachRules(*d);
    return d;
}

ClientDataSet &TDataBb::ds(const QString &name)
{
    ClientDataSet *d = dataSet(name);
    if (!d)
        throw zq::dataset::DataSetError(QStringLiteral("报表数据集 %1 不存在").arg(name));
    return *d;
}

} // namespace zq::session
