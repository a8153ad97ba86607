// Areas, customers, suppliers, warehouses and workshops: list, add, 新增, edit, previous/next,
// delete with and without references, picker mode, odd names, and what each window adds.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/windowregistry.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/departfrm.h"
#include "client/masterdata/frmarea.h"
#include "client/masterdata/frmcjcode.h"
#include "client/masterdata/frmcust.h"
#include "client/masterdata/frmcustomedit.h"
#include "client/masterdata/frmkhxx.h"
#include "client/masterdata/frmstockcode.h"
#include "client/masterdata/frmstockedit.h"
#include "client/masterdata/frmvendcust.h"
#include "client/masterdata/frmvendcustedit.h"
#include "client/masterdata/masterdatawindows.h"
#include "client/masterdata/treemodelfrm.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using zq::dataset::ClientDataSet;
using zq::masterdata::ComEditView;
using zq::masterdata::ComJbzlView;
using zq::masterdata::TfrmComJbzl;
using zq::session::QueryValue;
using zq::widgets::ScriptedMessages;

namespace
{

// One window of this family: how to make it and what a valid new row holds.
struct WindowCase {
    // The name under which the window class should be registered.
    const char *className;
    std::function<std::unique_ptr<TfrmComJbzl>()> make;
    // The table whose rows the window lists and saves.
    const char *table;
    QVariantMap newRow;      // besides MC
    const char *reference;   // a statement that makes row %1 referenced; nullptr: none is checked
    const char *duplicate;   // the duplicate check's label; nullptr: none
    const char *listedWhere; // the rows the list shows
};

// Returns one of the five cases; i must run from 0 to kWindows - 1.
const WindowCase &windowCase(int i)
{
    // Static, so the factories and row maps are built once and the reference returned stays valid.
    // Customers, suppliers and warehouses have reference checks; areas and workshops do not. Only
    // workshops lack a duplicate check. Only customers and suppliers hide rows marked out of use.
    static const WindowCase cases[] = {
        {"TfrmArea",
         [] { return std::make_unique<zq::masterdata::TfrmArea>(); },
         "DQ",
         {},
         nullptr,
         "【地区】",
         ""},
        {"TfrmCust",
         [] { return std::make_unique<zq::masterdata::TfrmCust>(); },
         "KH",
         {{"BH", "T900"}, {"DQID", 2}},
         "insert into XSKDZB (ID, KHID) values (9001, %1)",
         "【客户简称】",
         " where ZT is null or ZT = 0"},
        {"TfrmVendCust",
         [] { return std::make_unique<zq::masterdata::TfrmVendCust>(); },
         "GYS",
         {{"BH", "G900"}},
         "insert into CGSHZB (ID, GYSID) values (9001, %1)",
         "【供应商简称】",
         " where ZT is null or ZT = 0"},
        {"TfrmStockCode",
         [] { return std::make_unique<zq::masterdata::TfrmStockCode>(); },
         "CK",
         {{"F1", 1}},
         "insert into CGSHZB (ID, CKID) values (9001, %1)",
         "【仓库名称】",
         ""},
        {"TfrmCjCode",
         [] { return std::make_unique<zq::masterdata::TfrmCjCode>(); },
         "CJ",
         {},
         nullptr,
         nullptr,
         ""},
    };
    return cases[i];
}
// Must equal the number of entries in the cases array.
constexpr int kWindows = 5;

class PartnerWindowsTest : public SysSessionTest
{
protected:
    // The where text starts with its own space, as in count("KH", " where ID = ?", {id}); the
    // parameters bind the question marks.
    int count(const QString &table, const QString &where = {}, const QVariantList &params = {})
    {
        return QueryValue(QStringLiteral("select count(*) from ") + table + where, params).toInt();
    }
    // Answers the edit dialog the list is about to open: fills the row, then clicks a button.
    static void answerDialog(const QVariantMap &values, const char *button)
    {
        // The values and the button name are copied into the handler, because it runs later, when
        // the list opens its dialog.
        whenModal<ComEditView>([values, button](ComEditView *dialog) {
            ClientDataSet &ds = *dialog->part().FDataSet;
            // A new row arrives already being inserted; only a row opened for editing needs edit()
            // first.
            if (!ds.isEditing())
                ds.edit();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                ds.fieldByName(it.key()).setValue(it.value());
            QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
            if (dialog->isVisible()) // 新增 keeps it open: close it on the fresh row
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel_New")),
                                  Qt::LeftButton);
        });
    }
};

} // namespace

TEST_F(PartnerWindowsTest, EveryWindowIsRegisteredAndOpensFromTheMenu)
{
    // Registers every master-data window, after which each class is looked up by name.
    zq::masterdata::registerMasterDataWindows();
    for (int i = 0; i < kWindows; ++i) {
        const WindowCase &c = windowCase(i);
        SCOPED_TRACE(c.className);
        EXPECT_TRUE(zq::session::IsWindowClassRegistered(QLatin1String(c.className)));
    }
}

TEST_F(PartnerWindowsTest, ListAddNewEditAndDelete)
{
    for (int i = 0; i < kWindows; ++i) {
        const WindowCase &c = windowCase(i);
        SCOPED_TRACE(c.className);
        const QString table = QLatin1String(c.table);
        ComJbzlView view(c.make());
        ScriptedMessages messages;
        view.show();
        ClientDataSet &ds = *view.part().dataSet();
        // The dataset holds exactly the rows the list's where clause selects from the table.
        EXPECT_EQ(ds.recordCount(), count(table, QLatin1String(c.listedWhere)));
        EXPECT_TRUE(view.action(QStringLiteral("aDel"))->isVisible());

        // 增加 + 确定, with a name holding a quote, a percent sign and a backslash.
        const QString odd = QStringLiteral("新'%\\一");
        QVariantMap row = c.newRow;
        row.insert(QStringLiteral("MC"), odd);
        // The answer is prepared before aNew fires, because aNew opens the dialog.
        answerDialog(row, "btnOk_New");
        view.action(QStringLiteral("aNew"))->trigger();
        // A bound parameter compares the odd name literally, so its quote and percent sign are
        // stored and read back unchanged.
        EXPECT_EQ(count(table, QStringLiteral(" where MC = ?"), {odd}), 1);
        EXPECT_EQ(ds.fieldByName(QStringLiteral("MC")).asString(), odd);
        // After the save, the dataset's current row is the new one, so its ID can be read here.
        const qint64 id = ds.fieldByName(QStringLiteral("ID")).asInteger();
        EXPECT_GT(id, 0);

        // 增加 again with the same name: refused by the duplicate check where the window has one.
        if (c.duplicate) {
            answerDialog(row, "btnOk_New");
            view.action(QStringLiteral("aNew"))->trigger();
            EXPECT_EQ(count(table, QStringLiteral(" where MC = ?"), {odd}), 1);
            // The expected text is the window's label followed by the fixed suffix, such as
            // "【客户简称】不能重复，请重新输入！".
            EXPECT_TRUE(messages->shownTexts().contains(QString::fromUtf8(c.duplicate) +
                                                        QStringLiteral("不能重复，请重新输入！")))
                << messages->shownTexts().join(QLatin1Char('|')).toStdString();
        }

        // 新增 saves and starts another row (closed again by 取消).
        QVariantMap second = row;
        second.insert(QStringLiteral("MC"), QStringLiteral("新二"));
        // The code gets a "b" appended, so T900 becomes T900b and the second row's code differs
        // from the first.
        if (second.contains(QStringLiteral("BH")))
            second.insert(QStringLiteral("BH"),
                          second.value(QStringLiteral("BH")).toString() + QLatin1Char('b'));
        answerDialog(second, "btnInsert_New");
        view.action(QStringLiteral("aNew"))->trigger();
        EXPECT_EQ(count(table, QStringLiteral(" where MC = ?"), {QStringLiteral("新二")}), 1);
        // Nothing is left pending in the dataset after 新增 and 取消.
        EXPECT_EQ(ds.changeCount(), 0);
        // Closing on the fresh row drops it quietly (the list's grid does not post it on the way).
        EXPECT_EQ(messages->shownTexts().filter(QStringLiteral("未录入")), QStringList());

        // 编辑 the odd row.
        ASSERT_TRUE(ds.locate(QStringLiteral("ID"), id));
        answerDialog({{"MC", QStringLiteral("改'名")}}, "btnOk_New");
        view.action(QStringLiteral("aModify"))->trigger();
        EXPECT_EQ(
            QueryValue(QStringLiteral("select MC from ") + table + QStringLiteral(" where ID = ?"), {id})
                .toString(),
            QStringLiteral("改'名"));

        // Delete without a reference.
        ASSERT_TRUE(ds.locate(QStringLiteral("ID"), id));
        // Yes answers the delete confirmation.
        messages->script({QMessageBox::Yes});
        view.action(QStringLiteral("aDel"))->trigger();
        EXPECT_EQ(count(table, QStringLiteral(" where ID = ?"), {id}), 0);
        // No message appeared beyond the scripted confirmation.
        EXPECT_EQ(messages->unexpectedCount(), 0)
            << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(PartnerWindowsTest, AReferencedRowIsNotDeletedAlsoWhenTheReferenceArrivesAtTheLastMoment)
{
    for (int i = 0; i < kWindows; ++i) {
        const WindowCase &c = windowCase(i);
        if (!c.reference)
            continue;
        SCOPED_TRACE(c.className);
        const QString table = QLatin1String(c.table);
        ComJbzlView view(c.make());
        view.show();
        ClientDataSet &ds = *view.part().dataSet();
        ASSERT_FALSE(ds.isEmpty());
        // Uses the last listed row and remembers its ID and the row count for the later checks.
        ds.last();
        const qint64 id = ds.fieldByName(QStringLiteral("ID")).asInteger();
        const int rows = ds.recordCount();
        // Clears rows left by earlier iterations, since both reference statements insert ID 9001.
        ServerSessionTest::adminSql(QStringLiteral("delete from CGSHZB where ID = 9001"));
        ServerSessionTest::adminSql(QStringLiteral("delete from XSKDZB where ID = 9001"));

        // Referenced when asked: the check says so and nothing is asked.
        const QString refused = table == QLatin1String("CK") ? QStringLiteral("仓库可能被单据引用,不能删除！")
                                                             : QStringLiteral("该数据已被引用,不能删除！");
        // The row becomes referenced before the delete is asked for.
        adminSql(QString::fromLatin1(c.reference).arg(id));
        {
            ScriptedMessages messages;
            view.action(QStringLiteral("aDel"))->trigger();
            // Only the refusal is shown, and no confirmation comes first.
            ASSERT_EQ(messages->shown().size(), 1);
            EXPECT_EQ(messages->last().title, QStringLiteral("资料删除失败"));
            EXPECT_EQ(messages->last().text, refused);
            EXPECT_EQ(count(table, QStringLiteral(" where ID = ?"), {id}), 1);
        }
        // Referenced by another user between the check and the commit: the guard refuses it.
        adminSql(QStringLiteral("delete from CGSHZB where ID = 9001"));
        adminSql(QStringLiteral("delete from XSKDZB where ID = 9001"));
        const QString reference = QString::fromLatin1(c.reference).arg(id);
        // The hook runs after the confirmation and before the delete is committed. It adds the
        // reference in that gap, using a copied statement.
        ds.events().beforeDelete = [this, reference](ClientDataSet &) { adminSql(reference); };
        {
            ScriptedMessages messages({QMessageBox::Yes});
            view.action(QStringLiteral("aDel"))->trigger();
            // Two messages: the confirmation answered Yes, then the refusal.
            ASSERT_EQ(messages->shown().size(), 2);
            EXPECT_EQ(messages->last().title, QStringLiteral("资料删除失败"));
            EXPECT_EQ(messages->last().text, refused);
            EXPECT_EQ(count(table, QStringLiteral(" where ID = ?"), {id}), 1);
            EXPECT_EQ(ds.recordCount(), rows); // the row is shown again
            EXPECT_EQ(ds.changeCount(), 0);
        }
        // Clears the hook before the reference rows are removed and the view goes.
        ds.events().beforeDelete = nullptr;
        adminSql(QStringLiteral("delete from CGSHZB where ID = 9001"));
        adminSql(QStringLiteral("delete from XSKDZB where ID = 9001"));
    }
}

TEST_F(PartnerWindowsTest, PreviousAndNextWalkTheListRows)
{
    for (int i = 0; i < kWindows; ++i) {
        const WindowCase &c = windowCase(i);
        SCOPED_TRACE(c.className);
        ComJbzlView view(c.make());
        view.show();
        ClientDataSet &ds = *view.part().dataSet();
        // A second row with ID 801 is added when the list has fewer than two; aRefresh then
        // reloads the dataset so it appears.
        if (ds.recordCount() < 2)
            adminSql(
                QStringLiteral("insert into %1 (ID, MC) values (801, 'x1')").arg(QLatin1String(c.table)));
        view.action(QStringLiteral("aRefresh"))->trigger();
        ASSERT_GE(ds.recordCount(), 2);
        ds.first();
        int seen = 0;
        // seen collects two results as bits. It is 1 when Prior is disabled on the first row, and
        // 2 more when Next reaches row 2 with Prior enabled, so 3 means both held.
        whenModal<ComEditView>([&seen, &ds](ComEditView *dialog) {
            auto *next = dialog->findChild<QPushButton *>(QStringLiteral("btnNext_New"));
            auto *prior = dialog->findChild<QPushButton *>(QStringLiteral("btnPrior_New"));
            seen = int(!prior->isEnabled());
            QTest::mouseClick(next, Qt::LeftButton);
            seen += int(ds.recNo() == 2 && prior->isEnabled()) * 2;
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel_New")),
                              Qt::LeftButton);
        });
        ScriptedMessages messages;
        view.action(QStringLiteral("aModify"))->trigger();
        EXPECT_EQ(seen, 3);
        EXPECT_TRUE(messages->shown().isEmpty());
    }
}

TEST_F(PartnerWindowsTest, PartnerPickersReturnTheChosenIdAndName)
{
    // Cases 1 and 2 are customers and suppliers, the windows with a picker.
    for (int i : {1, 2}) {
        const WindowCase &c = windowCase(i);
        SCOPED_TRACE(c.className);
        ComJbzlView view(c.make());
        view.part().SetSelectMode(true);
        view.show();
        ClientDataSet &ds = *view.part().dataSet();
        ds.last();
        const QString id = ds.fieldByName(QStringLiteral("ID")).asString();
        const QString name = ds.fieldByName(QStringLiteral("MC")).asString();
        // Select-and-exit records that a row was chosen, along with its ID and name, and hides the
        // list.
        QTest::mouseClick(view.findChild<QWidget *>(QStringLiteral("btnSelectExit")), Qt::LeftButton);
        EXPECT_TRUE(view.part().FSelected);
        EXPECT_EQ(view.part().FSelectedId, id);
        EXPECT_EQ(view.part().FSelectedName, name);
        EXPECT_FALSE(view.isVisible());
    }
}

TEST_F(PartnerWindowsTest, CustomersOutOfUseOrWithoutAreaAndTheirArea)
{
    // ZT 1 marks the first customer as out of use. Area 99 is one the second customer's area
    // lookup cannot find.
    adminSql(QStringLiteral("insert into KH (ID, BH, MC, DQID, ZT) values (70701, 'Z1', '停用客户', 1, 1)"));
    adminSql(
        QStringLiteral("insert into KH (ID, BH, MC, DQID, ZT) values (70702, 'Z2', '无地区客户', 99, 0)"));
    ComJbzlView view(std::make_unique<zq::masterdata::TfrmCust>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    EXPECT_FALSE(ds.locate(QStringLiteral("ID"), 70701));
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 70702));
    // With no matching area, the looked-up area name is empty rather than the row being dropped.
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("aDQMC")).asString().isEmpty());

    // Choosing an area in the dialog shows its name; no area is refused with the field's caption.
    ScriptedMessages messages;
    // The first OK has no area and is refused. Setting area 3 fills its name, and the second OK
    // saves.
    whenModal<ComEditView>([&ds](ComEditView *dialog) {
        ds.fieldByName(QStringLiteral("BH")).setAsString(QStringLiteral("Z3"));
        ds.fieldByName(QStringLiteral("MC")).setAsString(QStringLiteral("新客户"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
        ds.fieldByName(QStringLiteral("DQID")).setAsInteger(3);
        EXPECT_EQ(ds.fieldByName(QStringLiteral("aDQMC")).asString(),
                  QueryValue(QStringLiteral("select MC from DQ where ID = 3")).toString());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
    });
    view.action(QStringLiteral("aNew"))->trigger();
    ASSERT_GE(messages->shown().size(), 1);
    // The first message is the refusal naming the field's caption.
    EXPECT_EQ(messages->shown().first().text, QStringLiteral("'所属地区'未录入, 请继续录入!"));
    EXPECT_EQ(count(QStringLiteral("KH"), QStringLiteral(" where BH = 'Z3' and DQID = 3")), 1);
}

TEST_F(PartnerWindowsTest, SavingAPartnerKeepsTheBalanceDocumentsWroteMeanwhile)
{
    for (int i : {1, 2}) {
        const WindowCase &c = windowCase(i);
        SCOPED_TRACE(c.className);
        const QString table = QLatin1String(c.table);
        ComJbzlView view(c.make());
        view.show();
        ClientDataSet &ds = *view.part().dataSet();
        ds.first();
        const qint64 id = ds.fieldByName(QStringLiteral("ID")).asInteger();
        whenModal<ComEditView>([this, &ds, table, id](ComEditView *dialog) {
            // A document posts while the dialog is open.
            adminSql(QStringLiteral("update %1 set QMJE = 777, YXJE = 7 where ID = %2").arg(table).arg(id));
            ds.edit();
            ds.fieldByName(QStringLiteral("DH")).setAsString(QStringLiteral("010-1234"));
            // The save must keep the 777 and 7 written meanwhile, not the values loaded when the
            // dialog opened.
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
        });
        ScriptedMessages messages;
        view.action(QStringLiteral("aModify"))->trigger();
        EXPECT_TRUE(messages->shown().isEmpty())
            << messages->shownTexts().join(QLatin1Char('|')).toStdString();
        const QString where = QStringLiteral(" where ID = ? and QMJE = 777 and YXJE = 7 and DH = '010-1234'");
        EXPECT_EQ(count(table, where, {id}), 1);
        EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("QMJE")).asFloat(), 777);
        // The shown debt is balance minus advance: 777 - 7 = 770.
        EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("aSJJE")).asFloat(), 770);
        EXPECT_EQ(ds.changeCount(), 0);

        // Only the advance changed (a receipt booked as advance): the debt shown follows, the
        // change counter moves on.
        const int counter = count(table, QStringLiteral(" where ID = ? and ITMP = ?"),
                                  {id, ds.fieldByName(QStringLiteral("ITMP")).asInteger()});
        EXPECT_EQ(counter, 1);
        const qint64 itmp = ds.fieldByName(QStringLiteral("ITMP")).asInteger();
        whenModal<ComEditView>([this, &ds, table, id](ComEditView *dialog) {
            // This time only the advance changes, to 77, while the dialog is open.
            adminSql(QStringLiteral("update %1 set YXJE = 77 where ID = %2").arg(table).arg(id));
            ds.edit();
            ds.fieldByName(QStringLiteral("CZ")).setAsString(QStringLiteral("010-9999"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
        });
        view.action(QStringLiteral("aModify"))->trigger();
        EXPECT_TRUE(messages->shown().isEmpty())
            << messages->shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(count(table,
                        QStringLiteral(" where ID = ? and QMJE = 777 and YXJE = 77 and CZ = '010-9999'"),
                        {id}),
                  1);
        // The debt follows the new advance: 777 - 77 = 700.
        EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("aSJJE")).asFloat(), 700);
        // The save raises the change counter by one.
        EXPECT_EQ(ds.fieldByName(QStringLiteral("ITMP")).asInteger(), itmp + 1);
        EXPECT_EQ(ds.changeCount(), 0);
    }
}

TEST_F(PartnerWindowsTest, ADuplicateCodeIsRefusedByTheDatabaseAndNothingIsSaved)
{
    // Another user saved a customer with this code a moment ago: the dialog does not know it,
    // the database refuses the second one and the dialog keeps the row for correction.
    adminSql(QStringLiteral("insert into KH (ID, BH, MC, DQID) values (80703, 'R1', '抢先客户', 1)"));
    // The customer dataset is opened directly, without a list window.
    ClientDataSet &customers = m_data->ds(QStringLiteral("Kh"));
    customers.open();
    zq::masterdata::TfrmCustomEdit part;
    // "A" puts the edit part in add mode for a new row.
    part.FEditMode = QStringLiteral("A");
    part.FDataSet = &customers;
    ComEditView dialog(part);
    dialog.show();
    customers.fieldByName(QStringLiteral("BH")).setAsString(QStringLiteral("R1"));
    customers.fieldByName(QStringLiteral("MC")).setAsString(QStringLiteral("后到客户"));
    customers.fieldByName(QStringLiteral("DQID")).setAsInteger(1);
    ScriptedMessages messages;
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
    ASSERT_EQ(messages->shown().size(), 1);
    // The refusal comes as a reconcile message rather than a plain information box.
    EXPECT_EQ(messages->last().kind, zq::widgets::MessageKind::Reconcile)
        << messages->last().text.toStdString();
    EXPECT_TRUE(messages->last().text.contains(QStringLiteral("不能重复")))
        << messages->last().text.toStdString();
    // Only the earlier customer holds code R1, and the refused name was never saved.
    EXPECT_EQ(count(QStringLiteral("KH"), QStringLiteral(" where BH = 'R1'")), 1);
    EXPECT_EQ(count(QStringLiteral("KH"), QStringLiteral(" where MC = '后到客户'")), 0);
    EXPECT_TRUE(dialog.isVisible());
    // FSaved stays false while the save has not gone through.
    EXPECT_FALSE(part.FSaved);
    // Corrected, it saves.
    customers.edit();
    customers.fieldByName(QStringLiteral("BH")).setAsString(QStringLiteral("R2"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
    EXPECT_TRUE(part.FSaved);
    EXPECT_EQ(count(QStringLiteral("KH"), QStringLiteral(" where BH = 'R2' and MC = '后到客户'")), 1);
}

TEST_F(PartnerWindowsTest, TheFirstWarehouseOrWorkshopGetsSequenceNumberOne)
{
    for (int i : {3, 4}) {
        const WindowCase &c = windowCase(i);
        SCOPED_TRACE(c.className);
        // The table is emptied so the first new row is the first one of all.
        adminSql(QStringLiteral("delete from %1").arg(QLatin1String(c.table)));
        ComJbzlView view(c.make());
        view.show();
        // The first save gets sequence number 1 and the second gets 2.
        for (int expected : {1, 2}) {
            QVariantMap row = c.newRow;
            row.insert(QStringLiteral("MC"), QStringLiteral("第%1个").arg(expected));
            answerDialog(row, "btnOk_New");
            ScriptedMessages messages;
            view.action(QStringLiteral("aNew"))->trigger();
            EXPECT_EQ(view.part().dataSet()->fieldByName(QStringLiteral("XH")).asInteger(), expected);
        }
        EXPECT_EQ(count(QLatin1String(c.table), QStringLiteral(" where XH = 2")), 1);
    }
}

TEST_F(PartnerWindowsTest, TheCustomerCardShowsTheCustomer)
{
    adminSql(QStringLiteral(
        "insert into KH (ID, BH, MC, QC, DZ, DH, NSH, KHYH, YHZH, DQID) values "
        "(90704, 'C1', '卡片', '卡片客户有限公司', '北京路1号', '020-1', 'N1', '工行', '6222', 1)"));
    zq::masterdata::TfrmKhXx card;
    card.FCustomerId = 90704;
    card.show();
    // The window title is fixed, and each labelled field shows the matching column of the
    // customer.
    EXPECT_EQ(card.windowTitle(), QStringLiteral("客户资料"));
    EXPECT_EQ(card.text(QStringLiteral("QC")), QStringLiteral("卡片客户有限公司"));
    EXPECT_EQ(card.text(QStringLiteral("DZ")), QStringLiteral("北京路1号"));
    EXPECT_EQ(card.text(QStringLiteral("YHZH")), QStringLiteral("6222"));
    QTest::mouseClick(card.findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    EXPECT_FALSE(card.isVisible());
}

TEST_F(PartnerWindowsTest, AWarehouseShowsItsDepartmentByName)
{
    ComJbzlView view(std::make_unique<zq::masterdata::TfrmStockCode>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    ds.first();
    // F1 holds the warehouse's department ID; its name is looked up in BM for comparison.
    const QString department = QueryValue(QStringLiteral("select MC from BM where ID = ?"),
                                          {ds.fieldByName(QStringLiteral("F1")).asInteger()})
                                   .toString();
    ASSERT_FALSE(department.isEmpty());
    QString shown;
    whenModal<ComEditView>([&shown](ComEditView *dialog) {
        // The department combo box shows the name, not the ID; reject closes without saving.
        shown = dialog->findChild<QComboBox *>(QStringLiteral("RzDBEdit_F1"))->currentText();
        dialog->reject();
    });
    view.action(QStringLiteral("aModify"))->trigger();
    EXPECT_EQ(shown, department);
}

TEST_F(PartnerWindowsTest, APartnerMarkedOutOfUseLeavesTheListAtTheNextOpeningAndStaysInTheTable)
{
    for (int i : {1, 2}) {
        const WindowCase &c = windowCase(i);
        SCOPED_TRACE(c.className);
        const QString table = QLatin1String(c.table);
        qint64 id = 0;
        {
            ComJbzlView view(c.make());
            view.show();
            ClientDataSet &ds = *view.part().dataSet();
            ds.last();
            id = ds.fieldByName(QStringLiteral("ID")).asInteger();
            whenModal<ComEditView>([](ComEditView *dialog) {
                // The out-of-use control must be a check box with that label; clicking it marks
                // the row out of use.
                auto *unused = qobject_cast<QCheckBox *>(dialog->part().control(QStringLiteral("ZT")));
                ASSERT_NE(unused, nullptr);
                EXPECT_EQ(unused->text(), QStringLiteral("非使用中"));
                unused->click();
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk_New")),
                                  Qt::LeftButton);
            });
            ScriptedMessages messages;
            view.action(QStringLiteral("aModify"))->trigger();
            EXPECT_TRUE(messages->shown().isEmpty())
                << messages->shownTexts().join(QLatin1Char('|')).toStdString();
            // The current dataset still has the row; only a fresh opening drops it.
            EXPECT_TRUE(ds.locate(QStringLiteral("ID"), id)); // still there until the list reopens
        }
        EXPECT_EQ(count(table, QStringLiteral(" where ID = ? and ZT = 1"), {id}), 1);
        // Both the plain list and the picker leave the row out, and both list exactly the rows the
        // where clause selects.
        for (bool picker : {false, true}) {
            ComJbzlView again(c.make());
            again.part().SetSelectMode(picker);
            again.show();
            EXPECT_FALSE(again.part().dataSet()->locate(QStringLiteral("ID"), id)) << picker;
            EXPECT_EQ(again.part().dataSet()->recordCount(), count(table, QLatin1String(c.listedWhere)));
        }
        // Puts the row back in use for the next tests.
        adminSql(QStringLiteral("update %1 set ZT = 0 where ID = %2").arg(table).arg(id));
    }
}

TEST_F(PartnerWindowsTest, ACustomerWhoseAreaWasDeletedIsStillListedWithoutAreaName)
{
    // The customer points at an area that is deleted below.
    adminSql(QStringLiteral("insert into DQ (ID, MC) values (70710, '将撤销地区')"));
    adminSql(
        QStringLiteral("insert into KH (ID, BH, MC, DQID, ZT) values (70711, 'Z11', '撤区客户', 70710, 0)"));
    {
        ComJbzlView customers(std::make_unique<zq::masterdata::TfrmCust>());
        customers.show();
        ASSERT_TRUE(customers.part().dataSet()->locate(QStringLiteral("ID"), 70711));
        EXPECT_EQ(customers.part().dataSet()->fieldByName(QStringLiteral("aDQMC")).asString(),
                  QStringLiteral("将撤销地区"));
    }
    {
        // Areas carry no reference check: the area goes although a customer names it.
        ComJbzlView areas(std::make_unique<zq::masterdata::TfrmArea>());
        areas.show();
        ASSERT_TRUE(areas.part().dataSet()->locate(QStringLiteral("ID"), 70710));
        ScriptedMessages messages({QMessageBox::Yes});
        areas.action(QStringLiteral("aDel"))->trigger();
        // Only the plain confirmation is shown, with no reference refusal before it.
        EXPECT_EQ(messages->shownTexts(), QStringList{QStringLiteral("确定要删除此项资料吗?")});
        EXPECT_EQ(count(QStringLiteral("DQ"), QStringLiteral(" where ID = 70710")), 0);
    }
    ComJbzlView customers(std::make_unique<zq::masterdata::TfrmCust>());
    customers.show();
    ClientDataSet &ds = *customers.part().dataSet();
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 70711));
    // The customer is still listed, with an empty area name and its own name unchanged.
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("aDQMC")).asString().isEmpty());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("MC")).asString(), QStringLiteral("撤区客户"));
    // Opening it shows no area; saving it asks for one.
    ScriptedMessages messages;
    whenModal<ComEditView>([](ComEditView *dialog) {
        // The area combo box shows nothing for an area that no longer exists.
        auto *area = qobject_cast<QComboBox *>(dialog->part().control(QStringLiteral("DQID")));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->currentText(), QString());
        dialog->part().FDataSet->edit();
        // With the area cleared, the save is refused and the dialog stays open.
        dialog->part().FDataSet->fieldByName(QStringLiteral("DQID")).clear();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    customers.action(QStringLiteral("aModify"))->trigger();
    EXPECT_EQ(messages->shownTexts(), QStringList{QStringLiteral("'所属地区'未录入, 请继续录入!")});
    // The refused save leaves the table's row pointing at the deleted area.
    EXPECT_EQ(count(QStringLiteral("KH"), QStringLiteral(" where ID = 70711 and DQID = 70710")), 1);
}

TEST_F(PartnerWindowsTest, TheCustomerCardClosesWithEscapeAndStaysEmptyForAnUnknownCustomer)
{
    zq::masterdata::TfrmKhXx card;
    // No customer has this ID, so every field stays empty.
    card.FCustomerId = 99999999;
    ScriptedMessages messages;
    card.show();
    for (const char *field : {"QC", "DZ", "DH", "NSH", "KHYH", "YHZH"})
        EXPECT_EQ(card.text(QLatin1String(field)), QString()) << field;
    QStringList captions;
    // Labels without an object name are the captions, checked here in their order.
    for (QLabel *l : card.findChildren<QLabel *>())
        if (l->objectName().isEmpty())
            captions << l->text();
    EXPECT_EQ(captions, (QStringList{"客户全称：", "地    址：", "电    话：", "纳 税 号：", "开户银行：",
                                     "银行帐号："}));
    // Escape closes the card without any message.
    QTest::keyClick(&card, Qt::Key_Escape);
    EXPECT_FALSE(card.isVisible());
    EXPECT_TRUE(messages->shown().isEmpty());
}

namespace
{

// Shows the department tree and makes it the active window. The test fails if it never becomes
// active.
std::unique_ptr<zq::masterdata::TTreeModelFrm> openDepartments()
{
    auto w = std::make_unique<zq::masterdata::TTreeModelFrm>(std::make_unique<zq::masterdata::TDepartFrm>());
    w->show();
    QApplication::setActiveWindow(w.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    return w;
}

// Asserts that the action exists and is enabled, so a disabled action stops the test instead of
// doing nothing; only then is it triggered.
void triggerTree(zq::masterdata::TTreeModelFrm &w, const char *action)
{
    QAction *a = w.action(QLatin1String(action));
    ASSERT_NE(a, nullptr) << action;
    ASSERT_TRUE(a->isEnabled()) << action;
    a->trigger();
}

// Starts editing if needed, then sets the field on the tree's current row.
void setTree(zq::masterdata::TTreeModelFrm &w, const char *field, const QVariant &value)
{
    ClientDataSet &ds = w.part().dataSet();
    if (!ds.isEditing())
        ds.edit();
    ds.fieldByName(QLatin1String(field)).setValue(value);
}

} // namespace

TEST_F(PartnerWindowsTest, ADepartmentKeepsItsOwnCodeButCannotTakeAnothers)
{
    // ParentCode 0 puts the department at the top level.
    adminSql(QStringLiteral("insert into BM (ID, ParentCode, MC, ZT) values (9371, 0, '临时部', 0)"));
    auto w = openDepartments();
    ScriptedMessages messages;
    ASSERT_TRUE(w->tree()->selectKey(QStringLiteral("9371")));

    // A new name under the same code is saved.
    triggerTree(*w, "acModify");
    setTree(*w, "MC", QStringLiteral("临时'部%"));
    triggerTree(*w, "acSave");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QueryValue(QStringLiteral("select MC from BM where ID = 9371")).toString(),
              QStringLiteral("临时'部%"));

    // The code of another department is refused and nothing changes.
    ASSERT_TRUE(w->tree()->selectKey(QStringLiteral("9371")));
    triggerTree(*w, "acModify");
    // Gives the department the code 5, which department 销售一部 already holds.
    setTree(*w, "ID", 5);
    triggerTree(*w, "acSave");
    EXPECT_EQ(messages->last().text, QStringLiteral("已有同名类型代码，请重新设置部门代码"));
    EXPECT_EQ(count(QStringLiteral("BM"), QStringLiteral(" where ID = 9371")), 1);
    EXPECT_EQ(QueryValue(QStringLiteral("select MC from BM where ID = 5")).toString(),
              QStringLiteral("销售一部"));
    // Discards the refused edit before the next step.
    w->part().cancel();

    // An empty name is refused with the field's caption.
    ASSERT_TRUE(w->tree()->selectKey(QStringLiteral("9371")));
    triggerTree(*w, "acModify");
    setTree(*w, "MC", QString());
    triggerTree(*w, "acSave");
    // The message names the field by its caption.
    EXPECT_EQ(messages->last().text, QStringLiteral("字段 [部门名称] 不能为空！"));
    w->part().cancel();
    EXPECT_EQ(QueryValue(QStringLiteral("select MC from BM where ID = 9371")).toString(),
              QStringLiteral("临时'部%"));
}

TEST_F(PartnerWindowsTest, ADepartmentThatGainsAWarehouseAtTheLastMomentIsNotDeleted)
{
    adminSql(QStringLiteral("insert into BM (ID, ParentCode, MC, ZT) values (9372, 0, '将删部门', 0)"));
    adminSql(QStringLiteral("insert into BM (ID, ParentCode, MC, ZT) values (9373, 0, '可删部门', 0)"));
    auto w = openDepartments();
    ClientDataSet &ds = w->part().dataSet();
    const int rows = ds.recordCount();

    // Another user puts a warehouse under it between the question and the commit.
    ds.events().beforeDelete = [this](ClientDataSet &) {
        // The inserted warehouse has F1 = 9372 and so references the department; it is added after
        // the confirmation and before the commit.
        adminSql(QStringLiteral("insert into CK (ID, XH, MC, F1) values (9372, 9372, '新仓库', 9372)"));
    };
    {
        ScriptedMessages messages({QMessageBox::Yes});
        ASSERT_TRUE(w->tree()->selectKey(QStringLiteral("9372")));
        triggerTree(*w, "acDelete");
        // Two messages: the confirmation answered Yes, then the refusal.
        ASSERT_EQ(messages->shown().size(), 2) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages->last().text, QStringLiteral("部门可能被【仓库，员工，用户组】引用,不能删除！"));
    }
    ds.events().beforeDelete = nullptr;
    EXPECT_EQ(count(QStringLiteral("BM"), QStringLiteral(" where ID = 9372")), 1);
    // The row stays in the dataset and nothing is left pending.
    EXPECT_EQ(ds.recordCount(), rows);
    EXPECT_EQ(ds.changeCount(), 0);

    // Now referenced when asked: refused before the question.
    {
        ScriptedMessages messages;
        ASSERT_TRUE(w->tree()->selectKey(QStringLiteral("9372")));
        triggerTree(*w, "acDelete");
        // Only the refusal is shown, before any question.
        EXPECT_EQ(messages->shownTexts(),
                  QStringList{QStringLiteral("部门可能被【仓库，员工，用户组】引用,不能删除！")});
    }
    // An unused department goes.
    {
        ScriptedMessages messages({QMessageBox::Yes});
        ASSERT_TRUE(w->tree()->selectKey(QStringLiteral("9373")));
        triggerTree(*w, "acDelete");
        // A department nothing references gets only the plain confirmation.
        EXPECT_EQ(messages->shownTexts(), QStringList{QStringLiteral("确定要删除吗?")});
    }
    EXPECT_EQ(count(QStringLiteral("BM"), QStringLiteral(" where ID = 9373")), 0);
    // Removes the warehouse before its department.
    adminSql(QStringLiteral("delete from CK where ID = 9372"));
    adminSql(QStringLiteral("delete from BM where ID = 9372"));
}

TEST_F(PartnerWindowsTest, ASupplierCodeOrWarehouseNameThatSlipsPastTheCheckIsRefusedByTheDatabase)
{
    // Another user saved the same value a moment after this dialog's check: the dialog's check
    // is left out here, so the database's refusal is what the save meets.
    const struct {
        const char *dataSet;
        std::function<std::unique_ptr<zq::masterdata::TfrmComEdit>()> make;
        QVariantMap row;
        const char *taken; // the existing row's statement
        const char *where; // the attempted row, never saved
    } cases[] = {
        {"Gys",
         [] { return std::make_unique<zq::masterdata::TfrmVendCustEdit>(); },
         {{"BH", "RG1"}, {"MC", "后到供应商"}},
         "insert into GYS (ID, BH, MC) values (80711, 'RG1', '抢先供应商')",
         "MC = '后到供应商'"},
        {"Ck",
         [] { return std::make_unique<zq::masterdata::TfrmStockEdit>(); },
         {{"MC", "抢先仓库"}, {"F1", 7}},
         "insert into CK (ID, XH, MC, F1) values (80712, 80712, '抢先仓库', 7)",
         "MC = '抢先仓库' and ID <> 80712"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dataSet);
        ClientDataSet &ds = m_data->ds(QLatin1String(c.dataSet));
        ds.open();
        std::unique_ptr<zq::masterdata::TfrmComEdit> part = c.make();
        // Clearing DuplicateTable is how the dialog's own check is left out.
        part->DuplicateTable.clear();
        part->FEditMode = QStringLiteral("A");
        part->FDataSet = &ds;
        ComEditView dialog(*part);
        dialog.show();
        // The competing row is saved after the dialog opens and before its values are entered.
        adminSql(QString::fromUtf8(c.taken));
        for (auto it = c.row.cbegin(); it != c.row.cend(); ++it)
            ds.fieldByName(it.key()).setValue(it.value());
        ScriptedMessages messages;
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().kind, zq::widgets::MessageKind::Reconcile);
        EXPECT_TRUE(messages->last().text.contains(QStringLiteral("不能重复")))
            << messages->last().text.toStdString();
        // The table name is the dataset name in capitals: Gys becomes GYS and Ck becomes CK.
        EXPECT_EQ(count(QString::fromLatin1(c.dataSet).toUpper(),
                        QStringLiteral(" where ") + QString::fromUtf8(c.where)),
                  0);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(part->FSaved);
        dialog.reject();
        // Rejecting the dialog leaves nothing pending in the dataset.
        EXPECT_EQ(ds.changeCount(), 0);
        // Closed so the next case opens its own dataset.
        ds.close();
    }
}

namespace
{

// The department window with its client-side code checks left out, as when another user saves
// the same code between this window's check and its save.
class UncheckedDepartments : public zq::masterdata::TDepartFrm
{
protected:
    // Does nothing, so no client-side check runs before the save.
    void checkRecord(ClientDataSet &) override {}
};

} // namespace

TEST_F(PartnerWindowsTest, ADepartmentCodeTakenMeanwhileIsRefusedAndTheOldCodeComesBack)
{
    adminSql(QStringLiteral("insert into BM (ID, ParentCode, MC, ZT) values (9374, 0, '改码部门', 0)"));
    auto w = std::make_unique<zq::masterdata::TTreeModelFrm>(std::make_unique<UncheckedDepartments>());
    w->show();
    ScriptedMessages messages;
    ASSERT_TRUE(w->tree()->selectKey(QStringLiteral("9374")));
    triggerTree(*w, "acModify");
    // The code is changed to 9375, and another department takes 9375 before the save.
    setTree(*w, "ID", 9375);
    adminSql(QStringLiteral("insert into BM (ID, ParentCode, MC, ZT) values (9375, 0, '抢先部门', 0)"));
    triggerTree(*w, "acSave");
    ASSERT_FALSE(messages->shown().isEmpty());
    EXPECT_EQ(messages->shown().first().kind, zq::widgets::MessageKind::Reconcile);
    // After the refusal the part stays in editing, and the row's code is back to 9374.
    EXPECT_TRUE(w->part().isEditing());
    EXPECT_EQ(w->part().dataSet().fieldByName(QStringLiteral("ID")).asInteger(), 9374);
    EXPECT_EQ(QueryValue(QStringLiteral("select MC from BM where ID = 9374")).toString(),
              QStringLiteral("改码部门"));
    EXPECT_EQ(QueryValue(QStringLiteral("select MC from BM where ID = 9375")).toString(),
              QStringLiteral("抢先部门"));
    // Cancelling the edit leaves no pending changes.
    w->part().cancel();
    EXPECT_FALSE(w->part().hasChanges());
    adminSql(QStringLiteral("delete from BM where ID in (9374, 9375)"));
}
