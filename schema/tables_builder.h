#pragma once

// Internal helpers that let the table catalogue be written compactly, one table per line.
// Only the tables*.cpp files of this folder include this header.

#include "schema/tabledef.h"

#include <initializer_list>

namespace zq::schema::detail
{

// Parses a column list such as "ID i; BH t12 编号; MC t20 简称; ZT b".
// Each entry is: name, type code, optional caption. Type codes:
//   t<n> text n (plain "t" is text 20), i integer, s small integer, f float, c currency,
//   d date, dt date-time, b yes/no, m memo, bin binary, ai autonumber.
std::vector<ColumnDef> parseColumns(const char *spec);

// A table from a column list with its row key and further indexes.
TableDef makeTable(const char *name, const char *columns, QStringList primaryKey = {},
                   std::vector<IndexDef> indexes = {});
TableDef makeTable(const char *name, std::vector<ColumnDef> columns, QStringList primaryKey = {},
                   std::vector<IndexDef> indexes = {});

IndexDef uniqueKey(QStringList columns);
IndexDef plainIndex(QStringList columns);

// A document master: keyed by ID (the number formed by the document number's digits),
// indexed by document number and date.
TableDef documentMaster(const char *name, std::vector<ColumnDef> columns);
// Document lines: indexed by (ZBID, HH) but not unique, because the document window
// renumbers its lines when it saves and the change set updates them one row at a time, so
// two lines of one document briefly share a number. Also indexed by DJBH and HPID when the
// lines have them.
TableDef documentLines(const char *name, std::vector<ColumnDef> columns);

// Standard SQL quoting of a text constant (apostrophes doubled).
QString sqlText(const QString &text);

// Column-list editing for tables that share a common column set.
void removeColumns(std::vector<ColumnDef> &columns, std::initializer_list<const char *> names);
// Replaces the type (and width) of existing columns, e.g. "JSR t8; RQ dt".
void retypeColumns(std::vector<ColumnDef> &columns, const char *spec);
void appendColumns(std::vector<ColumnDef> &columns, const char *spec);

// Each area appends its tables to the account catalogue.
void addSystemTables(std::vector<TableDef> &tables);
void addMasterTables(std::vector<TableDef> &tables);
void addDocumentTables(std::vector<TableDef> &tables);
void addProductionTables(std::vector<TableDef> &tables); // production, HR and payroll
void addProviderOnlyTables(std::vector<TableDef> &tables);
// The registry table of the system database.
TableDef registryTable();

} // namespace zq::schema::detail
