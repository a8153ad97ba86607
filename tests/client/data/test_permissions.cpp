/*
 * Checks TSystemFunctionRight in four areas. It turns a comma-separated function-item string into
 * grant flags and audit levels, and walks a department table into the IDs or quoted names of a
 * subtree. It also builds the SQL texts for a department scope and reads the six page margins.
 * Most cases use a fresh object; one test applies items twice to show which values survive the
 * second call.
 */
#include "client/data/systemfunctionright.h"

#include <gtest/gtest.h>

using namespace zq::session;

TEST(FunctionRights, FuncItemsGrantBySubstring)
{
    struct Case {
        const char *items;
        bool insert, del, audit, unaudit, print;
        QStringList levels;
    };
    // Grants are found by substring. An audit level is the single character after "Auditing", so
    // "Auditing10" records level "0", not "10".
    const Case cases[] = {
        {"Insert,Delete,Auditing1,Auditing2,UnAudit,Print", true, true, true, true, true, {"1", "2"}},
        {"Insert,Print", true, false, false, false, true, {}},
        {"", false, false, false, false, false, {}},
        {"Auditing3", false, false, true, false, false, {"3"}},
        {"Auditing10", false, false, true, false, false, {"0"}}, // a tenth level reads as level "0"
    };
    for (const auto &c : cases) {
        TSystemFunctionRight r;
        r.ApplyFuncItems(QString::fromUtf8(c.items));
        EXPECT_EQ(r.CanInsert, c.insert) << c.items;
        EXPECT_EQ(r.CanDelete, c.del) << c.items;
        EXPECT_EQ(r.CanAudit, c.audit) << c.items;
        EXPECT_EQ(r.CanUnAudit, c.unaudit) << c.items;
        EXPECT_EQ(r.CanPrint, c.print) << c.items;
        EXPECT_EQ(r.AuditLevels, c.levels) << c.items;
    }
}

TEST(FunctionRights, AuditLevelsKeepTheirValueWhenNoAuditIsGranted)
{
    TSystemFunctionRight r;
    // The second call grants no audit level, so CanAudit becomes false. AuditLevels keeps the "1"
    // and "2" from the first call.
    r.ApplyFuncItems(QStringLiteral("Insert,Auditing1,Auditing2"));
    r.ApplyFuncItems(QStringLiteral("Insert,Print"));
    EXPECT_FALSE(r.CanAudit);
    EXPECT_EQ(r.AuditLevels, QStringList({"1", "2"}));
}

TEST(FunctionRights, CanAuditLevelFollowsTheGrantedLevels)
{
    TSystemFunctionRight r;
    r.ApplyFuncItems(QStringLiteral("Insert,Delete,Auditing1,Auditing2,UnAudit,Print"));
    // CanAuditLevel also sets CanAudit and AuditAllowed. Level 2 is granted, so both become true;
    // level 3 is not, so both become false.
    EXPECT_TRUE(r.CanAuditLevel(QStringLiteral("XS01"), 2));
    EXPECT_TRUE(r.CanAudit);
    EXPECT_TRUE(r.AuditAllowed);
    EXPECT_FALSE(r.CanAuditLevel(QStringLiteral("XS01"), 3));
    EXPECT_FALSE(r.CanAudit);
    EXPECT_FALSE(r.AuditAllowed);
    // The administrator in any case.
    EXPECT_TRUE(r.CanAuditLevel(QStringLiteral("sYs"), 9));
    EXPECT_TRUE(r.CanAudit);

    TSystemFunctionRight tenth;
    tenth.ApplyFuncItems(QStringLiteral("Auditing10"));
    // Level 10 is refused because the stored level is "0".
    EXPECT_FALSE(tenth.CanAuditLevel(QStringLiteral("XS01"), 10));
}

TEST(DepartmentScope, SubtreeWalkTerminatesOnCyclesAndMissingParents)
{
    // Each row is ID, parent ID and name. The orphan, the two-row cycle, the self-parent and the
    // row under the cycle show that the walk ends on bad parent links.
    const std::vector<DepartmentRow> rows = {
        {"1", "0", "总经办"},   {"3", "0", "采购部"},   {"7", "3", "采购一科"},
        {"9", "7", "采购一组"}, {"11", "42", "孤儿部"}, // parent deleted
        {"12", "13", "甲"},     {"13", "12", "乙"},     // two departments naming each other
        {"14", "14", "自指"},                           // its own parent
        {"15", "12", "丙"},                             // below the cycle
        {"16", "", "无上级"},
    };
    struct Case {
        const char *root;
        const char *column;
        QStringList expected;
    };
    // The column argument, case ignored, chooses the output: "id" gives IDs and "mc" gives names
    // quoted for SQL. A root that is not itself a row still collects the rows that name it as
    // parent. The cycle 12→13 with child 15 yields each member once. An empty or unknown root
    // gives an empty list.
    const Case cases[] = {
        {"3", "id", {"3", "7", "9"}},
        {"7", "ID", {"7", "9"}},
        {"3", "mc", {"'采购部'", "'采购一科'", "'采购一组'"}},
        {"42", "id", {"11"}},             // a missing root still has the rows that name it
        {"12", "id", {"12", "13", "15"}}, // cycle: members found, walk ends
        {"99", "id", {}},
        {"", "id", {}},
        {"14", "id", {"14"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TSystemFunctionRight::CollectSubtree(QString::fromUtf8(c.root), QString::fromUtf8(c.column),
                                                       rows),
                  c.expected)
            << c.root;
}

TEST(DepartmentScope, NamesAreQuotedForInLists)
{
    // A quote inside a name is doubled, so the quoted names can go straight into an IN list.
    const std::vector<DepartmentRow> rows = {{"4", "0", "销售部"}, {"5", "4", "O'Neil 组"}};
    EXPECT_EQ(TSystemFunctionRight::CollectSubtree("4", "MC", rows),
              QStringList({"'销售部'", "'O''Neil 组'"}));
}

TEST(DepartmentScope, EmptyScopeSeesNothingButStaysValidSql)
{
    TSystemFunctionRight r;
    // Before any scope is set, the department-name query is unrestricted.
    EXPECT_EQ(r.ScopeDepartmentNames(), QStringLiteral(" select mc from bm ")); // no scope applied
    // An empty scope becomes the ID list -1, which matches no row yet keeps every IN clause valid
    // SQL.
    r.SetDepartmentScope(QString());
    EXPECT_EQ(r.DeptIds, "-1");
    EXPECT_EQ(r.CkSql, "select * from CK where F1 in (-1)");
    EXPECT_EQ(r.CkFrom, "(select * from CK where F1 in (-1)) C");
    EXPECT_EQ(r.YgSql, "select XM from YG where bmid in(-1) order by XM");
    EXPECT_TRUE(r.BmSql.endsWith("where C.ID in (-1)"));
    // A list of IDs is placed as given into each statement's IN clause, here (3,7,9).
    r.SetDepartmentScope(QStringLiteral("3,7,9"));
    EXPECT_EQ(r.CkSql, "select * from CK where F1 in (3,7,9)");
    EXPECT_EQ(r.BmFrom, "( SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID "
                        "where C.ID in (3,7,9)) C");
}

TEST(CompanySettings, PageSetupNeedsSixMargins)
{
    struct Case {
        const char *list;
        double expected[6];
    };
    // Six numbers replace the margins in order. Fewer than six, or any entry that is not a number,
    // keeps the defaults 1.5, 1.5, 1, 1, 0.5, 0.5. A seventh entry is ignored.
    const Case cases[] = {
        {"2,2.5,1.2,1.3,0.6,0.7", {2, 2.5, 1.2, 1.3, 0.6, 0.7}},
        {"2,2.5,1.2,1.3,0.6", {1.5, 1.5, 1, 1, 0.5, 0.5}}, // five entries: defaults
        {"", {1.5, 1.5, 1, 1, 0.5, 0.5}},
        {"a,b,c,d,e,f", {1.5, 1.5, 1, 1, 0.5, 0.5}}, // not numbers: defaults kept
        {"1,1,1,1,1,1,9", {1, 1, 1, 1, 1, 1}},
    };
    for (const auto &c : cases) {
        TSystemFunctionRight r;
        r.ApplyPageSetup(QString::fromUtf8(c.list));
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(r.PageMargins[i], c.expected[i]) << c.list << " #" << i;
    }
}
