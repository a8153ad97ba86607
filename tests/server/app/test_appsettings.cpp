// Settings resolution: built-in defaults < ZqServer.ini < command line.
#include "server/app/servercommandline.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zq::serverapp::AppSettings;
using zq::serverapp::ServerCommandLine;

namespace
{

// Fixture that gives each test a fresh temporary directory whose bin subfolder plays the program
// folder; bin is only created when writeIni needs it.
class AppSettingsTest : public ::testing::Test
{
protected:
    // Stops the test if the temporary directory could not be made, since every path below is built
    // from it.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Program folder handed to resolve: the default data folder and relative DataFolder values are
    // taken against it, as the tests below expect.
    QString programDir() const { return m_dir.path() + QStringLiteral("/bin"); }

    void writeIni(const QString &path, const QByteArray &content)
    {
        // Creates missing parent folders such as bin or etc before writing; an ASSERT in this void
        // helper only returns from the helper, so the calling test carries on.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Parses and resolves; returns false with *error like the program does.
    bool resolve(const QStringList &args, AppSettings *s, QString *error)
    {
        ServerCommandLine cl;
        // The program name is prepended because parse expects it as the first argument; a parse
        // failure is reported through error just like a resolve failure.
        if (!cl.parse(QStringList{QStringLiteral("ZqServer")} + args)) {
            *error = cl.errorText();
            return false;
        }
        // resolve gets programDir so it can find ZqServer.ini beside the program and anchor
        // relative folders there.
        return cl.resolve(programDir(), s, error);
    }

    QTemporaryDir m_dir;
};

// With no ini and no options every field takes its built-in default; settingsFile stays empty
// because no file was read.
TEST_F(AppSettingsTest, DefaultsWithoutSettingsFile)
{
    AppSettings s;
    QString error;
    ASSERT_TRUE(resolve({}, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.dataFolder, programDir() + QStringLiteral("/data"));
    EXPECT_EQ(s.port, 211);
    EXPECT_EQ(s.bindAddress, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_FALSE(s.demo);
    EXPECT_FALSE(s.headless);
    EXPECT_TRUE(s.settingsFile.isEmpty());
    EXPECT_EQ(s.maxConnections, 512);
    EXPECT_EQ(s.frameTimeoutMs, 30000);
    EXPECT_EQ(s.maxFrameBytes, 64 * 1024 * 1024);
}

// The same AppSettings is resolved twice: the first pass takes the ini values, and the second
// shows that command-line values replace them.
TEST_F(AppSettingsTest, LimitsFromSettingsFileAndCommandLine)
{
    writeIni(programDir() + QStringLiteral("/ZqServer.ini"),
             "[server]\nMaxConnections=20\nFrameTimeoutMs=5000\nMaxFrameBytes=1048576\n");
    AppSettings s;
    QString error;
    ASSERT_TRUE(resolve({}, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.maxConnections, 20);
    EXPECT_EQ(s.frameTimeoutMs, 5000);
    EXPECT_EQ(s.maxFrameBytes, 1048576);
    ASSERT_TRUE(resolve({"--max-connections", "3", "--frame-timeout-ms", "250", "--max-frame-bytes", "8192"},
                        &s, &error))
        << error.toStdString();
    EXPECT_EQ(s.maxConnections, 3);
    EXPECT_EQ(s.frameTimeoutMs, 250);
    EXPECT_EQ(s.maxFrameBytes, 8192);
}

// DataFolder=../books is taken from bin, so tmp/bin/../books must come out normalised as
// tmp/books.
TEST_F(AppSettingsTest, SettingsFileBesideProgramIsReadAndRelativeFolderIsProgramRelative)
{
    writeIni(programDir() + QStringLiteral("/ZqServer.ini"),
             "[server]\nDataFolder=../books\nPort=2110\nBindAddress=127.0.0.1\n");
    AppSettings s;
    QString error;
    ASSERT_TRUE(resolve({}, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.dataFolder, m_dir.path() + QStringLiteral("/books"));
    EXPECT_EQ(s.port, 2110);
    EXPECT_EQ(s.bindAddress, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(s.settingsFile, programDir() + QStringLiteral("/ZqServer.ini"));
}

// With --config the named file is read instead of the one beside the program, then each option
// overrides it: port 0 is accepted, and --bind * gives QHostAddress::Any rather than the AnyIPv4
// default.
TEST_F(AppSettingsTest, CommandLineOverridesSettingsFile)
{
    const QString ini = m_dir.path() + QStringLiteral("/etc/other.ini");
    writeIni(ini, "[server]\nDataFolder=/srv/zq\nPort=2110\nBindAddress=127.0.0.1\n");
    const QString data = m_dir.path() + QStringLiteral("/cli-data");
    AppSettings s;
    QString error;
    ASSERT_TRUE(resolve(
        {"--config", ini, "--data", data, "--port", "0", "--bind", "*", "--demo", "--headless"}, &s, &error))
        << error.toStdString();
    EXPECT_EQ(s.settingsFile, ini);
    EXPECT_EQ(s.dataFolder, data);
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.bindAddress, QHostAddress(QHostAddress::Any));
    EXPECT_TRUE(s.demo);
    EXPECT_TRUE(s.headless);
}

// Keys outside the [server] group are ignored: Port=1 under [other] leaves the port at 211.
TEST_F(AppSettingsTest, SettingsFileWithoutServerKeysKeepsDefaults)
{
    writeIni(programDir() + QStringLiteral("/ZqServer.ini"), "[other]\nPort=1\n");
    AppSettings s;
    QString error;
    ASSERT_TRUE(resolve({}, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.port, 211);
    EXPECT_EQ(s.dataFolder, programDir() + QStringLiteral("/data"));
}

// Every unusable value is refused with a message naming it.
TEST_F(AppSettingsTest, BadValuesAreRefusedWithClearMessage)
{
    // messagePart is the text the error must contain, either the bad value itself or the option or
    // key name.
    struct Case {
        const char *name;
        QByteArray ini; // written beside the program when not empty
        QStringList args;
        const char *messagePart;
    };
    // Bounds exercised: 65536 is one past the largest port, 99999999999 is beyond the int range,
    // and 0 or a negative count of connections is refused.
    const QList<Case> cases = {
        {"cli port text", {}, {"--port", "abc"}, "abc"},
        {"cli port too big", {}, {"--port", "65536"}, "65536"},
        {"cli port negative", {}, {"--port", "-1"}, "-1"},
        {"cli bind", {}, {"--bind", "not.an.address"}, "not.an.address"},
        {"cli empty data", {}, {"--data", ""}, "--data"},
        {"missing config", {}, {"--config", "/nonexistent/zq.ini"}, "/nonexistent/zq.ini"},
        {"unknown option", {}, {"--frobnicate"}, "frobnicate"},
        {"positional", {}, {"stray"}, "stray"},
        {"ini port", "[server]\nPort=99999\n", {}, "99999"},
        {"ini bind", "[server]\nBindAddress=localhost-ish\n", {}, "localhost-ish"},
        {"cli no connections", {}, {"--max-connections", "0"}, "--max-connections"},
        {"cli timeout text", {}, {"--frame-timeout-ms", "soon"}, "soon"},
        {"cli frame too big", {}, {"--max-frame-bytes", "99999999999"}, "99999999999"},
        {"ini connections", "[server]\nMaxConnections=-3\n", {}, "MaxConnections"},
        {"ini timeout", "[server]\nFrameTimeoutMs=1.5\n", {}, "FrameTimeoutMs"},
        {"ini frame", "[server]\nMaxFrameBytes=plenty\n", {}, "plenty"},
    };
    for (const Case &c : cases) {
        // The ini is removed before each case so one case's file never leaks into the next.
        QFile::remove(programDir() + QStringLiteral("/ZqServer.ini"));
        if (!c.ini.isEmpty())
            writeIni(programDir() + QStringLiteral("/ZqServer.ini"), c.ini);
        AppSettings s;
        // Sentinel port: if resolve failed but still wrote into s, the final check of the loop
        // catches the partial update.
        s.port = 4242;
        QString error;
        EXPECT_FALSE(resolve(c.args, &s, &error)) << c.name;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.messagePart)))
            << c.name << ": " << error.toStdString();
        EXPECT_EQ(s.port, 4242) << c.name << ": settings changed although refused";
    }
}

// --help must parse successfully and set helpRequested, and the help text must mention every
// option as well as the settings file name.
TEST(ServerCommandLine, HelpNamesEveryOption)
{
    ServerCommandLine cl;
    ASSERT_TRUE(cl.parse({QStringLiteral("ZqServer"), QStringLiteral("--help")}));
    EXPECT_TRUE(cl.helpRequested());
    const QString help = cl.parser().helpText();
    for (const char *option :
         {"--config", "--data", "--port", "--bind", "--demo", "--headless", "--max-connections",
          "--frame-timeout-ms", "--max-frame-bytes", "ZqServer.ini"})
        EXPECT_TRUE(help.contains(QString::fromLatin1(option))) << option;
}

} // namespace
