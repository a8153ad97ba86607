// The table catalogue against a database built from its own DDL: every table and column
// exists with its type, widths and ranges are enforced naming the column, keys refuse
// duplicates where a value identifies a row and accept the repeats the system writes.

#include "schema/providers.h"
#include "schematestdb.h"
#include "server/storage/jettranslator.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using zq::FieldType;
using zq::schema::ColumnDef;
using zq::schema::Database;
using zq::schema::TableDef;
using zq::test::SchemaDb;

namespace
{

// Database::System picks the system catalogue; every other value picks the account tables.
const std::vector<TableDef> &tablesOf(Database db)
{
    return db == Database::System ? zq::schema::systemTables() : zq::schema::accountTables();
}

// Wraps the identifier in double quotes so that a table or column named like an SQL keyword still
// parses.
QString q(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// Inserts one row setting `column` to `value`; key columns get values derived from rowNo so
// that rows of different numbers never clash. Returns the engine's message, empty on success.
QString insertOne(SchemaDb &db, const TableDef &t, const ColumnDef &column, const QVariant &value, int rowNo)
{
    // The column under test comes first. Each other primary-key column gets a filler built from
    // rowNo: text keys get "k<rowNo>" and others get rowNo. For example, rowNo 2 with keys ID and
    // BH gives ID 2 and BH "k2".
    QStringList cols{q(column.name)};
    QVariantList params{value};
    for (const QString &k : t.primaryKey) {
        // If the tested column is itself a key, it keeps the given value. Two calls with the same
        // value may then clash on that key.
        if (k == column.name)
            continue;
        // The pointer is dereferenced without a check. The catalogue test confirms that every key
        // names a real column.
        const ColumnDef *kc = t.column(k);
        cols << q(k);
        params << (kc->type == FieldType::Text ? QVariant(QStringLiteral("k%1").arg(rowNo))
                                               : QVariant(rowNo));
    }
    // One placeholder for each bound value, including the tested column.
    QStringList marks;
    for (int i = 0; i < params.size(); ++i)
        marks << QStringLiteral("?");
    return db.failure(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(q(t.name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                      params);
}

} // namespace

TEST(SchemaCatalogue, NamesAreUniqueAndKeysNameRealColumns)
{
    // Both sets are shared across the two databases, so a table or index name must be unique in
    // both together, ignoring case.
    QSet<QString> tableNames;
    QSet<QString> indexNames;
    for (Database db : {Database::System, Database::Account}) {
        for (const TableDef &t : tablesOf(db)) {
            EXPECT_FALSE(tableNames.contains(t.name.toLower())) << "table twice: " << t.name.toStdString();
            tableNames.insert(t.name.toLower());
            // Looking the table up by its upper-cased name must return this very catalogue entry,
            // so lookup ignores case.
            EXPECT_EQ(zq::schema::findTable(db, t.name.toUpper()), &t) << t.name.toStdString();
            QSet<QString> cols;
            for (const ColumnDef &c : t.columns) {
                EXPECT_FALSE(cols.contains(c.name.toLower()))
                    << t.name.toStdString() << "." << c.name.toStdString();
                cols.insert(c.name.toLower());
                // Text columns need a positive width, and every other type must declare width 0.
                if (c.type == FieldType::Text)
                    EXPECT_GT(c.width, 0) << t.name.toStdString() << "." << c.name.toStdString();
                else
                    EXPECT_EQ(c.width, 0) << t.name.toStdString() << "." << c.name.toStdString();
                // Display columns (aDQMC, aGYSMC, ...) are computed by queries, never stored.
                EXPECT_FALSE(QRegularExpression(QStringLiteral("^a[A-Z]{2}")).match(c.name).hasMatch())
                    << t.name.toStdString() << "." << c.name.toStdString();
            }
            for (const QString &k : t.primaryKey)
                EXPECT_NE(t.column(k), nullptr) << t.name.toStdString() << " key " << k.toStdString();
            // Index columns must exist in the table. The generated index names are compared in
            // lower case across all tables.
            for (const auto &idx : t.indexes) {
                for (const QString &c : idx.columns)
                    EXPECT_NE(t.column(c), nullptr) << t.name.toStdString() << " index " << c.toStdString();
                const QString name = zq::schema::indexName(t, idx).toLower();
                EXPECT_FALSE(indexNames.contains(name)) << name.toStdString();
                indexNames.insert(name);
            }
        }
    }
    // Each lookup is confined to its own database. A system table is not found among account
    // tables, and the reverse also holds.
    EXPECT_EQ(zq::schema::findTable(Database::Account, QStringLiteral("Act_ZQSys")), nullptr);
    EXPECT_EQ(zq::schema::findTable(Database::System, QStringLiteral("KH")), nullptr);
    EXPECT_EQ(zq::schema::findTable(Database::Account, QStringLiteral("NoSuchTable")), nullptr);
}

TEST(SchemaCatalogue, JoinedDisplayNamesAreNotColumns)
{
    const std::pair<const char *, const char *> cases[] = {
        {"BM", "ParentName"},   {"Pub_ItemType", "ParentName"}, {"Pub_Project", "ParentName"},
        {"HP", "Tmp"},          {"AppUserGroup", "mc"},         {"Gz_GXu", "GzName"},
        {"Gz_JJGZ", "Gx_Name"}, {"Gz_JJGZ", "YG_Name"},         {"Gz_Month", "BMMC"},
        {"LSKDZB", "VIPName"},  {"SC_WtjgZB", "GYSMC"},
    };
    // Each pair names a table whose catalogue entry must lack that column. ASSERT_NE first makes
    // sure the table exists, so the check is not empty.
    for (const auto &[table, column] : cases) {
        const TableDef *t = zq::schema::findTable(Database::Account, QString::fromLatin1(table));
        ASSERT_NE(t, nullptr) << table;
        EXPECT_EQ(t->column(QString::fromLatin1(column)), nullptr) << table << "." << column;
    }
}

TEST(SchemaCatalogue, SpotChecksOfDeclaredColumns)
{
    struct Case {
        const char *table, *column;
        FieldType type;
        int width;
    };
    // Each case pins a type and width. refSL shows that one name can differ by table: it is
    // Text(20) in CGDD but Float in SC_ProduceOrder.
    const Case cases[] = {
        {"KH", "MC", FieldType::Text, 20},
        {"GYS", "BZ", FieldType::Text, 50},
        {"AppUser", "uPassword", FieldType::Text, 128},
        {"CGTHZB", "ManualBillNo", FieldType::Text, 50},
        {"FYKZZB", "JSR", FieldType::Text, 8},
        {"LSKDZB", "RQ", FieldType::DateTime, 0},
        {"CGSHZB", "SFKFSID", FieldType::SmallInt, 0},
        {"CGDD", "refSL", FieldType::Text, 20},
        {"XSSK", "RQ", FieldType::DateTime, 0},
        {"SC_ProduceOrder", "refSL", FieldType::Float, 0},
        {"Gz_GXu", "F_Dj", FieldType::Currency, 0},
        {"Gz_Month", "F03", FieldType::Float, 0},
        {"Gz_Month", "F04", FieldType::Integer, 0},
        {"TableColumns", "ID", FieldType::AutoInc, 0},
        {"Inv_Itemlist", "BillType", FieldType::Text, 20},
        {"YG", "YGIMAGE", FieldType::Binary, 0},
        {"CompanyInfo", "fTaxRate", FieldType::Currency, 0},
        {"zc_Project", "Name", FieldType::Text, 20},
    };
    // The table and column are asserted to exist before their type and width are compared.
    for (const Case &c : cases) {
        const TableDef *t = zq::schema::findTable(Database::Account, QString::fromLatin1(c.table));
        ASSERT_NE(t, nullptr) << c.table;
        const ColumnDef *col = t->column(QString::fromLatin1(c.column));
        ASSERT_NE(col, nullptr) << c.table << "." << c.column;
        EXPECT_EQ(col->type, c.type) << c.table << "." << c.column;
        EXPECT_EQ(col->width, c.width) << c.table << "." << c.column;
    }
    // Columns a table lacks by its own rule.
    const std::pair<const char *, const char *> absent[] = {
        {"CGDDZB", "JSR"}, {"CGDDZB", "BillType"}, {"QTKCBDZB", "S1"}, {"CGFK", "HPID"},
        {"FYKZ", "S1"},    {"CHTJ", "DJBH"},       {"GYS", "DQID"},    {"GYS", "XYED"},
    };
    // Each listed table must exist and must not declare the column.
    for (const auto &[table, column] : absent)
        EXPECT_EQ(zq::schema::findTable(Database::Account, QString::fromLatin1(table))
                      ->column(QString::fromLatin1(column)),
                  nullptr)
            << table << "." << column;
}

TEST(SchemaDdl, EveryTableAndColumnExistsWithItsType)
{
    for (Database db : {Database::System, Database::Account}) {
        // This database is built from the DDL alone, without seed rows.
        SchemaDb sdb(db);
        for (const TableDef &t : tablesOf(db)) {
            auto st = sdb.conn().prepare(QStringLiteral("SELECT name, type FROM pragma_table_xinfo(?)"));
            st.bind(0, t.name);
            size_t i = 0;
            while (st.step()) {
                ASSERT_LT(i, t.columns.size()) << t.name.toStdString() << " has an extra column";
                EXPECT_EQ(st.value(0).toString(), t.columns[i].name) << t.name.toStdString();
                // The declared SQLite type must be the one that sqliteType maps from the catalogue
                // type.
                EXPECT_EQ(st.value(1).toString(), zq::schema::sqliteType(t.columns[i].type))
                    << t.name.toStdString() << "." << t.columns[i].name.toStdString();
                ++i;
            }
            EXPECT_EQ(i, t.columns.size()) << t.name.toStdString();
            EXPECT_EQ(
                sdb.value(QStringLiteral("SELECT strict FROM pragma_table_list WHERE name = ?"), {t.name})
                    .toInt(),
                1)
                << t.name.toStdString() << " is not STRICT";
            // Each index's unique flag must match the catalogue. "unique" is quoted because it is
            // an SQL keyword.
            for (const auto &idx : t.indexes) {
                EXPECT_EQ(
                    sdb.value(QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?"),
                              {t.name, zq::schema::indexName(t, idx)})
                        .toInt(),
                    idx.unique ? 1 : 0)
                    << zq::schema::indexName(t, idx).toStdString();
            }
        }
    }
}

TEST(SchemaDdl, TextWidthsAreEnforcedNamingTheColumn)
{
    for (Database db : {Database::System, Database::Account}) {
        SchemaDb sdb(db);
        for (const TableDef &t : tablesOf(db)) {
            for (const ColumnDef &c : t.columns) {
                if (c.type != FieldType::Text)
                    continue;
                // Each column's two inserts run inside a transaction that is rolled back. Every
                // column is then tested from the state before begin.
                sdb.conn().begin();
                // Widths count characters, not bytes: a full-width Chinese text fits.
                EXPECT_EQ(insertOne(sdb, t, c, QString(c.width, QChar(0x5B57)), 1), QString())
                    << t.name.toStdString() << "." << c.name.toStdString();
                // The filler keys of rows 1 and 2 differ, so this failure comes from the width and
                // not from a duplicate key. For example, KH.MC with width 20 takes 20 wide
                // characters but refuses 21 'x's with "KH.MC: text longer than 20".
                const QString err = insertOne(sdb, t, c, QString(c.width + 1, QLatin1Char('x')), 2);
                EXPECT_TRUE(err.contains(
                    QStringLiteral("%1.%2: text longer than %3").arg(t.name, c.name).arg(c.width)))
                    << t.name.toStdString() << "." << c.name.toStdString() << ": " << err.toStdString();
                // The rollback undoes the accepted row, so the table holds no test row when the
                // next column is checked.
                sdb.conn().rollback();
            }
        }
    }
}

TEST(SchemaDdl, RangesAndShapesAreEnforcedNamingTheColumn)
{
    struct Case {
        FieldType type;
        QVariant good;
        QList<QVariant> bad;
        const char *what;
    };
    // The SmallInt bad values are the two integers just outside the 16-bit range. The Date bad
    // values are an unpadded month, month 13, the 30th of February, a date with a time, and an
    // empty string. The DateTime bad values include a bare date with month 13, because a valid
    // bare date is accepted (see the next test).
    const Case cases[] = {
        {FieldType::SmallInt, 32767, {32768, -32769}, "small integer out of range"},
        {FieldType::Boolean, 1, {-1, 2}, "yes/no must be 0 or 1"},
        {FieldType::Date,
         QStringLiteral("2008-02-29"),
         {QStringLiteral("2006-5-1"), QStringLiteral("2006-13-01"), QStringLiteral("2006-02-30"),
          QStringLiteral("2006-05-01 10:00:00"), QStringLiteral("")},
         "date must be YYYY-MM-DD"},
        {FieldType::DateTime,
         QStringLiteral("2006-05-31 23:59:59"),
         {QStringLiteral("2006-05-31T10:00:00"), QStringLiteral("31/05/2006 10:00:00"),
          QStringLiteral("2006-05-31 24:00:00"), QStringLiteral("2006-04-31 10:00:00"),
          QStringLiteral("2006-05-31 10:00"), QStringLiteral("2006-13-31")},
         "date-time must be YYYY-MM-DD HH:MM:SS"},
    };
    // One database serves every case. Each column's rows are rolled back before the next column is
    // tried.
    SchemaDb sdb(Database::Account);
    int checked = 0;
    for (const Case &k : cases) {
        for (const TableDef &t : zq::schema::accountTables()) {
            for (const ColumnDef &c : t.columns) {
                if (c.type != k.type)
                    continue;
                ++checked;
                sdb.conn().begin();
                EXPECT_EQ(insertOne(sdb, t, c, k.good, 1), QString())
                    << t.name.toStdString() << "." << c.name.toStdString();
                // Bad values start at row 2, so their key fillers differ from the good row and
                // from each other.
                int row = 2;
                for (const QVariant &bad : k.bad) {
                    const QString err = insertOne(sdb, t, c, bad, row++);
                    // The message must name the table and column and give the exact rule text for
                    // the type.
                    EXPECT_TRUE(
                        err.contains(QStringLiteral("%1.%2: %3").arg(t.name, c.name, QLatin1String(k.what))))
                        << t.name.toStdString() << "." << c.name.toStdString() << " = "
                        << bad.toString().toStdString() << ": " << err.toStdString();
                }
                sdb.conn().rollback();
            }
        }
    }
    // Requiring more than 100 columns guards against the loop passing without ever finding columns
    // of these types.
    EXPECT_GT(checked, 100);
}

TEST(SchemaDdl, DateTimeColumnsTakeAPlainDateAsMidnight)
{
    // Jet date literals without a time reach the database as plain dates.
    SchemaDb sdb(Database::Account);
    // The bare date must be accepted in a date-time column.
    EXPECT_EQ(sdb.failure(QStringLiteral("INSERT INTO Gz_MonthZb (ID, RQ) VALUES (1, '2006-05-01')")),
              QString());
    EXPECT_EQ(
        sdb.failure(QStringLiteral("INSERT INTO Gz_MonthZb (ID, RQ) VALUES (2, '2006-05-01 08:30:00')")),
        QString());
    // The text comparison counts both rows. The bare date equals the lower bound, and the date
    // with a time sorts below the next day.
    EXPECT_EQ(sdb.value(QStringLiteral(
                            "SELECT count(*) FROM Gz_MonthZb WHERE RQ >= '2006-05-01' AND RQ < '2006-05-02'"))
                  .toInt(),
              2);
}

TEST(SchemaDdl, KeysRefuseDuplicates)
{
    struct Case {
        Database db;
        const char *table;
        const char *columns;
        QVariantList first, second;
    };
    // A second insert must be refused even when a later listed column differs. For example,
    // AppUser {1,"A1"} then {1,"A2"} is refused on ID alone, and MaxBillNo refuses a repeated
    // TableName with a new MaxNo.
    const Case cases[] = {
        {Database::System, "Act_ZQSys", "AccountNo", {"001"}, {"001"}},
        {Database::Account, "AppUser", "ID,uCode", {1, "A1"}, {1, "A2"}},
        {Database::Account, "AppUser", "ID,uCode", {1, "SYS"}, {2, "sys"}}, // codes compare without case
        {Database::Account, "AppUserGroup", "gName", {"销售组"}, {"销售组"}},
        {Database::Account, "AppMenu", "mName", {"mnuKh"}, {"mnuKh"}},
        {Database::Account, "MaxBillNo", "TableName,MaxNo", {"CGSH200605", 2}, {"CGSH200605", 3}},
        {Database::Account, "KH", "ID,BH", {7, "K1"}, {7, "K2"}},
        {Database::Account, "CGSHZB", "ID,DJBH", {2006050001, "CS2006050001"}, {2006050001, "CS2006050001"}},
        {Database::Account, "Gz_MonthZb", "ID", {2006050001}, {2006050001}},
        {Database::Account, "HPKC", "HPID,CKID", {1, 1}, {1, 1}},
        {Database::Account, "HPSJ", "HPID,SJZLID", {1, 2}, {1, 2}},
        {Database::Account, "CYJSDW", "MC", {"台"}, {"台"}},
        {Database::Account, "AppSelect", "DATASET,FIELDNAME", {"Kh", "BH"}, {"Kh", "BH"}},
        {Database::Account, "Sys_FuncTree_erp", "FuncNodeNo", {"0101"}, {"0101"}},
        {Database::Account, "Sys_FuncItem", "ObjectType,FuncItemNo", {"Bill", "Insert"}, {"Bill", "Insert"}},
        {Database::Account,
         "Sys_GroupFuncRight",
         "CompanyCode,UserGroupNo,FuncNodeNo",
         {"ZQ", "g", "01"},
         {"ZQ", "g", "01"}},
        {Database::Account, "Pub_ItemType", "ItemType", {11}, {11}},
        {Database::Account, "Pub_Project", "ItemType", {11}, {11}},
        {Database::Account, "CompanyInfo", "fAccountID", {1}, {1}},
        {Database::Account, "TableColumns", "ID", {5}, {5}},
    };
    for (const Case &k : cases) {
        // Each case gets a new database, so only its own first row can clash.
        SchemaDb sdb(k.db);
        const QStringList cols = QString::fromLatin1(k.columns).split(QLatin1Char(','));
        // One placeholder per listed column, built with QStringList's count-and-value constructor.
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(QLatin1String(k.table), cols.join(QLatin1Char(',')),
                                     QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        EXPECT_EQ(sdb.failure(sql, k.first), QString()) << k.table;
        const QString err = sdb.failure(sql, k.second);
        // Either message counts, because a duplicate may hit a unique index or the primary key.
        EXPECT_TRUE(err.contains(QLatin1String("UNIQUE")) || err.contains(QLatin1String("PRIMARY KEY")))
            << k.table << " " << k.columns << ": " << err.toStdString();
    }
}

TEST(SchemaDdl, RepeatsTheSystemWritesAreAccepted)
{
    SchemaDb sdb(Database::Account);
    const char *statements[] = {
        // A document saved with renumbered lines: the change set updates one line at a time,
        // so two lines share a number for a moment.
        "INSERT INTO CGSH (ZBID, HH, HPID, SL) VALUES (1, 1, 5, 1), (1, 2, 6, 1), (1, 3, 7, 1)",
        "DELETE FROM CGSH WHERE ZBID = 1 AND HH = 1",
        "UPDATE CGSH SET HH = 2 WHERE ZBID = 1 AND HPID = 7", // 3 -> 2 while the old 2 still stands
        "UPDATE CGSH SET HH = 1 WHERE ZBID = 1 AND HPID = 6",
        // A transfer posts two ledger rows per line (out of one warehouse, into the other).
        "INSERT INTO Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, CKID) VALUES"
        " ('2006-05-01', 'CKDB', -1, 'DB2006050001', 5, 1, 3, 1), ('2006-05-01', 'CKDB', 1, 'DB2006050001', "
        "5, 1, 3, 2)",
        // Pay lines carried over from last month keep their numbers.
        "INSERT INTO Gz_Month (ZBID, YGID, HH) VALUES (1, 1, 1), (1, 2, 1)",
        // A new key in MaxBillNo: first number handed out, the row stores the next one.
        "INSERT INTO MaxBillNo (TableName, MaxNo) VALUES ('SC_ProduceOrder200605', 2)",
        // Permission rows with many item codes and a long object name.
        "INSERT INTO Sys_GroupFuncRight VALUES ('ZQ', 'g', '0706', 'mnuSC_SC_ProduceOrder',"
        " 'Insert,Delete,Auditing1,Auditing2,Auditing3,Auditing4,Auditing5,UnAudit,Print', '2006-05-01')",
        "INSERT INTO Gz_ItemConfig (F_Year, F_Month, F_Name, F_function, F_Gs) VALUES (2006, 5, 'F07', "
        "'应发工资',"
        " 'F01+F02+F03+F04+F05+F06')",
    };
    // The statements run one by one. The first failure is printed, and later statements still run.
    for (const char *s : statements)
        EXPECT_EQ(sdb.failure(QString::fromUtf8(s)), QString()) << s;
    // Only the renumbered lines remain, sorted in the subquery.
    EXPECT_EQ(sdb.value(QStringLiteral("SELECT group_concat(HH) FROM (SELECT HH FROM CGSH ORDER BY HH)"))
                  .toString(),
              QStringLiteral("1,2"));
    // Warehouse 2 has only the inbound row: Flag 1 times SL 3 gives 3.
    EXPECT_EQ(sdb.value(QStringLiteral("SELECT sum(Flag * SL) FROM Inv_Itemlist WHERE HPID = 5 AND CKID = 2"))
                  .toInt(),
              3);
}

TEST(SchemaDdl, AutonumberAssignsIds)
{
    SchemaDb sdb(Database::Account);
    // Neither insert gives an ID, so the autonumber column supplies them. On an empty table they
    // become 1 and 2.
    sdb.conn().exec(QStringLiteral(
        "INSERT INTO TableColumns (TableName, ColumnName, IsShow, Width) VALUES ('mnuCgsh', 'BH', 1, 80)"));
    sdb.conn().exec(QStringLiteral(
        "INSERT INTO TableColumns (TableName, ColumnName, IsShow, Width) VALUES ('mnuCgsh', 'PM', 0, 120)"));
    EXPECT_EQ(sdb.value(QStringLiteral("SELECT group_concat(ID) FROM TableColumns")).toString(),
              QStringLiteral("1,2"));
}

// Every default query of the providers runs against this schema and returns every field the
// provider declares: the two catalogues must agree.
TEST(SchemaDdl, ProviderDefaultQueriesOpenWithTheirDeclaredFields)
{
    // The account catalogue's queries run against a seeded database, and the system catalogue's
    // queries against an empty one.
    SchemaDb account(Database::Account, SchemaDb::Seeded);
    SchemaDb system(Database::System);
    QStringList problems;
    int opened = 0;
    for (const auto &p : zq::schema::providers()) {
        // Only Main-module providers that have a default query are checked.
        if (p.module != zq::schema::Module::Main || p.defaultSql.trimmed().isEmpty())
            continue;
        SchemaDb &db = p.connection == zq::schema::Connection::System ? system : account;
        try {
            // The provider SQL is translated before it is prepared. A thrown std::exception is
            // caught below and recorded, so every provider is still tried and all problems are
            // reported together.
            auto st = db.conn().prepare(zq::storage::translateJet(p.defaultSql));
            QSet<QString> names;
            // Result column names are lower-cased, so declared fields match regardless of case.
            for (int i = 0; i < st.columnCount(); ++i)
                names.insert(st.columnName(i).toLower());
            for (const auto &f : p.fields) {
                if (!names.contains(f.name.toLower()))
                    problems << QStringLiteral("%1: field %2 missing").arg(p.name, f.name);
            }
            ++opened;
        } catch (const std::exception &e) {
            problems << QStringLiteral("%1: %2").arg(p.name, QString::fromUtf8(e.what()));
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // Requiring more than 100 opened queries guards against filters that skip nearly every
    // provider.
    EXPECT_GT(opened, 100);
}

// A provider's written fields have the type and width of the table column they are written
// to; otherwise values converted by the provider's types would not fit the column.
TEST(SchemaCatalogue, ProviderFieldsMatchTheirTableColumns)
{
    // This captures the first identifier after "from", allowing opening brackets and whitespace in
    // between. For example, "SELECT * FROM (KH ..." gives KH. Only the first FROM in the query
    // counts.
    static const QRegularExpression firstTable(QStringLiteral("from\\s+[(\\s]*([A-Za-z_0-9]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Field names of a lowercase 'a' followed by a capital are skipped below.
    static const QRegularExpression displayName(QStringLiteral("^a[A-Z]"));
    QStringList problems;
    int compared = 0;
    for (const auto &p : zq::schema::providers()) {
        if (p.module != zq::schema::Module::Main || p.fields.empty())
            continue;
        const auto m = firstTable.match(p.defaultSql);
        // Providers whose query has no FROM clause are not compared.
        if (!m.hasMatch())
            continue;
        const Database db =
            p.connection == zq::schema::Connection::System ? Database::System : Database::Account;
        const TableDef *t = zq::schema::findTable(db, m.captured(1));
        // A table name that is not in the catalogue is reported and the provider is skipped.
        if (!t) {
            problems << QStringLiteral("%1: no table %2").arg(p.name, m.captured(1));
            continue;
        }
        for (const auto &f : p.fields) {
            if (f.role == zq::UpdateRole::Display || displayName.match(f.name).hasMatch())
                continue; // looked-up and decoded columns (the pickers mark them identity)
            const ColumnDef *c = t->column(f.name);
            if (!c) {
                problems << QStringLiteral("%1: %2 is not a column of %3").arg(p.name, f.name, t->name);
            } else if (c->type != f.type || c->width != f.size) {
                problems << QStringLiteral("%1.%2: %3(%4) but column %5(%6)")
                                .arg(p.name, f.name, zq::fieldTypeName(f.type))
                                .arg(f.size)
                                .arg(zq::fieldTypeName(c->type))
                                .arg(c->width);
            }
            // This also counts fields that have no column, so the threshold below measures fields
            // examined rather than fields that matched.
            ++compared;
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // Requiring more than 500 fields guards against the filters skipping most providers.
    EXPECT_GT(compared, 500);
}
