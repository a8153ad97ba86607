#include "platform/remote/remoteconnection.h"
#include "platform/widgets/datagrid.h"
#include "support/login.h"
#include "support/serverfixture.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;

// The grid reads a provider's rows packet by packet as the view asks for more.
TEST(DataGridServer, FetchesFurtherPacketsThroughTheModel)
{
    zq::test::TestServer server;
    ASSERT_TRUE(server.start({QStringLiteral("--demo")})) << server.error().toStdString();
    zq::remote::RemoteConnection c;
    c.connectTo(server.host(), server.port(), QStringLiteral("datas"));
    ASSERT_EQ(zq::test::bindAndLogin(c), 0);

    ClientDataSet ds(QStringLiteral("Dq"));
    ds.setConnection(&c);
    ds.setProviderName(QStringLiteral("pDq"));
    ds.setCommandText(QStringLiteral("select * from DQ order by ID"));
    ds.setPacketRecords(2);
    ds.open();
    const int total = 8; // the demo's areas

    zq::widgets::DataGridModel model;
    model.setDataSet(&ds);
    EXPECT_EQ(model.rowCount(), 2);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 4);
    // The tester fetches on its own too (it runs its checks from the constructor).
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(model.rowCount(), total);
    EXPECT_EQ(model.index(total - 1, 1).data().toString(), QStringLiteral("西北片区"));
}
