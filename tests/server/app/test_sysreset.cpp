// The operator's reset of an account set's "SYS" password with the server program itself, on
// the server's computer, while the server runs.
#include "platform/remote/remoteconnection.h"
#include "support/serverfixture.h"
#include "wire/remoteerror.h"

#include <QProcess>
#include <gtest/gtest.h>

using zq::test::TestServer;

namespace
{

// The defaults, exit code -1 and empty output, stand for a run that did not start or did not end
// normally.
struct CommandRun {
    int exitCode = -1;
    QString output;
};

// Runs the server binary in reset mode on the given data folder and passes the new password on
// standard input.
CommandRun resetCommand(const QString &dataDir, const QString &accountNo, const QByteArray &input)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(zq::test::serverBinary(),
            {QStringLiteral("--data"), dataDir, QStringLiteral("--reset-sys-password"), accountNo});
    if (!p.waitForStarted(10000))
        return {};
    p.write(input);
    // Closing standard input lets the program see where the input ends after the line.
    p.closeWriteChannel();
    // A crash or a run longer than 30 s gives back the default CommandRun.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAll())};
}

// Connects with "datas" and picks account set "001" through ConnectAct, where any nonzero result
// counts as failure. It then logs in as SYS, and a RemoteError from Login means the password was
// wrong.
bool canLogin(const TestServer &server, const QString &password)
{
    zq::remote::RemoteConnection cn;
    cn.connectTo(server.host(), server.port(), QStringLiteral("datas"));
    if (cn.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()})
            .toInt() != 0)
        return false;
    try {
        cn.call(QStringLiteral("Login"), {QStringLiteral("SYS"), password});
        return true;
    } catch (const zq::wire::RemoteError &) {
        return false;
    }
}

} // namespace

TEST(SysPasswordReset, TheServerProgramResetsSysWhileTheServerRuns)
{
    TestServer server;
    ASSERT_TRUE(server.start({QStringLiteral("--demo")})) << server.error().toStdString();
    ASSERT_TRUE(canLogin(server, QString()));

    // "geheim\n" becomes the new password, so the empty password must stop working and "geheim"
    // must start working.
    CommandRun r = resetCommand(server.dataDir(), QStringLiteral("001"), "geheim\n");
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_FALSE(canLogin(server, QString()));
    EXPECT_TRUE(canLogin(server, QStringLiteral("geheim")));

    // An empty line: no password again (Windows line ends too).
    r = resetCommand(server.dataDir(), QStringLiteral("001"), "\r\n");
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(canLogin(server, QString()));
    // The reset runs beside the live server and must not stop it.
    EXPECT_TRUE(server.isRunning());
}

TEST(SysPasswordReset, RefusesWhatItCannotDoAndChangesNothing)
{
    TestServer server;
    ASSERT_TRUE(server.start({QStringLiteral("--demo")})) << server.error().toStdString();
    // Every refusal should exit with code 1 and print the given text.
    struct Case {
        const char *name;
        QString accountNo;
        QByteArray input;
        const char *says;
    } cases[] = {
        {"unknown account set", QStringLiteral("999"), "x\n", "not registered"},
        {"a path instead of a number", QStringLiteral("../001"), "x\n", "not registered"},
        {"password too long", QStringLiteral("001"), "123456789\n", "8"},
    };
    for (const Case &c : cases) {
        const CommandRun r = resetCommand(server.dataDir(), c.accountNo, c.input);
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QString::fromUtf8(c.says))) << c.name << ": " << r.output.toStdString();
    }
    // After all the refused runs, SYS still logs in with the empty password, so none of them
    // changed anything.
    EXPECT_TRUE(canLogin(server, QString()));
}
