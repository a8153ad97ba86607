#pragma once

#include "server/storage/statement.h"
#include "server/storage/storageerror.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

struct sqlite3;

namespace zq::storage
{

class StatementCache; // prepared statements of one connection, keyed by SQL text
class WriterGate;     // the write right of one database file within this process

// What a statement being prepared wants to do, for an access check (engine-neutral names).
enum class Access {
    Read,         // first: table, second: column
    Update,       // first: table, second: column
    Transaction,  // BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE
    SchemaChange, // CREATE, ALTER, DROP of any schema object; REINDEX, ANALYZE
    Attach,       // ATTACH, DETACH
    Pragma,       // first: the pragma's name
    Function,     // second: the function's name
    Other,        // anything else (selects, inserts, deletes, ...)
};
enum class AccessDecision { Allow, Ignore /* a read yields NULL */, Deny };
using AccessCheck = std::function<AccessDecision(Access, const char *first, const char *second)>;

// One open SQLite database file. Opens in WAL mode (synchronous=NORMAL) with a busy timeout,
// foreign keys off, the Jet-compatible SQL functions registered (see jetfunctions.h), and
// caches prepared statements by their text. Not thread-safe: the handle is opened with
// SQLITE_OPEN_NOMUTEX and callers serialise use (one request at a time per connection).
// prepare()/exec()/scalar() accept exactly one statement; trailing statements are refused.
// ATTACH (and therefore VACUUM and VACUUM INTO) is refused, extensions cannot be loaded, and
// SQLite's defensive mode is on, since client text runs on this connection.
// Write transactions that read before they write should use begin(true): a deferred
// transaction that later wants to write can fail with SQLITE_BUSY when another connection
// committed in between, without waiting.
// Writers of one file within this process queue in its WriterGate: an outermost begin()
// and a single writing exec() outside a transaction wait their turn there (up to the busy
// time-out, then "database is locked" as before), so SQLite's sleeping busy handler only
// ever sees writers of other processes. While holding the gate after a commit the log is
// kept short: checkpoints once it passes about 4 MB, emptied entirely when nobody waits.
class Connection
{
public:
    // Opens (create=false: the file must exist). Throws StorageError.
    Connection(const QString &path, bool create = false, int busyTimeoutMs = 10000);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString path() const { return m_path; }
    // Prepares SQLite text (no translation).
    Statement prepare(const QString &sql);
    // Runs one statement with parameters; returns the number of rows changed.
    int exec(const QString &sql, const QVariantList &params = {});
    // Runs several statements separated by ';' (no parameters), e.g. DDL scripts. Statements
    // before a failing one stay applied unless the caller wraps the script in begin()/commit().
    void execScript(const QString &sql);
    // First column of the first row, or QVariant() when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    qint64 lastInsertId() const;
    int changes() const;

    // Transactions: nested calls use savepoints. The outermost commit()/rollback() ends the
    // transaction; an inner rollback() undoes only its savepoint. If the engine already rolled
    // the transaction back by itself (I/O error, full disk), commit() throws rather than
    // reporting success. rollback() without a transaction does nothing.
    void begin(bool immediate = false);
    void commit();
    void rollback();
    bool inTransaction() const;

    // Online backup of the whole database into a new file (consistent while others write).
    // An existing target file is replaced; on failure no partial target is left behind.
    // progress, when given, is told the pages copied and the pages in all after each step; when
    // it returns false (or throws) the copy stops, the partial target is removed and
    // StorageError (code SQLITE_INTERRUPT, "backup cancelled") is thrown.
    using BackupProgress = std::function<bool(qint64 done, qint64 total)>;
    void backupTo(const QString &targetPath, const BackupProgress &progress = {});

    // Copies the write-ahead log into the database file and empties it, so that the file
    // alone holds every committed change (e.g. before copying it with file tools while it is
    // open). The last connection to close a file does this by itself.
    void checkpoint();

    // Consulted whenever a statement is prepared (or prepared again) on this connection; a denied
    // statement fails with a StorageError of kind Refused. An empty check allows everything.
    void setAccessCheck(AccessCheck check);

    // Whether triggers fire on this connection (on by default). The server's own writes of
    // secrets run with triggers off, so that no trigger in the file can see or copy them.
    void setTriggersEnabled(bool enabled);

    // Statements kept prepared in the cache (for tests and diagnostics).
    int cachedStatementCount() const;

    sqlite3 *handle() const { return m_db; }

private:
    void enterGate();
    void leaveGate();
    void keepLogShort();

    sqlite3 *m_db = nullptr;
    QString m_path;
    int m_txDepth = 0;
    int m_busyTimeoutMs = 0;
    std::shared_ptr<StatementCache> m_cache;
    std::unique_ptr<AccessCheck> m_access; // held where the engine's callback can reach it
    std::shared_ptr<WriterGate> m_gate;
    bool m_inGate = false;
    int m_logFrames = 0; // frames in the write-ahead log after the last commit
};

} // namespace zq::storage
