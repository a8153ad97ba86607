#include "server/service/session.h"

#include "schema/seeds.h"
#include "schema/tabledef.h"
#include "server/service/datafolder.h"
#include "server/service/dataserver.h"
#include "server/service/filterexpr.h"
#include "server/service/passwords.h"
#include "server/service/providersql.h"
#include "server/service/providervalues.h"
#include "server/storage/database.h"
#include "server/storage/jettranslator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <map>
#include <mutex>
#include <optional>
#include <sqlite3.h>

namespace zq::service
{

using remote::RemoteError;
using schema::Module;

namespace
{

const QString kPasswordColumn = QStringLiteral("uPassword");
const QString kNotLoggedIn = QStringLiteral("请先登录 (please log in first)");
const QString kRowChanged =
    QStringLiteral("记录已被其他用户修改或删除 (the record was changed or deleted by another user)");
// What a client may read of the user list before it has logged in: codes and names.
const QString kPreLoginUserSql = QStringLiteral("select ID, uCode, uName from AppUser order by uCode");

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isPasswordName(const QString &name)
{
    return sameName(name, kPasswordColumn);
}

bool isLazyType(FieldType t)
{
    return t == FieldType::Memo || t == FieldType::Binary;
}

// Statements from clients may not reach other files (ATTACH, VACUUM INTO), change the
// connection (most PRAGMAs) or see or set the password hashes: reads of AppUser.uPassword
// yield NULL, writes are refused. Server-internal work on passwords uses connections of
// its own without this authorizer.
int clientAuthorizer(void *, int action, const char *a, const char *b, const char *, const char *)
{
    auto isPassword = [&] { return a && b && qstricmp(a, "AppUser") == 0 && qstricmp(b, "uPassword") == 0; };
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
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

struct RowFailure {
    QString message;
    QVariantMap current;
};

QVariant mapValue(const QVariantMap &map, const QString &name, bool *present = nullptr)
{
    auto it = map.find(name);
    if (it == map.end()) {
        for (auto i = map.begin(); i != map.end(); ++i) {
            if (sameName(i.key(), name)) {
                it = i;
                break;
            }
        }
    }
    if (present)
        *present = it != map.end();
    return it == map.end() ? QVariant() : it.value();
}

} // namespace

// ---------------------------------------------------------------------------------------
// State of one provider's dataset within the session.

struct DatasetState {
    const schema::ProviderDef *def = nullptr;
    QString text; // current Jet text
    QVariantList params;
    bool opened = false;   // opened at least once (fields known)
    bool preLogin = false; // opened with the pre-login user list
    std::optional<storage::Statement> cursor;
    QList<remote::Row> buffered; // rows read ahead (peeked, or drained before a write)
    QList<remote::FieldDesc> fields;
    QList<int> columns;                    // result column of each field
    QList<bool> inferred;                  // type taken from the values (expressions)
    QStringList originTable, originColumn; // where each field comes from (may be empty)
    std::shared_ptr<FilterExpr> filter;    // null: filtering off
};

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
    QString userCode;

    std::map<QString, DatasetState> datasets[2];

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

    // A private connection for the server's own work on passwords and registry rows.
    static std::unique_ptr<storage::Connection> privateConnection(const QString &path)
    {
        try {
            return std::make_unique<storage::Connection>(path, false);
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
    }

    void requireLogin() const
    {
        if (!loggedIn)
            throw RemoteError(kNotLoggedIn);
    }

    // ---- guard and log ----------------------------------------------------------------

    void guard(const QString &text)
    {
        if (isGuardRefused(text)) {
            log.append(text, true);
            throw RemoteError(QStringLiteral(
                "操作已取消 (operation cancelled): an UPDATE statement without SET is not executed"));
        }
        log.append(text, false);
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
            throw RemoteError(QStringLiteral("Provider '%1' not found").arg(name));
        return *def;
    }

    DatasetState &dataset(const schema::ProviderDef &def)
    {
        DatasetState &ds = datasets[def.module == Module::Main ? 0 : 1][def.name.toLower()];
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
                    readRows(ds, -1, ds.buffered);
                } catch (...) {
                    ds.cursor.reset();
                    throw;
                }
            }
        }
    }

    remote::Row convertRow(const DatasetState &ds, const storage::Statement &st) const
    {
        remote::Row row;
        row.reserve(ds.fields.size());
        for (int i = 0; i < ds.fields.size(); ++i) {
            const remote::FieldDesc &f = ds.fields.at(i);
            if (f.lazy) {
                row << QVariant();
                continue;
            }
            const QVariant raw = st.value(ds.columns.at(i));
            row << (ds.inferred.at(i) ? raw : toWireValue(raw, f.type));
        }
        return row;
    }

    // Reads from the cursor into out until limit rows (limit < 0: all) pass the filter.
    void readRows(DatasetState &ds, int limit, QList<remote::Row> &out)
    {
        while (ds.cursor && (limit < 0 || out.size() < limit)) {
            if (!ds.cursor->step()) {
                ds.cursor.reset();
                break;
            }
            remote::Row row = convertRow(ds, *ds.cursor);
            if (ds.filter && !ds.filter->matches(row))
                continue;
            out << std::move(row);
        }
    }

    remote::DataPacket readPacket(DatasetState &ds, int packetRows)
    {
        remote::DataPacket p;
        while (!ds.buffered.isEmpty() && (packetRows < 0 || p.rows.size() < packetRows))
            p.rows << ds.buffered.takeFirst();
        readRows(ds, packetRows, p.rows);
        // Peek one row ahead so that eof is exact.
        if (ds.buffered.isEmpty() && ds.cursor)
            readRows(ds, 1, ds.buffered);
        p.eof = ds.buffered.isEmpty() && !ds.cursor;
        return p;
    }

    bool openAllowedBeforeLogin(const schema::ProviderDef &def, const QString &text) const
    {
        if (def.connection == schema::Connection::System)
            return true;
        return sameName(def.name, QStringLiteral("pAppUser")) && text.trimmed().isEmpty();
    }

    remote::DataPacket open(Module m, const QString &providerName, const QString &commandText,
                            const QVariantList &params, int packetRows)
    {
        const schema::ProviderDef &def = provider(m, providerName);
        if (!loggedIn && !openAllowedBeforeLogin(def, commandText))
            throw RemoteError(kNotLoggedIn);
        DatasetState &ds = dataset(def);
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

            DatasetState fresh;
            fresh.def = &def;
            fresh.text = preLoginUsers ? QString() : jet;
            fresh.params = params;
            fresh.preLogin = preLoginUsers;
            fresh.filter = ds.filter;
            describeFields(fresh, st, preLoginUsers);
            if (fresh.filter) {
                const QStringList names = fieldNames(fresh);
                const QString missing = fresh.filter->bind(names, fieldTypes(fresh));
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

        remote::DataPacket p = readPacket(ds, packetRows);
        // Columns without a known type take the type of their first value.
        for (int i = 0; i < ds.fields.size(); ++i) {
            if (!ds.inferred.at(i))
                continue;
            for (const remote::Row &r : p.rows) {
                if (!r.at(i).isNull()) {
                    ds.fields[i].type = inferFieldType(r.at(i));
                    break;
                }
            }
        }
        p.fields = ds.fields;
        return p;
    }

    static QStringList fieldNames(const DatasetState &ds)
    {
        QStringList names;
        for (const auto &f : ds.fields)
            names << f.name;
        return names;
    }
    static QList<FieldType> fieldTypes(const DatasetState &ds)
    {
        QList<FieldType> types;
        for (const auto &f : ds.fields)
            types << f.type;
        return types;
    }

    void describeFields(DatasetState &ds, const storage::Statement &st, bool preLoginUsers) const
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
        auto add = [&](remote::FieldDesc f, int col, bool inferred) {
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
                remote::FieldDesc f;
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
            remote::FieldDesc f;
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

    remote::DataPacket fetch(Module m, const QString &providerName, int packetRows)
    {
        const schema::ProviderDef &def = provider(m, providerName);
        DatasetState &ds = dataset(def);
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
        DatasetState &ds = dataset(provider(m, providerName));
        ds.cursor.reset();
        ds.buffered.clear();
    }

    // ---- change sets ------------------------------------------------------------------

    struct Target {
        QString table;                  // as the database names it
        QStringList columns;            // its columns
        QHash<QString, QString> byName; // lower name -> column
    };

    Target target(const DatasetState &ds)
    {
        const QString text = ds.text.isEmpty() ? ds.def->defaultSql : ds.text;
        const QString name = updateTargetTable(text);
        if (name.isEmpty())
            throw RemoteError(
                QStringLiteral("No table to update in the command text of %1").arg(ds.def->name));
        Target t;
        storage::Statement st = account().prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        st.bind(0, name);
        while (st.step()) {
            const QString col = st.value(0).toString();
            t.columns << col;
            t.byName.insert(col.toLower(), col);
        }
        if (t.columns.isEmpty())
            throw RemoteError(QStringLiteral("Table '%1' not found").arg(name));
        const QVariant real = account().scalar(
            QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"),
            {name});
        t.table = real.isNull() ? name : real.toString();
        return t;
    }

    struct FieldInfo {
        QString column; // target column; empty = not written
        FieldType type = FieldType::Text;
        UpdateRole role = UpdateRole::Data;
        bool declared = false;
    };

    FieldInfo fieldInfo(const DatasetState &ds, const Target &t, const QString &name) const
    {
        FieldInfo fi;
        if (isPasswordName(name))
            return fi;
        int idx = -1;
        for (int i = 0; i < ds.fields.size(); ++i) {
            if (sameName(ds.fields.at(i).name, name)) {
                idx = i;
                break;
            }
        }
        if (!ds.def->fields.empty()) {
            const schema::ProviderField *pf = nullptr;
            for (const auto &f : ds.def->fields) {
                if (sameName(f.name, name))
                    pf = &f;
            }
            if (!pf)
                return fi;
            fi.declared = true;
            fi.type = pf->type;
            fi.role = pf->role;
            if (pf->role == UpdateRole::Display)
                return fi;
        } else if (idx >= 0) {
            fi.type = ds.fields.at(idx).type;
        } else if (ds.opened) {
            return fi; // not a column of the dataset
        }
        // A column read from another table of a join is not written into the target.
        if (idx >= 0 && !ds.originTable.at(idx).isEmpty() && !sameName(ds.originTable.at(idx), t.table))
            return fi;
        if (idx >= 0 && sameName(ds.originTable.at(idx), t.table) && !ds.originColumn.at(idx).isEmpty())
            fi.column = t.byName.value(ds.originColumn.at(idx).toLower());
        if (fi.column.isEmpty())
            fi.column = t.byName.value(name.toLower());
        if (!fi.declared && idx < 0) {
            if (const schema::TableDef *td = schema::findTable(schema::Database::Account, t.table)) {
                if (const schema::ColumnDef *cd = td->column(fi.column))
                    fi.type = cd->type;
            }
        }
        return fi;
    }

    // Names of the dataset's fields, or of the target's columns when it was never opened.
    QStringList knownFields(const DatasetState &ds, const Target &t) const
    {
        if (!ds.def->fields.empty()) {
            QStringList out;
            for (const auto &f : ds.def->fields)
                out << f.name;
            return out;
        }
        return ds.opened ? fieldNames(ds) : t.columns;
    }

    // "expr = ?" for a WHERE clause; q is already quoted. Currency, dates and date-times
    // compare by value, not by their stored spelling.
    static QString comparison(const QString &q, FieldType type)
    {
        switch (type) {
        case FieldType::Currency:
            return QStringLiteral("round(%1, 4) = round(?, 4)").arg(q);
        case FieldType::Date:
            return QStringLiteral("date(%1) = date(?)").arg(q);
        case FieldType::DateTime:
            return QStringLiteral("datetime(%1) = datetime(?)").arg(q);
        default:
            return q + QStringLiteral(" = ?");
        }
    }

    // One WHERE condition: IS NULL for a null original, else a typed comparison.
    static void addCondition(QStringList &where, QVariantList &params, const QString &quotedExpr,
                             FieldType type, const QVariant &value)
    {
        if (value.isNull()) {
            where << quotedExpr + QStringLiteral(" IS NULL");
        } else {
            where << comparison(quotedExpr, type);
            params << value;
        }
    }

    QVariantMap currentRow(const DatasetState &ds, const Target &t, const QVariantMap &oldValues)
    {
        // Located by key fields, else identity fields, else the table's primary key or ID.
        QStringList keys;
        auto collect = [&](UpdateRole role) {
            for (const auto &f : ds.def->fields) {
                if (f.role == role && !isPasswordName(f.name))
                    keys << f.name;
            }
        };
        collect(UpdateRole::Key);
        if (keys.isEmpty())
            collect(UpdateRole::Identity);
        if (keys.isEmpty()) {
            if (const schema::TableDef *td = schema::findTable(schema::Database::Account, t.table))
                keys = td->primaryKey;
            if (keys.isEmpty() && t.byName.contains(QStringLiteral("id")))
                keys << QStringLiteral("ID");
        }
        QStringList where;
        QVariantList params;
        for (const QString &k : keys) {
            const FieldInfo fi = fieldInfo(ds, t, k);
            bool present = false;
            const QVariant v = mapValue(oldValues, k, &present);
            if (fi.column.isEmpty() || !present)
                return {};
            addCondition(where, params, quoteIdentifier(fi.column), fi.type, v);
        }
        if (where.isEmpty())
            return {};
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 LIMIT 1")
                                .arg(quoteIdentifier(t.table), where.join(QStringLiteral(" AND ")));
        guard(sql);
        storage::Statement st = account().prepare(sql);
        st.bindAll(params);
        QVariantMap out;
        if (st.step()) {
            const schema::TableDef *td = schema::findTable(schema::Database::Account, t.table);
            for (int i = 0; i < st.columnCount(); ++i) {
                const QString name = st.columnName(i);
                if (isPasswordName(name))
                    continue;
                const schema::ColumnDef *cd = td ? td->column(name) : nullptr;
                out.insert(name, cd ? toWireValue(st.value(i), cd->type) : st.value(i));
            }
        }
        return out;
    }

    void applyRow(const DatasetState &ds, const Target &t, const remote::RowChange &rc)
    {
        using Kind = remote::RowChange::Kind;
        QString sql;
        QVariantList params;
        if (rc.kind == Kind::Insert) {
            QStringList cols, marks;
            for (auto it = rc.newValues.begin(); it != rc.newValues.end(); ++it) {
                const FieldInfo fi = fieldInfo(ds, t, it.key());
                if (fi.column.isEmpty() || it.value().isNull() ||
                    cols.contains(fi.column, Qt::CaseInsensitive))
                    continue;
                cols << quoteIdentifier(fi.column);
                marks << QStringLiteral("?");
                params << it.value();
            }
            sql = cols.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(t.table))
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoteIdentifier(t.table), cols.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
        } else {
            QStringList sets;
            QVariantList setParams;
            QStringList changed;
            if (rc.kind == Kind::Modify) {
                for (auto it = rc.newValues.begin(); it != rc.newValues.end(); ++it) {
                    const FieldInfo fi = fieldInfo(ds, t, it.key());
                    if (fi.column.isEmpty())
                        continue;
                    sets << quoteIdentifier(fi.column) + QStringLiteral(" = ?");
                    setParams << it.value();
                    changed << it.key();
                }
                if (sets.isEmpty())
                    return; // nothing of this row is written
            }
            // WHERE by the update mode.
            QStringList whereFields;
            const bool declared = !ds.def->fields.empty();
            for (const QString &name : knownFields(ds, t)) {
                const FieldInfo fi = fieldInfo(ds, t, name);
                if (fi.column.isEmpty() || isLazyType(fi.type))
                    continue;
                bool use = false;
                if (!declared) {
                    use = true;
                } else {
                    switch (ds.def->updateMode) {
                    case schema::UpdateMode::All:
                        use = fi.role == UpdateRole::Key || fi.role == UpdateRole::Identity;
                        break;
                    case schema::UpdateMode::Changed:
                        use = fi.role == UpdateRole::Key || fi.role == UpdateRole::Identity ||
                              changed.contains(name, Qt::CaseInsensitive);
                        break;
                    case schema::UpdateMode::KeyOnly:
                        use = fi.role == UpdateRole::Key;
                        break;
                    }
                }
                if (use)
                    whereFields << name;
            }
            QStringList where;
            QVariantList whereParams;
            for (const QString &name : whereFields) {
                bool present = false;
                const QVariant old = mapValue(rc.oldValues, name, &present);
                if (!present)
                    continue;
                const FieldInfo fi = fieldInfo(ds, t, name);
                addCondition(where, whereParams, quoteIdentifier(fi.column), fi.type, old);
            }
            if (where.isEmpty())
                throw RowFailure{
                    QStringLiteral("没有定位记录的键字段 (no key fields to locate the row in %1)")
                        .arg(t.table),
                    {}};
            if (rc.kind == Kind::Modify) {
                sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(quoteIdentifier(t.table), sets.join(QStringLiteral(", ")),
                               where.join(QStringLiteral(" AND ")));
                params = setParams + whereParams;
            } else {
                sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                          .arg(quoteIdentifier(t.table), where.join(QStringLiteral(" AND ")));
                params = whereParams;
            }
        }
        const int n = execGuarded(sql, params);
        if (rc.kind != Kind::Insert && n == 0)
            throw RowFailure{kRowChanged, currentRow(ds, t, rc.oldValues)};
        if (n > 1)
            throw RowFailure{
                QStringLiteral("更新影响了%1条记录 (the change would affect %1 rows; not applied)").arg(n),
                currentRow(ds, t, rc.oldValues)};
    }

    static void refusePasswordChanges(const remote::ChangeSet &changes)
    {
        for (const remote::RowChange &rc : changes) {
            for (auto it = rc.newValues.begin(); it != rc.newValues.end(); ++it) {
                if (isPasswordName(it.key()))
                    throw RemoteError(QStringLiteral("密码不能通过数据集修改 (uPassword cannot be written "
                                                     "through a change set; use ChangePassword)"));
            }
        }
    }

    const schema::ProviderDef &writableProvider(Module m, const QString &name) const
    {
        const schema::ProviderDef &def = provider(m, name);
        if (def.connection == schema::Connection::System)
            throw RemoteError(
                QStringLiteral("%1 is read-only; use CreateAccount, RenameAccount or DeleteAccount")
                    .arg(def.name));
        return def;
    }

    // Applies inside the caller's transaction. Each row runs in a savepoint of its own.
    // Stops once more than maxErrors rows failed (maxErrors < 0: never).
    remote::ApplyResult applyChanges(DatasetState &ds, const remote::ChangeSet &changes, int maxErrors)
    {
        remote::ApplyResult result;
        const Target t = target(ds);
        storage::Connection &conn = account();
        for (int i = 0; i < changes.size(); ++i) {
            conn.begin();
            try {
                applyRow(ds, t, changes.at(i));
                conn.commit();
            } catch (const RowFailure &f) {
                conn.rollback();
                result.errors << remote::RowError{i, f.message, f.current};
            } catch (const storage::StorageError &e) {
                conn.rollback();
                result.errors << remote::RowError{i, e.message(), {}};
            } catch (const RemoteError &e) {
                conn.rollback();
                result.errors << remote::RowError{i, e.message(), {}};
            }
            result.errorCount = int(result.errors.size());
            if (maxErrors >= 0 && result.errorCount > maxErrors)
                break;
        }
        return result;
    }

    remote::ApplyResult apply(Module m, const QString &providerName, const remote::ChangeSet &changes,
                              int maxErrors)
    {
        requireLogin();
        const schema::ProviderDef &def = writableProvider(m, providerName);
        refusePasswordChanges(changes);
        DatasetState &ds = dataset(def);
        storage::Connection &conn = account();
        drainCursors();
        remote::ApplyResult result;
        try {
            conn.begin(true);
            try {
                result = applyChanges(ds, changes, maxErrors);
                // Like a dataset provider: too many errors undo the whole change set.
                if (maxErrors >= 0 && result.errorCount > maxErrors)
                    conn.rollback();
                else
                    conn.commit();
            } catch (...) {
                conn.rollback();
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
        DatasetState &ds = dataset(def);
        QString jet = commandText;
        if (jet.trimmed().isEmpty())
            jet = ds.text.isEmpty() ? def.defaultSql : ds.text;
        if (jet.trimmed().isEmpty())
            throw RemoteError(QStringLiteral("No command text to execute"));
        storage::Connection &conn = account();
        guard(jet);
        try {
            const QString sql = storage::translateJet(jet);
            return conn.exec(sql, params);
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
    }

    QList<QVariant> applyBatch(Module m, const QList<remote::BatchStep> &steps)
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
            conn.begin(true);
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
        try {
            for (stepIndex = 0; stepIndex < steps.size(); ++stepIndex) {
                const remote::BatchStep &step = steps.at(stepIndex);
                try {
                    const schema::ProviderDef &def = writableProvider(m, step.provider);
                    DatasetState &ds = dataset(def);
                    if (step.commandText.trimmed().isEmpty()) {
                        refusePasswordChanges(step.changes);
                        const remote::ApplyResult r = applyChanges(ds, step.changes, 0);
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
            conn.commit();
        } catch (...) {
            try {
                conn.rollback();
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
        DatasetState &ds = dataset(def);
        if (!ds.opened)
            throw RemoteError(QStringLiteral("Dataset %1 is not open").arg(def.dataset));
        int idx = -1;
        for (int i = 0; i < ds.fields.size(); ++i) {
            if (sameName(ds.fields.at(i).name, field))
                idx = i;
        }
        if (idx < 0)
            throw RemoteError(QStringLiteral("Field '%1' not found").arg(field));
        // The row is found again by its key and identity fields (all non-lazy fields where
        // none are declared) over the dataset's current text.
        QStringList where;
        QVariantList params = ds.params;
        for (int i = 0; i < ds.fields.size(); ++i) {
            const remote::FieldDesc &f = ds.fields.at(i);
            const bool useIt =
                def.fields.empty() ? !f.lazy : (f.role == UpdateRole::Key || f.role == UpdateRole::Identity);
            if (!useIt)
                continue;
            bool present = false;
            const QVariant v = mapValue(keyValues, f.name, &present);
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
                throw RemoteError(kRowChanged);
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
            throw RemoteError(QStringLiteral("Dataset '%1' not found").arg(name));
        std::shared_ptr<FilterExpr> filter;
        if (!expr.trimmed().isEmpty()) {
            try {
                filter = FilterExpr::parse(expr);
            } catch (const std::invalid_argument &e) {
                throw RemoteError(QString::fromStdString(e.what()));
            }
            // Check the fields now where the dataset's fields are known.
            DatasetState &ds = dataset(*def);
            QStringList names;
            QList<FieldType> types;
            if (ds.opened) {
                names = fieldNames(ds);
                types = fieldTypes(ds);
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
        DatasetState &ds = dataset(*def);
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

    struct UserRow {
        qint64 id = 0;
        QString code, name, group, stored;
    };

    static std::optional<UserRow> findUser(storage::Connection &c, const QString &code)
    {
        // Codes are unique without regard to case; an exact match is preferred.
        storage::Statement st = c.prepare(QStringLiteral(
            "SELECT ID, uCode, uName, gName, uPassword FROM AppUser WHERE uCode = ? COLLATE NOCASE "
            "ORDER BY (uCode = ?) DESC, ID LIMIT 1"));
        st.bindAll({code, code});
        if (!st.step())
            return std::nullopt;
        return UserRow{st.value(0).toLongLong(), st.value(1).toString(), st.value(2).toString(),
                       st.value(3).toString(), st.value(4).toString()};
    }

    static std::optional<UserRow> findUserById(storage::Connection &c, qint64 id)
    {
        storage::Statement st =
            c.prepare(QStringLiteral("SELECT ID, uCode, uName, gName, uPassword FROM AppUser WHERE ID = ?"));
        st.bindAll({id});
        if (!st.step())
            return std::nullopt;
        return UserRow{st.value(0).toLongLong(), st.value(1).toString(), st.value(2).toString(),
                       st.value(3).toString(), st.value(4).toString()};
    }

    QVariant login(const QVariantList &args)
    {
        if (args.size() != 2)
            throw RemoteError(QStringLiteral("Login expects (user code, password)"));
        const QString code = args.at(0).toString();
        const QString password = args.at(1).toString();
        loggedIn = false; // a failed attempt leaves nobody logged in
        account();        // bound, and the file opens
        try {
            auto c = privateConnection(folder.accountDbPath(accountNo));
            const std::optional<UserRow> u = findUser(*c, code);
            if (!u)
                throw RemoteError(QStringLiteral("无效的用户代码,请重新输入!"));
            if (!passwords::verify(password, u->stored))
                throw RemoteError(QStringLiteral("无效的密码, 请重新输入!"));
            if (!u->stored.isEmpty() && !passwords::isHashed(u->stored)) {
                // A legacy plain password is replaced by its hashed form on first use.
                c->exec(QStringLiteral("UPDATE AppUser SET uPassword = ? WHERE ID = ? AND uPassword = ?"),
                        {passwords::hash(password), u->id, u->stored});
            }
            loggedIn = true;
            userId = u->id;
            userCode = u->code;
            return QVariantMap{{QStringLiteral("ID"), u->id},
                               {QStringLiteral("uCode"), u->code},
                               {QStringLiteral("uName"), u->name},
                               {QStringLiteral("gName"), u->group}};
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
    }

    QVariant changePassword(const QVariantList &args)
    {
        requireLogin();
        if (args.size() != 2)
            throw RemoteError(QStringLiteral("ChangePassword expects (old password, new password)"));
        const QString oldPassword = args.at(0).toString();
        const QString newPassword = args.at(1).toString();
        if (newPassword.size() > 8)
            throw RemoteError(
                QStringLiteral("新密码最多8个字符 (the new password may have at most 8 characters)"));
        try {
            auto c = privateConnection(folder.accountDbPath(accountNo));
            const std::optional<UserRow> u = findUserById(*c, userId);
            if (!u)
                throw RemoteError(QStringLiteral("无效的用户代码,请重新输入!"));
            if (!passwords::verify(oldPassword, u->stored))
                throw RemoteError(QStringLiteral("原口令输入错误，不能成功修改！"));
            c->exec(QStringLiteral("UPDATE AppUser SET uPassword = ? WHERE ID = ?"),
                    {passwords::hash(newPassword), u->id});
            return true;
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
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
            c.begin(true);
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
                c.commit();
                return n;
            } catch (...) {
                c.rollback();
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
            throw RemoteError(QStringLiteral("Table '%1' not found").arg(tableArg));
        const schema::ColumnDef *cd = td->column(columnArg);
        if (!cd)
            throw RemoteError(QStringLiteral("Column '%1' not found in table %2").arg(columnArg, td->name));
        const QString table = td->name, column = cd->name;
        storage::Connection &c = account();
        drainCursors();
        try {
            c.begin(true);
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
                c.commit();
                return next;
            } catch (...) {
                c.rollback();
                throw;
            }
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
    }

    // ---- account sets -----------------------------------------------------------------

    static QString requirePlainNo(const QString &no)
    {
        if (no.trimmed().isEmpty())
            throw RemoteError(QStringLiteral("帐套代码不能为空"));
        if (!DataFolder::isPlainAccountNo(no))
            throw RemoteError(
                QStringLiteral("帐套代码不能作为目录名称 (the account number must be a plain folder name)"));
        return no;
    }

    std::unique_ptr<storage::Connection> registry() const { return privateConnection(folder.systemDbPath()); }

    static bool registered(storage::Connection &reg, const QString &no)
    {
        return !reg.scalar(QStringLiteral("SELECT 1 FROM Act_ZQSys WHERE AccountNo = ?"), {no}).isNull();
    }

    QVariant createAccount(const QVariantList &args)
    {
        if (args.size() != 3)
            throw RemoteError(
                QStringLiteral("CreateAccount expects (account number, account name, company name)"));
        const QString no = requirePlainNo(args.at(0).toString());
        const QString name = args.at(1).toString();
        if (name.trimmed().isEmpty())
            throw RemoteError(QStringLiteral("帐套名称不能为空"));
        try {
            auto reg = registry();
            if (registered(*reg, no))
                throw RemoteError(
                    QStringLiteral("新建帐套出错！帐套代码 %1 已存在 (account number already registered)")
                        .arg(no));
            const QString target = folder.accountDbPath(no);
            if (!QDir().mkpath(QFileInfo(target).absolutePath()))
                throw RemoteError(QStringLiteral("新建帐套出错！(cannot create the account folder)"));
            // An existing database stays as it is; a missing template leaves the folder empty.
            if (!QFileInfo::exists(target) && QFileInfo::exists(folder.templateDbPath())) {
                storage::Connection source(folder.templateDbPath());
                source.backupTo(target);
            }
            reg->exec(
                QStringLiteral("INSERT INTO Act_ZQSys (CompanyCode, AccountNo, AccountName, CompanyName) "
                               "VALUES (?, ?, ?, ?)"),
                {QString::fromLatin1(schema::kCompanyCode), no, name, args.at(2).toString()});
            return {};
        } catch (const storage::StorageError &e) {
            throw RemoteError(QStringLiteral("新建帐套出错！%1").arg(e.message()));
        }
    }

    QVariant renameAccount(const QVariantList &args)
    {
        if (args.size() != 2)
            throw RemoteError(QStringLiteral("RenameAccount expects (account number, new name)"));
        const QString no = args.at(0).toString();
        const QString name = args.at(1).toString();
        if (name.trimmed().isEmpty())
            throw RemoteError(QStringLiteral("帐套名称不能为空"));
        try {
            auto reg = registry();
            if (reg->exec(QStringLiteral("UPDATE Act_ZQSys SET AccountName = ? WHERE AccountNo = ?"),
                          {name, no}) == 0)
                throw RemoteError(QStringLiteral("帐套 %1 不存在 (account set not found)").arg(no));
            return {};
        } catch (const storage::StorageError &e) {
            throw RemoteError(e.message());
        }
    }

    QVariant deleteAccount(const QVariantList &args)
    {
        if (args.size() != 2)
            throw RemoteError(QStringLiteral("DeleteAccount expects (account number, SYS password)"));
        const QString no = requirePlainNo(args.at(0).toString());
        if (no == accountNo)
            throw RemoteError(QStringLiteral("删除帐套出错，帐套正在使用！"));
        try {
            auto reg = registry();
            if (!registered(*reg, no))
                throw RemoteError(QStringLiteral("帐套 %1 不存在 (account set not found)").arg(no));
            const QString dbPath = folder.accountDbPath(no);
            if (QFileInfo::exists(dbPath)) {
                auto c = privateConnection(dbPath);
                const std::optional<UserRow> sysUser = findUser(*c, QStringLiteral("SYS"));
                if (!sysUser || !passwords::verify(args.at(1).toString(), sysUser->stored))
                    throw RemoteError(QStringLiteral(
                        "无效的密码, 请重新输入! (the SYS password of the account set is required)"));
            }
            // The folder is moved aside rather than destroyed, so a mistaken deletion can be undone
            // by hand and sessions still holding the file open keep working on it.
            const QString accountDir = QFileInfo(dbPath).absolutePath();
            if (QFileInfo::exists(accountDir)) {
                const QString trash = folder.root() + QStringLiteral("/Deleted");
                QDir().mkpath(trash);
                const QString aside =
                    trash + u'/' + no + u'_' + serverNow().toString(QStringLiteral("yyyyMMddHHmmss"));
                if (!QDir().rename(accountDir, aside))
                    throw RemoteError(QStringLiteral("删除帐套出错！(cannot move the account folder)"));
            }
            reg->exec(QStringLiteral("DELETE FROM Act_ZQSys WHERE AccountNo = ?"), {no});
            return {};
        } catch (const storage::StorageError &e) {
            throw RemoteError(QStringLiteral("删除帐套出错！%1").arg(e.message()));
        }
    }

    QVariant backupAccount(const QVariantList &args)
    {
        requireLogin();
        const QString no =
            args.isEmpty() || args.at(0).toString().isEmpty() ? accountNo : args.at(0).toString();
        if (no != accountNo)
            throw RemoteError(
                QStringLiteral("只能备份当前帐套 (only the account set of this session can be backed up)"));
        QDir().mkpath(folder.backupDir());
        const QString stem = no + u'_' + serverNow().toString(QStringLiteral("yyyyMMdd"));
        QString name = stem + QStringLiteral("_ZqData.db");
        // An existing backup is never overwritten: later ones of the day get a number.
        for (int i = 2; QFileInfo::exists(folder.backupDir() + u'/' + name); ++i)
            name = stem + QStringLiteral("_%1_ZqData.db").arg(i);
        try {
            drainCursors();
            account().backupTo(folder.backupDir() + u'/' + name);
        } catch (const storage::StorageError &e) {
            throw RemoteError(QStringLiteral("备份出错！%1").arg(e.message()));
        }
        return name;
    }

    static bool isPlainFileName(const QString &name)
    {
        return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
               !name.contains(u'\\') && !name.contains(QChar(0));
    }

    QVariant restoreAccount(const QVariantList &args)
    {
        requireLogin();
        if (args.size() != 3)
            throw RemoteError(
                QStringLiteral("RestoreAccount expects (backup file, new account number, new account name)"));
        const QString file = args.at(0).toString();
        if (!isPlainFileName(file) || !QFileInfo(folder.backupDir() + u'/' + file).isFile())
            throw RemoteError(QStringLiteral("备份文件不存在 (backup file '%1' not found)").arg(file));
        const QString no = requirePlainNo(args.at(1).toString());
        const QString name = args.at(2).toString();
        if (name.trimmed().isEmpty())
            throw RemoteError(QStringLiteral("帐套名称不能为空"));
        try {
            auto reg = registry();
            if (registered(*reg, no))
                throw RemoteError(QStringLiteral("帐套恢复出错！帐套代码 %1 已存在").arg(no));
            const QString target = folder.accountDbPath(no);
            if (QFileInfo::exists(target))
                throw RemoteError(
                    QStringLiteral("帐套恢复出错！目录 %1 已有数据库 (a database already exists there)")
                        .arg(no));
            const QString dir = QFileInfo(target).absolutePath();
            const bool madeDir = !QFileInfo::exists(dir);
            if (!QDir().mkpath(dir) || !QFile::copy(folder.backupDir() + u'/' + file, target))
                throw RemoteError(QStringLiteral("新建帐套出错！(cannot copy the backup)"));
            try {
                // The copy must be a readable account database.
                auto check = privateConnection(target);
                check->scalar(QStringLiteral("SELECT count(*) FROM AppUser"));
            } catch (...) {
                QFile::remove(target);
                if (madeDir)
                    QDir().rmdir(dir);
                throw RemoteError(QStringLiteral("帐套恢复出错！(the file is not an account database)"));
            }
            reg->exec(
                QStringLiteral("INSERT INTO Act_ZQSys (CompanyCode, AccountNo, AccountName, CompanyName) "
                               "VALUES (?, ?, ?, '')"),
                {QString::fromLatin1(schema::kCompanyCode), no, name});
            return {};
        } catch (const storage::StorageError &e) {
            throw RemoteError(QStringLiteral("帐套恢复出错！%1").arg(e.message()));
        }
    }

    QVariant listBackups()
    {
        requireLogin();
        QVariantList out;
        const QDir dir(folder.backupDir());
        const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo &fi : files) {
            out << QVariantMap{{QStringLiteral("file"), fi.fileName()},
                               {QStringLiteral("accountNo"), fi.fileName().section(u'_', 0, 0)},
                               {QStringLiteral("size"), fi.size()},
                               {QStringLiteral("time"), fi.lastModified()}};
        }
        return out;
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
        throw RemoteError(QStringLiteral("Method '%1' not found").arg(name));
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

remote::DataPacket Session::open(Module module, const QString &provider, const QString &commandText,
                                 const QVariantList &params, int packetRows)
{
    return guarded(d->mutex, [&] { return d->open(module, provider, commandText, params, packetRows); });
}

remote::DataPacket Session::fetch(Module module, const QString &provider, int packetRows)
{
    return guarded(d->mutex, [&] { return d->fetch(module, provider, packetRows); });
}

void Session::close(Module module, const QString &provider)
{
    guarded(d->mutex, [&] { d->close(module, provider); });
}

remote::ApplyResult Session::apply(Module module, const QString &provider, const remote::ChangeSet &changes,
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

QList<QVariant> Session::applyBatch(Module module, const QList<remote::BatchStep> &steps)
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
