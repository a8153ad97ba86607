// The rows a new account database starts with, and the demo company's data.

#include "schema/documentkinds.h"
#include "schema/windowregistry.h"
#include "schematestdb.h"

#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using zq::schema::Database;
using zq::test::SchemaDb;

namespace
{

// Runs a query with its bound parameters and gathers the first column of each result row as text,
// in the order the statement returns them. Other columns are ignored, and an empty result gives an
// empty list. Tests use it to compare whole lists of rows as plain strings.
QStringList column(SchemaDb &db, const QString &sql, const QVariantList &params = {})
{
    auto st = db.conn().prepare(sql);
    st.bindAll(params);
    QStringList out;
    while (st.step())
        out << st.value(0).toString();
    return out;
}

} // namespace

TEST(AccountSeeds, AdministratorInGroupOfDepartment)
{
    SchemaDb db(Database::Account, SchemaDb::Seeded);
    // The two inner joins return a row only when the SYS user's group exists and that group's
    // department exists in BM. A broken link therefore fails the first step, not a later check.
    auto st = db.conn().prepare(QStringLiteral(
        "SELECT U.ID, U.uPassword, G.gName, G.gMemo, G.bmid, B.MC FROM AppUser U"
        " JOIN AppUserGroup G ON U.gName = G.gName JOIN BM B ON G.bmid = B.ID WHERE U.uCode = 'SYS'"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0).toInt(), 1);
    // An empty string is expected here, not NULL.
    EXPECT_EQ(st.value(1).toString(), QString()); // legacy plain empty password
    // This is a separate check because a NULL value also turns into QString() through toString.
    // The equality above alone would not tell an empty password from a missing one.
    EXPECT_FALSE(st.isNull(1));
    // The memo text must equal the department ID as text. For example, bmid 3 needs gMemo "3".
    EXPECT_EQ(st.value(3).toString(), st.value(4).toString()); // gMemo = department number as text
    EXPECT_FALSE(st.value(5).toString().isEmpty());
    // A second step that finds no row proves there is exactly one user with code SYS.
    EXPECT_FALSE(st.step());
}

TEST(AccountSeeds, OneCompanyInfoRow)
{
    SchemaDb db(Database::Account, SchemaDb::Seeded);
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM CompanyInfo")).toInt(), 1);
    auto st = db.conn().prepare(QStringLiteral("SELECT fAccountID, fAuditNum, fExcelPageSetup, fCompanyName, "
                                               "fIsOrderKC, fIsAutoAlarm FROM CompanyInfo"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0).toInt(), 1);
    EXPECT_EQ(st.value(1).toInt(), 1);
    // The page setup is compared as the literal comma-separated string. A change in spacing or
    // number format fails.
    EXPECT_EQ(st.value(2).toString(), QStringLiteral("1.5,1.5,1,1,0.5,0.5"));
    EXPECT_FALSE(st.value(3).toString().isEmpty());
    // Both switches start off, stored as 0.
    EXPECT_EQ(st.value(4).toInt(), 0);
    EXPECT_EQ(st.value(5).toInt(), 0);
}

TEST(AccountSeeds, AppMenuFollowsTheMenuRegistry)
{
    SchemaDb db(Database::Account, SchemaDb::Seeded);
    auto st = db.conn().prepare(
        QStringLiteral("SELECT mName, mCaption, mLevel, mIsParent FROM AppMenu ORDER BY mIndex"));
    // AppMenu rows ordered by mIndex are walked in step with the registry entries by position.
    const auto &menu = zq::schema::menuEntries();
    size_t i = 0;
    while (st.step()) {
        // This stops before indexing past the registry when the table has more rows. The check
        // after the loop catches a table with fewer rows.
        ASSERT_LT(i, menu.size());
        EXPECT_EQ(st.value(0).toString(), menu[i].name);
        EXPECT_EQ(st.value(1).toString(), menu[i].caption);
        EXPECT_EQ(st.value(2).toInt(), menu[i].level);
        // The registry's bool is stored as the integer 1 or 0.
        EXPECT_EQ(st.value(3).toInt(), menu[i].isParent ? 1 : 0);
        ++i;
    }
    EXPECT_EQ(i, menu.size());
}

TEST(AccountSeeds, FunctionTreeHasALeafPerCheckedMenuItemInMenuOrder)
{
    SchemaDb db(Database::Account, SchemaDb::Seeded);
    // Both trees hold the same rows.
    const QString rows = QStringLiteral(
        "SELECT FuncNodeNo||'|'||FuncNodeName||'|'||PrevNodeNo||'|'||ObjectType||'|'||ObjectName"
        " FROM %1 ORDER BY FuncNodeNo");
    // Each row joins its five columns with '|', so a whole tree compares as one list of strings.
    // Both tables must match row for row in FuncNodeNo order.
    const QStringList erp = column(db, rows.arg(QLatin1String("Sys_FuncTree_erp")));
    EXPECT_EQ(erp, column(db, rows.arg(QLatin1String("Sys_FuncTree"))));
    ASSERT_FALSE(erp.isEmpty());

    // Every "mnu" entry of the menu is a node, in menu order, with the entry's object type.
    QStringList expected;
    // The expected list has one "name|objectType" per registry entry whose name starts with "mnu",
    // in registry order. Parent entries get an empty object type, so a parent gives "name|" and a
    // leaf gives "name|" plus its type.
    for (const auto &e : zq::schema::menuEntries()) {
        if (e.name.startsWith(QLatin1String("mnu")))
            expected << e.name + QLatin1Char('|') + (e.isParent ? QString() : e.objectType);
    }
    QStringList actual;
    for (const QString &r : erp) {
        // Split fields: 0 is FuncNodeNo, 1 is the name, 2 is PrevNodeNo, 3 is ObjectType and 4 is
        // ObjectName.
        const QStringList f = r.split(QLatin1Char('|'));
        // Only rows whose object name is a registry menu entry are kept. Permission-object nodes
        // that are not menu entries do not disturb the comparison.
        if (f[4].startsWith(QLatin1String("mnu")) && zq::schema::findMenuEntry(f[4]))
            actual << f[4] + QLatin1Char('|') + f[3];
    }
    // List equality checks both membership and order. The tree's FuncNodeNo order must therefore
    // follow registry order.
    EXPECT_EQ(actual, expected);

    // Parents exist and come before their children; names are as the menu shows them.
    QSet<QString> seen;
    // Rows come in FuncNodeNo order, and a node joins seen only after its own check. A parent must
    // therefore sort before its child, and an empty PrevNodeNo marks a root.
    for (const QString &r : erp) {
        const QStringList f = r.split(QLatin1Char('|'));
        if (!f[2].isEmpty()) {
            EXPECT_TRUE(seen.contains(f[2])) << r.toStdString();
        }
        // A node name may not contain '&' or have whitespace at either end.
        EXPECT_FALSE(f[1].contains(QLatin1Char('&'))) << r.toStdString();
        EXPECT_EQ(f[1], f[1].trimmed());
        seen.insert(f[0]);
    }
    // Every document kind's permission object has exactly one node, also where it is not the
    // name of a menu entry (sales out "mnuXskd", production order, other stock change).
    QSet<QString> objects{QStringLiteral("N3")};
    for (const zq::schema::DocumentKind &k : zq::schema::documentKinds())
        if (!k.permissionObject.isEmpty())
            objects.insert(k.permissionObject);
    // The document kinds must supply mnuQtkcbd, so the loop below covers it.
    EXPECT_TRUE(objects.contains(QStringLiteral("mnuQtkcbd")));
    // Each object must have exactly one 'Bill' node. Zero means it is missing, and two means a
    // duplicate.
    for (const QString &object : objects)
        EXPECT_EQ(
            db.value(
                  QStringLiteral(
                      "SELECT count(*) FROM Sys_FuncTree_erp WHERE ObjectName = ? AND ObjectType = 'Bill'"),
                  {object})
                .toInt(),
            1)
            << object.toStdString();
    // Every object type of the tree has function items.
    EXPECT_EQ(
        db.value(QStringLiteral(
                     "SELECT count(*) FROM Sys_FuncTree_erp t WHERE ObjectType <> ''"
                     " AND NOT EXISTS (SELECT 1 FROM Sys_FuncItem i WHERE i.ObjectType = t.ObjectType)"))
            .toInt(),
        0);
}

TEST(AccountSeeds, DocumentItemsGrantEveryRightByTheSubstringRules)
{
    SchemaDb db(Database::Account, SchemaDb::Seeded);
    // These are the 'Bill' item codes in IndexNo order. Their comma-joined form is later compared
    // with a stored permission row, so both the separator and the order matter.
    const QStringList codes = column(
        db, QStringLiteral("SELECT FuncItemNo FROM Sys_FuncItem WHERE ObjectType = 'Bill' ORDER BY IndexNo"));
    const QString all = codes.join(QLatin1Char(','));
    // Each right must appear as a substring of the joined list. For example, "Auditing" is
    // satisfied by "Auditing1".
    for (const char *right : {"Insert", "Delete", "Auditing", "UnAudit", "Print"})
        EXPECT_TRUE(all.contains(QLatin1String(right))) << right;
    QStringList levels;
    // The last character of each audit code is its level, so "Auditing1" gives "1". The list must
    // be exactly {"1"}, which means only level 1 is seeded.
    for (const QString &c : codes) {
        if (c.contains(QLatin1String("Auditing")))
            levels << c.right(1);
    }
    EXPECT_EQ(levels, QStringList{QStringLiteral("1")});
    // The settings window owns the rows of levels 2..n (IndexNo "04…") and deletes them freely.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM Sys_FuncItem WHERE IndexNo LIKE '04%'")).toInt(),
              0);

    // The administrator group holds every node; its document nodes carry all the codes.
    EXPECT_EQ(
        db.value(QStringLiteral("SELECT count(*) FROM Sys_FuncTree_erp WHERE ObjectName <> ''")).toInt(),
        db.value(QStringLiteral("SELECT count(*) FROM Sys_GroupFuncRight WHERE CompanyCode = 'ZQ'"
                                " AND UserGroupNo = (SELECT gName FROM AppUser WHERE uCode = 'SYS')"))
            .toInt());
    // The mnuCgsh row's FuncItems must equal the joined codes exactly, so it holds every Bill code
    // in IndexNo order.
    EXPECT_EQ(
        db.value(QStringLiteral("SELECT FuncItems FROM Sys_GroupFuncRight WHERE ObjectName = 'mnuCgsh'"))
            .toString(),
        all);
    // The earliest RightDate must be a bare year-month-day with fixed digit counts. The anchors
    // reject any time part after it.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"))
            .match(db.value(QStringLiteral("SELECT min(RightDate) FROM Sys_GroupFuncRight")).toString())
            .hasMatch());
}

TEST(AccountSeeds, OptionCategoriesWithOptionsAndUniqueNames)
{
    SchemaDb db(Database::Account, SchemaDb::Seeded);
    // Each category is looked up by name. The names are UTF-8 literals, converted with fromUtf8
    // before binding.
    for (const char *category : {"计量单位", "民族", "学历", "职务", "技术职称", "聘用形式", "录用来源",
                                 "专业", "学历类别", "政治面貌"}) {
        // A category sits under a group at the top, and has options below it.
        const QString sql =
            QStringLiteral("SELECT count(*) FROM Pub_Project C JOIN Pub_Project G ON C.ParentCode = "
                           "G.ItemType AND G.ParentCode = 0"
                           " JOIN Pub_Project O ON O.ParentCode = C.ItemType WHERE C.TypeName = ?");
        // The join gives one row per option under the named category, and only when the category's
        // parent is a top-level group (ParentCode 0). A category with no such parent counts 0.
        EXPECT_GE(db.value(sql, {QString::fromUtf8(category)}).toInt(), 3) << category;
    }
    // count(*) minus count(DISTINCT) is the number of repeated names. A NULL TypeName also makes
    // it non-zero, because count(DISTINCT) skips NULLs.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) - count(DISTINCT TypeName) FROM Pub_Project")).toInt(),
              0);
}

TEST(AccountSeeds, PayItemsAndFixedLists)
{
    SchemaDb db(Database::Account, SchemaDb::Seeded);
    QStringList expected;
    // Zero-padded to two digits: 7 becomes "F07". Ordered by HH, the items must be exactly F01 to
    // F20.
    for (int i = 1; i <= 20; ++i)
        expected << QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(column(db, QStringLiteral("SELECT F_Name FROM Gz_Item ORDER BY HH")), expected);
    // Formulas keep to the form the payroll window accepts.
    for (const QString &f : column(db, QStringLiteral("SELECT F_Gs FROM Gz_Item WHERE F_Gs <> ''")))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(F\\d\\d|[0-9.]+|[-+*/() ])+$")).match(f).hasMatch())
            << f.toStdString();
    // Each listed Pid needs at least one zc_Project row.
    for (int pid : {9991, 9992, 9993, 9995, 9996, 9998, 9999})
        EXPECT_GT(db.value(QStringLiteral("SELECT count(*) FROM zc_Project WHERE Pid = ?"), {pid}).toInt(), 0)
            << pid;
    // At least one ExportCompTable row must have this Type and ZQSystem pair.
    EXPECT_GT(db.value(QStringLiteral(
                           "SELECT count(*) FROM ExportCompTable WHERE Type = 'hp' AND ZQSystem = 'vtx'"))
                  .toInt(),
              0);
}

TEST(DemoAccount, RealisticAndConsistent)
{
    SchemaDb db(Database::Account, SchemaDb::Demo);
    // These are minimum row counts for each table of the demo data.
    const std::pair<const char *, int> atLeast[] = {
        {"DQ", 3},     {"KH", 5},           {"GYS", 5}, {"BM", 5},   {"YG", 10},
        {"CK", 2},     {"Pub_ItemType", 5}, {"HP", 30}, {"ZH", 2},   {"SFKFS", 2},
        {"SRZCLB", 4}, {"QTKCBDLX", 2},     {"CJ", 2},  {"HPLB", 3}, {"HPSJ", 10},
    };
    // Table names cannot be bound parameters, so they are spliced into the SQL text from this
    // literal list.
    for (const auto &[table, n] : atLeast)
        EXPECT_GE(db.value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt(), n)
            << table;
    EXPECT_EQ(db.value(QStringLiteral("SELECT fCompanyName FROM CompanyInfo")).toString(),
              zq::schema::demoCompanyName());
    // Both kinds of account and of income/expense category exist.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(DISTINCT YHL) FROM ZH")).toInt(), 2);
    // Exactly two distinct values must exist, one for each kind.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(DISTINCT SRL) FROM SRZCLB")).toInt(), 2);

    // Each query counts the rows that break a rule, so every one must return 0. The failing SQL is
    // printed with the error.
    const char *orphans[] = {
        "SELECT count(*) FROM KH WHERE DQID NOT IN (SELECT ID FROM DQ)",
        "SELECT count(*) FROM YG WHERE BMID NOT IN (SELECT ID FROM BM) OR YGLBID NOT IN (SELECT ID FROM "
        "YGLB)",
        "SELECT count(*) FROM BM WHERE ParentCode <> 0 AND ParentCode NOT IN (SELECT ID FROM BM)",
        "SELECT count(*) FROM CK WHERE F1 NOT IN (SELECT ID FROM BM)",
        "SELECT count(*) FROM HP WHERE HPLBID NOT IN (SELECT ID FROM HPLB) OR HPLBID NOT IN (SELECT ItemType "
        "FROM Pub_ItemType)",
        "SELECT count(*) FROM HP WHERE HPHSFFID NOT IN (SELECT ID FROM HPHSFF)",
        "SELECT count(*) FROM Pub_ItemType WHERE ParentCode <> 0 AND ParentCode NOT IN (SELECT ItemType FROM "
        "Pub_ItemType)",
        "SELECT count(*) FROM SFKFS WHERE ZHID NOT IN (SELECT ID FROM ZH)",
        "SELECT count(*) FROM HPSJ WHERE HPID NOT IN (SELECT ID FROM HP) OR SJZLID NOT IN (SELECT ID FROM "
        "SJZL)",
        "SELECT count(*) FROM AppUser WHERE gName NOT IN (SELECT gName FROM AppUserGroup)",
        "SELECT count(*) FROM AppUserGroup WHERE bmid NOT IN (SELECT ID FROM BM) OR gMemo <> CAST(bmid AS "
        "TEXT)",
        "SELECT count(*) FROM Sys_GroupFuncRight WHERE FuncNodeNo NOT IN (SELECT FuncNodeNo FROM "
        "Sys_FuncTree_erp)",
        // IDs follow the one-more-than-the-largest rule: positive and unique.
        "SELECT count(*) FROM (SELECT ID FROM KH WHERE ID <= 0 UNION ALL SELECT ID FROM HP WHERE ID <= 0"
        " UNION ALL SELECT ID FROM YG WHERE ID <= 0)",
        "SELECT count(*) - count(DISTINCT BH) FROM HP",
        "SELECT count(*) - count(DISTINCT BH) FROM KH",
        "SELECT count(*) - count(DISTINCT BH) FROM GYS",
        "SELECT count(*) - count(DISTINCT BH) FROM YG",
    };
    // fromUtf8 matches the encoding of the literals above.
    for (const char *sql : orphans)
        EXPECT_EQ(db.value(QString::fromUtf8(sql)).toInt(), 0) << sql;
}

// Enough reference data for every list: a few hundred items in a three-level category tree
// with opening stock, partners in every area, a department tree, staff with real photos.
TEST(DemoAccount, ListsHaveRealisticSizes)
{
    SchemaDb db(Database::Account, SchemaDb::Demo);
    // These are size thresholds. The three-level query counts items whose category's parent is not
    // top-level, so the category is at least three deep. The HPKC query counts stock rows whose
    // opening quantity is positive and whose current quantity equals it.
    const std::pair<const char *, int> atLeast[] = {
        {"SELECT count(*) FROM HP", 200},
        {"SELECT count(*) FROM Pub_ItemType", 20},
        {"SELECT count(*) FROM KH", 30},
        {"SELECT count(*) FROM GYS", 20},
        {"SELECT count(*) FROM DQ", 8},
        {"SELECT count(*) FROM YG", 30},
        {"SELECT count(*) FROM BM", 15},
        {"SELECT count(*) FROM CK", 5},
        {"SELECT count(*) FROM yg_pict", 8},
        {"SELECT count(DISTINCT DQID) FROM KH", 8},
        // Categories three levels deep that hold items.
        {"SELECT count(*) FROM HP WHERE HPLBID IN (SELECT C.ItemType FROM Pub_ItemType C JOIN Pub_ItemType P"
         " ON C.ParentCode = P.ItemType WHERE P.ParentCode <> 0)",
         50},
        {"SELECT count(*) FROM HPKC WHERE QCS > 0 AND JCS = QCS", 100},
        {"SELECT count(*) FROM BM B JOIN BM P ON B.ParentCode = P.ID WHERE P.ParentCode <> 0", 2},
    };
    for (const auto &[sql, n] : atLeast)
        EXPECT_GE(db.value(QString::fromUtf8(sql)).toInt(), n) << sql;
    // Each query must count 0. Items with no HPKC rows drop out of the inner join in the
    // opening-amount rule and go unchecked. As an example of that rule, 10 units at a cost of 2.5
    // need QCJE within 0.01 of 25.
    const char *none[] = {
        "SELECT count(*) FROM HPKC WHERE HPID NOT IN (SELECT ID FROM HP) OR CKID NOT IN (SELECT ID FROM CK)",
        "SELECT count(*) FROM yg_pict WHERE YGID NOT IN (SELECT ID FROM YG) OR Ext <> '.png'",
        "SELECT count(*) FROM HP WHERE DW NOT IN (SELECT MC FROM CYJSDW)",
        // The opening amount is the opening quantity at the cost price.
        "SELECT count(*) FROM HP H JOIN (SELECT HPID, sum(QCS) AS Q FROM HPKC GROUP BY HPID) K ON K.HPID = "
        "H.ID"
        " WHERE abs(H.QCJE - K.Q * H.JQJ) > 0.01",
        "SELECT count(*) FROM HP WHERE S1 IS NOT NULL AND length(S1) > 5",
        "SELECT count(*) - count(DISTINCT MC) FROM KH",
        "SELECT count(*) - count(DISTINCT MC) FROM GYS",
        "SELECT count(*) - count(DISTINCT PM || '|' || GG) FROM HP",
        // HR events belong to employees, by code and ID.
        "SELECT count(*) FROM Rs_PX WHERE F_EmpCode NOT IN (SELECT BH FROM YG) OR F_empID NOT IN (SELECT ID "
        "FROM YG)",
        "SELECT count(*) FROM Rs_JC WHERE F_code NOT IN (SELECT BH FROM YG) OR F_empID NOT IN (SELECT ID "
        "FROM YG)",
        "SELECT count(*) FROM Rs_DD WHERE F_code NOT IN (SELECT BH FROM YG) OR F_empID NOT IN (SELECT ID "
        "FROM YG)",
        "SELECT count(*) FROM Rs_KH WHERE F_code NOT IN (SELECT BH FROM YG) OR F_empID NOT IN (SELECT ID "
        "FROM YG)",
    };
    // Any non-zero count fails and prints its SQL.
    for (const char *sql : none)
        EXPECT_EQ(db.value(QString::fromUtf8(sql)).toInt(), 0) << sql;
    // The photos are pictures Qt reads, of a portrait's size.
    for (int id = 1; id <= 3; ++id) {
        // IDs 1 to 3 must exist. A missing row gives an empty byte array, which fails to load.
        const QByteArray png =
            db.value(QStringLiteral("SELECT pict FROM yg_pict WHERE ID = ?"), {id}).toByteArray();
        QImage image;
        // The format is forced to PNG, so the bytes must be PNG data.
        ASSERT_TRUE(image.loadFromData(png, "PNG")) << id;
        // Each photo must be exactly 144 by 180 pixels.
        EXPECT_EQ(image.size(), QSize(144, 180));
        // A pixel near the centre must differ from a corner pixel, so a single-colour image fails.
        EXPECT_NE(image.pixel(72, 80), image.pixel(4, 4)) << "a face on a ground";
    }
}
