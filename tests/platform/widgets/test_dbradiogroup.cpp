// The radio group bound to a field: what it shows for each value, and what a choice stores.

#include "platform/dataset/datasettestutil.h"
#include "platform/widgets/dbradiogroup.h"
#include "platform/widgets/messageservice.h"

#include <QRadioButton>
#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using zq::widgets::DbRadioGroup;

TEST(DbRadioGroup, ShowsTheChoiceOfTheValueAndStoresTheChosenOne)
{
    zq::widgets::ScriptedMessages messages;
    auto ds = zq::test::goodsDataSet(); // FLAG: true, false, true, false, true
    DbRadioGroup truth;
    truth.bind(ds.get(), QStringLiteral("FLAG"));
    truth.setItems({QStringLiteral("是"), QStringLiteral("否")});
    DbRadioGroup text;
    text.bind(ds.get(), QStringLiteral("BH"));
    text.setItems({QStringLiteral("甲"), QStringLiteral("乙")},
                  {QStringLiteral("A01"), QStringLiteral("B02")});

    struct Case {
        int row;
        int truthShown;
        int textShown;
    };
    for (const Case &c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 0, -1}}) {
        SCOPED_TRACE(c.row);
        ds->setCurrentRow(c.row);
        EXPECT_EQ(truth.currentIndex(), c.truthShown);
        EXPECT_EQ(text.currentIndex(), c.textShown);
    }
    // An empty truth value shows the "false" choice, as a new row does.
    ds->append();
    EXPECT_EQ(truth.currentIndex(), 1);
    EXPECT_EQ(text.currentIndex(), -1);
    truth.button(0)->click();
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("FLAG")).asBoolean());
    EXPECT_EQ(truth.currentIndex(), 0);
    text.button(1)->click();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("BH")).asString(), QStringLiteral("B02"));
    ds->cancel();

    // A click on a browsing row edits it; locked, the group takes no choice.
    ds->setCurrentRow(1);
    truth.button(0)->click();
    EXPECT_EQ(ds->state(), ClientDataSet::State::Edit);
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("FLAG")).asBoolean());
    ds->cancel();
    truth.setLocked(true);
    EXPECT_FALSE(truth.isEnabled());
    truth.choose(0);
    EXPECT_EQ(ds->state(), ClientDataSet::State::Browse);
    EXPECT_FALSE(ds->fieldByName(QStringLiteral("FLAG")).asBoolean());
    EXPECT_EQ(truth.currentIndex(), 1);
    EXPECT_TRUE(messages->shown().isEmpty());
}
