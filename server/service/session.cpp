#include "server/service/session.h"

#include "wire/protocol.h"
#include "schema/tabledef.h"
#include "server/service/accountdbadmin.h"
#include "server/service/accountdbusers.h"
#include "server/service/datafolder.h"
#include "server/service/dataserver.h"
#include "server/service/providerapply.h"
#include "server/service/providerdataset.h"
#include "server/service/providersql.h"
#include "server/service/providervalues.h"
#include "server/storage/database.h"
#include "server/storage/jettranslator.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QSet>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <sqlite3.h>

namespace zq::service
{

using wire::RemoteError;
using schema::Module;

namespace
{

// A name from the client as an error message quotes it: a megabyte of name is not sent back whole.
QString clipped(const QString &name)
{
    return name.size() <= 100 ? name : name.left(100) + QStringLiteral("…");
}

// The most row bytes one packet (or the rows kept for later fetches) may hold: half of what the
// reference client accepts as one answer.
constexpr qsizetype kMaxPacketBytes = qsizetype(1) << 30;

const QString kNotLoggedIn = QStringLiteral("请先登录 (please log in first)");
const QString kNoClientTransactions =
    QStringLiteral("事务由服务器控制 (transactions are controlled by the server: BEGIN, COMMIT, END, ROLLBACK, "
                   "SAVEPOINT and RELEASE are not accepted; use a batch for work that must be all or nothing)");

// A statement that starts with a transaction keyword. The authorizer refuses these anyway
// (also behind comments); this gives the refusal a clear message.
bool isTransactionControl(const QString &text)
{
    static const char *const keywords[] = {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"};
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

// What a client may read of the user list before it has logged in: codes and names.
const QString kPreLoginUserSql = QStringLiteral("select ID, uCode, uName from AppUser order by uCode");

// Statements from clients may not reach other files (ATTACH, VACUUM INTO), change the
// connection (most PRAGMAs), call functions that touch raw memory or code, or see or set
// the password hashes, or control transactions: reads of AppUser.uPassword
// yield NULL, writes are refused. Server-internal work on passwords uses connections of
// its own without this authorizer.
int clientAuthorizer(void *, int action, const char *a, const char *b, const char *, const char *)
{
    auto isPassword = [&] { return a && b && qstricmp(a, "AppUser") == 0 && qstricmp(b, "uPassword") == 0; };
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // Only the server's own begin/commit/rollback (see ServerTransactionScope).
        return ServerTransactionScope::active() ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
        // fts3_tokenizer() can hand out and take raw pointers in this build of the library.
        return b && (qstricmp(b, "fts3_tokenizer") == 0 || qstricmp(b, "load_extension") == 0) ? SQLITE_DENY
                                                                                               : SQLITE_OK;
    case SQLITE_READ:
        return isPassword() ? SQLITE_IGNORE : SQLITE_OK;
    case SQLITE_UPDATE:
        return isPassword() ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_PRAGMA: {
        static const char *const allowed[] = {"table_info",  "table_xinfo",      "index_list", "index_info",
                                              "index_xinfo", "foreign_key_list", "table_list"};
        for (const char *p : allowed) {
            if (a && qstricmp(a, p) == 0) // these only read; their argument is a name
                return SQLITE_OK;
        }
        return SQLITE_DENY;
    }
    default:
        return SQLITE_OK;
    }
}

namespace proto = wire;

// A value the fast path does not pass through as it is: converted the general way (the
// session's wire value, shaped by the field type), exactly as any value once was.
void appendConverted(QByteArray &out, const storage::Statement &st, int col, FieldType type, bool inferred)
{
    const QVariant raw = st.value(col);
    const QVariant v = inferred ? raw : toWireValue(raw, type);
    QByteArray item; // a writer on a byte array starts it afresh: write apart, then append
    {
        QCborStreamWriter w(&item);
        proto::writeTypedValue(w, v, type);
    }
    out.append(item);
}

FieldType typeOfKind(int kind)
{
    switch (kind) {
    case SQLITE_INTEGER:
        return FieldType::Integer;
    case SQLITE_FLOAT:
        return FieldType::Float;
    case SQLITE_BLOB:
        return FieldType::Binary;
    default:
        return FieldType::Text;
    }
}

bool fitsInteger(double d)
{
    return std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18;
}

// Encodes the cursor's current row as one CBOR array straight from the statement: no
// QVariant per value; date texts go out as stored (the wire carries date text anyway).
// Values that do not fit their field's type take appendConverted.
void encodeRow(ProviderDataset &ds, const storage::Statement &stmt, QByteArray &out)
{
    sqlite3_stmt *st = stmt.handle();
    proto::CborAppender a(out);
    const qsizetype n = ds.fields.size();
    a.startArray(quint64(n));
    for (qsizetype i = 0; i < n; ++i) {
        wire::FieldDesc &f = ds.fields[i];
        if (f.lazy) {
            a.appendNull();
            continue;
        }
        const int col = ds.columns.at(i);
        const int kind = sqlite3_column_type(st, col);
        if (kind == SQLITE_NULL) {
            a.appendNull();
            continue;
        }
        const bool inferred = ds.inferred.at(i);
        if (inferred) {
            if (ds.typePending.at(i)) {
                f.type = typeOfKind(kind);
                ds.typePending[i] = false;
            }
            switch (kind) {
            case SQLITE_INTEGER:
                if (f.type == FieldType::Float)
                    a.appendDouble(double(sqlite3_column_int64(st, col)));
                else
                    a.appendInt(sqlite3_column_int64(st, col));
                continue;
            case SQLITE_FLOAT: {
                const double d = sqlite3_column_double(st, col);
                if (f.type == FieldType::Integer && fitsInteger(d))
                    a.appendInt(qint64(d));
                else
                    a.appendDouble(d);
                continue;
            }
            case SQLITE_BLOB:
                a.appendBytes(static_cast<const char *>(sqlite3_column_blob(st, col)),
                              sqlite3_column_bytes(st, col));
                continue;
            default:
                break; // text: below
            }
        }
        switch (inferred ? FieldType::Text : f.type) {
        case FieldType::Text:
        case FieldType::Memo:
            if (kind == SQLITE_TEXT) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
                const int size = sqlite3_column_bytes(st, col);
                if (proto::isValidText(t, size)) {
                    a.appendText(t, size);
                    continue;
                }
            }
            break;
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::AutoInc:
            if (kind == SQLITE_INTEGER) {
                a.appendInt(sqlite3_column_int64(st, col));
                continue;
            }
            break;
        case FieldType::Float:
            if (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER) {
                a.appendDouble(sqlite3_column_double(st, col));
                continue;
            }
            break;
        case FieldType::Currency:
            if (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER) {
                // Rounded as the value conversion and then the wire writer each round it.
                a.appendDouble(proto::roundCurrency(proto::roundCurrency(sqlite3_column_double(st, col))));
                continue;
            }
            break;
        case FieldType::Boolean:
            if (kind == SQLITE_INTEGER) {
                a.appendBool(sqlite3_column_int64(st, col) != 0);
                continue;
            }
            if (kind == SQLITE_FLOAT) {
                a.appendBool(sqlite3_column_double(st, col) != 0.0);
                continue;
            }
            break;
        case FieldType::Date:
        case FieldType::DateTime:
            if (kind != SQLITE_TEXT) {
                a.appendNull(); // a number is no date
                continue;
            } else {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
                const int size = sqlite3_column_bytes(st, col);
                if (f.type == FieldType::Date) {
                    // A longer text starting with a date (a date-time) sends its date part.
                    if (size >= 10 && proto::isPlainDate(t, 10)) {
                        a.appendText(t, 10);
                        continue;
                    }
                } else if (proto::isPlainDateTime(t, size)) {
                    a.appendText(t, size);
                    continue;
                } else if (proto::isPlainDate(t, size)) {
                    char buf[19];
                    std::memcpy(buf, t, 10);
                    std::memcpy(buf + 10, " 00:00:00", 9);
                    a.appendText(buf, 19);
                    continue;
                }
            }
            break;
        case FieldType::Binary:
            break;
        }
        appendConverted(out, stmt, col, f.type, inferred);
    }
}

} // namespace

struct Session::Impl {
    Impl(const DataFolder &f, StatementLog &l) : folder(f), log(l) {}

    const DataFolder &folder;
    StatementLog &log;
    mutable std::mutex mutex;

    std::unique_ptr<storage::Connection> sys;
    std::unique_ptr<storage::Connection> acct;
    QString accountNo; // bound account set; empty = unbound

    bool loggedIn = false;
    qint64 userId = 0;

    std::map<QString, ProviderDataset> datasets[2];

    // ---- connections ------------------------------------------------------------------

    storage::Connection &system()
    {
        if (!sys) {
            try {
                sys = std::make_unique<storage::Connection>(folder.systemDbPath(), false);
            } catch (const storage::StorageError &e) {
                throw RemoteError(e.message());
            }
            sqlite3_set_authorizer(sys->handle(), clientAuthorizer, nullptr);
        }
        return *sys;
    }

    storage::Connection &account()
    {
        if (accountNo.isEmpty())
            throw RemoteError(QStringLiteral("未选择帐套 (no account set is bound; call ConnectAct first)"));
        if (!acct) {
            try {
                acct = std::make_unique<storage::Connection>(folder.accountDbPath(accountNo), false);
            } catch (const storage::StorageError &e) {
                throw RemoteError(e.message());
            }
            sqlite3_set_authorizer(acct->handle(), clientAuthorizer, nullptr);
        }
        return *acct;
    }

    void requireLogin() const
    {
        if (!loggedIn)
            throw RemoteError(kNotLoggedIn);
    }

    // ---- guard and log ----------------------------------------------------------------

    void guard(const QString &text)
    {
        if (isTransactionControl(text)) {
            log.append(text, true);
            throw RemoteError(kNoClientTransactions);
        }
        if (isGuardRefused(text)) {
            log.append(text, true);
            throw RemoteError(QStringLiteral(
                "操作已取消 (operation cancelled): an UPDATE statement without SET is not executed"));
        }
        log.append(text, false);
    }

    std::function<void(const QString &)> guardFn()
    {
        return [this](const QString &text) { guard(text); };
    }

    // Runs SQLite text on the account connection after the guard.
    int execGuarded(const QString &sql, const QVariantList &params)
    {
        guard(sql);
        return account().exec(sql, params);
    }

    // ---- datasets ---------------------------------------------------------------------

    const schema::ProviderDef &provider(Module m, const QString &name) const
    {
        const schema::ProviderDef *def = schema::findProvider(m, name);
        if (!def)
            throw RemoteError(QStringLiteral("Provider '%1' not found").arg(clipped(name)));
        return *def;
    }

    ProviderDataset &dataset(const schema::ProviderDef &def)
    {
        ProviderDataset &ds = datasets[def.module == Module::Main ? 0 : 1][def.name.toLower()];
        ds.def = &def;
        return ds;
    }

    // Before anything writes on the account connection, open cursors read their remaining
    // rows: a pending read would pin an old snapshot (the write then fails with a busy
    // snapshot error) and a rollback would abort it.
    void drainCursors()
    {
        for (auto &module : datasets) {
            for (auto &[name, ds] : module) {
                if (!ds.cursor)
                    continue;
                try {
                    readRows(ds, -1, ds.buffered.bytes, &ds.buffered.ends);
                } catch (...) {
                    ds.cursor.reset();
                    throw;
                }
            }
        }
    }

    // The row as QVariants of the wire types: what a filter evaluates.
    wire::Row convertRow(const ProviderDataset &ds, const storage::Statement &st) const
    {
        wire::Row row;
        row.reserve(ds.fields.size());
        for (int i = 0; i < ds.fields.size(); ++i) {
            const wire::FieldDesc &f = ds.fields.at(i);
            if (f.lazy) {
                row << QVariant();
                continue;
            }
            const QVariant raw = st.value(ds.columns.at(i));
            row << (ds.inferred.at(i) ? raw : toWireValue(raw, f.type));
        }
        return row;
    }

    // Reads from the cursor until limit rows (limit < 0: all) pass the filter, encoding each
    // onto out; ends (if given) receives the end offset of each row. Returns the rows read.
    qsizetype readRows(ProviderDataset &ds, qsizetype limit, QByteArray &out, QList<qsizetype> *ends)
    {
        qsizetype n = 0;
        while (ds.cursor && (limit < 0 || n < limit)) {
            if (!ds.cursor->step()) {
                ds.cursor.reset();
                break;
            }
            // Only a filtered dataset pays for QVariants.
            if (ds.filter && !ds.filter->matches(convertRow(ds, *ds.cursor)))
                continue;
            encodeRow(ds, *ds.cursor, out);
            if (out.size() > kMaxPacketBytes) {
                // A runaway query (a recursive CTE without end) read "all rows" would take the
                // server's memory; no client could take such an answer anyway.
                ds.cursor.reset();
                ds.buffered.clear();
                throw RemoteError(QStringLiteral("结果集太大 (the rows exceed %1 MiB; read them in packets)")
                                      .arg(kMaxPacketBytes >> 20));
            }
            if (ends)
                ends->append(out.size());
            ++n;
        }
        return n;
    }

    // typesFromAllRows: columns typed by their values that the packet leaves without a value
    // read on (into the kept rows) until they have one, as reading all rows at once would.
    EncodedPacket readPacket(ProviderDataset &ds, int packetRows, bool typesFromAllRows = false)
    {
        EncodedPacket p;
        p.rows.reserve(packetRows < 0 ? (1 << 20) : std::min(packetRows, 100000) * 64);
        auto &b = ds.buffered;
        if (!b.isEmpty() && packetRows != 0) {
            const qsizetype take = packetRows < 0 ? b.count() : std::min<qsizetype>(b.count(), packetRows);
            const qsizetype from = b.first == 0 ? 0 : b.ends.at(b.first - 1);
            const qsizetype to = b.ends.at(b.first + take - 1);
            p.rows.append(b.bytes.constData() + from, to - from);
            p.rowCount = take;
            b.first += take;
            if (b.isEmpty())
                b.clear();
        }
        if (packetRows < 0 || p.rowCount < packetRows)
            p.rowCount += readRows(ds, packetRows < 0 ? -1 : packetRows - p.rowCount, p.rows, nullptr);
        if (typesFromAllRows) {
            while (ds.cursor && ds.typePending.contains(true))
                readRows(ds, 1, b.bytes, &b.ends);
        }
        // Columns typed by their values take the type of the first packet's rows only.
        ds.typePending.fill(false);
        // Peek one row ahead so that eof is exact.
        if (b.isEmpty() && ds.cursor)
            readRows(ds, 1, b.bytes, &b.ends);
        p.eof = b.isEmpty() && !ds.cursor;
        return p;
    }

    // The rows of an encoded packet as a client receives them.
    static wire::DataPacket decoded(const EncodedPacket &e, const QList<wire::FieldDesc> &types)
    {
        const QByteArray frame = wire::encodePacketAnswer(0, nullptr, e.rows, e.rowCount, e.eof);
        wire::DataPacket p;
        qint64 id = 0;
        QString error;
        wire::decodeAnswer(frame.mid(wire::kHeaderBytes), &id, &error,
                                       [&](QCborStreamReader &r) { p = wire::readPacket(r, types); });
        p.fields = e.fields;
        return p;
    }

    bool openAllowedBeforeLogin(const schema::ProviderDef &def, const QString &text) const
    {
        if (def.connection == schema::Connection::System)
            return true;
        return sameName(def.name, QStringLiteral("pAppUser")) && text.trimmed().isEmpty();
    }

    EncodedPacket open(Module m, const QString &providerName, const QString &commandText,
                       const QVariantList &params, int packetRows, bool typesFromAllRows = false)
    {
        const schema::ProviderDef &def = provider(m, providerName);
        if (!loggedIn && !openAllowedBeforeLogin(def, commandText))
            throw RemoteError(kNotLoggedIn);
        ProviderDataset &ds = dataset(def);
        ds.cursor.reset();
        ds.buffered.clear();

        const bool onSystem = def.connection == schema::Connection::System;
        const bool preLoginUsers = !loggedIn && !onSystem;
        QString jet = commandText.trimmed().isEmpty() ? def.defaultSql : commandText;
        if (preLoginUsers)
            jet = kPreLoginUserSql;
        if (jet.trimmed().isEmpty())
            throw RemoteError(QStringLiteral("No command text for provider '%1'").arg(def.name));

        storage::Connection &conn = onSystem ? system() : account();
        if (!onSystem)
            guard(jet);
        QString sql;
        try {
            sql = storage::translateJet(jet);
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }

        try {
            storage::Statement st = conn.prepare(sql);
            if (!sqlite3_stmt_readonly(st.handle()))
                throw RemoteError(QStringLiteral("打开数据集只能使用查询语句 (a dataset opens a query only; "
                                                 "use execute for statements that change data)"));
            st.bindAll(params);
            if (st.columnCount() == 0)
                throw RemoteError(QStringLiteral("The command text returns no result set"));

            ProviderDataset fresh;
            fresh.def = &def;
            fresh.text = preLoginUsers ? QString() : jet;
            fresh.params = params;
            fresh.preLogin = preLoginUsers;
            fresh.filter = ds.filter;
            describeFields(fresh, st, preLoginUsers);
            fresh.typePending = fresh.inferred;
            if (fresh.filter) {
                const QStringList names = fresh.fieldNames();
                const QString missing = fresh.filter->bind(names, fresh.fieldTypes());
                if (!missing.isEmpty())
                    throw RemoteError(QStringLiteral("Field '%1' not found (filter of dataset %2)")
                                          .arg(missing, def.dataset));
            }
            fresh.opened = true;
            fresh.cursor.emplace(std::move(st));
            ds = std::move(fresh);
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }

        // Columns without a known type take the type of their first value (see encodeRow).
        EncodedPacket p = readPacket(ds, packetRows, typesFromAllRows);
        p.fields = ds.fields;
        return p;
    }

    void describeFields(ProviderDataset &ds, const storage::Statement &st, bool preLoginUsers) const
    {
        const int n = st.columnCount();
        QStringList names;
        QStringList tables, origins;
        for (int i = 0; i < n; ++i) {
            names << st.columnName(i);
            tables << st.columnTable(i);
            const char *origin = sqlite3_column_origin_name(st.handle(), i);
            origins << (origin ? QString::fromUtf8(origin) : QString());
        }
        auto indexOf = [&](const QString &name) {
            for (int i = 0; i < n; ++i) {
                if (sameName(names.at(i), name))
                    return i;
            }
            return -1;
        };
        auto add = [&](wire::FieldDesc f, int col, bool inferred) {
            f.lazy = isLazyType(f.type);
            ds.fields << f;
            ds.columns << col;
            ds.inferred << inferred;
            ds.originTable << tables.at(col);
            ds.originColumn << origins.at(col);
        };

        if (!ds.def->fields.empty()) {
            for (const schema::ProviderField &pf : ds.def->fields) {
                if (isPasswordName(pf.name))
                    continue;
                if (preLoginUsers &&
                    !(sameName(pf.name, QStringLiteral("ID")) || sameName(pf.name, QStringLiteral("uCode")) ||
                      sameName(pf.name, QStringLiteral("uName"))))
                    continue;
                const int col = indexOf(pf.name);
                if (col < 0)
                    throw RemoteError(QStringLiteral("Field '%1' not found").arg(pf.name));
                wire::FieldDesc f;
                f.name = pf.name;
                f.type = pf.type;
                f.size = pf.size;
                f.role = pf.role;
                add(f, col, false);
            }
            return;
        }

        const schema::Database db = ds.def->connection == schema::Connection::System
                                        ? schema::Database::System
                                        : schema::Database::Account;
        QSet<QString> seen;
        for (int i = 0; i < n; ++i) {
            const QString name = names.at(i);
            if (isPasswordName(name) || seen.contains(name.toLower()))
                continue;
            seen.insert(name.toLower());
            wire::FieldDesc f;
            f.name = name;
            f.role = UpdateRole::Data;
            bool inferred = false;
            const schema::TableDef *table =
                tables.at(i).isEmpty() ? nullptr : schema::findTable(db, tables.at(i));
            const schema::ColumnDef *cd = table ? table->column(origins.at(i)) : nullptr;
            if (cd) {
                f.type = cd->type;
                f.size = cd->type == FieldType::Text ? cd->width : 0;
            } else {
                bool known = false;
                f.type = fieldTypeFromDeclType(st.columnDeclType(i), &known);
                inferred = !known;
            }
            add(f, i, inferred);
        }
    }

    EncodedPacket fetch(Module m, const QString &providerName, int packetRows)
    {
        const schema::ProviderDef &def = provider(m, providerName);
        ProviderDataset &ds = dataset(def);
        if (!loggedIn && !(def.connection == schema::Connection::System || ds.preLogin))
            throw RemoteError(kNotLoggedIn);
        if (!ds.opened)
            throw RemoteError(QStringLiteral("Dataset %1 is not open").arg(def.dataset));
        try {
            return readPacket(ds, packetRows);
        } catch (const storage::StorageError &e) {
            ds.cursor.reset();
            throw RemoteError(e.message());
        }
    }

    void close(Module m, const QString &providerName)
    {
        ProviderDataset &ds = dataset(provider(m, providerName));
        ds.cursor.reset();
        ds.buffered.clear();
    }

    // ---- change sets ------------------------------------------------------------------

    const schema::ProviderDef &writableProvider(Module m, const QString &name) const
    {
        const schema::ProviderDef &def = provider(m, name);
        if (def.connection == schema::Connection::System)
            throw RemoteError(
                QStringLiteral("%1 is read-only; use CreateAccount, RenameAccount or DeleteAccount")
                    .arg(def.name));
        return def;
    }

    wire::ApplyResult apply(Module m, const QString &providerName, const wire::ChangeSet &changes,
                              int maxErrors)
    {
        requireLogin();
        const schema::ProviderDef &def = writableProvider(m, providerName);
        refusePasswordChanges(changes);
        ProviderDataset &ds = dataset(def);
        storage::Connection &conn = account();
        drainCursors();
        wire::ApplyResult result;
        try {
            serverBegin(conn, true);
            try {
                result = applyChangeSet(account(), ds, changes, maxErrors, guardFn());
                // Like a dataset provider: too many errors undo the whole change set.
                if (maxErrors >= 0 && result.errorCount > maxErrors)
                    serverRollback(conn);
                else
                    serverCommit(conn);
            } catch (...) {
                serverRollback(conn);
                throw;
            }
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
        return result;
    }

    int execute(Module m, const QString &providerName, const QString &commandText, const QVariantList &params)
    {
        requireLogin();
        const schema::ProviderDef &def = writableProvider(m, providerName);
        ProviderDataset &ds = dataset(def);
        QString jet = commandText;
        if (jet.trimmed().isEmpty())
            jet = ds.text.isEmpty() ? def.defaultSql : ds.text;
        if (jet.trimmed().isEmpty())
            throw RemoteError(QStringLiteral("No command text to execute"));
        storage::Connection &conn = account();
        guard(jet);
        try {
            const QString sql = storage::translateJet(jet);
            drainCursors();
            return conn.exec(sql, params);
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
    }

    QList<QVariant> applyBatch(Module m, const QList<wire::BatchStep> &steps)
    {
        requireLogin();
        storage::Connection &conn = account();
        drainCursors();
        QList<QVariant> results;
        int stepIndex = 0;
        auto stepError = [&](const QString &msg) {
            return RemoteError(
                QStringLiteral("批处理第%1步失败 (batch step %1 failed): %2").arg(stepIndex).arg(msg));
        };
        try {
            serverBegin(conn, true);
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
        try {
            for (stepIndex = 0; stepIndex < steps.size(); ++stepIndex) {
                const wire::BatchStep &step = steps.at(stepIndex);
                try {
                    const schema::ProviderDef &def = writableProvider(m, step.provider);
                    ProviderDataset &ds = dataset(def);
                    if (step.commandText.trimmed().isEmpty()) {
                        refusePasswordChanges(step.changes);
                        const wire::ApplyResult r = applyChangeSet(conn, ds, step.changes, 0, guardFn());
                        if (r.errorCount > 0)
                            throw RemoteError(QStringLiteral("row %1: %2")
                                                  .arg(r.errors.first().index)
                                                  .arg(r.errors.first().message));
                        results << 0;
                    } else {
                        guard(step.commandText);
                        const QString sql = storage::translateJet(step.commandText);
                        results << conn.exec(sql, step.params);
                    }
                } catch (const RemoteError &e) {
                    throw stepError(e.message());
                } catch (const storage::StorageError &e) {
                    throw stepError(e.message());
                }
            }
            serverCommit(conn);
        } catch (...) {
            try {
                serverRollback(conn);
            } catch (const storage::StorageError &) {
            }
            throw;
        }
        return results;
    }

    QVariant fetchBlob(Module m, const QString &providerName, const QString &field,
                       const QVariantMap &keyValues)
    {
        requireLogin();
        const schema::ProviderDef &def = provider(m, providerName);
        ProviderDataset &ds = dataset(def);
        if (!ds.opened)
            throw RemoteError(QStringLiteral("Dataset %1 is not open").arg(def.dataset));
        int idx = -1;
        for (int i = 0; i < ds.fields.size(); ++i) {
            if (sameName(ds.fields.at(i).name, field))
                idx = i;
        }
        if (idx < 0)
            throw RemoteError(QStringLiteral("Field '%1' not found").arg(clipped(field)));
        // The row is found again by its key and identity fields (all non-lazy fields where
        // none are declared) over the dataset's current text.
        QStringList where;
        QVariantList params = ds.params;
        for (int i = 0; i < ds.fields.size(); ++i) {
            const wire::FieldDesc &f = ds.fields.at(i);
            const bool useIt =
                def.fields.empty() ? !f.lazy : (f.role == UpdateRole::Key || f.role == UpdateRole::Identity);
            if (!useIt)
                continue;
            bool present = false;
            const QVariant v = valueByName(keyValues, f.name, &present);
            if (!present)
                continue;
            addCondition(where, params, QStringLiteral("zq_src.") + quoteIdentifier(f.name), f.type, v);
        }
        if (where.isEmpty())
            throw RemoteError(QStringLiteral("No key values given to find the row"));
        try {
            const QString inner = storage::translateJet(ds.text.isEmpty() ? def.defaultSql : ds.text);
            const QString sql =
                QStringLiteral("SELECT zq_src.%1 FROM (%2) AS zq_src WHERE %3 LIMIT 1")
                    .arg(quoteIdentifier(ds.fields.at(idx).name), inner, where.join(QStringLiteral(" AND ")));
            guard(sql);
            storage::Statement st = account().prepare(sql);
            st.bindAll(params);
            if (!st.step())
                throw RemoteError(rowChangedMessage());
            return toWireValue(st.value(0), ds.fields.at(idx).type);
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
    }

    // ---- methods ----------------------------------------------------------------------

    QVariant setFilter(Module m, const QVariantList &args)
    {
        requireLogin();
        QVariantList pair;
        if (args.size() == 1 && args.at(0).canConvert<QVariantList>() &&
            args.at(0).typeId() != QMetaType::QString)
            pair = args.at(0).toList();
        if (pair.size() != 2)
            throw RemoteError(
                QStringLiteral("SetFilter expects a two-element array (dataset name, filter expression)"));
        const QString name = pair.at(0).toString();
        const QString expr = pair.at(1).toString();
        const schema::ProviderDef *def = schema::findProviderByDataset(m, name);
        if (!def)
            throw RemoteError(QStringLiteral("Dataset '%1' not found").arg(clipped(name)));
        std::shared_ptr<FilterExpr> filter;
        if (!expr.trimmed().isEmpty()) {
            try {
                filter = FilterExpr::parse(expr);
            } catch (const std::invalid_argument &e) {
                throw RemoteError(QString::fromStdString(e.what()));
            }
            // Check the fields now where the dataset's fields are known.
            ProviderDataset &ds = dataset(*def);
            QStringList names;
            QList<FieldType> types;
            if (ds.opened) {
                names = ds.fieldNames();
                types = ds.fieldTypes();
            } else if (!def->fields.empty()) {
                for (const auto &f : def->fields) {
                    if (!isPasswordName(f.name)) {
                        names << f.name;
                        types << f.type;
                    }
                }
            }
            if (!names.isEmpty()) {
                const QString missing = filter->bind(names, types);
                if (!missing.isEmpty())
                    throw RemoteError(QStringLiteral("Field '%1' not found (filter of dataset %2)")
                                          .arg(missing, def->dataset));
            }
        }
        ProviderDataset &ds = dataset(*def);
        ds.filter = filter;
        return {};
    }

    QVariant getAccounts()
    {
        try {
            storage::Connection &c = system();
            const QVariant n = c.scalar(QStringLiteral("SELECT count(*) FROM Act_ZQSys"));
            return n.toLongLong() > 0 ? 0 : -1;
        } catch (...) {
            return -1;
        }
    }

    QVariant connectAct(const QVariantList &args)
    {
        if (args.size() < 2)
            return -1;
        const QString no = args.at(1).toString();
        if (!DataFolder::isPlainAccountNo(no))
            return -1;
        if (no == accountNo)
            return 0;
        if (acct)
            return -1; // open on another account set: the session keeps it
        accountNo = no;
        loggedIn = false;
        return 0;
    }

    QVariant login(const QVariantList &args)
    {
        if (args.size() != 2)
            throw RemoteError(QStringLiteral("Login expects (user code, password)"));
        loggedIn = false; // a failed attempt leaves nobody logged in
        account();        // bound, and the file opens
        const accountdb::UserRow u =
            accountdb::login(folder.accountDbPath(accountNo), args.at(0).toString(), args.at(1).toString());
        loggedIn = true;
        userId = u.id;
        return QVariantMap{{QStringLiteral("ID"), u.id},
                           {QStringLiteral("uCode"), u.code},
                           {QStringLiteral("uName"), u.name},
                           {QStringLiteral("gName"), u.group}};
    }

    QVariant changePassword(const QVariantList &args)
    {
        requireLogin();
        if (args.size() != 2)
            throw RemoteError(QStringLiteral("ChangePassword expects (old password, new password)"));
        accountdb::changePassword(folder.accountDbPath(accountNo), userId, args.at(0).toString(),
                                  args.at(1).toString());
        return true;
    }

    QVariant nextBillNo(const QVariantList &args)
    {
        requireLogin();
        if (args.size() != 1 || args.at(0).toString().trimmed().isEmpty())
            throw RemoteError(QStringLiteral("NextBillNo expects a counter key"));
        const QString key = args.at(0).toString();
        storage::Connection &c = account();
        drainCursors();
        try {
            serverBegin(c, true);
            try {
                const QString select = QStringLiteral("SELECT MaxNo FROM MaxBillNo WHERE TableName = ?");
                guard(select);
                const QVariant v = c.scalar(select, {key});
                qint64 n = 1;
                if (v.isNull()) {
                    execGuarded(QStringLiteral("INSERT INTO MaxBillNo (TableName, MaxNo) VALUES (?, 2)"),
                                {key});
                } else {
                    n = qMax<qint64>(1, v.toLongLong()); // 0 counts as 1
                    execGuarded(QStringLiteral("UPDATE MaxBillNo SET MaxNo = ? WHERE TableName = ?"),
                                {n + 1, key});
                }
                serverCommit(c);
                return n;
            } catch (...) {
                serverRollback(c);
                throw;
            }
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
    }

    QVariant nextId(const QVariantList &args)
    {
        requireLogin();
        if (args.isEmpty() || args.size() > 2)
            throw RemoteError(QStringLiteral("NextId expects (table, column)"));
        const QString tableArg = args.at(0).toString();
        const QString columnArg = args.size() > 1 && !args.at(1).toString().isEmpty() ? args.at(1).toString()
                                                                                      : QStringLiteral("ID");
        const schema::TableDef *td = schema::findTable(schema::Database::Account, tableArg);
        if (!td)
            throw RemoteError(QStringLiteral("Table '%1' not found").arg(clipped(tableArg)));
        const schema::ColumnDef *cd = td->column(columnArg);
        if (!cd)
            throw RemoteError(QStringLiteral("Column '%1' not found in table %2").arg(clipped(columnArg), td->name));
        const QString table = td->name, column = cd->name;
        storage::Connection &c = account();
        drainCursors();
        try {
            serverBegin(c, true);
            try {
                // Reservations survive in the account database, so sessions of other server
                // processes on the same file see them too.
                c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ZqIdReservation (TableName TEXT NOT NULL, "
                                      "ColumnName TEXT NOT NULL, LastId INTEGER NOT NULL, "
                                      "PRIMARY KEY (TableName, ColumnName))"));
                const QString maxSql = QStringLiteral("SELECT max(%1) FROM %2 WHERE %1 > 0")
                                           .arg(quoteIdentifier(column), quoteIdentifier(table));
                guard(maxSql);
                const qint64 maxValue = c.scalar(maxSql).toLongLong();
                const qint64 reserved = c.scalar(QStringLiteral("SELECT LastId FROM ZqIdReservation "
                                                                "WHERE TableName = ? AND ColumnName = ?"),
                                                 {table.toLower(), column.toLower()})
                                            .toLongLong();
                const qint64 next = qMax(maxValue, reserved) + 1;
                c.exec(QStringLiteral(
                           "INSERT INTO ZqIdReservation (TableName, ColumnName, LastId) VALUES (?, ?, ?) "
                           "ON CONFLICT (TableName, ColumnName) DO UPDATE SET LastId = excluded.LastId"),
                       {table.toLower(), column.toLower(), next});
                serverCommit(c);
                return next;
            } catch (...) {
                serverRollback(c);
                throw;
            }
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
    }

    // ---- account sets -----------------------------------------------------------------

    QVariant createAccount(const QVariantList &args)
    {
        if (args.size() != 3)
            throw RemoteError(
                QStringLiteral("CreateAccount expects (account number, account name, company name)"));
        accountdb::createAccount(folder, args.at(0).toString(), args.at(1).toString(), args.at(2).toString());
        return {};
    }

    QVariant renameAccount(const QVariantList &args)
    {
        if (args.size() != 2)
            throw RemoteError(QStringLiteral("RenameAccount expects (account number, new name)"));
        accountdb::renameAccount(folder, args.at(0).toString(), args.at(1).toString());
        return {};
    }

    QVariant deleteAccount(const QVariantList &args)
    {
        if (args.size() != 2)
            throw RemoteError(QStringLiteral("DeleteAccount expects (account number, SYS password)"));
        const QString no = accountdb::requirePlainNo(args.at(0).toString());
        if (no == accountNo)
            throw RemoteError(QStringLiteral("删除帐套出错，帐套正在使用！"));
        accountdb::deleteAccount(folder, no, args.at(1).toString());
        return {};
    }

    QVariant backupAccount(const QVariantList &args)
    {
        requireLogin();
        const QString no =
            args.isEmpty() || args.at(0).toString().isEmpty() ? accountNo : args.at(0).toString();
        if (no != accountNo)
            throw RemoteError(
                QStringLiteral("只能备份当前帐套 (only the account set of this session can be backed up)"));
        storage::Connection &source = account();
        drainCursors();
        ServerTransactionScope scope; // the copy holds a read transaction of its own
        return accountdb::backupAccount(folder, source, no);
    }

    QVariant restoreAccount(const QVariantList &args)
    {
        requireLogin();
        if (args.size() != 3)
            throw RemoteError(
                QStringLiteral("RestoreAccount expects (backup file, new account number, new account name)"));
        accountdb::restoreAccount(folder, args.at(0).toString(), args.at(1).toString(),
                                  args.at(2).toString());
        return {};
    }

    QVariant listBackups()
    {
        requireLogin();
        return accountdb::listBackups(folder);
    }

    // ---- dispatch ---------------------------------------------------------------------

    enum ModuleMask { MainOnly = 1, Both = 3 };
    struct Method {
        const char *name;
        int modules;
        bool beforeLogin; // the handler checks login itself otherwise
        QVariant (*run)(Impl &, Module, const QVariantList &);
    };

    static const std::vector<Method> &methods()
    {
        static const std::vector<Method> table = {
            {"SetFilter", Both, false,
             [](Impl &s, Module m, const QVariantList &a) { return s.setFilter(m, a); }},
            {"GetAccounts", MainOnly, true,
             [](Impl &s, Module, const QVariantList &) { return s.getAccounts(); }},
            {"ConnectAct", MainOnly, true,
             [](Impl &s, Module, const QVariantList &a) { return s.connectAct(a); }},
            {"GetServerDate", Both, true,
             [](Impl &, Module, const QVariantList &) {
                 return QVariant(serverNow().toString(QStringLiteral("yyyy-MM-dd")));
             }},
            {"GetServerDateTime", Both, true,
             [](Impl &, Module, const QVariantList &) {
                 return QVariant(serverNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
             }},
            {"Login", MainOnly, true, [](Impl &s, Module, const QVariantList &a) { return s.login(a); }},
            {"ChangePassword", MainOnly, false,
             [](Impl &s, Module, const QVariantList &a) { return s.changePassword(a); }},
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
        return table;
    }

    QVariant call(Module m, const QString &name, const QVariantList &args)
    {
        for (const Method &method : methods()) {
            if (name.compare(QLatin1String(method.name), Qt::CaseInsensitive) != 0)
                continue;
            if (!(method.modules & (m == Module::Main ? 1 : 2)))
                break;
            if (!method.beforeLogin)
                requireLogin();
            return method.run(*this, m, args);
        }
        throw RemoteError(QStringLiteral("Method '%1' not found").arg(clipped(name)));
    }
};

// ---------------------------------------------------------------------------------------

Session::Session(const DataFolder &folder, StatementLog &log) : d(std::make_unique<Impl>(folder, log)) {}

Session::~Session()
{
    // Cursors go back before their connections close.
    for (auto &module : d->datasets)
        module.clear();
}

template <typename F> static auto guarded(std::mutex &mutex, F &&f)
{
    std::lock_guard lock(mutex);
    try {
        return f();
    } catch (const RemoteError &) {
        throw;
    } catch (const storage::StorageError &e) {
        throw RemoteError(e.message());
    } catch (const std::exception &e) {
        throw RemoteError(QString::fromStdString(e.what()));
    }
}

EncodedPacket Session::openEncoded(Module module, const QString &provider, const QString &commandText,
                                  const QVariantList &params, int packetRows, bool typesFromAllRows)
{
    return guarded(d->mutex,
                   [&] { return d->open(module, provider, commandText, params, packetRows, typesFromAllRows); });
}

EncodedPacket Session::fetchEncoded(Module module, const QString &provider, int packetRows)
{
    return guarded(d->mutex, [&] { return d->fetch(module, provider, packetRows); });
}

wire::DataPacket Session::open(Module module, const QString &provider, const QString &commandText,
                                 const QVariantList &params, int packetRows)
{
    const EncodedPacket e = openEncoded(module, provider, commandText, params, packetRows);
    return Impl::decoded(e, e.fields);
}

wire::DataPacket Session::fetch(Module module, const QString &provider, int packetRows)
{
    EncodedPacket e = fetchEncoded(module, provider, packetRows);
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

QVariant Session::call(Module module, const QString &method, const QVariantList &args)
{
    return guarded(d->mutex, [&] { return d->call(module, method, args); });
}

QList<QVariant> Session::applyBatch(Module module, const QList<wire::BatchStep> &steps)
{
    return guarded(d->mutex, [&] { return d->applyBatch(module, steps); });
}

bool Session::isLoggedIn() const
{
    std::lock_guard lock(d->mutex);
    return d->loggedIn;
}

QString Session::accountNo() const
{
    std::lock_guard lock(d->mutex);
    return d->accountNo;
}

} // namespace zq::service
