/*
 * Runs one client session. It opens the system and account connections lazily, resolves providers
 * to per-session datasets, dispatches named remote methods and checks every client statement. Each
 * public Session method takes the session mutex through guarded, calls into Impl, and turns any
 * exception into the client error form. Client connections get clientAccess as their SQLite
 * authorizer, and guard adds a first-word text check and a log entry before client text runs.
 * ServerTransaction::active is the per-thread switch that lets the server's own transaction and
 * schema statements pass that same authorizer.
 */
#include "server/service/session.h"

#include "schema/tabledef.h"
#include "server/service/clienterror.h"
#include "server/service/datafolder.h"
#include "server/service/dataserver.h"
#include "server/service/providersql.h"
#include "server/service/providervalues.h"
#include "server/service/servertransaction.h"
#include "server/service/sessionimpl.h"

#include <QSet>

namespace zq::service
{

using schema::Module;
using wire::RemoteError;

namespace
{

const QString kNoClientTransactions =
    QStringLiteral("事务由服务器控制：客户端不能开始、提交或回滚事务，也不能设置保存点；"
                   "必须全部完成或全部不做的工作请作为一个批处理提交");

const QString kNoClientSchemaChanges = QStringLiteral(
    "不能修改数据库结构：客户端的语句只能读写记录，不能建立、修改或删除表、索引、视图和触发器");

// Whether the statement's first word is one of keywords.
bool startsWithKeyword(const QString &text, std::initializer_list<const char *> keywords)
{
    // Skips leading white space and takes the run of letters as the first word, so "  begin;" and
    // "BEGIN TRANSACTION" both give BEGIN. Text that starts with a comment or a digit gives an
    // empty word, which matches no keyword.
    const QStringView t = QStringView(text).trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n].isLetter())
        ++n;
    const QStringView word = t.left(n);
    for (const char *k : keywords) {
        if (word.compare(QLatin1StringView(k), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The authorizer refuses transaction control and schema changes anyway (also behind comments);
// these give the refusal a clear message.
bool isTransactionControl(const QString &text)
{
    return startsWithKeyword(text, {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"});
}

// An account database written by an older program lacks the plain indexes added since; they
// are made once, when a session first opens it. Without them every answer is still right, only
// slower, so a failure here (a locked or read-only file) leaves the database as it is.
void addMissingIndexes(storage::Connection &conn)
{
    try {
        // Index names are collected lower-cased so the lookup below ignores case.
        QSet<QString> present;
        storage::Statement st =
            conn.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
        while (st.step())
            present.insert(st.value(0).toString().toLower());
        std::vector<schema::IndexStatement> missing;
        // An index counts as missing only when no index of its name exists and its table does
        // exist. Indexes for tables absent from this database are skipped, since their statements
        // would fail.
        for (schema::IndexStatement &idx : schema::plainIndexStatements(schema::Database::Account))
            if (!present.contains(idx.name.toLower()) &&
                conn.scalar(QStringLiteral("SELECT 1 FROM sqlite_master "
                                           "WHERE type = 'table' AND name = ?"),
                            {idx.table})
                    .isValid())
                missing.push_back(std::move(idx));
        if (missing.empty())
            return;
        // All missing indexes are created in one immediate transaction, so they are added together
        // or, on a failure, not at all.
        conn.begin(true);
        for (const schema::IndexStatement &idx : missing)
            conn.exec(idx.sql);
        conn.commit();
    } catch (const storage::StorageError &) {
        // Any storage error, while reading the catalogue or while creating, abandons the index
        // work and leaves the file as it was.
        conn.rollback();
    }
}

bool isSchemaChange(const QString &text)
{
    return startsWithKeyword(text, {"CREATE", "ALTER", "DROP", "REINDEX", "ANALYZE", "VACUUM"});
}

// Statements from clients may not reach other files (ATTACH, VACUUM INTO), change the
// connection (most PRAGMAs), call functions that touch raw memory or code, see or set the
// password hashes, control transactions or change the schema: reads of AppUser.uPassword
// yield NULL, writes are refused. Server-internal work on passwords uses connections of its
// own without this check.
storage::AccessDecision clientAccess(storage::Access access, const char *a, const char *b)
{
    using storage::Access;
    using storage::AccessDecision;
    // True only for the AppUser.uPassword column, matched without regard to case; for reads and
    // updates a is the table and b the column.
    auto isPassword = [&] { return a && b && qstricmp(a, "AppUser") == 0 && qstricmp(b, "uPassword") == 0; };
    switch (access) {
    case Access::Attach:
        // ATTACH is always denied, so client text cannot open another database file.
        return AccessDecision::Deny;
    case Access::SchemaChange:
        // Clients read and write rows only. A trigger or view of a client's making would run
        // inside other sessions' work (and the server's); the schema is the server's.
    case Access::Transaction:
        // Only the server's own begin/commit/rollback (see ServerTransaction).
        return ServerTransaction::active() ? AccessDecision::Allow : AccessDecision::Deny;
    // b carries the function name; every function other than these two is allowed.
    case Access::Function:
        // fts3_tokenizer() can hand out and take raw pointers in this build of the library.
        return b && (qstricmp(b, "fts3_tokenizer") == 0 || qstricmp(b, "load_extension") == 0)
                   ? AccessDecision::Deny
                   : AccessDecision::Allow;
    case Access::Read:
        // Ignore lets a statement that touches the password column still run, for example SELECT *
        // on AppUser, with that column read as NULL.
        return isPassword() ? AccessDecision::Ignore : AccessDecision::Allow;
    case Access::Update:
        // A write to the password column fails the whole statement.
        return isPassword() ? AccessDecision::Deny : AccessDecision::Allow;
    case Access::Pragma: {
        static const char *const allowed[] = {"table_info",  "table_xinfo",      "index_list", "index_info",
                                              "index_xinfo", "foreign_key_list", "table_list"};
        for (const char *p : allowed) {
            if (a && qstricmp(a, p) == 0) // these only read; their argument is a name
                return AccessDecision::Allow;
        }
        // Reading the schema's version (never setting it: b is the value to set).
        if (a && !b && qstricmp(a, "schema_version") == 0)
            return AccessDecision::Allow;
        return AccessDecision::Deny;
    }
    case Access::Other:
        break;
    }
    // Access::Other and any kind not handled above are allowed.
    return AccessDecision::Allow;
}

} // namespace

storage::Connection &Session::Impl::system()
{
    // Opened on first use and kept for the session. The authorizer is installed at once, so every
    // later statement on this connection is checked.
    if (!sys) {
        sys = std::make_unique<storage::Connection>(folder.systemDbPath(), false);
        sys->setAccessCheck(clientAccess);
    }
    return *sys;
}

storage::Connection &Session::Impl::account()
{
    // No account connection can exist until an account number has been chosen.
    if (accountNo.isEmpty())
        throw RemoteError(QStringLiteral("未选择帐套，请先选择要进入的帐套"),
                          wire::ErrorCode::UnknownAccount);
    if (!acct) {
        // The use is acquired once and then kept. A null result means the file is being deleted or
        // restored, and the call fails with AccountInUse.
        if (!use) {
            use = AccountUse::acquire(folder.accountDbPath(accountNo));
            if (!use)
                throw RemoteError(QStringLiteral("帐套 %1 正在删除或恢复，请稍后再试").arg(accountNo),
                                  wire::ErrorCode::AccountInUse);
        }
        try {
            // If opening fails, use stays held and acct stays unset, so the next call retries the
            // open without acquiring again.
            acct = std::make_unique<storage::Connection>(folder.accountDbPath(accountNo), false);
            // Runs before setAccessCheck below, so its BEGIN and CREATE INDEX statements are not
            // refused by clientAccess.
            addMissingIndexes(*acct);
        } catch (const storage::StorageError &) {
            // The path and the engine's words stay on the server.
            throw RemoteError(QStringLiteral("帐套 %1 的数据库不存在或无法打开").arg(accountNo),
                              wire::ErrorCode::UnknownAccount);
        }
        // Installed only after a successful open and index check.
        acct->setAccessCheck(clientAccess);
    }
    return *acct;
}

void Session::Impl::requireLogin() const
{
    if (!loggedIn)
        throw RemoteError(kNotLoggedIn, wire::ErrorCode::NotLoggedIn);
}

void Session::Impl::guard(const QString &text)
{
    // Every refusal logs the text as refused before throwing, and accepted text is logged as well,
    // so each statement that reaches the guard appears in the log exactly once.
    if (isTransactionControl(text)) {
        log.append(text, true);
        throw RemoteError(kNoClientTransactions, wire::ErrorCode::StatementRefused);
    }
    if (isSchemaChange(text)) {
        log.append(text, true);
        throw RemoteError(kNoClientSchemaChanges, wire::ErrorCode::StatementRefused);
    }
    // An UPDATE text with SET nowhere in it is refused by isGuardRefused.
    if (isGuardRefused(text)) {
        log.append(text, true);
        throw RemoteError(QStringLiteral("操作已取消：没有赋值部分的更新语句不会执行"),
                          wire::ErrorCode::StatementRefused);
    }
    log.append(text, false);
}

std::function<void(const QString &)> Session::Impl::guardFn()
{
    // The function captures this, so it must not be kept beyond the life of this Impl.
    return [this](const QString &text) { guard(text); };
}

AccountWriter &Session::Impl::accountWriter()
{
    // Raises the same errors as account() when no account is chosen or it cannot be opened, before
    // any writer is made.
    account();
    if (!writer) {
        try {
            // Made once per session. The callback installs clientAccess on the connection it is
            // handed, so writes through the writer meet the same authorizer as client text.
            writer = AccountWriter::forFile(folder.accountDbPath(accountNo),
                                            [](storage::Connection &c) { c.setAccessCheck(clientAccess); });
        } catch (const storage::StorageError &) {
            throw RemoteError(QStringLiteral("帐套 %1 的数据库不存在或无法打开").arg(accountNo),
                              wire::ErrorCode::UnknownAccount);
        }
    }
    return *writer;
}

const schema::ProviderDef &Session::Impl::provider(Module m, const QString &name) const
{
    const schema::ProviderDef *def = schema::findProvider(m, name);
    if (!def)
        throw RemoteError(QStringLiteral("服务器上没有数据提供者“%1”").arg(clipped(name)),
                          wire::ErrorCode::BadRequest);
    return *def;
}

ProviderDataset &Session::Impl::dataset(const schema::ProviderDef &def)
{
    // Main-module datasets live in slot 0 and all others in slot 1, keyed by the lower-cased
    // provider name, so names that differ only in case share one dataset. def is refreshed on
    // every lookup.
    ProviderDataset &ds = datasets[def.module == Module::Main ? 0 : 1][def.name.toLower()];
    ds.def = &def;
    return ds;
}

const std::vector<Session::Impl::Method> &Session::Impl::methods()
{
    // Each entry gives the method name, the modules it serves, whether it may run before login,
    // and the handler. call tests modules as bit 1 for Main and bit 2 for the other module.
    static const std::vector<Method> table = {
        {"SetFilter", Both, false,
         [](Impl &s, Module m, const QVariantList &a) { return s.setFilter(m, a); }},
        {"GetAccounts", MainOnly, true,
         [](Impl &s, Module, const QVariantList &) { return s.getAccounts(); }},
        {"ConnectAct", MainOnly, true,
         [](Impl &s, Module, const QVariantList &a) { return s.connectAct(a); }},
        {"GetServerDate", Both, true,
         [](Impl &, Module, const QVariantList &) {
             // Both date methods read serverNow, so ZQ_FAKE_NOW fixes their answers in tests.
             return QVariant(serverNow().toString(QStringLiteral("yyyy-MM-dd")));
         }},
        {"GetServerDateTime", Both, true,
         [](Impl &, Module, const QVariantList &) {
             return QVariant(serverNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
         }},
        {"Login", MainOnly, true, [](Impl &s, Module, const QVariantList &a) { return s.login(a); }},
        {"ChangePassword", MainOnly, false,
         [](Impl &s, Module, const QVariantList &a) { return s.changePassword(a); }},
        {"ResetPassword", MainOnly, false,
         [](Impl &s, Module, const QVariantList &a) { return s.resetPassword(a); }},
        {"NextBillNo", MainOnly, false,
         [](Impl &s, Module, const QVariantList &a) { return s.nextBillNo(a); }},
        {"NextId", MainOnly, false, [](Impl &s, Module, const QVariantList &a) { return s.nextId(a); }},
        {"CreateAccount", MainOnly, true,
         [](Impl &s, Module, const QVariantList &a) { return s.createAccount(a); }},
        {"RenameAccount", MainOnly, true,
         [](Impl &s, Module, const QVariantList &a) { return s.renameAccount(a); }},
        {"DeleteAccount", MainOnly, true,
         [](Impl &s, Module, const QVariantList &a) { return s.deleteAccount(a); }},
        {"BackupAccount", MainOnly, false,
         [](Impl &s, Module, const QVariantList &a) { return s.backupAccount(a); }},
        {"RestoreAccount", MainOnly, false,
         [](Impl &s, Module, const QVariantList &a) { return s.restoreAccount(a); }},
        {"ListBackups", MainOnly, false,
         [](Impl &s, Module, const QVariantList &) { return s.listBackups(); }},
    };
    // Built once on first use; the initialisation of a function-local static is thread-safe.
    return table;
}

QVariant Session::Impl::call(Module m, const QString &name, const QVariantList &args)
{
    for (const Method &method : methods()) {
        // Method names match without regard to case.
        if (name.compare(QLatin1String(method.name), Qt::CaseInsensitive) != 0)
            continue;
        // A method that exists but is not offered for this module stops the search and ends in the
        // same error as an unknown name.
        if (!(method.modules & (m == Module::Main ? 1 : 2)))
            break;
        // Methods not marked beforeLogin throw NotLoggedIn until a login has succeeded.
        if (!method.beforeLogin)
            requireLogin();
        return method.run(*this, m, args);
    }
    throw RemoteError(QStringLiteral("服务器上没有方法“%1”").arg(clipped(name)), wire::ErrorCode::BadRequest);
}

// ---------------------------------------------------------------------------------------

Session::Session(const DataFolder &folder, StatementLog &log) : d(std::make_unique<Impl>(folder, log)) {}

Session::~Session()
{
    // Cursors go back before their connections close.
    for (auto &module : d->datasets)
        module.clear();
}

// Every request runs under the session's mutex; whatever fails is translated once, here.
template <typename F> static auto guarded(std::mutex &mutex, F &&f)
{
    // The lock is held for the whole request, including the translation of any exception.
    std::lock_guard lock(mutex);
    try {
        return f();
    } catch (...) {
        // Every exception, whatever its type, is rethrown as the value clientError builds from it,
        // so callers see one error form.
        throw clientError(std::current_exception());
    }
}

EncodedPacket Session::openEncoded(Module module, const QString &provider, const QString &commandText,
                                   const QVariantList &params, int packetRows, bool typesFromAllRows)
{
    return guarded(d->mutex, [&] {
        return d->open(module, provider, commandText, params, packetRows, typesFromAllRows);
    });
}

EncodedPacket Session::fetchEncoded(Module module, const QString &provider, int packetRows)
{
    return guarded(d->mutex, [&] { return d->fetch(module, provider, packetRows); });
}

wire::DataPacket Session::open(Module module, const QString &provider, const QString &commandText,
                               const QVariantList &params, int packetRows)
{
    // Goes through openEncoded so that locking and error translation apply. The decoding runs
    // after the lock is released and uses the field list carried in the packet.
    const EncodedPacket e = openEncoded(module, provider, commandText, params, packetRows);
    return Impl::decoded(e, e.fields);
}

wire::DataPacket Session::fetch(Module module, const QString &provider, int packetRows)
{
    EncodedPacket e = fetchEncoded(module, provider, packetRows);
    // The field types come from the dataset, read again under the lock because fetchEncoded has
    // already released it; if the provider is not found, the list stays empty.
    QList<wire::FieldDesc> types;
    {
        std::lock_guard lock(d->mutex);
        if (const schema::ProviderDef *def = schema::findProvider(module, provider))
            types = d->dataset(*def).fields;
    }
    return Impl::decoded(e, types);
}

void Session::close(Module module, const QString &provider)
{
    guarded(d->mutex, [&] { d->close(module, provider); });
}

wire::ApplyResult Session::apply(Module module, const QString &provider, const wire::ChangeSet &changes,
                                 int maxErrors)
{
    return guarded(d->mutex, [&] { return d->apply(module, provider, changes, maxErrors); });
}

int Session::execute(Module module, const QString &provider, const QString &commandText,
                     const QVariantList &params)
{
    return guarded(d->mutex, [&] { return d->execute(module, provider, commandText, params); });
}

QStringList Session::providerNames(Module module) const
{
    QStringList names;
    // Takes no lock: it reads only the provider catalogue, never session state.
    for (const schema::ProviderDef &p : schema::providers()) {
        if (p.module == module)
            names << p.name;
    }
    return names;
}

QVariant Session::fetchBlob(Module module, const QString &provider, const QString &field,
                            const QVariantMap &keyValues)
{
    return guarded(d->mutex, [&] { return d->fetchBlob(module, provider, field, keyValues); });
}

QVariant Session::call(Module module, const QString &method, const QVariantList &args,
                       const CallProgress &progress)
{
    return guarded(d->mutex, [&] {
        // progress points at the caller's object only for the length of this call, and an empty
        // progress is stored as null. Reset clears the pointer on return or throw, so nothing
        // dangling outlives the call.
        d->progress = progress ? &progress : nullptr;
        struct Reset {
            Impl &d;
            ~Reset() { d.progress = nullptr; }
        } reset{*d};
        return d->call(module, method, args);
    });
}

QList<QVariant> Session::applyBatch(Module module, const QList<wire::BatchStep> &steps)
{
    return guarded(d->mutex, [&] { return d->applyBatch(module, steps); });
}

bool Session::isLoggedIn() const
{
    // Reads under the mutex, so it waits for any running request to finish.
    std::lock_guard lock(d->mutex);
    return d->loggedIn;
}

QString Session::accountNo() const
{
    std::lock_guard lock(d->mutex);
    return d->accountNo;
}

} // namespace zq::service
