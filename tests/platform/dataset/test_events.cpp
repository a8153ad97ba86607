/*
 * Tests how ClientDataSet fires its DataSetEvents handlers and field callbacks, using datasets
 * built by zq::test::goodsDataSet. The first test checks the order of before/after events for each
 * action by logging handler names into a QStringList. The second checks that an Abort thrown from
 * any before-handler, or from onNewRecord, reaches the caller and leaves the state, row count,
 * position, change count and MC unchanged. The rest cover swapping event sets by copy, the
 * runAbortable result, onValidate and onChange on a field, and calculated fields recomputed
 * through onCalcFields.
 */
#include "datasettestutil.h"

#include <gtest/gtest.h>

using zq::dataset::Abort;
using zq::dataset::ClientDataSet;
using zq::dataset::DataSetEvents;
using State = ClientDataSet::State;

namespace
{

// Records the names of the events as they fire.
DataSetEvents recordingEvents(QStringList *log)
{
    // Handlers not assigned here, such as onCalcFields or the apply-update events, stay empty and
    // log nothing, so each expected list can only contain these seventeen names.
    DataSetEvents e;
    // Each handler captures the log pointer, not a copy, so the caller's QStringList must outlive
    // every firing of the returned events.
    auto rec = [log](const char *name) {
        return [log, name](ClientDataSet &) { *log << QString::fromLatin1(name); };
    };
    e.beforeOpen = rec("beforeOpen");
    e.afterOpen = rec("afterOpen");
    e.beforeClose = rec("beforeClose");
    e.afterClose = rec("afterClose");
    e.beforeInsert = rec("beforeInsert");
    e.afterInsert = rec("afterInsert");
    e.onNewRecord = rec("onNewRecord");
    e.beforeEdit = rec("beforeEdit");
    e.afterEdit = rec("afterEdit");
    e.beforePost = rec("beforePost");
    e.afterPost = rec("afterPost");
    e.beforeCancel = rec("beforeCancel");
    e.afterCancel = rec("afterCancel");
    e.beforeDelete = rec("beforeDelete");
    e.afterDelete = rec("afterDelete");
    e.beforeScroll = rec("beforeScroll");
    e.afterScroll = rec("afterScroll");
    return e;
}

} // namespace

// Setup runs before the recording events are installed, so only the events fired by the action
// itself are compared, in order.
TEST(DataSetEvents, OrderOfEventsPerAction)
{
    struct Case {
        const char *name;
        std::function<void(ClientDataSet &)> setup;
        std::function<void(ClientDataSet &)> action;
        QStringList expected;
    };
    // Gives the open edit a field change to post.
    auto setMc = [](ClientDataSet &d) {
        d.fieldByName(QStringLiteral("MC")).setAsString(QStringLiteral("x"));
    };
    // In these cases append fires beforeScroll between beforeInsert and onNewRecord, delete
    // brackets the removal with scroll events, and next on an edited record posts it before
    // scrolling.
    const std::vector<Case> cases = {
        {"edit+post",
         {},
         [&](ClientDataSet &d) {
             d.edit();
             setMc(d);
             d.post();
         },
         {"beforeEdit", "afterEdit", "beforePost", "afterPost"}},
        {"append",
         {},
         [](ClientDataSet &d) { d.append(); },
         {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}},
        {"edit+cancel",
         {},
         [](ClientDataSet &d) {
             d.edit();
             d.cancel();
         },
         {"beforeEdit", "afterEdit", "beforeCancel", "afterCancel"}},
        {"delete",
         {},
         [](ClientDataSet &d) { d.remove(); },
         {"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}},
        {"next", {}, [](ClientDataSet &d) { d.next(); }, {"beforeScroll", "afterScroll"}},
        {"edited next posts first",
         [&](ClientDataSet &d) {
             d.edit();
             setMc(d);
         },
         [](ClientDataSet &d) { d.next(); },
         {"beforePost", "afterPost", "beforeScroll", "afterScroll"}},
        {"close", {}, [](ClientDataSet &d) { d.close(); }, {"beforeClose", "afterClose"}},
    };
    // A fresh dataset per case keeps one case's moves and edits from leaking into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = zq::test::goodsDataSet();
        if (c.setup)
            c.setup(*ds);
        QStringList log;
        // Installed after setup: in "edited next posts first" the edit and afterEdit from setup
        // are not in the log, only the post and scroll events fired by next.
        ds->setEvents(recordingEvents(&log));
        c.action(*ds);
        EXPECT_EQ(log, c.expected);
    }
}

// Every "before" event (and onNewRecord) can abandon its action silently: the Abort reaches
// the caller and the dataset is exactly as before.
TEST(DataSetEvents, SilentAbortLeavesDataSetUnchanged)
{
    // install puts the given handler into exactly one slot of the events copy, so every other
    // handler keeps its saved value.
    struct Case {
        const char *name;
        std::function<void(DataSetEvents &, std::function<void(ClientDataSet &)>)> install;
        std::function<void(ClientDataSet &)> setup;
        std::function<void(ClientDataSet &)> action;
    };
    // Leaves the second record in edit state with MC changed, so post, cancel and next each have a
    // pending edit to abandon.
    auto modify = [](ClientDataSet &d) {
        d.next();
        d.edit();
        d.fieldByName(QStringLiteral("MC")).setAsString(QStringLiteral("已改"));
    };
    // The "beforeScroll on post-and-move" case hooks beforePost, so next aborts in its posting
    // step before any move. "beforeOpen" closes first, so the MC snapshot is an empty QString and
    // its comparison is skipped.
    const std::vector<Case> cases = {
        {"beforeEdit",
         [](DataSetEvents &e, auto h) { e.beforeEdit = h; },
         {},
         [](ClientDataSet &d) { d.edit(); }},
        {"beforeInsert",
         [](DataSetEvents &e, auto h) { e.beforeInsert = h; },
         {},
         [](ClientDataSet &d) { d.insert(); }},
        {"onNewRecord",
         [](DataSetEvents &e, auto h) { e.onNewRecord = h; },
         {},
         [](ClientDataSet &d) { d.append(); }},
        {"beforePost", [](DataSetEvents &e, auto h) { e.beforePost = h; }, modify,
         [](ClientDataSet &d) { d.post(); }},
        {"beforeCancel", [](DataSetEvents &e, auto h) { e.beforeCancel = h; }, modify,
         [](ClientDataSet &d) { d.cancel(); }},
        {"beforeDelete",
         [](DataSetEvents &e, auto h) { e.beforeDelete = h; },
         {},
         [](ClientDataSet &d) { d.remove(); }},
        {"beforeScroll",
         [](DataSetEvents &e, auto h) { e.beforeScroll = h; },
         {},
         [](ClientDataSet &d) { d.last(); }},
        {"beforeScroll on post-and-move", [](DataSetEvents &e, auto h) { e.beforePost = h; }, modify,
         [](ClientDataSet &d) { d.next(); }},
        {"beforeClose",
         [](DataSetEvents &e, auto h) { e.beforeClose = h; },
         {},
         [](ClientDataSet &d) { d.close(); }},
        {"beforeOpen", [](DataSetEvents &e, auto h) { e.beforeOpen = h; },
         [](ClientDataSet &d) { d.close(); }, [](ClientDataSet &d) { d.open(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = zq::test::goodsDataSet();
        if (c.setup)
            c.setup(*ds);
        // Snapshot taken before the throwing handler goes in; each value is compared after the
        // aborted action.
        const State state = ds->state();
        const int count = ds->recordCount();
        const int recNo = ds->recNo();
        const int changes = ds->changeCount();
        const QString mc = ds->isActive() ? ds->fieldByName(QStringLiteral("MC")).asString() : QString();
        // Starting from saveEvents keeps whatever handlers the dataset already has.
        DataSetEvents e = ds->saveEvents();
        c.install(e, [](ClientDataSet &) { throw Abort(); });
        ds->setEvents(e);
        EXPECT_THROW(c.action(*ds), Abort);
        EXPECT_EQ(ds->state(), state);
        EXPECT_EQ(ds->recordCount(), count);
        EXPECT_EQ(ds->recNo(), recNo);
        EXPECT_EQ(ds->changeCount(), changes);
        if (ds->isActive()) {
            EXPECT_EQ(ds->fieldByName(QStringLiteral("MC")).asString(), mc);
        }
    }
}

// setEvents takes its argument by value, so the saved copy can be restored after another set
// replaced it. The three next calls log "dialog", then "list", then nothing once clearEvents has
// emptied every handler.
TEST(DataSetEvents, SaveReplaceRestoreByCopy)
{
    auto ds = zq::test::goodsDataSet();
    QStringList log;
    DataSetEvents mine;
    mine.afterScroll = [&](ClientDataSet &) { log << QStringLiteral("list"); };
    ds->setEvents(mine);

    const DataSetEvents saved = ds->saveEvents();
    DataSetEvents dialog;
    dialog.afterScroll = [&](ClientDataSet &) { log << QStringLiteral("dialog"); };
    ds->setEvents(dialog);
    ds->next();
    ds->setEvents(saved);
    ds->next();
    ds->clearEvents();
    ds->next();
    EXPECT_EQ(log, (QStringList{"dialog", "list"}));
}

// runAbortable returns true when the callable finishes and false when abortSilently ends it. A
// DataSetError is not swallowed and reaches the caller.
TEST(DataSetEvents, AbortHelpersReportAbandonedActions)
{
    EXPECT_TRUE(zq::dataset::runAbortable([] {}));
    EXPECT_FALSE(zq::dataset::runAbortable([] { zq::dataset::abortSilently(); }));
    EXPECT_THROW(zq::dataset::runAbortable([] { throw zq::dataset::DataSetError(QStringLiteral("x")); }),
                 zq::dataset::DataSetError);
}

// onValidate sees the proposed value before it is stored. Throwing refuses it, so SL keeps its
// loaded 10. onChange fires only for the stored 12, so the refused -1 never reaches the changes
// list.
TEST(DataSetEvents, FieldValidateRefusesAndChangeFires)
{
    auto ds = zq::test::goodsDataSet();
    zq::dataset::Field &sl = ds->fieldByName(QStringLiteral("SL"));
    QStringList changes;
    sl.onValidate = [](zq::dataset::Field &, const QVariant &v) {
        if (v.toDouble() < 0)
            throw zq::dataset::DataSetError(QStringLiteral("数量不能为负"));
    };
    sl.onChange = [&](zq::dataset::Field &f) { changes << f.asString(); };
    ds->edit();
    EXPECT_THROW(sl.setAsFloat(-1), zq::dataset::DataSetError);
    EXPECT_EQ(sl.asFloat(), 10.0);
    sl.setAsFloat(12);
    EXPECT_EQ(changes, QStringList{"12"});
}

// Only the calculated cJE is defined before the packet loads. The handler is installed first, so
// every loaded row is calculated as SL * DJ, giving 15, 3.2, 1.4, 100 and 30.
TEST(DataSetEvents, CalculatedFieldsFollowEdits)
{
    zq::dataset::ClientDataSet ds(QStringLiteral("Cgsh"));
    ds.addField(QStringLiteral("cJE"), zq::FieldType::Float, 0, zq::dataset::FieldKind::Calculated);
    ds.events().onCalcFields = [](ClientDataSet &d) {
        // The handler runs with the dataset in the CalcFields state. Outside that state, writing
        // cJE is refused, as the last line of the test shows.
        EXPECT_EQ(d.state(), State::CalcFields);
        d.fieldByName(QStringLiteral("cJE"))
            .setAsFloat(d.fieldByName(QStringLiteral("SL")).asFloat() *
                        d.fieldByName(QStringLiteral("DJ")).asFloat());
    };
    ds.loadFromPacket(zq::test::goodsPacket());
    EXPECT_DOUBLE_EQ(ds.sum(QStringLiteral("cJE")), 15 + 3.2 + 1.4 + 100 + 30);
    ds.edit();
    // On the first row 15 became 30 when SL went to 20, so that row's DJ is 1.5. The edit buffer
    // is recalculated before post, and the sum changes only after it.
    ds.fieldByName(QStringLiteral("SL")).setAsFloat(20);
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("cJE")).asFloat(), 30.0); // buffer recalculated
    ds.post();
    EXPECT_DOUBLE_EQ(ds.sum(QStringLiteral("cJE")), 30 + 3.2 + 1.4 + 100 + 30);
    ds.edit();
    EXPECT_THROW(ds.fieldByName(QStringLiteral("cJE")).setAsFloat(1), zq::dataset::DataSetError);
}
