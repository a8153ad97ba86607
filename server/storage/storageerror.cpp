/*
 * Builds StorageError values from messages and SQLite result codes, and sorts those codes into
 * engine-independent kinds. throwEngine pairs the connection's current error text with an optional
 * context prefix.
 */
#include "server/storage/storageerror.h"

#include "server/storage/engineerror.h"

#include <sqlite3.h>

namespace zq::storage
{

StorageError::StorageError(const QString &message, int code)
    : std::runtime_error(message.toStdString()), m_code(code)
{
}

QString StorageError::message() const
{
    return QString::fromUtf8(what());
}

StorageError::Kind StorageError::kind() const
{
    switch (m_code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return Kind::Duplicate;
    case SQLITE_CONSTRAINT_NOTNULL:
        return Kind::Required;
    case SQLITE_CONSTRAINT_CHECK:
        return Kind::Check;
    case SQLITE_CONSTRAINT_DATATYPE:
    case SQLITE_MISMATCH:
        return Kind::WrongType;
    case SQLITE_AUTH:
        return Kind::Refused;
    default:
        break;
    }
    // Extended codes that were not matched exactly fall back to their primary code in the low
    // byte, so SQLITE_BUSY_SNAPSHOT counts as Busy.
    switch (m_code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Kind::Busy;
    case SQLITE_AUTH:
        return Kind::Refused;
    default:
        return Kind::Other;
    }
}

QString engineMessage(sqlite3 *db)
{
    // Without a connection there is no error text to read, so the fixed text matches what SQLite
    // reports for a null handle.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

void throwEngine(sqlite3 *db, int rc, const QString &context)
{
    QString msg = engineMessage(db);
    if (!context.isEmpty())
        msg = context + QStringLiteral(": ") + msg;
    throw StorageError(msg, rc);
}

} // namespace zq::storage
