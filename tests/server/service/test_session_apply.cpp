// Change sets, statements and atomic batches.
#include "test_session_fixture.h"

#include <QFileInfo>

namespace zq::test
{
namespace
{

using Kind = wire::RowChange::Kind;

// Builds one RowChange by moving the two maps in. The tests pass empty old values for inserts and
// empty new values for deletes; modifies carry both, with the old values used to locate the row.
wire::RowChange change(Kind kind, QVariantMap oldValues, QVariantMap newValues)
{
    wire::RowChange rc;
    rc.kind = kind;
    rc.oldValues = std::move(oldValues);
    rc.newValues = std::move(newValues);
    return rc;
}

// Seeds rows that every ApplyTest case can rely on, then logs in one session, m_s, that the cases
// share. HP gets one item. CGSH gets two lines of order 10 (HH 1 and 2), both pointing at HP row
// 1. DQ gets three regions, the second with a NULL name.
class ApplyTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        auto c = db();
        c->exec(QStringLiteral("INSERT INTO HP (ID, BH, PM) VALUES (1, 'H1', '螺丝')"));
        c->exec(QStringLiteral(
            "INSERT INTO CGSH (ZBID, HH, HPID, SL, DJ) VALUES (10, 1, 1, 2, 3), (10, 2, 1, 5, 1)"));
        // Row 2's NULL MC is what ConflictCarriesTheCurrentServerRow uses to show that a null old
        // value still locates its row.
        c->exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, '华东'), (2, NULL), (3, '西南')"));
        m_s = loggedIn();
    }
    // Runs a scalar query through a fresh db() connection. The refused-value checks rely on it
    // giving a null QVariant when no row matches.
    QVariant value(const QString &sql) { return db()->scalar(sql); }
    std::unique_ptr<service::Session> m_s;
};

TEST_F(ApplyTest, JoinWritesTheFirstTableOnly)
{
    // The select joins CGSH with HP and adds HP columns under a-prefixed aliases. CGSH is named
    // first, so it is the table the change set may write.
    m_s->open(Module::Main, QStringLiteral("pCgsh"),
              QStringLiteral("select D.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG "
                             "from (CGSH D inner join HP H on D.HPID=H.ID) where D.ZBID = 10"),
              {}, -1);
    // The modify locates line HH 1 of order 10 and also carries the alias aPM in both maps. The
    // insert carries aPM as well. Neither may reach HP.
    const wire::ApplyResult r =
        m_s->apply(Module::Main, QStringLiteral("pCgsh"),
                   {change(Kind::Modify, {{"ZBID", 10}, {"HH", 1}, {"aPM", QStringLiteral("螺丝")}},
                           {{"SL", 4}, {"aPM", QStringLiteral("改了")}}),
                    change(Kind::Insert, {},
                           {{"ZBID", 10}, {"HH", 3}, {"HPID", 1}, {"SL", 1}, {"aPM", QStringLiteral("x")}})},
                   -1);
    EXPECT_EQ(r.errorCount, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT SL FROM CGSH WHERE ZBID = 10 AND HH = 1")).toDouble(), 4.0);
    // Two seeded lines plus the inserted HH 3 make 3.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM CGSH")).toInt(), 3);
    // HP keeps its original name even though aPM was changed in the modify.
    EXPECT_EQ(value(QStringLiteral("SELECT PM FROM HP WHERE ID = 1")).toString(), QStringLiteral("螺丝"));
    // The generated statements are logged.
    EXPECT_TRUE(m_log.text().startsWith(QStringLiteral("INSERT INTO \"CGSH\"")));
}

// A field name the provider does not have (a typo, say) fails that row with the name in its
// error and writes nothing of it; the other rows of the change set apply.
TEST_F(ApplyTest, UnknownFieldFailsItsRowNamingTheField)
{
    // openText has three states. Null means apply without any open. An empty string opens the
    // declared provider with no command text, as the other tests pass {}. Any other text opens a
    // scratch provider with that text.
    struct Case {
        const char *name;
        const char *provider;
        const char *openText; // opened first when not null
    };
    const Case cases[] = {
        {"declared provider, opened", "pDq", ""},
        {"declared provider, never opened", "pDq", nullptr},
        {"scratch provider, opened", "pTmp", "select ID, MC from DQ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the fixture state before each case, so every case starts with only the three
        // seeded DQ rows and row 1's original name.
        db()->exec(QStringLiteral("DELETE FROM DQ WHERE ID >= 10"));
        db()->exec(QStringLiteral("UPDATE DQ SET MC = '华东' WHERE ID = 1"));
        // A new session per case, so the never-opened case cannot benefit from an earlier case's
        // open.
        auto s = loggedIn();
        if (c.openText)
            s->open(Module::Main, QString::fromLatin1(c.provider), QString::fromLatin1(c.openText), {}, -1);
        // The first three changes each have one unknown name. MCC is in the insert's new values,
        // BeiZhu in the modify's new values (next to Mc, which differs from MC only by case), and
        // MCX in the modify's old values. The fourth insert is valid and must still apply.
        const wire::ApplyResult r =
            s->apply(Module::Main, QString::fromLatin1(c.provider),
                     {change(Kind::Insert, {},
                             {{"ID", 10}, {"MC", QStringLiteral("华中")}, {"MCC", QStringLiteral("错")}}),
                      change(Kind::Modify, {{"ID", 1}, {"MC", QStringLiteral("华东")}},
                             {{"Mc", QStringLiteral("东")}, {"BeiZhu", QStringLiteral("x")}}),
                      change(Kind::Modify, {{"ID", 1}, {"MCX", 1}}, {{"MC", QStringLiteral("东")}}),
                      change(Kind::Insert, {}, {{"ID", 11}, {"MC", QStringLiteral("华南")}})},
                     -1);
        // ASSERT rather than EXPECT because the loop below indexes errors 0 to 2.
        ASSERT_EQ(r.errorCount, 3);
        const char *names[] = {"MCC", "BeiZhu", "MCX"};
        for (int i = 0; i < 3; ++i) {
            // Errors come in change-set order, and each index is the change's position in the set.
            EXPECT_EQ(r.errors.at(i).index, i);
            // Each message must name its own unknown field, so the error is tied to the right row.
            EXPECT_TRUE(r.errors.at(i).message.contains(QString::fromLatin1(names[i])))
                << r.errors.at(i).message.toStdString();
            EXPECT_TRUE(r.errors.at(i).message.contains(QStringLiteral("没有字段")))
                << r.errors.at(i).message.toStdString();
        }
        // group_concat over IDs of 10 and above gives "11". The insert of ID 10 left nothing
        // behind, and ID 11 applied.
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(ID) FROM DQ WHERE ID >= 10")).toString(),
                  QStringLiteral("11"));
        // Row 1 keeps its name. The valid Mc part of the second change is not written once BeiZhu
        // fails that row, and the third change fails on MCX before writing.
        EXPECT_EQ(value(QStringLiteral("SELECT MC FROM DQ WHERE ID = 1")).toString(), QStringLiteral("华东"));
    }
}

// Every kind of value the wire carries into every storage class of a column: stored as the
// rule says (a number in a text column as its text) or refused naming the field (text in a
// number column, bytes outside a binary column, a fraction in an integer column).
TEST_F(ApplyTest, ValueKindsIntoColumnTypes)
{
    // STRICT makes SQLite itself enforce each column's type. The loop below then shows what the
    // session converts and what it refuses before reaching the engine.
    db()->exec(
        QStringLiteral("CREATE TABLE TT (ID INTEGER PRIMARY KEY, I INTEGER, R REAL, T TEXT, B BLOB) STRICT"));
    const char *columns[] = {"I", "R", "T", "B"};
    // A named null pointer, so the case table reads "refused" where no value may be stored.
    const char *refused = nullptr;
    struct Case {
        const char *name;
        QVariant value;
        const char *stored[4]; // typeof:quote per column I, R, T, B; nullptr = refused
    };
    const Case cases[] = {
        {"null", QVariant(), {"null:NULL", "null:NULL", "null:NULL", "null:NULL"}},
        {"true", true, {"integer:1", "real:1.0", "text:'1'", refused}},
        {"false", false, {"integer:0", "real:0.0", "text:'0'", refused}},
        {"integer", qint64(1001), {"integer:1001", "real:1001.0", "text:'1001'", refused}},
        {"whole double", 2.0, {"integer:2", "real:2.0", "text:'2.0'", refused}},
        {"fraction", 2.5, {refused, "real:2.5", "text:'2.5'", refused}},
        {"numeric text", QStringLiteral("42"), {refused, refused, "text:'42'", refused}},
        {"text", QStringLiteral("abc"), {refused, refused, "text:'abc'", refused}},
        {"date text", QStringLiteral("2006-03-08"), {refused, refused, "text:'2006-03-08'", refused}},
        {"bytes", QByteArray("\x01\x02", 2), {refused, refused, refused, "blob:X'0102'"}},
        {"array", QVariantList{1, 2}, {refused, refused, refused, refused}},
    };
    // One scratch open serves all 44 inserts: 11 cases times 4 columns.
    m_s->open(Module::Main, QStringLiteral("pTmp"), QStringLiteral("select * from TT"), {}, -1);
    int id = 0;
    for (const Case &c : cases) {
        for (int col = 0; col < 4; ++col) {
            SCOPED_TRACE(std::string(c.name) + " into " + columns[col]);
            const QString column = QString::fromLatin1(columns[col]);
            // Each insert gets its own ID, from 1 to 44, so every stored value is read back from a
            // row of its own.
            ++id;
            const wire::ApplyResult r =
                m_s->apply(Module::Main, QStringLiteral("pTmp"),
                           {change(Kind::Insert, {}, {{QStringLiteral("ID"), id}, {column, c.value}})}, -1);
            // Joins the storage class and the quoted value, for example "real:2.5". This yields
            // null when the insert left no row.
            const QVariant stored =
                value(QStringLiteral("SELECT typeof(%1) || ':' || quote(%1) FROM TT WHERE ID = %2")
                          .arg(column)
                          .arg(id));
            // A refusal must be the row's only error and must name the column. The null read shows
            // the whole row, ID included, was not inserted.
            if (c.stored[col] == refused) {
                ASSERT_EQ(r.errorCount, 1);
                EXPECT_TRUE(r.errors.at(0).message.contains(QStringLiteral("字段 ") + column))
                    << r.errors.at(0).message.toStdString();
                EXPECT_TRUE(stored.isNull())
                    << "stored although refused: " << stored.toString().toStdString();
            } else {
                // The first error message is printed only when there is one, so a failure shows
                // why the value was rejected.
                EXPECT_EQ(r.errorCount, 0)
                    << (r.errors.isEmpty() ? std::string() : r.errors.at(0).message.toStdString());
                EXPECT_EQ(stored.toString(), QString::fromLatin1(c.stored[col]));
            }
        }
    }

    // The same rule on a table of the system, and on a change of an existing row.
    m_s->open(Module::Main, QStringLiteral("pDq"), {}, {}, -1);
    // Both checks now run on a declared provider. The modify puts the number 1001 into DQ's text
    // column MC and must be stored as text. The insert passes the key as the text "7" and must be
    // refused.
    const wire::ApplyResult r =
        m_s->apply(Module::Main, QStringLiteral("pDq"),
                   {change(Kind::Modify, {{"ID", 1}, {"MC", QStringLiteral("华东")}}, {{"MC", 1001}}),
                    change(Kind::Insert, {}, {{"ID", QStringLiteral("7")}, {"MC", QStringLiteral("七")}})},
                   -1);
    ASSERT_EQ(r.errorCount, 1);
    // Index 1 is the insert, the second change of the set.
    EXPECT_EQ(r.errors.at(0).index, 1);
    EXPECT_TRUE(r.errors.at(0).message.contains(QStringLiteral("字段 ID")))
        << r.errors.at(0).message.toStdString();
    // typeof(MC) concatenated with MC gives "text1001", confirming the number was stored as text
    // and not as an integer.
    EXPECT_EQ(value(QStringLiteral("SELECT typeof(MC) || MC FROM DQ WHERE ID = 1")).toString(),
              QStringLiteral("text1001"));
    // The refused insert left no row 7.
    EXPECT_TRUE(value(QStringLiteral("SELECT ID FROM DQ WHERE ID = 7")).isNull());
}

// In this join the selected D.MC comes from DQ but shares its name with KH's own MC column. The
// change set's MC value must therefore go to neither table.
TEST_F(ApplyTest, JoinedColumnWithTheTargetsNameIsNotWrittenThere)
{
    // KH row 1 points at region 1 and has its own name, so both MC columns hold known values to
    // compare against.
    db()->exec(QStringLiteral("INSERT INTO KH (ID, BH, MC, DQID) VALUES (1, 'K1', '客户', 1)"));
    m_s->open(Module::Main, QStringLiteral("pTmp"),
              QStringLiteral("select K.ID, K.BH, D.MC from KH K inner join DQ D on K.DQID = D.ID"), {}, -1);
    const wire::ApplyResult r =
        m_s->apply(Module::Main, QStringLiteral("pTmp"),
                   {change(Kind::Modify, {{"ID", 1}, {"BH", "K1"}, {"MC", QStringLiteral("华东")}},
                           {{"BH", "K2"}, {"MC", QStringLiteral("不写")}})},
                   -1);
    // The unwritable MC is skipped silently rather than failing the row.
    EXPECT_EQ(r.errorCount, 0);
    // BH is updated to K2 while KH.MC keeps its seeded value.
    EXPECT_EQ(value(QStringLiteral("SELECT BH || MC FROM KH WHERE ID = 1")).toString(),
              QStringLiteral("K2客户"));
    // DQ row 1 is untouched as well.
    EXPECT_EQ(value(QStringLiteral("SELECT MC FROM DQ WHERE ID = 1")).toString(), QStringLiteral("华东"));
}

// Three changes on the declared DQ provider. A valid modify of row 1, a modify of a row 99 that
// does not exist, and a delete of row 3.
TEST_F(ApplyTest, RowChangedByAnotherUserIsThatRowsErrorOthersApply)
{
    m_s->open(Module::Main, QStringLiteral("pDq"), {}, {}, -1);
    const wire::ApplyResult r = m_s->apply(
        Module::Main, QStringLiteral("pDq"),
        {change(Kind::Modify, {{"ID", 1}, {"MC", QStringLiteral("华东")}}, {{"MC", QStringLiteral("东部")}}),
         change(Kind::Modify, {{"ID", 99}, {"MC", QStringLiteral("gone")}}, {{"MC", QStringLiteral("x")}}),
         change(Kind::Delete, {{"ID", 3}, {"MC", QStringLiteral("西南")}}, {})},
        -1);
    // Only the change whose row cannot be found is an error.
    ASSERT_EQ(r.errorCount, 1);
    EXPECT_EQ(r.errors.at(0).index, 1);
    EXPECT_TRUE(r.errors.at(0).message.contains(QStringLiteral("记录已被其他用户修改或删除")));
    // current is empty because the server has no row 99 to send back.
    EXPECT_TRUE(r.errors.at(0).current.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT MC FROM DQ WHERE ID = 1")).toString(), QStringLiteral("东部"));
    // The delete after the failing change still applied. With -1 as the last argument, processing
    // goes on past errors.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM DQ WHERE ID = 3")).toInt(), 0);
}

TEST_F(ApplyTest, ConflictCarriesTheCurrentServerRow)
{
    // Scratch providers put every column in the WHERE: a changed name is a conflict.
    m_s->open(Module::Main, QStringLiteral("pTmp"), QStringLiteral("select * from DQ"), {}, -1);
    // Changes row 1 through a separate connection after the open, so the client's old name no
    // longer matches the server.
    db()->exec(QStringLiteral("UPDATE DQ SET MC = '被改' WHERE ID = 1"));
    const wire::ApplyResult r = m_s->apply(
        Module::Main, QStringLiteral("pTmp"),
        {change(Kind::Modify, {{"ID", 1}, {"MC", QStringLiteral("华东")}}, {{"MC", QStringLiteral("mine")}}),
         change(Kind::Modify, {{"ID", 2}, {"MC", QVariant()}}, {{"MC", QStringLiteral("was null")}})},
        -1);
    // Only row 1 conflicts. Row 2's old value is null and the server's MC is null, so that modify
    // locates its row and applies.
    ASSERT_EQ(r.errorCount, 1);
    EXPECT_EQ(r.errors.at(0).index, 0);
    // The error carries the row as it now is on the server, so the client can show the other
    // user's value.
    EXPECT_EQ(r.errors.at(0).current.value(QStringLiteral("MC")).toString(), QStringLiteral("被改"));
    // The conflicting modify wrote nothing.
    EXPECT_EQ(value(QStringLiteral("SELECT MC FROM DQ WHERE ID = 1")).toString(), QStringLiteral("被改"));
    EXPECT_EQ(value(QStringLiteral("SELECT MC FROM DQ WHERE ID = 2")).toString(), QStringLiteral("was null"));
}

// The last argument of apply is the number of row errors allowed. With 0, row 1 updates, row 98 is
// missing, and that one error exceeds the limit. Processing stops at 1 error and row 1's update is
// undone. With 2, rows 98 and 99 fail, the 2 errors do not exceed the limit, and row 1 keeps "A".
TEST_F(ApplyTest, MaxErrorsExceededUndoesTheWholeChangeSet)
{
    m_s->open(Module::Main, QStringLiteral("pDq"), {}, {}, -1);
    // Each change's old values hold only the key. That is enough for the declared provider to
    // locate row 1.
    const wire::ChangeSet changes = {
        change(Kind::Modify, {{"ID", 1}}, {{"MC", QStringLiteral("A")}}),
        change(Kind::Modify, {{"ID", 98}}, {{"MC", QStringLiteral("B")}}),
        change(Kind::Modify, {{"ID", 99}}, {{"MC", QStringLiteral("C")}}),
    };
    wire::ApplyResult r = m_s->apply(Module::Main, QStringLiteral("pDq"), changes, 0);
    EXPECT_EQ(r.errorCount, 1); // stopped after the first error
    EXPECT_EQ(value(QStringLiteral("SELECT MC FROM DQ WHERE ID = 1")).toString(), QStringLiteral("华东"));
    // The same set is applied again after the rollback. Row 1 still has its original name, and its
    // old values hold only the key.
    r = m_s->apply(Module::Main, QStringLiteral("pDq"), changes, 2);
    EXPECT_EQ(r.errorCount, 2);
    EXPECT_EQ(value(QStringLiteral("SELECT MC FROM DQ WHERE ID = 1")).toString(), QStringLiteral("A"));
}

// The server remembers a table's columns between change sets; a column added since (an
// upgraded account set) must be written, not dropped as unknown to the table.
TEST_F(ApplyTest, ColumnAddedSinceTheLastChangeSetIsWritten)
{
    const QString select = QStringLiteral("select * from DQ");
    m_s->open(Module::Main, QStringLiteral("pTmp"), select, {}, -1);
    // This first apply makes the server see DQ's columns before the ALTER below, so the second
    // session meets the remembered column list.
    EXPECT_EQ(m_s->apply(Module::Main, QStringLiteral("pTmp"),
                         {change(Kind::Insert, {}, {{"ID", 7}, {"MC", QStringLiteral("华北")}})}, 0)
                  .errorCount,
              0);
    // Adds the column through a direct connection, outside the session, after the columns were
    // remembered.
    db()->exec(QStringLiteral("ALTER TABLE DQ ADD COLUMN Note TEXT"));
    // A new session in the same thread (the remembered columns are per thread and file).
    auto other = loggedIn();
    // The second session opens the same select, which now returns Note as well.
    other->open(Module::Main, QStringLiteral("pTmp"), select, {}, -1);
    // The insert carries Note. It must be written rather than refused or dropped for being missing
    // from the remembered list.
    const wire::ApplyResult r =
        other->apply(Module::Main, QStringLiteral("pTmp"),
                     {change(Kind::Insert, {},
                             {{"ID", 8}, {"MC", QStringLiteral("东北")}, {"Note", QStringLiteral("新")}})},
                     0);
    EXPECT_EQ(r.errorCount, 0) << (r.errors.isEmpty() ? std::string()
                                                      : r.errors.first().message.toStdString());
    EXPECT_EQ(value(QStringLiteral("SELECT Note FROM DQ WHERE ID = 8")).toString(), QStringLiteral("新"));
}

TEST_F(ApplyTest, EngineErrorIsThatRowsError)
{
    m_s->open(Module::Main, QStringLiteral("pDq"), {}, {}, -1);
    // The database engine refuses the first insert's overlong name. That refusal becomes row 0's
    // error instead of ending the change set, and the second insert still runs.
    const wire::ApplyResult r =
        m_s->apply(Module::Main, QStringLiteral("pDq"),
                   {change(Kind::Insert, {},
                           {{"ID", 7}, {"MC", QStringLiteral("这个名称远远超过十二个字符的宽度限制")}}),
                    change(Kind::Insert, {}, {{"ID", 8}, {"MC", QStringLiteral("ok")}})},
                   -1);
    ASSERT_EQ(r.errorCount, 1);
    EXPECT_EQ(r.errors.at(0).index, 0);
    // Only ID 8 exists, so the count over IDs 7 and 8 is 1.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM DQ WHERE ID IN (7, 8)")).toInt(), 1);
}

TEST_F(ApplyTest, UpdateModes)
{
    // A second user with a plain stored password, used for the comparison rules of the declared
    // AppUser provider.
    db()->exec(QStringLiteral(
        "INSERT INTO AppUser (ID, uCode, uName, uPassword, gName) VALUES (5, 'ZS', '张三', 'pw', 'g')"));
    m_s->open(Module::Main, QStringLiteral("pAppUser"), {}, {}, -1);
    // Changed mode: key, identity and changed fields compare; the password takes no part.
    db()->exec(QStringLiteral("UPDATE AppUser SET uPassword = 'other' WHERE ID = 5"));
    // The server's password now differs from the seeded one, but the client's old values leave it
    // out and it is not compared. The modify succeeds and sets uName to its new value.
    wire::ApplyResult r = m_s->apply(
        Module::Main, QStringLiteral("pAppUser"),
        {change(Kind::Modify, {{"ID", 5}, {"uCode", "ZS"}, {"uName", QStringLiteral("张三")}, {"gName", "g"}},
                {{"uName", QStringLiteral("张三丰")}})},
        -1);
    EXPECT_EQ(r.errorCount, 0);
    // The same old values are sent again and now carry a stale uName. This change touches only
    // gName, yet the stale uName still conflicts.
    r = m_s->apply(
        Module::Main, QStringLiteral("pAppUser"),
        {change(Kind::Modify, {{"ID", 5}, {"uCode", "ZS"}, {"uName", QStringLiteral("张三")}, {"gName", "g"}},
                {{"gName", QStringLiteral("h")}})},
        -1);
    EXPECT_EQ(r.errorCount, 1) << "stale uName must conflict";
    // Neither modify touched the password column.
    EXPECT_EQ(value(QStringLiteral("SELECT uPassword FROM AppUser WHERE ID = 5")).toString(),
              QStringLiteral("other"));

    // A change set may never set the password.
    expectRemoteError(
        [&] {
            // Refused for the declared provider, on a modify.
            m_s->apply(Module::Main, QStringLiteral("pAppUser"),
                       {change(Kind::Modify, {{"ID", 5}}, {{"uPassword", QStringLiteral("hack")}})}, -1);
        },
        QStringLiteral("密码不能通过数据集修改"));
    expectRemoteError(
        [&] {
            // Refused for a scratch provider too, on an insert whose field name is upper-cased.
            // The check does not depend on case or on the change kind.
            m_s->apply(Module::Main, QStringLiteral("pTmp"),
                       {change(Kind::Insert, {}, {{"ID", 6}, {"UPASSWORD", QStringLiteral("hack")}})}, -1);
        },
        QStringLiteral("密码不能通过数据集修改"));

    // Key-only mode: AppLog has no key field, so a row cannot be located rather than every
    // row being hit.
    db()->exec(QStringLiteral(
        "INSERT INTO AppLog (uName, cName, CZ, RQ, SJ) VALUES ('u', 'pc', 'a', '2009-03-03', '09:05'), "
        "('u', 'pc', 'b', '2009-03-04', '09:06')"));
    // Two log rows with no key column, opened through the declared provider.
    m_s->open(Module::Main, QStringLiteral("pAppLog"), {}, {}, -1);
    // The delete carries every value of row 'a' exactly, and is still that row's error. The insert
    // after it applies.
    r = m_s->apply(
        Module::Main, QStringLiteral("pAppLog"),
        {change(Kind::Delete,
                {{"uName", "u"}, {"cName", "pc"}, {"CZ", "a"}, {"RQ", QDate(2009, 3, 3)}, {"SJ", "09:05"}},
                {}),
         change(Kind::Insert, {},
                {{"uName", "v"}, {"cName", "pc"}, {"CZ", "c"}, {"RQ", QDate(2009, 3, 5)}, {"SJ", "10:00"}})},
        -1);
    ASSERT_EQ(r.errorCount, 1);
    EXPECT_EQ(r.errors.at(0).index, 0);
    // Two seeded rows plus one inserted, none deleted, make 3.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM AppLog")).toInt(), 3);
    // The QDate sent in the insert is stored as the yyyy-MM-dd text that the seeded rows use.
    EXPECT_EQ(value(QStringLiteral("SELECT RQ FROM AppLog WHERE CZ = 'c'")).toString(),
              QStringLiteral("2009-03-05"));
}

TEST_F(ApplyTest, DatesCompareByValueInWhere)
{
    db()->exec(QStringLiteral(
        "INSERT INTO AppLog (uName, cName, CZ, RQ, SJ) VALUES ('u', 'pc', 'a', '2009-03-03', '09:05')"));
    // Opened as a scratch provider, so every column, RQ included, goes into the delete's WHERE.
    m_s->open(Module::Main, QStringLiteral("pTmp"), QStringLiteral("select * from AppLog"), {}, -1);
    // RQ is stored as text but arrives as a QDate. The delete finds the row only if the date is
    // compared as that same text.
    const wire::ApplyResult r = m_s->apply(
        Module::Main, QStringLiteral("pTmp"),
        {change(Kind::Delete,
                {{"uName", "u"}, {"cName", "pc"}, {"CZ", "a"}, {"RQ", QDate(2009, 3, 3)}, {"SJ", "09:05"}},
                {})},
        -1);
    EXPECT_EQ(r.errorCount, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM AppLog")).toInt(), 0);
}

TEST_F(ApplyTest, ExecuteReturnsRowsAffected)
{
    // The two parameters bind in order to the two question marks. The update hits rows 2 and 3, so
    // the result is 2.
    EXPECT_EQ(m_s->execute(Module::Main, QStringLiteral("pTmp"),
                           QStringLiteral("update DQ set MC = ? where ID >= ?"), {QStringLiteral("x"), 2}),
              2);
    // The Report module runs statements too. Deleting row 1 affects 1 row.
    EXPECT_EQ(m_s->execute(Module::Report, QStringLiteral("pYskMx"),
                           QStringLiteral("delete from DQ where ID = 1"), {}),
              1);
    // A provider name the module does not know is refused before the text runs.
    EXPECT_THROW(m_s->execute(Module::Main, QStringLiteral("pNoSuch"), QStringLiteral("delete from DQ"), {}),
                 wire::RemoteError);
    // Client text cannot reach other files of the server.
    const QString outside = m_tmp.path() + QStringLiteral("/outside.db");
    // Each statement would create the outside file. Both execute and open must refuse it, and the
    // file must not exist afterwards.
    for (const QString &sql :
         {QStringLiteral("attach '%1' as x").arg(outside), QStringLiteral("vacuum into '%1'").arg(outside)}) {
        EXPECT_THROW(m_s->execute(Module::Main, QStringLiteral("pTmp"), sql, {}), wire::RemoteError)
            << sql.toStdString();
        EXPECT_THROW(m_s->open(Module::Main, QStringLiteral("pTmp"), sql, {}, -1), wire::RemoteError)
            << sql.toStdString();
        EXPECT_FALSE(QFileInfo::exists(outside)) << sql.toStdString();
    }
    // Each of these texts must be refused by open.
    for (const char *sql : {"select fts3_tokenizer('simple')", "select load_extension('libc.so.6')",
                            "pragma writable_schema = 1", "pragma schema_version = 1",
                            "select * from pragma_schema_version(1)"})
        EXPECT_THROW(m_s->open(Module::Main, QStringLiteral("pTmp"), QString::fromLatin1(sql), {}, -1),
                     wire::RemoteError)
            << sql;
}

TEST_F(ApplyTest, BatchIsAllOrNothing)
{
    // The declared DQ provider is opened so the change-set step below can apply through it.
    m_s->open(Module::Main, QStringLiteral("pDq"), {}, {}, -1);
    // Three kinds of step: a change set through a declared provider, a parameterised statement,
    // and a statement the engine cannot run.
    wire::BatchStep insert;
    insert.provider = QStringLiteral("pDq");
    insert.changes = {change(Kind::Insert, {}, {{"ID", 20}, {"MC", QStringLiteral("新")}})};
    wire::BatchStep statement;
    statement.provider = QStringLiteral("pTmp");
    statement.commandText = QStringLiteral("update DQ set MC = 'y' where ID = ?");
    statement.params = {1};
    wire::BatchStep failing;
    failing.provider = QStringLiteral("pTmp");
    failing.commandText = QStringLiteral("insert into NoSuchTable values (1)");
    expectRemoteError(
        [&] {
            // The message numbers steps from zero. The failing statement is the third step, so the
            // message names step 2.
            m_s->applyBatch(Module::Main, {insert, statement, failing});
        },
        QStringLiteral("批处理第2步失败"));
    // Neither the earlier insert nor the earlier update survived the failure.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM DQ WHERE ID = 20")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT MC FROM DQ WHERE ID = 1")).toString(), QStringLiteral("华东"));

    // A row error inside a change-set step fails the batch too.
    wire::BatchStep stale;
    stale.provider = QStringLiteral("pDq");
    // Row 77 does not exist, so this delete is a row error.
    stale.changes = {change(Kind::Delete, {{"ID", 77}}, {})};
    expectRemoteError(
        [&] {
            // The row error in the second step, index 1, fails the whole batch and undoes the
            // update before it.
            m_s->applyBatch(Module::Main, {statement, stale});
        },
        QStringLiteral("批处理第1步失败"));
    EXPECT_EQ(value(QStringLiteral("SELECT MC FROM DQ WHERE ID = 1")).toString(), QStringLiteral("华东"));

    // A batch that succeeds returns one result per step, in step order.
    const QList<QVariant> results = m_s->applyBatch(Module::Main, {insert, statement});
    ASSERT_EQ(results.size(), 2);
    // The statement step's result is its affected-row count: one row, ID 1.
    EXPECT_EQ(results.at(1).toInt(), 1);
    // Both steps' writes now persist.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM DQ WHERE ID = 20")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT MC FROM DQ WHERE ID = 1")).toString(), QStringLiteral("y"));
}

} // namespace
} // namespace zq::test
