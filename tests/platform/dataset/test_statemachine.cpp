/*
 * Runs the dataset's editing state machine through a table of start states and actions. It then
 * covers navigation and bookmarks, required fields, dropped new rows and paused notifications.
 * prepare builds each start state from the goods packet in a fresh dataset, perform maps one
 * Action to one dataset call, and TransitionTable checks the resulting state, record count and
 * change count. An entry with no expected state means the call must throw DataSetError and leave
 * the state and record count as they were.
 */
#include "datasettestutil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using zq::dataset::DataSetError;
using State = ClientDataSet::State;

namespace
{

// EmptyBrowse and ReadOnlyBrowse are Browse states built from a packet with no rows or made
// read-only; Edit and Insert carry a change that has not been posted.
enum class Start { Inactive, Browse, EmptyBrowse, ReadOnlyBrowse, Edit, Insert };
// Delete is carried out by remove() and Next by next(), as perform shows.
enum class Action { Open, Close, Edit, Insert, Append, Post, Cancel, Delete, Next };

// startName and actionName supply text for SCOPED_TRACE; the empty string is returned only for a
// value outside the enum.
const char *startName(Start s)
{
    switch (s) {
    case Start::Inactive:
        return "Inactive";
    case Start::Browse:
        return "Browse";
    case Start::EmptyBrowse:
        return "EmptyBrowse";
    case Start::ReadOnlyBrowse:
        return "ReadOnlyBrowse";
    case Start::Edit:
        return "Edit";
    case Start::Insert:
        return "Insert";
    }
    return "";
}

// Same role as startName, for actions.
const char *actionName(Action a)
{
    switch (a) {
    case Action::Open:
        return "Open";
    case Action::Close:
        return "Close";
    case Action::Edit:
        return "Edit";
    case Action::Insert:
        return "Insert";
    case Action::Append:
        return "Append";
    case Action::Post:
        return "Post";
    case Action::Cancel:
        return "Cancel";
    case Action::Delete:
        return "Delete";
    case Action::Next:
        return "Next";
    }
    return "";
}

// One table row. Both counts are checked whether the action was accepted or refused.
struct Transition {
    Start start;
    Action action;
    std::optional<State> expected; // nullopt: refused with DataSetError, state unchanged
    int recordCount;               // after the action (-1: do not check)
    int changeCount;               // after the action (-1: do not check)
};

// Five rows to start with; the edit changes MC, the insert sets BH.
const Transition kTransitions[] = {
    {Start::Inactive, Action::Open, State::Browse, 0, 0}, // a local dataset opens empty
    {Start::Inactive, Action::Close, State::Inactive, 0, 0},
    {Start::Inactive, Action::Edit, std::nullopt, 0, 0},
    {Start::Inactive, Action::Insert, std::nullopt, 0, 0},
    {Start::Inactive, Action::Append, std::nullopt, 0, 0},
    {Start::Inactive, Action::Post, State::Inactive, 0, 0},
    {Start::Inactive, Action::Cancel, State::Inactive, 0, 0},
    {Start::Inactive, Action::Delete, std::nullopt, 0, 0},
    {Start::Inactive, Action::Next, std::nullopt, 0, 0},

    {Start::Browse, Action::Open, State::Browse, 5, 0},
    {Start::Browse, Action::Close, State::Inactive, 0, 0},
    {Start::Browse, Action::Edit, State::Edit, 5, 0},
    {Start::Browse, Action::Insert, State::Insert, 6, 0},
    {Start::Browse, Action::Append, State::Insert, 6, 0},
    {Start::Browse, Action::Post, State::Browse, 5, 0},
    {Start::Browse, Action::Cancel, State::Browse, 5, 0},
    {Start::Browse, Action::Delete, State::Browse, 4, 1},
    {Start::Browse, Action::Next, State::Browse, 5, 0},

    {Start::EmptyBrowse, Action::Edit, State::Insert, 1, 0}, // editing an empty dataset inserts
    {Start::EmptyBrowse, Action::Delete, std::nullopt, 0, 0},
    {Start::EmptyBrowse, Action::Next, State::Browse, 0, 0},

    {Start::ReadOnlyBrowse, Action::Edit, std::nullopt, 5, 0},
    {Start::ReadOnlyBrowse, Action::Insert, std::nullopt, 5, 0},
    {Start::ReadOnlyBrowse, Action::Append, std::nullopt, 5, 0},
    {Start::ReadOnlyBrowse, Action::Delete, std::nullopt, 5, 0},
    {Start::ReadOnlyBrowse, Action::Next, State::Browse, 5, 0},

    {Start::Edit, Action::Open, State::Edit, 5, 0},
    {Start::Edit, Action::Close, State::Inactive, 0, 0}, // closing drops the pending edit
    {Start::Edit, Action::Edit, State::Edit, 5, 0},
    {Start::Edit, Action::Insert, State::Insert, 6, 1}, // the edit is posted first
    {Start::Edit, Action::Append, State::Insert, 6, 1},
    {Start::Edit, Action::Post, State::Browse, 5, 1},
    {Start::Edit, Action::Cancel, State::Browse, 5, 0},
    {Start::Edit, Action::Delete, State::Browse, 4, 1},
    {Start::Edit, Action::Next, State::Browse, 5, 1}, // scrolling posts

    {Start::Insert, Action::Close, State::Inactive, 0, 0},
    {Start::Insert, Action::Edit, State::Insert, 6, 0},
    {Start::Insert, Action::Insert, State::Insert, 7, 1},
    {Start::Insert, Action::Append, State::Insert, 7, 1},
    {Start::Insert, Action::Post, State::Browse, 6, 1},
    {Start::Insert, Action::Cancel, State::Browse, 5, 0},
    {Start::Insert, Action::Delete, State::Browse, 5, 0}, // deleting a new row cancels it
    {Start::Insert, Action::Next, State::Browse, 6, 1},
};

// Inactive loads and then closes, so the closed dataset still has its fields. Edit changes MC on
// the first row without posting. Insert appends a row and sets BH, so the table's later actions
// keep that row (Next gives 6 rows and one change).
void prepare(ClientDataSet &ds, Start start)
{
    switch (start) {
    case Start::Inactive:
        ds.loadFromPacket(zq::test::goodsPacket());
        ds.close();
        break;
    case Start::Browse:
        ds.loadFromPacket(zq::test::goodsPacket());
        break;
    case Start::EmptyBrowse: {
        auto p = zq::test::goodsPacket();
        // Clearing only the rows keeps the goods field list, so the empty dataset still has its
        // columns.
        p.rows.clear();
        ds.loadFromPacket(p);
        break;
    }
    case Start::ReadOnlyBrowse:
        ds.loadFromPacket(zq::test::goodsPacket());
        ds.setReadOnly(true);
        break;
    case Start::Edit:
        ds.loadFromPacket(zq::test::goodsPacket());
        ds.edit();
        ds.fieldByName(QStringLiteral("MC")).setAsString(QStringLiteral("改过"));
        break;
    case Start::Insert:
        ds.loadFromPacket(zq::test::goodsPacket());
        ds.append();
        ds.fieldByName(QStringLiteral("BH")).setAsString(QStringLiteral("N01"));
        break;
    }
}

// perform makes exactly one dataset call per action and lets any DataSetError reach the caller.
void perform(ClientDataSet &ds, Action action)
{
    switch (action) {
    case Action::Open:
        ds.open();
        break;
    case Action::Close:
        ds.close();
        break;
    case Action::Edit:
        ds.edit();
        break;
    case Action::Insert:
        ds.insert();
        break;
    case Action::Append:
        ds.append();
        break;
    case Action::Post:
        ds.post();
        break;
    case Action::Cancel:
        ds.cancel();
        break;
    case Action::Delete:
        ds.remove();
        break;
    case Action::Next:
        ds.next();
        break;
    }
}

} // namespace

TEST(DataSetStateMachine, TransitionTable)
{
    for (const Transition &t : kTransitions) {
        SCOPED_TRACE(std::string(startName(t.start)) + " x " + actionName(t.action));
        ClientDataSet ds(QStringLiteral("Hp"));
        prepare(ds, t.start);
        // A refused action is compared against the state and count captured here, before perform.
        const State before = ds.state();
        const int countBefore = ds.recordCount();
        if (!t.expected) {
            // A refused action must throw and also leave both the state and the record count
            // untouched.
            EXPECT_THROW(perform(ds, t.action), DataSetError);
            EXPECT_EQ(ds.state(), before);
            EXPECT_EQ(ds.recordCount(), countBefore);
        } else {
            EXPECT_NO_THROW(perform(ds, t.action));
            // Comparing stateName strings prints readable names on failure instead of enum
            // numbers.
            EXPECT_EQ(zq::dataset::stateName(ds.state()), zq::dataset::stateName(*t.expected));
        }
        // A -1 in either count skips that check.
        if (t.recordCount >= 0) {
            EXPECT_EQ(ds.recordCount(), t.recordCount);
        }
        if (t.changeCount >= 0) {
            EXPECT_EQ(ds.changeCount(), t.changeCount);
        }
    }
}

TEST(DataSetStateMachine, NavigationEdgesAndBookmarks)
{
    auto ds = zq::test::goodsDataSet();
    // A freshly loaded dataset sits on the first record and reports bof.
    EXPECT_TRUE(ds->bof());
    EXPECT_FALSE(ds->eof());
    EXPECT_EQ(ds->recNo(), 1);
    QStringList seen;
    for (ds->first(); !ds->eof(); ds->next())
        seen << ds->fieldByName(QStringLiteral("BH")).asString();
    EXPECT_EQ(seen, (QStringList{"A01", "B02", "a03", "C04", "B05"}));
    // After the loop eof is true, yet recNo stays 5: stepping past the last row does not move the
    // cursor off it.
    EXPECT_EQ(ds->recNo(), 5);
    ds->prior();
    EXPECT_FALSE(ds->eof());
    EXPECT_EQ(ds->recNo(), 4);
    // The bookmark is taken on record 4, C04.
    const auto mark = ds->bookmark();
    ds->first();
    // prior on the first row keeps recNo at 1 and sets bof.
    ds->prior();
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(ds->recNo(), 1);
    EXPECT_TRUE(ds->gotoBookmark(mark));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("BH")).asString(), QStringLiteral("C04"));
    ds->remove();
    // Deleting the bookmarked row makes the bookmark invalid, and gotoBookmark returns false.
    EXPECT_FALSE(ds->bookmarkValid(mark));
    EXPECT_FALSE(ds->gotoBookmark(mark));
    // After the delete the cursor is on record 4, so moveBy(-10) can move only 3 rows. It returns
    // -3, the distance actually moved, and ends on bof.
    EXPECT_EQ(ds->moveBy(-10), -3);
    EXPECT_TRUE(ds->bof());
    ds->last();
    // last() reports eof true, and with four rows left recNo is 4.
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->recNo(), 4);
}

TEST(DataSetStateMachine, RequiredFieldRefusesPostAndKeepsEditing)
{
    auto ds = zq::test::goodsDataSet();
    // The display label set next is what the refusal message must name, rather than the field name
    // MC.
    ds->fieldByName(QStringLiteral("MC")).setRequired(true);
    ds->fieldByName(QStringLiteral("MC")).setDisplayLabel(QStringLiteral("名称"));
    ds->append();
    ds->fieldByName(QStringLiteral("BH")).setAsString(QStringLiteral("X9"));
    try {
        ds->post();
        FAIL() << "post without a required value";
    } catch (const DataSetError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("名称"))) << e.message().toStdString();
    }
    // The failed post keeps the row in Insert with the values already set. After MC is filled, the
    // second post succeeds, and only then does changeCount go from 0 to 1.
    EXPECT_EQ(ds->state(), State::Insert);
    EXPECT_EQ(ds->changeCount(), 0);
    ds->fieldByName(QStringLiteral("MC")).setAsString(QStringLiteral("新货"));
    ds->post();
    EXPECT_EQ(ds->state(), State::Browse);
    EXPECT_EQ(ds->changeCount(), 1);
}

TEST(DataSetStateMachine, UntouchedNewRowVanishesOnScroll)
{
    auto ds = zq::test::goodsDataSet();
    // onNewRecord runs when append creates the row and sets SL to 1 on it.
    ds->events().onNewRecord = [](ClientDataSet &d) { d.fieldByName(QStringLiteral("SL")).setAsFloat(1); };
    ds->append();
    EXPECT_EQ(ds->recordCount(), 6);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("SL")).asFloat(), 1.0);
    ds->first(); // defaults alone do not make a row worth keeping
    EXPECT_EQ(ds->recordCount(), 5);
    EXPECT_EQ(ds->changeCount(), 0);
    // Moving to a row below a dropped new row lands on the row that was chosen.
    ds->setRecNo(2);
    // Inserting at record 2 (B02) places the new row at view index 1, which pushes B02 to index 2
    // and a03 to index 3, as the ASSERT confirms.
    ds->insert();
    ASSERT_EQ(ds->valueAt(3, ds->fieldByName(QStringLiteral("BH")).index()).toString(),
              QStringLiteral("a03"));
    // setCurrentRow(3) names a03 by its index while the new row is still present. The untouched
    // row is dropped, and the cursor still ends on a03, not on C04, which becomes index 3 after
    // the drop.
    ds->setCurrentRow(3);
    EXPECT_EQ(ds->recordCount(), 5);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("BH")).asString(), QStringLiteral("a03"));
}

TEST(DataSetStateMachine, NotificationsPausedWhileControlsDisabled)
{
    auto ds = zq::test::goodsDataSet();
    QSignalSpy layout(ds.get(), &ClientDataSet::layoutChanged);
    QSignalSpy scrolled(ds.get(), &ClientDataSet::scrolled);
    QSignalSpy rows(ds.get(), &ClientDataSet::rowChanged);
    // disableControls is counted: called twice, it needs two enableControls calls before
    // notifications resume.
    ds->disableControls();
    ds->disableControls();
    // Every row is edited and posted while notifications are paused, doubling SL.
    for (ds->first(); !ds->eof(); ds->next()) {
        ds->edit();
        ds->fieldByName(QStringLiteral("SL")).setAsFloat(ds->fieldByName(QStringLiteral("SL")).asFloat() * 2);
        ds->post();
    }
    ds->enableControls();
    // After only one enableControls nothing has been emitted yet.
    EXPECT_EQ(layout.count(), 0);
    EXPECT_EQ(scrolled.count(), 0);
    EXPECT_EQ(rows.count(), 0);
    ds->enableControls();
    // The second call emits a single layoutChanged and a single scrolled for the whole batch, and
    // no per-row rowChanged.
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(scrolled.count(), 1);
    EXPECT_EQ(rows.count(), 0);
    // Doubling 10, 4, 7, 4, 1 gives 52, twice the original 26.
    EXPECT_DOUBLE_EQ(ds->sum(QStringLiteral("SL")), 52.0);
}
