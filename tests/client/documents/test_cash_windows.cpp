// The cash documents on the demo account set: the expense and other-income windows (settings,
// the payment method's default account, categories typed or picked, the running total of other
// income against the expense's total on save, required method and account, audit without
// ledger rows), the bank deposit/drawing list and dialog (same account refused) and the
// read-only bank record view the drill-down opens.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/sessioninfo.h"
#include "client/data/windowregistry.h"
#include "client/documents/documenttestsupport.h"
#include "client/documents/documentwindowfactory.h"
#include "client/documents/documentwindows.h"
#include "client/documents/drilldown.h"
#include "client/documents/frmarapyhck.h"
#include "client/documents/frmfykz.h"
#include "client/documents/frmqtsr.h"
#include "client/documents/frmyhckqkck.h"
#include "client/documents/frmyhckqkedit.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/comjbzlview.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/scriptedmessages.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using zq::dataset::ClientDataSet;
using zq::documents::DocumentWindowRequest;
using zq::documents::TfrmCashDj;
using zq::documents::TfrmFykz;
using zq::documents::TfrmQtsr;
using zq::session::QueryValue;
using zq::widgets::ScriptedMessages;

namespace
{

// Fixture for the cash-document windows. The helpers open a window in a given mode, fill the
// current line, read numbers, save with aborts turned into a false result, and count rows that
// were stored. The tests build on these helpers.
class CashWindowTest : public LookSessionTest
{
public:
    // Held as a member so it lives exactly as long as each test's fixture.
    DocumentRulesInstalled m_rules;

    // Builds the window, hands it a request that carries only the open mode, shows it and
    // processes events. The window's show-time setup has run before the caller touches zb() or
    // mx(). The caller owns the window through the returned pointer. Mode "A" is the one used for
    // new documents.
    template <class W> std::unique_ptr<W> open(const QString &mode)
    {
        auto w = std::make_unique<W>();
        DocumentWindowRequest request;
        request.openMode = mode;
        w->applyRequest(request);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Calls edit() only when the dataset is not already editing, so several calls fill the same
    // pending row. Posting is left to the caller, because some checks read the running total
    // before the post.
    static void setLine(ClientDataSet &mx, const char *field, const QVariant &value)
    {
        if (!mx.isEditing())
            mx.edit();
        mx.fieldByName(QLatin1String(field)).setValue(value);
    }
    // Reads the field as a float; callers compare the result with EXPECT_NEAR and a 1e-9
    // tolerance.
    static double number(ClientDataSet &ds, const char *field)
    {
        return ds.fieldByName(QLatin1String(field)).asFloat();
    }
    // Runs the save action inside runAbortable, which returns false when the save aborts, for
    // example on a missing required field. That lets a refused save be asserted on instead of
    // escaping the test.
    static bool save(TfrmCashDj &w)
    {
        return zq::dataset::runAbortable([&] { w.aSaveExecute(); });
    }
    // A new document of the window with its header filled: handler, method 微信支付 (whose
    // account is 微信收款).
    template <class W> std::unique_ptr<W> newDocument()
    {
        auto w = open<W>(QStringLiteral("A"));
        ClientDataSet &zb = *w->zb();
        // The handler is typed as an employee number string; the window replaces it with the
        // employee's name, which the next test reads back.
        zb.fieldByName(QStringLiteral("JSR")).setAsString(QStringLiteral("0016"));
        zb.fieldByName(QStringLiteral("SFKFSID")).setValue(6);
        return w;
    }
    // The table name is spliced into the SQL text with arg(), while the bill number is bound as a
    // parameter. The tests pass the master table here, so the count is 0 or 1 per document.
    static int storedLines(const QString &table, const QString &billNo)
    {
        return QueryValue(QStringLiteral("select count(*) from %1 where DJBH = ?").arg(table), {billNo})
            .toInt();
    }
};

using Factory = std::function<std::unique_ptr<TfrmCashDj>(CashWindowTest &)>;

// Each factory hands back a filled new document upcast to TfrmCashDj, so one case list can hold
// both the expense and the income window.
Factory expense()
{
    return [](CashWindowTest &t) -> std::unique_ptr<TfrmCashDj> { return t.newDocument<TfrmFykz>(); };
}
Factory income()
{
    return [](CashWindowTest &t) -> std::unique_ptr<TfrmCashDj> { return t.newDocument<TfrmQtsr>(); };
}

} // namespace

// Constructs each window without showing it and checks its static settings against a row of
// expectations, then checks that the windows and their registers are registered.
TEST_F(CashWindowTest, SettingsAndRegistrationOfTheCashWindows)
{
    // One row per window: the factory, the caption, the dataset names, the permission object, the
    // bill prefix, the numbering key, the two header labels and the picker title.
    struct Case {
        std::function<std::unique_ptr<TfrmCashDj>()> make;
        const char *caption, *master, *lines, *object, *prefix, *key, *method, *account, *picker;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TfrmFykz>(); }, "费用开支", "Fykzzb", "Fykz", "mnuFykz", "KZ", "FYKZ",
         "付款方式", "付款账户", "选择收支类别 - 支出类"},
        {[] { return std::make_unique<TfrmQtsr>(); }, "其它收入", "Qtsrzb", "Qtsr", "mnuQtsr", "SR", "QTSR",
         "收款方式", "收款账户", "选择收支类别 - 收入类"},
    };
    for (const Case &c : cases) {
        const auto w = c.make();
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(w->Caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(w->MasterDataSetName, QLatin1String(c.master));
        EXPECT_EQ(w->LineDataSetName, QLatin1String(c.lines));
        // The detail-table setting is the line dataset name upper-cased, so "Fykz" gives "FYKZ"
        // and "Qtsr" gives "QTSR".
        EXPECT_EQ(w->strMxDetailTables, QString::fromLatin1(c.lines).toUpper());
        EXPECT_EQ(w->FObjectName, QLatin1String(c.object));
        // Pairs are separated by "; ": the master ID goes to the lines' ZBID and the master date
        // RQ to the lines' RQ.
        EXPECT_EQ(w->strZbToMxFields, QStringLiteral("ID,ZBID; RQ,RQ"));
        // The method SFKFSID and the account ZHID are required alongside number, date and ABH; a
        // later test checks the messages this produces.
        EXPECT_EQ(w->strZbRequiredFields, QStringLiteral("DJBH; RQ; ABH; SFKFSID; ZHID"));
        EXPECT_EQ(w->strMxRequiredFields, QStringLiteral("ABH"));
        EXPECT_EQ(w->strLineNoField, QStringLiteral("HH"));
        EXPECT_TRUE(w->bAutoID);
        EXPECT_EQ(w->BillPrefix, QLatin1String(c.prefix));
        EXPECT_EQ(w->NumberingKey, QLatin1String(c.key));
        EXPECT_EQ(w->PickerCaption, QString::fromUtf8(c.picker));
        // The header fields are flattened to "name=label" strings, so one comparison checks their
        // order, field names and labels together.
        QStringList labels;
        for (const auto &h : w->HeaderFields)
            labels << h.fieldName + QLatin1Char('=') + h.label;
        EXPECT_EQ(labels, (QStringList{QStringLiteral("JSR=经 办 人"), QStringLiteral("PH=票    号"),
                                       QStringLiteral("SFKFSID=") + QString::fromUtf8(c.method),
                                       QStringLiteral("ZHID=") + QString::fromUtf8(c.account)}));
    }

    // Registration runs before the lookups, because the document-window registry and the session's
    // window-class registry are both queried below.
    zq::documents::registerDocumentWindows();
    // These three names are checked in the document-window registry.
    for (const char *name : {"TfrmFykz", "TfrmQtsr", "TfrmYhckqkCk"})
        EXPECT_TRUE(zq::documents::IsDocumentWindowRegistered(QLatin1String(name))) << name;
    // The register windows are checked in the session's window-class registry, which is a
    // different registry from the one above.
    for (const char *name : {"TfrmArapFykzWork", "TfrmArapQtsrWork", "TfrmArapYhck"})
        EXPECT_TRUE(zq::session::IsWindowClassRegistered(QLatin1String(name))) << name;
    // Both kinds are registers' kinds: the menu opens their registers.
    EXPECT_NE(zq::schema::findKindByRegister(QStringLiteral("TfrmArapFykzWork")), nullptr);
    // Both register names must map to a document kind; a null result would mean the menu has no
    // register to open.
    EXPECT_NE(zq::schema::findKindByRegister(QStringLiteral("TfrmArapQtsrWork")), nullptr);
}

// The method fills its default account; another account chosen afterwards stays. A typed
// employee number becomes the handler's name.
TEST_F(CashWindowTest, MethodGivesItsDefaultAccountHandlerNumberBecomesTheName)
{
    // Each kind gets its own message recorder, so any message box shown during the sequence fails
    // the final check for that kind only.
    for (const Factory &make : {expense(), income()}) {
        ScriptedMessages messages;
        auto w = make(*this);
        SCOPED_TRACE(w->Caption.toStdString());
        ClientDataSet &zb = *w->zb();
        // The bill number starts with the window's two-letter prefix, "KZ" or "SR".
        EXPECT_EQ(zb.fieldByName(QStringLiteral("DJBH")).asString().left(2), w->BillPrefix);
        // Only the first ten characters (the date part) are compared with the server date.
        EXPECT_EQ(zb.fieldByName(QStringLiteral("RQ")).asString().left(10), zq::session::ServerDate());
        EXPECT_EQ(zb.fieldByName(QStringLiteral("JSR")).asString(), QStringLiteral("韩雪"));
        // These values come from the method chosen in newDocument: method 6 filled account 5 and
        // its name.
        EXPECT_EQ(zb.fieldByName(QStringLiteral("ZHID")).asInteger(), 5);
        EXPECT_EQ(zb.fieldByName(QStringLiteral("aZHMC")).asString(), QStringLiteral("微信收款"));
        // An account chosen by hand after the method stays, and the method is not touched.
        zb.fieldByName(QStringLiteral("ZHID")).setValue(4);
        EXPECT_EQ(zb.fieldByName(QStringLiteral("ZHID")).asInteger(), 4);
        EXPECT_EQ(zb.fieldByName(QStringLiteral("SFKFSID")).asInteger(), 6);
        // Another method: its own account again (门市现金 -> 门市备用金).
        zb.fieldByName(QStringLiteral("SFKFSID")).setValue(8);
        // Changing the method to 8 replaces the hand-picked account 4 with that method's account
        // 6.
        EXPECT_EQ(zb.fieldByName(QStringLiteral("ZHID")).asInteger(), 6);
        // A name that is no employee number stays as typed.
        zb.fieldByName(QStringLiteral("JSR")).setAsString(QStringLiteral("外聘会计"));
        EXPECT_EQ(zb.fieldByName(QStringLiteral("JSR")).asString(), QStringLiteral("外聘会计"));
        // Cancelling drops the unsaved draft; the check that follows also covers any message the
        // cancel itself might raise.
        w->aCancelExecute();
        EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    }
}

// A typed category number is looked up as a parameter; an unknown one opens the category
// picker of the window's side, whose choice fills the line.
TEST_F(CashWindowTest, CategoryTypedOrPicked)
{
    // One row per side: a category number that exists with its name, a second number that the
    // picker returns with its name, and the picker's expected title.
    struct Case {
        Factory make;
        const char *known, *knownName, *picked, *pickedName;
        const char *pickerTitle;
    };
    const Case cases[] = {
        {expense(), "208", "广告费", "209", "维修费", "选择收支类别 - 支出类"},
        {income(), "104", "租金收入", "105", "政府补贴", "选择收支类别 - 收入类"},
    };
    for (const Case &c : cases) {
        ScriptedMessages messages;
        auto w = c.make(*this);
        SCOPED_TRACE(c.pickerTitle);
        ClientDataSet &mx = *w->mx();
        setLine(mx, "aBH", QLatin1String(c.known));
        EXPECT_EQ(mx.fieldByName(QStringLiteral("aMC")).asString(), QString::fromUtf8(c.knownName));
        // The line's SRZCLBID must be the ID of the category whose BH was typed, read straight
        // from SRZCLB.
        EXPECT_EQ(mx.fieldByName(QStringLiteral("SRZCLBID")).asInteger(),
                  QueryValue(QStringLiteral("select ID from SRZCLB where BH = ?"), {QLatin1String(c.known)})
                      .toLongLong());
        mx.post();

        // A fresh line for the picked category; the first line was posted just before.
        mx.append();
        QString title;
        int offered = 0;
        bool onlyThisSide = true;
        // The modal handler is registered before the typing that opens the picker. It records the
        // title and the row count, then checks the SRL flag of every offered row against the side:
        // true for the income picker, false for the expense picker.
        whenModal<zq::masterdata::ComJbzlView>([&](zq::masterdata::ComJbzlView *view) {
            title = view->windowTitle();
            ClientDataSet &rows = *view->part().dataSet();
            offered = rows.recordCount();
            const bool wantIncome = QString::fromUtf8(c.pickerTitle).endsWith(QStringLiteral("收入类"));
            for (rows.first(); !rows.eof(); rows.next())
                onlyThisSide =
                    onlyThisSide && rows.fieldByName(QStringLiteral("SRL")).asBoolean() == wantIncome;
            // The handler moves to the wanted category and triggers aSelectExit, which returns the
            // choice to the line.
            ASSERT_TRUE(rows.locate(QStringLiteral("BH"), QLatin1String(c.picked)));
            view->action(QStringLiteral("aSelectExit"))->trigger();
        });
        // A quote in the typed number is a character like any other.
        setLine(mx, "aBH", QStringLiteral("9'9"));
        // The picker for an unknown number is the side's own picker and offers at least one row.
        EXPECT_EQ(title, QString::fromUtf8(c.pickerTitle));
        EXPECT_GT(offered, 0);
        EXPECT_TRUE(onlyThisSide);
        EXPECT_EQ(mx.fieldByName(QStringLiteral("aBH")).asString(), QLatin1String(c.picked));
        EXPECT_EQ(mx.fieldByName(QStringLiteral("aMC")).asString(), QString::fromUtf8(c.pickedName));
        // An amount is set so the line can be posted and saved.
        setLine(mx, "JE", 10);
        mx.post();
        // Saved, the lines carry their categories and read them back by the join.
        ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
        const QString billNo = w->zb()->fieldByName(QStringLiteral("DJBH")).asString();
        const qint64 id = w->zb()->fieldByName(QStringLiteral("ID")).asInteger();
        // The join through SRZCLBID finds both lines under the saved master ID with either of the
        // two category numbers, which gives a count of 2.
        EXPECT_EQ(
            QueryValue(QStringLiteral("select count(*) from %1 D inner join SRZCLB L on D.SRZCLBID = L.ID "
                                      "where D.ZBID = ? and L.BH in (?, ?)")
                           .arg(w->kind().lineTable),
                       {id, QLatin1String(c.known), QLatin1String(c.picked)})
                .toInt(),
            2);
        // IniRecord reloads the document. The first line's name must then come from the stored
        // category ID, not from what was typed.
        w->IniRecord();
        ASSERT_EQ(mx.recordCount(), 2);
        mx.first();
        EXPECT_EQ(mx.fieldByName(QStringLiteral("aMC")).asString(), QString::fromUtf8(c.knownName));
    }
}

// Other income keeps its total while lines change; the expense shows it once saved. Both store
// the sum of the lines.
TEST_F(CashWindowTest, OtherIncomeRunsItsTotalExpenseTotalsOnSave)
{
    // The expected master JE after each step: first line, second line, edit of the second line,
    // deletion of the first line.
    struct Case {
        Factory make;
        const char *category;
        double afterFirst, afterSecond, afterEdit, afterDelete;
    };
    // Income runs the total: 100, then 100+50=150, then the edit 50→70 gives 170, then deleting
    // the 100 line gives 70. The expense stays 0 until it is saved.
    const Case cases[] = {
        {income(), "104", 100, 150, 170, 70},
        {expense(), "210", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        ScriptedMessages messages;
        auto w = c.make(*this);
        SCOPED_TRACE(w->Caption.toStdString());
        ClientDataSet &zb = *w->zb();
        ClientDataSet &mx = *w->mx();
        setLine(mx, "aBH", QLatin1String(c.category));
        setLine(mx, "JE", 100);
        mx.post();
        EXPECT_NEAR(number(zb, "JE"), c.afterFirst, 1e-9);
        mx.append();
        setLine(mx, "aBH", QLatin1String(c.category));
        setLine(mx, "JE", 50);
        mx.post();
        EXPECT_NEAR(number(zb, "JE"), c.afterSecond, 1e-9);
        // The current line is still the second one; its amount changes from 50 to 70.
        setLine(mx, "JE", 70);
        mx.post();
        EXPECT_NEAR(number(zb, "JE"), c.afterEdit, 1e-9);
        // Removes the first line, the one with 100.
        mx.first();
        mx.remove();
        EXPECT_NEAR(number(zb, "JE"), c.afterDelete, 1e-9);
        // A cancelled edit gives the old amount back.
        setLine(mx, "JE", 999);
        mx.cancel();
        EXPECT_NEAR(number(zb, "JE"), c.afterDelete, 1e-9);
        mx.append();
        setLine(mx, "aBH", QLatin1String(c.category));
        setLine(mx, "JE", 80);
        mx.post();
        // After the save both kinds hold 70+80=150, in the window and in the stored master row.
        ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
        EXPECT_NEAR(number(zb, "JE"), 150, 1e-9);
        EXPECT_NEAR(QueryValue(QStringLiteral("select JE from %1 where DJBH = ?").arg(w->kind().masterTable),
                               {zb.fieldByName(QStringLiteral("DJBH")).asString()})
                        .toDouble(),
                    150, 1e-9);
    }
}

// The method and the account are required; nothing is stored before both are there. The audit
// changes only the level: cash documents have no ledger rows.
TEST_F(CashWindowTest, MethodAndAccountRequiredAuditWritesNoLedgerRows)
{
    // The windows are opened bare in mode "A" instead of through newDocument, so the header has
    // neither a method nor an account.
    struct Case {
        std::function<std::unique_ptr<TfrmCashDj>(CashWindowTest &)> open;
        const char *method, *account;
    };
    const Case cases[] = {
        {[](CashWindowTest &t) -> std::unique_ptr<TfrmCashDj> {
             return t.open<TfrmFykz>(QStringLiteral("A"));
         },
         "'付款方式'未录入, 请继续录入!", "'付款账户'未录入, 请继续录入!"},
        {[](CashWindowTest &t) -> std::unique_ptr<TfrmCashDj> {
             return t.open<TfrmQtsr>(QStringLiteral("A"));
         },
         "'收款方式'未录入, 请继续录入!", "'收款账户'未录入, 请继续录入!"},
    };
    for (const Case &c : cases) {
        ScriptedMessages messages;
        auto w = c.open(*this);
        SCOPED_TRACE(w->Caption.toStdString());
        ClientDataSet &zb = *w->zb();
        ClientDataSet &mx = *w->mx();
        const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
        const QString master = w->kind().masterTable;
        // The line is left unposted with category 211 and amount 25; the save has to carry it.
        setLine(mx, "aBH", QStringLiteral("211"));
        setLine(mx, "JE", 25);
        // The first refusal names the method, using the label of the window's side.
        EXPECT_FALSE(save(*w));
        EXPECT_EQ(messages->last().text, QString::fromUtf8(c.method));
        zb.edit();
        // With method 7 set, the account is checked next. A ZHID of 0 counts as not entered.
        zb.fieldByName(QStringLiteral("SFKFSID")).setValue(7);
        zb.fieldByName(QStringLiteral("ZHID")).setValue(0); // the user cleared the default account
        EXPECT_FALSE(save(*w));
        EXPECT_EQ(messages->last().text, QString::fromUtf8(c.account));
        // Neither refusal stored the master row.
        EXPECT_EQ(storedLines(master, billNo), 0);
        zb.edit();
        // With account 2 the save goes through, and exactly one master row with the bill number
        // exists.
        zb.fieldByName(QStringLiteral("ZHID")).setValue(2);
        ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
        EXPECT_EQ(storedLines(master, billNo), 1);

        // Yes answers the audit's question before aAudit runs.
        messages->script({QMessageBox::Yes});
        w->action(QStringLiteral("aAudit"))->trigger();
        // The audit raises uFlag to 1 and writes no Inv_Itemlist rows for the bill.
        EXPECT_EQ(
            QueryValue(QStringLiteral("select uFlag from %1 where DJBH = ?").arg(master), {billNo}).toInt(),
            1);
        EXPECT_EQ(
            QueryValue(QStringLiteral("select count(*) from Inv_Itemlist where DJBH = ?"), {billNo}).toInt(),
            0);
    }
}

// The bank record dialog: a new record dated today; the same account on both sides is refused
// and nothing is stored; two accounts are stored with their names in the list.
TEST_F(CashWindowTest, BankRecordFromAnAccountToItselfIsRefused)
{
    // The shared Yhckqk dataset is opened only if it is not yet active; the edit view works on it
    // directly.
    ClientDataSet &records = m_data->ds(QStringLiteral("Yhckqk"));
    if (!records.isActive())
        records.open();
    // The stored-row count before the dialog, compared after each refusal.
    const int before = QueryValue(QStringLiteral("select count(*) from YHCKQK")).toInt();
    // The edit part gets mode "A" and the shared dataset; the view wraps the part and shows it.
    zq::documents::TfrmYhckqkEdit part;
    part.FEditMode = QStringLiteral("A");
    part.FDataSet = &records;
    zq::masterdata::ComEditView view(part);
    view.show();
    QApplication::processEvents();
    // The recorder starts after the view is shown, and the message counts below are taken from
    // this point.
    ScriptedMessages messages;
    // Opening in mode "A" puts the dataset into Insert with the server date.
    EXPECT_EQ(records.state(), ClientDataSet::State::Insert);
    EXPECT_EQ(records.fieldByName(QStringLiteral("RQ")).asString().left(10), zq::session::ServerDate());
    // The handler is offered from the employees, by name.
    auto *handler = view.findChild<QWidget *>(QStringLiteral("RzDBEdit_JSR"));
    ASSERT_NE(handler, nullptr);
    records.fieldByName(QStringLiteral("JSR")).setAsString(QStringLiteral("郑海波"));
    // Account 4 on both sides.
    records.fieldByName(QStringLiteral("ZCZHID")).setValue(4);
    records.fieldByName(QStringLiteral("ZRZHID")).setValue(4);
    records.fieldByName(QStringLiteral("JE")).setValue(5000);
    records.fieldByName(QStringLiteral("PH")).setAsString(QStringLiteral("XJ0001"));
    // Pressing OK-and-new with identical accounts shows exactly one message with the "input error"
    // title, leaves the view open and stores nothing.
    QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
    ASSERT_EQ(messages->shown().size(), 1) << messages->shownTexts().join(u'|').toStdString();
    EXPECT_EQ(messages->last().text, QStringLiteral("'转出帐户'与'转入帐户'不能相同, 请重新录入!"));
    EXPECT_EQ(messages->last().title, QStringLiteral("录入错误"));
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from YHCKQK")).toInt(), before);

    // Without the account the money enters: refused as well.
    records.fieldByName(QStringLiteral("ZRZHID")).setValue(0);
    QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
    ASSERT_EQ(messages->shown().size(), 2) << messages->shownTexts().join(u'|').toStdString();
    EXPECT_EQ(messages->last().text, QStringLiteral("'转入帐户'未录入, 请继续录入!"));
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from YHCKQK")).toInt(), before);

    // The dataset is put back into edit before the incoming account is set to 6, which differs
    // from the outgoing 4.
    records.edit();
    records.fieldByName(QStringLiteral("ZRZHID")).setValue(6);
    QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
    // No further message is shown, and the view closes after storing.
    EXPECT_EQ(messages->shown().size(), 2) << messages->shownTexts().join(u'|').toStdString();
    EXPECT_FALSE(view.isVisible());
    // The stored row carries every value entered, and CZY is the session's user name.
    EXPECT_EQ(
        QueryValue(QStringLiteral("select count(*) from YHCKQK where ZCZHID = 4 and ZRZHID = 6 and JE = 5000 "
                                  "and JSR = '郑海波' and PH = 'XJ0001' and CZY = ?"),
                   {zq::session::sessionInfo().userName})
            .toInt(),
        1);
}

// The list: records with both accounts' names, delete shown, no status tabs; delete removes the
// record after the question.
TEST_F(CashWindowTest, BankRecordListShowsNamesAndDeletes)
{
    // The record is inserted directly with outgoing account 1 and incoming account 4; the date
    // literal uses the #...# form the SQL accepts here.
    adminSql(QStringLiteral(
        "insert into YHCKQK (ID, RQ, JSR, ZCZHID, ZRZHID, PH, JE, BZ, CZY) values "
        "(9301, #2026-03-02#, '郑海波', 1, 4, 'ZZ-9301', 1234.5, '备用金存入', '系统管理员')"));
    // The view takes ownership of the list part; the reference is kept only for checks while the
    // view is alive.
    auto part = std::make_unique<zq::documents::TfrmArapYhck>();
    zq::documents::TfrmArapYhck &list = *part;
    zq::masterdata::ComJbzlView view(std::move(part));
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("银行存款/取款单总表"));
    // The delete action is visible in this list.
    EXPECT_TRUE(list.isVisible(QStringLiteral("aDel")));
    ClientDataSet &rows = *list.dataSet();
    ASSERT_TRUE(rows.locate(QStringLiteral("ID"), 9301));
    // The outgoing account's name is read from ZH for ID 1 rather than fixed in the test.
    EXPECT_EQ(rows.fieldByName(QStringLiteral("aZCZHMC")).asString(),
              QueryValue(QStringLiteral("select MC from ZH where ID = 1")).toString());
    EXPECT_EQ(rows.fieldByName(QStringLiteral("aZRZHMC")).asString(), QStringLiteral("农行结算户"));
    // The column titles are compared in order, so an added or moved column fails the check.
    QStringList titles;
    for (const auto &c : list.Columns)
        titles << c.title;
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("日期"), QStringLiteral("经办人"), QStringLiteral("转出帐户"),
                           QStringLiteral("转入帐户"), QStringLiteral("票号"), QStringLiteral("金额")}));
    // The grab is saved under shotPath for viewing; only the save's success is asserted.
    EXPECT_TRUE(view.grab().save(shotPath(QStringLiteral("cash-bank-records.png"))));

    // Yes is scripted before aDel triggers the delete question.
    ScriptedMessages messages({QMessageBox::Yes});
    view.action(QStringLiteral("aDel"))->trigger();
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from YHCKQK where ID = 9301")).toInt(), 0);
}

// The drill-down of "帐户转入" / "帐户转出" shows the record read-only with both account names
// and the amount as money.
TEST_F(CashWindowTest, BankRecordViewFromTheDrillDown)
{
    // Record 9302 goes from account 4 to account 6 with amount 12345.6.
    adminSql(QStringLiteral(
        "insert into YHCKQK (ID, RQ, JSR, ZCZHID, ZRZHID, PH, JE, BZ, CZY) values "
        "(9302, #2026-03-05#, '冯丽娜', 4, 6, 'ZZ-9302', 12345.6, '提取备用金', '系统管理员')"));
    zq::documents::registerDocumentWindows();
    // Both drill-down kinds must open the same read-only view of the same record.
    for (const char *kind : {"帐户转入", "帐户转出"}) {
        SCOPED_TRACE(kind);
        QHash<QString, QString> shown;
        QString title;
        // The handler reads each field's shown text, saves a screenshot only for the second kind,
        // and closes the view with Escape.
        whenModal<zq::documents::TfrmYhckqkCk>([&](zq::documents::TfrmYhckqkCk *view) {
            title = view->windowTitle();
            for (const char *field : {"RQ", "JSR", "aZCZHMC", "aZRZHMC", "PH", "JE", "BZ"})
                shown.insert(QLatin1String(field), view->valueText(QLatin1String(field)));
            if (QString::fromUtf8(kind) == QStringLiteral("帐户转出")) {
                EXPECT_TRUE(view->grab().save(shotPath(QStringLiteral("cash-bank-record-view.png"))));
            }
            QTest::keyClick(view, Qt::Key_Escape);
        });
        // The drill-down takes the kind text and the record ID and reports whether it opened.
        EXPECT_TRUE(zq::documents::OpenDocumentDrillDown(QString::fromUtf8(kind), 9302));
        EXPECT_EQ(title, QStringLiteral("银行存款/取款"));
        EXPECT_EQ(shown.value(QStringLiteral("RQ")), QStringLiteral("2026-03-05"));
        EXPECT_EQ(shown.value(QStringLiteral("JSR")), QStringLiteral("冯丽娜"));
        EXPECT_EQ(shown.value(QStringLiteral("aZCZHMC")), QStringLiteral("农行结算户"));
        EXPECT_EQ(shown.value(QStringLiteral("aZRZHMC")), QStringLiteral("门市备用金"));
        EXPECT_EQ(shown.value(QStringLiteral("PH")), QStringLiteral("ZZ-9302"));
        // The amount 12345.6 is shown as money: a thousands separator and two decimals,
        // "12,345.60".
        EXPECT_EQ(shown.value(QStringLiteral("JE")), QStringLiteral("12,345.60"));
        EXPECT_EQ(shown.value(QStringLiteral("BZ")), QStringLiteral("提取备用金"));
    }
    // Loading an ID with no record returns false and leaves the amount text empty.
    zq::documents::TfrmYhckqkCk missing;
    EXPECT_FALSE(missing.load(999999));
    EXPECT_TRUE(missing.valueText(QStringLiteral("JE")).isEmpty());
}

// A picture of an other-income document with lines, for the eye.
TEST_F(CashWindowTest, PictureOfAnOtherIncomeDocument)
{
    ScriptedMessages messages;
    auto w = newDocument<TfrmQtsr>();
    ClientDataSet &mx = *w->mx();
    w->zb()->fieldByName(QStringLiteral("PH")).setAsString(QStringLiteral("SJ-2026-0018"));
    for (const auto &[bh, je, zy] :
         {std::tuple{"104", 3200.0, "门市三月租金"}, std::tuple{"105", 15000.0, "技改补贴"}}) {
        // A new line is appended only when there is none or the current one already has an item
        // number, so the starting empty line takes the first category.
        if (mx.isEmpty() || !mx.fieldByName(QStringLiteral("aBH")).asString().isEmpty())
            mx.append();
        setLine(mx, "aBH", QLatin1String(bh));
        setLine(mx, "JE", je);
        setLine(mx, "ZY", QString::fromUtf8(zy));
        mx.post();
    }
    // The running total of the two lines is 3200 + 15000 = 18200 before any save.
    EXPECT_NEAR(number(*w->zb(), "JE"), 18200, 1e-9);
    // A fixed size for the screenshot; processing events lets the layout settle first.
    w->resize(900, 520);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(shotPath(QStringLiteral("cash-other-income.png"))));
    // Cancelling drops the draft, so the picture leaves nothing stored.
    w->aCancelExecute();
}
