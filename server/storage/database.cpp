#include "server/storage/database.h"

#include "server/storage/jetfunctions.h"
#include "server/storage/writergate.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>
#include <list>
#include <sqlite3.h>
#include <utility>

namespace zq::storage
{

// ---------------------------------------------------------------------------------------------
// StorageError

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

namespace
{

QString engineMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

[[noreturn]] void throwEngine(sqlite3 *db, int rc, const QString &context = {})
{
    QString msg = engineMessage(db);
    if (!context.isEmpty())
        msg = context + QStringLiteral(": ") + msg;
    throw StorageError(msg, rc);
}

// Log sizes in frames (one page each, 4 KB by default). From the first size on, a commit
// copies the log into the database (as SQLite's automatic checkpoint would); from the second
// on it also tries to empty the log although writers are waiting, so a steady stream of
// writers cannot grow it without bound. A quiet moment always empties it.
constexpr int kCheckpointFrames = 1000;
constexpr int kEmptyLogFrames = 4096;
// The log file is cut back to this size whenever it starts over.
constexpr qint64 kLogSizeLimit = 4 * 1024 * 1024;

} // namespace

// ---------------------------------------------------------------------------------------------
// StatementCache: idle prepared statements keyed by SQL text, least recently used evicted.
// Shared by the connection and its statements so that a statement outliving its connection
// finalises itself instead of returning into a closed cache.

class StatementCache
{
public:
    static constexpr int kCapacity = 256;
    // Longer texts are prepared afresh each time: real statements are far shorter, and 256
    // statements of a megabyte each (key, SQL copy and parse) would hold gigabytes.
    static constexpr qsizetype kMaxCachedChars = 16 * 1024;

    sqlite3_stmt *take(const QString &sql)
    {
        auto it = m_index.find(sql);
        if (it == m_index.end())
            return nullptr;
        sqlite3_stmt *stmt = it.value()->second;
        m_order.erase(it.value());
        m_index.erase(it);
        return stmt;
    }

    // Returns the statement to the cache; finalises it when the cache is closed or already
    // holds an idle statement for the same text.
    void give(const QString &sql, sqlite3_stmt *stmt)
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (m_closed || sql.size() > kMaxCachedChars || m_index.contains(sql)) {
            sqlite3_finalize(stmt);
            return;
        }
        m_order.emplace_front(sql, stmt);
        m_index.insert(sql, m_order.begin());
        while (int(m_order.size()) > kCapacity) {
            m_index.remove(m_order.back().first);
            sqlite3_finalize(m_order.back().second);
            m_order.pop_back();
        }
    }

    void close()
    {
        for (auto &entry : m_order)
            sqlite3_finalize(entry.second);
        m_order.clear();
        m_index.clear();
        m_closed = true;
    }

    int size() const { return int(m_order.size()); }

private:
    using Entry = std::pair<QString, sqlite3_stmt *>;
    std::list<Entry> m_order; // most recently returned first
    QHash<QString, std::list<Entry>::iterator> m_index;
    bool m_closed = false;
};

// ---------------------------------------------------------------------------------------------
// Statement

Statement::Statement(sqlite3_stmt *stmt, sqlite3 *db, std::shared_ptr<StatementCache> cache,
                     const QString &sql)
    : m_stmt(stmt), m_db(db), m_cache(std::move(cache)), m_sql(sql)
{
}

Statement::Statement(Statement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(std::exchange(other.m_db, nullptr)),
      m_cache(std::move(other.m_cache)), m_sql(std::move(other.m_sql))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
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
    if (m_cache)
        m_cache->give(m_sql, m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_cache.reset();
}

void Statement::bind(int index, const QVariant &value)
{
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
            const QByteArray text = (dt.time() == QTime(0, 0)
                                         ? dt.toString(QStringLiteral("yyyy-MM-dd"))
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
            throw StorageError(
                QStringLiteral("parameter %1: an array or a map is not a value that can be stored").arg(pos));
        case QMetaType::QByteArray: {
            const QByteArray blob = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, pos, blob.constData(), sqlite3_uint64(blob.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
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
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (values.size() != expected)
        throw StorageError(
            QStringLiteral("statement expects %1 parameter(s), %2 given").arg(expected).arg(values.size()));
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
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return QByteArrayView(t, sqlite3_column_bytes(m_stmt, i));
}

QByteArrayView Statement::blob(int i) const
{
    const auto *b = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
    return QByteArrayView(b, sqlite3_column_bytes(m_stmt, i));
}

QVariant Statement::value(int i) const
{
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

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection(const QString &path, bool create, int busyTimeoutMs)
    : m_path(path), m_cache(std::make_shared<StatementCache>())
{
    if (path.isEmpty())
        throw StorageError(QStringLiteral("no database file given"));
    if (!create && !QFileInfo::exists(path))
        throw StorageError(QStringLiteral("database file not found: %1").arg(path), SQLITE_CANTOPEN);

    // NOMUTEX: one connection is used by one request at a time (callers serialise), so
    // SQLite's own per-connection mutex would only cost time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray file = path.toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = QStringLiteral("cannot open database %1: %2").arg(path, engineMessage(m_db));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw StorageError(msg, rc);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    m_busyTimeoutMs = busyTimeoutMs;
    const QFileInfo info(path);
    m_gate = WriterGate::forFile(info.canonicalFilePath().isEmpty() ? info.absoluteFilePath()
                                                                    : info.canonicalFilePath());
    // Replaces SQLite's automatic checkpoint: the connection checkpoints after its commits
    // itself (keepLogShort) while it still holds the write gate.
    sqlite3_wal_hook(
        m_db,
        [](void *self, sqlite3 *db, const char *, int frames) {
            auto *c = static_cast<Connection *>(self);
            c->m_logFrames = frames;
            if (!c->m_inGate && frames >= kCheckpointFrames)
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            return SQLITE_OK;
        },
        this);
    // Client text runs on this connection. A session works in one database: no ATTACH (nor
    // VACUUM INTO, which attaches) to reach other account sets or write files elsewhere, and
    // no SQL that deliberately corrupts the file (writable_schema and the like).
    sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);

    try {
        // journal_mode returns the mode in force; a file that is not a database fails here.
        const QString mode = scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString();
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            throw StorageError(QStringLiteral("cannot switch %1 to WAL mode (mode is %2)").arg(path, mode));
        execScript(QStringLiteral("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF; "
                                  "PRAGMA journal_size_limit=%1;")
                       .arg(kLogSizeLimit));
        registerJetFunctions(m_db);
    } catch (...) {
        m_cache->close();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
}

Connection::~Connection()
{
    if (!m_db)
        return;
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    leaveGate();
    m_cache->close();
    // close_v2 defers the close until statements still held by callers are finalised.
    sqlite3_close_v2(m_db);
}

Statement Connection::prepare(const QString &sql)
{
    if (sqlite3_stmt *cached = m_cache->take(sql))
        return Statement(cached, m_db, m_cache, sql);

    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    int rc =
        sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK)
        throwEngine(m_db, rc);
    if (!stmt)
        throw StorageError(QStringLiteral("empty SQL statement"));
    // One request is one statement: text after the first statement is refused rather than
    // silently ignored (or run), so a stray "; drop table" cannot ride along.
    if (tail && *tail) {
        sqlite3_stmt *extra = nullptr;
        const char *end = text.constData() + text.size();
        rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &extra, nullptr);
        const bool more = rc != SQLITE_OK || extra != nullptr;
        sqlite3_finalize(extra);
        if (more) {
            sqlite3_finalize(stmt);
            throw StorageError(QStringLiteral("only one SQL statement may be run at a time"));
        }
    }
    return Statement(stmt, m_db, m_cache, sql);
}

int Connection::exec(const QString &sql, const QVariantList &params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    // A write outside a transaction is a transaction of its own: it queues for the gate too.
    const bool gated = !m_inGate && sqlite3_get_autocommit(m_db) && !sqlite3_stmt_readonly(st.handle());
    if (gated)
        enterGate();
    const sqlite3_int64 before = sqlite3_total_changes64(m_db);
    try {
        while (st.step()) {
        }
    } catch (...) {
        if (gated)
            leaveGate();
        throw;
    }
    // sqlite3_changes() keeps the count of the last INSERT/UPDATE/DELETE, so DDL and
    // statements that changed nothing would report a stale figure.
    const int changed = sqlite3_total_changes64(m_db) == before ? 0 : sqlite3_changes(m_db);
    if (gated) {
        st.reset();
        keepLogShort();
        leaveGate();
    }
    return changed;
}

void Connection::execScript(const QString &sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : engineMessage(m_db);
        sqlite3_free(err);
        throw StorageError(msg, rc);
    }
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    if (!st.step() || st.columnCount() == 0)
        return QVariant();
    return st.value(0);
}

qint64 Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Connection::changes() const
{
    return sqlite3_changes(m_db);
}

void Connection::begin(bool immediate)
{
    if (m_txDepth == 0) {
        enterGate();
        try {
            exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        } catch (...) {
            leaveGate();
            throw;
        }
    } else {
        exec(QStringLiteral("SAVEPOINT zq_sp%1").arg(m_txDepth));
    }
    ++m_txDepth;
}

void Connection::commit()
{
    if (m_txDepth == 0)
        throw StorageError(QStringLiteral("commit without a transaction"));
    if (sqlite3_get_autocommit(m_db)) {
        // The engine already rolled the whole transaction back (e.g. after an I/O error);
        // reporting success would lose the caller's changes silently.
        m_txDepth = 0;
        leaveGate();
        throw StorageError(QStringLiteral("the transaction was rolled back by the database engine"));
    }
    if (m_txDepth == 1)
        exec(QStringLiteral("COMMIT")); // on failure (e.g. busy) the transaction stays open
    else
        exec(QStringLiteral("RELEASE zq_sp%1").arg(m_txDepth - 1));
    if (--m_txDepth == 0) {
        keepLogShort();
        leaveGate();
    }
}

void Connection::rollback()
{
    if (m_txDepth == 0) {
        if (!sqlite3_get_autocommit(m_db))
            execScript(QStringLiteral("ROLLBACK"));
        return;
    }
    if (sqlite3_get_autocommit(m_db)) {
        m_txDepth = 0;
        leaveGate();
        return;
    }
    if (m_txDepth == 1) {
        try {
            execScript(QStringLiteral("ROLLBACK"));
        } catch (...) {
            if (sqlite3_get_autocommit(m_db)) {
                m_txDepth = 0;
                leaveGate();
            }
            throw;
        }
        m_txDepth = 0;
        leaveGate();
        return;
    } else {
        const QString name = QStringLiteral("zq_sp%1").arg(m_txDepth - 1);
        execScript(QStringLiteral("ROLLBACK TO %1; RELEASE %1;").arg(name));
    }
    --m_txDepth;
}

namespace
{

Access accessOf(int action)
{
    switch (action) {
    case SQLITE_READ:
        return Access::Read;
    case SQLITE_UPDATE:
        return Access::Update;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return Access::Transaction;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        return Access::SchemaChange;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return Access::Attach;
    case SQLITE_PRAGMA:
        return Access::Pragma;
    case SQLITE_FUNCTION:
        return Access::Function;
    default:
        return Access::Other;
    }
}

int authorize(void *data, int action, const char *a, const char *b, const char *, const char *)
{
    const auto &check = *static_cast<const AccessCheck *>(data);
    switch (check(accessOf(action), a, b)) {
    case AccessDecision::Allow:
        return SQLITE_OK;
    case AccessDecision::Ignore:
        return SQLITE_IGNORE;
    case AccessDecision::Deny:
        break;
    }
    return SQLITE_DENY;
}

} // namespace

void Connection::setAccessCheck(AccessCheck check)
{
    if (!check) {
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
        m_access.reset();
        return;
    }
    auto held = std::make_unique<AccessCheck>(std::move(check));
    sqlite3_set_authorizer(m_db, authorize, held.get());
    m_access = std::move(held);
}

void Connection::setTriggersEnabled(bool enabled)
{
    int now = -1;
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled ? 1 : 0, &now);
    if (now != (enabled ? 1 : 0))
        throw StorageError(QStringLiteral("cannot switch triggers %1").arg(enabled ? "on" : "off"));
}

void Connection::enterGate()
{
    if (m_inGate)
        return;
    if (!m_gate->acquire(m_busyTimeoutMs))
        throw StorageError(QStringLiteral("database is locked"), SQLITE_BUSY);
    m_inGate = true;
}

void Connection::leaveGate()
{
    if (!m_inGate)
        return;
    m_inGate = false;
    m_gate->release();
}

void Connection::keepLogShort()
{
    const int frames = std::exchange(m_logFrames, 0);
    if (frames < kCheckpointFrames)
        return;
    if (frames < kEmptyLogFrames && m_gate->hasWaiters()) {
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return;
    }
    // Emptying the log needs every reader off it. Readers are not waited for (the gate is
    // held and writers queue behind it): when one is still reading, this copies what it can
    // and a later commit tries again. No failure here concerns the commit that just ended.
    sqlite3_busy_timeout(m_db, 0);
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

bool Connection::inTransaction() const
{
    return m_txDepth > 0 || !sqlite3_get_autocommit(m_db);
}

void Connection::checkpoint()
{
    int logFrames = 0, checkpointed = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &checkpointed);
    if (rc != SQLITE_OK)
        throwEngine(m_db, rc, QStringLiteral("checkpoint"));
}

int Connection::cachedStatementCount() const
{
    return m_cache->size();
}

void Connection::backupTo(const QString &targetPath, const BackupProgress &progress)
{
    const QFileInfo target(targetPath);
    if (targetPath.isEmpty() || target.absoluteFilePath() == QFileInfo(m_path).absoluteFilePath())
        throw StorageError(QStringLiteral("backup target must be another file: %1").arg(targetPath));
    // Start from an empty file: stale WAL or journal files beside an old target would be
    // replayed into the copy.
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (QFile::exists(targetPath + suffix) && !QFile::remove(targetPath + suffix))
            throw StorageError(QStringLiteral("cannot replace backup target %1").arg(targetPath + suffix));
    }

    sqlite3 *dest = nullptr;
    int rc = sqlite3_open_v2(targetPath.toUtf8().constData(), &dest,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto cleanup = [&](const QString &msg, int code) {
        sqlite3_close_v2(dest);
        for (const QString &suffix :
             {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
            QFile::remove(targetPath + suffix);
        throw StorageError(msg, code);
    };
    if (rc != SQLITE_OK)
        cleanup(QStringLiteral("cannot create backup %1: %2").arg(targetPath, engineMessage(dest)), rc);

    // Hold one read transaction on the source for the whole copy: in WAL mode it does not
    // block writers, and every chunk then comes from the same snapshot, so the copy is
    // consistent and the backup never restarts because another connection wrote.
    const bool ownRead = sqlite3_get_autocommit(m_db);
    if (ownRead) {
        try {
            execScript(QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_schema;"));
        } catch (const StorageError &e) {
            if (!sqlite3_get_autocommit(m_db))
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            cleanup(e.message(), e.code());
        }
    }
    auto endRead = [&] {
        if (ownRead && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    };

    sqlite3_backup *backup = sqlite3_backup_init(dest, "main", m_db, "main");
    if (!backup) {
        const QString msg = engineMessage(dest);
        endRead();
        cleanup(QStringLiteral("cannot start backup: %1").arg(msg), sqlite3_errcode(dest));
    }
    constexpr int kPagesPerStep = 256;
    int attempts = 0;
    bool cancelled = false;
    do {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++attempts > 500) // ~10 s of waiting on a locked target
                break;
            sqlite3_sleep(20);
            rc = SQLITE_OK;
        }
        if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const qint64 total = sqlite3_backup_pagecount(backup);
            bool goOn = false;
            try {
                goOn = progress(total - sqlite3_backup_remaining(backup), total);
            } catch (...) {
                goOn = false; // a failing listener stops the copy like a cancel
            }
            if (!goOn && rc == SQLITE_OK) {
                cancelled = true;
                break;
            }
        }
    } while (rc == SQLITE_OK);
    sqlite3_backup_finish(backup);
    endRead();
    if (cancelled)
        cleanup(QStringLiteral("backup cancelled"), SQLITE_INTERRUPT);
    if (rc != SQLITE_DONE) {
        const QString msg = rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? QStringLiteral("database is locked")
                                                                     : QString::fromUtf8(sqlite3_errstr(rc));
        cleanup(QStringLiteral("backup to %1 failed: %2").arg(targetPath, msg), rc);
    }
    rc = sqlite3_close(dest);
    if (rc == SQLITE_OK)
        dest = nullptr;
    else
        cleanup(QStringLiteral("backup to %1 failed while closing").arg(targetPath), rc);
}

} // namespace zq::storage
