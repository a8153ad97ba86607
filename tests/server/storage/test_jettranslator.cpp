/*
 * Checks translateJet, which rewrites statements written in the Jet dialect into SQLite text. The
 * first group of tests compares exact output strings, checks that refused constructs throw
 * StorageError with a message naming the construct, and checks that repeated, concurrent,
 * oversized and random input either translates or throws cleanly. The JetResultTest fixture then
 * builds a small database in a temporary directory for each test. It translates and runs
 * statements against it through Connection, so the results, and not only the text, match what the
 * Jet dialect would give.
 */
#include "server/storage/connection.h"
#include "server/storage/jettranslator.h"
#include "server/storage/printers.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <vector>

using zq::storage::Connection;
using zq::storage::StorageError;
using zq::storage::translateJet;

namespace
{

// One exact-text case: a label shown by SCOPED_TRACE, the Jet input, and the SQLite text expected
// byte for byte, spacing included.
struct TextCase {
    const char *name;
    const char *jet;
    const char *sqlite;
};

// The exact text the translator produces: layout, literals, comments and identifiers survive.
const TextCase kTextCases[] = {
    {"plain select unchanged", "select * from Act_ZQSys", "select * from Act_ZQSys"},
    {"provider query with joins unchanged",
     " SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID where C.ID in (1,2)",
     " SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID where C.ID in (1,2)"},
    {"parameters unchanged", "insert into T (a, b) values (?, :name)",
     "insert into T (a, b) values (?, :name)"},
    {"double quotes stay identifiers", "select \"MC\" from KH", "select \"MC\" from KH"},
    {"iif and isnull", "select iif(isnull(max(ID)), 1, max(ID)+1) from KH where ID > 0",
     "select iif(jet_isnull(max(ID)), 1, max(ID)+1) from KH where ID > 0"},
    {"x is null stays", "select a from t where x is null or y isnull",
     "select a from t where x is null or y isnull"},
    {"date literal",
     " select sum(flag*sl) as qty From Inv_ItemList  where 1=1  and hpid =5 and RQ <= #2009-03-03#  and CKID "
     "= 2",
     " select sum(flag*sl) as qty From Inv_ItemList  where 1=1  and hpid =5 and RQ <= '2009-03-03'  and CKID "
     "= 2"},
    {"date literal padded", "RQ between #2009-3-3# and #2009/12/31#",
     "RQ between '2009-03-03' and '2009-12-31'"},
    {"date literal with time", "x >= #2009-3-3 8:05#", "x >= '2009-03-03 08:05:00'"},
    {"date literal pm", "x >= #2009-03-03 1:02:03 PM#", "x >= '2009-03-03 13:02:03'"},
    {"date literal midnight is a date", "x = #2009-03-03 00:00:00#", "x = '2009-03-03'"},
    {"date literal US order", "x = #3/15/2009#", "x = '2009-03-15'"},
    {"top 1", "select Top 1 ID from CK ", "select ID from CK LIMIT 1 "},
    {"top with where", " select top 1 bmid  from AppUserGroup where gName='x'",
     " select bmid  from AppUserGroup where gName='x' LIMIT 1"},
    {"top after distinct with order", "select distinct top 3 a from t order by a desc",
     "select distinct a from t order by a desc LIMIT 3"},
    {"top in subquery", "select * from t where id in (select top 2 id from t order by id) order by id",
     "select * from t where id in (select id from t order by id LIMIT 2) order by id"},
    {"top in union member", "select top 1 a from t union select b from u",
     "SELECT * FROM (select a from t LIMIT 1) union select b from u"},
    {"top in last union member before order", "select a from t union select top 2 b from u order by 1",
     "select a from t union SELECT * FROM (select b from u LIMIT 2) order by 1"},
    {"column named top", "select top, top.x from t top", "select top, top.x from t top"},
    {"true and false", "select a from t where b = True and c <> false",
     "select a from t where b = 1 and c <> 0"},
    {"bracketed identifiers", "select [Top], [True], [iif], [a\"b] from [My Table]",
     "select \"Top\", \"True\", \"iif\", \"a\"\"b\" from \"My Table\""},
    {"literal text untouched", "select 'iif(#2009#) & True Top 1 [x]' from t",
     "select 'iif(#2009#) & True Top 1 [x]' from t"},
    {"doubled quotes in literal", "select 'it''s #1# & more' & x from t",
     "select jet_concat('it''s #1# & more', x) from t"},
    {"comments untouched", "select a -- #bad# & True\n from t /* top 1 [x] 'y */",
     "select a -- #bad# & True\n from t /* top 1 [x] 'y */"},
    {"concatenation chain", "select BH & '-' & MC from HP", "select jet_concat(BH, '-', MC) from HP"},
    {"concatenation binds looser than arithmetic", "select a + 1 & 'x' & b * 2 from t",
     "select jet_concat(a + 1, 'x', b * 2) from t"},
    {"concatenation tighter than comparison", "where K.BH & K.MC = 'x' and f(y) & (z) <> ''",
     "where jet_concat(K.BH, K.MC) = 'x' and jet_concat(f(y), (z)) <> ''"},
    {"concatenation inside call", "select iif(a, 'x' & b, c) from t",
     "select iif(a, jet_concat('x', b), c) from t"},
    {"mod operator", "select x from t where a mod 2 = 1", "select x from t where a % 2 = 1"},
    {"column named mod", "select mod from t", "select mod from t"},
    {"delete star", "delete * from t where a=1", "delete from t where a=1"},
    {"delete table star", "DELETE t.* FROM t WHERE a=1", "DELETE FROM t WHERE a=1"},
    {"delete plain", " Delete  from Sys_FuncItem where Indexno like '04%' ",
     " Delete  from Sys_FuncItem where Indexno like '04%' "},
    {"select into", "select a, b into newt from t", "CREATE TABLE newt AS select a, b from t"},
    {"update with join",
     "UPDATE KH K INNER JOIN DQ D ON K.DQID = D.ID SET K.BZ = D.MC, QCJE = 0 WHERE D.ID = 1",
     "UPDATE KH AS K SET BZ = D.MC, QCJE = 0 FROM DQ D WHERE (K.DQID = D.ID) AND (D.ID = 1)"},
    {"update with nested joins",
     "update (A inner join B on A.i = B.i) inner join C on C.j = B.j set A.x = C.y;",
     "update A set x = C.y FROM B, C WHERE (A.i = B.i) AND (C.j = B.j);"},
    {"update with comma join", "update A, B set A.x = B.y where A.i = B.i",
     "update A set x = B.y FROM B WHERE (A.i = B.i)"},
    {"plain update unchanged", "update A set A.x = 1 where i = 2", "update A set A.x = 1 where i = 2"},
    {"insert into select", "insert into x (a) select top 1 a from t",
     "insert into x (a) select a from t LIMIT 1"},
    {"renamed functions",
     "select left(MC, 2), right(MC,1), format(RQ, 'yyyy-mm'), date(), now(), time() from t",
     "select jet_left(MC, 2), jet_right(MC,1), jet_format(RQ, 'yyyy-mm'), jet_date(), jet_now(), jet_time() "
     "from t"},
    {"left join not a function", "select * from a left join b on a.x=b.y right join c on c.z=b.y",
     "select * from a left join b on a.x=b.y right join c on c.z=b.y"},
    {"sqlite date functions untouched", "select date(RQ), instr(a, 'b'), instr(2, a, 'b') from t",
     "select date(RQ), instr(a, 'b'), jet_instr(2, a, 'b') from t"},
    {"nested jet joins", "select * from (A inner join B on A.id=B.aid) inner join C on C.bid=B.id",
     "select * from (A inner join B on A.id=B.aid) inner join C on C.bid=B.id"},
};

// Runs every text case in one test. SCOPED_TRACE attaches the case name to any failure, so the
// failing row can be found in the table.
TEST(JetTranslatorText, Cases)
{
    for (const TextCase &c : kTextCases) {
        SCOPED_TRACE(c.name);
        // A StorageError is caught and reported as a failure instead of escaping. The loop then
        // goes on and the remaining cases still report.
        try {
            EXPECT_EQ(translateJet(QString::fromUtf8(c.jet)), QString::fromUtf8(c.sqlite));
        } catch (const StorageError &e) {
            ADD_FAILURE() << "threw: " << e.what();
        }
    }
}

// A statement the translator must reject, paired with a substring that the error message has to
// contain.
struct RefusedCase {
    const char *jet;
    const char *fragment; // the message names the construct
};

// Fragments are matched with QString::contains. A short fragment such as "&" or "XOR" only
// requires the construct to be mentioned, while the longer ones pin the wording of the message.
const RefusedCase kRefused[] = {
    {"TRANSFORM sum(a) select b from t group by b pivot c", "不支持这种语句写法：“TRANSFORM”"},
    {"select distinctrow a from t", "DISTINCTROW"},
    {"select top 10 percent a from t", "PERCENT"},
    {"select top 1 a from t limit 5", "“TOP”与“LIMIT”不能同时使用"},
    {"select top 1.5 a from t", "“TOP”后面应是一个整数"},
    {"select top ? a from t", "“TOP”后面应是一个整数"},
    {"update a left join b on a.id=b.id set a.x=b.y", "带外连接的“UPDATE”"},
    {"update a inner join b on a.id=b.id set b.x=1", "更新被连接表的字段"},
    {"select a ^ 2 from t", "乘方"},
    {"select a \\ 2 from t", "整除"},
    {"select a from t where b xor c", "XOR"},
    {"select a from t where d = #2009-13-01#", "日期“#2009-13-01#”无效"},
    {"select a from t where d = #2009-02-30#", "日期“#2009-02-30#”无效"},
    {"select a from t where d = #tomorrow#", "日期“#tomorrow#”无效"},
    {"select a from t where d = #2009-01-01", "缺少结束的“#”"},
    {"select 'abc from t", "文本缺少结束的引号"},
    {"select [abc from t", "名称缺少结束的“]”"},
    {"select (a from t", "缺少“)”"},
    {"select a) from t", "多出了“)”"},
    {"select a & from t", "&"},
};

TEST(JetTranslatorText, RefusedConstructsAreNamed)
{
    for (const RefusedCase &c : kRefused) {
        SCOPED_TRACE(c.jet);
        try {
            // Any successful return is itself a failure. The translated text is printed so it is
            // clear what was wrongly accepted.
            const QString out = translateJet(QString::fromUtf8(c.jet));
            ADD_FAILURE() << "translated to " << out.toStdString();
        } catch (const StorageError &e) {
            // Only the message is checked, never where in the text the error is reported.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fragment))) << e.what();
        }
    }
}

TEST(JetTranslatorText, RepeatedAndConcurrentTranslationAgree)
{
    // The 200 texts differ in their TOP count (1 to 200) and their day (i % 28 + 1, so 1 to 28).
    // Each one is a separate input, and a cache that mixed them up would show as mismatches.
    QStringList texts;
    for (int i = 0; i < 200; ++i)
        texts << QStringLiteral("select top %1 a & 'x%1' from t where d > #2009-1-%2#")
                     .arg(i + 1)
                     .arg(i % 28 + 1);
    // The expected outputs come from a single-threaded first pass. The workers then only have to
    // agree with these results, not with hand-written strings.
    std::vector<QString> expected;
    for (const QString &t : texts)
        expected.push_back(translateJet(t));
    // There are four workers, each making 20 rounds over all 200 texts, so 16,000 concurrent
    // translations are compared against the reference.
    std::vector<std::future<int>> workers;
    for (int w = 0; w < 4; ++w) {
        // The lambda captures texts and expected by reference. Both are only read while the
        // workers run, and get() joins every worker before the vectors go out of scope.
        workers.push_back(std::async(std::launch::async, [&] {
            int mismatches = 0;
            for (int round = 0; round < 20; ++round)
                for (int i = 0; i < texts.size(); ++i)
                    mismatches += translateJet(texts.at(i)) != expected[size_t(i)];
            return mismatches;
        }));
    }
    for (auto &w : workers)
        EXPECT_EQ(w.get(), 0);
    // Traces index 4, which is i = 4. TOP becomes 5, the literal is 'x5' and the day is 4 % 28 + 1
    // = 5. So '#2009-1-5#' is padded to '2009-01-05', the concatenation becomes jet_concat, and
    // LIMIT 5 goes at the end.
    EXPECT_EQ(expected[4], "select jet_concat(a, 'x5') from t where d > '2009-01-05' LIMIT 5");
}

// Resident memory of this process in MiB (from /proc/self/status).
qint64 residentMiB()
{
    // Returns -1 when the file cannot be opened, which is the case wherever /proc is missing.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // VmRSS is reported in kB. A line such as "VmRSS:   123456 kB" yields "123456" after the
    // 6-character label is cut, the text is trimmed and the first space-separated field is taken.
    // Dividing by 1024 then gives 120 MiB.
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

// The cache is bounded by bytes: many large different texts are translated (correctly) but not
// kept, and many small ones do not add up past the budget either.
TEST(JetTranslatorText, CacheIsBoundedByBytes)
{
    // The ASSERT stops the test when residentMiB returned -1, since no memory growth could be
    // measured.
    const qint64 before = residentMiB();
    ASSERT_GT(before, 0);
    // Each text carries 400,000 filler characters. Kept in full, the 200 of them would use over
    // 150 MB of UTF-16, beyond the 100 MiB growth allowed below.
    const QString filler(400000, QLatin1Char('y'));
    for (int i = 0; i < 200; ++i) {
        const QString text = QStringLiteral("select * from t where a <> '%1%2'").arg(i).arg(filler);
        // The filler is inside a literal and the statement has no Jet-only construct. The output
        // should therefore equal the input, so equal lengths confirm each large text was still
        // translated.
        ASSERT_EQ(translateJet(text).size(), text.size()) << i;
    }
    // Texts just under the size limit for caching: 2,000 of them are 250 MB of UTF-16.
    const QString medium(30000, QLatin1Char('z'));
    for (int i = 0; i < 2000; ++i)
        translateJet(QStringLiteral("select '%1%2' & b from t").arg(i).arg(medium));
    // The measurement compares resident memory before and after, so memory freed by the allocator
    // but kept by the process also counts against the 100 MiB.
    const qint64 after = residentMiB();
    EXPECT_LT(after - before, 100) << "before " << before << " MiB, after " << after << " MiB";
    // Repeated texts are still answered alike.
    EXPECT_EQ(translateJet(QStringLiteral("select a & b from t")),
              translateJet(QStringLiteral("select a & b from t")));
}

// Extreme inputs must end in StorageError or a correct result, and must neither crash nor take too
// long.
TEST(JetTranslatorText, HostileTextFailsCleanly)
{
    // Deep nesting and huge text end in a StorageError, not in a crash or a long stall.
    EXPECT_THROW(translateJet(QString(100000, '(') + "1" + QString(100000, ')')), StorageError);
    QString cases = "select ";
    for (int i = 0; i < 1000; ++i)
        cases += "case when a then ";
    // Here 1000 unclosed CASE ... WHEN ... THEN levels are followed by a concatenation, which
    // forces deep expression parsing before the text runs out.
    EXPECT_THROW(translateJet(cases + "1 & 'x'"), StorageError);
    // A 1,100,000-character literal is refused, while the 400,000-character texts above translate.
    // The size limit therefore lies between the two.
    EXPECT_THROW(translateJet("select '" + QString(1'100'000, 'x') + "'"), StorageError);
    // A long flat expression is translated in linear time.
    QString sum = "select a";
    for (int i = 0; i < 50000; ++i)
        sum += " + a";
    // The first 19 characters are "select jet_concat(a". This shows the whole 50,001-term sum
    // became the first argument, since + binds tighter than &.
    EXPECT_EQ(translateJet(sum + " & 'x'").left(19), "select jet_concat(a");

    // Token soup: every outcome is a translation or a StorageError.
    const char *const vocabulary[] = {
        "select", "top",    "1",    "from", "t",    "(",   ")",     "&",   "'x'", "#2009-1-1#", "[a]",
        "iif",    "isnull", "case", "when", "then", "end", "union", "mod", "-",   ",",          "true",
        "delete", "*",      "into", "left", "join", "on",  "=",     "\"",  "#",   "'"};
    // This is a fixed-seed linear congruential generator, so the same 3000 random statements are
    // built on every run. Unsigned overflow wraps modulo 2^32, and the shift keeps the upper bits.
    quint32 seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int n = 0; n < 3000; ++n) {
        QString text;
        // Each statement has 1 to 12 tokens drawn from the vocabulary. The vocabulary includes
        // lone quotes, # and brackets, so unterminated forms come up often.
        const int len = int(next() % 12) + 1;
        for (int k = 0; k < len; ++k)
            text += QString::fromUtf8(vocabulary[next() % std::size(vocabulary)]) + " ";
        // Only StorageError is swallowed. Any other exception, or a crash, fails the test.
        try {
            translateJet(text);
        } catch (const StorageError &) {
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Meaning: translated statements run against a real database with a little data.

class JetResultTest : public ::testing::Test
{
protected:
    // A new database file and schema are made for every test. Rows changed by one test (updates,
    // deletes, KHCopy) are never seen by another.
    void SetUp() override
    {
        // The file lives inside m_dir, so it is removed with the directory when the fixture is
        // destroyed.
        m_db = std::make_unique<Connection>(m_dir.filePath("jet.db"), true);
        // Row values are chosen for the result table. KH 3 has a NULL DQID and KH 2 a NULL QCJE,
        // and Inv_ItemList row 5 carries a time on 2009-03-03, so edge cases of joins, null
        // handling and date comparison each have data.
        m_db->execScript(QStringLiteral(R"(
            CREATE TABLE DQ (ID integer, MC text);
            CREATE TABLE KH (ID integer, BH text, MC text, DQID integer, ZT integer, QCJE real);
            CREATE TABLE HP (ID integer, BH text, PM text, HPLBID integer);
            CREATE TABLE HPLB (ID integer, MC text);
            CREATE TABLE Inv_ItemList (ID integer, RQ text, HPID integer, CKID integer, Flag integer, SL real);
            CREATE TABLE YG (ID integer, XM text, CSRQ text);
            CREATE TABLE Notes (T text);
            CREATE TABLE Empty (ID integer);
            INSERT INTO DQ VALUES (1, '华东'), (2, '华北');
            INSERT INTO KH VALUES (1, '001', '甲', 1, 1, 10.5), (2, '002', '乙', 2, 0, NULL), (3, '003', '丙', NULL, 1, 3);
            INSERT INTO HPLB VALUES (1, '原料');
            INSERT INTO HP VALUES (1, 'H1', '钢板', 1), (2, 'H2', '螺丝', 9);
            INSERT INTO Inv_ItemList VALUES
                (1, '2009-03-01', 1, 1, 1, 10), (2, '2009-03-03', 1, 1, -1, 4),
                (3, '2009-03-04', 1, 1, 1, 100), (4, '2009-03-02', 1, 2, 1, 7),
                (5, '2009-03-03 15:30:00', 2, 1, 1, 1);
            INSERT INTO YG VALUES (1, '张三', '1980-03-03'), (2, '李四', '1985-03-20'), (3, '王五', '1990-07-03');
        )"));
    }

    // All rows, columns joined by "|", rows by ";".
    QString run(const QString &jet)
    {
        // Translation and preparation both happen here, so a case fails whether the translator or
        // SQLite rejects the text. Both surface as StorageError to the callers.
        auto st = m_db->prepare(translateJet(jet));
        QStringList rows;
        while (st.step()) {
            QStringList cols;
            // NULL columns are written as the word NULL, so a NULL result is told apart from empty
            // text. A statement with no rows, such as SELECT INTO, returns "".
            for (int i = 0; i < st.columnCount(); ++i)
                cols << (st.isNull(i) ? QStringLiteral("NULL") : st.value(i).toString());
            rows << cols.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char(';'));
    }

    // m_dir is declared before m_db, so it is built first and destroyed last. The connection is
    // therefore closed before the directory and its file are removed.
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_db;
};

// One executed case: a label, the Jet statement, and the expected rows in the format run produces.
struct ResultCase {
    const char *name;
    const char *jet;
    const char *result;
};

// Worked example, stock quantity: hpid 1, CKID 1 and RQ <= '2009-03-03' keep rows 1 and 2, giving
// 10*1 + 4*(-1) = 6. Date range: rows 2 and 4 match, while row 5 ('2009-03-03 15:30:00') sorts
// after '2009-03-03' as text and is left out. Sum of iif: rows 1 and 4 are before the day, giving
// 10 + 7 = 17.
const ResultCase kResults[] = {
    {"next id", "select iif(isnull(max(ID)), 1, max(ID)+1) from KH where ID > 0", "4"},
    {"next id of empty table", "select iif(isnull(max(ID)), 1, max(ID)+1) from Empty where ID > 0", "1"},
    {"stock quantity up to a day",
     " select sum(flag*sl) as qty From Inv_ItemList  where 1=1  and hpid =1 and RQ <= #2009-3-3#  and CKID = "
     "1",
     "6"},
    {"date range", "select count(*) from Inv_ItemList M where M.RQ between #2009-03-02# and #2009-03-03#",
     "2"},
    {"date time literal", "select count(*) from Inv_ItemList where RQ >= #2009-03-03 15:00#", "2"},
    {"top with order by", "select top 2 MC from KH order by ID desc", "丙;乙"},
    {"top in subquery", "select MC from KH where ID in (select top 1 ID from KH order by BH desc)", "丙"},
    {"top in union member",
     "select * from (select top 1 MC from KH order by ID union all select MC from DQ) order by 1",
     "华东;华北;甲"},
    {"concatenation", "select BH & '-' & MC from KH where ID = 1", "001-甲"},
    {"concatenation treats null as empty", "select MC & QCJE & '!' from KH where ID = 2", "乙!"},
    {"concatenation of all null is null", "select QCJE & Null from KH where ID = 2", "NULL"},
    {"concatenation of numbers", "select 'n' & QCJE & ':' & ID + 1 from KH where ID = 1", "n10.5:2"},
    {"true and false", "select count(*) from KH where ZT = True", "2"},
    {"isnull compared with true", "select MC from KH where isnull(DQID) = True", "丙"},
    {"iif with text", "select iif(ZT, '是', '否') from KH order by ID", "是;否;是"},
    {"sum of iif", "select sum(iif(RQ < #2009-03-03#, SL * Flag, 0)) from Inv_ItemList", "17"},
    {"nested jet joins",
     "select K.MC, D.MC from (KH K inner join DQ D on K.DQID = D.ID) inner join Inv_ItemList L on L.ID = "
     "K.ID order by K.ID",
     "甲|华东;乙|华北"},
    {"nested jet joins three levels",
     "select H.PM from ((Inv_ItemList M inner join HP H on M.HPID = H.ID) inner join HPLB L on H.HPLBID = "
     "L.ID) "
     "left join KH K on K.ID = M.CKID where M.ID = 1",
     "钢板"},
    {"mod", "select count(*) from Inv_ItemList where ID mod 2 = 0", "2"},
    {"like with percent", "select MC from KH where BH like '00%' and MC like '甲%'", "甲"},
    {"bracketed names", "select [MC] from [KH] where [ID] = 3", "丙"},
    {"birthday month and day", "select XM from YG where month(CSRQ) = month(#2009-03-03#) and day(CSRQ) = 3",
     "张三"},
    {"birthday month", "select count(*) from YG where month(CSRQ) = 3", "2"},
    {"year", "select year(#2009-03-03#), month('2009-3-3'), day('2009-03-03 10:00:00')", "2009|3|3"},
    {"format date",
     "select format(#2009-03-03#, 'yyyy年mm月dd日'), format('2009-03-03 08:05:09', 'hh:nn:ss')",
     "2009年03月03日|08:05:09"},
    {"format yyyymm", "select format(RQ, 'yyyymm') from Inv_ItemList where ID = 1", "200903"},
    {"format number",
     "select format(1234.5, '#,##0.00'), format(0.5, '0%'), format(3, '0.0'), format(-2.345, 'Fixed')",
     "1,234.50|50%|3.0|-2.35"},
    {"datediff and dateadd",
     "select datediff('d', #2009-03-01#, #2009-03-03#), datediff('m', #2008-12-31#, #2009-01-01#), "
     "dateadd('m', 1, #2009-01-31#), dateadd('d', -1, #2009-03-01#), dateadd('h', 2, #2009-03-01#)",
     "2|1|2009-02-28|2009-02-28|2009-03-01 02:00:00"},
    {"dateserial and cdate", "select dateserial(2009, 13, 1), cdate('2009-3-3'), cdate('2009/3/3 10:20')",
     "2010-01-01|2009-03-03|2009-03-03 10:20:00"},
    {"text functions",
     "select mid('abcdef', 2, 3), left('abc', 2), right('abc', 2), len('采购入库'), ucase('ab'), "
     "lcase('AB'), "
     "instr(3, 'abcabc', 'b'), instr('abc', 'c'), trim('  x  ')",
     "bcd|ab|bc|4|AB|ab|5|3|x"},
    {"conversion functions",
     "select nz(QCJE, 0), val('12.5abc'), val('x'), cint(2.5), cint(3.5), clng('7'), int(-1.5), fix(-1.5), "
     "cstr(3.0) "
     "from KH where ID = 2",
     "0|12.5|0|2|4|7|-2|-1|3"},
    {"choose, switch, chr, asc, sqr",
     "select choose(2, 'a', 'b', 'c'), switch(ID = 1, 'one', ID = 2, 'two'), chr(65), asc('A'), sqr(16) "
     "from KH where ID = 2",
     "b|two|A|65|4"},
    {"double quotes name a column", "select \"MC\" from KH where ID = 1", "甲"},
    {"select into makes a table", "select ID, MC into KHCopy from KH where ID < 3", ""},
    {"literal text that looks like jet", "select '#2009# iif True & [x] Top 1'",
     "#2009# iif True & [x] Top 1"},
};

// Cases run in table order against the one database of this test. The SELECT INTO case creates
// KHCopy, which is counted after the loop.
TEST_F(JetResultTest, TranslatedStatementsGiveJetResults)
{
    for (const ResultCase &c : kResults) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(run(QString::fromUtf8(c.jet)), QString::fromUtf8(c.result));
        } catch (const StorageError &e) {
            // After a failure the statement is translated again only to print it. If that
            // translation throws too, the exception leaves the test.
            ADD_FAILURE() << "failed: " << e.what()
                          << "\n  translated: " << translateJet(QString::fromUtf8(c.jet)).toStdString();
        }
    }
    // KHCopy was filled by the earlier case with ID < 3, which gives KH rows 1 and 2.
    EXPECT_EQ(run("select count(*) from KHCopy"), "2");
}

// Unquoted aliases in Chinese must come through translation as the column names SQLite reports.
// Grouping by the iif expression gives 已婚 for the two rows with ZT = 1, so that group sorts first
// under order by 2 desc.
TEST_F(JetResultTest, UnquotedChineseAliasesNameTheColumns)
{
    auto st = m_db->prepare(translateJet("select iif(ZT, '已婚', '未婚') as 婚否, count(*) as 人数 from KH "
                                         "group by iif(ZT, '已婚', '未婚') order by 2 desc"));
    ASSERT_EQ(st.columnCount(), 2);
    EXPECT_EQ(st.columnName(0), "婚否");
    EXPECT_EQ(st.columnName(1), "人数");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0).toString(), "已婚");
    EXPECT_EQ(st.value(1).toInt(), 2);
}

// The first update joins on DQID. Only KH 1 has DQID 1, so only its name gets 华东 appended, while
// KH 2 (DQID 2) and KH 3 (NULL DQID) stay unchanged.
TEST_F(JetResultTest, UpdateWithJoinsChangesTheJoinedRowsOnly)
{
    m_db->exec(
        translateJet("UPDATE KH INNER JOIN DQ ON KH.DQID = DQ.ID SET KH.MC = KH.MC & DQ.MC WHERE DQ.ID = 1"));
    EXPECT_EQ(run("select MC from KH order by ID"), "甲华东;乙;丙");
    // Only HP H1 belongs to category 原料, and Inv_ItemList rows 1 to 4 use it. Their SL doubles
    // from 10, 4, 100, 7 to 20, 8, 200, 14. Row 5 (HPID 2) keeps 1. The values print as 20.0 and
    // so on because SL is a real column.
    m_db->exec(translateJet("UPDATE (Inv_ItemList M INNER JOIN HP H ON M.HPID = H.ID) INNER JOIN HPLB L "
                            "ON H.HPLBID = L.ID SET M.SL = M.SL * 2 WHERE L.MC = '原料'"));
    EXPECT_EQ(run("select group_concat(SL, ',') from (select SL from Inv_ItemList order by ID)"),
              "20.0,8.0,200.0,14.0,1.0");
}

// False becomes 0, so the first delete removes only KH 2. The table-qualified form then removes KH
// 1, leaving 丙.
TEST_F(JetResultTest, DeleteStarRemovesOnlyMatchingRows)
{
    m_db->exec(translateJet("delete * from KH where ZT = False"));
    EXPECT_EQ(run("select MC from KH order by ID"), "甲;丙");
    m_db->exec(translateJet("DELETE KH.* FROM KH WHERE ID = 1"));
    EXPECT_EQ(run("select MC from KH"), "丙");
}

TEST_F(JetResultTest, LiteralsAreStoredUnchanged)
{
    // The text holds every construct the translator rewrites (quote, #date#, &, iif, True,
    // brackets, --). Stored through a literal and through a bound parameter, it must arrive
    // unchanged both times.
    const QString text = QStringLiteral("it's #2009-01-01# & iif(True) [x] -- not a comment");
    QString sql = text;
    // Doubling the single quote is how a quote is written inside the SQL literal. The bound insert
    // uses the raw text instead.
    sql.replace(QLatin1Char('\''), QLatin1String("''"));
    m_db->exec(translateJet("insert into Notes (T) values ('" + sql + "')"));
    m_db->exec(translateJet("insert into Notes (T) values (?)"), {text});
    EXPECT_EQ(run("select count(*) from Notes where T = '" + sql + "'"), "2");
}

// Runtime errors of the added functions must name the function. The unknown function passes
// through untranslated and fails with SQLite's own message.
TEST_F(JetResultTest, FunctionErrorsNameTheFunction)
{
    const struct {
        const char *jet;
        const char *fragment;
    } cases[] = {
        {"select year('not a date')", "函数“year”：“not a date”不是日期"},
        {"select cint('abc')", "函数“cint”：类型不符"},
        {"select cint(40000)", "函数“cint”：结果超出范围"},
        {"select clng(1e30)", "函数“clng”：结果超出范围"},
        {"select year(1e300)", "函数“year”：1e+300不是日期"},
        {"select mid('abc', 1e300)", "函数“mid”：结果超出范围"},
        {"select dateadd('x', 1, #2009-01-01#)", "函数“dateadd”：不能识别的时间单位“x”"},
        {"select mid('abc', 0)", "函数“mid”：起始位置至少是1"},
        {"select nosuchfunction(1)", "no such function: nosuchfunction"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.jet);
        try {
            run(QString::fromUtf8(c.jet));
            ADD_FAILURE() << "no error";
        } catch (const StorageError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fragment))) << e.what();
        }
    }
}

// Checks that date() and now() give local time with no arguments. The expected strings come from
// QDate, which also uses local time.
TEST_F(JetResultTest, NowAndDateAreLocalTime)
{
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString out = run("select date(), now(), format(now(), 'yyyy-mm-dd')");
    const QStringList cols = out.split('|');
    ASSERT_EQ(cols.size(), 3);
    // Midnight may pass between the two readings; accept the next day then.
    const QString tomorrow = QDate::currentDate().addDays(1).toString("yyyy-MM-dd");
    EXPECT_TRUE(cols[0] == today || cols[0] == tomorrow) << out.toStdString();
    EXPECT_TRUE(cols[1].startsWith(cols[0]) || cols[1].startsWith(tomorrow)) << out.toStdString();
    // Nineteen characters is the length of "yyyy-MM-dd hh:mm:ss", so now() must return seconds but
    // no fraction.
    EXPECT_EQ(cols[1].size(), 19);
    // format with 'yyyy-mm-dd' must give the date part of the same now() value.
    EXPECT_EQ(cols[2], cols[1].left(10));
}

} // namespace
