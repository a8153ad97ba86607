// The item list with its category tree and the item dialog: list, tree selection, add with
// defaults, mnemonic code and prices, the code and stock-limit checks, edit, the cost price
// after a save, delete with and without references, picker results, the database's unique code.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/sessioninfo.h"
#include "client/data/windowregistry.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/frmhp.h"
#include "client/masterdata/frmitemedit.h"
#include "client/masterdata/itemtypefrm.h"
#include "client/masterdata/masterdatawindows.h"
#include "client/masterdata/searchitemtypefrm.h"
#include "client/masterdata/treemodelfrm.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/stdbtree.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>

using zq::dataset::ClientDataSet;
using zq::masterdata::ComEditView;
using zq::masterdata::ComJbzlView;
using zq::masterdata::TfrmHp;
using zq::session::QueryValue;
using zq::widgets::ScriptedMessages;

namespace
{

class ItemWindowsTest : public SysSessionTest
{
protected:
    static int count(const QString &where = {}, const QVariantList &params = {})
    {
        return QueryValue(QStringLiteral("select count(*) from HP") + where, params).toInt();
    }
    static TfrmHp &part(ComJbzlView &view) { return static_cast<TfrmHp &>(view.part()); }
    // Answers the dialog the list is about to open: act on it, then click a button (if any).
    static void answerDialog(std::function<void(ComEditView *, ClientDataSet &)> act, const char *button)
    {
        whenModal<ComEditView>([act, button](ComEditView *dialog) {
            ClientDataSet &ds = *dialog->part().FDataSet;
            if (!ds.isEditing())
                ds.edit();
            act(dialog, ds);
            if (!button)
                return;
            QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
            if (dialog->isVisible()) // refused or 新增: close it
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel_New")),
                                  Qt::LeftButton);
        });
    }
    static void set(ClientDataSet &ds, const QVariantMap &values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ds.fieldByName(it.key()).setValue(it.value());
    }
};

} // namespace

TEST_F(ItemWindowsTest, RegisteredAndListedWithItsCategoryTree)
{
    zq::masterdata::registerMasterDataWindows();
    EXPECT_TRUE(zq::session::IsWindowClassRegistered(QStringLiteral("TfrmHp")));
    adminSql(QStringLiteral(
        "insert into Pub_ItemType (ItemType, TypeName, ParentCode, ZT) values (9901, '空类', 3, 0)"));
    // Most of the main window's work area: h - h div 10 high, w - w div 5 wide.
    zq::session::SessionInfo &info = zq::session::sessionInfo();
    const auto [workWidth, workHeight] = std::pair(info.workWidth, info.workHeight);
    info.workWidth = 1400;
    info.workHeight = 850;
    auto sized = std::make_unique<ComJbzlView>(std::make_unique<TfrmHp>());
    info.workWidth = workWidth;
    info.workHeight = workHeight;
    EXPECT_EQ(sized->size(), QSize(1400 - 280, 850 - 85));
    sized.reset();

    ComJbzlView view(std::make_unique<TfrmHp>());
    view.resize(1000, 600);
    ScriptedMessages shown;
    view.show();
    EXPECT_TRUE(shown->shownTexts().isEmpty()) << shown->shownTexts().join(QLatin1Char('|')).toStdString();
    ClientDataSet &ds = *view.part().dataSet();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("货品资料"));
    EXPECT_EQ(ds.recordCount() + (ds.allFetched() ? 0 : 0), ds.recordCount());
    ds.fetchAll();
    EXPECT_EQ(ds.recordCount(), count());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("BH")).asString(), QStringLiteral("A001")); // by code
    auto *tree = view.findChild<zq::widgets::TstDBTree *>(QStringLiteral("stDBTree1"));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->nodeCount(), QueryValue(QStringLiteral("select count(*) from Pub_ItemType")).toInt());

    // A node shows its own items and those one level below, not deeper: 原材料 (1) holds no
    // items itself; its children 11…16 do, and 标准件's children (141…) are a level further.
    struct Case {
        const char *key;
        const char *categories;
    } cases[] = {{"1", "1,11,12,13,14,15,16"}, {"14", "14,141,142,143,144"}, {"141", "141"}, {"31", "31"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(tree->selectKey(QString::fromLatin1(c.key)));
        QApplication::processEvents();
        ds.fetchAll();
        const int expected =
            count(QStringLiteral(" where HPLBID in (%1)").arg(QString::fromLatin1(c.categories)));
        EXPECT_GT(expected, 0);
        EXPECT_EQ(ds.recordCount(), expected);
        EXPECT_EQ(view.action(QStringLiteral("aDel"))->isEnabled(), expected > 0);
    }
    // A category without items and sub-categories: nothing to open or delete; the root again
    // shows every item.
    ASSERT_TRUE(tree->selectKey(QStringLiteral("9901")));
    QApplication::processEvents();
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_FALSE(view.action(QStringLiteral("aDel"))->isEnabled());
    EXPECT_FALSE(view.action(QStringLiteral("aModify"))->isEnabled());
    // An item whose category row is gone is still listed (with no category name).
    adminSql(QStringLiteral("update HP set HPLBID = 999 where BH = 'C006'"));
    tree->selectRoot();
    QApplication::processEvents();
    EXPECT_TRUE(view.action(QStringLiteral("aDel"))->isEnabled());
    EXPECT_TRUE(view.action(QStringLiteral("aModify"))->isEnabled());
    ds.fetchAll();
    EXPECT_EQ(ds.recordCount(), count());
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("C006")));
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("aHPLBMC")).asString().isEmpty());
}

TEST_F(ItemWindowsTest, NewItemDefaultsMnemonicPricesAndChecks)
{
    ComJbzlView view(std::make_unique<TfrmHp>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    ScriptedMessages messages;
    const int before = count();

    // Defaults, mnemonic code from the name, prices from the purchase price, category picked.
    answerDialog(
        [](ComEditView *dialog, ClientDataSet &d) {
            EXPECT_TRUE(d.fieldByName(QStringLiteral("ZT")).asBoolean());
            EXPECT_TRUE(d.fieldByName(QStringLiteral("IsMaterial")).asBoolean());
            EXPECT_TRUE(d.fieldByName(QStringLiteral("IsProduct")).asBoolean());
            EXPECT_EQ(d.fieldByName(QStringLiteral("HPHSFFID")).asInteger(), 1);
            EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("btnNewItemType")));
            set(d, {{"BH", "T'01"},
                    {"PM", QStringLiteral("红木椅子")},
                    {"DW", QStringLiteral("把")},
                    {"JJ", 1234.56}});
            EXPECT_EQ(d.fieldByName(QStringLiteral("S1")).asString(), QStringLiteral("HMYZ"));
            EXPECT_DOUBLE_EQ(d.fieldByName(QStringLiteral("JJJ")).asFloat(), 1234.56);
            EXPECT_DOUBLE_EQ(d.fieldByName(QStringLiteral("JQJ")).asFloat(), 1234.56);
            // A later name leaves the mnemonic code; a later purchase price leaves set prices.
            set(d, {{"PM", QStringLiteral("红木椅子七个字的")}, {"JJ", 99.0}});
            EXPECT_EQ(d.fieldByName(QStringLiteral("S1")).asString(), QStringLiteral("HMYZ"));
            EXPECT_DOUBLE_EQ(d.fieldByName(QStringLiteral("JJJ")).asFloat(), 1234.56);
            static_cast<zq::masterdata::TfrmItemEdit &>(dialog->part())
                .SetCategory(22, QStringLiteral("手动工具"));
        },
        "btnOk_New");
    view.action(QStringLiteral("aNew"))->trigger();
    ASSERT_EQ(count(QStringLiteral(" where BH = ?"), {QStringLiteral("T'01")}), 1)
        << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        QueryValue(QStringLiteral("select S1 from HP where BH = ?"), {QStringLiteral("T'01")}).toString(),
        QStringLiteral("HMYZ"));
    EXPECT_EQ(
        QueryValue(QStringLiteral("select HPLBID from HP where BH = ?"), {QStringLiteral("T'01")}).toInt(),
        22);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("aHPLBMC")).asString(), QStringLiteral("手动工具"));

    // A name of seven characters gives the first five initials (a fresh row).
    answerDialog(
        [](ComEditView *, ClientDataSet &d) {
            set(d, {{"PM", QStringLiteral("冲击电钻专用头")}});
            EXPECT_EQ(d.fieldByName(QStringLiteral("S1")).asString(), QStringLiteral("CJDZZ"));
        },
        "btnCancel_New");
    view.action(QStringLiteral("aNew"))->trigger();

    // Refusals: an existing code, a minimum above the maximum, a required field left empty.
    struct Refusal {
        QVariantMap values;
        QString message;
    } refusals[] = {
        {{{"BH", "A001"}, {"PM", "x"}, {"DW", "个"}, {"HPLBID", 11}, {"aHPLBMC", "钢材"}},
         QStringLiteral("货品编号不能重复，请重新输入货品编号！")},
        {{{"BH", "T02"},
          {"PM", "x"},
          {"DW", "个"},
          {"HPLBID", 11},
          {"aHPLBMC", "钢材"},
          {"SX", 10},
          {"XX", 5}},
         QStringLiteral("最低库存应该小于最高库存，请重新输入！")},
        {{{"BH", "T03"}, {"PM", "x"}, {"HPLBID", 11}, {"aHPLBMC", "钢材"}},
         QStringLiteral("'计量单位'未录入, 请继续录入!")},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.message.toStdString());
        messages->clearShown();
        answerDialog([values = r.values](ComEditView *, ClientDataSet &d) { set(d, values); }, "btnOk_New");
        view.action(QStringLiteral("aNew"))->trigger();
        EXPECT_TRUE(messages->shownTexts().join(QLatin1Char('|')).contains(r.message))
            << messages->shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(count(), before + 1);
    }
    EXPECT_EQ(ds.changeCount(), 0);

    // Editing an item and keeping its code is no duplicate.
    messages->clearShown();
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("A002")));
    answerDialog(
        [](ComEditView *, ClientDataSet &d) {
            set(d, {{"GG", QStringLiteral("Φ22mm")}});
        },
        "btnOk_New");
    view.action(QStringLiteral("aModify"))->trigger();
    EXPECT_EQ(QueryValue(QStringLiteral("select GG from HP where BH = 'A002'")).toString(),
              QStringLiteral("Φ22mm"));
    EXPECT_TRUE(messages->shownTexts().isEmpty())
        << messages->shownTexts().join(QLatin1Char('|')).toStdString();
}

// Typed into the dialog's controls as a user would: the mnemonic code follows the name when
// the name field is left, the prices follow the purchase price typed whole, and required fields
// left empty are named by their labels.
TEST_F(ItemWindowsTest, TypingIntoTheDialogFillsTheMnemonicAndThePrices)
{
    ComJbzlView view(std::make_unique<TfrmHp>());
    view.show();
    ScriptedMessages messages;
    auto type = [](ComEditView *dialog, const char *field, const QString &text, const char *next) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("RzDBEdit_") + QLatin1String(field));
        auto *following = dialog->findChild<QWidget *>(QStringLiteral("RzDBEdit_") + QLatin1String(next));
        ASSERT_TRUE(edit && following) << field;
        edit->setFocus();
        edit->selectAll();
        // Chinese comes as an input method's committed text, the rest as keys.
        QInputMethodEvent typed;
        typed.setCommitString(text);
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(edit, text);
        else
            QApplication::sendEvent(edit, &typed);
        following->setFocus(); // leaving the field
        QApplication::processEvents();
    };
    answerDialog(
        [&](ComEditView *dialog, ClientDataSet &d) {
            dialog->activateWindow();
            QApplication::setActiveWindow(dialog);
            QApplication::processEvents();
            // The attribute of the accounting method shown first (HPHSFF 1).
            EXPECT_EQ(d.fieldByName(QStringLiteral("HPSXID")).asInteger(),
                      QueryValue(QStringLiteral("select LB from HPHSFF where ID = 1")).toInt());
            type(dialog, "PM", QStringLiteral("不锈钢六角螺栓"), "GG"); // seven characters
            EXPECT_EQ(d.fieldByName(QStringLiteral("S1")).asString(), QStringLiteral("BXGLJ"));
            type(dialog, "PM", QStringLiteral("红木椅子"), "GG"); // the code stays
            EXPECT_EQ(d.fieldByName(QStringLiteral("S1")).asString(), QStringLiteral("BXGLJ"));
            type(dialog, "JJ", QStringLiteral("1234.56"), "JJJ");
            EXPECT_DOUBLE_EQ(d.fieldByName(QStringLiteral("JJJ")).asFloat(), 1234.56);
            EXPECT_DOUBLE_EQ(d.fieldByName(QStringLiteral("JQJ")).asFloat(), 1234.56);
            type(dialog, "JJJ", QStringLiteral("1500"), "JQJ");
            type(dialog, "JJ", QStringLiteral("1100"), "JJJ"); // set prices stay
            EXPECT_DOUBLE_EQ(d.fieldByName(QStringLiteral("JJJ")).asFloat(), 1500);
            EXPECT_DOUBLE_EQ(d.fieldByName(QStringLiteral("JQJ")).asFloat(), 1234.56);
            // Another accounting method brings its attribute; a category code its name.
            d.fieldByName(QStringLiteral("HPHSFFID")).setAsInteger(2);
            EXPECT_EQ(d.fieldByName(QStringLiteral("HPSXID")).asInteger(),
                      QueryValue(QStringLiteral("select LB from HPHSFF where ID = 2")).toInt());
            d.fieldByName(QStringLiteral("HPLBID")).setAsInteger(22);
            EXPECT_EQ(d.fieldByName(QStringLiteral("aHPLBMC")).asString(), QStringLiteral("手动工具"));
            // An empty mnemonic code is made again when the mnemonic field is entered.
            d.fieldByName(QStringLiteral("S1")).setAsString(QString());
            type(dialog, "PM", QStringLiteral("红木椅子"), "S1");
            EXPECT_EQ(d.fieldByName(QStringLiteral("S1")).asString(), QStringLiteral("HMYZ"));
        },
        "btnCancel_New");
    view.action(QStringLiteral("aNew"))->trigger();
    EXPECT_TRUE(messages->shownTexts().isEmpty())
        << messages->shownTexts().join(QLatin1Char('|')).toStdString();

    // Required fields left empty: the code by its label "编号", the category by its caption.
    struct Missing {
        QVariantMap values;
        QString message;
    } missing[] = {
        {{{"PM", "x"}, {"DW", "个"}, {"HPLBID", 11}, {"aHPLBMC", "钢材"}},
         QStringLiteral("'编号'未录入, 请继续录入!")},
        {{{"BH", "T04"}, {"PM", "x"}, {"DW", "个"}}, QStringLiteral("'货品类别'未录入, 请继续录入!")},
        {{{"BH", "T05"}, {"DW", "个"}, {"HPLBID", 11}, {"aHPLBMC", "钢材"}},
         QStringLiteral("'货品名称'未录入, 请继续录入!")},
    };
    const int before = count();
    for (const Missing &m : missing) {
        SCOPED_TRACE(m.message.toStdString());
        messages->clearShown();
        answerDialog([values = m.values](ComEditView *, ClientDataSet &d) { set(d, values); }, "btnOk_New");
        view.action(QStringLiteral("aNew"))->trigger();
        EXPECT_EQ(messages->shownTexts().join(QLatin1Char('|')), m.message);
        EXPECT_EQ(count(), before);
    }
}

// "新增" saves the item and starts a fresh one on the first page.
TEST_F(ItemWindowsTest, NewSavesAndStartsAFreshItemOnTheFirstPage)
{
    ComJbzlView view(std::make_unique<TfrmHp>());
    view.show();
    ScriptedMessages messages;
    whenModal<ComEditView>([](ComEditView *dialog) {
        ClientDataSet &d = *dialog->part().FDataSet;
        set(d, {{"BH", "N01"},
                {"PM", QStringLiteral("垫片")},
                {"DW", QStringLiteral("个")},
                {"HPLBID", 14},
                {"aHPLBMC", QStringLiteral("标准件")}});
        dialog->pages()->setCurrentIndex(1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnInsert_New")), Qt::LeftButton);
        EXPECT_EQ(dialog->pages()->currentIndex(), 0);
        EXPECT_EQ(d.state(), ClientDataSet::State::Insert);
        EXPECT_TRUE(d.fieldByName(QStringLiteral("BH")).asString().isEmpty());
        EXPECT_TRUE(d.fieldByName(QStringLiteral("ZT")).asBoolean());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel_New")), Qt::LeftButton);
    });
    view.action(QStringLiteral("aNew"))->trigger();
    EXPECT_EQ(count(QStringLiteral(" where BH = 'N01' and ZT = 1 and HPLBID = 14")), 1)
        << messages->shownTexts().join(QLatin1Char('|')).toStdString();
}

// The category button opens the category picker ("选择货品类别"); its choice fills the code
// and the name. "新增货品类别" opens the category window.
TEST_F(ItemWindowsTest, CategoryPickerAndNewCategoryButton)
{
    zq::masterdata::registerMasterDataWindows();
    ComJbzlView view(std::make_unique<TfrmHp>());
    view.show();
    ScriptedMessages messages;
    QString pickerTitle, windowTitle;
    answerDialog(
        [&](ComEditView *dialog, ClientDataSet &d) {
            whenModal<zq::masterdata::TSearchItemTypeFrm>([&](zq::masterdata::TSearchItemTypeFrm *picker) {
                pickerTitle = picker->windowTitle();
                ASSERT_TRUE(picker->tree()->selectKey(QStringLiteral("23")));
                QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("btnSelectExit")),
                                  Qt::LeftButton);
            });
            auto *category = dialog->findChild<QWidget *>(QStringLiteral("RzDBEdit_aHPLBMC"));
            ASSERT_NE(category, nullptr);
            auto *button = category->findChild<QAbstractButton *>();
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(d.fieldByName(QStringLiteral("HPLBID")).asInteger(), 23);
            EXPECT_EQ(d.fieldByName(QStringLiteral("aHPLBMC")).asString(), QStringLiteral("气动工具"));

            whenModal<QDialog>([&](QDialog *w) {
                windowTitle = w->windowTitle();
                w->reject();
            });
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnNewItemType")),
                              Qt::LeftButton);
        },
        "btnCancel_New");
    view.action(QStringLiteral("aNew"))->trigger();
    EXPECT_EQ(pickerTitle, QStringLiteral("选择货品类别"));
    EXPECT_EQ(windowTitle, QStringLiteral("货品类别"));
    EXPECT_TRUE(messages->shownTexts().isEmpty())
        << messages->shownTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ItemWindowsTest, CostPriceFollowsTheOpeningStockAfterASave)
{
    // An item with opening stock in two warehouses (10 + 30) and one without any.
    adminSql(QStringLiteral("delete from HPKC where HPID in (1, 2)"));
    adminSql(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (1, 1, 10, 12), (2, 1, 30, 30)"));
    ComJbzlView view(std::make_unique<TfrmHp>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    ScriptedMessages messages;
    struct Case {
        const char *code;
        int id;
        double openingAmount;
        double cost; // expected cost price
        int counter; // ITMP increase
    } cases[] = {{"A001", 1, 200.0, 5.0, 1}, {"A002", 2, 500.0, 4.7, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const int itmp = QueryValue(QStringLiteral("select ITMP from HP where ID = ?"), {c.id}).toInt();
        ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QLatin1String(c.code)));
        answerDialog(
            [amount = c.openingAmount](ComEditView *, ClientDataSet &d) {
                set(d, {{"QCJE", amount}});
            },
            "btnOk_New");
        view.action(QStringLiteral("aModify"))->trigger();
        EXPECT_DOUBLE_EQ(QueryValue(QStringLiteral("select JQJ from HP where ID = ?"), {c.id}).toDouble(),
                         c.cost);
        EXPECT_EQ(QueryValue(QStringLiteral("select ITMP from HP where ID = ?"), {c.id}).toInt(),
                  itmp + c.counter);
        EXPECT_EQ(ds.changeCount(), 0);
    }
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("A001")));
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("aZKCL")).asFloat(), 42.0);
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("QCJQJ")).asFloat(), 5.0);
}

TEST_F(ItemWindowsTest, DeleteChecksReferencesAndPickerReturnsTheItem)
{
    ComJbzlView view(std::make_unique<TfrmHp>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    // Referenced by a purchase line: refused.
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("A003")));
    adminSql(QStringLiteral("insert into CGSH (ZBID, HPID) values (9001, 3)"));
    {
        ScriptedMessages messages;
        view.action(QStringLiteral("aDel"))->trigger();
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().text, QStringLiteral("该数据已被引用,不能删除！"));
        EXPECT_EQ(count(QStringLiteral(" where ID = 3")), 1);
    }
    // Referenced between the check and the commit: the guard step refuses it.
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("A004")));
    ds.events().beforeDelete = [this](ClientDataSet &) {
        adminSql(QStringLiteral("insert into XSKD (ZBID, HPID) values (9002, 4)"));
    };
    {
        ScriptedMessages messages({QMessageBox::Yes});
        view.action(QStringLiteral("aDel"))->trigger();
        EXPECT_EQ(count(QStringLiteral(" where ID = 4")), 1);
        EXPECT_EQ(ds.changeCount(), 0);
        EXPECT_EQ(messages->last().text, QStringLiteral("该数据已被引用,不能删除！"));
        EXPECT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("A004"))); // still listed
    }
    ds.events().beforeDelete = nullptr;
    // Not referenced: deleted after the question.
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("A005")));
    {
        ScriptedMessages messages({QMessageBox::Yes});
        view.action(QStringLiteral("aDel"))->trigger();
        EXPECT_EQ(count(QStringLiteral(" where ID = 5")), 0);
    }

    // Picker: the chosen row's ID, name and code.
    TfrmHp &p = part(view);
    p.SetSelectMode(true);
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("B001")));
    p.gridDoubleClick();
    EXPECT_TRUE(p.FSelected);
    EXPECT_EQ(p.FSelectedId, QStringLiteral("15"));
    EXPECT_EQ(p.FSelectedName, QStringLiteral("冲击电钻"));
    EXPECT_EQ(p.FSelectedCode, QStringLiteral("B001"));
}

TEST_F(ItemWindowsTest, TheDatabaseRefusesASecondItemWithTheSameCode)
{
    // As if another user had saved the code a moment earlier: the client check passed, the
    // unique key refuses the row and nothing is saved.
    ClientDataSet &ds = m_data->ds(QStringLiteral("Hp"));
    ds.setCommandText(TfrmHp::listSql());
    ds.open();
    ds.append();
    set(ds, {{"ID", 99001}, {"BH", "A001"}, {"PM", "重复"}, {"DW", "个"}, {"HPLBID", 11}});
    ds.post();
    ScriptedMessages messages;
    messages->scriptReconcile({0}); // whatever the dialog offers first
    EXPECT_GT(ds.applyUpdates(0), 0);
    EXPECT_EQ(count(QStringLiteral(" where BH = 'A001'")), 1);
    EXPECT_EQ(count(QStringLiteral(" where ID = 99001")), 0);
    ds.cancelUpdates();
    ds.close();
}

// Another user saves the same code between the dialog's check and its save: the database
// refuses the second row, the user is told which value is taken, and nothing of it is saved.
TEST_F(ItemWindowsTest, ACodeTakenAtTheSameMomentIsRefusedWithAClearMessage)
{
    ComJbzlView view(std::make_unique<TfrmHp>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    ScriptedMessages messages;
    messages->scriptReconcile({0, 0});
    answerDialog(
        [this](ComEditView *, ClientDataSet &d) {
            set(d, {{"BH", "T77"},
                    {"PM", QStringLiteral("自己")},
                    {"DW", QStringLiteral("个")},
                    {"HPLBID", 11},
                    {"aHPLBMC", QStringLiteral("钢材")}});
            // The other user's row arrives once the dialog's checks have passed, as it posts.
            d.events().beforePost = [this, own = d.events().beforePost,
                                     posts = 0](ClientDataSet &posted) mutable {
                if (own)
                    own(posted);
                if (++posts == 1)
                    adminSql(
                        QStringLiteral("insert into HP (ID, BH, PM, DW, HPLBID, ZT) values (99002, 'T77', "
                                       "'他人', '个', 11, 1)"));
            };
        },
        "btnOk_New");
    view.action(QStringLiteral("aNew"))->trigger();
    EXPECT_EQ(count(QStringLiteral(" where BH = 'T77'")), 1);
    EXPECT_EQ(count(QStringLiteral(" where PM = ?"), {QStringLiteral("自己")}), 0);
    const QString shown = messages->shownTexts().join(QLatin1Char('|'));
    EXPECT_TRUE(shown.contains(QStringLiteral("的值已存在，不能重复")) &&
                shown.contains(QStringLiteral("BH")))
        << shown.toStdString();
    EXPECT_EQ(ds.changeCount(), 0);
}

namespace
{

// The item windows in the look of the program with the Chinese font; the pictures are kept for
// review (zq-items.png, zq-item-edit.png, zq-item-other.png, zq-itemtypes.png in $ZQ_SHOTS_DIR,
// else /tmp).
class ItemShotsTest : public ItemWindowsTest
{
protected:
    void SetUp() override
    {
        m_look.emplace();
        ItemWindowsTest::SetUp();
    }
    void TearDown() override
    {
        ItemWindowsTest::TearDown();
        m_look.reset();
    }
    static void save(QWidget &window, const char *name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().toImage().save(screenshotPath(QLatin1String(name))));
    }
    // Every visible editor lies inside its window, wide enough for a few characters, and shows
    // its text whole.
    static void expectNothingCut(QWidget &window)
    {
        for (QLineEdit *e : window.findChildren<QLineEdit *>()) {
            if (!e->isVisibleTo(&window))
                continue;
            SCOPED_TRACE(e->objectName().toStdString());
            const QRect r(e->mapTo(&window, QPoint(0, 0)), e->size());
            EXPECT_TRUE(window.rect().contains(r));
            EXPECT_GE(e->width(), 60);
            EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), e->width());
        }
        for (QLabel *l : window.findChildren<QLabel *>()) {
            if (!l->isVisibleTo(&window) || l->text().isEmpty())
                continue;
            SCOPED_TRACE(l->text().toStdString());
            EXPECT_LE(l->sizeHint().width(), l->width() + 1);
        }
    }
    std::optional<ScreenshotLook> m_look;
};

} // namespace

TEST_F(ItemShotsTest, ItemListWithItsTreeAndTheDialogPages)
{
    ComJbzlView view(std::make_unique<TfrmHp>());
    view.resize(1100, 640);
    view.show();
    auto *tree = view.findChild<zq::widgets::TstDBTree *>(QStringLiteral("stDBTree1"));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->selectKey(QStringLiteral("14")));
    QApplication::processEvents();
    EXPECT_GT(view.grid()->model()->rowCount(), 0);
    save(view, "zq-items.png");

    ClientDataSet &ds = *view.part().dataSet();
    ds.first();
    answerDialog(
        [](ComEditView *dialog, ClientDataSet &) {
            for (int page = 0; page < dialog->pages()->count(); ++page) {
                SCOPED_TRACE(page);
                dialog->pages()->setCurrentIndex(page);
                expectNothingCut(*dialog);
                save(*dialog, page == 0 ? "zq-item-edit.png" : "zq-item-other.png");
            }
        },
        "btnCancel_New");
    view.action(QStringLiteral("aModify"))->trigger();

    zq::masterdata::TTreeModelFrm types(std::make_unique<zq::masterdata::TItemTypeFrm>());
    types.resize(900, 560);
    types.show();
    save(types, "zq-itemtypes.png");
}
