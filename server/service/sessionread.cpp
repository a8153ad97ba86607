#include "schema/tabledef.h"
#include "server/service/dataserver.h"
#include "server/service/providerapply.h"
#include "server/service/providersql.h"
#include "server/service/providervalues.h"
#include "server/service/sessionimpl.h"
#include "server/storage/jettranslator.h"
#include "wire/cborappender.h"
#include "wire/protocol.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QSet>
#include <cmath>
#include <cstring>

namespace zq::service
{

using schema::Module;
using wire::RemoteError;

namespace
{

// The most row bytes one packet (or the rows kept for later fetches) may hold: half of what the
// reference client accepts as one answer.
constexpr qsizetype kMaxPacketBytes = qsizetype(1) << 30;

// What a client may read of the user list before it has logged in: codes and names.
const QString kPreLoginUserSql = QStringLiteral("select ID, uCode, uName from AppUser order by uCode");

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

using Kind = storage::Statement::Kind;

FieldType typeOfKind(Kind kind)
{
    switch (kind) {
    case Kind::Integer:
        return FieldType::Integer;
    case Kind::Float:
        return FieldType::Float;
    case Kind::Blob:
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
        const Kind kind = stmt.kind(col);
        if (kind == Kind::Null) {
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
            case Kind::Integer:
                if (f.type == FieldType::Float)
                    a.appendDouble(double(stmt.integer(col)));
                else
                    a.appendInt(stmt.integer(col));
                continue;
            case Kind::Float: {
                const double d = stmt.real(col);
                if (f.type == FieldType::Integer && fitsInteger(d))
                    a.appendInt(qint64(d));
                else
                    a.appendDouble(d);
                continue;
            }
            case Kind::Blob: {
                const QByteArrayView b = stmt.blob(col);
                a.appendBytes(b.data(), b.size());
                continue;
            }
            default:
                break; // text: below
            }
        }
        switch (inferred ? FieldType::Text : f.type) {
        case FieldType::Text:
        case FieldType::Memo:
            if (kind == Kind::Text) {
                const QByteArrayView text = stmt.text(col);
                const char *t = text.data();
                const int size = int(text.size());
                if (proto::isValidText(t, size)) {
                    a.appendText(t, size);
                    continue;
                }
            }
            break;
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::AutoInc:
            if (kind == Kind::Integer) {
                a.appendInt(stmt.integer(col));
                continue;
            }
            break;
        case FieldType::Float:
            if (kind == Kind::Float || kind == Kind::Integer) {
                a.appendDouble(stmt.real(col));
                continue;
            }
            break;
        case FieldType::Currency:
            if (kind == Kind::Float || kind == Kind::Integer) {
                // Rounded as the value conversion and then the wire writer each round it.
                a.appendDouble(proto::roundCurrency(proto::roundCurrency(stmt.real(col))));
                continue;
            }
            break;
        case FieldType::Boolean:
            if (kind == Kind::Integer) {
                a.appendBool(stmt.integer(col) != 0);
                continue;
            }
            if (kind == Kind::Float) {
                a.appendBool(stmt.real(col) != 0.0);
                continue;
            }
            break;
        case FieldType::Date:
        case FieldType::DateTime:
            if (kind != Kind::Text) {
                a.appendNull(); // a number is no date
                continue;
            } else {
                const QByteArrayView text = stmt.text(col);
                const char *t = text.data();
                const int size = int(text.size());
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

// Before anything writes on the account connection, open cursors read their remaining
// rows: a pending read would pin an old snapshot (the write then fails with a busy
// snapshot error) and a rollback would abort it.
void Session::Impl::drainCursors()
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
wire::Row Session::Impl::convertRow(const ProviderDataset &ds, const storage::Statement &st) const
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
qsizetype Session::Impl::readRows(ProviderDataset &ds, qsizetype limit, QByteArray &out,
                                  QList<qsizetype> *ends)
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
            throw RemoteError(
                QStringLiteral("结果集太大：记录超过 %1 兆字节，请分批读取").arg(kMaxPacketBytes >> 20),
                wire::ErrorCode::TooLarge);
        }
        if (ends)
            ends->append(out.size());
        ++n;
    }
    return n;
}

// typesFromAllRows: columns typed by their values that the packet leaves without a value
// read on (into the kept rows) until they have one, as reading all rows at once would.
EncodedPacket Session::Impl::readPacket(ProviderDataset &ds, int packetRows, bool typesFromAllRows)
{
    EncodedPacket p;
    // With room in front for the rest of the answer, so the transport sends it without a copy.
    p.headroom = wire::packetAnswerHeadroom(&ds.fields);
    p.rows = wire::rowBuffer(p.headroom, packetRows < 0 ? (1 << 20) : std::min(packetRows, 100000) * 64);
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
wire::DataPacket Session::Impl::decoded(const EncodedPacket &e, const QList<wire::FieldDesc> &types)
{
    const QByteArray frame = wire::encodePacketAnswer(0, nullptr, e.rowItems(), e.rowCount, e.eof);
    wire::DataPacket p;
    qint64 id = 0;
    QString error;
    wire::decodeAnswer(frame.mid(wire::kHeaderBytes), &id, &error,
                       [&](QCborStreamReader &r) { p = wire::readPacket(r, types); });
    p.fields = e.fields;
    return p;
}

// Before login a client reads what the start-up dialogs show, by the providers' own texts only:
// the registry of account sets and the user list (codes and names). Text of its own would let
// anyone who can reach the port run queries (and fill the server's memory) without a password.
bool Session::Impl::openAllowedBeforeLogin(const schema::ProviderDef &def, const QString &text) const
{
    if (!text.trimmed().isEmpty())
        return false;
    return def.connection == schema::Connection::System || sameName(def.name, QStringLiteral("pAppUser"));
}

EncodedPacket Session::Impl::open(Module m, const QString &providerName, const QString &commandText,
                                  const QVariantList &params, int packetRows, bool typesFromAllRows)
{
    const schema::ProviderDef &def = provider(m, providerName);
    if (!loggedIn && !openAllowedBeforeLogin(def, commandText))
        throw RemoteError(kNotLoggedIn, wire::ErrorCode::NotLoggedIn);
    ProviderDataset &ds = dataset(def);
    ds.cursor.reset();
    ds.buffered.clear();

    const bool onSystem = def.connection == schema::Connection::System;
    const bool preLoginUsers = !loggedIn && !onSystem;
    QString jet = commandText.trimmed().isEmpty() ? def.defaultSql : commandText;
    if (preLoginUsers)
        jet = kPreLoginUserSql;
    if (jet.trimmed().isEmpty())
        throw RemoteError(QStringLiteral("数据提供者“%1”没有查询语句").arg(def.name),
                          wire::ErrorCode::BadRequest);

    storage::Connection &conn = onSystem ? system() : account();
    if (!onSystem)
        guard(jet);
    const QString sql = storage::translateJet(jet);
    {
        storage::Statement st = conn.prepare(sql);
        if (!st.isReadOnly())
            throw RemoteError(
                QStringLiteral("打开数据集只能使用查询语句；修改数据的语句请用执行语句的功能提交"),
                wire::ErrorCode::StatementRefused);
        st.bindAll(params);
        if (st.columnCount() == 0)
            throw RemoteError(QStringLiteral("该语句不返回任何记录，不能用来打开数据集"),
                              wire::ErrorCode::BadRequest);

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
                throw RemoteError(
                    QStringLiteral("数据集“%2”的过滤条件中的字段“%1”不存在").arg(missing, def.dataset),
                    wire::ErrorCode::BadRequest);
        }
        fresh.opened = true;
        fresh.cursor.emplace(std::move(st));
        ds = std::move(fresh);
    }

    // Columns without a known type take the type of their first value (see encodeRow).
    EncodedPacket p = readPacket(ds, packetRows, typesFromAllRows);
    p.fields = ds.fields;
    return p;
}

void Session::Impl::describeFields(ProviderDataset &ds, const storage::Statement &st,
                                   bool preLoginUsers) const
{
    const int n = st.columnCount();
    QStringList names;
    QStringList tables, origins;
    for (int i = 0; i < n; ++i) {
        names << st.columnName(i);
        tables << st.columnTable(i);
        origins << st.columnOrigin(i);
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
                throw RemoteError(QStringLiteral("字段“%1”不存在").arg(pf.name), wire::ErrorCode::BadRequest);
            wire::FieldDesc f;
            f.name = pf.name;
            f.type = pf.type;
            f.size = pf.size;
            f.role = pf.role;
            add(f, col, false);
        }
        return;
    }

    const schema::Database db = ds.def->connection == schema::Connection::System ? schema::Database::System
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

EncodedPacket Session::Impl::fetch(Module m, const QString &providerName, int packetRows)
{
    const schema::ProviderDef &def = provider(m, providerName);
    ProviderDataset &ds = dataset(def);
    if (!loggedIn && !(def.connection == schema::Connection::System || ds.preLogin))
        throw RemoteError(kNotLoggedIn, wire::ErrorCode::NotLoggedIn);
    if (!ds.opened)
        throw RemoteError(QStringLiteral("数据集“%1”尚未打开").arg(def.dataset), wire::ErrorCode::BadRequest);
    try {
        return readPacket(ds, packetRows);
    } catch (const storage::StorageError &) {
        ds.cursor.reset(); // a cursor the engine failed on reads no further
        throw;
    }
}

void Session::Impl::close(Module m, const QString &providerName)
{
    ProviderDataset &ds = dataset(provider(m, providerName));
    ds.cursor.reset();
    ds.buffered.clear();
}

QVariant Session::Impl::fetchBlob(Module m, const QString &providerName, const QString &field,
                                  const QVariantMap &keyValues)
{
    requireLogin();
    const schema::ProviderDef &def = provider(m, providerName);
    ProviderDataset &ds = dataset(def);
    if (!ds.opened)
        throw RemoteError(QStringLiteral("数据集“%1”尚未打开").arg(def.dataset), wire::ErrorCode::BadRequest);
    int idx = -1;
    for (int i = 0; i < ds.fields.size(); ++i) {
        if (sameName(ds.fields.at(i).name, field))
            idx = i;
    }
    if (idx < 0)
        throw RemoteError(QStringLiteral("字段“%1”不存在").arg(clipped(field)), wire::ErrorCode::BadRequest);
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
        throw RemoteError(QStringLiteral("没有给出定位记录的键值"), wire::ErrorCode::BadRequest);
    const QString inner = storage::translateJet(ds.text.isEmpty() ? def.defaultSql : ds.text);
    const QString sql =
        QStringLiteral("SELECT zq_src.%1 FROM (%2) AS zq_src WHERE %3 LIMIT 1")
            .arg(quoteIdentifier(ds.fields.at(idx).name), inner, where.join(QStringLiteral(" AND ")));
    guard(sql);
    storage::Statement st = account().prepare(sql);
    st.bindAll(params);
    if (!st.step())
        throw RemoteError(rowChangedMessage(), wire::ErrorCode::Conflict);
    return toWireValue(st.value(0), ds.fields.at(idx).type);
}

QVariant Session::Impl::setFilter(Module m, const QVariantList &args)
{
    requireLogin();
    QVariantList pair;
    if (args.size() == 1 && args.at(0).canConvert<QVariantList>() &&
        args.at(0).typeId() != QMetaType::QString)
        pair = args.at(0).toList();
    if (pair.size() != 2)
        throw RemoteError(QStringLiteral("设置过滤条件需要两个参数：数据集名称和过滤条件"),
                          wire::ErrorCode::BadRequest);
    const QString name = pair.at(0).toString();
    const QString expr = pair.at(1).toString();
    const schema::ProviderDef *def = schema::findProviderByDataset(m, name);
    if (!def)
        throw RemoteError(QStringLiteral("没有数据集“%1”").arg(clipped(name)), wire::ErrorCode::BadRequest);
    std::shared_ptr<FilterExpr> filter;
    if (!expr.trimmed().isEmpty()) {
        filter = FilterExpr::parse(expr); // a malformed expression throws std::invalid_argument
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
                throw RemoteError(
                    QStringLiteral("数据集“%2”的过滤条件中的字段“%1”不存在").arg(missing, def->dataset),
                    wire::ErrorCode::BadRequest);
        }
    }
    ProviderDataset &ds = dataset(*def);
    ds.filter = filter;
    return {};
}

} // namespace zq::service
