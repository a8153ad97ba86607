// The edit dialog base: add, 新增, edit, required fields, rounding, duplicate names, previous/next
// with the save question and cancel, over the real server and real widgets offscreen.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/frmcomedit.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/dblineedit.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/pagecontrol.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using zq::dataset::ClientDataSet;
using zq::masterdata::ComEditView;
using zq::masterdata::EditField;
using zq::masterdata::EditorKind;
using zq::masterdata::TfrmComEdit;
using zq::widgets::ScriptedMessages;

namespace
{

// An area dialog: one name, required, unique.
class AreaEdit : public TfrmComEdit
{
public:
    // The caption feeds the window title: with it the tests expect 地区基础资料增加 when FEditMode is "A"
    // and 地区基础资料修改 when it is left unset. The one field is the area name MC.
    AreaEdit()
    {
        DesignCaption = QStringLiteral("地区");
        Fields = {{.fieldName = QStringLiteral("MC"), .label = QStringLiteral("地区名称")}};
    }
    // The flags are set before the base FormShow runs, so it reads them for this showing; the
    // required list is the field name, here written in lower case.
    void FormShow() override
    {
        FAssignIdOnPost = true;
        FRequiredFields = QStringLiteral("mc");
        TfrmComEdit::FormShow();
    }
    // The check text is a bracketed caption, a bar, then a query with one placeholder; the caption
    // comes back in the refusal 【地区】不能重复，请重新输入！. The name goes in FDuplicateParams, so quotes, %
    // and backslashes in it never touch the SQL text.
    void SetDuplicateValue() override
    {
        FDuplicateCheck = QStringLiteral("【地区】|select ID from DQ where MC = ?");
        FDuplicateParams = {FDataSet->fieldByName(QStringLiteral("MC")).asString()};
    }
    // Counts completed saves; OkSavesTheNewRowAndCloses expects exactly one after a single OK.
    void MyAfterApplyUpdates() override { ++applied; }
    int applied = 0;
};

// A customer dialog: a required numeric field and money fields with a display format.
class CustomerEdit : public TfrmComEdit
{
public:
    // Field order matters: Keyed below marks Fields[1], the name MC, as having a picker.
    CustomerEdit()
    {
        Fields = {{.fieldName = QStringLiteral("BH"), .label = QStringLiteral("编号")},
                  {.fieldName = QStringLiteral("MC"), .label = QStringLiteral("名称")},
                  {.fieldName = QStringLiteral("DQID"), .label = QStringLiteral("地区")},
                  {.fieldName = QStringLiteral("QCJE"), .label = QStringLiteral("期初金额")}};
    }
    // Three required fields separated by ";"; the rounding test shows an empty MC and a DQID of
    // "0" are each refused with their own message, while the opening amount QCJE may stay unset.
    void FormShow() override
    {
        FAssignIdOnPost = true;
        FRequiredFields = QStringLiteral("BH;MC;DQID");
        TfrmComEdit::FormShow();
    }
};

// Each test logs in afresh as SYS and works on the area dataset Dq opened from that login's data
// module.
class ComEditTest : public ServerSessionTest
{
protected:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        m_data = login(QStringLiteral("SYS"));
        m_areas = &m_data->ds(QStringLiteral("Dq"));
        m_areas->open();
    }
    // The data module, which owns the datasets m_areas points into, is released before the base
    // tear-down runs.
    void TearDown() override
    {
        m_data.reset();
        ServerSessionTest::TearDown();
    }
    // QLineEdit::setText emits textChanged but not textEdited, so the signal is raised by hand to
    // make the data-aware edit treat the text as typed by the user. ASSERT_NE in a void helper
    // only returns from the helper, not from the test.
    static void type(QWidget &view, const char *name, const QString &text)
    {
        auto *edit = view.findChild<zq::widgets::DbLineEdit *>(QLatin1String(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setFocus();
        edit->setText(text);
        Q_EMIT edit->textEdited(text); // as typing does
    }
    // A real mouse click goes through the button's clicked signal as a user's would, instead of
    // calling the slot directly.
    static void click(QWidget &view, const char *name)
    {
        auto *b = view.findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Counts area rows on the server with exactly this name; the name is passed as a parameter.
    int areasNamed(const QString &name)
    {
        return zq::session::QueryValue(QStringLiteral("select count(*) from DQ where MC = ?"), {name})
            .toInt();
    }
    std::unique_ptr<zq::session::TData> m_data;
    // Borrowed from m_data; never owned here.
    ClientDataSet *m_areas = nullptr;
};

} // namespace

TEST_F(ComEditTest, OkSavesTheNewRowAndCloses)
{
    AreaEdit part;
    // Add mode: showing the dialog puts the dataset into Insert and makes the 新增 button visible.
    part.FEditMode = QStringLiteral("A");
    part.FDataSet = m_areas;
    ComEditView view(part);
    view.show();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("地区基础资料增加"));
    EXPECT_TRUE(view.findChild<QPushButton *>(QStringLiteral("btnInsert_New"))->isVisibleTo(&view));
    EXPECT_EQ(m_areas->state(), ClientDataSet::State::Insert);
    // In the area dialog the editor named RzDBEdit_ID is the one bound to the name, as the saved
    // name below shows.
    type(view, "RzDBEdit_ID", QStringLiteral("测试东北"));
    // Records every message box from here on; an empty list means the save met no warning.
    ScriptedMessages messages;
    click(view, "btnOk_New");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(part.FSaved);
    EXPECT_EQ(part.FSavedName, QStringLiteral("测试东北"));
    // FAssignIdOnPost makes the new row get its ID on post, so a saved row always has one here.
    EXPECT_FALSE(part.FSavedId.isEmpty());
    EXPECT_EQ(part.FLastId, part.FSavedId);
    EXPECT_EQ(part.applied, 1);
    EXPECT_EQ(zq::session::QueryValue(QStringLiteral("select MC from DQ where ID = ?"),
                                      {part.FSavedId.toLongLong()})
                  .toString(),
              QStringLiteral("测试东北"));
    EXPECT_FALSE(view.isVisible());
    // Zero pending changes means the insert was applied to the server, not just posted locally.
    EXPECT_EQ(m_areas->changeCount(), 0);
}

TEST_F(ComEditTest, NewSavesAndStaysOpenOnAFreshRow)
{
    AreaEdit part;
    part.FEditMode = QStringLiteral("A");
    part.FDataSet = m_areas;
    ComEditView view(part);
    view.show();
    type(view, "RzDBEdit_ID", QStringLiteral("测试西北"));
    ScriptedMessages messages;
    click(view, "btnInsert_New");
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_EQ(areasNamed(QStringLiteral("测试西北")), 1);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(m_areas->state(), ClientDataSet::State::Insert);
    EXPECT_TRUE(m_areas->fieldByName(QStringLiteral("MC")).isNull());
    // Offscreen the window may never become active, and focus can only be checked on an active
    // window, so the focus check is skipped then.
    EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("RzDBEdit_ID"))->hasFocus() ||
                !view.isActiveWindow());
    // Cancel drops the fresh row; nothing more reaches the server.
    click(view, "btnCancel_New");
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(m_areas->changeCount(), 0);
    EXPECT_FALSE(m_areas->isEditing());
}

TEST_F(ComEditTest, DuplicateNamesAreRefusedOnNewRowsOnlyWhateverTheyHold)
{
    const QString odd = QStringLiteral("a'b%c\\d");
    // In the SQL literal the quote is doubled; the stored name must equal odd so the first case
    // finds it.
    adminSql(QStringLiteral("insert into DQ (ID, MC) values (950, 'a''b%c\\d')"));
    struct Case {
        QString name;
        bool duplicate;
    };
    // The name travels as a parameter: the quote, % and \ are characters like any other.
    const Case cases[] = {{odd, true}, {QStringLiteral("a'b%"), false}, {QStringLiteral("华东"), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        AreaEdit part;
        part.FEditMode = QStringLiteral("A");
        part.FDataSet = m_areas;
        ComEditView view(part);
        view.show();
        type(view, "RzDBEdit_ID", c.name);
        ScriptedMessages messages;
        // Taken before OK so a refused save can be shown to add no row.
        const int before = areasNamed(c.name);
        click(view, "btnOk_New");
        if (c.duplicate) {
            ASSERT_EQ(messages->shown().size(), 1);
            EXPECT_EQ(messages->last().text, QStringLiteral("【地区】不能重复，请重新输入！"));
            EXPECT_TRUE(view.isVisible());
            EXPECT_EQ(areasNamed(c.name), before);
            // Drops the refused insert so the next case's dialog starts from a clean dataset.
            click(view, "btnCancel_New");
        } else {
            EXPECT_TRUE(messages->shown().isEmpty());
            EXPECT_EQ(areasNamed(c.name), 1);
        }
    }
    // Editing an existing row never runs the check: the unchanged name saves.
    m_areas->refresh();
    ASSERT_TRUE(m_areas->locate(QStringLiteral("ID"), 950));
    AreaEdit part;
    // No FEditMode means edit mode: the title changes and 新增 is hidden.
    part.FDataSet = m_areas;
    ComEditView view(part);
    view.show();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("地区基础资料修改"));
    EXPECT_FALSE(view.findChild<QPushButton *>(QStringLiteral("btnInsert_New"))->isVisibleTo(&view));
    // Putting the row in edit without changing its name: if the duplicate check ran here it would
    // find the row itself and refuse.
    m_areas->edit();
    ScriptedMessages messages;
    click(view, "btnOk_New");
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_TRUE(part.FSaved);
}

TEST_F(ComEditTest, RequiredFieldsRefuseEmptyTextAndZeroNumbersAndNumbersAreRounded)
{
    ClientDataSet &customers = m_data->ds(QStringLiteral("Kh"));
    customers.open();
    struct Case {
        QString bh, mc, dqid;
        // A null message marks the case that must save without a warning.
        const char *message; // nullptr: saved
    };
    const Case cases[] = {
        {QStringLiteral("T-1"), QString(), QStringLiteral("1"), "'名称'未录入, 请继续录入!"},
        {QStringLiteral("T-1"), QStringLiteral("测试客户"), QStringLiteral("0"), "'地区'未录入, 请继续录入!"},
        {QStringLiteral("T-1"), QStringLiteral("测试客户"), QStringLiteral("1"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message ? c.message : "saved");
        CustomerEdit part;
        part.FEditMode = QStringLiteral("A");
        part.FDataSet = &customers;
        ComEditView view(part);
        view.show();
        // Set after show so it applies to the field of the freshly inserted row; the stored value
        // must still be rounded, 3.14159 becoming 3.14 with "#,0.##".
        customers.fieldByName(QStringLiteral("QCJE")).setDisplayFormat(QStringLiteral("#,0.##"));
        customers.fieldByName(QStringLiteral("BH")).setAsString(c.bh);
        customers.fieldByName(QStringLiteral("MC")).setAsString(c.mc);
        customers.fieldByName(QStringLiteral("DQID")).setAsString(c.dqid);
        customers.fieldByName(QStringLiteral("QCJE")).setAsFloat(3.14159);
        ScriptedMessages messages;
        click(view, "btnOk_New");
        if (c.message) {
            ASSERT_EQ(messages->shown().size(), 1);
            EXPECT_EQ(messages->last().text, QString::fromUtf8(c.message));
            EXPECT_EQ(messages->last().title, QStringLiteral("录入错误"));
            EXPECT_EQ(messages->last().kind, zq::widgets::MessageKind::Warning);
            // A refused post leaves the row in Insert with the typed values, so 取消 is needed to
            // drop it before the next case.
            EXPECT_EQ(customers.state(), ClientDataSet::State::Insert); // the post was refused
            EXPECT_TRUE(view.isVisible());
            click(view, "btnCancel_New");
            // The refused row was never saved, so there is no ID to check on the server.
            continue;
        }
        EXPECT_TRUE(messages->shown().isEmpty())
            << messages->shownTexts().join(QLatin1Char('|')).toStdString();
        // The saved row's ID, used to read back what the server stored.
        const qint64 id = part.FSavedId.toLongLong();
        EXPECT_DOUBLE_EQ(
            zq::session::QueryValue(QStringLiteral("select QCJE from KH where ID = ?"), {id}).toDouble(),
            3.14);
        // A number left empty is stored as 0, not null.
        EXPECT_EQ(
            zq::session::QueryValue(QStringLiteral("select count(*) from KH where ID = ? and XYED = 0"), {id})
                .toInt(),
            1);
    }
}

TEST_F(ComEditTest, PreviousAndNextAskToSaveAChangedRow)
{
    // Starting on row 1 is why 上一条 must be disabled and 下一条 enabled.
    m_areas->first();
    AreaEdit part;
    part.FDataSet = m_areas;
    ComEditView view(part);
    view.show();
    auto *prior = view.findChild<QPushButton *>(QStringLiteral("btnPrior_New"));
    auto *next = view.findChild<QPushButton *>(QStringLiteral("btnNext_New"));
    EXPECT_FALSE(prior->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    const qint64 firstId = m_areas->fieldByName(QStringLiteral("ID")).asInteger();
    const QString firstName = m_areas->fieldByName(QStringLiteral("MC")).asString();

    struct Step {
        QMessageBox::StandardButton answer;
        const char *name;
        // Traced: row 1, Cancel keeps row 1; row 1, No drops the edit and moves to row 2; row 2,
        // Yes saves and moves back to row 1.
        int recNo; // where the cursor is afterwards
        bool saved;
    };
    const Step steps[] = {{QMessageBox::Cancel, "改一", 1, false},
                          {QMessageBox::No, "改二", 2, false},
                          {QMessageBox::Yes, "改三", 1, true}};
    // Each step changes the name first, so every move meets a changed row and must ask once.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        type(view, "RzDBEdit_ID", QString::fromUtf8(s.name));
        ScriptedMessages messages({s.answer});
        // From row 1 only 下一条 can move; from row 2 the step goes back with 上一条.
        click(view, m_areas->recNo() == 1 ? "btnNext_New" : "btnPrior_New");
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().text, QStringLiteral("是否保存对当前资料的修改?"));
        EXPECT_EQ(messages->last().title, QStringLiteral("资料保存"));
        EXPECT_EQ(m_areas->recNo(), s.recNo);
        if (s.answer == QMessageBox::Cancel) {
            // Nothing moved and nothing was dropped: the change waits; undo it for the next step.
            EXPECT_EQ(m_areas->changeCount(), 1);
            // The change is still pending after Cancel; undoing it keeps the next step's edit
            // apart from this one.
            m_areas->cancelUpdates();
        }
    }
    // Only the "Yes" step saved (it was made on the second row and then moved back).
    EXPECT_EQ(areasNamed(QStringLiteral("改一")), 0);
    EXPECT_EQ(areasNamed(QStringLiteral("改二")), 0);
    // 改三 was typed on the second row, so it is the second row that now carries it.
    EXPECT_EQ(areasNamed(QStringLiteral("改三")), 1);
    // The first row's name, read before any step, must be what the server still holds.
    EXPECT_EQ(zq::session::QueryValue(QStringLiteral("select MC from DQ where ID = ?"), {firstId}).toString(),
              firstName);
    EXPECT_FALSE(prior->isEnabled());

    // Ctrl+PageDown walks on without a question when nothing changed.
    ScriptedMessages messages;
    // No edit follows the saved step, so the move needs no question.
    QTest::keyClick(view.findChild<QWidget *>(QStringLiteral("RzDBEdit_ID")), Qt::Key_PageDown,
                    Qt::ControlModifier);
    EXPECT_EQ(m_areas->recNo(), 2);
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_TRUE(prior->isEnabled());
}

TEST_F(ComEditTest, ClosingGivesTheDataSetItsHandlersBack)
{
    int listNewRecords = 0;
    // A list's own handler on the dataset; the dialog must let it run and must still have it in
    // place after closing.
    m_areas->events().onNewRecord = [&](ClientDataSet &) { ++listNewRecords; };
    {
        AreaEdit part;
        part.FEditMode = QStringLiteral("A");
        part.FDataSet = m_areas;
        ComEditView view(part);
        view.show();
        // Showing the dialog in add mode appends a row, which fires the handler once.
        EXPECT_EQ(listNewRecords, 1); // the list's handler ran for the row the dialog added
        type(view, "RzDBEdit_ID", QStringLiteral("临时"));
        // Rejecting is the same as closing the window; the unsent row must not reach the server.
        view.reject(); // closing the window drops the unsent row like 取消
    }
    EXPECT_EQ(m_areas->changeCount(), 0);
    EXPECT_EQ(areasNamed(QStringLiteral("临时")), 0);
    // A second append after the dialog is gone must reach the same handler, proving it was given
    // back.
    m_areas->append();
    EXPECT_EQ(listNewRecords, 2);
    m_areas->cancel();
    // Cleared so the lambda, which captures a local counter, is not left on the dataset.
    m_areas->events().onNewRecord = nullptr;
}

TEST_F(ComEditTest, F4DropsALookupListDownAndOtherCtrlKeysStayWithTheDialog)
{
    ClientDataSet &customers = m_data->ds(QStringLiteral("Kh"));
    customers.open();
    customers.first();
    // The base dialog needs no subclass; Fields alone describes its editors.
    TfrmComEdit part;
    // The lookup shows Dq's MC for the customer's DQID and copies the chosen name into the
    // customer's aDQMC field.
    part.Fields = {{.fieldName = QStringLiteral("MC"), .label = QStringLiteral("简称")},
                   {.fieldName = QStringLiteral("DQID"),
                    .label = QStringLiteral("所属地区"),
                    .kind = EditorKind::Lookup,
                    .lookupDataSet = QStringLiteral("Dq"),
                    .lookupKey = QStringLiteral("ID"),
                    .lookupDisplay = QStringLiteral("MC"),
                    .lookupCopyTo = QStringLiteral("aDQMC")}};
    part.FDataSet = &customers;
    ComEditView view(part);
    view.show();
    auto *combo = view.findChild<QComboBox *>(QStringLiteral("RzDBEdit_DQID"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), customers.fieldByName(QStringLiteral("aDQMC")).asString());
    // F4 on a combo box opens its list.
    QTest::keyClick(combo, Qt::Key_F4);
    EXPECT_TRUE(combo->view()->isVisible());
    combo->hidePopup();
    // Choosing another area shows its name in the row at once.
    customers.edit();
    // Setting the key directly, not through the combo, must still refresh the copied name.
    customers.fieldByName(QStringLiteral("DQID")).setAsInteger(5);
    EXPECT_EQ(customers.fieldByName(QStringLiteral("aDQMC")).asString(),
              zq::session::QueryValue(QStringLiteral("select MC from DQ where ID = 5")).toString());
    // Ctrl+C stays with the edit; Ctrl+K is the dialog's and changes nothing.
    auto *name = view.findChild<QLineEdit *>(QStringLiteral("RzDBEdit_ID"));
    name->selectAll();
    // Ctrl+C reaches the line edit, so the selected text lands on the clipboard.
    QTest::keyClick(name, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), name->text());
    const QString before = name->text();
    // Ctrl+K is taken by the dialog and must leave the text as it was.
    QTest::keyClick(name, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(name->text(), before);
    // The row was put in edit and changed; rejecting must drop those changes.
    view.reject();
    EXPECT_EQ(customers.changeCount(), 0);
}

TEST_F(ComEditTest, KeysMoveBetweenControlsAndRowsAndOpenAFieldsPicker)
{
    // Customers: code, name with a picker, area lookup, opening balance.
    class Keyed : public CustomerEdit
    {
    public:
        // Fields[1] is the name MC, so only the name gets a picker; FieldPicker records which
        // field asked.
        Keyed() { Fields[1].picker = true; }
        void FieldPicker(const QString &field) override { picked << field; }
        QStringList picked;
    };
    ClientDataSet &customers = m_data->ds(QStringLiteral("Kh"));
    customers.open();
    // Three rows are needed so the test can start on row 2 and move both down and up.
    ASSERT_GE(customers.recordCount(), 3);
    customers.setRecNo(2);
    Keyed part;
    part.FDataSet = &customers;
    ComEditView view(part);
    view.show();
    view.activateWindow();
    // Focus and key checks below need the window to be really active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto *code = view.findChild<QLineEdit *>(QStringLiteral("RzDBEdit_ID"));
    auto *name = view.findChild<QLineEdit *>(QStringLiteral("RzDBEdit_MC"));
    ASSERT_NE(code, nullptr);
    ASSERT_NE(name, nullptr);
    code->setFocus();

    // Enter moves on, Shift+Enter back.
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(name->hasFocus());
    QTest::keyClick(name, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(code->hasFocus());

    // F4 and Alt+Down on the name open its picker; on the code (no picker) nothing happens.
    QTest::keyClick(name, Qt::Key_F4);
    QTest::keyClick(name, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(code, Qt::Key_F4);
    // Two picks for the name (F4, Alt+Down) and none for the code, which has no picker.
    EXPECT_EQ(part.picked, (QStringList{QStringLiteral("MC"), QStringLiteral("MC")}));

    // Ctrl+PageDown and Ctrl+PageUp walk the list's rows; an unchanged row asks nothing.
    ScriptedMessages messages;
    const QString second = customers.fieldByName(QStringLiteral("BH")).asString();
    QTest::keyClick(code, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(customers.recNo(), 3);
    // After the move the editor shows the new row's code, so the editors follow the cursor.
    EXPECT_EQ(code->text(), customers.fieldByName(QStringLiteral("BH")).asString());
    QTest::keyClick(code, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(customers.recNo(), 2);
    EXPECT_EQ(code->text(), second);
    EXPECT_TRUE(messages->shown().isEmpty());
    view.reject();
    // Walking unchanged rows leaves nothing pending.
    EXPECT_EQ(customers.changeCount(), 0);
}

TEST_F(ComEditTest, NewStartsTheFreshRowOnTheFirstPageWithTheFirstControlFocused)
{
    // An area dialog with a second page.
    class TwoPages : public AreaEdit
    {
    public:
        TwoPages()
        {
            // Pages names the extra tab; the read-only ID field sits on it as page 1.
            Pages = {QStringLiteral("其它")};
            Fields << EditField{.fieldName = QStringLiteral("ID"),
                                .label = QStringLiteral("序号"),
                                .page = 1,
                                .readOnly = true};
        }
    };
    TwoPages part;
    part.FEditMode = QStringLiteral("A");
    part.FDataSet = m_areas;
    ComEditView view(part);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // control() returns the editor made for a field name.
    auto *name = qobject_cast<zq::widgets::DbLineEdit *>(part.control(QStringLiteral("MC")));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->setText(QStringLiteral("测试两页"));
    Q_EMIT name->textEdited(name->text());
    // The second page is current before 新增, so returning to page 0 shows the dialog reset the
    // page.
    view.pages()->setCurrentIndex(1);
    ScriptedMessages messages;
    click(view, "btnInsert_New");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(areasNamed(QStringLiteral("测试两页")), 1);
    EXPECT_EQ(view.pages()->currentIndex(), 0);
    // After the fresh row starts, focus is back on the first control, the name.
    EXPECT_TRUE(name->hasFocus());
    view.reject();
}
