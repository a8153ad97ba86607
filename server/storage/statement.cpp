/*
 * Wraps one SQLite prepared statement: it binds QVariant parameters, steps through rows and reads
 * columns either as QVariant or as raw storage classes. Only Connection constructs it, passing the
 * handle, its connection, an optional shared cache and the SQL text used as the cache key. Objects
 * are move-only owners of the handle, and release() either returns the handle to the cache or
 * finalises it. Failures are thrown as StorageError.
 */
#include "server/storage/statement.h"

#include "server/storage/engineerror.h"
#include "server/storage/statementcache.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <sqlite3.h>
#include <utility>

namespace zq::storage
{

Statement::Statement(sqlite3_stmt *stmt, sqlite3 *db, std::shared_ptr<StatementCache> cache,
                     const QString &sql)
    : m_stmt(stmt), m_db(db), m_cache(std::move(cache)), m_sql(sql)
{
}

// The moved-from object keeps a null handle, so its destructor's release() does nothing and the
// handle is returned or finalised exactly once.
Statement::Statement(Statement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(std::exchange(other.m_db, nullptr)),
      m_cache(std::move(other.m_cache)), m_sql(std::move(other.m_sql))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    // Without this check a self-move would release the handle and then leave this object empty.
    if (this != &other) {
        release();
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = std::exchange(other.m_db, nullptr);
        m_cache = std::move(other.m_cache);
        m_sql = std::move(other.m_sql);
    }
    return *this;
}

Statement::~Statement()
{
    release();
}

void Statement::release()
{
    if (!m_stmt)
        return;
    // The cache decides whether to keep the handle, and finalises it instead when it is closed,
    // when the text is too long or when it already holds an idle copy.
    if (m_cache)
        m_cache->give(m_sql, m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    // Dropping the shared pointer lets the cache be freed once the connection and every other
    // statement holding it are gone.
    m_cache.reset();
}

void Statement::bind(int index, const QVariant &value)
{
    // Callers count from 0 and SQLite from 1, so bind(0, x) sets the first '?', and error messages
    // report the 1-based position.
    const int pos = index + 1;
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, pos);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, pos, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // Every integer type is widened to 64 bits, so one SQLite call covers them all.
            rc = sqlite3_bind_int64(m_stmt, pos, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, pos, value.toDouble());
            break;
        case QMetaType::QDate: {
            const QDate d = value.toDate();
            if (!d.isValid()) {
                rc = sqlite3_bind_null(m_stmt, pos);
                break;
            }
            const QByteArray text = d.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is
            // destroyed when this case block ends.
            rc = sqlite3_bind_text(m_stmt, pos, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            if (!dt.isValid()) {
                rc = sqlite3_bind_null(m_stmt, pos);
                break;
            }
            // Midnight is stored as the plain date, the same text a #date# literal becomes, so
            // that "RQ <= #d#" and "RQ = #d#" find rows of that day as Jet would.
            const QByteArray text =
                (dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                          : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    .toUtf8();
            rc = sqlite3_bind_text(m_stmt, pos, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QTime: {
            const QByteArray text = value.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8();
            rc = sqlite3_bind_text(m_stmt, pos, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QVariantList:
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
        case QMetaType::QStringList:
            // No column stores an array or a map; as text it would be stored as '' silently.
            throw StorageError(QStringLiteral("第%1个参数是数组或映射，不能作为字段的值保存").arg(pos));
        case QMetaType::QByteArray: {
            const QByteArray blob = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, pos, blob.constData(), sqlite3_uint64(blob.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        // Any other type, QString included, is bound as its QVariant::toString() text, encoded as
        // UTF-8.
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, pos, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throwEngine(m_db, rc, QStringLiteral("binding parameter %1").arg(pos));
}

void Statement::bindAll(const QVariantList &values)
{
    // The count is checked before anything is bound. For example, 2 values for a statement with
    // three '?' throws and leaves the existing bindings untouched.
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (values.size() != expected)
        throw StorageError(QStringLiteral("语句需要%1个参数，给出了%2个").arg(expected).arg(values.size()));
    for (int i = 0; i < values.size(); ++i)
        bind(i, values.at(i));
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // sqlite3_step leaves the detailed message on the connection; reset so that the
    // statement can run again and the transaction state is sane.
    const QString msg = engineMessage(m_db);
    const int code = sqlite3_extended_errcode(m_db);
    sqlite3_reset(m_stmt);
    throw StorageError(msg, code);
}

void Statement::reset()
{
    // The return code is ignored because it repeats the last step's error, which step() has
    // already thrown.
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

bool Statement::isReadOnly() const
{
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString Statement::columnDeclType(int i) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, i));
}

QString Statement::columnTable(int i) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, i));
}

QString Statement::columnOrigin(int i) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, i));
}

Statement::Kind Statement::kind(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Float;
    case SQLITE_TEXT:
        return Kind::Text;
    case SQLITE_BLOB:
        return Kind::Blob;
    default:
        return Kind::Null;
    }
}

qint64 Statement::integer(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

double Statement::real(int i) const
{
    return sqlite3_column_double(m_stmt, i);
}

QByteArrayView Statement::text(int i) const
{
    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is that of the
    // UTF-8 form just returned. The view points into SQLite's own buffer.
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return QByteArrayView(t, sqlite3_column_bytes(m_stmt, i));
}

QByteArrayView Statement::blob(int i) const
{
    // For a zero-length blob SQLite returns a null pointer, which gives an empty view.
    const auto *b = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
    return QByteArrayView(b, sqlite3_column_bytes(m_stmt, i));
}

QVariant Statement::value(int i) const
{
    // The result follows the value's storage class in this row, not the declared type. For
    // example, an INTEGER column holding '12' comes back as a QString.
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
        // Unlike blob(), the bytes are copied here, so the result outlives the next step().
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, i)));
    }
    default:
        return QVariant();
    }
}

bool Statement::isNull(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

} // namespace zq::storage
