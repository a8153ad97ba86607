#pragma once

#include "schema/providers.h"
#include "schema/tabledef.h"
#include "server/service/datafolder.h"
#include "server/service/dataserver.h"
#include "server/service/session.h"
#include "server/storage/connection.h"
#include "wire/types.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace zq::test
{

using schema::Module;

// A fresh data folder with the registry, the template and account set "001" (created by the
// server's own CreateAccount), plus helpers to open sessions and to look at the database
// directly.
class SessionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("ZQ_PWHASH_FAST", "1");
        qunsetenv("ZQ_FAKE_NOW");
        ASSERT_TRUE(m_tmp.isValid());
        m_folder = std::make_unique<service::DataFolder>(m_tmp.path());
        m_folder->ensure();
        service::Session admin(*m_folder, m_log);
        admin.call(Module::Main, QStringLiteral("CreateAccount"),
                   {QStringLiteral("001"), QStringLiteral("测试帐套"), QStringLiteral("测试公司")});
    }

    std::unique_ptr<service::Session> newSession(const QString &accountNo = QStringLiteral("001"))
    {
        auto s = std::make_unique<service::Session>(*m_folder, m_log);
        if (!accountNo.isEmpty()) {
            EXPECT_EQ(s->call(Module::Main, QStringLiteral("ConnectAct"),
                              {QString(), accountNo, QString(), QString()})
                          .toInt(),
                      0);
        }
        return s;
    }

    std::unique_ptr<service::Session> loggedIn(const QString &accountNo = QStringLiteral("001"))
    {
        auto s = newSession(accountNo);
        s->call(Module::Main, QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
        return s;
    }

    // A direct connection to an account database (setup and inspection).
    std::unique_ptr<storage::Connection> db(const QString &accountNo = QStringLiteral("001"))
    {
        return std::make_unique<storage::Connection>(m_folder->accountDbPath(accountNo));
    }

    static QVariant field(const wire::DataPacket &p, int row, const QString &name)
    {
        for (int i = 0; i < p.fields.size(); ++i) {
            if (p.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return p.rows.at(row).at(i);
        }
        ADD_FAILURE() << "no field " << name.toStdString();
        return {};
    }

    static QStringList fieldNames(const wire::DataPacket &p)
    {
        QStringList out;
        for (const auto &f : p.fields)
            out << f.name;
        return out;
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<service::DataFolder> m_folder;
    service::StatementLog m_log;
};

// The fixture of the account-set tests: a named method on the main module, and an account set's
// name as the registry holds it.
class AccountFixture : public SessionFixture
{
protected:
    QVariant call(service::Session &s, const char *method, const QVariantList &args = {})
    {
        return s.call(Module::Main, QString::fromLatin1(method), args);
    }
    QString registryName(const QString &no)
    {
        storage::Connection reg(m_folder->systemDbPath());
        return reg.scalar(QStringLiteral("SELECT AccountName FROM Act_ZQSys WHERE AccountNo = ?"), {no})
            .toString();
    }
};

// Expects fn to throw RemoteError whose message contains part.
template <typename F> void expectRemoteError(F &&fn, const QString &part)
{
    try {
        fn();
        ADD_FAILURE() << "no error; expected one containing " << part.toStdString();
    } catch (const wire::RemoteError &e) {
        EXPECT_TRUE(e.message().contains(part, Qt::CaseInsensitive))
            << "message: " << e.message().toStdString() << " expected: " << part.toStdString();
    }
}

} // namespace zq::test
