#pragma once

#include "support/serverfixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace zq::test
{

// A test suite sharing one real ZqServer with the demo account set "001"; every suite that
// derives from it (Suite = the suite itself) has a server of its own for its whole run.
template <class Suite> class DemoServerSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<TestServer>();
        ASSERT_TRUE(s_server->start({QStringLiteral("--demo")})) << s_server->error().toStdString();
    }
    static void TearDownTestSuite() { s_server.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(s_server);
        ASSERT_TRUE(s_server->isRunning()) << s_server->output().toStdString();
    }

    static inline std::unique_ptr<TestServer> s_server;
};

} // namespace zq::test
