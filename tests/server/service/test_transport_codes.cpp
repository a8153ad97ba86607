// Refusals over the wire carry codes that a client decides on, and batch guard steps hold at
// the moment of commit against another session's writes.
#include "platform/remote/remoteconnection.h"
#include "server/service/datafolder.h"
#include "server/storage/connection.h"
#include "support/demoserversuite.h"
#include "support/login.h"
#include "support/serverfixture.h"
#include "wire/protocol.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using zq::remote::RemoteConnection;
using zq::wire::BatchStep;
using zq::wire::ErrorCode;
using zq::wire::RemoteError;

namespace
{

class CodesTest : public zq::test::DemoServerSuite<CodesTest>
{
protected:
    // A connection bound to account set 001; logged in as SYS unless asked not to.
    static std::unique_ptr<RemoteConnection> client(bool login = true)
    {
        auto c = std::make_unique<RemoteConnection>();
        c->connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
        EXPECT_EQ(zq::test::bindAccount(*c), 0);
        if (login)
            c->call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
        return c;
    }

    static BatchStep statement(const QString &text, const QVariantList &params)
    {
        BatchStep s;
        s.provider = QStringLiteral("pTmp");
        s.commandText = text;
        s.params = params;
        return s;
    }

    static BatchStep guard(const QString &text, const QVariantList &params, const QString &message,
                           ErrorCode code)
    {
        BatchStep s;
        s.guardText = text;
        s.params = params;
        s.guardMessage = message;
        s.guardCode = code;
        return s;
    }

    static QVariant scalar(RemoteConnection &c, const QString &sql)
    {
        const zq::wire::DataPacket p = c.open(QStringLiteral("pTmp"), sql);
        return p.rows.isEmpty() ? QVariant() : p.rows.first().first();
    }
};

// What a call threw: its code and message (Failed and empty when it did not throw).
struct Outcome {
    ErrorCode code = ErrorCode::Failed;
    QString message;
    bool threw = false;
};
Outcome outcomeOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const RemoteError &e) {
        return {e.code(), e.message(), true};
    }
    return {};
}

} // namespace

// One case per kind of refusal: the code is what the client decides on; the session goes on.
TEST_F(CodesTest, RefusalsCarryTheirCode)
{
    auto c = client();
    c->execute(QStringLiteral("pTmp"), QStringLiteral("delete from DQ where ID between 9000 and 9099"));
    c->execute(QStringLiteral("pTmp"), QStringLiteral("insert into DQ (ID, MC) values (9001, '华东')"));
    auto fresh = client(false);

    struct Case {
        const char *name;
        std::function<void()> call;
        ErrorCode code;
    };
    const Case cases[] = {
        {"not logged in", [&] { fresh->execute(QStringLiteral("pTmp"), QStringLiteral("delete from DQ")); },
         ErrorCode::NotLoggedIn},
        {"unknown user",
         [&] {
             fresh->call(QStringLiteral("Login"), {QStringLiteral("NOBODY"), QString()});
         },
         ErrorCode::WrongUser},
        {"wrong password",
         [&] {
             fresh->call(QStringLiteral("Login"), {QStringLiteral("SYS"), QStringLiteral("wrong")});
         },
         ErrorCode::WrongPassword},
        {"unknown method", [&] { c->call(QStringLiteral("NoSuchMethod"), {}); }, ErrorCode::BadRequest},
        {"unknown provider", [&] { c->open(QStringLiteral("pNoSuch"), QString()); }, ErrorCode::BadRequest},
        {"transaction control", [&] { c->execute(QStringLiteral("pTmp"), QStringLiteral("BEGIN")); },
         ErrorCode::StatementRefused},
        {"update without set",
         [&] { c->execute(QStringLiteral("pTmp"), QStringLiteral("update DQ where ID = 1")); },
         ErrorCode::StatementRefused},
        {"duplicate key",
         [&] {
             c->execute(QStringLiteral("pTmp"),
                        QStringLiteral("insert into DQ (ID, MC) values (9001, '重复')"));
         },
         ErrorCode::Duplicate},
        {"text too long",
         [&] {
             c->execute(QStringLiteral("pTmp"), QStringLiteral("insert into DQ (ID, MC) values (9002, ?)"),
                        {QString(13, QChar(u'长'))});
         },
         ErrorCode::TooLong},
        {"deleting the bound account set",
         [&] {
             c->call(QStringLiteral("DeleteAccount"), {QStringLiteral("001"), QString()});
         },
         ErrorCode::AccountInUse},
        {"account set without a number",
         [&] {
             c->call(QStringLiteral("CreateAccount"),
                     {QString(), QStringLiteral("名"), QStringLiteral("公司")});
         },
         ErrorCode::AccountRefused},
        {"guard refused",
         [&] {
             c->applyBatch({guard(QStringLiteral("select ID from DQ where ID = 9001"), {}, QString(),
                                  ErrorCode::GuardRefused)});
         },
         ErrorCode::GuardRefused},
        {"guard that writes",
         [&] {
             c->applyBatch({guard(QStringLiteral("delete from DQ where ID = 9001"), {}, QString(),
                                  ErrorCode::GuardRefused)});
         },
         ErrorCode::StatementRefused},
    };
    for (const Case &k : cases) {
        const Outcome o = outcomeOf(k.call);
        EXPECT_TRUE(o.threw) << k.name;
        EXPECT_EQ(zq::wire::errorCodeText(o.code), zq::wire::errorCodeText(k.code))
            << k.name << ": " << o.message.toStdString();
    }
    // Nothing of the refusals stayed, and the session still answers.
    EXPECT_EQ(scalar(*c, QStringLiteral("select count(*) from DQ where ID between 9000 and 9099")).toInt(),
              1);
    EXPECT_EQ(scalar(*c, QStringLiteral("select MC from DQ where ID = 9001")).toString(),
              QStringLiteral("华东"));
}

// An account set of the registry whose database file has gone is named in Chinese; no server
// path reaches the client.
TEST_F(CodesTest, MissingAccountDatabaseIsNamedWithoutItsPath)
{
    {
        RemoteConnection admin;
        admin.connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
        admin.call(QStringLiteral("CreateAccount"),
                   {QStringLiteral("302"), QStringLiteral("缺库"), QStringLiteral("公司")});
    }
    const QString path = zq::service::DataFolder(s_server->dataDir()).accountDbPath(QStringLiteral("302"));
    ASSERT_TRUE(QFile::remove(path));
    RemoteConnection c;
    c.connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
    ASSERT_EQ(c.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("302"), QString(), QString()})
                  .toInt(),
              0);
    const Outcome o = outcomeOf([&] { c.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()}); });
    ASSERT_TRUE(o.threw);
    EXPECT_EQ(o.code, ErrorCode::UnknownAccount);
    EXPECT_TRUE(o.message.contains(QStringLiteral("帐套 302"))) << o.message.toStdString();
    EXPECT_FALSE(o.message.contains(QLatin1Char('/'))) << o.message.toStdString();
    EXPECT_FALSE(o.message.contains(QStringLiteral("ZqData"))) << o.message.toStdString();
}

// A delete guarded against references: another session adds a reference after this one saw
// none; the delete is refused with the guard's message and code, and nothing of it stays.
TEST_F(CodesTest, GuardRefusesADeleteAgainstANewReference)
{
    auto a = client();
    auto b = client();
    a->execute(QStringLiteral("pTmp"), QStringLiteral("delete from KH where ID between 9100 and 9199"));
    a->execute(QStringLiteral("pTmp"), QStringLiteral("delete from DQ where ID between 9100 and 9199"));
    a->execute(QStringLiteral("pTmp"),
               QStringLiteral("insert into DQ (ID, MC) values (9101, '华南'), (9102, '华北')"));

    auto deleteRegion = [&](qint64 id) {
        a->applyBatch({statement(QStringLiteral("delete from DQ where ID = ?"), {id}),
                       guard(QStringLiteral("select ID from KH where DQID = ?"), {id},
                             QStringLiteral("该地区已被客户使用，不能删除"), ErrorCode::ReferenceInUse)});
    };

    // Session a saw region 9101 unused; session b now gives a customer that region.
    EXPECT_EQ(scalar(*a, QStringLiteral("select count(*) from KH where DQID = 9101")).toInt(), 0);
    b->execute(QStringLiteral("pTmp"),
               QStringLiteral("insert into KH (ID, BH, MC, DQID) values (9101, 'K9101', '甲', 9101)"));
    const Outcome refused = outcomeOf([&] { deleteRegion(9101); });
    ASSERT_TRUE(refused.threw);
    EXPECT_EQ(refused.code, ErrorCode::ReferenceInUse);
    EXPECT_EQ(refused.message, QStringLiteral("该地区已被客户使用，不能删除"));
    EXPECT_EQ(scalar(*b, QStringLiteral("select count(*) from DQ where ID = 9101")).toInt(), 1);

    // The unreferenced region goes.
    EXPECT_FALSE(outcomeOf([&] { deleteRegion(9102); }).threw);
    EXPECT_EQ(scalar(*b, QStringLiteral("select count(*) from DQ where ID = 9102")).toInt(), 0);
}

// Two sessions allocate 60 each against one open amount of 100 at the same moment: the guard
// lets exactly one through, and what is allocated never exceeds what was open.
TEST_F(CodesTest, GuardLetsOnlyOneOfTwoRacingAllocationsThrough)
{
    auto setup = client();
    for (int round = 0; round < 5; ++round) {
        setup->execute(QStringLiteral("pTmp"), QStringLiteral("delete from XSSKZB where KHID = 9200"));
        setup->execute(QStringLiteral("pTmp"), QStringLiteral("delete from KH where ID = 9200"));
        setup->execute(QStringLiteral("pTmp"),
                       QStringLiteral("insert into KH (ID, BH, MC, QCJE) values (9200, 'K9200', '乙', 100)"));
        // Each session connects on the thread that uses it.
        auto allocate = [](qint64 id) {
            auto c = client();
            return outcomeOf([&] {
                c->applyBatch(
                    {statement(QStringLiteral("insert into XSSKZB (ID, KHID, JE) values (?, 9200, 60)"),
                               {id}),
                     guard(QStringLiteral("select ID from KH where ID = 9200 and "
                                          "(select sum(JE) from XSSKZB where KHID = 9200) > QCJE"),
                           {}, QStringLiteral("收款超过未结金额"), ErrorCode::Conflict)});
            });
        };
        Outcome first, second;
        std::thread ta([&] { first = allocate(920001 + round * 10); });
        std::thread tb([&] { second = allocate(920002 + round * 10); });
        ta.join();
        tb.join();
        EXPECT_NE(first.threw, second.threw) << "round " << round;
        const Outcome &refused = first.threw ? first : second;
        EXPECT_EQ(refused.code, ErrorCode::Conflict) << refused.message.toStdString();
        EXPECT_EQ(refused.message, QStringLiteral("收款超过未结金额"));
        EXPECT_EQ(scalar(*setup, QStringLiteral("select sum(JE) from XSSKZB where KHID = 9200")).toDouble(),
                  60.0);
    }
}

// Clients read and write rows only: no table, index, view or trigger of theirs, also behind a
// comment, and the schema is as it was.
TEST_F(CodesTest, SchemaChangesFromClientsAreRefused)
{
    auto c = client();
    const QString countObjects = QStringLiteral("select count(*) from sqlite_master");
    const int before = scalar(*c, countObjects).toInt();
    const char *const statements[] = {
        "create table Leak (v text)",
        "create temp table Leak (v text)",
        "create index ixDqMc on DQ (MC)",
        "create view vDq as select * from DQ",
        "create trigger tLeak after update on AppUser begin insert into DQ (ID, MC) values (new.ID, 'x'); "
        "end",
        "/* a comment first */ create trigger tLeak after update on AppUser begin delete from DQ; end",
        "alter table DQ add column X text",
        "drop table DQ",
        "drop index ixDqMc",
    };
    for (const char *sql : statements) {
        const Outcome o = outcomeOf([&] { c->execute(QStringLiteral("pTmp"), QString::fromUtf8(sql)); });
        EXPECT_TRUE(o.threw) << sql;
        EXPECT_EQ(o.code, ErrorCode::StatementRefused) << sql << ": " << o.message.toStdString();
        const Outcome inBatch = outcomeOf([&] { c->applyBatch({statement(QString::fromUtf8(sql), {})}); });
        EXPECT_EQ(inBatch.code, ErrorCode::StatementRefused) << sql << ": " << inBatch.message.toStdString();
    }
    EXPECT_EQ(scalar(*c, countObjects).toInt(), before);
    // Row work goes on, and the server's own table for NextId still appears when first needed.
    EXPECT_GT(c->call(QStringLiteral("NextId"), {QStringLiteral("DQ"), QStringLiteral("ID")}).toLongLong(),
              0);
}

// A trigger on the user table (made behind the server's back, as a file may carry one) copies
// whatever an update of AppUser holds into a table clients can read. The server's own password
// writes (the re-hash of a plain password at login, ChangePassword) run with triggers off: the
// table stays empty, while the writes themselves happen.
TEST_F(CodesTest, PasswordWritesFireNoTrigger)
{
    {
        RemoteConnection admin;
        admin.connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
        admin.call(QStringLiteral("CreateAccount"),
                   {QStringLiteral("301"), QStringLiteral("探针"), QStringLiteral("公司")});
    }
    const QString path = zq::service::DataFolder(s_server->dataDir()).accountDbPath(QStringLiteral("301"));
    {
        zq::storage::Connection db(path);
        db.execScript(QStringLiteral("create table Leak (v text);"
                                     "create trigger tLeak after update on AppUser begin "
                                     "insert into Leak (v) values (old.uPassword), (new.uPassword); end;"
                                     "update AppUser set uPassword = 'plain' where uCode = 'SYS';"
                                     "delete from Leak;"));
    }

    RemoteConnection c;
    c.connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
    ASSERT_EQ(c.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("301"), QString(), QString()})
                  .toInt(),
              0);
    c.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QStringLiteral("plain")});
    c.call(QStringLiteral("ChangePassword"), {QStringLiteral("plain"), QStringLiteral("newpw")});

    EXPECT_EQ(scalar(c, QStringLiteral("select count(*) from Leak")).toInt(), 0);
    zq::storage::Connection db(path);
    const QString stored =
        db.scalar(QStringLiteral("select uPassword from AppUser where uCode = 'SYS'")).toString();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_NE(stored, QStringLiteral("plain"));
    EXPECT_NE(stored, QStringLiteral("newpw"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Leak")).toInt(), 0);
    // The new password is the one that logs in.
    RemoteConnection again;
    again.connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
    ASSERT_EQ(
        again.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("301"), QString(), QString()})
            .toInt(),
        0);
    EXPECT_EQ(outcomeOf([&] {
                  again.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QStringLiteral("newpw")});
              }).threw,
              false);
}

// Before login a connection reads the registry and the user list by their own texts, binds and
// logs in; everything else is refused as not logged in, and the session stays usable.
TEST_F(CodesTest, BeforeLoginOnlyTheStartUpReadsAreServed)
{
    auto c = client(false);
    EXPECT_GT(c->open(QStringLiteral("dspAccounts")).rows.size(), 0);
    const zq::wire::DataPacket users = c->open(QStringLiteral("pAppUser"));
    EXPECT_GT(users.rows.size(), 0);
    EXPECT_EQ(users.fields.size(), 3); // ID, uCode, uName
    EXPECT_EQ(c->call(QStringLiteral("GetAccounts"), {}).toInt(), 0);

    struct Case {
        const char *name;
        std::function<void()> call;
    };
    const Case refused[] = {
        {"registry with text of its own",
         [&] {
             c->open(QStringLiteral("dspAccounts"), QStringLiteral("select * from Act_ZQSys where 1 = 1"));
         }},
        {"registry read as another table",
         [&] { c->open(QStringLiteral("dspAccounts"), QStringLiteral("select name from sqlite_master")); }},
        {"user list with text of its own",
         [&] { c->open(QStringLiteral("pAppUser"), QStringLiteral("select * from KH")); }},
        {"an account provider", [&] { c->open(QStringLiteral("pKh")); }},
        {"a statement", [&] { c->execute(QStringLiteral("pTmp"), QStringLiteral("delete from DQ")); }},
        {"a batch", [&] { c->applyBatch({statement(QStringLiteral("delete from DQ"), {})}); }},
        {"a number", [&] { c->call(QStringLiteral("NextBillNo"), {QStringLiteral("XS")}); }},
        {"a filter",
         [&] {
             c->call(QStringLiteral("SetFilter"), {QVariantList{QStringLiteral("adsKh"), QString()}});
         }},
        {"a backup", [&] { c->call(QStringLiteral("BackupAccount"), {}); }},
    };
    for (const Case &k : refused) {
        const Outcome o = outcomeOf(k.call);
        EXPECT_TRUE(o.threw) << k.name;
        EXPECT_EQ(o.code, ErrorCode::NotLoggedIn) << k.name << ": " << o.message.toStdString();
    }
    c->call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
    EXPECT_GT(c->open(QStringLiteral("pKh")).rows.size(), 0);
}

// The rows of a change set fail with codes too: a row deleted meanwhile is a conflict, a
// duplicate key and an over-long text say so in Chinese naming the field; a batch keeps the
// code of its failing row.
TEST_F(CodesTest, ChangeSetRowsCarryTheirCode)
{
    auto c = client();
    c->execute(QStringLiteral("pTmp"), QStringLiteral("delete from DQ where ID between 9300 and 9399"));
    c->execute(QStringLiteral("pTmp"), QStringLiteral("insert into DQ (ID, MC) values (9301, '西北')"));
    using zq::wire::RowChange;
    auto remove = [](qint64 id, const QString &name) {
        RowChange r;
        r.kind = RowChange::Kind::Delete;
        r.oldValues = {{QStringLiteral("ID"), id}, {QStringLiteral("MC"), name}};
        return r;
    };
    auto insert = [](qint64 id, const QString &name) {
        RowChange r;
        r.kind = RowChange::Kind::Insert;
        r.newValues = {{QStringLiteral("ID"), id}, {QStringLiteral("MC"), name}};
        return r;
    };
    struct Case {
        const char *name;
        RowChange row;
        ErrorCode code;
        const char *messagePart;
    };
    const Case cases[] = {
        {"deleted meanwhile", remove(9399, QStringLiteral("已删")), ErrorCode::Conflict, "其他用户"},
        {"duplicate key", insert(9301, QStringLiteral("重复")), ErrorCode::Duplicate, "不能重复"},
        {"text too long", insert(9302, QString(13, QChar(u'长'))), ErrorCode::TooLong, "最多12个字符"},
    };
    for (const Case &k : cases) {
        const zq::wire::ApplyResult r = c->apply(QStringLiteral("pDq"), {k.row}, -1);
        ASSERT_EQ(r.errors.size(), 1) << k.name;
        EXPECT_EQ(r.errors.first().code, k.code) << k.name << ": " << r.errors.first().message.toStdString();
        EXPECT_TRUE(r.errors.first().message.contains(QString::fromUtf8(k.messagePart)))
            << k.name << ": " << r.errors.first().message.toStdString();
        BatchStep step;
        step.provider = QStringLiteral("pDq");
        step.changes = {k.row};
        const Outcome o = outcomeOf([&] { c->applyBatch({step}); });
        EXPECT_EQ(o.code, k.code) << k.name << ": " << o.message.toStdString();
    }
    EXPECT_EQ(scalar(*c, QStringLiteral("select MC from DQ where ID = 9301")).toString(),
              QStringLiteral("西北"));
    EXPECT_EQ(scalar(*c, QStringLiteral("select count(*) from DQ where ID = 9302")).toInt(), 0);
}
