/*
 * Checks the provider catalogue from two angles: its static contents and the behaviour of its
 * default queries. The static checks cover counts per module, case-insensitive lookups, dataset
 * naming, spot-checked field definitions, key roles, update-target parsing, and agreement between
 * declared fields and the account schema tables. The ProviderQueries fixture builds a new account
 * database for each test from createStatements, passes each provider's default text through
 * translateJet and runs it. Those tests check that every declared field comes back and that joins,
 * null handling and decoded captions give the expected rows on small inserted data sets.
 */
#include "schema/providers.h"
#include "schema/tabledef.h"
#include "server/service/providersql.h"
#include "server/storage/connection.h"
#include "server/storage/jettranslator.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace zq;
using namespace zq::schema;

namespace
{

// Converts to std::string so gtest can compare against C string literals and print readable
// failure messages.
std::string str(const QString &s)
{
    return s.toStdString();
}

// Counts by a linear scan over the whole catalogue, so the result always agrees with providers()
// whatever order it holds.
int countModule(Module module)
{
    int n = 0;
    for (const ProviderDef &p : providers())
        n += p.module == module ? 1 : 0;
    return n;
}

// Providers that expose whatever their text returns.
const QSet<QString> &undeclaredMainProviders()
{
    // Built once on first call and shared by every test. It adds dspAccounts and pZC_Tree to the
    // five scratch providers, because those two have default text but declare no fields.
    static const QSet<QString> names{"pTmp", "pTmpf", "pTmpl", "pQryPub", "pPub", "dspAccounts", "pZC_Tree"};
    return names;
}

// Scratch providers have no default text, so they have no update target to look up and no query to
// run; both schema tests skip them.
bool isScratch(const ProviderDef &p)
{
    return p.module == Module::Main && p.defaultSql.isEmpty();
}

// Integer-like columns may be declared with any integer type; everything else must match.
bool compatible(FieldType declared, FieldType column)
{
    // Integer, SmallInt and AutoInc count as one family, so a field declared SmallInt over an
    // Integer column passes. Any other mismatch, such as Text against Memo, fails.
    auto integral = [](FieldType t) {
        return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoInc;
    };
    return declared == column || (integral(declared) && integral(column));
}

} // namespace

TEST(ProviderCatalogue, HoldsEveryProviderOfBothModules)
{
    // The total must equal the two module counts: 140 + 54 = 194.
    EXPECT_EQ(providers().size(), 194u);
    EXPECT_EQ(countModule(Module::Main), 140);
    EXPECT_EQ(countModule(Module::Report), 54);
}

TEST(ProviderCatalogue, NamesAndDatasetsAreUniqueAndFoundWithoutRegardToCase)
{
    // Index 0 is the main module and index 1 the report module, so a name may repeat across
    // modules but not within one.
    QSet<QString> names[2];
    QSet<QString> datasets[2];
    for (const ProviderDef &p : providers()) {
        const int m = p.module == Module::Main ? 0 : 1;
        // Names are compared lower-cased, so two names differing only in case count as duplicates.
        EXPECT_FALSE(names[m].contains(p.name.toLower())) << str(p.name);
        EXPECT_FALSE(datasets[m].contains(p.dataset.toLower())) << str(p.dataset);
        names[m].insert(p.name.toLower());
        datasets[m].insert(p.dataset.toLower());

        // Comparing addresses requires each lookup to return the catalogue's own entry, in any
        // letter case, not a copy.
        for (const QString &variant : {p.name, p.name.toLower(), p.name.toUpper()})
            EXPECT_EQ(findProvider(p.module, variant), &p) << str(variant);
        // Dataset lookup must be just as case-insensitive and must return the same entry.
        for (const QString &variant : {p.dataset, p.dataset.toLower(), p.dataset.toUpper()})
            EXPECT_EQ(findProviderByDataset(p.module, variant), &p) << str(variant);
    }
    // A lookup never crosses modules and a provider name is not a dataset name.
    EXPECT_EQ(findProvider(Module::Report, "pKh"), nullptr);
    // A name that is not in the main module gives null rather than a near match.
    EXPECT_EQ(findProvider(Module::Main, "pKhXsHz"), nullptr);
    EXPECT_EQ(findProviderByDataset(Module::Main, "pKh"), nullptr);
    // An empty name finds nothing rather than the first entry.
    EXPECT_EQ(findProvider(Module::Main, ""), nullptr);
    EXPECT_EQ(findProvider(Module::Main, "pNoSuchProvider"), nullptr);
    // The client asks for pGZ_JJGZ.
    ASSERT_NE(findProvider(Module::Main, "pGZ_JJGZ"), nullptr);
    // The lookup is case-insensitive, but the returned entry keeps its catalogue spelling,
    // "pGz_JJGZ".
    EXPECT_EQ(str(findProvider(Module::Main, "pGZ_JJGZ")->name), "pGz_JJGZ");
}

TEST(ProviderCatalogue, DatasetIsTheNameWithoutItsPExceptForTheListedOnes)
{
    // Providers whose dataset breaks the "drop the leading p" rule; some, such as dspAccounts, do
    // not start with p at all.
    const QHash<QString, QString> exceptions{
        {"dspAccounts", "adsAccounts"}, {"pProject", "adsProject"}, {"pTableColumns", "adsTableColumns"},
        {"pRs_Contract", "Contract"},   {"pRs_PX", "PX"},           {"pWy_ZHBX", "Baoxiu"},
        {"pWy_ZHBXzb", "Baoxiuzb"},     {"pWy_SBWX", "SBWX"},       {"pWy_SBWXzb", "SBWXzb"},
        {"pBbPub", "adoPub"},
    };
    for (const ProviderDef &p : providers()) {
        // Falls back to the name minus its first character, so "pKh" must have dataset "Kh" and
        // "pRs_PX" must use its listed value "PX".
        const QString expected = exceptions.value(p.name, p.name.mid(1));
        EXPECT_EQ(str(p.dataset), str(expected)) << str(p.name);
        // Only names with the default dataset are checked for the leading p, because the listed
        // exceptions include names without it.
        if (!exceptions.contains(p.name)) {
            EXPECT_TRUE(p.name.startsWith('p')) << str(p.name);
        }
    }
}

TEST(ProviderCatalogue, SpotChecks)
{
    // One expected property set for one declared field; several rows may name the same provider.
    struct Case {
        const char *provider;
        Module module;
        const char *dataset;
        UpdateMode mode;
        const char *field; // empty: no declared fields
        FieldType type;
        int size;
        UpdateRole role;
    };
    // Rows with an empty field name assert only that the provider declares no fields at all; the
    // type, size and role in those rows are ignored.
    const Case cases[] = {
        {"pAppUser", Module::Main, "AppUser", UpdateMode::Changed, "ID", FieldType::Integer, 0,
         UpdateRole::Key},
        {"pAppUser", Module::Main, "AppUser", UpdateMode::Changed, "uCode", FieldType::Text, 8,
         UpdateRole::Identity},
        {"pAppLog", Module::Main, "AppLog", UpdateMode::KeyOnly, "SJ", FieldType::Text, 5,
         UpdateRole::Identity},
        {"pAppSelect", Module::Main, "AppSelect", UpdateMode::All, "FIELDNAME", FieldType::Text, 20,
         UpdateRole::Key},
        {"pAppSelect", Module::Main, "AppSelect", UpdateMode::All, "DATASELECT", FieldType::Memo, 0,
         UpdateRole::Identity},
        {"pAppUserGroup", Module::Main, "AppUserGroup", UpdateMode::All, "mc", FieldType::Text, 50,
         UpdateRole::Display},
        {"pCyjsdw", Module::Main, "Cyjsdw", UpdateMode::All, "MC", FieldType::Text, 8, UpdateRole::Key},
        {"pCompanyInfo", Module::Main, "CompanyInfo", UpdateMode::All, "fTaxRate", FieldType::Currency, 0,
         UpdateRole::Data},
        {"pCompanyInfo", Module::Main, "CompanyInfo", UpdateMode::All, "fEnglishName", FieldType::Text, 100,
         UpdateRole::Data},
        {"pTableColumns", Module::Main, "adsTableColumns", UpdateMode::All, "ID", FieldType::AutoInc, 0,
         UpdateRole::Identity},
        {"pKh", Module::Main, "Kh", UpdateMode::All, "QMJE", FieldType::Float, 0, UpdateRole::Display},
        {"pKh", Module::Main, "Kh", UpdateMode::All, "aDQMC", FieldType::Text, 12, UpdateRole::Display},
        {"pGys", Module::Main, "Gys", UpdateMode::All, "BZ", FieldType::Text, 50, UpdateRole::Data},
        {"pZh", Module::Main, "Zh", UpdateMode::All, "QMJE", FieldType::Float, 0, UpdateRole::Display},
        {"pHp", Module::Main, "Hp", UpdateMode::All, "ITMP", FieldType::Integer, 0, UpdateRole::Identity},
        {"pHp", Module::Main, "Hp", UpdateMode::All, "IsMaterial", FieldType::Boolean, 0,
         UpdateRole::Identity},
        {"pHp", Module::Main, "Hp", UpdateMode::All, "F3", FieldType::Integer, 0, UpdateRole::Data},
        {"pYg", Module::Main, "Yg", UpdateMode::All, "YGIMAGE", FieldType::Binary, 0, UpdateRole::Data},
        {"pYg", Module::Main, "Yg", UpdateMode::All, "aJSFF", FieldType::Text, 4, UpdateRole::Display},
        {"pSjzl", Module::Main, "Sjzl", UpdateMode::All, "XH", FieldType::SmallInt, 0, UpdateRole::Data},
        {"pProject", Module::Main, "adsProject", UpdateMode::All, "Flag", FieldType::Integer, 0,
         UpdateRole::Identity},
        {"pCgddzb", Module::Main, "Cgddzb", UpdateMode::All, "uFlag", FieldType::Integer, 0,
         UpdateRole::Identity},
        {"pCgshzb", Module::Main, "Cgshzb", UpdateMode::All, "uFlag", FieldType::Integer, 0,
         UpdateRole::Data},
        {"pCgshzb", Module::Main, "Cgshzb", UpdateMode::All, "SFKFSID", FieldType::SmallInt, 0,
         UpdateRole::Data},
        {"pCgthzb", Module::Main, "Cgthzb", UpdateMode::All, "ManualBillNo", FieldType::Text, 50,
         UpdateRole::Data},
        {"pCgfkzb", Module::Main, "Cgfkzb", UpdateMode::All, "SYJY", FieldType::Boolean, 0,
         UpdateRole::Identity},
        {"pCgdd", Module::Main, "Cgdd", UpdateMode::All, "SRCNO", FieldType::Text, 20, UpdateRole::Identity},
        {"pCgdd", Module::Main, "Cgdd", UpdateMode::All, "refSL", FieldType::Text, 20, UpdateRole::Data},
        {"pCgsh", Module::Main, "Cgsh", UpdateMode::All, "F2", FieldType::Float, 0, UpdateRole::Identity},
        {"pCgsh", Module::Main, "Cgsh", UpdateMode::All, "aPM", FieldType::Text, 40, UpdateRole::Display},
        {"pXskd", Module::Main, "Xskd", UpdateMode::All, "HH", FieldType::Integer, 0, UpdateRole::Identity},
        {"pXssk", Module::Main, "Xssk", UpdateMode::All, "SRCBillNo", FieldType::Text, 255, UpdateRole::Data},
        {"pTlzb", Module::Main, "Tlzb", UpdateMode::All, "JSR", FieldType::Text, 8, UpdateRole::Data},
        {"pFykzzb", Module::Main, "Fykzzb", UpdateMode::All, "JSR", FieldType::Text, 8, UpdateRole::Data},
        {"pQtkcbdzb", Module::Main, "Qtkcbdzb", UpdateMode::All, "aCRLX", FieldType::Text, 20,
         UpdateRole::Display},
        {"pLskdzb", Module::Main, "Lskdzb", UpdateMode::All, "RQ", FieldType::DateTime, 0, UpdateRole::Data},
        {"pXsddHelp", Module::Main, "XsddHelp", UpdateMode::All, "aKHMC", FieldType::Text, 20,
         UpdateRole::Identity},
        {"pYhckqk", Module::Main, "Yhckqk", UpdateMode::All, "ZRZHID", FieldType::SmallInt, 0,
         UpdateRole::Data},
        {"pSC_ProduceOrder", Module::Main, "SC_ProduceOrder", UpdateMode::All, "refSL", FieldType::Float, 0,
         UpdateRole::Data},
        {"pSC_ProduceOrder", Module::Main, "SC_ProduceOrder", UpdateMode::All, "RQ", FieldType::DateTime, 0,
         UpdateRole::Data},
        {"pSC_scjh", Module::Main, "SC_scjh", UpdateMode::All, "RQ", FieldType::Date, 0, UpdateRole::Data},
        {"pSC_WtjgZB", Module::Main, "SC_WtjgZB", UpdateMode::All, "GYSMC", FieldType::Text, 20,
         UpdateRole::Display},
        {"pRs_JC", Module::Main, "Rs_JC", UpdateMode::All, "F_dept", FieldType::Text, 50, UpdateRole::Data},
        {"pRs_JC", Module::Main, "Rs_JC", UpdateMode::All, "F_Memo3", FieldType::Memo, 0,
         UpdateRole::Identity},
        {"pRs_PX", Module::Main, "PX", UpdateMode::All, "F_name", FieldType::Text, 100, UpdateRole::Data},
        {"pGz_Month", Module::Main, "Gz_Month", UpdateMode::All, "F20", FieldType::Integer, 0,
         UpdateRole::Data},
        {"pGz_Month", Module::Main, "Gz_Month", UpdateMode::All, "YGID", FieldType::Integer, 0,
         UpdateRole::Identity},
        {"pGz_GXu", Module::Main, "Gz_GXu", UpdateMode::All, "F_Dj", FieldType::Currency, 0,
         UpdateRole::Data},
        {"pPub_Project", Module::Main, "Pub_Project", UpdateMode::All, "ParentName", FieldType::Text, 50,
         UpdateRole::Display},
        {"pZC_Tree", Module::Main, "ZC_Tree", UpdateMode::All, "", FieldType::Text, 0, UpdateRole::Data},
        {"dspAccounts", Module::Main, "adsAccounts", UpdateMode::All, "", FieldType::Text, 0,
         UpdateRole::Data},
        {"pYskMx", Module::Report, "YskMx", UpdateMode::All, "", FieldType::Text, 0, UpdateRole::Data},
    };
    for (const Case &c : cases) {
        // Labels any failure in this iteration with provider.field, because the same provider
        // appears in several rows.
        SCOPED_TRACE(std::string(c.provider) + "." + c.field);
        const ProviderDef *p = findProvider(c.module, c.provider);
        // ASSERT returns from the whole test, so one missing provider ends the remaining cases.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(str(p->dataset), c.dataset);
        EXPECT_EQ(p->updateMode, c.mode);
        // Tests the first character, so the empty string marks "no declared fields" and skips the
        // field checks.
        if (*c.field == 0) {
            EXPECT_TRUE(p->fields.empty());
            continue;
        }
        const ProviderField *f = findField(*p, c.field);
        ASSERT_NE(f, nullptr);
        // The returned field must carry exactly the requested spelling, so the catalogue's stored
        // case is pinned too.
        EXPECT_EQ(str(f->name), c.field);
        EXPECT_EQ(f->type, c.type);
        EXPECT_EQ(f->size, c.size);
        EXPECT_EQ(f->role, c.role);
    }
    // A field the default query computes but the provider does not declare.
    EXPECT_EQ(findField(*findProvider(Module::Main, "pHp"), "aXZBZ"), nullptr);
    // Confirms that the absence above is a choice, since the default text does produce that
    // column.
    EXPECT_TRUE(findProvider(Module::Main, "pHp")->defaultSql.contains("aXZBZ"));
}

TEST(ProviderCatalogue, ConnectionsDefaultTextsAndUndeclaredProviders)
{
    for (const ProviderDef &p : providers()) {
        SCOPED_TRACE(str(p.name));
        // dspAccounts is the only provider on the system connection; every other provider uses the
        // account connection.
        EXPECT_EQ(p.connection, p.name == "dspAccounts" ? Connection::System : Connection::Account);
        if (p.module == Module::Report) {
            // Every report provider shares this table-less placeholder text, for which
            // updateTargetTable yields an empty name.
            EXPECT_EQ(str(p.defaultSql), "select * from ");
            EXPECT_TRUE(p.fields.empty());
            EXPECT_EQ(p.updateMode, UpdateMode::All);
            continue;
        }
        // Exactly these five main providers have empty text; isScratch relies on this to pick them
        // out.
        const bool scratch = QSet<QString>{"pTmp", "pTmpf", "pTmpl", "pQryPub", "pPub"}.contains(p.name);
        EXPECT_EQ(p.defaultSql.isEmpty(), scratch);
        // Every other provider of the main module declares its fields; an empty list here
        // for a provider served from a schema table means the table is missing.
        EXPECT_EQ(p.fields.empty(), undeclaredMainProviders().contains(p.name));
    }
    // Default texts are stored verbatim, including the lower-case table name.
    EXPECT_EQ(str(findProvider(Module::Main, "pAppUser")->defaultSql), "select * from appuser");
    EXPECT_EQ(str(findProvider(Module::Main, "dspAccounts")->defaultSql), "select * from Act_ZQSys");
}

TEST(ProviderCatalogue, OnlyTheListedFieldsAreKeysAndOnlyTwoProvidersChangeTheUpdateMode)
{
    // Collects "dataset.field" for every Key role across the whole catalogue.
    QStringList keys;
    QStringList modes;
    for (const ProviderDef &p : providers()) {
        for (const ProviderField &f : p.fields)
            if (f.role == UpdateRole::Key)
                keys << p.dataset + "." + f.name;
        if (p.updateMode != UpdateMode::All)
            modes << p.name;
    }
    keys.sort();
    // Sorted before joining, so the expected list does not depend on catalogue order. Any new Key
    // field must be added here.
    EXPECT_EQ(str(keys.join(' ')), "AppSelect.DATASET AppSelect.FIELDNAME AppUser.ID Cyjsdw.MC");
    // Not sorted, so this also requires pAppUser to come before pAppLog in the catalogue.
    EXPECT_EQ(str(modes.join(' ')), "pAppUser pAppLog");
}

TEST(ProviderCatalogue, DeclaredFieldsAreWellFormed)
{
    for (const ProviderDef &p : providers()) {
        SCOPED_TRACE(str(p.name));
        // Lower-cased per provider, so "MC" and "mc" in one provider count as duplicates; the same
        // name in different providers is allowed.
        QSet<QString> seen;
        bool writable = false;
        bool identifies = false;
        for (const ProviderField &f : p.fields) {
            EXPECT_FALSE(f.name.isEmpty());
            EXPECT_FALSE(seen.contains(f.name.toLower())) << str(f.name);
            seen.insert(f.name.toLower());
            // A size is given exactly when the type is Text. For example, Memo and Binary fields
            // carry size 0 while every Text field has a width.
            EXPECT_EQ(f.size > 0, f.type == FieldType::Text) << str(f.name);
            // Names beginning with a lower-case "a" are computed by queries, never stored.
            if (f.name.size() > 1 && f.name[0] == 'a' && f.name[1].isUpper() && !p.name.endsWith("Help")) {
                EXPECT_EQ(f.role, UpdateRole::Display) << str(f.name);
            }
            // One non-Display field makes the provider writable, and such a provider then needs at
            // least one Identity or Key field.
            writable = writable || f.role != UpdateRole::Display;
            identifies = identifies || f.role == UpdateRole::Identity || f.role == UpdateRole::Key;
        }
        // A generated UPDATE or DELETE must never go out without a WHERE clause.
        if (writable) {
            EXPECT_TRUE(identifies);
        }
    }
}

TEST(ProviderCatalogue, UpdateTargetIsTheFirstTableAtTheOutermostLevel)
{
    struct Case {
        const char *sql;
        const char *table;
    };
    // The cases cover bracket, double-quote and backtick quoting with doubled quotes, a dropped
    // schema prefix, and "from" inside literals or comments being ignored. They also check that a
    // subquery at the outer level gives an empty name, while parentheses around a plain table do
    // not.
    const Case cases[] = {
        {"select * from KH", "KH"},
        {"select Z.*, G.MC from ((CGSHZB Z inner join GYS G on Z.GYSID=G.ID) inner join CK C on Z.CKID=C.ID)",
         "CGSHZB"},
        {"select H.*, (select sum(JCS) from HPKC K where K.HPID=H.ID) as aZKCL from HP H", "HP"},
        {"select 'from X' as t from [Gz_Month] M", "Gz_Month"},
        {"SELECT * FROM\n  (  AppUser)", "AppUser"},
        {"select * from ", ""},
        {"", ""},
        {"select 1", ""},
        {"select * from dbo.KH", "KH"},
        {"select * from [dbo].[Gz Month] M", "Gz Month"},
        {"select * from \"Gz \"\"M\"\"\" G", "Gz \"M\""},
        {"select `MC` from `DQ`", "DQ"},
        {"select * /* from X */ from KH -- from Y", "KH"},
        {"select * -- from Y\nfrom GYS", "GYS"},
        {"select * from (select * from KH) T", ""},
        {"(select * from KH)", "KH"},
        {"select count(*) from (KH) where 1 = 1", "KH"},
    };
    // Each failure prints the SQL text, because several cases expect the same table name.
    for (const Case &c : cases)
        EXPECT_EQ(str(updateTargetTable(QString::fromUtf8(c.sql))), c.table) << c.sql;
    // The server applies change sets by the same rule.
    EXPECT_EQ(&service::updateTargetTable, &updateTargetTable);
}

// Every declared field that is written goes to a column of the update target table, with
// a compatible type and (for text) the same width.
TEST(ProviderCatalogue, DeclaredFieldsMatchTheColumnsOfTheUpdateTarget)
{
    // Report providers have only placeholder text and dspAccounts lives on the system connection,
    // so only main-module account providers with text are matched against account tables.
    for (const ProviderDef &p : providers()) {
        if (p.module != Module::Main || p.connection != Connection::Account || isScratch(p))
            continue;
        SCOPED_TRACE(str(p.name));
        const QString target = updateTargetTable(p.defaultSql);
        const TableDef *table = findTable(Database::Account, target);
        // ASSERT ends the whole test at the first provider whose target table is unknown.
        ASSERT_NE(table, nullptr) << "no table " << str(target);
        for (const ProviderField &f : p.fields) {
            // Display fields are computed by the query and have no stored column to compare
            // against.
            if (f.role == UpdateRole::Display)
                continue;
            if (p.name.endsWith("Help") && f.name.startsWith('a'))
                continue; // the pickers' joined partner columns
            const ColumnDef *column = table->column(f.name);
            // A missing column is recorded and the remaining fields are still checked, so one run
            // reports every gap.
            if (column == nullptr) {
                ADD_FAILURE() << str(target) << " lacks " << str(f.name);
                continue;
            }
            EXPECT_TRUE(compatible(f.type, column->type))
                << str(target) << "." << str(f.name) << ": declared " << str(fieldTypeName(f.type))
                << ", column " << str(fieldTypeName(column->type));
            // Widths are compared only when both sides are Text, because other types carry size 0
            // in the declarations.
            if (f.type == FieldType::Text && column->type == FieldType::Text) {
                EXPECT_EQ(f.size, column->width) << str(target) << "." << str(f.name);
            }
        }
    }
    // dspAccounts is skipped by the loop, so only the existence of its system-database table is
    // checked here.
    const TableDef *registry = findTable(Database::System, "Act_ZQSys");
    ASSERT_NE(registry, nullptr);
}

namespace
{

// A freshly created account database in a temporary folder.
class ProviderQueries : public ::testing::Test
{
protected:
    // gtest calls this before each TEST_F, so every test starts from its own empty database in a
    // new temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db = std::make_unique<storage::Connection>(m_dir.filePath("ZqData.db"), true);
        // Runs every account create statement, so all tables the default queries use exist but
        // hold no rows.
        for (const QString &statement : createStatements(Database::Account))
            m_db->execScript(statement);
    }

    // Runs the provider's default text; returns its rows as name -> value maps.
    std::vector<QVariantMap> open(const char *provider)
    {
        // Uses EXPECT rather than ASSERT because ASSERT cannot return a value. An unknown provider
        // fails the test and yields no rows.
        const ProviderDef *p = findProvider(Module::Main, provider);
        EXPECT_NE(p, nullptr) << provider;
        std::vector<QVariantMap> rows;
        if (p == nullptr)
            return rows;
        // Translates the default text with translateJet before preparing it, the same way the
        // query test below does.
        storage::Statement st = m_db->prepare(storage::translateJet(p->defaultSql));
        while (st.step()) {
            QVariantMap row;
            // Columns are keyed by name, so if two result columns share a name the later one
            // replaces the earlier one in the map.
            for (int i = 0; i < st.columnCount(); ++i)
                row.insert(st.columnName(i), st.value(i));
            rows.push_back(row);
        }
        return rows;
    }

    // Declared before m_db, so the connection is destroyed before the folder that holds the
    // database file is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<storage::Connection> m_db;
};

} // namespace

// Every main-module default text runs on a fresh account database and returns every
// declared field.
TEST_F(ProviderQueries, EveryDefaultTextRunsAndReturnsItsDeclaredFields)
{
    // Applies the same provider filter as the schema-matching test, so both cover the same set.
    for (const ProviderDef &p : providers()) {
        if (p.module != Module::Main || p.connection != Connection::Account || isScratch(p))
            continue;
        SCOPED_TRACE(str(p.name) + ": " + str(p.defaultSql));
        try {
            // Preparing alone exposes column names, so fields are checked before any row is read.
            storage::Statement st = m_db->prepare(storage::translateJet(p.defaultSql));
            // Lower-cased, so a declared "mc" matches a returned "MC".
            QSet<QString> columns;
            for (int i = 0; i < st.columnCount(); ++i)
                columns.insert(st.columnName(i).toLower());
            for (const ProviderField &f : p.fields)
                EXPECT_TRUE(columns.contains(f.name.toLower())) << "missing " << str(f.name);
            // Steps to the end so that errors raised only during execution are also caught, even
            // on an empty database.
            while (st.step()) {
            }
        } catch (const storage::StorageError &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(ProviderQueries, DefaultQueriesJoinAndDecodeAsDescribed)
{
    // Customer 2 and item 3 point at a region and a group that do not exist, and item 2 has no
    // stock rows. The third delivery line points at DDID 5 rather than 0.
    m_db->execScript("insert into DQ (ID, MC) values (1, 'North');"
                     "insert into KH (ID, BH, MC, DQID, QMJE, YXJE) values (1, 'K1', 'A', 1, 100, 30);"
                     "insert into KH (ID, BH, MC, DQID, QMJE, YXJE) values (2, 'K2', 'B', 9, 0, 0);"
                     "insert into HPLB (ID, MC) values (1, 'G');"
                     "insert into HP (ID, BH, PM, HPLBID, HPSXID, ZT) values (1, 'H1', 'P1', 1, 2, 1);"
                     "insert into HP (ID, BH, PM, HPLBID, HPSXID, ZT) values (2, 'H2', 'P2', 1, 5, 0);"
                     "insert into HP (ID, BH, PM, HPLBID, HPSXID, ZT) values (3, 'H3', 'P3', 7, 1, 0);"
                     "insert into HPKC (CKID, HPID, QCS, JCS) values (1, 1, 0, 4);"
                     "insert into HPKC (CKID, HPID, QCS, JCS) values (2, 1, 0, 6);"
                     "insert into XSDDZB (ID, DJBH, RQ, KHID) values (5, 'XD200901', '2009-01-01', 1);"
                     "insert into XSDD (ZBID, HH, HPID, SL) values (0, 1, 1, 10);"
                     "insert into XSDD (ZBID, HH, HPID, SL) values (0, 2, 2, 3);"
                     "insert into XSKD (ZBID, HH, HPID, SL, DDID) values (9, 1, 1, 4, 0);"
                     "insert into XSKD (ZBID, HH, HPID, SL, DDID) values (9, 2, 2, 5, 0);"
                     "insert into XSKD (ZBID, HH, HPID, SL, DDID) values (9, 3, 1, 50, 5);");

    // Customers: inner join on the region, balance less advance.
    const auto kh = open("pKh");
    // The inner join on region drops customer 2, whose DQID 9 has no DQ row.
    ASSERT_EQ(kh.size(), 1u);
    EXPECT_EQ(str(kh[0].value("aDQMC").toString()), "North");
    // Balance less advance: QMJE 100 minus YXJE 30 gives 70.
    EXPECT_DOUBLE_EQ(kh[0].value("aSJJE").toDouble(), 70.0);

    // Items: total stock (null without stock rows), decoded attribute and state; an item
    // without a group is not listed.
    const auto hp = open("pHp");
    // Item 3 has HPLBID 7 with no HPLB row, so the inner join leaves only items 1 and 2, in that
    // order.
    ASSERT_EQ(hp.size(), 2u);
    // Item 1's stock is summed over both warehouses: 4 + 6 = 10.
    EXPECT_DOUBLE_EQ(hp[0].value("aZKCL").toDouble(), 10.0);
    EXPECT_EQ(str(hp[0].value("aHPSX").toString()), "服务/劳务");
    EXPECT_EQ(str(hp[0].value("aZT").toString()), "是");
    EXPECT_EQ(hp[0].value("Tmp").toInt(), 1);
    // Item 2 has no HPKC rows, so the subquery sum is null rather than 0.
    EXPECT_TRUE(hp[1].value("aZKCL").isNull());
    EXPECT_EQ(str(hp[1].value("aHPSX").toString()), "折扣");
    EXPECT_EQ(str(hp[1].value("aZT").toString()), "否");

    // Order lines: delivered so far and still to deliver, never below zero.
    const auto xsdd = open("pXsdd");
    ASSERT_EQ(xsdd.size(), 2u);
    // Rows are told apart by line number HH rather than position, because the result order is not
    // fixed.
    for (const QVariantMap &row : xsdd) {
        if (row.value("HH").toInt() == 1) {
            // Only the XSKD line with HH 1 and quantity 4 counts here, not the 50 on the line with
            // DDID 5. The remainder is 10 − 4 = 6.
            EXPECT_DOUBLE_EQ(row.value("aYTSL").toDouble(), 4.0);
            EXPECT_DOUBLE_EQ(row.value("aMTSL").toDouble(), 6.0);
        } else {
            EXPECT_DOUBLE_EQ(row.value("aYTSL").toDouble(), 5.0);
            EXPECT_DOUBLE_EQ(row.value("aMTSL").toDouble(), 0.0);
        }
    }

    // The sales order register's default text keeps one day only.
    EXPECT_TRUE(open("pXsddzb").empty());
}

// What the default queries join, decode and leave out, over one small data set.
TEST_F(ProviderQueries, JoinsAndCaptionsOfTheDefaultQueries)
{
    // Several rows are built to miss their lookup: a group with department 99, a receipt with
    // supplier 9, and payment method 0 with no SFKFS row. There are also order CD2 with state 1,
    // sale ID 0, and department 1 with parent code 0.
    m_db->execScript(
        "insert into BM (ID, ParentCode, MC) values (1, 0, '总部');"
        "insert into BM (ID, ParentCode, MC) values (2, 1, '销售部');"
        "insert into AppUserGroup (gName, bmid) values ('管理员', 1);"
        "insert into AppUserGroup (gName, bmid) values ('无部门', 99);"
        "insert into YGLB (ID, MC) values (1, '正式');"
        "insert into YG (ID, BH, XM, BMID, YGLBID, JSFF, YWYBZ, LZ) values (1, 'Y1', '张三', 2, 1, 2, 1, 0);"
        "insert into DQ (ID, MC) values (1, 'North');"
        "insert into GYS (ID, BH, MC) values (1, 'G1', '供一');"
        "insert into KH (ID, BH, MC, DQID) values (1, 'K1', '客一', 1);"
        "insert into CK (ID, XH, MC) values (1, 1, 'A仓');"
        "insert into CK (ID, XH, MC) values (2, 2, 'B仓');"
        "insert into ZH (ID, MC, YHL) values (1, '现金帐', 0);"
        "insert into ZH (ID, MC, YHL) values (2, '银行帐', 1);"
        "insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1);"
        "insert into CGSHZB (ID, DJBH, GYSID, CKID, SFKFSID, ZHID, FPLX, CGLX) values (1, 'CS1', 1, 1, 0, 2, "
        "3, 2);"
        "insert into CGSHZB (ID, DJBH, GYSID, CKID, SFKFSID, ZHID, FPLX, CGLX) values (2, 'CS2', 9, 1, 1, 1, "
        "1, 1);"
        "insert into CGTHZB (ID, DJBH, GYSID, CKID, SFKFSID, ZHID) values (1, 'CT1', 1, 1, 0, 2);"
        "insert into XSKDZB (ID, DJBH, KHID, CKID, XSLX, FPLX) values (1, 'XS1', 1, 2, 1, 1);"
        "insert into XSKDZB (ID, DJBH, KHID, CKID, XSLX, FPLX) values (0, 'XS0', 1, 2, 2, 2);"
        "insert into CGDDZB (ID, DJBH, GYSID, ZT) values (1, 'CD1', 1, 0);"
        "insert into CGDDZB (ID, DJBH, GYSID, ZT) values (2, 'CD2', 1, 1);"
        "insert into QTKCBDLX (ID, MC, RKL, THBZ) values (1, '盘盈', 1, 0);"
        "insert into QTKCBDZB (ID, DJBH, CKID, QTKCBDLXID) values (1, 'QT1', 1, 1);"
        "insert into YHCKQK (ID, ZCZHID, ZRZHID) values (1, 1, 2);"
        "insert into SRZCLB (ID, BH, MC, SRL) values (1, '01', '运费', 0);"
        "insert into FYKZ (ZBID, HH, SRZCLBID) values (1, 1, 1);"
        "insert into Gz_GZong (ID, F_Name) values (1, '车工');"
        "insert into Gz_GXu (ID, F_Name, F_GzID) values (1, '车削', 1);"
        "insert into Gz_JJGZ (ID, F_empID, F_GxID) values (1, 1, 1);"
        "insert into Gz_Month (ZBID, YGID, HH) values (1, 1, 1);"
        "insert into CJ (ID, XH, MC) values (1, 1, '一车间');"
        "insert into SC_ProduceOrderZB (ID, DJBH, CJID) values (1, 'SC1', 1);"
        "insert into Pub_ItemType (ItemType, TypeName, ParentCode) values (1, '原料', 0);"
        "insert into Pub_ItemType (ItemType, TypeName, ParentCode) values (2, '钢', 1);");

    struct Count {
        const char *provider;
        size_t rows;
    };
    // Expected counts follow from the misses above. pCgshzb loses the receipt with supplier 9 but
    // keeps the one with payment method 0 through the left join. pCgthzb loses its only row
    // because payment method 0 is inner-joined.
    const Count counts[] = {
        {"pAppUserGroup", 1}, // inner join on the department
        {"pCgshzb", 1},       // supplier inner, payment method left
        {"pCgthzb", 0},       // every lookup inner
        {"pXskdHelp", 1},     // ID above 0 only
        {"pCgddHelp", 1},     // stopped orders are not offered
        {"pCgddzb", 2},
    };
    for (const Count &c : counts)
        EXPECT_EQ(open(c.provider).size(), c.rows) << c.provider;

    // Picks a row by an integer key column and checks one column of that row.
    struct Value {
        const char *provider;
        const char *keyColumn; // row whose keyColumn equals keyValue
        int keyValue;
        const char *column;
        QVariant expected; // invalid: null
    };
    // Null expectations come from lookups that find nothing. Department 1 has parent code 0, so
    // pBm gives no ParentName, and receipt 1 has payment method 0, so aSFKFSMC is null.
    const Value values[] = {
        {"pAppUserGroup", "bmid", 1, "mc", "总部"},
        {"pBm", "ID", 2, "ParentName", "总部"},
        {"pBm", "ID", 1, "ParentName", QVariant()},
        {"pYg", "ID", 1, "aBMMC", "销售部"},
        {"pYg", "ID", 1, "aYGLBMC", "正式"},
        {"pYg", "ID", 1, "aJSFF", "计件"},
        {"pYg", "ID", 1, "aYWYBZ", "是"},
        {"pYg", "ID", 1, "aLZ", "否"},
        {"pZh", "ID", 1, "aYHL", "现金类"},
        {"pZh", "ID", 2, "aYHL", "银行存款类"},
        {"pSfkfs", "ID", 1, "aZHMC", "现金帐"},
        {"pSrzclb", "ID", 1, "aSRL", "支出类"},
        {"pCgshzb", "ID", 1, "aFPLX", "增值税发票"},
        {"pCgshzb", "ID", 1, "aGYSMC", "供一"},
        {"pCgshzb", "ID", 1, "aCKMC", "A仓"},
        {"pCgshzb", "ID", 1, "aSFKFSMC", QVariant()},
        {"pCgshzb", "ID", 1, "aZHMC", "银行帐"},
        {"pXskdzb", "ID", 1, "aXSLX", "现款"},
        {"pXskdzb", "ID", 0, "aXSLX", "记帐"},
        {"pXskdzb", "ID", 1, "aFPLX", "收据"},
        {"pXskdzb", "ID", 0, "aFPLX", "普通发票"},
        {"pXskdzb", "ID", 1, "aCKMC", "B仓"},
        {"pXskdHelp", "ID", 1, "aKHMC", "客一"},
        {"pCgshHelp", "ID", 1, "aCGLX", "记帐"},
        {"pCgddzb", "ID", 2, "aZT", "是"},
        {"pCgddHelp", "ID", 1, "aGYSBH", "G1"},
        {"pQtkcbdzb", "ID", 1, "aCRLX", "入库类(增加库存)"},
        {"pQtkcbdzb", "ID", 1, "aTH", "不需要"},
        {"pQtkcbdzb", "ID", 1, "aQTKCBDLXMC", "盘盈"},
        {"pYhckqk", "ID", 1, "aZCZHMC", "现金帐"},
        {"pYhckqk", "ID", 1, "aZRZHMC", "银行帐"},
        {"pFykz", "ZBID", 1, "aBH", "01"},
        {"pFykz", "ZBID", 1, "aMC", "运费"},
        {"pGz_GXu", "ID", 1, "GzName", "车工"},
        {"pGz_JJGZ", "ID", 1, "Gx_Name", "车削"},
        {"pGz_JJGZ", "ID", 1, "YG_Name", "张三"},
        {"pGz_Month", "ZBID", 1, "BH", "Y1"},
        {"pGz_Month", "ZBID", 1, "XM", "张三"},
        {"pGz_Month", "ZBID", 1, "BMMC", "销售部"},
        {"pSC_ProduceOrderZB", "ID", 1, "aCJMC", "一车间"},
        {"pItemType", "ItemType", 2, "ParentName", "原料"},
    };
    for (const Value &v : values) {
        SCOPED_TRACE(std::string(v.provider) + "." + v.column);
        // Reopens the provider for every entry, so each check runs the default query again on the
        // same unchanged data.
        const auto rows = open(v.provider);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const QVariantMap &r) {
            return r.value(v.keyColumn).toInt() == v.keyValue;
        });
        // A missing key row ends the test, since the row is dereferenced below.
        ASSERT_NE(row, rows.end());
        // The column must be present even when null, so a null check cannot pass just because the
        // name is absent.
        ASSERT_TRUE(row->contains(v.column));
        // Values are compared as strings, so numeric and text results are checked the same way.
        if (v.expected.isValid())
            EXPECT_EQ(str(row->value(v.column).toString()), str(v.expected.toString()));
        else
            EXPECT_TRUE(row->value(v.column).isNull()) << str(row->value(v.column).toString());
    }
}
