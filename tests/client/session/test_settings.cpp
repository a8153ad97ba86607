/*
 * Tests the client's settings files and the server-address dialog inside a temporary folder. SetUp
 * points ClientSettings at a fresh QTemporaryDir and resets SessionInfo. Each test writes or reads
 * raw file bytes around the calls, so both the values read back and the text left on disk can be
 * checked. TearDown sets the base folder back to an empty string.
 */
#include "client/data/clientsettings.h"
#include "client/data/inifile.h"
#include "client/data/sessioninfo.h"
#include "client/session/startup/frmseveradress.h"
#include "platform/widgets/messageservice.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq::session;

namespace
{

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // isValid is false when the temporary folder could not be made; the test then stops before
        // any settings file is written.
        ASSERT_TRUE(m_dir.isValid());
        ClientSettings::setBaseDir(m_dir.path());
        // SessionInfo is shared between tests, so it is reset to keep a host or port left by an
        // earlier test out of the sessionInfo() checks.
        SessionInfo::reset();
    }
    void TearDown() override { ClientSettings::setBaseDir(QString()); }
    void writeFile(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // QFile flushes and closes when f leaves scope, so the bytes are on disk before the caller
        // reads them through ClientSettings.
        f.write(text);
    }
    QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // A missing or unreadable file reads as an empty array, so contains and startsWith checks
        // then fail instead of throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SettingsTest, HostLookupFindsTheFirstHostNameLineInAnySection)
{
    struct Case {
        const char *file;
        const char *host;
    };
    // The lookup takes the first hostname key in any letter case and in any section, with spaces
    // trimmed around the value. The third case gives "spaced", not "second", because the line in
    // [a] comes first. A key of just "host" gives empty. A commented line is skipped. Three
    // leading bytes before the first section still let "bom" be found.
    const Case cases[] = {
        {"[hostname]\r\nhostname=server1\r\n", "server1"},
        {"[other]\nfoo=1\nHostName=10.0.0.7\n", "10.0.0.7"},
        {"[a]\nHOSTNAME = spaced \n[hostname]\nhostname=second\n", "spaced"},
        {"[hostname]\nhost=x\n", ""},
        {"; HostName=commented\n[s]\nhostname=real\n", "real"},
        {"\xEF\xBB\xBF[hostname]\nhostname=bom\n", "bom"},
    };
    for (const auto &c : cases) {
        // writeFile truncates, so each case replaces the previous file entirely.
        writeFile(ClientSettings::sysConfigPath(), c.file);
        EXPECT_EQ(ClientSettings::readHost(), QString::fromUtf8(c.host)) << c.file;
    }
    QFile::remove(ClientSettings::sysConfigPath());
    // With no file at all, readHost returns an empty string, not a default address.
    EXPECT_EQ(ClientSettings::readHost(), QString());
}

TEST_F(SettingsTest, WritingAValueKeepsTheRestOfTheFile)
{
    const QString path = m_dir.path() + "/x.ini";
    writeFile(path, "; note\n[CurrentWork]\nItemIndex=2\nDay=7\n\n[Other]\nKey=v\n");
    IniFile ini(path);
    // Section and key names match in any case: the existing Day line takes the value 30 instead of
    // a second Day line being added.
    ASSERT_TRUE(ini.writeString("currentwork", "day", "30"));
    ASSERT_TRUE(ini.writeString("CurrentWork", "DateA", "2006-01-01"));
    // A missing section is appended; readString returns its third argument when the section or key
    // is missing.
    ASSERT_TRUE(ini.writeString("New", "K", "v2"));
    EXPECT_EQ(ini.readString("CurrentWork", "Day"), "30");
    EXPECT_EQ(ini.readString("CurrentWork", "ItemIndex"), "2");
    EXPECT_EQ(ini.readString("CurrentWork", "DateA"), "2006-01-01");
    EXPECT_EQ(ini.readString("Other", "Key"), "v");
    EXPECT_EQ(ini.readString("New", "K"), "v2");
    EXPECT_EQ(ini.readString("Missing", "K", "dflt"), "dflt");
    // Rewriting keeps the leading comment line.
    EXPECT_TRUE(readFile(path).startsWith("; note"));
}

TEST_F(SettingsTest, LastUserCodePerComputerCreatesTheSystemFolder)
{
    EXPECT_EQ(ClientSettings::readLastUserCode("PC-1"), QString());
    // Computer names are compared without case (written as PC-1, read as pc-1) and may be
    // non-ASCII; the first write creates System/Login.ini under the base folder.
    ASSERT_TRUE(ClientSettings::writeLastUserCode("PC-1", "XS01"));
    ASSERT_TRUE(ClientSettings::writeLastUserCode("电脑二", "SYS"));
    EXPECT_EQ(ClientSettings::readLastUserCode("pc-1"), "XS01");
    EXPECT_EQ(ClientSettings::readLastUserCode("电脑二"), "SYS");
    EXPECT_TRUE(QFile::exists(m_dir.path() + "/System/Login.ini"));
}

TEST_F(SettingsTest, HostAndPort)
{
    struct Case {
        const char *text;
        bool ok;
        const char *host;
        quint16 port;
    };
    // Text without a port gets the default 211. The port must be a number from 1 to 65535, so 0,
    // 99999 and abc fail. Spaces around both parts are trimmed. "::1" is taken whole as the host
    // with the default port, not split at a colon. Empty text succeeds with an empty host.
    const Case cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 211},
        {"server:5000", true, "server", 5000},
        {" srv : 80 ", true, "srv", 80},
        {"srv:0", false, "", 0},
        {"srv:99999", false, "", 0},
        {"srv:abc", false, "", 0},
        {"::1", true, "::1", 211},
        {"", true, "", 211},
    };
    for (const auto &c : cases) {
        QString host;
        quint16 port = 0;
        EXPECT_EQ(ClientSettings::splitHostPort(QString::fromUtf8(c.text), &host, &port, 211), c.ok)
            << c.text;
        // Host and port are compared only on success; for a failure, only the return value is
        // checked.
        if (c.ok) {
            EXPECT_EQ(host, QString::fromUtf8(c.host)) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST_F(SettingsTest, AddressDialogWithoutConfigShowsTheDefaultAndStoresTheTrimmedHost)
{
    zq::widgets::ScriptedMessages script;
    TFrmSeverAdress dlg;
    dlg.show();
    EXPECT_EQ(dlg.addressEdit()->text(), "127.0.0.1");
    EXPECT_TRUE(QFile::exists(ClientSettings::sysConfigPath()));
    // The surrounding spaces are trimmed before the host is stored under a [hostname] section.
    dlg.addressEdit()->setText("  db-server  ");
    dlg.okButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(sessionInfo().serverHost, "db-server");
    EXPECT_EQ(ClientSettings::readHost(), "db-server");
    EXPECT_TRUE(readFile(ClientSettings::sysConfigPath()).contains("[hostname]"));
    EXPECT_TRUE(script->shown().isEmpty());
}

TEST_F(SettingsTest, AddressDialogShowsAHostNameFromAnotherSection)
{
    writeFile(ClientSettings::sysConfigPath(), "[Server]\nHostName=10.1.2.3:6000\n");
    TFrmSeverAdress dlg;
    dlg.show();
    EXPECT_EQ(dlg.addressEdit()->text(), "10.1.2.3:6000");
    dlg.okButton()->click();
    EXPECT_EQ(sessionInfo().serverHost, "10.1.2.3");
    EXPECT_EQ(sessionInfo().serverPort, 6000);
}

TEST_F(SettingsTest, AddressDialogRefusesABadPortAndCancelChangesNothing)
{
    zq::widgets::ScriptedMessages script;
    TFrmSeverAdress dlg;
    dlg.show();
    dlg.addressEdit()->setText("host:notaport");
    // A port that is not a number leaves the dialog open with result 0 and shows one message, and
    // the stored default host is kept; Cancel then rejects without writing.
    dlg.okButton()->click();
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(script->shown().size(), 1);
    EXPECT_EQ(ClientSettings::readHost(), "127.0.0.1");
    dlg.cancelButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(ClientSettings::readHost(), "127.0.0.1");
}

// The address typed into the dialog is what the lookup reads afterwards, whatever host lines
// the file held before; the other lines of the file stay as they were.
TEST_F(SettingsTest, TheTypedAddressIsTheOneReadBack)
{
    struct Case {
        const char *file;
        const char *mustKeep; // a line of the old file that stays
    };
    // An empty file text means no file at all. Whatever host lines came before, readHost must find
    // the typed address afterwards, and the mustKeep line must survive the rewrite.
    const Case cases[] = {
        {"", nullptr},
        {"[hostname]\r\nhostname=old\r\n", nullptr},
        {"[Server]\nHostName=10.1.2.3:6000\n[hostname]\nhostname=old\n", "[Server]"},
        {"[a]\nkeep=1\nHOSTNAME = spaced \n", "keep=1"},
        {"; HostName=commented\n[s]\nhostname=real\n", "; HostName=commented"},
        {"[x]\nfoo=bar\n", "foo=bar"},
    };
    for (const auto &c : cases) {
        // The first character decides the case: an empty text removes the file, so the case starts
        // without any config.
        if (*c.file)
            writeFile(ClientSettings::sysConfigPath(), c.file);
        else
            QFile::remove(ClientSettings::sysConfigPath());
        TFrmSeverAdress dlg;
        dlg.show();
        dlg.addressEdit()->setText(" typed-host:7000 ");
        dlg.okButton()->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.file;
        // readHost gives back the trimmed text with its port, while sessionInfo holds only the
        // host part.
        EXPECT_EQ(ClientSettings::readHost(), "typed-host:7000") << c.file;
        EXPECT_EQ(sessionInfo().serverHost, "typed-host") << c.file;
        if (c.mustKeep) {
            EXPECT_TRUE(readFile(ClientSettings::sysConfigPath()).contains(c.mustKeep)) << c.file;
        }
        // The next start shows the typed address.
        TFrmSeverAdress next;
        next.show();
        EXPECT_EQ(next.addressEdit()->text(), "typed-host:7000") << c.file;
    }
}
