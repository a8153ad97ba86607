#pragma once

#include "server/service/accountuse.h"
#include "server/service/accountwriter.h"
#include "server/service/providerdataset.h"
#include "server/service/session.h"
#include "server/storage/connection.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zq::service
{

// A name from the client as an error message quotes it: a megabyte of name is not sent back whole.
inline QString clipped(const QString &name)
{
    return name.size() <= 100 ? name : name.left(100) + QStringLiteral("…");
}

inline const QString kNotLoggedIn = QStringLiteral("请先登录");

// The state of one session and its request handlers, split by area into files of their own:
// session.cpp (connections, statement guard, dispatch), sessionread.cpp (opening and reading
// datasets), sessionwrite.cpp (change sets, statements, batches, numbers), sessionlogin.cpp
// (account binding and login) and sessionaccounts.cpp (account-set administration).
// Handlers throw; Session translates every failure once, at its public boundary.
struct Session::Impl {
    Impl(const DataFolder &f, StatementLog &l) : folder(f), log(l) {}

    const DataFolder &folder;
    StatementLog &log;
    mutable std::mutex mutex;

    // This session's use of its account database, from the first open until the session ends
    // (declared first: released after the connections below have closed).
    std::unique_ptr<AccountUse::Lease> use;
    std::unique_ptr<storage::Connection> sys;
    std::unique_ptr<storage::Connection> acct; // reads
    std::shared_ptr<AccountWriter> writer;     // writes, shared with the account set's other sessions
    QString accountNo;                         // bound account set; empty = unbound
    // The listener of the named method running now (Session::call), or nullptr.
    const CallProgress *progress = nullptr;

    bool loggedIn = false;
    qint64 userId = 0;

    std::map<QString, ProviderDataset> datasets[2];

    // ---- connections, guard and log (session.cpp) ---------------------------------------
    storage::Connection &system();
    storage::Connection &account();
    // The account set's writer; the account connection is open too.
    AccountWriter &accountWriter();
    void requireLogin() const;
    void guard(const QString &text);
    std::function<void(const QString &)> guardFn();
    const schema::ProviderDef &provider(schema::Module m, const QString &name) const;
    ProviderDataset &dataset(const schema::ProviderDef &def);

    // ---- reading (sessionread.cpp) ------------------------------------------------------
    void drainCursors();
    wire::Row convertRow(const ProviderDataset &ds, const storage::Statement &st) const;
    qsizetype readRows(ProviderDataset &ds, qsizetype limit, QByteArray &out, QList<qsizetype> *ends);
    EncodedPacket readPacket(ProviderDataset &ds, int packetRows, bool typesFromAllRows = false);
    static wire::DataPacket decoded(const EncodedPacket &e, const QList<wire::FieldDesc> &types);
    bool openAllowedBeforeLogin(const schema::ProviderDef &def, const QString &text) const;
    EncodedPacket open(schema::Module m, const QString &providerName, const QString &commandText,
                       const QVariantList &params, int packetRows, bool typesFromAllRows = false);
    void describeFields(ProviderDataset &ds, const storage::Statement &st, bool preLoginUsers) const;
    EncodedPacket fetch(schema::Module m, const QString &providerName, int packetRows);
    void close(schema::Module m, const QString &providerName);
    QVariant fetchBlob(schema::Module m, const QString &providerName, const QString &field,
                       const QVariantMap &keyValues);
    QVariant setFilter(schema::Module m, const QVariantList &args);

    // ---- writing (sessionwrite.cpp) -----------------------------------------------------
    const schema::ProviderDef &writableProvider(schema::Module m, const QString &name) const;
    wire::ApplyResult apply(schema::Module m, const QString &providerName, const wire::ChangeSet &changes,
                            int maxErrors);
    int execute(schema::Module m, const QString &providerName, const QString &commandText,
                const QVariantList &params);
    QList<QVariant> applyBatch(schema::Module m, const QList<wire::BatchStep> &steps);
    // The batch's work on the writer's connection, all or nothing.
    QList<QVariant> runBatch(storage::Connection &conn, schema::Module m,
                             const QList<wire::BatchStep> &steps);
    // Whether a batch's guard query finds rows (a guard must be a query).
    bool guardFindsRows(storage::Connection &conn, const QString &jet, const QVariantList &params);
    QVariant nextBillNo(const QVariantList &args);
    QVariant nextId(const QVariantList &args);

    // ---- binding and login (sessionlogin.cpp) -------------------------------------------
    QVariant getAccounts();
    QVariant connectAct(const QVariantList &args);
    QVariant login(const QVariantList &args);
    QVariant changePassword(const QVariantList &args);
    QVariant resetPassword(const QVariantList &args);

    // ---- account sets (sessionaccounts.cpp) ---------------------------------------------
    QVariant createAccount(const QVariantList &args);
    QVariant renameAccount(const QVariantList &args);
    QVariant deleteAccount(const QVariantList &args);
    // Refuses (NotPermitted) unless the session's user is "SYS" or its group holds the right to
    // one of the objects; what names the work in the message.
    void requireAccountRight(const QStringList &objects, const QString &what);
    QVariant backupAccount(const QVariantList &args);
    QVariant restoreAccount(const QVariantList &args);
    QVariant listBackups();

    // ---- dispatch (session.cpp) ---------------------------------------------------------
    enum ModuleMask { MainOnly = 1, Both = 3 };
    struct Method {
        const char *name;
        int modules;
        bool beforeLogin; // the handler checks login itself otherwise
        QVariant (*run)(Impl &, schema::Module, const QVariantList &);
    };
    static const std::vector<Method> &methods();
    QVariant call(schema::Module m, const QString &name, const QVariantList &args);
};

} // namespace zq::service
