// Opening, fetching and filtering datasets through providers.
#include "test_session_fixture.h"

namespace zq::test
{
namespace
{

// Fixture that seeds two regions and 120 customers, then logs in the session every test in this
// file uses.
class DatasetTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        // The base fixture runs first, so db() can reach the database before rows are inserted.
        SessionFixture::SetUp();
        auto c = db();
        // Two regions with IDs 1 and 2; each customer's DQID points at one of them.
        c->exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, '华东'), (2, '华北')"));
        // Customer i gets BH "K" plus i padded to three digits (7 gives K007), MC 客户 plus i, DQID
        // i % 2 + 1 (even IDs to region 1, odd IDs to region 2) and QMJE i * 1.5 (ID 7 gives
        // 10.5); YXJE and ZT are always 0.
        for (int i = 1; i <= 120; ++i)
            c->exec(QStringLiteral(
                        "INSERT INTO KH (ID, BH, MC, DQID, QMJE, YXJE, ZT) VALUES (?, ?, ?, ?, ?, 0, 0)"),
                    {i, QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("客户%1").arg(i), i % 2 + 1, i * 1.5});
        // The session is opened only after seeding, so every test starts from the same 120
        // customers.
        m_s = loggedIn();
    }
    std::unique_ptr<service::Session> m_s;
};

TEST_F(DatasetTest, DeclaredFieldsAreExactlyWhatIsSent)
{
    // Empty command text and no parameters make the provider use its own text; packet size -1 asks
    // for all rows in one packet.
    const wire::DataPacket p = m_s->open(Module::Main, QStringLiteral("pKh"), {}, {}, -1);
    const schema::ProviderDef *def = schema::findProvider(Module::Main, QStringLiteral("pKh"));
    ASSERT_NE(def, nullptr);
    // The packet's field list must match the provider's declaration one for one and in order:
    // name, type and role.
    ASSERT_EQ(p.fields.size(), int(def->fields.size()));
    for (int i = 0; i < p.fields.size(); ++i) {
        EXPECT_EQ(p.fields.at(i).name, def->fields.at(i).name);
        EXPECT_EQ(p.fields.at(i).type, def->fields.at(i).type);
        EXPECT_EQ(p.fields.at(i).role, def->fields.at(i).role);
    }
    EXPECT_EQ(p.rows.size(), 120);
    EXPECT_TRUE(p.eof);
    // Row 0 is ID 1, which is odd, so DQID is 2 and the joined region name aDQMC is 华北.
    EXPECT_EQ(field(p, 0, QStringLiteral("aDQMC")).toString(), QStringLiteral("华北"));
    // ZT is stored as the integer 0 but declared Boolean, so it arrives as a bool; ID arrives as a
    // 64-bit integer.
    EXPECT_EQ(field(p, 0, QStringLiteral("ZT")).typeId(), QMetaType::Bool);
    EXPECT_EQ(field(p, 0, QStringLiteral("ID")).typeId(), QMetaType::LongLong);
}

TEST_F(DatasetTest, MissingDeclaredFieldFailsTheOpenNamingIt)
{
    // "select * from KH" has no aDQMC column, which pKh declares, so the open fails with an error
    // naming that field instead of sending a packet without it.
    expectRemoteError(
        [&] { m_s->open(Module::Main, QStringLiteral("pKh"), QStringLiteral("select * from KH"), {}, -1); },
        QStringLiteral("字段“aDQMC”不存在"));
}

TEST_F(DatasetTest, UndeclaredColumnsAreNotSent)
{
    // The extra column NotDeclared is selected on purpose; packet size 5 limits the reply to five
    // rows.
    const wire::DataPacket p =
        m_s->open(Module::Main, QStringLiteral("pKh"),
                  QStringLiteral("select K.*, D.MC as aDQMC, 0 as aSJJE, 'extra' as NotDeclared from KH K "
                                 "inner join DQ D on K.DQID=D.ID"),
                  {}, 5);
    EXPECT_FALSE(fieldNames(p).contains(QStringLiteral("NotDeclared"), Qt::CaseInsensitive));
    EXPECT_EQ(p.rows.size(), 5);
    // Each row has exactly one value per sent field, so no cell remains for the dropped column.
    EXPECT_EQ(p.rows.at(0).size(), p.fields.size());
}

TEST_F(DatasetTest, PasswordIsNeverSent)
{
    // A known password is written straight into the database so that any leak can be found by
    // searching the returned values for it.
    db()->exec(QStringLiteral("UPDATE AppUser SET uPassword = 'secret' WHERE ID = 1"));
    const wire::DataPacket users = m_s->open(Module::Main, QStringLiteral("pAppUser"), {}, {}, -1);
    EXPECT_FALSE(fieldNames(users).contains(QStringLiteral("uPassword"), Qt::CaseInsensitive));
    EXPECT_TRUE(fieldNames(users).contains(QStringLiteral("gName")));
    // Each text reaches uPassword through the scratch provider in a different way: star, direct,
    // aliased, wrapped in a function, and only inside a where clause.
    const struct {
        const char *sql;
    } texts[] = {
        {"select * from AppUser"},
        {"select uPassword from AppUser"},
        {"select uPassword as P, uCode from AppUser"},
        {"select upper(uPassword) as P, uCode from AppUser"},
        {"select uCode from AppUser where uPassword = 'secret'"},
    };
    for (const auto &t : texts) {
        wire::DataPacket p;
        // An open that fails is an accepted outcome; only a successful open is checked for leaked
        // values and names.
        try {
            p = m_s->open(Module::Main, QStringLiteral("pTmp"), QString::fromUtf8(t.sql), {}, -1);
        } catch (const wire::RemoteError &) {
            continue; // refusing is fine too
        }
        for (const wire::Row &r : p.rows)
            for (const QVariant &v : r)
                EXPECT_FALSE(v.toString().contains(QStringLiteral("secret"), Qt::CaseInsensitive)) << t.sql;
        EXPECT_FALSE(fieldNames(p).contains(QStringLiteral("uPassword"), Qt::CaseInsensitive)) << t.sql;
        // The where case compares against the stored password, so any returned row would show that
        // the guess matched; no rows may come back.
        if (QByteArray(t.sql).contains("where")) {
            EXPECT_TRUE(p.rows.isEmpty()) << "the stored value must not be an oracle";
        }
    }
    // Nor can a statement set it.
    EXPECT_THROW(m_s->execute(Module::Main, QStringLiteral("pTmp"),
                              QStringLiteral("update AppUser set uPassword = 'x'"), {}),
                 wire::RemoteError);
    // The refused update must leave the stored value untouched.
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT uPassword FROM AppUser WHERE ID = 1")).toString(),
              QStringLiteral("secret"));
}

TEST_F(DatasetTest, CommandTextStaysForFetchesAndDefaultComesBackWithoutText)
{
    // Restricting to region 1 keeps the even IDs 2 to 120, which is 60 rows in ID order.
    const QString text = QStringLiteral("select K.*, D.MC as aDQMC, 0 as aSJJE from KH K inner join DQ D on "
                                        "K.DQID=D.ID where K.DQID = 1 order by K.ID");
    // A packet of 50 out of 60 rows leaves the cursor open, so eof is false.
    wire::DataPacket p = m_s->open(Module::Main, QStringLiteral("pKh"), text, {}, 50);
    EXPECT_EQ(p.rows.size(), 50);
    EXPECT_FALSE(p.eof);
    // The fetch continues the text given at open and returns the last 10 rows with eof set; field
    // descriptions come only with the open's packet, so fields is empty.
    p = m_s->fetch(Module::Main, QStringLiteral("pKh"), 50);
    EXPECT_EQ(p.rows.size(), 10);
    EXPECT_TRUE(p.eof);
    EXPECT_TRUE(p.fields.isEmpty());
    // The text is the update target's source: a change set goes to KH.
    wire::RowChange rc;
    rc.kind = wire::RowChange::Kind::Modify;
    // ID 2 is the old key of the row to change; with the custom text in force, the change is
    // applied to table KH.
    rc.oldValues = {{QStringLiteral("ID"), 2}};
    rc.newValues = {{QStringLiteral("MC"), QStringLiteral("改名")}};
    EXPECT_EQ(m_s->apply(Module::Main, QStringLiteral("pKh"), {rc}, 0).errorCount, 0);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT MC FROM KH WHERE ID = 2")).toString(),
              QStringLiteral("改名"));
    // Opening again without text returns to the provider's default query and all 120 customers.
    p = m_s->open(Module::Main, QStringLiteral("pKh"), {}, {}, -1);
    EXPECT_EQ(p.rows.size(), 120);
}

TEST_F(DatasetTest, PacketsContinueTheOpenCursorWithoutRerunning)
{
    // Ordered by ID, so the first packet holds IDs 1 to 50.
    wire::DataPacket p = m_s->open(Module::Main, QStringLiteral("pTmp"),
                                   QStringLiteral("select ID from KH order by ID"), {}, 50);
    ASSERT_EQ(p.rows.size(), 50);
    // Rows written after the open do not show up in later packets of the same cursor.
    auto other = loggedIn();
    other->execute(Module::Main, QStringLiteral("pTmpf"),
                   QStringLiteral("insert into KH (ID, BH, MC) values (500, 'K500', 'new')"), {});
    // A write through this session in between does not disturb the cursor either.
    m_s->execute(Module::Main, QStringLiteral("pTmpf"), QStringLiteral("update KH set MC = 'w' where ID = 1"),
                 {});
    // IDs from every packet are collected in order, starting with the open's packet.
    QList<qint64> ids;
    for (const wire::Row &r : p.rows)
        ids << r.at(0).toLongLong();
    // Fetches continue in packets of 50 until eof: 50, 50, then 20.
    while (!p.eof) {
        p = m_s->fetch(Module::Main, QStringLiteral("pTmp"), 50);
        for (const wire::Row &r : p.rows)
            ids << r.at(0).toLongLong();
    }
    // Exactly IDs 1 to 120 in order, so neither the insert nor the update changed what the cursor
    // returns.
    ASSERT_EQ(ids.size(), 120);
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids.at(i), i + 1);
    // Negative packet size: all rows.
    p = m_s->open(Module::Main, QStringLiteral("pTmp"), QStringLiteral("select ID from KH"), {}, -1);
    // A new open runs the query again and now sees the inserted row: 120 + 1 = 121.
    EXPECT_EQ(p.rows.size(), 121);
    EXPECT_TRUE(p.eof);
}

TEST_F(DatasetTest, ScratchProviderReturnsEveryColumnWithTypes)
{
    // The parameter 7 binds to the ?; ID 7 is odd, so its region is 2 (华北), and QMJE is 7 * 1.5 =
    // 10.5.
    const wire::DataPacket p =
        m_s->open(Module::Main, QStringLiteral("pTmp"),
                  QStringLiteral("select K.*, D.MC as aDQMC, K.ID * 2 as N, 1.5 as R from KH K inner join DQ "
                                 "D on K.DQID=D.ID where K.ID = ?"),
                  {7}, -1);
    const schema::TableDef *kh = schema::findTable(schema::Database::Account, QStringLiteral("KH"));
    ASSERT_NE(kh, nullptr);
    // Every column of KH plus the three computed ones: aDQMC, N and R.
    EXPECT_EQ(p.fields.size(), int(kh->columns.size()) + 3);
    ASSERT_EQ(p.rows.size(), 1);
    // The scratch provider declares no roles, so each field it returns has the Data role.
    for (const wire::FieldDesc &f : p.fields)
        EXPECT_EQ(f.role, UpdateRole::Data);
    EXPECT_EQ(p.fields.at(fieldNames(p).indexOf(QStringLiteral("ZT"))).type, FieldType::Boolean);
    EXPECT_EQ(p.fields.at(fieldNames(p).indexOf(QStringLiteral("BH"))).size, 12);
    // The computed columns are typed too: ID * 2 as Integer and 1.5 as Float.
    EXPECT_EQ(p.fields.at(fieldNames(p).indexOf(QStringLiteral("N"))).type, FieldType::Integer);
    EXPECT_EQ(p.fields.at(fieldNames(p).indexOf(QStringLiteral("R"))).type, FieldType::Float);
    EXPECT_EQ(field(p, 0, QStringLiteral("QMJE")).toDouble(), 10.5);
    EXPECT_EQ(field(p, 0, QStringLiteral("aDQMC")).toString(), QStringLiteral("华北"));
}

TEST_F(DatasetTest, DatesAndBinaryColumns)
{
    auto c = db();
    // The date is stored as text, and the RQ field still comes back as a QDate.
    c->exec(QStringLiteral(
        "INSERT INTO AppLog (uName, cName, CZ, RQ, SJ) VALUES ('u', 'pc', 'x', '2009-03-03', '09:05')"));
    wire::DataPacket p = m_s->open(Module::Main, QStringLiteral("pAppLog"), {}, {}, -1);
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(field(p, 0, QStringLiteral("RQ")).toDate(), QDate(2009, 3, 3));

    // The picture bytes include an embedded NUL, so the length 7 is passed explicitly.
    const QByteArray picture("\x89PNG\0\x01\x02", 7);
    c->exec(QStringLiteral("INSERT INTO Yg_Pict (ID, YGID, Ext, pict) VALUES (1, 5, 'png', ?)"), {picture});
    // Two passes: empty text with the table's own provider, then the same table through pTmp with
    // explicit text; both must treat pict the same way.
    for (const QString &text : {QString(), QStringLiteral("select * from Yg_Pict")}) {
        const QString provider = text.isEmpty() ? QStringLiteral("pYg_Pict") : QStringLiteral("pTmp");
        p = m_s->open(Module::Main, provider, text, {}, -1);
        ASSERT_EQ(p.rows.size(), 1);
        const int pict = fieldNames(p).indexOf(QStringLiteral("pict"));
        ASSERT_GE(pict, 0);
        // pict is marked lazy, so the row holds null in its place and the bytes must be asked for
        // separately.
        EXPECT_TRUE(p.fields.at(pict).lazy);
        EXPECT_TRUE(p.rows.at(0).at(pict).isNull());
        // Every other field of the row serves as a key to find the record; pict itself is removed
        // because it is the value being fetched.
        QVariantMap keys;
        for (int i = 0; i < p.fields.size(); ++i)
            keys.insert(p.fields.at(i).name, p.rows.at(0).at(i));
        keys.remove(QStringLiteral("pict"));
        // The fetched blob must equal the stored bytes, NUL included.
        EXPECT_EQ(m_s->fetchBlob(Module::Main, provider, QStringLiteral("pict"), keys).toByteArray(),
                  picture);
    }
}

// ---- SetFilter ----------------------------------------------------------------------

QVariant setFilter(service::Session &s, const QVariant &arg, Module m = Module::Main)
{
    // Wraps the "SetFilter" call with a single argument, which the tests pass as a list of dataset
    // name and expression; the module defaults to Main.
    return s.call(m, QStringLiteral("SetFilter"), {arg});
}

TEST_F(DatasetTest, FilterByDatasetNameThenOffAgain)
{
    // The filter names the dataset "Kh", not the provider "pKh"; only customer K007, ID 7, passes.
    setFilter(*m_s, QVariantList{QStringLiteral("Kh"), QStringLiteral("BH = 'K007'")});
    wire::DataPacket p = m_s->open(Module::Main, QStringLiteral("pKh"), {}, {}, 50);
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(field(p, 0, QStringLiteral("ID")).toLongLong(), 7);
    EXPECT_TRUE(p.eof);

    setFilter(*m_s, QVariantList{QStringLiteral("Kh"),
                                 QStringLiteral("(DQID = 1 and QMJE >= 150) or MC like '%客户1_'")});
    p = m_s->open(Module::Main, QStringLiteral("pKh"), {}, {}, 5);
    EXPECT_EQ(p.rows.size(), 5); // packets count rows that pass
    int total = p.rows.size();
    // The remaining passing rows are counted across packets of five until eof.
    while (!p.eof) {
        p = m_s->fetch(Module::Main, QStringLiteral("pKh"), 5);
        total += p.rows.size();
    }
    // DQID 1 = even IDs; QMJE >= 150 = ID >= 100: 100..120 even -> 11; 客户10..客户19 -> 10, of which none >=
    // 100.
    EXPECT_EQ(total, 21);

    // An empty expression removes the filter, and all 120 customers return.
    setFilter(*m_s, QVariantList{QStringLiteral("Kh"), QString()});
    p = m_s->open(Module::Main, QStringLiteral("pKh"), {}, {}, -1);
    EXPECT_EQ(p.rows.size(), 120);
}

TEST_F(DatasetTest, FilterRefusals)
{
    // A valid filter is set first, so the test can show that failed calls leave it in place.
    setFilter(*m_s, QVariantList{QStringLiteral("Kh"), QStringLiteral("BH = 'K007'")});
    // Each case pairs an argument with text that the error message must contain: a provider name
    // instead of a dataset name, one or three elements, a bare string instead of a list, two
    // syntax errors, and an unknown field.
    const struct {
        QVariant arg;
        const char *message;
    } cases[] = {
        {QVariantList{QStringLiteral("pKh"), QStringLiteral("BH = 'x'")}, "没有数据集“pKh”"},
        {QVariantList{QStringLiteral("Kh")}, "两个参数"},
        {QVariantList{QStringLiteral("Kh"), QStringLiteral("x"), QStringLiteral("y")}, "两个参数"},
        {QStringLiteral("Kh"), "两个参数"},
        {QVariantList{QStringLiteral("Kh"), QStringLiteral("BH = ")}, "过滤条件错误"},
        {QVariantList{QStringLiteral("Kh"), QStringLiteral("BH = 'x' and")}, "过滤条件错误"},
        {QVariantList{QStringLiteral("Kh"), QStringLiteral("Nope = 1")}, "Nope"},
    };
    for (const auto &c : cases)
        expectRemoteError([&] { setFilter(*m_s, c.arg); }, QString::fromUtf8(c.message));
    // Nothing changed: the first filter still holds.
    const wire::DataPacket p = m_s->open(Module::Main, QStringLiteral("pKh"), {}, {}, -1);
    // Only K007 still passes, so none of the refused calls replaced or cleared the filter.
    EXPECT_EQ(p.rows.size(), 1);
    // The report module has its own datasets.
    expectRemoteError(
        [&] {
            // Dataset names are looked up per module: Kh exists under Main but not under Report.
            setFilter(*m_s, QVariantList{QStringLiteral("Kh"), QString()}, Module::Report);
        },
        QStringLiteral("没有数据集“Kh”"));
}

TEST_F(DatasetTest, FilterOnReportDatasetChecksFieldsAtOpen)
{
    // Setting a filter that names an unknown field is accepted here; the error is raised when
    // pBbPub opens with its text.
    setFilter(*m_s, QVariantList{QStringLiteral("adoPub"), QStringLiteral("Missing = 1")}, Module::Report);
    expectRemoteError(
        [&] {
            m_s->open(Module::Report, QStringLiteral("pBbPub"), QStringLiteral("select ID from KH"), {}, -1);
        },
        QStringLiteral("Missing"));
    // Replacing the filter with a valid one lets the same open succeed, and only IDs 1 to 3 pass.
    setFilter(*m_s, QVariantList{QStringLiteral("adoPub"), QStringLiteral("ID <= 3")}, Module::Report);
    const wire::DataPacket p =
        m_s->open(Module::Report, QStringLiteral("pBbPub"), QStringLiteral("select ID from KH"), {}, -1);
    EXPECT_EQ(p.rows.size(), 3);
}

} // namespace
} // namespace zq::test
