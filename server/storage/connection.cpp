#include "server/storage/connection.h"

#include "server/storage/engineerror.h"
#include "server/storage/jetfunctions.h"
#include "server/storage/statementcache.h"
#include "server/storage/writergate.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <sqlite3.h>
#include <utility>

namespace zq::storage
{

namespace
{

// Log sizes in frames (one page each, 4 KB by default). From the first size on, a commit
// copies the log into the database (as SQLite's automatic checkpoint would); from the second
// on it also tries to empty the log although writers are waiting, so a steady stream of
// writers cannot grow it without bound. A quiet moment always empties it.
constexpr int kCheckpointFrames = 1000;
constexpr int kEmptyLogFrames = 4096;
// The log file is cut back to this size whenever it starts over.
constexpr qint64 kLogSizeLimit = 4 * 1024 * 1024;
// Address space each connection may map of its database file (pages are shared, not copied).
constexpr qint64 kMapSize = 256 * 1024 * 1024;
// A statement inside a transaction journals the pages it changes so that it can be undone
// alone. SQLite keeps that journal in memory up to 64 KB and then moves it to a new temporary
// file: a document's posting (its ledger rows, their indexes and the stock rows) passes that
// mark, and creating, writing and removing the file cost more than the statement. Journals up
// to this size stay in memory.
constexpr int kStatementJournalInMemory = 4 * 1024 * 1024;

// Set before SQLite's first use in the process (it refuses configuration afterwards).
void configureEngineOnce()
{
    static const bool configured = [] {
        if (sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kStatementJournalInMemory) != SQLITE_OK)
            qWarning("SQLite was initialised before the statement journal size could be set");
        return true;
    }();
    (void)configured;
}

} // namespace

Connection::Connection(const QString &path, bool create, int busyTimeoutMs)
    : m_path(path), m_cache(std::make_shared<StatementCache>())
{
    configureEngineOnce();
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
        // Reads through a memory map of the file: a large list read in index order touches its
        // pages out of order, and reading each through a system call cost more than the query.
        execScript(QStringLiteral("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF; "
                                  "PRAGMA journal_size_limit=%1; PRAGMA mmap_size=%2;")
                       .arg(kLogSizeLimit)
                       .arg(kMapSize));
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
