#pragma once

#include "server/storage/storageerror.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace zq::storage
{

class StatementCache;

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

} // namespace zq::storage
