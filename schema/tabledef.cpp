/*
 * Turns compact column-spec strings into table definitions, holds the system and account table
 * catalogues, and writes STRICT SQLite DDL for them. The detail helpers parse "NAME TYPE
 * [caption]" entries into ColumnDef values and build TableDef objects, marking key and autonumber
 * columns NOT NULL. The area functions fill the account catalogue once, on first use. findTable
 * looks names up case-insensitively through hashes built on its first call. createStatements
 * checks that key and index columns exist, then writes each table with named per-column CHECK
 * constraints followed by its indexes, while plainIndexStatements returns only the non-unique
 * indexes as IF NOT EXISTS statements.
 */
#include "schema/tabledef.h"

#include "schema/tables_builder.h"

#include <QHash>
#include <algorithm>
#include <stdexcept>

namespace zq::schema
{

namespace detail
{

namespace
{

// One column entry "NAME TYPE [caption]".
ColumnDef parseColumn(const QString &entry)
{
    // simplified() collapses runs of whitespace, so splitting on one space gives clean parts: "
    // BH   t12 编号 " becomes ["BH", "t12", "编号"].
    const QStringList parts = entry.simplified().split(QLatin1Char(' '));
    if (parts.size() < 2)
        throw std::logic_error("column entry without type: " + entry.toStdString());
    ColumnDef col;
    col.name = parts.at(0);
    const QString code = parts.at(1);
    if (code.startsWith(QLatin1Char('t'))) {
        col.type = FieldType::Text;
        // Plain "t" means width 20 and "t12" means 12. A suffix that is not a number, as in "tx",
        // converts to 0 and is refused just below, and so is "t0".
        col.width = code.size() == 1 ? 20 : code.mid(1).toInt();
        if (col.width <= 0)
            throw std::logic_error("bad text width: " + entry.toStdString());
    } else if (code == QLatin1String("i")) {
        col.type = FieldType::Integer;
    } else if (code == QLatin1String("s")) {
        col.type = FieldType::SmallInt;
    } else if (code == QLatin1String("f")) {
        col.type = FieldType::Float;
    } else if (code == QLatin1String("c")) {
        col.type = FieldType::Currency;
    } else if (code == QLatin1String("d")) {
        col.type = FieldType::Date;
    } else if (code == QLatin1String("dt")) {
        col.type = FieldType::DateTime;
    } else if (code == QLatin1String("b")) {
        col.type = FieldType::Boolean;
    } else if (code == QLatin1String("m")) {
        col.type = FieldType::Memo;
    } else if (code == QLatin1String("bin")) {
        col.type = FieldType::Binary;
    } else if (code == QLatin1String("ai")) {
        col.type = FieldType::AutoInc;
    } else {
        throw std::logic_error("unknown type code: " + entry.toStdString());
    }
    // Everything after the type code is the caption, with its spaces kept, so "MC t20 简称 全称" gives
    // the caption "简称 全称".
    if (parts.size() > 2)
        col.caption = parts.mid(2).join(QLatin1Char(' '));
    return col;
}

} // namespace

std::vector<ColumnDef> parseColumns(const char *spec)
{
    std::vector<ColumnDef> cols;
    // SkipEmptyParts drops the empty pieces left by doubled or trailing semicolons. The trimmed
    // test below drops pieces that are only blanks, such as the tail of "ID i; ", which
    // parseColumn would otherwise reject as having no type.
    const QStringList entries = QString::fromUtf8(spec).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        if (!entry.trimmed().isEmpty())
            cols.push_back(parseColumn(entry));
    }
    return cols;
}

TableDef makeTable(const char *name, std::vector<ColumnDef> columns, QStringList primaryKey,
                   std::vector<IndexDef> indexes)
{
    TableDef t;
    t.name = QString::fromUtf8(name);
    t.columns = std::move(columns);
    t.primaryKey = std::move(primaryKey);
    t.indexes = std::move(indexes);
    // Key columns and autonumber columns are forced NOT NULL whatever the spec says. The key test
    // compares names with case.
    for (ColumnDef &c : t.columns) {
        if (t.primaryKey.contains(c.name) || c.type == FieldType::AutoInc)
            c.notNull = true;
    }
    return t;
}

TableDef makeTable(const char *name, const char *columns, QStringList primaryKey,
                   std::vector<IndexDef> indexes)
{
    return makeTable(name, parseColumns(columns), std::move(primaryKey), std::move(indexes));
}

IndexDef uniqueKey(QStringList columns)
{
    return IndexDef{std::move(columns), true, false};
}

IndexDef plainIndex(QStringList columns)
{
    return IndexDef{std::move(columns), false, false};
}

TableDef documentMaster(const char *name, std::vector<ColumnDef> columns)
{
    // The columns must include ID, DJBH and RQ, or createStatements throws when it checks key and
    // index columns.
    return makeTable(name, std::move(columns), {QStringLiteral("ID")},
                     {plainIndex({"DJBH"}), plainIndex({"RQ"})});
}

TableDef documentLines(const char *name, std::vector<ColumnDef> columns)
{
    auto has = [&columns](const char *col) {
        return std::any_of(columns.begin(), columns.end(),
                           [col](const ColumnDef &c) { return c.name == QLatin1String(col); });
    };
    // The (ZBID, HH) index is always added, so line tables must have both columns. DJBH and HPID
    // are indexed only when present, and the table gets no primary key.
    std::vector<IndexDef> idx{plainIndex({"ZBID", "HH"})};
    for (const char *col : {"DJBH", "HPID"}) {
        if (has(col))
            idx.push_back(plainIndex({col}));
    }
    return makeTable(name, std::move(columns), {}, std::move(idx));
}

QString sqlText(const QString &text)
{
    // For example, O'Brien becomes 'O''Brien'.
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

void removeColumns(std::vector<ColumnDef> &columns, std::initializer_list<const char *> names)
{
    for (const char *n : names) {
        const QString name = QString::fromLatin1(n);
        // Removes every column with that exact name. A name that is not present is silently
        // ignored, unlike in retypeColumns.
        std::erase_if(columns, [&](const ColumnDef &c) { return c.name == name; });
    }
}

void retypeColumns(std::vector<ColumnDef> &columns, const char *spec)
{
    // Each entry changes every column of equal name and keeps the old caption when the entry gives
    // none. notNull is left as it was. A name that matches no column throws, so a misspelt spec
    // fails when the catalogue is built.
    for (const ColumnDef &changed : parseColumns(spec)) {
        bool found = false;
        for (ColumnDef &c : columns) {
            if (c.name == changed.name) {
                c.type = changed.type;
                c.width = changed.width;
                if (!changed.caption.isEmpty())
                    c.caption = changed.caption;
                found = true;
            }
        }
        if (!found)
            throw std::logic_error("retype of a missing column: " + changed.name.toStdString());
    }
}

void appendColumns(std::vector<ColumnDef> &columns, const char *spec)
{
    // Appended at the end in spec order, with no check for a name already present.
    for (ColumnDef &c : parseColumns(spec))
        columns.push_back(std::move(c));
}

} // namespace detail

const ColumnDef *TableDef::column(const QString &name) const
{
    // Linear scan that returns the first case-insensitive match.
    for (const ColumnDef &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const std::vector<TableDef> &systemTables()
{
    static const std::vector<TableDef> tables{detail::registryTable()};
    return tables;
}

const std::vector<TableDef> &accountTables()
{
    // The order of these calls fixes the catalogue order, and so the order of the statements that
    // createStatements(Database::Account) returns.
    static const std::vector<TableDef> tables = [] {
        std::vector<TableDef> t;
        detail::addSystemTables(t);
        detail::addMasterTables(t);
        detail::addDocumentTables(t);
        detail::addProductionTables(t);
        detail::addProviderOnlyTables(t);
        return t;
    }();
    return tables;
}

const TableDef *findTable(Database db, const QString &name)
{
    // Case-insensitive maps built once; the catalogues never change at run time.
    using Index = QHash<QString, const TableDef *>;
    // Keys are the lowercased names, and the values point into the static catalogue vectors, which
    // live as long as the program. If two names differ only in case, the later table wins.
    auto build = [](const std::vector<TableDef> &tables) {
        Index idx;
        for (const TableDef &t : tables)
            idx.insert(t.name.toLower(), &t);
        return idx;
    };
    static const Index sys = build(systemTables());
    static const Index acc = build(accountTables());
    // Any value other than System selects the account catalogue.
    const Index &idx = db == Database::System ? sys : acc;
    return idx.value(name.toLower(), nullptr);
}

QString sqliteType(FieldType type)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::DateTime:
        return QStringLiteral("TEXT");
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Boolean:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("REAL");
    case FieldType::Binary:
        return QStringLiteral("BLOB");
    }
    // Reached only for a value outside the enumerators listed above.
    return QStringLiteral("TEXT");
}

namespace
{

QString quoted(const QString &identifier)
{
    QString s = identifier;
    // Embedded quotes are doubled, so a"b becomes "a""b".
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The globs check only the shape: "2006-19-39" matches kDateGlob, and it is the date() comparison
// in the check that rejects it.
constexpr const char *kDateGlob = "[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]";
constexpr const char *kTimeGlob = "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]";

// The date functions normalise a value once a modifier is applied ("2006-02-30" becomes
// "2006-03-02"), so comparing with the value itself refuses days that do not exist.

// A named CHECK so that SQLite's "CHECK constraint failed: <name>" names the column.
QString namedCheck(const TableDef &t, const ColumnDef &c, const QString &what, const QString &expr)
{
    // The constraint name reads like "Dept.BH: text longer than 12", so a failure message points
    // straight at the column.
    return QStringLiteral(" CONSTRAINT %1 CHECK (%2)")
        .arg(quoted(t.name + QLatin1Char('.') + c.name + QLatin1String(": ") + what), expr);
}

QString columnChecks(const TableDef &t, const ColumnDef &c)
{
    // In SQLite a CHECK passes when its expression is NULL. length(NULL) and GLOB on NULL are
    // NULL, so a NULL value passes every check here unless the column is also NOT NULL.
    const QString col = quoted(c.name);
    switch (c.type) {
    case FieldType::Text:
        // length() counts characters of a text value, so "t12" allows 12 Chinese characters, not
        // 12 bytes.
        return namedCheck(t, c, QStringLiteral("text longer than %1").arg(c.width),
                          QStringLiteral("length(%1) <= %2").arg(col).arg(c.width));
    case FieldType::SmallInt:
        return namedCheck(t, c, QStringLiteral("small integer out of range"),
                          QStringLiteral("%1 BETWEEN -32768 AND 32767").arg(col));
    case FieldType::Boolean:
        return namedCheck(t, c, QStringLiteral("yes/no must be 0 or 1"),
                          QStringLiteral("%1 IN (0,1)").arg(col));
    case FieldType::Date:
        return namedCheck(
            t, c, QStringLiteral("date must be YYYY-MM-DD"),
            QStringLiteral("%1 GLOB '%2' AND date(%1, '+0 days') IS %1").arg(col, QLatin1String(kDateGlob)));
    case FieldType::DateTime:
        // Midnight may also stand as a plain date: that is how Jet date literals without a
        // time (#2006-05-01#) reach the database.
        return namedCheck(t, c, QStringLiteral("date-time must be YYYY-MM-DD HH:MM:SS"),
                          QStringLiteral("(%1 GLOB '%2 %3' AND datetime(%1, '+0 seconds') IS %1)"
                                         " OR (%1 GLOB '%2' AND date(%1, '+0 days') IS %1)")
                              .arg(col, QLatin1String(kDateGlob), QLatin1String(kTimeGlob)));
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Memo:
    case FieldType::Binary:
    case FieldType::AutoInc:
        // No CHECK for these types. The STRICT storage class alone constrains them.
        break;
    }
    return {};
}

} // namespace

QString indexName(const TableDef &table, const IndexDef &index)
{
    // For example, plainIndex({"ZBID", "HH"}) on table Bill gives ix_Bill_ZBID_HH.
    return (index.unique ? QStringLiteral("ux_") : QStringLiteral("ix_")) + table.name + QLatin1Char('_') +
           index.columns.join(QLatin1Char('_'));
}

QStringList createStatements(const TableDef &table)
{
    // SQLite reads a double-quoted name that matches no column as a text literal, so a
    // misspelt key or index column would silently index a constant: refuse it here.
    auto requireColumn = [&table](const QString &name) {
        if (!table.column(name))
            throw std::logic_error("no column " + name.toStdString() + " in " + table.name.toStdString());
    };
    for (const QString &k : table.primaryKey)
        requireColumn(k);
    for (const IndexDef &idx : table.indexes)
        std::for_each(idx.columns.begin(), idx.columns.end(), requireColumn);

    // A single integer key becomes SQLite's row id (fast lookups, no second index).
    const bool rowidKey = table.primaryKey.size() == 1 && table.column(table.primaryKey.first()) &&
                          table.column(table.primaryKey.first())->type == FieldType::Integer;

    QStringList defs;
    for (const ColumnDef &c : table.columns) {
        QString def = quoted(c.name) + QLatin1Char(' ') + sqliteType(c.type);
        // AUTOINCREMENT is only allowed on an INTEGER PRIMARY KEY column, so no NOT NULL or second
        // PRIMARY KEY is added to it.
        if (c.type == FieldType::AutoInc) {
            def += QLatin1String(" PRIMARY KEY AUTOINCREMENT");
        } else {
            if (c.notNull)
                def += QLatin1String(" NOT NULL");
            if (rowidKey && c.name == table.primaryKey.first())
                def += QLatin1String(" PRIMARY KEY");
        }
        def += columnChecks(table, c);
        defs << def;
    }
    // Produces a clause such as PRIMARY KEY ("ZBID", "HH") after the column definitions.
    if (!table.primaryKey.isEmpty() && !rowidKey) {
        QStringList keyCols;
        for (const QString &k : table.primaryKey)
            keyCols << quoted(k);
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(keyCols.join(QLatin1String(", ")));
    }

    QStringList out;
    // STRICT makes SQLite refuse values that do not fit the column's declared storage class,
    // instead of storing them as another type.
    out << QStringLiteral("CREATE TABLE %1 (\n  %2\n) STRICT")
               .arg(quoted(table.name), defs.join(QLatin1String(",\n  ")));
    for (const IndexDef &idx : table.indexes) {
        QStringList cols;
        for (const QString &c : idx.columns)
            cols << quoted(c) + (idx.noCase ? QLatin1String(" COLLATE NOCASE") : QLatin1String());
        out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(indexName(table, idx)),
                        quoted(table.name), cols.join(QLatin1String(", ")));
    }
    return out;
}

std::vector<IndexStatement> plainIndexStatements(Database db)
{
    std::vector<IndexStatement> out;
    for (const TableDef &t : db == Database::System ? systemTables() : accountTables())
        for (const IndexDef &idx : t.indexes) {
            // Unique keys are left out here; they are created only by createStatements.
            if (idx.unique)
                continue;
            QStringList cols;
            for (const QString &c : idx.columns)
                cols << quoted(c) + (idx.noCase ? QLatin1String(" COLLATE NOCASE") : QLatin1String());
            // The index name and column text match what createStatements writes, so IF NOT EXISTS
            // finds an index that table creation already made.
            out.push_back(
                {t.name, indexName(t, idx),
                 QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                     .arg(quoted(indexName(t, idx)), quoted(t.name), cols.join(QLatin1String(", ")))});
        }
    return out;
}

QStringList createStatements(Database db)
{
    QStringList out;
    // Each table's CREATE TABLE comes first, followed by its CREATE INDEX statements, in catalogue
    // order.
    for (const TableDef &t : db == Database::System ? systemTables() : accountTables())
        out << createStatements(t);
    return out;
}

} // namespace zq::schema
