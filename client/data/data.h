#pragma once

#include "platform/dataset/clientdataset.h"
#include "platform/remote/remoteconnection.h"

#include <QHash>
#include <QObject>
#include <memory>
#include <vector>

namespace zq::dataset
{
class DataSetRules;
}

namespace zq::session
{

// The client data module: the one place where the connection to the server lives. It owns
// the connection to the main data service (cn), the connection to the report data service
// (CnBb, joined to the same session by its token and used by TDataBb), one client dataset per
// provider of the main service (created on first use, named like the provider without its "p",
// with the display and calculation rules its owning library registered attached), the general-purpose
// datasets Tmp, Tmpf and Tmpl, and the temporary dataset pool.
class TData : public QObject
{
    Q_OBJECT
public:
    explicit TData(QObject *parent = nullptr);
    ~TData() override;

    // The process's data module (the most recently created one); nullptr when none exists.
    static TData *instance();
    // Makes another existing module the current one (several sessions in one process: tests).
    static void makeCurrent(TData *data);

    // The display and calculation rules every dataset gets when it is created. The program
    // installs the rules of all its libraries once at start; none are installed by default.
    static void setRules(const zq::dataset::DataSetRules *rules);
    static const zq::dataset::DataSetRules &rules();

    zq::remote::RemoteConnection &cn() { return *m_cn; }
    zq::remote::RemoteConnection &CnBb() { return *m_cnBb; }

    // Connects both connections to the server (main first, then the report service with the
    // main connection's session token). Throws RemoteError when the server cannot be reached.
    void connectServer(const QString &host, quint16 port);
    void disconnectServer();
    bool isConnected() const;

    // The dataset named like a provider without its "p" ("Ck" on "pCk", "AppUser" on
    // "pAppUser"); the name compares without regard to case. nullptr for an unknown provider.
    zq::dataset::ClientDataSet *dataSet(const QString &name);
    // The dataset of a provider by the provider's own name ("dspAccounts", "pCk").
    zq::dataset::ClientDataSet *providerDataSet(const QString &provider);
    // Throwing form of dataSet for names the code knows exist.
    zq::dataset::ClientDataSet &ds(const QString &name);

    zq::dataset::ClientDataSet &Tmp() { return ds(QStringLiteral("Tmp")); }
    zq::dataset::ClientDataSet &Tmpf() { return ds(QStringLiteral("Tmpf")); }
    zq::dataset::ClientDataSet &Tmpl() { return ds(QStringLiteral("Tmpl")); }
    zq::dataset::ClientDataSet &AppUser() { return ds(QStringLiteral("AppUser")); }
    zq::dataset::ClientDataSet &Ck() { return ds(QStringLiteral("Ck")); }
    zq::dataset::ClientDataSet &Bm() { return ds(QStringLiteral("Bm")); }
    zq::dataset::ClientDataSet &Accounts() { return *providerDataSet(QStringLiteral("dspAccounts")); }

    // The temporary dataset pool: the first closed pooled dataset, or a new one ("TMP" + index)
    // on the general-purpose provider pTmp.
    zq::dataset::ClientDataSet &acquireTempDataSet();
    int poolSize() const { return int(m_pool.size()); }

    // Attaches the display and calculation rules registered for a dataset's name (moduleRules():
    // done automatically for the datasets of the module; public for tests and scratch copies).
    void attachRules(zq::dataset::ClientDataSet &dataSet);

private:
    zq::dataset::ClientDataSet *createDataSet(const QString &provider, const QString &name);

    zq::remote::RemoteConnection *m_cn;
    zq::remote::RemoteConnection *m_cnBb;
    QHash<QString, zq::dataset::ClientDataSet *> m_dataSets; // key: lower-case provider name
    std::vector<zq::dataset::ClientDataSet *> m_pool;
};

} // namespace zq::session
