#pragma once

#include "schema/fieldtype.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zq::schema
{

struct ColumnDef {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0; // text: most characters; 0 for other types
    bool notNull = false;
    QString caption; // Chinese caption where the table gives one (may be empty)
};

struct IndexDef {
    QStringList columns;
    bool unique = false;
    bool noCase = false; // compare the columns without regard to ASCII case (login codes)
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QStringList primaryKey;        // empty when the table has none (or an AutoInc column is the key)
    std::vector<IndexDef> indexes; // unique keys and plain indexes

    const ColumnDef *column(const QString &name) const; // case-insensitive, nullptr if absent
};

// Which database a table belongs to.
enum class Database { System, Account };

// Every table of the system database (ZqSys.db): Act_ZQSys.
const std::vector<TableDef> &systemTables();
// Every table of an account database (ZqData.db).
const std::vector<TableDef> &accountTables();
// Case-insensitive lookup over the tables of one database; nullptr if absent.
const TableDef *findTable(Database db, const QString &name);

// SQLite storage class of a column type in the STRICT DDL: "TEXT", "INTEGER", "REAL" or "BLOB".
// (Dates, date-times and memos are TEXT, yes/no and small integers INTEGER, currency REAL.)
QString sqliteType(FieldType type);
// Name that createStatements() gives to an index of a table
// ("ux_" for unique keys, "ix_" for plain indexes, then the table and the columns).
QString indexName(const TableDef &table, const IndexDef &index);

// SQLite DDL for one table (CREATE TABLE ... STRICT with width/range checks) and its indexes.
// Every statement is complete and can be run alone, in order.
QStringList createStatements(const TableDef &table);
// All statements that create the given database's tables and indexes.
QStringList createStatements(Database db);

// A plain (not unique) index of the schema, as a statement that creates it when it is missing:
// a database made by an older program gets the indexes added since, when the server opens it.
struct IndexStatement {
    QString table;
    QString name;
    QString sql; // CREATE INDEX IF NOT EXISTS ...
};
std::vector<IndexStatement> plainIndexStatements(Database db);

} // namespace zq::schema
