#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zq::storage {

// Any failure of the database engine or of translation; what() is the engine's message
// (SQLite's text, or the translator's message naming the construct).
class StorageError : public std::runtime_error {
public:
    explicit StorageError(const QString &message, int code = 0);
    QString message() const;
    int code() const { return m_code; } // SQLite result code, 0 when not from SQLite
private:
    int m_code;
};

// A prepared statement. Parameters are bound positionally (1-based in SQLite, 0-based here)
// from QVariant: null/invalid -> NULL, bool -> 0/1, integers -> INTEGER, double -> REAL,
// QDate -> 'YYYY-MM-DD', QDateTime -> 'YYYY-MM-DD HH:MM:SS', QByteArray -> BLOB, else TEXT.
class Statement {
public:
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    ~Statement();

    void bind(int index, const QVariant &value);
    void bindAll(const QVariantList &values);
    bool step();                 // true while a row is available
    void reset();                // rewind for re-execution, bindings kept
    int columnCount() const;
    QString columnName(int i) const;
    QString columnDeclType(int i) const;   // declared type of a table column, empty for expressions
    QString columnTable(int i) const;      // origin table name, empty for expressions
    QVariant value(int i) const;           // NULL -> QVariant(), INTEGER -> qint64, REAL -> double, TEXT -> QString, BLOB -> QByteArray
    bool isNull(int i) const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    friend class Connection;
    Statement(sqlite3_stmt *stmt, sqlite3 *db);
    sqlite3_stmt *m_stmt = nullptr;
    sqlite3 *m_db = nullptr;
};

// One open SQLite database file. Opens in WAL mode with a busy timeout, foreign keys off,
// and caches prepared statements. Not thread-safe: callers serialise use.
class Connection {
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
    // Runs several statements separated by ';' (no parameters), e.g. DDL scripts.
    void execScript(const QString &sql);
    // First column of the first row, or QVariant() when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    qint64 lastInsertId() const;
    int changes() const;

    // Transactions: nested calls use savepoints.
    void begin(bool immediate = false);
    void commit();
    void rollback();
    bool inTransaction() const;

    // Online backup of the whole database into a new file (consistent while others write).
    void backupTo(const QString &targetPath);

    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
    int m_txDepth = 0;
};

} // namespace zq::storage
