// What the server tells a client of a refusal is a Chinese sentence a user can be shown: no
// English, no path of the server, no internals of the database engine. Names the client sent
// are quoted back as they were.
#include "platform/remote/remoteconnection.h"
#include "support/demoserversuite.h"
#include "support/login.h"
#include "support/serverfixture.h"
#include "wire/types.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using zq::remote::RemoteConnection;
using zq::wire::RemoteError;

namespace
{

// Uses the same shared-server base as the other suites; s_server in the cases and checks below
// comes from it.
class ClientMessagesTest : public zq::test::DemoServerSuite<ClientMessagesTest>
{
protected:
    // A connection bound to account set 001; logged in as SYS unless asked not to.
    static std::unique_ptr<RemoteConnection> client(bool login = true)
    {
        auto c = std::make_unique<RemoteConnection>();
        // The runaway query reads a gigabyte before it is refused: slow on a loaded machine.
        c->setTimeout(180000);
        c->connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
        // The bind result is not checked here; a session that is not logged in still has to be
        // bound, so the before-login cases are refused only for the missing login.
        zq::test::bindAccount(*c);
        if (login)
            c->call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
        return c;
    }
};

// The message a refused call answered; empty when the call went through.
QString refusal(const std::function<void()> &f)
{
    // Only RemoteError is caught; any other exception escapes and fails the test rather than
    // counting as a refusal.
    try {
        f();
    } catch (const RemoteError &e) {
        return e.message();
    }
    return {};
}

// What stays of a message once the names it quotes (“…”) are taken out.
QString withoutQuotedNames(const QString &message)
{
    // Each “…” span is removed together with its curly quotes. A name the client sent, such as
    // “NoSuchTable”, is then not counted as English in the server's own text.
    static const QRegularExpression quoted(QStringLiteral("“[^”]*”"));
    return QString(message).remove(quoted);
}

bool hasChinese(const QString &text)
{
    // True as soon as one character lies in 0x4E00–0x9FFF, the CJK Unified Ideographs block.
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

} // namespace

TEST_F(ClientMessagesTest, RefusalsAreChineseWithoutPathsOrInternals)
{
    auto c = client();
    // Bound but never logged in, for the cases that must be refused before login.
    auto fresh = client(false);
    // A recursive query with no stopping condition, each row carrying a 4,000,000-byte blob. It
    // can only end by the server refusing it as too large.
    const QString endless = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) "
                                           "select x, zeroblob(4000000) as B from c");

    struct Case {
        const char *name;
        std::function<void()> call;
        const char *says; // a part of the expected sentence
    };
    // The helpers capture c by reference and the literal pointers and arguments by value. The
    // literals have static storage, so the calls stay valid after the helpers return.
    auto call = [&](const char *method, const QVariantList &args) {
        return [&c, method, args] { c->call(QString::fromLatin1(method), args); };
    };
    auto execute = [&](const char *text) {
        return [&c, text] { c->execute(QStringLiteral("pTmp"), QString::fromUtf8(text)); };
    };
    auto open = [&](const char *text) {
        return [&c, text] { c->open(QStringLiteral("pTmp"), QString::fromUtf8(text)); };
    };
    const Case cases[] = {
        {"unknown provider", [&] { c->open(QStringLiteral("pNoSuchProvider")); },
         "没有数据提供者“pNoSuchProvider”"},
        {"unknown method", call("NoSuchMethod", {}), "没有方法“NoSuchMethod”"},
        {"login without arguments", [&] { fresh->call(QStringLiteral("Login"), {}); }, "登录需要两个参数"},
        {"change password with one argument", call("ChangePassword", {QStringLiteral("x")}), "修改密码需要"},
        {"bill number without a key", call("NextBillNo", {}), "取单据号需要"},
        {"id without a table", call("NextId", {}), "取新编号需要"},
        {"id of an unknown table", call("NextId", {QStringLiteral("NoSuchTable")}), "没有表“NoSuchTable”"},
        {"id of an unknown column", call("NextId", {QStringLiteral("DQ"), QStringLiteral("NoSuchColumn")}),
         "字段“NoSuchColumn”"},
        {"create with one argument", call("CreateAccount", {QStringLiteral("777")}), "新建帐套需要三个参数"},
        {"rename without arguments", call("RenameAccount", {}), "修改帐套名称需要"},
        {"delete without arguments", call("DeleteAccount", {}), "删除帐套需要"},
        {"delete of a missing account set", call("DeleteAccount", {QStringLiteral("998"), QString()}),
         "帐套 998 不存在"},
        {"restore with one argument", call("RestoreAccount", {QStringLiteral("x")}), "恢复帐套需要三个参数"},
        {"restore of a path",
         call("RestoreAccount",
              {QStringLiteral("../../etc/passwd"), QStringLiteral("777"), QStringLiteral("名")}),
         "备份文件“passwd”不存在"},
        {"restore of a missing backup",
         call("RestoreAccount",
              {QStringLiteral("nothere_ZqData.db"), QStringLiteral("777"), QStringLiteral("名")}),
         "备份文件“nothere_ZqData.db”不存在"},
        {"backup of another account set", call("BackupAccount", {QStringLiteral("002")}), "只能备份当前"},
        {"filter without its expression", call("SetFilter", {QVariant(QVariantList{QStringLiteral("Kh")})}),
         "设置过滤条件需要两个参数"},
        {"filter that does not parse",
         call("SetFilter", {QVariant(QVariantList{QStringLiteral("Kh"), QStringLiteral("BH = ")})}),
         "过滤条件错误"},
        {"filter on an unknown field",
         call("SetFilter", {QVariant(QVariantList{QStringLiteral("Kh"), QStringLiteral("Nope = 1")})}),
         "“Nope”不存在"},
        {"filter of an unknown dataset",
         call("SetFilter", {QVariant(QVariantList{QStringLiteral("NoSuchSet"), QStringLiteral("BH = 1")})}),
         "没有数据集“NoSuchSet”"},
        {"fetch before open", [&] { fresh->fetch(QStringLiteral("dspAccounts")); }, "尚未打开"},
        {"before login", [&] { fresh->execute(QStringLiteral("pTmp"), QStringLiteral("delete from DQ")); },
         "请先登录"},
        {"runaway query", [&] { c->open(QStringLiteral("pTmp"), endless); }, "结果集太大"},
        {"update without set", execute("update DQ where ID = 1"), "操作已取消"},
        {"transaction control", execute("BEGIN"), "事务由服务器控制"},
        {"transaction behind a comment", execute("/* x */ BEGIN IMMEDIATE"), "不允许执行"},
        {"schema change", execute("drop table DQ"), "不能修改数据库结构"},
        {"query run as a command", execute("select * from DQ"), "查询语句不能作为命令执行"},
        {"blank command after a query",
         [&] {
             // A blank command falls back to the dataset's last text, here a query (were it one
             // that never ends, it would hold a server thread for good).
             c->open(QStringLiteral("pTmp"), QStringLiteral("select * from DQ"));
             // The blank text must be refused by the same query check as an explicit select, not
             // run as the earlier query.
             c->execute(QStringLiteral("pTmp"), QString());
         },
         "查询语句不能作为命令执行"},
        {"misspelt column", open("select NoSuchColumn from DQ"), "没有字段“NoSuchColumn”"},
        {"misspelt table", open("select * from NoSuchTable"), "没有表“NoSuchTable”"},
        {"syntax error", open("select ID from DQ where"), "数据库操作失败"},
        {"unknown function", open("select nosuchfunction(1)"), "没有函数“nosuchfunction”"},
        {"construct the dialect lacks", open("TRANSFORM sum(a) select b from t group by b pivot c"),
         "不支持这种语句写法"},
        {"unterminated text", open("select 'abc from DQ"), "文本缺少结束的引号"},
        {"function refusing its argument", open("select mid('abc', 0)"), "函数“mid”"},
        {"a query that changes data", open("delete from DQ where ID = -1"), "只能使用查询语句"},
        {"password through a change set",
         [&] {
             // A Modify change on pAppUser keyed by ID 1 that sets uPassword. The password column
             // must be refused through this path.
             zq::wire::RowChange rc;
             rc.kind = zq::wire::RowChange::Kind::Modify;
             rc.oldValues = {{QStringLiteral("ID"), 1}};
             rc.newValues = {{QStringLiteral("uPassword"), QStringLiteral("x")}};
             c->apply(QStringLiteral("pAppUser"), zq::wire::ChangeSet{rc});
         },
         "密码不能通过数据集修改"},
        {"unknown remote class",
         [] {
             // The refusal comes from connectTo itself; no call is made.
             RemoteConnection r;
             r.connectTo(s_server->host(), s_server->port(), QStringLiteral("NoSuchClass"));
         },
         "远程对象类"},
        {"report connection with an unknown token",
         [] {
             RemoteConnection r;
             // DatasBb with a token the server never issued.
             r.connectTo(s_server->host(), s_server->port(), QStringLiteral("DatasBb"), QStringLiteral("x"));
         },
         "会话令牌"},
    };
    // Four or more Latin letters in a row, checked only on the text outside quotes. A word like
    // "sqlite" would fail, while "ID" would pass.
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{4,}"));
    // Any name joined by a slash or backslash, such as "etc/passwd". It is checked on the whole
    // message, quotes included, so the restore case may quote back only "passwd".
    static const QRegularExpression path(QStringLiteral("[\\w.-]*[/\\\\][\\w.-]+"));
    // Each case must be refused, say its expected part, and show Chinese outside its quotes. It
    // must also show no long English word, path, data folder or database engine name.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString message = refusal(k.call);
        const QString own = withoutQuotedNames(message);
        EXPECT_FALSE(message.isEmpty()) << "not refused";
        EXPECT_TRUE(hasChinese(own)) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(k.says))) << message.toStdString();
        EXPECT_FALSE(english.match(own).hasMatch()) << message.toStdString();
        EXPECT_FALSE(path.match(message).hasMatch()) << message.toStdString();
        EXPECT_FALSE(message.contains(s_server->dataDir())) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("sqlite"), Qt::CaseInsensitive))
            << message.toStdString();
    }
    // The session that was refused all this still works.
    EXPECT_EQ(c->open(QStringLiteral("pTmp"), QStringLiteral("select 1 as N")).rows.size(), 1);
}
