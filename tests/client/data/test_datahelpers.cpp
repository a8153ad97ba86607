/*
 * Checks the client data helpers against a live server session, logging in as SYS at the start of
 * each test and holding the returned session for the test's length. The tests cover bill numbers
 * counted in MaxBillNo, ID allocation for rows being inserted, single-value queries and what they
 * return when no row comes back, SQL run without messages, and the pool of temporary datasets.
 * They also cover copying a query row into fields, reference checks before a delete, stock sums
 * over Inv_Itemlist, and filling option lists and combos. Several helpers are called with no
 * session argument, so the logged-in session must exist first.
 */
#include "client/data/datahelpers.h"
#include "client/data/sessioninfo.h"
#include "client/data/texthelpers.h"
#include "client/support/sessionfixture.h"
#include "platform/widgets/messageservice.h"

#include <QComboBox>
#include <QRegularExpression>

using namespace zq::session;

using zq::dataset::ClientDataSet;
using zq::widgets::messages;

class DataHelpersTest : public ServerSessionTest
{
};

TEST_F(DataHelpersTest, BillNumbersCountPerKeyAndMonth)
{
    auto data = login("SYS");
    struct Step {
        const char *prefix, *date, *counter, *expected;
    };
    // Each number is prefix, four-digit year, two-digit month and a four-digit sequence, as in CS
    // + 2031 + 05 + 0001; the sequence restarts for each counter key and month, not for each
    // prefix.
    const Step steps[] = {
        {"CS", "2031-05-12", "CGSH", "CS2031050001"}, // first of the month
        {"CS", "2031-05-30", "CGSH", "CS2031050002"},
        {"CT", "2031-05-30", "CGTH", "CT2031050001"}, // another key
        {"CS", "2031-06-01", "CGSH", "CS2031060001"}, // next month
        {"CS", "2032-01-03", "CGSH", "CS2032010001"}, // January of the next year
        {"LS", "2031-05-02", "LL", "LS2031050001"},   // two prefixes share one counter
        {"LW", "2031-05-02", "LL", "LW2031050002"},
    };
    for (const auto &s : steps)
        EXPECT_EQ(NextBillNo(s.prefix, s.date, s.counter), QString::fromUtf8(s.expected)) << s.expected;
    // The counter row is named key + year + month and holds the next number to hand out: after two
    // CS numbers in that month it reads 3.
    EXPECT_EQ(QueryValue("select MaxNo from MaxBillNo where TableName = 'CGSH203105'").toLongLong(), 3);
    // BillNoToId keeps the digits after the prefix, so the third CS number, CS2031050003, becomes
    // 2031050003.
    EXPECT_EQ(BillNoToId(NextBillNo("CS", "2031-05-12", "CGSH")), 2031050003LL);

    // A counter row holding 0 hands out 0001 and stores 2.
    ASSERT_TRUE(RunSql("INSERT into MaxBillNo(TableName,MaxNo) VALUES ('QTSR203107', 0)"));
    EXPECT_EQ(NextBillNo("SR", "2031-07-09", "QTSR"), "SR2031070001");
    EXPECT_EQ(QueryValue("select MaxNo from MaxBillNo where TableName = 'QTSR203107'").toLongLong(), 2);
}

TEST_F(DataHelpersTest, NextIdFillsTheInsertedRowOnly)
{
    auto data = login("SYS");
    const qint64 maxId = QueryValue("select max(ID) from DQ").toLongLong();
    ClientDataSet &dq = data->ds("Dq");
    dq.open();
    // NextId acts only on a row being inserted; in browse state the current row's ID is left
    // alone.
    NextId("DQ", dq); // browsing: nothing happens
    EXPECT_NE(dq.fieldByName("ID").asInteger(), maxId + 1);
    dq.append();
    NextId("DQ", dq);
    const qint64 first = dq.fieldByName("ID").asInteger();
    EXPECT_GT(first, maxId);
    dq.cancel();
    // A second allocation never repeats the first, even though it was not saved.
    dq.append();
    NextId("DQ", dq);
    EXPECT_GT(dq.fieldByName("ID").asInteger(), first);
    dq.cancel();
    dq.close();
}

TEST_F(DataHelpersTest, QueryValueAnswersByColumnKindWhenThereIsNoRow)
{
    auto data = login("SYS");
    // With no row the answer follows the column's type: 0 for counts and integer columns, an empty
    // QString for text, and null for the date column RQ.
    EXPECT_EQ(QueryValue("select count(*) from DQ where ID < 0").toLongLong(), 0);
    const QVariant text = QueryValue("select MC from DQ where ID < 0");
    EXPECT_EQ(text.typeId(), QMetaType::QString);
    EXPECT_EQ(text.toString(), QString());
    const QVariant number = QueryValue("select ID from DQ where ID < 0");
    EXPECT_TRUE(number.isValid() && !number.isNull());
    EXPECT_EQ(number.toLongLong(), 0);
    EXPECT_TRUE(QueryValue("select RQ from CGSHZB where ID < 0").isNull());
    EXPECT_EQ(QueryValue("select MC from DQ where ID = 2").toString(), "华东");
    EXPECT_TRUE(HasRows("select * from DQ where ID = 2"));
    EXPECT_FALSE(HasRows("select * from DQ where ID = -2"));
    // A bad query throws, whereas RunSql below returns false.
    EXPECT_THROW(QueryValue("select nonsense from nowhere"), std::exception);
}

TEST_F(DataHelpersTest, RunSqlReportsFailureSilently)
{
    auto data = login("SYS");
    EXPECT_FALSE(RunSql("update NoSuchTable set X = 1"));
    // A failed RunSql shows no message.
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(RunSql("update DQ set MC = MC where ID = 1"));
    // Text goes in quoted: an apostrophe is data, not SQL.
    ASSERT_TRUE(RunSql("insert into DQ (ID, MC) values (901, " + QuotedStr("O'Hara") + ")"));
    EXPECT_EQ(QueryValue("select MC from DQ where ID = 901").toString(), "O'Hara");
    EXPECT_TRUE(RunSql("delete from DQ where ID = 901"));
}

TEST_F(DataHelpersTest, PoolHandsOutClosedDataSetsAndGrowsToTheNestingDepth)
{
    auto data = login("SYS");
    // Acquiring while a is still open has to hand out a different dataset, named with the TMP
    // prefix.
    const int before = data->poolSize();
    ClientDataSet &a = AcquireTempDataSet();
    a.setCommandText("select * from DQ");
    a.open();
    ClientDataSet &b = AcquireTempDataSet();
    EXPECT_NE(&a, &b);
    EXPECT_TRUE(b.name().startsWith("TMP"));
    b.setCommandText("select * from CK");
    b.open();
    // A helper called while two pooled queries are open takes a third and closes it again.
    EXPECT_EQ(QueryValue("select count(*) from BM").toLongLong() > 0, true);
    const int nested = data->poolSize();
    EXPECT_GE(nested, before + 2);
    a.close();
    // Once a is closed it is the first free dataset again.
    EXPECT_EQ(&AcquireTempDataSet(), &a);
    b.close();
    for (int i = 0; i < 5; ++i)
        QueryValue("select count(*) from DQ");
    // Later helper calls reuse closed datasets, so the pool stays at its deepest nesting.
    EXPECT_EQ(data->poolSize(), nested);
}

TEST_F(DataHelpersTest, QueryIntoFieldsCopiesTheFirstRowOrClears)
{
    auto data = login("SYS");
    ClientDataSet target;
    target.addField("A", zq::FieldType::Text, 20);
    target.addField("B", zq::FieldType::Integer);
    target.addField("C", zq::FieldType::Date);
    target.open();
    target.append();
    target.fieldByName("C").setAsDate(QDate(2006, 1, 1));
    // The ';'-separated names receive the query's columns in order: MC into A and ID into B.
    EXPECT_TRUE(QueryIntoFields("select MC, ID from DQ where ID = 3", target, "A;B", true));
    EXPECT_EQ(target.fieldByName("A").asString(), "华南");
    EXPECT_EQ(target.fieldByName("B").asInteger(), 3);
    target.post();
    // With no row and true as the last argument, text is cleared to "" and integers to 0 (not
    // null), date fields are left alone, and the row is put into edit state even though it had
    // been posted.
    EXPECT_FALSE(QueryIntoFields("select MC, ID, ID from DQ where ID < 0", target, "A;B;C", true));
    EXPECT_TRUE(target.isEditing());
    EXPECT_EQ(target.fieldByName("A").asString(), "");
    EXPECT_FALSE(target.fieldByName("B").isNull());
    EXPECT_EQ(target.fieldByName("B").asInteger(), 0);
    EXPECT_EQ(target.fieldByName("C").asDate(), QDate(2006, 1, 1)); // other kinds untouched
    target.cancel();
    EXPECT_FALSE(QueryIntoFields("select MC from DQ where ID < 0", target, "A", false));
    // With false nothing is cleared, so A keeps the posted value that cancel restored.
    EXPECT_EQ(target.fieldByName("A").asString(), "华南");
}

TEST_F(DataHelpersTest, CheckReferencedWarnsAndRefusesDeletion)
{
    auto data = login("SYS");
    // Department 7 is the warehouses' department.
    EXPECT_TRUE(CheckReferenced("dept", 7));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().last().title, "资料删除失败");
    EXPECT_EQ(messages().last().text, "部门可能被【仓库，员工，用户组】引用,不能删除！");
    EXPECT_EQ(messages().last().kind, zq::widgets::MessageKind::Warning);
    messages().clearShown();
    // The sales group's gMemo holds the text 4.
    EXPECT_TRUE(CheckReferenced("DEPT", 4));
    EXPECT_TRUE(CheckReferenced("yhz", QString::fromUtf8("销售组")));
    EXPECT_EQ(messages().last().text, "用户组被【用户管理】引用,不能删除！");
    messages().clearShown();
    // Unreferenced values return false and show nothing.
    EXPECT_FALSE(CheckReferenced("HP", 999999));
    EXPECT_FALSE(CheckReferenced("YHZ", "无人组"));
    EXPECT_TRUE(messages().shown().isEmpty());
}

TEST_F(DataHelpersTest, StockQuantityAddsSignedLedgerRowsUpToTheDay)
{
    auto data = login("SYS");
    // Item 777 in warehouse 2 gets +10, then −4 (Flag −1 marks an outgoing row), then +100 on
    // three successive days; warehouse 1 gets +50.
    const char *rows[] = {
        "insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, CKID) values (#2030-03-01#, 'CS', "
        "1, 'T1', 777, 1, 10, 2)",
        "insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, CKID) values (#2030-03-05#, 'XS', "
        "-1, 'T2', 777, 1, 4, 2)",
        "insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, CKID) values (#2030-03-09#, 'CS', "
        "1, 'T3', 777, 1, 100, 2)",
        "insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, CKID) values (#2030-03-01#, 'CS', "
        "1, 'T4', 777, 1, 50, 1)",
    };
    for (const char *r : rows)
        ASSERT_TRUE(RunSql(r)) << r;
    // Rows up to and including the day are summed as SL × Flag: before the first row 0, on the
    // second row's day 10 − 4 = 6, on the third 106; warehouse 1 sees only its own 50.
    EXPECT_DOUBLE_EQ(StockQuantity(777, "2030-02-28", 2), 0);
    EXPECT_DOUBLE_EQ(StockQuantity(777, "2030-03-05", 2), 6);
    EXPECT_DOUBLE_EQ(StockQuantity(777, "2030-03-09", 2), 106);
    EXPECT_DOUBLE_EQ(StockQuantity(777, "2030-12-31", 1), 50);
    ClientDataSet &tmp = data->Tmp();
    // A dataset passed in is used for the query and closed afterwards.
    EXPECT_DOUBLE_EQ(StockQuantity(777, "2030-03-06", 2, &tmp), 6);
    EXPECT_FALSE(tmp.isActive());
    // Text that does not parse as a date throws ConversionError.
    EXPECT_THROW(StockQuantity(777, "not a date", 2), ConversionError);
    RunSql("delete from Inv_Itemlist where HPID = 777");
}

TEST_F(DataHelpersTest, ServerDateAndProjectOptions)
{
    auto data = login("SYS");
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$").match(ServerDate()).hasMatch())
        << ServerDate().toStdString();
    QStringList units{"已有"};
    // FillProjectOptions appends, keeping entries already in the list.
    FillProjectOptions(units, "计量单位");
    EXPECT_EQ(units.first(), "已有");
    EXPECT_TRUE(units.contains("千克"));
    QComboBox dw;
    dw.setObjectName("DW");
    // The combo's objectName DW decides which list is loaded; a combo that already has more than
    // one item is left unchanged.
    FillCodeCombo(&dw);
    EXPECT_GT(dw.count(), 5);
    const int filled = dw.count();
    FillCodeCombo(&dw); // more than one item: left alone
    EXPECT_EQ(dw.count(), filled);
    QStringList list{"old"};
    // FillListFromSql replaces the list: "old" is gone, the first entry is the lowest ID's MC, and
    // the size equals DQ's row count.
    FillListFromSql(list, "select MC from DQ order by ID", data->Tmpf());
    EXPECT_EQ(list.first(), "本地");
    EXPECT_EQ(list.size(), QueryValue("select count(*) from DQ").toInt());
    // An unknown type name gives an empty string.
    EXPECT_EQ(LookupItemTypeCode("没有这个类型"), QString());
    EXPECT_EQ(LookupItemTypeCode("钢材"), "11");
}
