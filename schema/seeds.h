#pragma once

#include <QStringList>
#include <vector>

namespace zq::schema
{

// SQLite statements (already in SQLite dialect) that fill a new, empty account database:
// SYS user and its group and department, CompanyInfo, AppMenu, Sys_FuncTree(_erp),
// Sys_FuncItem, Pub_Project, Gz_Item, zc_Project.
QStringList accountSeedStatements();

// SQLite statements that add the demo company's master data to a seeded account database.
QStringList demoAccountStatements();

// Name of the demo company (CompanyInfo and its registry row).
QString demoCompanyName();
// The demo company's print template: a workbook shipped beside the client program (the company
// settings name it without a folder) and the number of its head rows above a document.
QString demoPrintTemplateFile();
constexpr int kDemoPrintTemplateRows = 5;

// Statement that grants a user group the function-tree nodes with the given object names
// (every node that has an object when the list is empty), each with all item codes of its
// object type in item order.
QString grantNodesStatement(const QString &group, const QStringList &objectNames = {});

// One column the spreadsheet import of items offers (rows of ExportCompTable for system "vtx",
// table "hp", in order; the first is the key column). The sample import workbook is made
// from the same list.
struct ImportColumn {
    const char *code;
    const char *name;
    const char *dataType; // "S" text, "F" number
};
const std::vector<ImportColumn> &itemImportColumns();

// Registry row values of the demo account set.
inline constexpr const char *kDemoAccountNo = "001";
inline constexpr const char *kDemoAccountName = "演示帐套";
inline constexpr const char *kCompanyCode = "BC50A50F-C431-43F1-8E11-23AAE640437E";

} // namespace zq::schema
