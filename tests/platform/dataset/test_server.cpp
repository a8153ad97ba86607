#include "platform/dataset/clientdataset.h"
#include "platform/remote/remoteconnection.h"
#include "support/demoserversuite.h"
#include "support/login.h"
#include "support/serverfixture.h"

#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using zq::dataset::ReconcileAction;
using zq::dataset::ReconcileError;
using zq::remote::RemoteConnection;

namespace
{

// One demo server for the suite; every test works on rows of its own.
class DataSetServerTest : public zq::test::DemoServerSuite<DataSetServerTest>
{
protected:
    // A logged-in session of its own (as a second workstation would have).
    std::unique_ptr<RemoteConnection> session()
    {
        auto c = std::make_unique<RemoteConnection>();
        c->connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
        EXPECT_EQ(zq::test::bindAndLogin(*c), 0);
        return c;
    }

    // Areas through the SQL provider (all columns in the WHERE, so concurrent edits collide).
    static std::unique_ptr<ClientDataSet> areas(RemoteConnection &c, int packetRows = -1)
    {
        auto ds = std::make_unique<ClientDataSet>(QStringLiteral("Tmp"));
        ds->setConnection(&c);
        ds->setProviderName(QStringLiteral("pTmp"));
        ds->setCommandText(QStringLiteral("select * from DQ order by ID"));
        ds->setPacketRecords(packetRows);
        ds->open();
        return ds;
    }

    // Adds an area row directly through a scratch dataset and returns its ID.
    void addArea(RemoteConnection &c, int id, const QString &name)
    {
        auto ds = areas(c);
        ds->appendRecord({{QStringLiteral("ID"), id}, {QStringLiteral("MC"), name}});
        ASSERT_EQ(ds->applyUpdates(0), 0);
    }

    // Renames an area locally (locate, edit, set MC, post).
    static void rename(ClientDataSet &ds, int id, const QString &name)
    {
        ASSERT_TRUE(ds.locate(QStringLiteral("ID"), id));
        ds.edit();
        ds.fieldByName(QStringLiteral("MC")).setAsString(name);
        ds.post();
    }

    static QString serverName(RemoteConnection &c, int id)
    {
        auto ds = areas(c);
        return ds->lookup(QStringLiteral("ID"), {id}, QStringLiteral("MC")).toString();
    }
};

} // namespace

TEST_F(DataSetServerTest, PacketsAreFetchedOnDemand)
{
    auto c = session();
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("Dq"));
    ds->setConnection(c.get());
    ds->setProviderName(QStringLiteral("pDq"));
    ds->setCommandText(QStringLiteral("select * from DQ where ID <= 5 order by ID"));
    ds->setPacketRecords(2);
    ds->open();
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_FALSE(ds->allFetched());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ID")).updateRole(), zq::UpdateRole::Identity);
    ds->next();
    ds->next(); // past the loaded rows: the next packet comes
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("MC")).asString(), QStringLiteral("华南"));
    ds->last();
    EXPECT_TRUE(ds->allFetched());
    EXPECT_EQ(ds->recordCount(), 5);
    EXPECT_TRUE(ds->eof());
    // Sorting needs every row: a sorted open reads them all.
    ds->close();
    ds->setIndexFieldNames(QStringLiteral("MC"));
    ds->open();
    EXPECT_TRUE(ds->allFetched());
    EXPECT_EQ(ds->recordCount(), 5);
}

// Reading the rest of a long list (a sort, last(), a search) takes one request, not one per
// packet, and a sorted view is sorted once with the current row kept.
TEST_F(DataSetServerTest, TheRestOfTheRowsComesInOneRequest)
{
    auto c = session();
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("Hp"));
    ds->setConnection(c.get());
    ds->setProviderName(QStringLiteral("pHp"));
    ds->setPacketRecords(3);
    ds->open();
    EXPECT_EQ(ds->packetsRead(), 1);
    EXPECT_EQ(ds->recordCount(), 3);
    ds->next();
    const QString current = ds->fieldByName(QStringLiteral("BH")).asString();
    ds->toggleSort(QStringLiteral("PM")); // a title click
    EXPECT_TRUE(ds->allFetched());
    EXPECT_EQ(ds->packetsRead(), 2);
    const int rows = ds->recordCount();
    EXPECT_GT(rows, 100);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("BH")).asString(), current);
    const int pm = ds->fieldByName(QStringLiteral("PM")).index();
    for (int r = 1; r < rows; ++r)
        ASSERT_LE(QString::compare(ds->valueAt(r - 1, pm).toString(), ds->valueAt(r, pm).toString()), 0) << r;
    const QString count =
        QString::number(c->open(QStringLiteral("pTmp"), QStringLiteral("select count(*) as N from HP"))
                            .rows.at(0)
                            .at(0)
                            .toInt());
    EXPECT_EQ(QString::number(rows), count);

    // last() and fetchAll() on an unsorted list the same way.
    ds->close();
    ds->setIndexFieldNames({});
    ds->open();
    ds->last();
    EXPECT_EQ(ds->packetsRead(), 2);
    EXPECT_EQ(ds->recordCount(), rows);
    ds->close();
    EXPECT_EQ(ds->packetsRead(), 0);
}

TEST_F(DataSetServerTest, ApplyRoundTripAndRefresh)
{
    auto c = session();
    addArea(*c, 101, QStringLiteral("东北"));
    addArea(*c, 102, QStringLiteral("西北"));
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("Dq"));
    ds->setConnection(c.get());
    ds->setProviderName(QStringLiteral("pDq"));
    ds->open();
    rename(*ds, 101, QStringLiteral("东北区"));
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 102));
    ds->remove();
    ds->appendRecord({{QStringLiteral("ID"), 103}, {QStringLiteral("MC"), QStringLiteral("港澳台")}});
    EXPECT_EQ(ds->changeCount(), 3);
    EXPECT_THROW(ds->refresh(), zq::dataset::DataSetError); // pending changes first
    QStringList events;
    ds->events().beforeApplyUpdates = [&](ClientDataSet &) { events << QStringLiteral("before"); };
    ds->events().afterApplyUpdates = [&](ClientDataSet &) { events << QStringLiteral("after"); };
    EXPECT_EQ(ds->applyUpdates(0), 0);
    EXPECT_EQ(events, (QStringList{"before", "after"}));
    EXPECT_EQ(ds->changeCount(), 0);

    auto other = session();
    EXPECT_EQ(serverName(*other, 101), QStringLiteral("东北区"));
    EXPECT_EQ(serverName(*other, 102), QString());
    EXPECT_EQ(serverName(*other, 103), QStringLiteral("港澳台"));

    // Another session's change shows after a refresh, on the same row.
    auto theirs = areas(*other);
    rename(*theirs, 103, QStringLiteral("港澳"));
    ASSERT_EQ(theirs->applyUpdates(0), 0);
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 103));
    ds->refresh();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ID")).asInteger(), 103);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("MC")).asString(), QStringLiteral("港澳"));

    // An aborted beforeApplyUpdates sends nothing.
    ds->edit();
    ds->fieldByName(QStringLiteral("MC")).setAsString(QStringLiteral("不发送"));
    ds->post();
    ds->events().beforeApplyUpdates = [](ClientDataSet &) { throw zq::dataset::Abort(); };
    EXPECT_THROW(ds->applyUpdates(), zq::dataset::Abort);
    EXPECT_EQ(ds->changeCount(), 1);
    EXPECT_EQ(serverName(*other, 103), QStringLiteral("港澳"));
}

// A row changed by another session after it was read: the server refuses it, hands back the
// row as it now stands, and the reconcile choice decides what happens to the local change.
TEST_F(DataSetServerTest, ConflictingChangeGoesThroughReconcile)
{
    struct Case {
        ReconcileAction action;
        int id;
        int changesAfter;         // left in the log
        QString localAfter;       // MC in the dataset after the apply
        QString serverAfterRetry; // MC on the server after a second apply (empty: not retried)
    };
    const Case cases[] = {
        {ReconcileAction::Skip, 201, 1, QStringLiteral("本地改"), {}},
        {ReconcileAction::Cancel, 202, 0, QStringLiteral("原值"), {}},
        {ReconcileAction::Correct, 203, 1, QStringLiteral("更正值"), {}},
        {ReconcileAction::Merge, 204, 1, QStringLiteral("本地改"), QStringLiteral("本地改")},
        {ReconcileAction::Refresh, 205, 0, QStringLiteral("他人改"), {}},
    };
    auto mine = session();
    auto theirs = session();
    for (const Case &c : cases)
        addArea(*mine, c.id, QStringLiteral("原值"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        auto a = areas(*mine);
        auto b = areas(*theirs);
        rename(*b, c.id, QStringLiteral("他人改"));
        ASSERT_EQ(b->applyUpdates(0), 0);

        rename(*a, c.id, QStringLiteral("本地改"));
        ReconcileError seen;
        int calls = 0;
        a->events().onReconcileError = [&](ClientDataSet &, ReconcileError &e) {
            ++calls;
            seen = e;
            if (c.action == ReconcileAction::Correct)
                e.newValues.insert(QStringLiteral("MC"), QStringLiteral("更正值"));
            return c.action;
        };
        EXPECT_EQ(a->applyUpdates(-1), 1);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen.kind, zq::dataset::UpdateKind::Modify);
        EXPECT_FALSE(seen.message.isEmpty());
        EXPECT_EQ(seen.oldValues.value(QStringLiteral("MC")).toString(), QStringLiteral("原值"));
        EXPECT_EQ(seen.currentValues.value(QStringLiteral("MC")).toString(), QStringLiteral("他人改"));
        EXPECT_EQ(seen.changedFields, QStringList{"MC"});
        EXPECT_EQ(a->changeCount(), c.changesAfter);
        ASSERT_TRUE(a->locate(QStringLiteral("ID"), c.id));
        EXPECT_EQ(a->fieldByName(QStringLiteral("MC")).asString(), c.localAfter);
        if (!c.serverAfterRetry.isEmpty()) {
            a->events().onReconcileError = nullptr;
            EXPECT_EQ(a->applyUpdates(0), 0);
            EXPECT_EQ(serverName(*theirs, c.id), c.serverAfterRetry);
        } else {
            EXPECT_EQ(serverName(*theirs, c.id), QStringLiteral("他人改"));
        }
    }
}

TEST_F(DataSetServerTest, ErrorToleranceAndDeletedRows)
{
    auto mine = session();
    auto theirs = session();
    addArea(*mine, 301, QStringLiteral("甲"));
    addArea(*mine, 302, QStringLiteral("乙"));
    auto a = areas(*mine);
    auto b = areas(*theirs);
    ASSERT_TRUE(b->locate(QStringLiteral("ID"), 301));
    b->remove();
    ASSERT_EQ(b->applyUpdates(0), 0);

    // One good and one refused change with no tolerance: nothing is kept, both stay logged.
    rename(*a, 302, QStringLiteral("乙改"));
    rename(*a, 301, QStringLiteral("甲改"));
    EXPECT_EQ(a->applyUpdates(0), 1);
    EXPECT_EQ(a->changeCount(), 2);
    EXPECT_EQ(serverName(*theirs, 302), QStringLiteral("乙"));

    // With tolerance the good change is kept; the row gone on the server goes here on Refresh.
    QVariantMap current{{QStringLiteral("x"), 1}};
    a->events().onReconcileError = [&](ClientDataSet &, ReconcileError &e) {
        current = e.currentValues;
        return ReconcileAction::Refresh;
    };
    EXPECT_EQ(a->applyUpdates(-1), 1);
    EXPECT_TRUE(current.isEmpty());
    EXPECT_EQ(a->changeCount(), 0);
    EXPECT_FALSE(a->locate(QStringLiteral("ID"), 301));
    EXPECT_EQ(serverName(*theirs, 302), QStringLiteral("乙改"));
}

TEST_F(DataSetServerTest, AbortStopsReconcilingAndServerErrorsLeaveTheLog)
{
    auto mine = session();
    auto theirs = session();
    addArea(*mine, 401, QStringLiteral("一"));
    addArea(*mine, 402, QStringLiteral("二"));
    auto a = areas(*mine);
    auto b = areas(*theirs);
    for (int id : {401, 402}) {
        rename(*b, id, QStringLiteral("他"));
        rename(*a, id, QStringLiteral("我"));
    }
    ASSERT_EQ(b->applyUpdates(0), 0);
    int calls = 0;
    a->events().onReconcileError = [&](ClientDataSet &, ReconcileError &) {
        ++calls;
        return ReconcileAction::Abort;
    };
    EXPECT_EQ(a->applyUpdates(-1), 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a->changeCount(), 2);

    // A request the server refuses as a whole: RemoteError, the log stays.
    a->setProviderName(QStringLiteral("pNoSuchProvider"));
    EXPECT_THROW(a->applyUpdates(-1), zq::wire::RemoteError);
    EXPECT_EQ(a->changeCount(), 2);
}

// Memo values are not sent with the rows: the dataset asks for one when it is first read, and a
// change of a row whose memo was never read neither compares nor writes it.
TEST_F(DataSetServerTest, LazyMemoFetchedOnFirstRead)
{
    auto c = session();
    auto open = [&](RemoteConnection &conn) {
        auto ds = std::make_unique<ClientDataSet>(QStringLiteral("AppSelect"));
        ds->setConnection(&conn);
        ds->setProviderName(QStringLiteral("pAppSelect"));
        ds->open();
        return ds;
    };
    const QString text = QStringLiteral("select * from HP where 1=1 -- 很长的查询");
    {
        auto ds = open(*c);
        ds->appendRecord({{QStringLiteral("DATASET"), QStringLiteral("Hp")},
                          {QStringLiteral("FIELDNAME"), QStringLiteral("BH")},
                          {QStringLiteral("AUTOUPDATE"), true},
                          {QStringLiteral("DATASELECT"), text},
                          {QStringLiteral("DefaultRow"), 1}});
        ASSERT_EQ(ds->applyUpdates(0), 0);
    }
    auto other = session();
    auto ds = open(*other);
    ASSERT_TRUE(
        ds->locate(QStringLiteral("DATASET;FIELDNAME"), {QStringLiteral("Hp"), QStringLiteral("BH")}));
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("DATASELECT")).isLazy());
    // Change another field without reading the memo: the change set leaves the memo out.
    ds->edit();
    ds->fieldByName(QStringLiteral("DefaultRow")).setAsInteger(2);
    ds->post();
    const auto cs = ds->changeSet();
    ASSERT_EQ(cs.size(), 1);
    EXPECT_FALSE(cs.first().oldValues.contains(QStringLiteral("DATASELECT")));
    EXPECT_EQ(ds->applyUpdates(0), 0);
    // First read fetches it.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("DATASELECT")).asString(), text);
}
