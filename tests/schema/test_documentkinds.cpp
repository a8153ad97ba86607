#include "schema/documentkinds.h"
#include "schema/providers.h"
#include "schema/seeds.h"
#include "schema/tabledef.h"
#include "schema/windowregistry.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zq::schema;
using zq::FieldType;
using zq::UpdateRole;

namespace
{

std::string str(const QString &s)
{
    return s.toStdString();
}

std::string nameOf(const DocumentKind &k)
{
    return str(k.numberingKey + QLatin1Char('/') + k.kind);
}

bool hasColumn(const QString &table, const char *column)
{
    const TableDef *t = findTable(Database::Account, table);
    return t && t->column(QLatin1String(column));
}

} // namespace

TEST(DocumentKinds, EveryKindNamesTablesAndProvidersThatExist)
{
    ASSERT_GE(documentKinds().size(), 28u);
    for (const DocumentKind &k : documentKinds()) {
        SCOPED_TRACE(nameOf(k));
        for (const auto &[table, provider] :
             {std::pair{k.masterTable, k.masterProvider}, std::pair{k.lineTable, k.lineProvider}}) {
            EXPECT_NE(findTable(Database::Account, table), nullptr) << str(table);
            const ProviderDef *p = findProvider(Module::Main, provider);
            ASSERT_NE(p, nullptr) << str(provider);
            // The provider writes to the kind's own table.
            EXPECT_EQ(updateTargetTable(p->defaultSql).toLower(), table.toLower()) << str(provider);
        }
        EXPECT_FALSE(masterDataSet(k).isEmpty());
        EXPECT_EQ(kindsOfMasterDataSet(masterDataSet(k)).empty(), false);
        EXPECT_EQ(kindsOfLineDataSet(lineDataSet(k)).empty(), false);
        EXPECT_TRUE(hasColumn(k.masterTable, "DJBH") && hasColumn(k.masterTable, "uFlag"));
        EXPECT_TRUE(hasColumn(k.lineTable, "ZBID") && hasColumn(k.lineTable, "HH"));
        for (const QString &lookup : k.lookups)
            EXPECT_NE(findProviderByDataset(Module::Main, lookup), nullptr) << str(lookup);
        if (!k.orderTable.isEmpty()) {
            EXPECT_NE(findTable(Database::Account, k.orderTable), nullptr);
            EXPECT_TRUE(hasColumn(k.lineTable, "DDID"));
        }
    }
}

TEST(DocumentKinds, NumberingKeyAndKindFindExactlyOneRow)
{
    QSet<QString> seen;
    for (const DocumentKind &k : documentKinds()) {
        const QString key = (k.numberingKey + QLatin1Char('/') + k.kind).toLower();
        EXPECT_FALSE(seen.contains(key)) << nameOf(k);
        seen.insert(key);
        EXPECT_EQ(findDocumentKind(k.numberingKey, k.kind), &k);
        if (!k.windowClass.isEmpty()) {
            EXPECT_TRUE(k.prefix.size() >= 2 && k.numberingKey.size() >= 2) << nameOf(k);
        }
    }
    // Sales out and receipts share their type code but not their numbering key.
    EXPECT_EQ(findDocumentKind("XSKD")->typeCode, findDocumentKind("XSSK")->typeCode);
    EXPECT_NE(findDocumentKind("XSKD")->masterTable, findDocumentKind("XSSK")->masterTable);
    EXPECT_EQ(findDocumentKind("LL")->kind, "ll"); // the first kind of a window is its default
    EXPECT_EQ(findDocumentKind("ll", "LW")->prefix, "LW");
    EXPECT_EQ(findDocumentKind("NOPE"), nullptr);
}

// The amount and posting rules can only work on tables that hold what they read.
TEST(DocumentKinds, RulesReadColumnsTheTablesHave)
{
    struct Need {
        LineAmount amount;
        std::vector<const char *> lineColumns;
    };
    const Need needs[] = {
        {LineAmount::Taxed, {"SL", "DJ", "NSL"}},      {LineAmount::Plain, {"SL"}},
        {LineAmount::Adjustment, {"SL", "DJ", "JDJ"}}, {LineAmount::OpenReceivable, {"JE", "YSJE"}},
        {LineAmount::OpenPayable, {"JE", "YFJE"}},
    };
    for (const DocumentKind &k : documentKinds()) {
        SCOPED_TRACE(nameOf(k));
        for (const Need &n : needs) {
            if (n.amount == k.lineAmount) {
                for (const char *c : n.lineColumns)
                    EXPECT_TRUE(hasColumn(k.lineTable, c)) << c;
            }
        }
        if (k.posts()) {
            EXPECT_TRUE(hasColumn(k.lineTable, "SL") && hasColumn(k.lineTable, "DJ") &&
                        hasColumn(k.lineTable, "HPID"));
            if (k.posting == Posting::Transfer) {
                EXPECT_TRUE(hasColumn(k.masterTable, "DCCID") && hasColumn(k.masterTable, "DRCID"));
            } else {
                EXPECT_TRUE(hasColumn(k.masterTable, "CKID"));
            }
            if (k.posting == Posting::ByChangeType) {
                EXPECT_TRUE(hasColumn(k.masterTable, "QTKCBDLXID"));
            }
        }
    }
}

// The main menu opens the registers the table names, with the table's mode, and every
// document register in the menu belongs to a kind.
TEST(DocumentKinds, MenuAndRegistersAgreeWithTheTable)
{
    for (const DocumentKind &k : documentKinds()) {
        if (k.registerClass.isEmpty())
            continue;
        bool found = false;
        for (const MenuEntry &e : menuEntries())
            found = found || (e.windowClass == k.registerClass &&
                              e.mode.compare(k.registerMode, Qt::CaseInsensitive) == 0 &&
                              e.objectType == QLatin1String("Bill"));
        EXPECT_TRUE(found) << nameOf(k) << " register " << str(k.registerClass) << " is on no menu entry";
    }
    for (const MenuEntry &e : menuEntries()) {
        if (e.objectType != QLatin1String("Bill") || e.windowClass == QLatin1String("TfrmArapYhck"))
            continue; // bank transfers are a single table, not a document kind
        const DocumentKind *k = findKindByRegister(e.windowClass, e.mode);
        ASSERT_NE(k, nullptr) << str(e.name);
        EXPECT_EQ(k->registerClass, e.windowClass);
    }
}

// Every window of a kind has a permission object that the permission tree grants.
TEST(DocumentKinds, EveryWindowHasAPermissionObjectInTheTree)
{
    const QString seeds = accountSeedStatements().join(QLatin1Char('\n'));
    for (const DocumentKind &k : documentKinds()) {
        SCOPED_TRACE(nameOf(k));
        if (k.windowClass.isEmpty()) {
            EXPECT_TRUE(k.registerClass.isEmpty());
            continue;
        }
        EXPECT_TRUE(k.windowClass.startsWith(QLatin1String("Tfrm"), Qt::CaseInsensitive));
        ASSERT_FALSE(k.permissionObject.isEmpty());
        EXPECT_TRUE(seeds.contains(QLatin1Char('\'') + k.permissionObject + QLatin1Char('\'')))
            << str(k.permissionObject) << " is in no permission-tree row";
    }
}

// The document providers declare exactly the columns of their tables, with the tables' types
// (the columns are written down once, in the schema), plus the display columns they join in.
TEST(DocumentKinds, ProvidersDeclareTheTableColumnsWithTheirTypes)
{
    for (const DocumentKind &k : documentKinds()) {
        for (const auto &[tableName, providerName] :
             {std::pair{k.masterTable, k.masterProvider}, std::pair{k.lineTable, k.lineProvider}}) {
            SCOPED_TRACE(str(providerName));
            const TableDef *table = findTable(Database::Account, tableName);
            const ProviderDef *p = findProvider(Module::Main, providerName);
            ASSERT_TRUE(table && p);
            int declared = 0;
            for (const ProviderField &f : p->fields) {
                if (f.role == UpdateRole::Display)
                    continue;
                ++declared;
                const ColumnDef *c = table->column(f.name);
                ASSERT_NE(c, nullptr) << str(f.name);
                EXPECT_EQ(f.type, c->type) << str(f.name);
                EXPECT_EQ(f.size, c->type == FieldType::Text ? c->width : 0) << str(f.name);
            }
            EXPECT_EQ(declared, int(table->columns.size()));
            const ProviderField *key = findField(*p, k.masterProvider == providerName ? "ID" : "ZBID");
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->role, UpdateRole::Identity);
        }
    }
}

// The posting columns of every posting kind name columns its master table has; a transfer
// names both warehouses; kinds without posting feed nothing. Every ledger kind has a name.
TEST(DocumentKinds, PostingColumnsExistInTheMasterTables)
{
    for (const DocumentKind &k : documentKinds()) {
        SCOPED_TRACE(nameOf(k));
        const zq::schema::PostingColumns &c = k.postingColumns;
        if (!k.posts()) {
            EXPECT_TRUE(c.warehouse.isEmpty());
            continue;
        }
        EXPECT_FALSE(c.warehouse.isEmpty());
        EXPECT_EQ(c.issuingWarehouse.isEmpty(), k.posting != Posting::Transfer);
        for (const QString &col :
             {c.ledgerKind, c.partner, c.employee, c.warehouse, c.issuingWarehouse, c.kindCode})
            if (!col.isEmpty()) {
                EXPECT_TRUE(hasColumn(k.masterTable, col.toLatin1().constData())) << str(col);
            }
        // The kind is found again from its own numbers.
        EXPECT_EQ(&zq::schema::kindOfBillNo(k, k.prefix + QStringLiteral("2099010001")), &k);
    }
    for (const char *code : {"CS", "CT", "XS", "XT", "CKDB", "KCPD", "KCTZ", "LL", "TL", "CJ", "QB"})
        EXPECT_FALSE(zq::schema::ledgerKindCaption(QString::fromLatin1(code)).isEmpty()) << code;
    EXPECT_EQ(zq::schema::ledgerKindCaption(QStringLiteral("KCPD")), QStringLiteral("盘亏盘盈"));
    EXPECT_TRUE(zq::schema::ledgerKindCaption(QStringLiteral("CD")).isEmpty());
}
