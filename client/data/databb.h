#pragma once

#include "platform/dataset/clientdataset.h"

#include <QHash>
#include <QObject>

namespace zq::session
{
class TData;

// The report data module: one client dataset per provider of the report service, on the
// report connection (TData::CnBb) that joins the session of the main connection.
class TDataBb : public QObject
{
    Q_OBJECT
public:
    explicit TDataBb(TData &data, QObject *parent = nullptr);
    ~TDataBb() override;

    static TDataBb *instance();

    // The dataset named like a report provider without its "p" ("CkkcHz" on "pCkkcHz");
    // nullptr for an unknown name.
    zq::dataset::ClientDataSet *dataSet(const QString &name);
    zq::dataset::ClientDataSet &ds(const QString &name);

private:
    TData &m_data;
    QHash<QString, zq::dataset::ClientDataSet *> m_dataSets;
};

} // namespace zq::session
