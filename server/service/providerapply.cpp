#include "server/service/providerapply.h"

#include "schema/tabledef.h"
#include "server/service/clienterror.h"
#include "server/service/providersql.h"
#include "server/service/providervalues.h"
#include "server/service/servertransaction.h"

#include <QHash>
#include <cmath>
#include <optional>

namespace zq::service
{

using wire::RemoteError;

namespace
{

struct RowFailure {
    QString message;
    QVariantMap current;
    wire::ErrorCode code = wire::ErrorCode::Failed;
};

// "expr = ?" for a WHERE clause; q is already quoted. Currency, dates and date-times
// compare by value, not by their stored spelling.
QString comparison(const QString &q, FieldType type)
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

// Why `value` (as it came off the wire) cannot be stored in a column of the declared type, or
// an empty string when it can. One rule for every change set:
// - null goes anywhere;
// - a number column (INTEGER, REAL) takes integers, doubles and yes/no (as 1 or 0); a double
//   with a fraction is refused by an INTEGER column; text is refused even when it reads as a
//   number, so that a text value sent for a number field is an error, not a silent conversion;
// - a TEXT column (text, memo, date, date-time) takes text, and a number or yes/no as its
//   text ("1001"; true is "1"); the column's own checks then apply (a date must read as one);
// - a BLOB column takes bytes only; bytes go into no other column;
// - arrays and maps go nowhere.
// Other declared types (tables made outside this system, not STRICT) are left to the engine.
QString storableRefusal(const QString &declType, const QString &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int id = value.typeId();
    if (id == QMetaType::QVariantList || id == QMetaType::QVariantMap || id == QMetaType::QVariantHash ||
        id == QMetaType::QStringList)
        return QStringLiteral("字段 %1 不能写入数组或映射").arg(field);
    const bool isNumber = id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Double ||
                          id == QMetaType::Bool || id == QMetaType::ULongLong || id == QMetaType::UInt;
    const bool isBytes = id == QMetaType::QByteArray;
    const bool isInteger = declType == u"INTEGER" || declType == u"INT";
    if (isInteger || declType == u"REAL") {
        if (!isNumber)
            return isBytes ? QStringLiteral("字段 %1 是数值字段，不能写入二进制数据").arg(field)
                           : QStringLiteral("字段 %1 是数值字段，不能写入文本“%2”")
                                 .arg(field, value.toString().left(40));
        if (isInteger && id == QMetaType::Double) {
            const double d = value.toDouble();
            if (!std::isfinite(d) || d != std::trunc(d))
                return QStringLiteral("字段 %1 是整数字段，不能写入 %2").arg(field).arg(d);
        }
        return {};
    }
    if (declType == u"TEXT") {
        if (isBytes)
            return QStringLiteral("字段 %1 是文本字段，不能写入二进制数据").arg(field);
        return {};
    }
    if (declType == u"BLOB") {
        if (!isBytes)
            return QStringLiteral("字段 %1 是二进制字段，只能写入二进制数据").arg(field);
        return {};
    }
    return {};
}

class ChangeSetWriter
{
public:
    ChangeSetWriter(storage::Connection &db, const std::function<void(const QString &)> &guard)
        : m_db(db), m_guard(guard)
    {
    }

    struct Target {
        QString table;                    // as the database names it
        QStringList columns;              // its columns
        QHash<QString, QString> byName;   // lower name -> column
        QHash<QString, QString> declared; // column -> declared type, upper case
    };

    Target target(const ProviderDataset &ds)
    {
        const QString text = ds.currentText();
        const QString name = updateTargetTable(text);
        if (name.isEmpty())
            throw RemoteError(QStringLiteral("数据集“%1”的查询语句中没有可以更新的表").arg(ds.def->name));
        // A table's columns change only with the schema, whose version every file keeps: each
        // connection thread remembers what it read per file and table, and reads it again when
        // the version moved (this was a tenth of a document save).
        struct Cached {
            qint64 schemaVersion = -1;
            Target target;
        };
        static thread_local QHash<QString, Cached> cache;
        const qint64 version =
            m_db.scalar(QStringLiteral("SELECT schema_version FROM pragma_schema_version")).toLongLong();
        const QString key = m_db.path() + QLatin1Char('\n') + name.toLower();
        if (auto it = cache.constFind(key); it != cache.constEnd() && it->schemaVersion == version)
            return it->target;
        Target t = readTarget(name);
        if (cache.size() > 4096)
            cache.clear();
        cache.insert(key, Cached{version, t});
        return t;
    }

    Target readTarget(const QString &name)
    {
        Target t;
        storage::Statement st = m_db.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        st.bind(0, name);
        while (st.step()) {
            const QString col = st.value(0).toString();
            t.columns << col;
            t.byName.insert(col.toLower(), col);
            t.declared.insert(col, st.value(1).toString().trimmed().toUpper());
        }
        if (t.columns.isEmpty())
            throw RemoteError(QStringLiteral("没有表“%1”").arg(name));
        const QVariant real = m_db.scalar(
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
        bool known = true; // false: the provider has no field of that name
    };

    // What a field name means for this change set, computed once per name: a change set repeats
    // the same names on every row, and working it out walks the provider's fields.
    FieldInfo fieldInfo(const ProviderDataset &ds, const Target &t, const QString &name) const
    {
        auto it = m_fieldInfos.constFind(name);
        if (it == m_fieldInfos.constEnd())
            it = m_fieldInfos.insert(name, resolveField(ds, t, name));
        return it.value();
    }

    FieldInfo resolveField(const ProviderDataset &ds, const Target &t, const QString &name) const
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
            if (!pf && idx < 0) {
                fi.known = false;
                return fi;
            }
            if (!pf)
                return fi; // a column of the open dataset the provider does not write
            fi.declared = true;
            fi.type = pf->type;
            fi.role = pf->role;
            if (pf->role == UpdateRole::Display)
                return fi;
        } else if (idx >= 0) {
            fi.type = ds.fields.at(idx).type;
        } else if (ds.opened) {
            fi.known = false; // not a column of the dataset
            return fi;
        }
        // A column read from another table of a join is not written into the target.
        if (idx >= 0 && !ds.originTable.at(idx).isEmpty() && !sameName(ds.originTable.at(idx), t.table))
            return fi;
        if (idx >= 0 && sameName(ds.originTable.at(idx), t.table) && !ds.originColumn.at(idx).isEmpty())
            fi.column = t.byName.value(ds.originColumn.at(idx).toLower());
        if (fi.column.isEmpty())
            fi.column = t.byName.value(name.toLower());
        // Never opened and nothing declared: the target's columns are the provider's fields.
        if (!fi.declared && idx < 0 && fi.column.isEmpty())
            fi.known = false;
        if (!fi.declared && idx < 0) {
            if (const schema::TableDef *td = schema::findTable(schema::Database::Account, t.table)) {
                if (const schema::ColumnDef *cd = td->column(fi.column))
                    fi.type = cd->type;
            }
        }
        return fi;
    }

    // Names of the dataset's fields, or of the target's columns when it was never opened.
    QStringList knownFields(const ProviderDataset &ds, const Target &t) const
    {
        if (!ds.def->fields.empty()) {
            QStringList out;
            for (const auto &f : ds.def->fields)
                out << f.name;
            return out;
        }
        return ds.opened ? ds.fieldNames() : t.columns;
    }

    QVariantMap currentRow(const ProviderDataset &ds, const Target &t, const QVariantMap &oldValues)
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
            const QVariant v = valueByName(oldValues, k, &present);
            if (fi.column.isEmpty() || !present)
                return {};
            addCondition(where, params, quoteIdentifier(fi.column), fi.type, v);
        }
        if (where.isEmpty())
            return {};
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 LIMIT 1")
                                .arg(quoteIdentifier(t.table), where.join(QStringLiteral(" AND ")));
        m_guard(sql);
        storage::Statement st = m_db.prepare(sql);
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

    // A value under a name the provider does not have (a misspelt field, say) would otherwise be
    // dropped silently and the row reported applied.
    void refuseUnknownFields(const ProviderDataset &ds, const Target &t, const wire::RowChange &rc) const
    {
        QStringList unknown;
        for (const QVariantMap *values : {&rc.newValues, &rc.oldValues}) {
            for (auto it = values->begin(); it != values->end(); ++it) {
                if (!fieldInfo(ds, t, it.key()).known && !unknown.contains(it.key(), Qt::CaseInsensitive))
                    unknown << it.key();
            }
        }
        if (!unknown.isEmpty())
            throw RowFailure{QStringLiteral("数据集“%1”没有字段“%2”，该记录未保存")
                                 .arg(ds.def->name, unknown.join(QStringLiteral("”、“"))),
                             {}};
    }

    void applyRow(const ProviderDataset &ds, const Target &t, const wire::RowChange &rc)
    {
        using Kind = wire::RowChange::Kind;
        refuseUnknownFields(ds, t, rc);
        if (rc.kind != Kind::Delete) {
            for (auto it = rc.newValues.begin(); it != rc.newValues.end(); ++it) {
                const FieldInfo fi = fieldInfo(ds, t, it.key());
                if (!fi.column.isEmpty()) {
                    const QString refusal =
                        storableRefusal(t.declared.value(fi.column), it.key(), it.value());
                    if (!refusal.isEmpty())
                        throw RowFailure{refusal, {}};
                }
            }
        }
        QString sql;
        QVariantList params;
        if (rc.kind == Kind::Insert) {
            QStringList cols, marks;
            bool anyColumn = false;
            for (auto it = rc.newValues.begin(); it != rc.newValues.end(); ++it) {
                const FieldInfo fi = fieldInfo(ds, t, it.key());
                anyColumn = anyColumn || !fi.column.isEmpty();
                if (fi.column.isEmpty() || it.value().isNull() ||
                    cols.contains(fi.column, Qt::CaseInsensitive))
                    continue;
                cols << quoteIdentifier(fi.column);
                marks << QStringLiteral("?");
                params << it.value();
            }
            // Values that name no column at all would insert a blank row in their place.
            if (!anyColumn && !rc.newValues.isEmpty())
                throw RowFailure{
                    QStringLiteral(
                        "新增的记录没有可写入 %1 的字段 (none of the inserted fields is a column of %1)")
                        .arg(t.table),
                    {}};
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
                const QVariant old = valueByName(rc.oldValues, name, &present);
                if (!present)
                    continue;
                const FieldInfo fi = fieldInfo(ds, t, name);
                addCondition(where, whereParams, quoteIdentifier(fi.column), fi.type, old);
            }
            if (where.isEmpty())
                throw RowFailure{QStringLiteral("表“%1”没有定位记录的键字段").arg(t.table), {}};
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
        const int n = exec(sql, params);
        if (rc.kind != Kind::Insert && n == 0)
            throw RowFailure{rowChangedMessage(), currentRow(ds, t, rc.oldValues), wire::ErrorCode::Conflict};
        if (n > 1)
            throw RowFailure{QStringLiteral("这次修改会影响%1条记录，未执行").arg(n),
                             currentRow(ds, t, rc.oldValues)};
    }

    // Applies inside the caller's transaction. When failed rows may be skipped (maxErrors not
    // 0), each row runs in a savepoint of its own so that a failed one leaves nothing behind.
    // With maxErrors 0 the first failure ends the change set and the caller undoes all of it:
    // savepoints would only cost time (their journal of every page a row touches goes to a
    // temporary file once a document's rows outgrow memory). Stops once more than maxErrors
    // rows failed (maxErrors < 0: never).
    wire::ApplyResult apply(const ProviderDataset &ds, const wire::ChangeSet &changes, int maxErrors)
    {
        wire::ApplyResult result;
        const Target t = target(ds);
        m_fieldInfos.clear();
        storage::Connection &conn = m_db;
        const bool rowSavepoints = maxErrors != 0;
        for (int i = 0; i < changes.size(); ++i) {
            std::optional<ServerTransaction> row;
            if (rowSavepoints)
                row.emplace(conn);
            auto undoRow = [&row] {
                if (row)
                    row->rollback();
            };
            try {
                applyRow(ds, t, changes.at(i));
                if (row)
                    row->commit();
            } catch (const RowFailure &f) {
                undoRow();
                result.errors << wire::RowError{i, f.message, f.current, f.code};
            } catch (const storage::StorageError &) {
                undoRow();
                const RemoteError e = clientError(std::current_exception());
                result.errors << wire::RowError{i, e.message(), {}, e.code()};
            } catch (const RemoteError &e) {
                undoRow();
                result.errors << wire::RowError{i, e.message(), {}, e.code()};
            }
            result.errorCount = int(result.errors.size());
            if (maxErrors >= 0 && result.errorCount > maxErrors)
                break;
        }
        return result;
    }

private:
    int exec(const QString &sql, const QVariantList &params)
    {
        m_guard(sql);
        return m_db.exec(sql, params);
    }

    storage::Connection &m_db;
    const std::function<void(const QString &)> &m_guard;
    // Valid for the one dataset and target this writer applies to (see apply).
    mutable QHash<QString, FieldInfo> m_fieldInfos;
};

} // namespace

QString rowChangedMessage()
{
    return QStringLiteral("记录已被其他用户修改或删除");
}

void addCondition(QStringList &where, QVariantList &params, const QString &quotedExpr, FieldType type,
                  const QVariant &value)
{
    if (value.isNull()) {
        where << quotedExpr + QStringLiteral(" IS NULL");
    } else {
        where << comparison(quotedExpr, type);
        params << value;
    }
}

void refusePasswordChanges(const wire::ChangeSet &changes)
{
    for (const wire::RowChange &rc : changes) {
        for (auto it = rc.newValues.begin(); it != rc.newValues.end(); ++it) {
            if (isPasswordName(it.key()))
                throw RemoteError(QStringLiteral("密码不能通过数据集修改，请使用修改密码的功能"));
        }
    }
}

wire::ApplyResult applyChangeSet(storage::Connection &db, const ProviderDataset &ds,
                                 const wire::ChangeSet &changes, int maxErrors,
                                 const std::function<void(const QString &)> &guard)
{
    return ChangeSetWriter(db, guard).apply(ds, changes, maxErrors);
}

} // namespace zq::service
