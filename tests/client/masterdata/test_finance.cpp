// The finance code tables: accounts, payment methods, income/expense categories and stock-change
// types, each a list and its edit dialog, over the real server and real widgets offscreen.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/windowregistry.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/filterconditionstore.h"
#include "client/masterdata/frmaraptype.h"
#include "client/masterdata/frmarapzclb.h"
#include "client/masterdata/frmarapzh.h"
#include "client/masterdata/frmcomedit.h"
#include "client/masterdata/frmfindpublic.h"
#include "client/masterdata/frmqtkcbdlx.h"
#include "client/masterdata/frmsrzclbhelp.h"
#include "client/masterdata/kingfilter.h"
#include "client/masterdata/masterdatarules.h"
#include "client/masterdata/masterdatawindows.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetrules.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dblineedit.h"
#include "platform/widgets/dblookupcombo.h"
#include "platform/widgets/dbradiogroup.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using zq::dataset::ClientDataSet;
using zq::masterdata::ComEditView;
using zq::masterdata::ComJbzlView;
using zq::masterdata::TfrmComJbzl;
using zq::widgets::ScriptedMessages;

namespace
{

// One finance code table: its list, what its grid and dialog show, a new row to type, and a
// document statement that references a row.
struct Kind {
    // Used both as the SCOPED_TRACE label and as the class name that IsWindowClassRegistered must
    // report after registerMasterDataWindows.
    const char *className;
    // Each test builds a fresh part from this factory and hands the unique_ptr to a ComJbzlView,
    // so no part is shared between loop rounds.
    std::function<std::unique_ptr<TfrmComJbzl>()> make;
    // Expected window title of the list view.
    QString caption;
    // Server table behind the list; the tests count and query it directly to compare with what the
    // client dataset holds.
    QString table;
    // Expected grid captions in column order; a caption spread over several title lines is
    // compared with its lines joined without a separator.
    QStringList titles;
    // The first record's MC must equal the first MC the server returns when ordered by this
    // column.
    QString order; // the list's order
    // Expected title of the dialog that aNew opens.
    QString dialogCaption;
    // Typed in order; one entry must be MC, since the saved row is found by MC, and when the first
    // entry is BH the second entry is taken as the name.
    QList<std::pair<QString, QString>> typed; // field, text
    // When set, the saved row must read this column back as true after the dialog's first radio
    // button is chosen.
    QString radioField;                       // empty: no kind to choose
    // The target table is the third space-separated word and the referencing column is the last
    // name in the column list; the add-and-delete test parses both from this text to remove the
    // reference again.
    QString reference;                        // %1: the row's ID
};

// The typed texts carry quotes, a backslash, double quotes and percent signs, so a save must pass
// them to SQL unchanged; each reference uses its own fixed document ID (9101 to 9104).
std::vector<Kind> kinds()
{
    return {
        {"TfrmArapZh",
         [] { return std::make_unique<zq::masterdata::TfrmArapZh>(); },
         QStringLiteral("帐户资料"),
         QStringLiteral("ZH"),
         {"帐户名称", "类别", "开户银行", "银行帐号", "期初余额"},
         QStringLiteral("MC"),
         QStringLiteral("帐户基础资料增加"),
         {{"MC", "O'Neil 100%"}, {"QCJE", "1500.5"}},
         QStringLiteral("YHL"),
         QStringLiteral("insert into XSSKZB (ID, DJBH, ZHID) values (9101, 'T9101', %1)")},
        {"TfrmArapType",
         [] { return std::make_unique<zq::masterdata::TfrmArapType>(); },
         QStringLiteral("收付款方式资料"),
         QStringLiteral("SFKFS"),
         {"名称", "缺省帐户"},
         QStringLiteral("ID"),
         QStringLiteral("收付款方式基础资料增加"),
         {{"MC", "支付宝\\扫码"}},
         QString(),
         QStringLiteral("insert into CGFKZB (ID, DJBH, SFKFSID) values (9102, 'T9102', %1)")},
        {"TfrmArapZcLb",
         [] { return std::make_unique<zq::masterdata::TfrmArapZcLb>(); },
         QStringLiteral("收入支出类别资料"),
         QStringLiteral("SRZCLB"),
         {"编号", "名称", "类别", "说明"},
         QStringLiteral("BH"),
         QStringLiteral("收入支出类别基础资料增加"),
         {{"BH", "9'01"}, {"MC", "临时收入'A"}, {"BZ", "门面 50%"}},
         QStringLiteral("SRL"),
         QStringLiteral("insert into QTSR (ZBID, HH, SRZCLBID) values (9103, 1, %1)")},
        {"TfrmQtkcbdlx",
         [] { return std::make_unique<zq::masterdata::TfrmQtkcbdlx>(); },
         QStringLiteral("其它库存变动类型资料"),
         QStringLiteral("QTKCBDLX"),
         {"名称", "类别", "退还标志"},
         QStringLiteral("ID"),
         QStringLiteral("其它库存变动类型基础资料增加"),
         {{"MC", "盘盈\"入库\""}},
         QStringLiteral("RKL"),
         QStringLiteral("insert into QTKCBDZB (ID, DJBH, QTKCBDLXID) values (9104, 'T9104', %1)")},
    };
}

// Builds on SysSessionTest and adds the master-data dataset rules; the static helpers drive
// widgets and read the server the way the tests below need.
class FinanceTest : public SysSessionTest
{
protected:
    // setRules takes a pointer, so the rules live in a function-local static that is built once
    // and outlives every test; they are installed before the base SetUp runs.
    void SetUp() override
    {
        // The program attaches the master-data rules to the shared datasets (kind texts,
        // lookups); the lists are shown with them.
        static const zq::dataset::DataSetRules rules = [] {
            zq::dataset::DataSetRules r;
            zq::masterdata::registerMasterDataRules(r);
            return r;
        }();
        zq::session::TData::setRules(&rules);
        SysSessionTest::SetUp();
    }
    // The order reverses SetUp: the session is torn down first, and then the rules pointer is
    // cleared so no later test sees these rules.
    void TearDown() override
    {
        SysSessionTest::TearDown();
        zq::session::TData::setRules(nullptr);
    }
    // Finds the DbLineEdit bound to field in the dialog's part. ASSERT_NE in a void helper returns
    // only from this helper, so the caller goes on with a failure already recorded.
    static void type(ComEditView &view, const QString &field, const QString &text)
    {
        auto *edit = qobject_cast<zq::widgets::DbLineEdit *>(view.part().control(field));
        ASSERT_NE(edit, nullptr) << field.toStdString();
        // Focus comes first so the edit is the focused control when the edit signal fires; setText
        // alone does not emit textEdited, hence the explicit emit below.
        edit->setFocus();
        edit->setText(text);
        Q_EMIT edit->textEdited(text); // as typing does
    }
    // Returns null when the field has no control or its control is not a DbRadioGroup; callers
    // assert on the result before using it.
    static zq::widgets::DbRadioGroup *radio(ComEditView &view, const QString &field)
    {
        return qobject_cast<zq::widgets::DbRadioGroup *>(view.part().control(field));
    }
    // Looks up a QPushButton by object name anywhere below view and sends a left mouse click
    // through QTest.
    static void click(QWidget &view, const char *name)
    {
        auto *b = view.findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // One scalar from the server through QueryValue; params bind to the ? placeholders in order.
    static QVariant value(const QString &sql, const QVariantList &params = {})
    {
        return zq::session::QueryValue(sql, params);
    }
};

} // namespace

// For every kind, checks registration, the title, the grid captions, that the whole table is
// loaded, the sort column, that delete is offered, and that no message box appeared.
TEST_F(FinanceTest, TheFourListsAreRegisteredAndShowTheirRows)
{
    // Registration must run before IsWindowClassRegistered can find the class names.
    zq::masterdata::registerMasterDataWindows();
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.className);
        EXPECT_TRUE(zq::session::IsWindowClassRegistered(QLatin1String(k.className)));
        // A new message recorder for each kind, so a box shown for one kind is not blamed on the
        // next.
        ScriptedMessages messages;
        ComJbzlView view(k.make());
        view.show();
        EXPECT_EQ(view.windowTitle(), k.caption);
        zq::widgets::DataGrid *grid = view.grid();
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->gridModel()->titleLines(c).join(QString());
        EXPECT_EQ(titles, k.titles);
        ClientDataSet &ds = *view.part().dataSet();
        // The list must hold every row of the table, with no paging and no filter.
        EXPECT_EQ(ds.recordCount(), value(QStringLiteral("select count(*) from %1").arg(k.table)).toInt());
        ds.first();
        EXPECT_EQ(ds.fieldByName(QStringLiteral("MC")).asString(),
                  value(QStringLiteral("select MC from %1 order by %2").arg(k.table, k.order)).toString());
        EXPECT_TRUE(view.action(QStringLiteral("aDel"))->isVisible());
        EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    }
}

// For every kind, adds a row through the dialog, reads it back from the server, checks that delete
// is refused while a document references the row, then removes the reference and deletes the row
// after a confirmed question.
TEST_F(FinanceTest, AddSavesTheTypedRowAndDeleteIsRefusedWhileDocumentsUseIt)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.className);
        ComJbzlView view(k.make());
        view.show();
        ClientDataSet &ds = *view.part().dataSet();
        ScriptedMessages messages;
        // The handler is installed before aNew fires, since the dialog appears during that
        // trigger.
        whenModal<ComEditView>([&](ComEditView *dialog) {
            EXPECT_EQ(dialog->windowTitle(), k.dialogCaption);
            if (!k.radioField.isEmpty()) {
                // A new row starts on the second choice (false).
                zq::widgets::DbRadioGroup *group = radio(*dialog, k.radioField);
                ASSERT_NE(group, nullptr);
                // A new row opens on index 1; after clicking button 0 the saved column reads true
                // further down, so button 0 stands for true.
                EXPECT_EQ(group->currentIndex(), 1);
                group->button(0)->click();
                EXPECT_EQ(group->currentIndex(), 0);
            }
            for (const auto &[field, text] : k.typed)
                type(*dialog, field, text);
            click(*dialog, "btnOk_New");
        });
        view.action(QStringLiteral("aNew"))->trigger();
        EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
        // For the category kind, typed is BH, MC, BZ, so the name is the second entry "临时收入'A";
        // the other kinds start with MC and use their first entry.
        const QString name = k.typed.size() > 1 && k.typed.at(0).first == QLatin1String("BH")
                                 ? k.typed.at(1).second
                                 : k.typed.at(0).second;
        // Binding the name as a parameter keeps its quotes out of the SQL text.
        const QVariant id = value(QStringLiteral("select ID from %1 where MC = ?").arg(k.table), {name});
        ASSERT_GT(id.toLongLong(), 0) << name.toStdString();
        // Each typed text must come back exactly as typed; for example, QCJE typed as "1500.5"
        // must read back as "1500.5".
        for (const auto &[field, text] : k.typed)
            EXPECT_EQ(
                value(QStringLiteral("select %1 from %2 where ID = ?").arg(field, k.table), {id}).toString(),
                text);
        if (!k.radioField.isEmpty()) {
            EXPECT_TRUE(
                value(QStringLiteral("select %1 from %2 where ID = ?").arg(k.radioField, k.table), {id})
                    .toBool());
        }
        // No pending client changes: the save reached the server and was accepted into the
        // dataset.
        EXPECT_EQ(ds.changeCount(), 0);

        // A document uses the row: refused, the row stays.
        adminSql(k.reference.arg(id.toLongLong()));
        // locate makes the new row current, so aDel acts on it.
        ASSERT_TRUE(ds.locate(QStringLiteral("ID"), id));
        messages->clearShown();
        view.action(QStringLiteral("aDel"))->trigger();
        // Exactly one box, the refusal; no confirmation question comes before it.
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().text, QStringLiteral("该数据已被引用,不能删除！"));
        EXPECT_TRUE(
            zq::session::HasRows(QStringLiteral("select ID from %1 where ID = ?").arg(k.table), {id}));
        EXPECT_TRUE(ds.locate(QStringLiteral("ID"), id));

        // The check runs again in the delete's own batch.
        EXPECT_FALSE(zq::session::ReferenceGuardSql(k.table, id).isEmpty());

        // Unused again: the delete asks and removes it.
        const QString table = k.reference.section(QLatin1Char(' '), 2, 2);
        // The text between the first '(' and the first ')' is "ID, DJBH, ZHID"; its last item,
        // trimmed, gives "ZHID". For the QTSR statement it gives "SRZCLBID".
        const QString column = k.reference.section(QLatin1Char('('), 1, 1)
                                   .section(QLatin1Char(')'), 0, 0)
                                   .split(u',')
                                   .last()
                                   .trimmed();
        // Every referencing document row is removed, so the row is free to delete again.
        adminSql(QStringLiteral("delete from %1 where %2 = %3").arg(table, column).arg(id.toLongLong()));
        messages->clearShown();
        // The scripted Yes answers the question the delete asks before it removes the row.
        messages->script({QMessageBox::Yes});
        view.action(QStringLiteral("aDel"))->trigger();
        EXPECT_EQ(messages->last().text, QStringLiteral("确定要删除此项资料吗?"));
        EXPECT_FALSE(
            zq::session::HasRows(QStringLiteral("select ID from %1 where ID = ?").arg(k.table), {id}));
        // The client dataset drops the row as well, not only the server.
        EXPECT_FALSE(ds.locate(QStringLiteral("ID"), id));
    }
}

// The account dialog opens a new row on its second radio choice with KHYH and YHZH disabled;
// choosing the first item enables both, and choosing the second disables them again.
TEST_F(FinanceTest, ANewAccountIsCashAndTheBankFieldsFollowTheKind)
{
    ComJbzlView view(std::make_unique<zq::masterdata::TfrmArapZh>());
    view.show();
    ScriptedMessages messages;
    whenModal<ComEditView>([&](ComEditView *dialog) {
        zq::widgets::DbRadioGroup *kind = radio(*dialog, QStringLiteral("YHL"));
        ASSERT_NE(kind, nullptr);
        // Items appear in this order, so index 0 is 银行存款类 and index 1 is 现金类.
        EXPECT_EQ(kind->items(), (QStringList{"银行存款类", "现金类"}));
        EXPECT_EQ(kind->currentIndex(), 1);
        QWidget *bank = dialog->part().control(QStringLiteral("KHYH"));
        QWidget *number = dialog->part().control(QStringLiteral("YHZH"));
        EXPECT_FALSE(bank->isEnabled());
        EXPECT_FALSE(number->isEnabled());
        kind->button(0)->click();
        EXPECT_TRUE(bank->isEnabled());
        EXPECT_TRUE(number->isEnabled());
        type(*dialog, QStringLiteral("MC"), QStringLiteral("农行专户"));
        type(*dialog, QStringLiteral("KHYH"), QStringLiteral("农业银行"));
        // Switching away and back checks that the text already typed into KHYH survives and is
        // saved.
        kind->button(1)->click();
        EXPECT_FALSE(bank->isEnabled());
        // Back on index 0 before saving, so YHL is stored as true and KHYH keeps "农业银行".
        kind->button(0)->click();
        click(*dialog, "btnOk_New");
    });
    view.action(QStringLiteral("aNew"))->trigger();
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(
        value(QStringLiteral("select YHL from ZH where MC = ?"), {QStringLiteral("农行专户")}).toBool());
    EXPECT_EQ(
        value(QStringLiteral("select KHYH from ZH where MC = ?"), {QStringLiteral("农行专户")}).toString(),
        QStringLiteral("农业银行"));
}

TEST_F(FinanceTest, AccountsPaymentMethodsAndStockChangeTypesMayShareANameCategoriesNotACode)
{
    // Only a category's code identifies it (documents find their category by code); the names
    // of the other tables are free.
    const struct {
        std::function<std::unique_ptr<TfrmComJbzl>()> make;
        QString table;
        QList<std::pair<QString, QString>> typed;
        QString refusal; // empty: the second row is saved too
    } cases[] = {
        {[] { return std::make_unique<zq::masterdata::TfrmArapZh>(); },
         QStringLiteral("ZH"),
         {{"MC", "同名帐户"}},
         {}},
        {[] { return std::make_unique<zq::masterdata::TfrmArapType>(); },
         QStringLiteral("SFKFS"),
         {{"MC", "同名方式"}},
         {}},
        {[] { return std::make_unique<zq::masterdata::TfrmQtkcbdlx>(); },
         QStringLiteral("QTKCBDLX"),
         {{"MC", "同名类型"}},
         {}},
        {[] { return std::make_unique<zq::masterdata::TfrmArapZcLb>(); },
         QStringLiteral("SRZCLB"),
         {{"BH", "7'7"}, {"MC", "同名类别"}},
         QStringLiteral("【编号】不能重复，请重新输入！")},
    };
    // Each case saves the same typed row twice through the dialog, in two rounds.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        ComJbzlView view(c.make());
        view.show();
        // The last typed entry is the MC text in every case.
        const QString name = c.typed.last().second;
        for (int round = 0; round < 2; ++round) {
            // A recorder for each round, so the round-1 check sees only the second save's
            // messages.
            ScriptedMessages messages;
            whenModal<ComEditView>([&](ComEditView *dialog) {
                for (const auto &[field, text] : c.typed)
                    type(*dialog, field, text);
                click(*dialog, "btnOk_New");
                // A refused save leaves the dialog open; cancelling closes it so the trigger
                // returns.
                if (dialog->isVisible())
                    click(*dialog, "btnCancel_New");
            });
            view.action(QStringLiteral("aNew"))->trigger();
            if (round == 1 && !c.refusal.isEmpty())
                EXPECT_EQ(messages->shownTexts(), QStringList{c.refusal});
            else
                EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
        }
        // Two rows with the name when duplicates are allowed, one for categories, whose second
        // save was refused on the code.
        EXPECT_EQ(value(QStringLiteral("select count(*) from %1 where MC = ?").arg(c.table), {name}).toInt(),
                  c.refusal.isEmpty() ? 2 : 1);
        // A refused save also leaves no pending change in the client dataset.
        EXPECT_EQ(view.part().dataSet()->changeCount(), 0);
    }
}

// Saving an edited account writes the typed QCJE but keeps a QMJE that the server changed while
// the dialog was open; ITMP ends one above its start after the first save and does not move on the
// second.
TEST_F(FinanceTest, SavingAnAccountKeepsTheBalanceDocumentsWrote)
{
    ComJbzlView view(std::make_unique<zq::masterdata::TfrmArapZh>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    // Row ID 2 must exist in the seed data; locate makes it current for aModify.
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 2));
    // Baseline of ITMP, taken before anything changes.
    const int counter = value(QStringLiteral("select ITMP from ZH where ID = 2")).toInt();
    ScriptedMessages messages;
    whenModal<ComEditView>([&](ComEditView *dialog) {
        // A payment changes the balance while the dialog is open.
        adminSql(QStringLiteral("update ZH set QMJE = 250123.45 where ID = 2"));
        type(*dialog, QStringLiteral("QCJE"), QStringLiteral("256100"));
        click(*dialog, "btnOk_New");
    });
    view.action(QStringLiteral("aModify"))->trigger();
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    // The server's 250123.45 survives, although the dialog was opened before it was written; QCJE
    // takes the typed 256100.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select QMJE from ZH where ID = 2")).toDouble(), 250123.45);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select QCJE from ZH where ID = 2")).toDouble(), 256100);
    EXPECT_EQ(value(QStringLiteral("select ITMP from ZH where ID = 2")).toInt(), counter + 1);
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 2));
    // The client dataset shows the server's QMJE after the save, not the value loaded before the
    // update.
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("QMJE")).asFloat(), 250123.45);
    EXPECT_EQ(ds.changeCount(), 0);

    // Nothing changed behind the dialog: one save, the change counter stays.
    whenModal<ComEditView>([&](ComEditView *dialog) {
        type(*dialog, QStringLiteral("QCJE"), QStringLiteral("256200"));
        click(*dialog, "btnOk_New");
    });
    view.action(QStringLiteral("aModify"))->trigger();
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select QCJE from ZH where ID = 2")).toDouble(), 256200);
    // Still baseline plus one after the second save.
    EXPECT_EQ(value(QStringLiteral("select ITMP from ZH where ID = 2")).toInt(), counter + 1);
}

// The lookup field aZHMC follows ZHID at once in the dialog, is cleared when the account is
// cleared, and stays empty after the save.
TEST_F(FinanceTest, ThePaymentMethodShowsTheNameOfItsDefaultAccount)
{
    ComJbzlView view(std::make_unique<zq::masterdata::TfrmArapType>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 2));
    // In the seed data, payment method 2 starts with 工行基本户 as its default account.
    ASSERT_EQ(ds.fieldByName(QStringLiteral("aZHMC")).asString(), QStringLiteral("工行基本户"));
    ScriptedMessages messages;
    whenModal<ComEditView>([&](ComEditView *dialog) {
        auto *account =
            qobject_cast<zq::widgets::DbLookupCombo *>(dialog->part().control(QStringLiteral("ZHID")));
        ASSERT_NE(account, nullptr);
        // findText returns -1 when the text is not offered, hence the assertion.
        const int other = account->findText(QStringLiteral("建行一般户"));
        ASSERT_GE(other, 0);
        account->setCurrentIndex(other);
        // setCurrentIndex does not emit activated, so it is emitted by hand; the name in the
        // record changes before any save.
        Q_EMIT account->activated(other);
        EXPECT_EQ(ds.fieldByName(QStringLiteral("aZHMC")).asString(), QStringLiteral("建行一般户"));
        // Cleared: no default account, no name.
        QApplication::setActiveWindow(dialog);
        account->setFocus();
        account->setEditText(QString());
        account->commit();
        // An empty combo text commits a null ZHID and an empty name.
        EXPECT_TRUE(ds.fieldByName(QStringLiteral("ZHID")).isNull());
        EXPECT_EQ(ds.fieldByName(QStringLiteral("aZHMC")).asString(), QString());
        click(*dialog, "btnOk_New");
    });
    view.action(QStringLiteral("aModify"))->trigger();
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    // No account: the dialog stores an empty number as 0, which names no account.
    EXPECT_EQ(value(QStringLiteral("select ZHID from SFKFS where ID = 2")).toLongLong(), 0);
    // The row is located again after the save to read the reloaded record.
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("aZHMC")).asString(), QString());
}

// A category without a name is refused with a message containing 未录入, and an existing code is
// refused with the duplicate-code text; the dialog stays open for each refusal, and nothing is
// saved.
TEST_F(FinanceTest, CategoriesNeedCodeAndNameAndTheirCodeIsUnique)
{
    ComJbzlView view(std::make_unique<zq::masterdata::TfrmArapZcLb>());
    view.show();
    ScriptedMessages messages;
    whenModal<ComEditView>([&](ComEditView *dialog) {
        // MC is left empty here.
        type(*dialog, QStringLiteral("BH"), QStringLiteral("301"));
        click(*dialog, "btnOk_New");
        EXPECT_TRUE(messages->last().text.contains(QStringLiteral("未录入")))
            << messages->last().text.toStdString();
        // Code 101 already exists in the seed data; its count is still 1 at the end of the test.
        type(*dialog, QStringLiteral("BH"), QStringLiteral("101"));
        type(*dialog, QStringLiteral("MC"), QStringLiteral("利息"));
        click(*dialog, "btnOk_New");
        EXPECT_EQ(messages->last().text, QStringLiteral("【编号】不能重复，请重新输入！"));
        EXPECT_TRUE(dialog->isVisible());
        // Cancel closes the dialog without saving, so code 301 never reaches the table.
        click(*dialog, "btnCancel_New");
    });
    view.action(QStringLiteral("aNew"))->trigger();
    EXPECT_EQ(value(QStringLiteral("select count(*) from SRZCLB where BH = '101'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from SRZCLB where BH = '301'")).toInt(), 0);
}

namespace
{

// Every visible label and button shows its whole text; the picture goes to ZQ_SHOTS_DIR when set.
void checkAndKeep(QWidget &window, const QString &name)
{
    // Pending layout and show events are handled first, so the widths measured below are final.
    QApplication::processEvents();
    for (QWidget *w : window.findChildren<QWidget *>()) {
        // Only visible labels and buttons are checked; any other widget is skipped.
        if (!w->isVisible() || !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)))
            continue;
        // A width below minimumSizeHint counts as cut-off text.
        EXPECT_GE(w->width(), w->minimumSizeHint().width())
            << name.toStdString() << ": " << w->objectName().toStdString() << " is cut off";
    }
    const QString dir = qEnvironmentVariable("ZQ_SHOTS_DIR");
    if (!dir.isEmpty()) {
        // mkpath creates the directory, with any missing parents, before the picture is saved.
        QDir().mkpath(dir);
        EXPECT_TRUE(window.grab().save(QStringLiteral("%1/%2.png").arg(dir, name)));
    }
}

} // namespace

// Shows the category list, the finder, the filter, the filtered list and the account dialog in the
// program's look, checks that no text is cut, and restores the application's font, palette and
// style at the end.
TEST_F(FinanceTest, TheFinderTheFilterAndTheAccountDialogShowWhole)
{
    // Kept so that the end of the test can undo the application-wide changes below for later
    // tests.
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    zq::widgets::applyVisualSystem(*qApp);
    // The font is set only when it is installed; otherwise the checks run with the current font.
    if (QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei"))) {
        QFont f(QStringLiteral("WenQuanYi Micro Hei"));
        f.setPointSize(10);
        QApplication::setFont(f);
    }
    {
        ScriptedMessages messages;
        ComJbzlView view(std::make_unique<zq::masterdata::TfrmArapZcLb>());
        // A fixed size so the layout and the pictures match from run to run.
        view.resize(820, 520);
        view.show();
        // Sizes and grab() are used only after the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        checkAndKeep(view, QStringLiteral("finance-categories"));
        whenModal<zq::masterdata::TfrmFindPublic>([&](zq::masterdata::TfrmFindPublic *w) {
            w->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("费"));
            // The finder searches for "费" in the column at index 1 of edtCaption.
            w->findChild<QComboBox *>(QStringLiteral("edtCaption"))->setCurrentIndex(1);
            checkAndKeep(*w, QStringLiteral("finder"));
            click(*w, "btOk");
        });
        view.action(QStringLiteral("aSearch"))->trigger();
        // The search moves the current row to 办公费.
        EXPECT_EQ(view.part().dataSet()->fieldByName(QStringLiteral("MC")).asString(),
                  QStringLiteral("办公费"));
        // aAll opens this filter dialog. The first condition uses 类别 with the value text False and
        // whichever condition is preselected; the second, linked by cbLink index 0, needs the name
        // to contain 费.
        whenModal<zq::masterdata::TKingFilter>([&](zq::masterdata::TKingFilter *w) {
            w->findChild<QComboBox *>(QStringLiteral("cbFields"))->setCurrentText(QStringLiteral("类别"));
            w->findChild<QComboBox *>(QStringLiteral("cbValue"))->setEditText(QStringLiteral("False"));
            click(*w, "btNew");
            w->findChild<QComboBox *>(QStringLiteral("cbLink"))->setCurrentIndex(0);
            w->findChild<QComboBox *>(QStringLiteral("cbFields"))->setCurrentText(QStringLiteral("名称"));
            w->findChild<QComboBox *>(QStringLiteral("cbConditions"))->setCurrentText(QStringLiteral("包含"));
            w->findChild<QComboBox *>(QStringLiteral("cbValue"))->setEditText(QStringLiteral("费"));
            click(*w, "btNew");
            checkAndKeep(*w, QStringLiteral("filter"));
            click(*w, "btOk");
        });
        view.action(QStringLiteral("aAll"))->trigger();
        // Expense categories named "…费": each row shows its kind's text.
        ClientDataSet &shown = *view.part().dataSet();
        // The seed data holds ten rows that match both conditions.
        EXPECT_EQ(shown.recordCount(), 10);
        for (int row = 0; row < shown.recordCount(); ++row)
            EXPECT_EQ(shown.displayTextAt(row, shown.fieldByName(QStringLiteral("SRL")).index()),
                      QStringLiteral("支出类"));
        checkAndKeep(view, QStringLiteral("finance-categories-filtered"));
        // The conditions are dropped from the shared store and filtering is switched off, so later
        // views of the dataset show every row.
        zq::masterdata::FilterConditionStore::instance().remove(view.part().dataSet());
        view.part().dataSet()->setFiltered(false);
    }
    {
        ScriptedMessages messages;
        ComJbzlView view(std::make_unique<zq::masterdata::TfrmArapZh>());
        view.show();
        // The dialog is measured on existing row 2, so its fields hold data.
        ASSERT_TRUE(view.part().dataSet()->locate(QStringLiteral("ID"), 2));
        whenModal<ComEditView>([&](ComEditView *dialog) {
            checkAndKeep(*dialog, QStringLiteral("account-dialog"));
            click(*dialog, "btnCancel_New");
        });
        view.action(QStringLiteral("aModify"))->trigger();
    }
    QApplication::setFont(font);
    // The style is reset to Fusion, and the saved font and palette are put back.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(palette);
}

// The caption picks the kind offered. Each list has columns 编号, 名称 and 说明, holds exactly the rows
// the matching where clause counts and is sorted by BH; 选中退出 returns the row and hides the view.
TEST_F(FinanceTest, TheCategoryPickerOffersTheKindItsCaptionNamesAndReturnsTheChoice)
{
    using zq::masterdata::TfrmSrzclbHelp;
    const struct {
        QString caption;
        QString where;
    } cases[] = {
        {QStringLiteral("选择收支类别"), QString()},
        {QStringLiteral("选择收支类别 - 支出类"), QStringLiteral(" where SRL = 0")},
        {QStringLiteral("选择收支类别 - 收入类"), QStringLiteral(" where SRL = 1")},
        {QStringLiteral("选择收支类别 - 其它"), QStringLiteral(" where SRL = 1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        ScriptedMessages messages;
        ComJbzlView view(std::make_unique<TfrmSrzclbHelp>(c.caption));
        view.show();
        EXPECT_EQ(view.windowTitle(), c.caption);
        QStringList titles;
        for (int col = 0; col < view.grid()->columnCount(); ++col)
            titles << view.grid()->gridModel()->titleLines(col).join(QString());
        EXPECT_EQ(titles, (QStringList{"编号", "名称", "说明"}));
        ClientDataSet &ds = *view.part().dataSet();
        // A positive count makes sure each case has rows to compare.
        const int expected = value(QStringLiteral("select count(*) from SRZCLB") + c.where).toInt();
        EXPECT_GT(expected, 0);
        ASSERT_EQ(ds.recordCount(), expected);
        QStringList codes;
        // Codes are compared as strings, so the list must be ascending in QString order.
        for (ds.first(); !ds.eof(); ds.next())
            codes << ds.fieldByName(QStringLiteral("BH")).asString();
        QStringList sorted = codes;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(codes, sorted);

        // "选中退出" on a row: its ID, code and name are the result.
        ds.last();
        const QString id = ds.fieldByName(QStringLiteral("ID")).asString();
        QTest::mouseClick(view.findChild<QWidget *>(QStringLiteral("btnSelectExit")), Qt::LeftButton);
        // The static_cast holds because the part was built as a TfrmSrzclbHelp in this loop round.
        const auto &part = static_cast<const TfrmSrzclbHelp &>(view.part());
        EXPECT_TRUE(part.FSelected);
        EXPECT_EQ(part.FSelectedId, id);
        EXPECT_EQ(part.FSelectedCode,
                  value(QStringLiteral("select BH from SRZCLB where ID = ?"), {id}).toString());
        EXPECT_EQ(part.FSelectedName,
                  value(QStringLiteral("select MC from SRZCLB where ID = ?"), {id}).toString());
        EXPECT_FALSE(view.isVisible());
        EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    }
    // Left without a choice.
    ComJbzlView view(std::make_unique<TfrmSrzclbHelp>(TfrmSrzclbHelp::kExpenseCaption));
    view.show();
    // aExit closes the picker without a choice: FSelected stays false and FSelectedId empty.
    view.action(QStringLiteral("aExit"))->trigger();
    EXPECT_FALSE(view.part().FSelected);
    EXPECT_TRUE(view.part().FSelectedId.isEmpty());
}

// The picker opened for income can add a category through the usual dialog; the new row is then
// offered, and its delete is refused while a QTSR line uses it.
TEST_F(FinanceTest, ACategoryAddedFromThePickerIsOfferedAndOneInUseIsNotDeleted)
{
    using zq::masterdata::TfrmSrzclbHelp;
    ComJbzlView view(std::make_unique<TfrmSrzclbHelp>(TfrmSrzclbHelp::kIncomeCaption));
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    ScriptedMessages messages;
    whenModal<ComEditView>([&](ComEditView *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("收入支出类别基础资料增加"));
        // Button 0 stores SRL as true, which is what the query below looks for.
        radio(*dialog, QStringLiteral("SRL"))->button(0)->click();
        type(*dialog, QStringLiteral("BH"), QStringLiteral("881"));
        type(*dialog, QStringLiteral("MC"), QStringLiteral("租金收入"));
        click(*dialog, "btnOk_New");
    });
    view.action(QStringLiteral("aNew"))->trigger();
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    const QVariant id = value(QStringLiteral("select ID from SRZCLB where BH = '881' and SRL = True"));
    ASSERT_GT(id.toLongLong(), 0);
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), id));

    // An income document uses it: the picker's delete refuses it.
    adminSql(
        QStringLiteral("insert into QTSR (ZBID, HH, SRZCLBID) values (9881, 1, %1)").arg(id.toLongLong()));
    view.action(QStringLiteral("aDel"))->trigger();
    // Exactly the refusal, with no confirmation question before it.
    EXPECT_EQ(messages->shownTexts(), QStringList{QStringLiteral("该数据已被引用,不能删除！")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from SRZCLB where ID = ?"), {id}).toInt(), 1);
    // Once the reference is gone, the scripted Yes answers the question and the row is located
    // again before the delete.
    adminSql(QStringLiteral("delete from QTSR where ZBID = 9881"));
    messages->clearShown();
    messages->script({QMessageBox::Yes});
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), id));
    view.action(QStringLiteral("aDel"))->trigger();
    EXPECT_EQ(value(QStringLiteral("select count(*) from SRZCLB where ID = ?"), {id}).toInt(), 0);
}
