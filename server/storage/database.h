#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zq::storage
{

// Any failure of the database engine or of translation; what() is the engine's message
// (SQLite's text, or the translator's message naming the construct).
class StorageError : public std::runtime_error
{
public:
    explicit StorageError(const QString &message, int code = 0);
    QString message() const;
    int code() const { return m_code; } // SQLite result code, 0 when not from SQLite

    // What kind of failure this is, independent of the engine.
    enum class Kind {
        Other,     // anything below
        Duplicate, // a unique key or primary key refused the value
        Required,  // NOT NULL refused an empty value
        Check,     // a CHECK constraint refused the value (the constraint's name says which)
        WrongType, // a value of a storage class its column does not take
        Busy,      // the database stayed busy or locked beyond the wait
        Refused,   // the statement was not authorised
    };
    Kind kind() const;

private:
    int m_code;
};

class StatementCache; // prepared statements of one connection, keyed by SQL text
class WriterGate;     // the write right of one database file within this process

// A prepared statement. Parameters are bound positionally (1-based in SQLite, 0-based here)
// from QVariant: null/invalid -> NULL, bool -> 0/1, integers -> INTEGER, double -> REAL,
// QDate -> 'YYYY-MM-DD', QDateTime -> 'YYYY-MM-DD HH:MM:SS', QByteArray -> BLOB, else TEXT.
// "Null" is QVariant::isNull() in Qt 6 terms: an empty QVariant or a typed null such as
// QVariant(QMetaType::fromType<int>()); a QVariant holding an empty QString binds ''.
// An invalid QDate/QDateTime binds NULL. bindAll() requires exactly as many values as the
// statement has parameters.
class Statement
{
public:
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    ~Statement();

    void bind(int index, const QVariant &value);
    void bindAll(const QVariantList &values);
    bool step();  // true while a row is available
    void reset(); // rewind for re-execution, bindings kept
    int columnCount() const;
    bool isReadOnly() const; // the statement cannot change the database
    QString columnName(int i) const;
    QString columnDeclType(int i) const; // declared type of a table column, empty for expressions
    QString columnTable(int i) const;    // origin table name, empty for expressions
    QString columnOrigin(int i) const;   // origin column name, empty for expressions
    QVariant value(int i)
        const; // NULL -> QVariant(), INTEGER -> qint64, REAL -> double, TEXT -> QString, BLOB -> QByteArray
    bool isNull(int i) const;

    // The current row's values as stored, without a QVariant: for encoders that pass values on
    // as they are. text() and blob() stay valid until the next step() or reset().
    enum class Kind { Null, Integer, Float, Text, Blob };
    Kind kind(int i) const;
    qint64 integer(int i) const;
    double real(int i) const;
    QByteArrayView text(int i) const; // UTF-8 as stored
    QByteArrayView blob(int i) const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    friend class Connection;
    Statement(sqlite3_stmt *stmt, sqlite3 *db, std::shared_ptr<StatementCache> cache, const QString &sql);
    void release();
    sqlite3_stmt *m_stmt = nullptr;
    sqlite3 *m_db = nullptr;
    // A statement from the connection's cache goes back there (reset, bindings cleared)
    // when this object dies; without a cache, or after the connection closed, it is finalised.
    std::shared_ptr<StatementCache> m_cache;
    QString m_sql;
};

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
