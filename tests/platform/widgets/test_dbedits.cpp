/*
 * Tests the data-aware edit controls: each one is bound to a dataset field, shows the current row,
 * follows scrolling and closing, and writes user changes back into the field. Text controls hold
 * typed text until focus leaves or the dataset posts, while the check box, date edit and spin box
 * write at once. A refused value brings one message and the control shows the field again;
 * read-only fields, read-only datasets and locked controls leave the data untouched.
 * EnterNavigator moves focus between controls on Return, except inside a memo, and the combos map
 * shown text to stored keys or values.
 */
#include "platform/dataset/datasettestutil.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/messageservice.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using namespace zq::widgets;

namespace
{
// A dialog with bound controls over the goods table, shown and active so focus works.
struct EditFixture {
    // Declared before the dialog, so the dialog and the controls it owns are destroyed before the
    // dataset they are bound to.
    std::unique_ptr<ClientDataSet> ds = zq::test::goodsDataSet();
    QDialog dialog;
    // Each control has the dialog as its parent, which deletes it along with the dialog.
    DbLineEdit *bh = new DbLineEdit(&dialog);
    DbLineEdit *mc = new DbLineEdit(&dialog);
    DbSpinBox *sl = new DbSpinBox(&dialog);
    DbDateEdit *rq = new DbDateEdit(&dialog);
    DbCheckBox *flag = new DbCheckBox(QStringLiteral("标记"), &dialog);
    QPushButton *ok = new QPushButton(QStringLiteral("确定"), &dialog);
    EditFixture()
    {
        auto *layout = new QVBoxLayout(&dialog);
        for (QWidget *w : std::initializer_list<QWidget *>{bh, mc, sl, rq, flag, ok})
            layout->addWidget(w);
        bh->bind(ds.get(), QStringLiteral("BH"));
        mc->bind(ds.get(), QStringLiteral("MC"));
        sl->bind(ds.get(), QStringLiteral("SL"));
        rq->bind(ds.get(), QStringLiteral("RQ"));
        flag->bind(ds.get(), QStringLiteral("FLAG"));
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // QApplication::focusWidget, used by the focus tests, reports a widget only while its
        // window is active, so activation is awaited here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};
} // namespace

TEST(DbEdits, ShowTheCurrentRowAndFollowScrolling)
{
    EditFixture f;
    EXPECT_EQ(f.bh->text(), QStringLiteral("A01"));
    EXPECT_EQ(f.mc->text(), QStringLiteral("螺丝"));
    EXPECT_DOUBLE_EQ(f.sl->value(), 10.0);
    EXPECT_EQ(f.rq->date(), QDate(2026, 1, 5));
    EXPECT_TRUE(f.flag->isChecked());
    f.ds->next();
    EXPECT_EQ(f.bh->text(), QStringLiteral("B02"));
    EXPECT_FALSE(f.flag->isChecked());
    EXPECT_EQ(f.bh->maxLength(), 10);
    f.ds->close();
    EXPECT_EQ(f.bh->text(), QString());
    // Closing clears the text and makes the control read-only, as there is no row left to edit.
    EXPECT_TRUE(f.bh->isReadOnly());
}

TEST(DbEdits, TypingWritesThroughAndPostFlushesPendingText)
{
    EditFixture f;
    f.mc->setFocus();
    f.mc->selectAll();
    // Chinese text arrives as one key event with text (as an input method delivers it).
    QTest::sendKeyEvent(QTest::Click, f.mc, Qt::Key_unknown, QStringLiteral("新名称"), Qt::NoModifier);
    EXPECT_EQ(f.mc->text(), QStringLiteral("新名称"));
    EXPECT_EQ(f.ds->state(), ClientDataSet::State::Edit); // typing starts the edit
    // The field still holds the old name, because the text stays in the control until it is
    // written.
    EXPECT_EQ(f.ds->fieldByName(QStringLiteral("MC")).asString(), QStringLiteral("螺丝"));
    f.ds->post(); // the text still in the control goes in first
    EXPECT_EQ(f.ds->fieldByName(QStringLiteral("MC")).asString(), QStringLiteral("新名称"));
    // The post counts as one pending change.
    EXPECT_EQ(f.ds->changeCount(), 1);

    // Leaving the control writes too.
    f.bh->setFocus();
    f.bh->selectAll();
    QTest::keyClicks(f.bh, QStringLiteral("Z9"));
    f.mc->setFocus();
    // The focus change alone writes Z9 into BH, with no post.
    EXPECT_EQ(f.ds->fieldByName(QStringLiteral("BH")).asString(), QStringLiteral("Z9"));

    // Check box, date and number write at once.
    f.flag->click();
    // The first row had FLAG set, so one click clears it.
    EXPECT_FALSE(f.ds->fieldByName(QStringLiteral("FLAG")).asBoolean());
    f.rq->setDate(QDate(2026, 6, 1));
    EXPECT_EQ(f.ds->fieldByName(QStringLiteral("RQ")).asDate(), QDate(2026, 6, 1));
    f.sl->setValue(3.5);
    EXPECT_DOUBLE_EQ(f.ds->fieldByName(QStringLiteral("SL")).asFloat(), 3.5);
    // cancel drops every write to this row, and the controls show A01 and the checked flag again.
    f.ds->cancel();
    EXPECT_EQ(f.bh->text(), QStringLiteral("A01"));
    EXPECT_TRUE(f.flag->isChecked());
}

TEST(DbEdits, RefusedValuesAndReadOnlyStates)
{
    EditFixture f;
    ScriptedMessages messages;
    f.ds->fieldByName(QStringLiteral("SL")).onValidate = [](zq::dataset::Field &, const QVariant &v) {
        if (v.toDouble() > 100)
            throw zq::dataset::DataSetError(QStringLiteral("数量太大"));
    };
    // The rule throws for values over 100, so 500 is refused with exactly one message.
    f.sl->setValue(500);
    EXPECT_EQ(messages->shownTexts(), QStringList{QStringLiteral("数量太大")});
    EXPECT_DOUBLE_EQ(f.sl->value(), 10.0); // the control shows the field again
    EXPECT_DOUBLE_EQ(f.ds->fieldByName(QStringLiteral("SL")).asFloat(), 10.0);

    f.ds->cancel();
    f.ds->fieldByName(QStringLiteral("MC")).setReadOnly(true);
    // The control takes the field's read-only state on refresh, so refreshFromField follows the
    // change.
    f.mc->refreshFromField();
    EXPECT_TRUE(f.mc->isReadOnly());
    f.bh->setLocked(true);
    EXPECT_FALSE(f.bh->isEnabled());
    f.ds->setReadOnly(true);
    f.flag->refreshFromField();
    EXPECT_FALSE(f.flag->isEnabled());
    // Changing the box in code leaves the read-only dataset out of Edit.
    f.flag->setChecked(false); // a read-only dataset is not touched
    EXPECT_EQ(f.ds->state(), ClientDataSet::State::Browse);
}

TEST(DbEdits, EnterMovesToTheNextControl)
{
    EditFixture f;
    // Installed on the dialog, the navigator handles Return for its children: Return moves forward
    // and Shift+Return moves back.
    EnterNavigator::install(&f.dialog);
    f.bh->setFocus();
    QTest::keyClick(f.bh, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.mc);
    QTest::keyClick(f.mc, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.bh);
    QSignalSpy clicked(f.ok, &QPushButton::clicked);
    f.ok->setFocus();
    // The button still takes Space as its click while the navigator is installed.
    QTest::keyClick(f.ok, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(DbEdits, ComboLookupAndButtonEdit)
{
    auto ds = zq::test::goodsDataSet();
    ClientDataSet units(QStringLiteral("Dw"));
    zq::wire::DataPacket up;
    up.fields = {{QStringLiteral("BH"), zq::FieldType::Text, 10},
                 {QStringLiteral("MC"), zq::FieldType::Text, 10}};
    up.rows = {{QStringLiteral("A01"), QStringLiteral("甲")},
               {QStringLiteral("B02"), QStringLiteral("乙")},
               {QStringLiteral("Q"), QStringLiteral("丙")}};
    // A lookup table with keys A01, B02 and Q and names 甲, 乙 and 丙.
    units.loadFromPacket(up);

    QWidget host;
    DbComboBox combo(&host);
    combo.setItems({QStringLiteral("螺丝"), QStringLiteral("扳手")});
    combo.bind(ds.get(), QStringLiteral("MC"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("螺丝"));
    combo.setCurrentIndex(1);
    // QComboBox emits activated only for user choices, not for setCurrentIndex, so the test emits
    // it by hand to stand for the user's pick.
    Q_EMIT combo.activated(1);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("MC")).asString(), QStringLiteral("扳手"));
    // cancel restores the first row, so the lookup part starts again from A01.
    ds->cancel();

    DbLookupCombo lookup(&host);
    lookup.setLookup(&units, QStringLiteral("BH"), QStringLiteral("MC"),
                     {{QStringLiteral("BH"), QStringLiteral("编号"), 6},
                      {QStringLiteral("MC"), QStringLiteral("名称"), 8}});
    lookup.bind(ds.get(), QStringLiteral("BH"));
    // All three unit rows are listed.
    EXPECT_EQ(lookup.count(), 3);
    EXPECT_EQ(lookup.currentText(), QStringLiteral("甲")); // shows the name of the bound key
    ds->next();
    EXPECT_EQ(lookup.currentText(), QStringLiteral("乙"));
    ds->next(); // a03: no such key
    // A key with no lookup row shows empty text.
    EXPECT_EQ(lookup.currentText(), QString());
    lookup.setCurrentIndex(2);
    Q_EMIT lookup.activated(2);
    // Choosing index 2, 丙, writes its key Q and not its name.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("BH")).asString(), QStringLiteral("Q"));
    // Unbound use (a login code list): the key of the typed text.
    DbLookupCombo free(&host);
    free.setLookup(&units, QStringLiteral("BH"), QStringLiteral("MC"));
    free.setEditText(QStringLiteral("丙"));
    // With no binding, currentKey maps the typed name back to its key; an unknown name gives an
    // invalid QVariant.
    EXPECT_EQ(free.currentKey().toString(), QStringLiteral("Q"));
    free.setEditText(QStringLiteral("无"));
    EXPECT_FALSE(free.currentKey().isValid());

    DbButtonEdit button(&host);
    button.bind(ds.get(), QStringLiteral("MC"));
    QSignalSpy picks(&button, &DbButtonEdit::buttonClicked);
    button.button()->click();
    QTest::keyClick(button.lineEdit(), Qt::Key_F4);
    QTest::mouseDClick(button.lineEdit(), Qt::LeftButton);
    // Each of the three ways, the button, F4 in the line edit and a double click, emits
    // buttonClicked once.
    EXPECT_EQ(picks.count(), 3);
}

TEST(DbEdits, MemoAndStoredComboValues)
{
    ClientDataSet ds(QStringLiteral("Yg"));
    ds.addField(QStringLiteral("JSFF"), zq::FieldType::Integer);
    ds.addField(QStringLiteral("BZ"), zq::FieldType::Memo);
    ds.open();
    // One row with JSFF 2 and a two-line memo.
    ds.appendRecord({{QStringLiteral("JSFF"), 2}, {QStringLiteral("BZ"), QStringLiteral("第一行\n第二行")}});

    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *pay = new DbComboBox(&dialog);
    pay->setEditable(false);
    pay->setItems({QStringLiteral("月薪"), QStringLiteral("计件")});
    // Stored values pair with items by position: 月薪 stores 1 and 计件 stores 2.
    pay->setStoredValues({1, 2});
    pay->bind(&ds, QStringLiteral("JSFF"));
    auto *memo = new DbMemo(&dialog);
    memo->bind(&ds, QStringLiteral("BZ"));
    auto *after = new QLineEdit(&dialog);
    layout->addWidget(pay);
    layout->addWidget(memo);
    layout->addWidget(after);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EnterNavigator::install(&dialog);

    EXPECT_EQ(pay->currentText(), QStringLiteral("计件")); // shown by its stored value
    pay->setCurrentIndex(0);
    Q_EMIT pay->activated(0);
    // Choosing 月薪 stores its value 1, not its text.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("JSFF")).asInteger(), 1);

    EXPECT_EQ(memo->toPlainText(), QStringLiteral("第一行\n第二行"));
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return); // a memo keeps its Enter: a new line
    EXPECT_EQ(QApplication::focusWidget(), memo);
    QTest::keyClick(memo, Qt::Key_X);
    after->setFocus(); // leaving writes
    // The new line and the x join the field's text when focus leaves, before any post.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("BZ")).asString(), QStringLiteral("第一行\n第二行\nx"));
    ds.post();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("BZ")).asString(), QStringLiteral("第一行\n第二行\nx"));
}
