/*
 * Tests the grid filter at three levels. FilterEvaluator judges one field value against an
 * operator and a typed value. FilterConditionStore keeps a condition list per dataset and gives it
 * a record filter. The TKingFilter window edits that list, and TKingFilterDialog binds it to a
 * grid and dataset. Window tests open the modal window through Fixture::filter and drive its combo
 * boxes and buttons by object name; conditions live in the store singleton keyed by dataset
 * pointer. The last two tests need a logged-in server session.
 */
#include "client/data/datahelpers.h"
#include "client/masterdata/filterconditionstore.h"
#include "client/masterdata/filterevaluator.h"
#include "client/masterdata/frmfindpublic.h"
#include "client/masterdata/gridcolumns.h"
#include "client/masterdata/itemtypefrm.h"
#include "client/masterdata/kingfilter.h"
#include "client/masterdata/kingfilterdialog.h"
#include "client/masterdata/treemodelfrm.h"
#include "client/support/sessionfixture.h"
#include "findfiltertestdata.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/stdbtree.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using zq::FieldType;
using zq::dataset::ClientDataSet;
using zq::masterdata::FilterCondition;
using zq::masterdata::FilterConditionStore;
using zq::masterdata::FilterEvaluator;
using zq::masterdata::FilterLink;
using zq::masterdata::FilterOperator;
using zq::masterdata::TKingFilter;
using zq::masterdata::TKingFilterDialog;
using zq::widgets::DataGrid;
using zq::widgets::ScriptedMessages;
using Op = FilterOperator;

namespace
{

// Builds a date-time; hours, minutes and seconds default to zero, so dt(2026, 1, 5) is the very
// start of that day.
QVariant dt(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// The ID texts of the rows the dataset's filtered view shows, in row order; tests compare these to
// tell which rows pass.
QStringList ids(const ClientDataSet &ds)
{
    return zq::test::viewTexts(ds, QStringLiteral("ID"));
}

// Finds an editor by object name; a wrong name yields null, which callers dereference, so names
// must match the window's.
QComboBox *box(QWidget *w, const char *name)
{
    return w->findChild<QComboBox *>(QLatin1String(name));
}

// ASSERT_NE in a void helper returns only from this helper when the button is missing; the calling
// test goes on with the failure recorded.
void click(QWidget *w, const char *name)
{
    auto *button = w->findChild<QPushButton *>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// Every item text of a combo box in order, used to check which fields, links, operators and values
// the window offers.
QStringList items(const QComboBox *b)
{
    QStringList out;
    for (int i = 0; i < b->count(); ++i)
        out << b->itemText(i);
    return out;
}

// The condition list's lines as shown, e.g. "或者 编号 始于 AB ;": link word (absent on the first line
// in every expectation here), field caption, operator label, value, then " ;".
QStringList lines(QWidget *w)
{
    auto *list = w->findChild<QListWidget *>(QStringLiteral("lbFilter"));
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Chooses the editors as a user does: the field by caption, the operator by label, the value typed.
void edit(QWidget *w, const QString &field, const QString &op, const QString &value, const QString &link = {})
{
    // An empty link leaves cbLink at whatever it shows.
    if (!link.isEmpty())
        box(w, "cbLink")->setCurrentText(link);
    // The field goes first: choosing it refills cbConditions and cbValue for the field's kind, so
    // an operator or value set before it could be replaced.
    QComboBox *fields = box(w, "cbFields");
    const int index = fields->findText(field);
    // A caption the window does not offer fails here and ends the helper, leaving operator and
    // value unset.
    ASSERT_GE(index, 0) << field.toStdString();
    fields->setCurrentIndex(index);
    QComboBox *ops = box(w, "cbConditions");
    ASSERT_GE(ops->findText(op), 0) << op.toStdString();
    ops->setCurrentIndex(ops->findText(op));
    // setEditText types into the editable value box rather than picking one of its offered items.
    box(w, "cbValue")->setEditText(value);
}

// The five-row find/filter dataset shown in a grid whose columns supply the captions the window
// offers.
struct Fixture {
    std::unique_ptr<ClientDataSet> ds = zq::test::findFilterDataSet();
    DataGrid grid;
    Fixture()
    {
        grid.setDataSet(ds.get());
        zq::test::setFindFilterColumns(grid);
    }
    // Runs before the members are destroyed, so ds is still alive when its entry is dropped from
    // the process-wide store.
    ~Fixture() { FilterConditionStore::instance().remove(ds.get()); }
    // Opens the filter window over the grid and runs act in it.
    void filter(const std::function<void(TKingFilter *)> &act)
    {
        // Registered before filterGrid because filterGrid runs the window modally and returns only
        // after it closes; the callback runs inside that modal loop.
        whenModal<TKingFilter>([act](TKingFilter *w) {
            act(w);
            // If act leaves the window open, for instance after a failed ASSERT in a helper,
            // rejecting it ends the modal loop so the test cannot hang.
            if (w->isVisible())
                w->reject();
        });
        TKingFilterDialog::filterGrid(grid, nullptr);
    }
};

} // namespace

// Table of FilterEvaluator::test calls: field kind, stored value, operator and typed text in, pass
// or fail out.
TEST(FilterOperators, EveryOperatorOnEveryKindOfValue)
{
    struct Case {
        const char *name;
        FieldType type;
        QVariant value;
        Op op;
        QString text;
        bool passes;
    };
    // A default QVariant stands for an empty field value.
    const QVariant null;
    // Number kinds parse the text, so " 100 " equals 100 and "1,234.50" equals 1234.5. Booleans
    // read True, 1 and text such as 是 as true, and False, false and 0 as false. Text operators
    // take % and _ as plain letters.
    const std::vector<Case> cases = {
        // Integers compare as numbers.
        {"int > passes 101", FieldType::Integer, 101, Op::Greater, "100", true},
        {"int > fails 99", FieldType::Integer, 99, Op::Greater, "100", false},
        {"int >= equal", FieldType::Integer, 100, Op::GreaterOrEqual, "100", true},
        {"int < equal", FieldType::Integer, 100, Op::Less, "100", false},
        {"int <= smaller", FieldType::SmallInt, 99, Op::LessOrEqual, "100", true},
        {"int = with blanks", FieldType::AutoInc, 100, Op::Equal, " 100 ", true},
        {"int <> equal", FieldType::Integer, 100, Op::NotEqual, "100", false},
        {"int negative", FieldType::Integer, -5, Op::Less, "-4", true},
        // Empty values: an empty field equals an empty value text and is below every value.
        {"null int = empty", FieldType::Integer, null, Op::Equal, "", true},
        {"null int < 0", FieldType::Integer, null, Op::Less, "0", true},
        {"int = empty", FieldType::Integer, 0, Op::Equal, "", false},
        {"int <> empty", FieldType::Integer, 5, Op::NotEqual, "", true},
        // Floating and currency amounts compare as numbers.
        {"float 99.5 > 100", FieldType::Float, 99.5, Op::Greater, "100", false},
        {"float 1000 > 100", FieldType::Float, 1000.0, Op::Greater, "100", true},
        {"float = other notation", FieldType::Float, 100.0, Op::Equal, "100.00", true},
        {"currency < 1", FieldType::Currency, 0.8, Op::Less, "1", true},
        {"currency = with separators", FieldType::Currency, 1234.5, Op::Equal, "1,234.50", true},
        {"null float < -1", FieldType::Float, null, Op::Less, "-1", true},
        // Dates by the day, date-times to the second.
        {"date =", FieldType::Date, QDate(2026, 1, 5), Op::Equal, "2026-01-05", true},
        {"date > short form", FieldType::Date, QDate(2026, 1, 5), Op::Greater, "2026-1-4", true},
        {"date < slashes", FieldType::Date, QDate(2026, 1, 5), Op::Less, "2026/01/05", false},
        {"null date < any", FieldType::Date, null, Op::Less, "2000-01-01", true},
        {"null date <> any", FieldType::Date, null, Op::NotEqual, "2000-01-01", true},
        {"datetime > its day", FieldType::DateTime, dt(2026, 1, 5, 8, 30), Op::Greater, "2026-01-05", true},
        {"datetime = to the second", FieldType::DateTime, dt(2026, 1, 5, 8, 30), Op::Equal,
         "2026-01-05 08:30:00", true},
        {"datetime <= minute before", FieldType::DateTime, dt(2026, 1, 5, 8, 30), Op::LessOrEqual,
         "2026-01-05 08:29", false},
        // Truth values.
        {"true = True", FieldType::Boolean, true, Op::Equal, "True", true},
        {"false = True", FieldType::Boolean, false, Op::Equal, "True", false},
        {"false = False", FieldType::Boolean, false, Op::Equal, "False", true},
        {"true <> False", FieldType::Boolean, true, Op::NotEqual, "False", true},
        {"true = 1", FieldType::Boolean, true, Op::Equal, "1", true},
        {"false = 0", FieldType::Boolean, false, Op::Equal, "0", true},
        {"other text counts true", FieldType::Boolean, true, Op::Equal, "是", true},
        {"lower case false", FieldType::Boolean, false, Op::Equal, "false", true},
        {"null = False", FieldType::Boolean, null, Op::Equal, "False", true},
        // Texts: comparisons on the trimmed text, 6-11 exactly, letter case included.
        {"text = trimmed", FieldType::Text, QStringLiteral("abc  "), Op::Equal, "abc", true},
        {"text = case differs", FieldType::Text, QStringLiteral("ABC"), Op::Equal, "abc", false},
        {"text > order", FieldType::Text, QStringLiteral("b"), Op::Greater, "a", true},
        {"text < order", FieldType::Text, QStringLiteral("A01"), Op::Less, "A02", true},
        {"text >= empty", FieldType::Text, QStringLiteral("x"), Op::GreaterOrEqual, "", true},
        {"null text = empty", FieldType::Text, null, Op::Equal, "", true},
        {"begins AB on ab", FieldType::Text, QStringLiteral("ab02"), Op::BeginsWith, "AB", false},
        {"begins AB on AB", FieldType::Text, QStringLiteral("AB03"), Op::BeginsWith, "AB", true},
        {"begins not trimmed", FieldType::Text, QStringLiteral(" abc"), Op::BeginsWith, "abc", false},
        {"not begins", FieldType::Text, QStringLiteral("ab02"), Op::NotBeginsWith, "AB", true},
        {"ends", FieldType::Text, QStringLiteral("AB03"), Op::EndsWith, "03", true},
        {"ends case", FieldType::Text, QStringLiteral("螺丝 M6"), Op::EndsWith, "m6", false},
        {"not ends", FieldType::Text, QStringLiteral("AB03"), Op::NotEndsWith, "03", false},
        {"contains", FieldType::Text, QStringLiteral("O'Neil \"钳子\""), Op::Contains, "钳", true},
        {"not contains", FieldType::Text, QStringLiteral("螺丝"), Op::NotContains, "钳", true},
        {"quotes equal", FieldType::Text, QStringLiteral("O'Neil \"钳子\""), Op::Equal, "O'Neil \"钳子\"",
         true},
        {"percent is a letter", FieldType::Text, QStringLiteral("折扣 50%"), Op::Contains, "50%", true},
        {"percent no wildcard", FieldType::Text, QStringLiteral("螺丝"), Op::Contains, "%", false},
        {"underscore no wildcard", FieldType::Text, QStringLiteral("AB03"), Op::BeginsWith, "_B", false},
        {"backslash", FieldType::Text, QStringLiteral("路径 C:\\temp;备用"), Op::Contains, "C:\\temp", true},
        {"semicolon", FieldType::Text, QStringLiteral("路径 C:\\temp;备用"), Op::EndsWith, "temp;备用", true},
        {"null contains empty", FieldType::Text, null, Op::Contains, "", true},
        {"null not contains x", FieldType::Text, null, Op::NotContains, "x", true},
        {"memo contains", FieldType::Memo, QStringLiteral("常用；进口"), Op::Contains, "进口", true},
    };
    for (const Case &c : cases) {
        // The cases share one EXPECT line, so the trace names which case failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FilterEvaluator::test(c.type, c.value, c.op, c.text), c.passes);
    }
}

TEST(FilterOperators, OperatorsOfferedByKindAndRefusedValues)
{
    using zq::masterdata::filterOperatorsFor;
    // Text and Memo get all twelve operators: the six comparisons plus begins, ends and contains
    // with their negations.
    EXPECT_EQ(filterOperatorsFor(FieldType::Text).size(), 12);
    EXPECT_EQ(filterOperatorsFor(FieldType::Memo).size(), 12);
    for (FieldType t : {FieldType::Integer, FieldType::SmallInt, FieldType::AutoInc, FieldType::Float,
                        FieldType::Currency, FieldType::Date, FieldType::DateTime})
        EXPECT_EQ(filterOperatorsFor(t), (QList<Op>{Op::Equal, Op::NotEqual, Op::Greater, Op::GreaterOrEqual,
                                                    Op::Less, Op::LessOrEqual}));
    EXPECT_EQ(filterOperatorsFor(FieldType::Boolean), (QList<Op>{Op::Equal, Op::NotEqual}));
    // Binary fields get no operator, which is why the window disables cbConditions for the picture
    // column.
    EXPECT_TRUE(filterOperatorsFor(FieldType::Binary).isEmpty());

    // One row per value: kind, typed text and the exact message checkValue throws, or an empty
    // message when the value is taken.
    struct Refusal {
        FieldType type;
        QString value;
        QString message; // empty: taken
    };
    // Empty integer text is taken, since an empty value matches an empty field; "20260105" passes
    // as a date, and any boolean or text value is taken.
    const std::vector<Refusal> refusals = {
        {FieldType::Integer, "abc", "“代码”的条件值“abc”不是有效的整数"},
        {FieldType::Integer, "1.5", "“代码”的条件值“1.5”不是有效的整数"},
        {FieldType::Float, "1,5x", "“代码”的条件值“1,5x”不是有效的数值"},
        {FieldType::Date, "2026-13-01", "“代码”的条件值“2026-13-01”不是有效的日期"},
        {FieldType::DateTime, "昨天", "“代码”的条件值“昨天”不是有效的日期时间"},
        {FieldType::Integer, "", ""},
        {FieldType::Date, "20260105", ""},
        {FieldType::Boolean, "也许", ""},
        {FieldType::Text, "'%\\;", ""},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.value.toStdString());
        // A value meant to be refused but taken fails the EXPECT_TRUE; a throw is checked against
        // the message, whose quoted field caption comes from the third argument.
        try {
            FilterEvaluator::checkValue(r.type, r.value, QStringLiteral("代码"));
            EXPECT_TRUE(r.message.isEmpty());
        } catch (const zq::dataset::DataSetError &e) {
            EXPECT_EQ(e.message(), r.message);
        }
    }
}

// Conditions chain left to right with no precedence for 并且 over 或者: a true result meeting 或者 stops
// true, a false one meeting 并且 stops false.
TEST(FilterOperators, LinksRunInListOrderWithoutPrecedence)
{
    // Named as in the table comments: A is beginsA, B is idIs5, C is flagTrue and C' is flagFalse.
    const FilterCondition beginsA{FilterLink::And, "BH", Op::BeginsWith, "A"};
    const FilterCondition idIs5{FilterLink::Or, "ID", Op::Equal, "5"};
    const FilterCondition flagTrue{FilterLink::And, "FLAG", Op::Equal, "True"};
    const FilterCondition flagFalse{FilterLink::And, "FLAG", Op::Equal, "False"};
    // Copies a condition with its link set to 或者, for use in second position.
    auto orFlag = [](FilterCondition c) {
        c.link = FilterLink::Or;
        return c;
    };
    struct Case {
        const char *name;
        QList<FilterCondition> conditions;
        QStringList ids;
    };
    // From "A", "A and C" and "C' or A": rows 99 and 101 begin with A and have FLAG true, the
    // others have it false or empty. Only row 5 has ID 5. Trace of "A or B and C'": row 5 fails A,
    // passes B, then passes C' and shows. Row 100 fails A and B, so 并且 stops it false.
    const std::vector<Case> cases = {
        {"none", {}, {"99", "100", "101", "102", "5"}},
        {"A", {beginsA}, {"99", "101"}},
        // A or B and C: a row passing A passes, whatever C says.
        {"A or B and C", {beginsA, idIs5, flagFalse}, {"99", "101", "5"}},
        {"A or B and C'", {beginsA, idIs5, flagTrue}, {"99", "101"}},
        {"A and C", {beginsA, flagTrue}, {"99", "101"}},
        // "并且" stops with false at once: B is never reached by a row failing A.
        {"A and C or B", {beginsA, flagFalse, idIs5}, {}},
        {"C or A", {flagTrue, orFlag(beginsA)}, {"99", "101"}},
        // An empty truth value reads as false.
        {"C' or A", {flagFalse, orFlag(beginsA)}, {"99", "100", "101", "102", "5"}},
        {"gone field", {{FilterLink::And, "NOPE", Op::Equal, "1"}}, {}},
        {"gone field or A", {{FilterLink::And, "NOPE", Op::Equal, "1"}, orFlag(beginsA)}, {"99", "101"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dataset per case, so one case's conditions and filter state cannot carry into
        // the next.
        auto ds = zq::test::findFilterDataSet();
        FilterConditionStore::instance().setConditions(ds.get(), c.conditions);
        // The conditions are stored before filtering is switched on, since filterRecord reads them
        // from the store for the dataset it filters.
        ds->setFilter(&FilterConditionStore::filterRecord);
        ds->setFiltered(true);
        EXPECT_EQ(ids(*ds), c.ids);
    }
}

// The store is a singleton keyed by dataset pointer; lists are kept as given and entries vanish
// with their dataset or an empty list.
TEST(FilterConditionStoreTest, KeyedByDataSetAndForgottenWithIt)
{
    auto a = zq::test::findFilterDataSet();
    auto b = zq::test::findFilterDataSet();
    const QList<FilterCondition> list = {{FilterLink::And, "MC", Op::Contains, "C:\\temp;备用"}};
    FilterConditionStore::instance().setConditions(a.get(), list);
    EXPECT_EQ(FilterConditionStore::instance().conditions(a.get()), list); // ";" kept whole
    EXPECT_TRUE(FilterConditionStore::instance().conditions(b.get()).isEmpty());
    const ClientDataSet *gone = a.get();
    a.reset();
    // Destroying the dataset drops its entry without any remove call.
    EXPECT_FALSE(FilterConditionStore::instance().contains(gone));
    FilterConditionStore::instance().setConditions(b.get(), list);
    // Storing an empty list removes the entry rather than keeping an empty one.
    FilterConditionStore::instance().setConditions(b.get(), {});
    EXPECT_FALSE(FilterConditionStore::instance().contains(b.get()));

    // Many rows: the record filter reads its conditions once, not per row.
    ClientDataSet big(QStringLiteral("Big"));
    big.addField(QStringLiteral("ID"), FieldType::Integer);
    big.addField(QStringLiteral("MC"), FieldType::Text, 20);
    big.open();
    zq::wire::DataPacket rows;
    for (int i = 1; i <= 100000; ++i)
        rows.rows << zq::wire::Row{qint64(i), QStringLiteral("品名%1").arg(i % 7)};
    big.appendRows(rows.rows);
    FilterConditionStore::instance().setConditions(
        &big, {{FilterLink::And, "ID", Op::Greater, "50000"}, {FilterLink::And, "MC", Op::EndsWith, "3"}});
    big.setFilter(&FilterConditionStore::filterRecord);
    big.setFiltered(true);
    // IDs 50001 to 100000 make 50000 rows. 50001 is 7 × 7143, so residues run 0 to 6 in 7142 full
    // cycles, with 6 rows left over (residues 0 to 5). That gives 7142 + 1 = 7143 rows ending in
    // 3.
    EXPECT_EQ(big.recordCount(), 7143);
    // Removed by hand while big still lives, as the store is shared by every test in the process.
    FilterConditionStore::instance().remove(&big);
}

// Adds two conditions through the editors, confirms, then checks that Cancel shows every row yet
// keeps the list for the next opening.
TEST(KingFilterWindow, AddConfirmFiltersAndTheListIsRememberedOnCancel)
{
    Fixture f;
    f.filter([](TKingFilter *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("万能过滤"));
        // Fields in the dataset's order, each with its column's caption.
        EXPECT_EQ(items(box(w, "cbFields")), (QStringList{"代码", "编号", "名称", "数量", "金额", "日期",
                                                          "时间", "状态", "备注", "图片"}));
        EXPECT_EQ(items(box(w, "cbLink")), (QStringList{"并且", "或者"}));
        // The value holds a backslash and a semicolon; both the list line and the stored condition
        // keep it whole.
        edit(w, QStringLiteral("名称"), QStringLiteral("包含"), QStringLiteral("C:\\temp;备用"));
        click(w, "btNew");
        // Passing 或者 makes the second line start with that link word.
        edit(w, QStringLiteral("编号"), QStringLiteral("始于"), QStringLiteral("AB"), QStringLiteral("或者"));
        click(w, "btNew");
        EXPECT_EQ(lines(w), (QStringList{"名称 包含 C:\\temp;备用 ;", "或者 编号 始于 AB ;"}));
        click(w, "btOk");
    });
    // Name contains C:\temp;备用 or code begins with AB: rows 101 and 102.
    EXPECT_EQ(ids(*f.ds), (QStringList{"101", "102"}));
    EXPECT_EQ(FilterConditionStore::instance().conditions(f.ds.get()).size(), 2);

    // Cancel: the dataset shows every row, the conditions stay for the next time.
    f.filter([](TKingFilter *w) {
        // Reopening reads the two conditions back from the store.
        EXPECT_EQ(lines(w).size(), 2);
        click(w, "btCancel");
    });
    // After Cancel all five rows show again.
    EXPECT_EQ(ids(*f.ds).size(), 5);
    f.filter([](TKingFilter *w) {
        EXPECT_EQ(lines(w), (QStringList{"名称 包含 C:\\temp;备用 ;", "或者 编号 始于 AB ;"}));
        click(w, "btOk");
    });
    EXPECT_EQ(ids(*f.ds), (QStringList{"101", "102"}));

    // The filter needs nothing of the window: a posted change is judged by it.
    f.ds->locate(QStringLiteral("ID"), 101);
    f.ds->edit();
    f.ds->fieldByName(QStringLiteral("BH")).setAsString(QStringLiteral("ab03"));
    f.ds->post();
    EXPECT_EQ(ids(*f.ds), (QStringList{"102"}));
}

// btOk on an empty list asks a question; Yes adds the condition in the editors, No confirms the
// empty list.
TEST(KingFilterWindow, ConfirmingAnEmptyListAsksWhetherToAddTheEditedCondition)
{
    Fixture f;
    {
        ScriptedMessages answers({QMessageBox::Yes});
        f.filter([](TKingFilter *w) {
            // Edited but never added with btNew, so the list is empty when btOk is clicked.
            edit(w, QStringLiteral("代码"), QStringLiteral("大于"), QStringLiteral("100"));
            click(w, "btOk");
        });
        EXPECT_EQ(answers->last().text, QStringLiteral("是否将定义的条件添加至列表？"));
        EXPECT_EQ(answers->last().kind, zq::widgets::MessageKind::Question);
    }
    // 代码 > 100 leaves rows 101 and 102.
    EXPECT_EQ(ids(*f.ds), (QStringList{"101", "102"}));
    {
        // Clearing and answering No removes the stored conditions: every row shows.
        ScriptedMessages answers({QMessageBox::No});
        f.filter([](TKingFilter *w) {
            // btClear empties the list, so btOk asks again, and the scripted No answers.
            click(w, "btClear");
            EXPECT_TRUE(lines(w).isEmpty());
            click(w, "btOk");
        });
        // Exactly one message, the question.
        EXPECT_EQ(answers->shown().size(), 1);
    }
    EXPECT_EQ(ids(*f.ds).size(), 5);
    EXPECT_FALSE(FilterConditionStore::instance().contains(f.ds.get()));
}

TEST(KingFilterWindow, EditorsFollowTheFieldKindAndRefuseBadValues)
{
    Fixture f;
    // With no scripted answers this records every message box shown, so an error box does not wait
    // for a click.
    ScriptedMessages answers;
    f.filter([&answers](TKingFilter *w) {
        QComboBox *ops = box(w, "cbConditions");
        // A picture: no operators, nothing is added.
        box(w, "cbFields")->setCurrentText(QStringLiteral("图片"));
        EXPECT_FALSE(ops->isEnabled());
        EXPECT_EQ(ops->count(), 0);
        // With no operator offered, btNew adds nothing.
        click(w, "btNew");
        EXPECT_TRUE(lines(w).isEmpty());
        // A truth value: equal and not equal, the values True and False offered.
        box(w, "cbFields")->setCurrentText(QStringLiteral("状态"));
        EXPECT_TRUE(ops->isEnabled());
        EXPECT_EQ(items(ops), (QStringList{"等于", "不等于"}));
        EXPECT_EQ(items(box(w, "cbValue")), (QStringList{"True", "False"}));
        // Dates compare only; the values of the rows are offered.
        box(w, "cbFields")->setCurrentText(QStringLiteral("日期"));
        EXPECT_EQ(items(ops), (QStringList{"等于", "不等于", "大于", "大于或等于", "小于", "小于或等于"}));
        EXPECT_EQ(items(box(w, "cbValue")),
                  (QStringList{"2026-01-05", "2026-02-01", "2025-12-31", "2026-03-03"}));
        box(w, "cbFields")->setCurrentText(QStringLiteral("编号"));
        // 编号 is a text field, so all twelve operators are offered.
        EXPECT_EQ(ops->count(), 12);
        // A value an integer field cannot take: a clear message, nothing added.
        edit(w, QStringLiteral("代码"), QStringLiteral("大于"), QStringLiteral("abc"));
        click(w, "btNew");
        EXPECT_TRUE(lines(w).isEmpty());
        EXPECT_EQ(answers->last().kind, zq::widgets::MessageKind::Error);
        // Checked with contains, since the shown message may wrap checkValue's text in more words.
        EXPECT_TRUE(answers->last().text.contains(QStringLiteral("“代码”的条件值“abc”不是有效的整数")))
            << answers->last().text.toStdString();
        edit(w, QStringLiteral("状态"), QStringLiteral("等于"), QStringLiteral("False"));
        click(w, "btNew");
        click(w, "btOk");
    });
    // FLAG = False keeps rows whose flag is false or empty: 100, 102 and 5.
    EXPECT_EQ(ids(*f.ds), (QStringList{"100", "102", "5"}));
}

TEST(KingFilterWindow, DoubleClickDeleteAndReplaceEditTheList)
{
    Fixture f;
    f.filter([](TKingFilter *w) {
        edit(w, QStringLiteral("编号"), QStringLiteral("始于"), QStringLiteral("A"));
        click(w, "btNew");
        edit(w, QStringLiteral("数量"), QStringLiteral("大于"), QStringLiteral("100"),
             QStringLiteral("或者"));
        click(w, "btNew");
        edit(w, QStringLiteral("备注"), QStringLiteral("包含"), QStringLiteral("进口"),
             QStringLiteral("并且"));
        click(w, "btNew");
        auto *list = w->findChild<QListWidget *>(QStringLiteral("lbFilter"));
        // The condition just added is the selected line, the third here.
        EXPECT_EQ(list->currentRow(), 2);
        // The second condition back into the editors.
        w->editCondition(1);
        EXPECT_EQ(box(w, "cbLink")->currentText(), QStringLiteral("或者"));
        EXPECT_EQ(box(w, "cbFields")->currentText(), QStringLiteral("数量"));
        EXPECT_EQ(box(w, "cbConditions")->currentText(), QStringLiteral("大于"));
        EXPECT_EQ(box(w, "cbValue")->currentText(), QStringLiteral("100"));
        // Replace: the edited condition takes the selected one's place at the end.
        list->setCurrentRow(1);
        box(w, "cbValue")->setEditText(QStringLiteral("99"));
        click(w, "btReplace");
        EXPECT_EQ(lines(w), (QStringList{"编号 始于 A ;", "并且 备注 包含 进口 ;", "或者 数量 大于 99 ;"}));
        // A refused replacement leaves the list as it was.
        list->setCurrentRow(0);
        // 明天 is not a date, so btReplace shows an error and changes nothing.
        edit(w, QStringLiteral("日期"), QStringLiteral("等于"), QStringLiteral("明天"));
        // Captures that error box so the click returns.
        ScriptedMessages quiet;
        click(w, "btReplace");
        EXPECT_EQ(lines(w).size(), 3);
        list->setCurrentRow(0);
        click(w, "btDel");
        EXPECT_EQ(lines(w), (QStringList{"备注 包含 进口 ;", "或者 数量 大于 99 ;"}));
        EXPECT_EQ(list->currentRow(), 1);
        list->setCurrentRow(-1);
        click(w, "btDel"); // nothing selected: nothing removed
        EXPECT_EQ(lines(w).size(), 2);
        click(w, "btOk");
    });
    // (备注 contains 进口) or (数量 > 99)
    EXPECT_EQ(ids(*f.ds), (QStringList{"99", "100", "101", "102"}));
}

TEST(KingFilterWindow, WindowsOnTheSameDataSetShareTheConditions)
{
    Fixture f;
    // A second grid on the same dataset, whose two columns both show MC.
    DataGrid other;
    other.setDataSet(f.ds.get());
    other.setColumns(
        {zq::masterdata::gridColumn("MC", "品名", 0), zq::masterdata::gridColumn("MC", "名称2", 0)});
    f.filter([](TKingFilter *w) {
        // % is matched literally, so only the name holding a percent sign passes: row 101.
        edit(w, QStringLiteral("名称"), QStringLiteral("包含"), QStringLiteral("%"));
        click(w, "btNew");
        click(w, "btOk");
    });
    EXPECT_EQ(ids(*f.ds), (QStringList{"101"}));
    // Registered before filterGrid for the other grid opens the second window modally.
    whenModal<TKingFilter>([](TKingFilter *w) {
        // A field shown in two columns is offered twice; the list is the first window's.
        EXPECT_EQ(items(box(w, "cbFields")), (QStringList{"品名", "名称2"}));
        EXPECT_EQ(lines(w), (QStringList{"品名 包含 % ;"}));
        click(w, "btOk");
    });
    TKingFilterDialog::filterGrid(other, nullptr);
    // Confirming the unchanged shared list leaves the same row.
    EXPECT_EQ(ids(*f.ds), (QStringList{"101"}));
}

TEST(KingFilterWindow, FilterFieldsNoDataSetAndAClosedDataSet)
{
    Fixture f;
    TKingFilterDialog component;
    // A grid but no dataset: execute throws rather than opening a window.
    component.setGrid(&f.grid);
    try {
        component.execute();
        // Reached only if execute returned without throwing.
        ADD_FAILURE() << "no refusal";
    } catch (const zq::dataset::DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("未设置数据集!"));
    }
    component.setDataSet(f.ds.get());
    // Restricts the offered fields to MC and BH; the captions come back in the grid's order, 编号
    // before 名称, not in this text's order.
    component.setFilterFields(QStringLiteral("MC;BH"));
    QStringList captions;
    for (const auto &entry : component.fieldEntries())
        captions << entry.caption;
    EXPECT_EQ(captions, (QStringList{"编号", "名称"}));
    // Another dataset bound: the first gets its filter handler and state back.
    ClientDataSet plain(QStringLiteral("Plain"));
    // Binding the dataset installed the store's record filter on it; binding another dataset takes
    // it off again.
    EXPECT_TRUE(FilterConditionStore::isInstalledOn(*f.ds));
    component.setDataSet(&plain);
    EXPECT_FALSE(FilterConditionStore::isInstalledOn(*f.ds));

    // A closed dataset: no window opens.
    f.ds->close();
    // opensAWindow reports whether the call showed any window.
    EXPECT_FALSE(zq::test::opensAWindow([&f] { TKingFilterDialog::filterGrid(f.grid, nullptr); }));
}

namespace
{

// The demo account set over a real server, logged in.
class KingFilterServerTest : public SysSessionTest
{
};

} // namespace

TEST_F(KingFilterServerTest, ValueListReadsOnPastThePacketsHeldWithinItsTime)
{
    ClientDataSet ds(QStringLiteral("Hp"));
    ds.setConnection(&m_data->cn());
    ds.setProviderName(QStringLiteral("pHp"));
    // Seven rows per packet, so the table arrives over several fetches and scanValues must fetch
    // on to see every value.
    ds.setPacketRecords(7);
    ds.open();
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumns(
        {zq::masterdata::gridColumn("BH", "货品编号", 0), zq::masterdata::gridColumn("JJ", "采购价", 0)});
    TKingFilterDialog filter;
    filter.setDataSet(&ds);
    filter.setGrid(&grid);
    const QList<TKingFilterDialog::FieldEntry> entries = filter.fieldEntries();
    ASSERT_EQ(entries.size(), 2);

    // No time at all: nothing is read.
    EXPECT_TRUE(filter.scanValues(entries.at(0), 0).isEmpty());
    EXPECT_FALSE(ds.allFetched());

    // Time enough: every code, the last item's too, each once.
    const QStringList codes = filter.scanValues(entries.at(0), 60000);
    EXPECT_TRUE(ds.allFetched());
    EXPECT_EQ(codes.size(), zq::session::QueryValue(QStringLiteral("select count(*) from HP")).toInt());
    EXPECT_TRUE(codes.contains(zq::session::QueryValue(QStringLiteral("select max(BH) from HP")).toString()));
    // Prices come back each once and without empties, matching the count of distinct non-null JJ.
    const QStringList prices = filter.scanValues(entries.at(1), 60000);
    EXPECT_EQ(prices.size(), zq::session::QueryValue(
                                 QStringLiteral("select count(distinct JJ) from HP where JJ is not null"))
                                 .toInt());
    // Unbinds the component before the locals are destroyed, which takes the store's filter off ds
    // as in the test above.
    filter.setDataSet(nullptr);
}

TEST_F(KingFilterServerTest, FinderAndFilterWorkOnATreeWindow)
{
    // Records every message box; the check near the end expects none.
    ScriptedMessages messages;
    // The tree window takes ownership of the item-type part through the unique_ptr.
    zq::masterdata::TTreeModelFrm w(std::make_unique<zq::masterdata::TItemTypeFrm>());
    w.show();
    ClientDataSet &ds = w.part().dataSet();
    ASSERT_TRUE(ds.isActive());
    const int all = ds.recordCount();
    ASSERT_GT(all, 3);

    // The finder over the tree window's grid.
    whenModal<zq::masterdata::TfrmFindPublic>([](zq::masterdata::TfrmFindPublic *f) {
        f->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("产成品"));
        box(f, "edtCaption")->setCurrentText(QStringLiteral("类型名称"));
        click(f, "btOk");
    });
    w.action(QStringLiteral("acSearch"))->trigger();
    // After the finder closes, the dataset's current record is the one it found.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("TypeName")).asString(), QStringLiteral("产成品"));

    // The filter: categories under 原材料 only; the grid shows them.
    whenModal<TKingFilter>([](TKingFilter *f) {
        // The value is the parent's name, while the expected count below selects rows by that
        // parent's code.
        edit(f, QStringLiteral("上级类型"), QStringLiteral("等于"), QStringLiteral("原材料"));
        click(f, "btNew");
        click(f, "btOk");
    });
    // acAll opens the filter window here, which the callback above answers.
    w.action(QStringLiteral("acAll"))->trigger();
    const int under = zq::session::QueryValue(
                          QStringLiteral("select count(*) from Pub_ItemType where ParentCode = "
                                         "(select ItemType from Pub_ItemType where TypeName = '原材料')"))
                          .toInt();
    ASSERT_GT(under, 0);
    EXPECT_EQ(ds.recordCount(), under);
    EXPECT_EQ(w.grid()->model()->rowCount(), under);
    // Any message that was shown is joined into the failure text.
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();

    // The conditions are removed and filtering is switched off, after which the count is back to
    // all.
    FilterConditionStore::instance().remove(&ds);
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), all);
    w.action(QStringLiteral("acReturn"))->trigger();
}
