// The sales out, sales return and sales order windows on the demo account set: settings, the
// tax-inclusive line amounts and their rounding, the price and cost an item gives a line, the
// money received with the document, order tracking quantities and the progress mark, a
// delivery taken over from an order and posted, the item picker for unknown numbers, the
// receipt and delivery histories, the customer card, registration, registers and drill-down.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/sessioninfo.h"
#include "client/data/systemfunctionright.h"
#include "client/data/windowregistry.h"
#include "client/documents/comdcview.h"
#include "client/documents/documenttestsupport.h"
#include "client/documents/documentwindowfactory.h"
#include "client/documents/documentwindows.h"
#include "client/documents/drilldown.h"
#include "client/documents/frmcgdd.h"
#include "client/documents/frmcomhelp.h"
#include "client/documents/frmpaymenthistory.h"
#include "client/documents/frmpurin.h"
#include "client/documents/frmpurout.h"
#include "client/documents/frmsalin.h"
#include "client/documents/frmsalinwork.h"
#include "client/documents/frmsalount.h"
#include "client/documents/frmsalountwork.h"
#include "client/documents/frmxsdd.h"
#include "client/documents/frmxsddzb.h"
#include "client/documents/referbasefrm.h"
#include "client/masterdata/frmkhxx.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/scriptedmessages.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QMessageBox>
#include <algorithm>
#include <optional>

using zq::dataset::ClientDataSet;
using zq::documents::DocumentHistory;
using zq::documents::DocumentWindowRequest;
using zq::documents::TfrmComDj;
using zq::documents::TfrmPaymentHistory;
using zq::documents::TfrmSalesDj;
using zq::documents::TfrmSalIn;
using zq::documents::TfrmSalOunt;
using zq::documents::TfrmXsdd;
using zq::session::QueryValue;
using zq::session::RunSql;
using zq::widgets::ScriptedMessages;

namespace
{

// Test items (once per server): sales price 12 and cost 8; sales price 3.3333 and cost 2.
void ensureTestItems()
{
    // Runs only when T951 is missing, so the items are created once per server and kept across
    // runs. T952 is inserted in the same branch, so its presence is assumed from T951's. JJJ
    // carries the sales price and JQJ the cost named above: 12 and 8, then 3.3333 and 2.
    if (QueryValue(QStringLiteral("select count(*) from HP where BH = 'T951'")).toInt() == 0) {
        // ASSERT_TRUE in a void helper returns only from this helper; the calling SetUp goes on
        // with the fatal failure recorded.
        ASSERT_TRUE(RunSql(QStringLiteral(
            "insert into HP (ID, BH, HPLBID, PM, GG, DW, HPHSFFID, HPSXID, JJ, JJJ, JQJ, ZT, IsMaterial,"
            " IsProduct) values (9051, 'T951', 11, '测试电机', 'M1', '台', 1, 1, 9, 12, 8, 1, 0, 1)")));
        ASSERT_TRUE(RunSql(QStringLiteral(
            "insert into HP (ID, BH, HPLBID, PM, GG, DW, HPHSFFID, HPSXID, JJ, JJJ, JQJ, ZT, IsMaterial,"
            " IsProduct) values (9052, 'T952', 11, '测试螺栓', 'M8', '个', 1, 1, 2, 3.3333, 2, 1, 0, 1)")));
    }
}

// fillHeader asserts that typing K009 resolves to this ID, and insertDocument writes it as KHID on
// every document it creates.
const qint64 kCustomer = 9; // the demo customer K009

// Fixture for the sales window tests: each test gets the session from SysSessionTest, the document
// rules held by m_rules and the two test items before its body runs.
class SalesWindowTest : public SysSessionTest
{
public:
    // A member, so it is constructed with the fixture and lasts until the fixture is destroyed,
    // covering SetUp and the whole test body.
    DocumentRulesInstalled m_rules;

    void SetUp() override
    {
        // The base SetUp runs first so the session exists before ensureTestItems queries and
        // writes to the server.
        SysSessionTest::SetUp();
        ensureTestItems();
    }

    // Opens window W on the fixture's data module. The tests pass "A" for a new document, "M" to
    // edit and "V" to view; billNo names the document for "M" and "V".
    template <class W> std::unique_ptr<W> open(const QString &mode, const QString &billNo = {})
    {
        return showDocumentWindow<W>(*m_data, mode, billNo);
    }
    // Alias used throughout to set a field of the current line; every line entry in the tests goes
    // through setLineValue.
    static void setLine(ClientDataSet &mx, const char *field, const QVariant &value)
    {
        setLineValue(mx, field, value);
    }
    // Reads any field as a double; used for both the header (zb) and line (mx) data sets.
    static double number(ClientDataSet &ds, const char *field)
    {
        return ds.fieldByName(QLatin1String(field)).asFloat();
    }
    // Wraps the save in runAbortable so an aborted save yields false instead of unwinding the
    // test; the reason is then the last scripted message, as in the received-money test.
    static bool save(TfrmComDj &w)
    {
        return zq::dataset::runAbortable([&] { w.aSaveExecute(); });
    }

    // A header ready to save: customer, salesman, invoice type where the window has one.
    static void fillHeader(TfrmSalesDj &w)
    {
        // Typed numbers: the customer's is looked up, the employee's becomes the name.
        w.zb()->fieldByName(QStringLiteral("aKHBH")).setAsString(QStringLiteral("K009"));
        // An ASSERT here ends only fillHeader; the calling test continues on a header that may be
        // incomplete.
        ASSERT_EQ(w.zb()->fieldByName(QStringLiteral("KHID")).asInteger(), kCustomer);
        // The employee is typed by number and the field ends up holding the employee's name, which
        // the next line checks.
        w.zb()->fieldByName(QStringLiteral("YWY")).setAsString(QStringLiteral("0003"));
        ASSERT_EQ(w.zb()->fieldByName(QStringLiteral("YWY")).asString(), QStringLiteral("周海涛"));
        // Only headers with a warehouse field get one: sales out and return have CKID, the order
        // does not.
        if (w.zb()->findField(QStringLiteral("CKID")))
            w.zb()->fieldByName(QStringLiteral("CKID")).setValue(1);
    }

    // One line for insertDocument: line number HH, item ID HPID, quantity SL and price DJ.
    // sourceNo and sourceLine become SRCNO and SRCSEQ, naming the order line that a delivery line
    // took over.
    struct Line {
        int hh;
        qint64 item;
        double quantity, price;
        QString sourceNo = {};
        int sourceLine = 0;
    };
    // A document written by SQL (master and lines), dated today.
    static void insertDocument(const char *master, const char *lines, const QString &billNo, int flag,
                               const QList<Line> &rows, bool stopped = false)
    {
        // The ID is the bill number without its two-letter prefix, e.g. "XS2098010001" gives
        // 2098010001. Drill-down, DDID and the histories are given the ID derived the same way, so
        // the two must agree.
        const qint64 id = billNo.mid(2).toLongLong();
        // The table name is compared case-sensitively with upper-case names below, so callers pass
        // masters in upper case.
        const QString table = QLatin1String(master);
        // The columns a kind's header needs beyond the common ones: the order's stop flag, the
        // warehouse and, for a delivery, the invoice type (增值税发票).
        QString extra = QStringLiteral("CKID");
        // Default for any other master, such as the return XSTHZB: warehouse 1 only.
        QVariantList extraValues = {1};
        // An order has no warehouse; it takes the stop flag ZT instead.
        if (table == QLatin1String("XSDDZB")) {
            extra = QStringLiteral("ZT");
            extraValues = {stopped};
        } else if (table == QLatin1String("XSKDZB")) {
            // A delivery takes warehouse 1 and invoice type 3, the value the invoice-type test
            // maps to 增值税发票.
            extra = QStringLiteral("CKID, FPLX");
            extraValues = {1, 3};
        }
        // Matches the placeholders in order: ID, DJBH, RQ, uFlag, KHID, then the extras. JE is
        // written as 0 and YWY as a fixed literal.
        QVariantList values = {id, billNo, QDate::currentDate(), flag, kCustomer};
        // Appends the extras so the list lines up with the "?" marks generated for %3.
        values << extraValues;
        // %3 becomes one "?" per extra value; for "CKID, FPLX" that is "?,?".
        ASSERT_TRUE(
            RunSql(QStringLiteral("insert into %1 (ID, DJBH, RQ, JE, uFlag, KHID, YWY, %2) values "
                                  "(?, ?, ?, 0, ?, ?, '韩雪', %3)")
                       .arg(table, extra, QStringList(extraValues.size(), QStringLiteral("?")).join(u',')),
                   values));
        // Every line is stored with NSL 17 whatever the header's invoice type. SRCNO is null when
        // no source number is given, so plain lines name no order.
        for (const Line &l : rows) {
            // SRCSEQ is always written and is 0 when the line has no source.
            ASSERT_TRUE(RunSql(QStringLiteral("insert into %1 (ZBID, HH, RQ, HPID, SL, DJ, DJBH, NSL, SRCNO, "
                                              "SRCSEQ) values (?, ?, ?, ?, ?, ?, ?, 17, ?, ?)")
                                   .arg(QLatin1String(lines)),
                               {id, l.hh, QDate::currentDate(), l.item, l.quantity, l.price, billNo,
                                l.sourceNo.isEmpty() ? QVariant() : QVariant(l.sourceNo), l.sourceLine}));
        }
    }
};

} // namespace

// The factory builds each sales document window in mode "V", the register classes are registered,
// and a ledger drill-down opens the matching window on the document.
TEST_F(SalesWindowTest, RegisteredAndOpenedByTheirRegistersAndDrillDown)
{
    // Registration must come before CreateDocumentWindow and IsWindowClassRegistered, or both find
    // nothing.
    zq::documents::registerDocumentWindows();
    for (const char *name : {"TfrmSalOunt", "TfrmSalIn", "TfrmXsdd"}) {
        SCOPED_TRACE(name);
        DocumentWindowRequest request;
        request.windowClass = QLatin1String(name);
        request.openMode = QStringLiteral("V");
        // The factory returns a raw dialog pointer; the unique_ptr takes ownership so each window
        // is destroyed at the end of its iteration.
        std::unique_ptr<QDialog> w(zq::documents::CreateDocumentWindow(request));
        ASSERT_NE(w, nullptr);
        // Each kind must be a TfrmSalesDj; a failed dynamic_cast gives null and stops this case.
        auto *dj = dynamic_cast<TfrmSalesDj *>(w.get());
        ASSERT_NE(dj, nullptr);
        EXPECT_EQ(dj->FOpenMode, QStringLiteral("V"));
        EXPECT_EQ(dj->kind().windowClass, QLatin1String(name));
    }
    // The register windows are only checked for registration here; the next test opens them.
    for (const char *name : {"TfrmSalOuntWork", "TfrmSalInWork", "TfrmXsddzb"})
        EXPECT_TRUE(zq::session::IsWindowClassRegistered(QLatin1String(name))) << name;

    // A ledger row of a delivery or a return opens its window read-only on that document.
    struct Case {
        // kindText is the document-kind text a ledger row carries; it is what
        // OpenDocumentDrillDown receives.
        const char *kindText, *master, *lines, *billNo;
        std::function<bool(QWidget *)> isWindow;
    };
    // Two kind texts (销售出库 and 挂帐销售) lead to the sales out window on XSKDZB; the return text leads
    // to TfrmSalIn on XSTHZB.
    const Case cases[] = {
        {"销售出库", "XSKDZB", "XSKD", "XS2098010001",
         [](QWidget *w) { return qobject_cast<TfrmSalOunt *>(w) != nullptr; }},
        {"挂帐销售", "XSKDZB", "XSKD", "XS2098010002",
         [](QWidget *w) { return qobject_cast<TfrmSalOunt *>(w) != nullptr; }},
        {"销售退货", "XSTHZB", "XSTH", "XT2098010001",
         [](QWidget *w) { return qobject_cast<TfrmSalIn *>(w) != nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kindText);
        const QString billNo = QLatin1String(c.billNo);
        // Audited (uFlag 1), with one line of 2 × T951 at 12.
        insertDocument(c.master, c.lines, billNo, 1, {{1, 9051, 2, 12}});
        // Records the messages shown in this case and answers them as scripted; later expectations
        // read its texts.
        ScriptedMessages messages;
        QString shownNo, mode;
        bool rightWindow = false;
        int lines = -1;
        // The handler inspects the next modal dialog and then rejects it. This lets the drill-down
        // call return, and the captured values prove which window opened and on which bill.
        whenModal<QDialog>([&](QDialog *d) {
            rightWindow = c.isWindow(d);
            if (auto *w = dynamic_cast<TfrmComDj *>(d)) {
                shownNo = w->zb()->fieldByName(QStringLiteral("DJBH")).asString();
                mode = w->FOpenMode;
                lines = w->mx()->recordCount();
            }
            d->reject();
        });
        // Drill-down gets the kind text and the numeric ID, not the bill number; the ID is derived
        // as insertDocument derives it.
        EXPECT_TRUE(
            zq::documents::OpenDocumentDrillDown(QString::fromUtf8(c.kindText), billNo.mid(2).toLongLong()));
        EXPECT_TRUE(rightWindow);
        EXPECT_EQ(shownNo, billNo);
        EXPECT_EQ(mode, QStringLiteral("V"));
        // One line is expected, matching the single line inserted above.
        EXPECT_EQ(lines, 1);
    }
}

// Each register lists its documents and opens the selected one in its window ("打开": "M").
TEST_F(SalesWindowTest, RegistersListAndOpenTheirDocuments)
{
    // Constructed for the whole test; by its comment it supplies the permission object and company
    // settings that the registers use.
    zq::session::TGlobal global; // the permission object and company settings
    zq::documents::registerDocumentWindows();
    struct Case {
        // make builds the register part and hands it to ComDcView as a unique_ptr, so the view
        // owns it.
        std::function<std::unique_ptr<zq::documents::TfrmComDczb>()> make;
        const char *caption, *master, *lines, *billNo, *windowClass;
    };
    const Case cases[] = {
        {[] { return std::make_unique<zq::documents::TfrmSalOuntWork>(); }, "销售出库单总表", "XSKDZB",
         "XSKD", "XS2093010001", "TfrmSalOunt"},
        {[] { return std::make_unique<zq::documents::TfrmSalInWork>(); }, "销售退货单总表", "XSTHZB", "XSTH",
         "XT2093010001", "TfrmSalIn"},
        {[] { return std::make_unique<zq::documents::TfrmXsddzb>(); }, "销售订单总表", "XSDDZB", "XSDD",
         "XD2093010001", "TfrmXsdd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        // Unaudited (uFlag 0), with one line of 3 × T951 at 12.
        insertDocument(c.master, c.lines, QLatin1String(c.billNo), 0, {{1, 9051, 3, 12}});
        ScriptedMessages messages;
        zq::documents::ComDcView view(c.make());
        view.show();
        EXPECT_EQ(view.windowTitle(), QString::fromUtf8(c.caption));
        // Lets the shown view run its queued work before the data set is checked for being open.
        QApplication::processEvents();
        ClientDataSet &ds = *view.part().dataSet();
        ASSERT_TRUE(ds.isActive()) << messages->shownTexts().join(u'|').toStdString();
        // Fetches every row so locate can find the inserted bill among all the documents already
        // on the server.
        ds.fetchAll();
        ASSERT_TRUE(ds.locate(QStringLiteral("DJBH"), QLatin1String(c.billNo)));
        // The register shows the customer's name from KH.MC, looked up through the document's
        // KHID.
        EXPECT_EQ(ds.fieldByName(QStringLiteral("aKHMC")).asString(),
                  QueryValue(QStringLiteral("select MC from KH where ID = ?"), {kCustomer}).toString());
        QString shownClass, shownNo, mode;
        whenModal<QDialog>([&](QDialog *d) {
            if (auto *w = dynamic_cast<TfrmComDj *>(d)) {
                shownClass = w->kind().windowClass;
                shownNo = w->zb()->fieldByName(QStringLiteral("DJBH")).asString();
                mode = w->FOpenMode;
            }
            d->reject();
        });
        // "M" opens the selected row for editing. runAbortable keeps an abort from ending the
        // test; the modal handler catches the window.
        zq::dataset::runAbortable([&] { view.part().LoadEditForm(QStringLiteral("M")); });
        EXPECT_EQ(shownClass, QLatin1String(c.windowClass));
        EXPECT_EQ(shownNo, QLatin1String(c.billNo));
        EXPECT_EQ(mode, QStringLiteral("M"));
        // Opening must show no message at all; the joined texts are printed if any appear.
        EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
        // Closes the view before the next case builds a new one.
        view.reject();
    }
}

TEST_F(SalesWindowTest, SettingsOfTheSalesWindows)
{
    struct Case {
        std::function<std::unique_ptr<TfrmSalesDj>()> make;
        // zbToMx lists master,line field pairs copied from the header into the lines; the order
        // has no CKID pair because it has no warehouse. required lists header fields that must be
        // filled.
        const char *caption, *master, *lines, *object, *zbToMx, *required, *prefix, *key;
        bool refer;
        const char *history; // the history action's caption
    };
    const Case cases[] = {
        {[] { return std::make_unique<TfrmSalOunt>(); }, "销售出库单", "Xskdzb", "Xskd", "mnuXskd",
         "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH", "DJBH;RQ;AKHMC;CKID;AFPLX;YWY", "XS", "XSKD", true,
         "收款过程(&H)"},
        {[] { return std::make_unique<TfrmSalIn>(); }, "销售退货单", "Xsthzb", "Xsth", "mnuXsth",
         "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH", "DJBH;RQ;AKHMC;CKID;YWY", "XT", "XSTH", true, nullptr},
        {[] { return std::make_unique<TfrmXsdd>(); }, "销售订单", "Xsddzb", "Xsdd", "mnuXsdd",
         "ID,ZBID; RQ,RQ;DJBH,DJBH", "DJBH;RQ;AKHMC;YWY", "XD", "XSDD", false, "提货过程(&H)"},
    };
    for (const Case &c : cases) {
        const auto w = c.make();
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(w->Caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(w->MasterDataSetName, QLatin1String(c.master));
        EXPECT_EQ(w->LineDataSetName, QLatin1String(c.lines));
        // Compared in upper case, so only the letters of strMxDetailTables must match the line
        // set's name.
        EXPECT_EQ(w->strMxDetailTables.toUpper(), QString::fromLatin1(c.lines).toUpper());
        EXPECT_EQ(w->FObjectName, QLatin1String(c.object));
        EXPECT_EQ(w->strZbToMxFields, QLatin1String(c.zbToMx));
        EXPECT_EQ(w->strZbRequiredFields, QLatin1String(c.required));
        EXPECT_EQ(w->strMxRequiredFields, QStringLiteral("ABH"));
        EXPECT_EQ(w->strLookupOnExitFields, QStringLiteral("AKHBH"));
        EXPECT_EQ(w->strLineNoField, QStringLiteral("HH"));
        EXPECT_TRUE(w->bAutoID);
        EXPECT_EQ(w->BillPrefix, QLatin1String(c.prefix));
        EXPECT_EQ(w->NumberingKey, QLatin1String(c.key));
        // Reference is offered only on sales out and return; the order has ReferVisible false.
        EXPECT_EQ(w->ReferVisible, c.refer);
        // "选择订单" and "引用销售单" are not offered; the customer card is, with Ctrl+K.
        EXPECT_EQ(w->findChild<QAction *>(QStringLiteral("aSelectOrder")), nullptr);
        auto *customer = w->findChild<QAction *>(QStringLiteral("aCustomer"));
        ASSERT_NE(customer, nullptr);
        EXPECT_EQ(customer->text(), QStringLiteral("客户资料(&K)"));
        EXPECT_EQ(customer->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
        auto *history = w->findChild<QAction *>(QStringLiteral("aHistory"));
        // Only sales out (收款过程) and the order (提货过程) have a history action, both on Ctrl+H; the
        // return has none.
        if (c.history) {
            ASSERT_NE(history, nullptr);
            EXPECT_EQ(history->text(), QString::fromUtf8(c.history));
            EXPECT_EQ(history->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        } else {
            EXPECT_EQ(history, nullptr);
        }
    }
}

// What a new document starts with, on both sides: the session's warehouse, no payment method
// or account, no salesman, the delivery date of an order = its date; a purchase receipt starts
// as "收据", a sales out without an invoice type.
TEST_F(SalesWindowTest, NewDocumentDefaultsOnBothSides)
{
    using zq::documents::TfrmTradeDj;
    using Make = std::function<std::unique_ptr<TfrmTradeDj>(SalesWindowTest &)>;
    // warehouse: the header has CKID; payment: SFKFSID and ZHID start as 0, not null; delivery:
    // JHRQ starts equal to RQ; invoiceType is the starting FPLX, and -1 skips the check.
    struct Case {
        Make open;
        const char *prefix;
        bool warehouse, payment, delivery;
        int invoiceType;
    };
    // Sales out starts with FPLX 0 (no invoice type) and purchase receipt with 1; returns and
    // orders are not checked.
    const Case cases[] = {
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmTradeDj> {
             return t.open<TfrmSalOunt>(QStringLiteral("A"));
         },
         "XS", true, true, false, 0},
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmTradeDj> {
             return t.open<TfrmSalIn>(QStringLiteral("A"));
         },
         "XT", true, true, false, -1},
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmTradeDj> {
             return t.open<TfrmXsdd>(QStringLiteral("A"));
         },
         "XD", false, false, true, -1},
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmTradeDj> {
             return t.open<zq::documents::TfrmPurIn>(QStringLiteral("A"));
         },
         "CS", true, true, false, 1},
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmTradeDj> {
             return t.open<zq::documents::TfrmPurOut>(QStringLiteral("A"));
         },
         "CT", true, true, false, -1},
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmTradeDj> {
             return t.open<zq::documents::TfrmCgdd>(QStringLiteral("A"));
         },
         "CD", false, false, true, -1},
    };
    // The expected warehouse comes from the session, not a fixed number.
    const qint64 warehouse = zq::session::sessionInfo().defaultWarehouseId;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        ScriptedMessages messages;
        auto w = c.open(*this);
        ClientDataSet &zb = *w->zb();
        // Mode "A" must leave the master in Insert state; otherwise the checks below would read a
        // stored row.
        ASSERT_EQ(zb.state(), ClientDataSet::State::Insert);
        // The new bill number starts with the kind's prefix, e.g. "XS" for sales out.
        EXPECT_EQ(zb.fieldByName(QStringLiteral("DJBH")).asString().left(2), QLatin1String(c.prefix));
        // RQ is compared as a yyyy-MM-dd string with the server's date, not the client's.
        EXPECT_EQ(zb.fieldByName(QStringLiteral("RQ")).asDate().toString(QStringLiteral("yyyy-MM-dd")),
                  zq::session::ServerDate());
        EXPECT_TRUE(zb.fieldByName(QStringLiteral("YWY")).asString().isEmpty());
        EXPECT_EQ(zb.findField(QStringLiteral("CKID")) != nullptr, c.warehouse);
        if (c.warehouse) {
            EXPECT_EQ(zb.fieldByName(QStringLiteral("CKID")).asInteger(), warehouse);
        }
        // Both payment fields must hold 0 and not null; isNull is checked first, since asInteger
        // alone might read null as 0.
        for (const char *name : {"SFKFSID", "ZHID"})
            if (c.payment) {
                EXPECT_FALSE(zb.fieldByName(QLatin1String(name)).isNull()) << name;
                EXPECT_EQ(zb.fieldByName(QLatin1String(name)).asInteger(), 0) << name;
            }
        if (c.delivery) {
            EXPECT_EQ(zb.fieldByName(QStringLiteral("JHRQ")).asDate(),
                      zb.fieldByName(QStringLiteral("RQ")).asDate());
        }
        if (c.invoiceType >= 0) {
            EXPECT_EQ(zb.fieldByName(QStringLiteral("FPLX")).asInteger(), c.invoiceType);
        }
        // The open line is cancelled before the document, so the window's cancel starts with no
        // line being edited.
        w->mx()->cancel();
        w->aCancelExecute();
    }
}

// A line's amount is SL × DJ × (1 + NSL / 100) with the rate of the invoice type; the running
// total on screen follows each change to four places; the stored total is the exact sum of the
// stored lines, whatever the order of the entries.
TEST_F(SalesWindowTest, TaxInclusiveAmountsAndRounding)
{
    // When typedPrice is empty, the line keeps the sales price the item supplies.
    struct Case {
        const char *name;
        const char *invoice;
        const char *item;
        double quantity;
        std::optional<double> typedPrice; // else the item's sales price
        double rate, price, cost, amount; // what the line shows and stores
    };
    // Amount = SL × DJ × (1 + NSL/100): 2 × 12 × 1.03 = 24.72; 3 × 12 × 1.17 = 42.12; 3 × 12 × 1 =
    // 36; 1.5 × 3.3333 × 1.17 = 5.8499415; 7 × 0.13 × 1.03 = 0.9373; −2 × 10 × 1.17 = −23.4.
    const Case cases[] = {
        {"ordinary invoice", "普通发票", "T951", 2, {}, 3, 12, 8, 24.72},
        {"VAT invoice", "增值税发票", "T951", 3, {}, 17, 12, 8, 42.12},
        {"receipt", "收据", "T951", 3, {}, 0, 12, 8, 36},
        {"price of four places", "增值税发票", "T952", 1.5, {}, 17, 3.3333, 2, 5.8499415},
        {"typed price", "普通发票", "T952", 7, 0.13, 3, 0.13, 2, 0.9373},
        {"negative quantity", "增值税发票", "T951", -2, 10.0, 17, 10, 8, -23.4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages messages;
        auto w = open<TfrmSalOunt>(QStringLiteral("A"));
        ClientDataSet &zb = *w->zb();
        ClientDataSet &mx = *w->mx();
        fillHeader(*w);
        // The invoice type is set before the item so the new line picks up its rate.
        zb.fieldByName(QStringLiteral("aFPLX")).setAsString(QString::fromUtf8(c.invoice));
        setLine(mx, "aBH", QLatin1String(c.item));
        // The cost comes with the item choice, before any quantity is entered.
        EXPECT_DOUBLE_EQ(number(mx, "CBDJ"), c.cost);
        // A typed price is entered after the item, since choosing the item replaces the price with
        // the sales price (shown in the order and return test).
        if (c.typedPrice)
            setLine(mx, "DJ", *c.typedPrice);
        setLine(mx, "SL", c.quantity);
        EXPECT_DOUBLE_EQ(number(mx, "NSL"), c.rate);
        EXPECT_DOUBLE_EQ(number(mx, "DJ"), c.price);
        // The line amount cJE is exact to 1e-9, but the header total only to 1e-4: on screen it
        // keeps four places, so 5.8499415 shows about 5.8499.
        EXPECT_NEAR(number(mx, "cJE"), c.amount, 1e-9);
        EXPECT_NEAR(number(zb, "JE"), c.amount, 1e-4);
        ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
        const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
        const auto stored = [&](const char *sql) {
            return QueryValue(QLatin1String(sql), {billNo}).toDouble();
        };
        EXPECT_NEAR(stored("select DJ from XSKD where DJBH = ?"), c.price, 1e-9);
        EXPECT_NEAR(stored("select CBDJ from XSKD where DJBH = ?"), c.cost, 1e-9);
        EXPECT_NEAR(stored("select NSL from XSKD where DJBH = ?"), c.rate, 1e-9);
        // After saving, the stored total and the reloaded header JE carry the unrounded sum of the
        // lines, e.g. 5.8499415.
        EXPECT_NEAR(stored("select JE from XSKDZB where DJBH = ?"), c.amount, 1e-9);
        EXPECT_NEAR(stored("select sum(SL * DJ * (1 + NSL / 100)) from XSKD where DJBH = ?"), c.amount, 1e-9);
        EXPECT_NEAR(number(zb, "JE"), c.amount, 1e-9);
        // FPLX is stored as the position in invoiceTypes() plus one; the next test checks 收据 = 1,
        // 普通发票 = 2, 增值税发票 = 3.
        EXPECT_EQ(QueryValue(QStringLiteral("select FPLX from XSKDZB where DJBH = ?"), {billNo}).toInt(),
                  int(zq::documents::TfrmTradeDj::invoiceTypes().indexOf(QString::fromUtf8(c.invoice))) + 1);
    }
}

TEST_F(SalesWindowTest, InvoiceTypeRewritesEveryLineAndTheTotal)
{
    ScriptedMessages messages;
    auto w = open<TfrmSalOunt>(QStringLiteral("A"));
    ClientDataSet &zb = *w->zb();
    ClientDataSet &mx = *w->mx();
    // No invoice type yet: the first line starts without tax.
    EXPECT_DOUBLE_EQ(number(mx, "NSL"), 0.0);
    setLine(mx, "aBH", QStringLiteral("T951"));
    // Two lines: 1 × 12 and 3 × 3.3333, so the untaxed total is 12 + 9.9999 = 21.9999.
    setLine(mx, "SL", 1);
    mx.post();
    mx.append();
    setLine(mx, "aBH", QStringLiteral("T952"));
    setLine(mx, "SL", 3);
    mx.post();
    EXPECT_NEAR(number(zb, "JE"), 12 + 3 * 3.3333, 1e-9);
    struct Step {
        const char *invoice;
        int type;
        double rate;
    };
    // Each change of invoice type rewrites NSL on every line and the total: 21.9999 × 1.17 =
    // 25.739883, then 21.9999 × 1 = 21.9999, then 21.9999 × 1.03 = 22.659897.
    for (const Step &s : {Step{"增值税发票", 3, 17}, Step{"收据", 1, 0}, Step{"普通发票", 2, 3}}) {
        SCOPED_TRACE(s.invoice);
        zb.fieldByName(QStringLiteral("aFPLX")).setAsString(QString::fromUtf8(s.invoice));
        EXPECT_EQ(zb.fieldByName(QStringLiteral("FPLX")).asInteger(), s.type);
        for (int row = 0; row < mx.recordCount(); ++row) {
            mx.setCurrentRow(row);
            EXPECT_DOUBLE_EQ(number(mx, "NSL"), s.rate);
        }
        EXPECT_NEAR(number(zb, "JE"), (12 + 3 * 3.3333) * (1 + s.rate / 100), 1e-9);
    }
    // A new line takes the current rate.
    mx.append();
    EXPECT_DOUBLE_EQ(number(mx, "NSL"), 3.0);
    // The empty line is cancelled; the test then requires that no message appeared during all the
    // changes.
    mx.cancel();
    EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
}

TEST_F(SalesWindowTest, OrderAndReturnTakeTheSalesPriceWithoutInvoiceRate)
{
    struct Case {
        std::function<std::unique_ptr<TfrmSalesDj>(SalesWindowTest &)> open;
        bool hasCost;
    };
    const Case cases[] = {
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmSalesDj> {
             return t.open<TfrmSalIn>(QStringLiteral("A"));
         },
         true},
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmSalesDj> {
             return t.open<TfrmXsdd>(QStringLiteral("A"));
         },
         false},
    };
    for (const Case &c : cases) {
        ScriptedMessages messages;
        auto w = c.open(*this);
        SCOPED_TRACE(w->Caption.toStdString());
        ClientDataSet &mx = *w->mx();
        // A price typed before the item is overwritten when the item is chosen.
        setLine(mx, "DJ", 7.5);
        setLine(mx, "aBH", QStringLiteral("T951"));
        // The sales price replaces a typed one; the line starts without tax.
        EXPECT_DOUBLE_EQ(number(mx, "DJ"), 12.0);
        // The order and the return apply no invoice rate: lines start with NSL 0, so the total is
        // untaxed.
        EXPECT_DOUBLE_EQ(number(mx, "NSL"), 0.0);
        EXPECT_EQ(mx.fieldByName(QStringLiteral("aPM")).asString(), QStringLiteral("测试电机"));
        // Only the return's line has a cost field (CBDJ); the order's line has none.
        if (c.hasCost) {
            EXPECT_DOUBLE_EQ(number(mx, "CBDJ"), 8.0);
        }
        setLine(mx, "SL", 2);
        // 2 × 12 with no tax gives 24.
        EXPECT_NEAR(number(*w->zb(), "JE"), 24.0, 1e-9);
        mx.cancel();
        w->aCancelExecute();
    }
}

TEST_F(SalesWindowTest, MoneyReceivedWithTheDocumentNeedsMethodAndAccountOrClearsThem)
{
    struct Case {
        std::function<std::unique_ptr<TfrmSalesDj>(SalesWindowTest &)> open;
        const char *master;
    };
    const Case cases[] = {
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmSalesDj> {
             return t.open<TfrmSalOunt>(QStringLiteral("A"));
         },
         "XSKDZB"},
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmSalesDj> {
             return t.open<TfrmSalIn>(QStringLiteral("A"));
         },
         "XSTHZB"},
    };
    for (const Case &c : cases) {
        ScriptedMessages messages;
        auto w = c.open(*this);
        SCOPED_TRACE(c.master);
        ClientDataSet &zb = *w->zb();
        ClientDataSet &mx = *w->mx();
        fillHeader(*w);
        EXPECT_EQ(zb.fieldByName(QStringLiteral("KHID")).asInteger(), kCustomer);
        // An unknown customer number returns false and leaves the customer chosen before.
        EXPECT_FALSE(w->takeCustomerByNumber(QStringLiteral("K9999")));
        EXPECT_EQ(zb.fieldByName(QStringLiteral("KHID")).asInteger(), kCustomer);
        // Only sales out has an invoice type; 收据 has rate 0, so the total stays 2 × 12 = 24 on
        // both windows.
        if (zb.findField(QStringLiteral("aFPLX")))
            zb.fieldByName(QStringLiteral("aFPLX")).setAsString(QStringLiteral("收据"));
        setLine(mx, "aBH", QStringLiteral("T951"));
        setLine(mx, "SL", 2);
        const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
        // Reads one column of this case's master row by bill number; before a successful save
        // there is no row.
        const auto stored = [&](const char *column) {
            return QueryValue(QStringLiteral("select %1 from %2 where DJBH = ?")
                                  .arg(QLatin1String(column), QLatin1String(c.master)),
                              {billNo});
        };

        // Received with the document: the method, then the account must be given.
        EXPECT_FALSE(w->control(QStringLiteral("SFKFSID"))->isEnabled());
        zb.fieldByName(QStringLiteral("XSJE")).setValue(24);
        EXPECT_TRUE(w->control(QStringLiteral("SFKFSID"))->isEnabled());
        EXPECT_TRUE(w->control(QStringLiteral("ZHID"))->isEnabled());
        // Save is refused, and the method is checked before the account: first 结算方式不能为空, then,
        // once a method is set, 收款账户不能为空.
        EXPECT_FALSE(save(*w));
        EXPECT_EQ(messages->last().text, QStringLiteral("结算方式不能为空！"));
        zb.fieldByName(QStringLiteral("SFKFSID")).setValue(1);
        EXPECT_FALSE(save(*w));
        EXPECT_EQ(messages->last().text, QStringLiteral("收款账户不能为空！"));
        // Neither refused save wrote a master row.
        EXPECT_EQ(stored("count(*)").toInt(), 0);

        // Nothing received (the amount emptied): method and account chosen before are cleared.
        zb.fieldByName(QStringLiteral("ZHID")).setValue(1);
        // The amount received is emptied after a method and account were chosen; syncState is then
        // called to refresh the controls.
        zb.fieldByName(QStringLiteral("XSJE")).setValue(QVariant());
        w->syncState();
        EXPECT_FALSE(w->control(QStringLiteral("ZHID"))->isEnabled());
        // The save succeeds, and the stored method and account come out 0 although both were set
        // to 1 before.
        ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
        EXPECT_EQ(stored("SFKFSID").toInt(), 0);
        EXPECT_EQ(stored("ZHID").toInt(), 0);
        EXPECT_EQ(stored("KHID").toLongLong(), kCustomer);
        EXPECT_EQ(stored("YWY").toString(), QStringLiteral("周海涛"));
        EXPECT_NEAR(stored("JE").toDouble(), 24.0, 1e-9);
        // A saved document is unaudited (uFlag 0).
        EXPECT_EQ(stored("uFlag").toInt(), 0);
    }
}

// Neither return window offers the return type: a return is saved without one (type 0).
TEST_F(SalesWindowTest, ReturnsOfBothSidesSaveWithoutAReturnType)
{
    struct Case {
        std::function<std::unique_ptr<zq::documents::TfrmTradeDj>(SalesWindowTest &)> open;
        const char *partner, *master;
    };
    const Case cases[] = {
        {[](SalesWindowTest &t) -> std::unique_ptr<zq::documents::TfrmTradeDj> {
             return t.open<zq::documents::TfrmPurOut>(QStringLiteral("A"));
         },
         "G001", "CGTHZB"},
        {[](SalesWindowTest &t) -> std::unique_ptr<zq::documents::TfrmTradeDj> {
             return t.open<TfrmSalIn>(QStringLiteral("A"));
         },
         "K009", "XSTHZB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.master);
        ScriptedMessages messages;
        auto w = c.open(*this);
        ClientDataSet &zb = *w->zb();
        // takePartnerByNumber serves both sides: supplier G001 on the purchase return, customer
        // K009 on the sales return.
        ASSERT_TRUE(w->takePartnerByNumber(QLatin1String(c.partner)));
        zb.fieldByName(QStringLiteral("YWY")).setAsString(QStringLiteral("韩雪"));
        zb.fieldByName(QStringLiteral("CKID")).setValue(1);
        setLine(*w->mx(), "aBH", QStringLiteral("T951"));
        setLine(*w->mx(), "SL", 1);
        ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
        // Neither window offers a return type, so THLX is stored as 0.
        EXPECT_EQ(
            QueryValue(QStringLiteral("select THLX from %1 where DJBH = ?").arg(QLatin1String(c.master)),
                       {zb.fieldByName(QStringLiteral("DJBH")).asString()})
                .toInt(),
            0);
    }
}

TEST_F(SalesWindowTest, OrderTrackingQuantitiesAndProgress)
{
    // Per order line: ordered, and the quantities of the deliveries naming it.
    struct Case {
        // Each entry pairs an order line's quantity with the quantities of the delivery lines
        // naming it.
        const char *name;
        QList<std::pair<double, QList<double>>> lines;
        bool stopped;
        TfrmXsdd::Progress expected;
        const char *text;
    };
    // Completed when every line is delivered to at least its quantity: 2 + 3 ≥ 5 and 3 ≥ 3
    // complete; 5/5 with 2/3 does not. A set stop flag gives Stopped; None shows no text.
    const Case cases[] = {
        {"part delivered", {{10, {4}}}, false, TfrmXsdd::Progress::None, ""},
        {"over-delivered", {{10, {12}}}, false, TfrmXsdd::Progress::Completed, "执行完毕"},
        {"delivered twice", {{5, {2, 3}}, {3, {3}}}, false, TfrmXsdd::Progress::Completed, "执行完毕"},
        {"one line short", {{5, {5}}, {3, {2}}}, false, TfrmXsdd::Progress::None, ""},
        {"stopped", {{5, {1}}}, true, TfrmXsdd::Progress::Stopped, "中止执行"},
        {"nothing delivered", {{3, {}}}, false, TfrmXsdd::Progress::None, ""},
    };
    // serial gives each case its own bill numbers: case 1 yields "XD2097010001" and
    // "XS2097010001".
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++serial;
        const QString orderNo = QStringLiteral("XD20970100%1").arg(serial, 2, 10, QLatin1Char('0'));
        QList<Line> orderLines;
        QList<Line> delivered;
        int hh = 0;
        // Order line numbers hh run from 1 in the order given.
        for (const auto &[ordered, deliveries] : c.lines) {
            ++hh;
            orderLines << Line{hh, 9051, ordered, 12};
            for (double q : deliveries)
                delivered << Line{int(delivered.size()) + 1, 9051, q, 12, orderNo, hh};
        }
        // The order is audited (uFlag 1) and carries the case's stop flag.
        insertDocument("XSDDZB", "XSDD", orderNo, 1, orderLines, c.stopped);
        // The delivery is inserted unaudited (uFlag 0), yet the expectations count its quantities,
        // so tracking includes unaudited deliveries.
        if (!delivered.isEmpty())
            insertDocument("XSKDZB", "XSKD",
                           QStringLiteral("XS20970100%1").arg(serial, 2, 10, QLatin1Char('0')), 0, delivered);

        ScriptedMessages messages;
        auto w = open<TfrmXsdd>(QStringLiteral("M"), orderNo);
        EXPECT_EQ(w->orderProgress(), c.expected);
        ASSERT_NE(w->progressLabel(), nullptr);
        // The progress label is visible only when the progress is not None.
        EXPECT_EQ(w->progressLabel()->isVisibleTo(w.get()), c.expected != TfrmXsdd::Progress::None);
        if (c.expected != TfrmXsdd::Progress::None) {
            EXPECT_EQ(w->progressLabel()->text(), QString::fromUtf8(c.text));
        }
        ClientDataSet &mx = *w->mx();
        ASSERT_EQ(mx.recordCount(), c.lines.size());
        for (int row = 0; row < mx.recordCount(); ++row) {
            mx.setCurrentRow(row);
            double sum = 0;
            for (double q : c.lines[row].second)
                sum += q;
            // aYTSL is the delivered sum and aMTSL the rest, floored at 0: ordered 10 with 12
            // delivered gives 0, not −2.
            EXPECT_DOUBLE_EQ(number(mx, "aYTSL"), sum);
            EXPECT_DOUBLE_EQ(number(mx, "aMTSL"), std::max(0.0, c.lines[row].first - sum));
        }
    }
}

// A delivery takes the open line of an audited order (customer first), keeps the order's
// price, names the order, posts on audit (stock may go negative), and the order then shows it
// delivered; the order's "提货过程" lists the delivery.
TEST_F(SalesWindowTest, DeliveryFromAnOrderPostsAndIsTracked)
{
    zq::session::TGlobal global;
    // Set to 1 so that the one audit triggered below is the final audit that posts to the ledger.
    zq::session::SystemRights().fAuditNum = 1;
    const QString orderNo = QStringLiteral("XD2096010001");
    // Audited order: 10 × T951 at 11.5 and 4 × T952 at 3.
    insertDocument("XSDDZB", "XSDD", orderNo, 1, {{1, 9051, 10, 11.5}, {2, 9052, 4, 3}});
    // Stock is the signed sum Flag × SL of T951 in warehouse 1; out rows carry Flag −1.
    const auto stock = [] {
        return QueryValue(
                   QStringLiteral("select sum(Flag * SL) from Inv_Itemlist where HPID = 9051 and CKID = 1"))
            .toDouble();
    };
    const double stockBefore = stock();

    ScriptedMessages messages;
    auto w = open<TfrmSalOunt>(QStringLiteral("A"));
    ClientDataSet &zb = *w->zb();
    ClientDataSet &mx = *w->mx();
    // Without a customer, reference is refused with the reminder 请先录入客户资料 under the title 提醒你.
    EXPECT_FALSE(zq::dataset::runAbortable([&] { w->aReferExecute(); }));
    EXPECT_EQ(messages->last().text, QStringLiteral("请先录入客户资料。"));
    EXPECT_EQ(messages->last().title, QStringLiteral("提醒你"));

    fillHeader(*w);
    zb.fieldByName(QStringLiteral("aFPLX")).setAsString(QStringLiteral("增值税发票"));
    QString caption;
    // The handler sets the date range to yesterday–today so today's order is listed, ticks the row
    // with this order number and confirms.
    whenModal<zq::documents::ReferBaseView>([&](zq::documents::ReferBaseView *view) {
        caption = view->windowTitle();
        view->findChild<QDateEdit *>(QStringLiteral("dtpRqa"))->setDate(QDate::currentDate().addDays(-1));
        view->findChild<QDateEdit *>(QStringLiteral("dtpRqb"))->setDate(QDate::currentDate());
        view->refresh();
        ClientDataSet &documents = view->part().documents();
        for (int row = 0; row < documents.recordCount(); ++row) {
            documents.setCurrentRow(row);
            if (documents.fieldByName(QStringLiteral("DJBH")).asString() == orderNo)
                view->toggleDocument(row);
        }
        view->confirm();
    });
    ASSERT_TRUE(zq::dataset::runAbortable([&] { w->aReferExecute(); }))
        << messages->shownTexts().join(u'|').toStdString();
    EXPECT_EQ(caption, QStringLiteral("引用销售订单"));
    // The two open lines with the order's prices, number and line; the first delivered in part.
    int taken = 0;
    for (int row = 0; row < mx.recordCount(); ++row) {
        mx.setCurrentRow(row);
        if (mx.fieldByName(QStringLiteral("aBH")).asString().isEmpty())
            continue;
        ++taken;
        EXPECT_EQ(mx.fieldByName(QStringLiteral("SRCNO")).asString(), orderNo);
        const int seq = int(mx.fieldByName(QStringLiteral("SRCSEQ")).asInteger());
        // SRCSEQ 1 keeps the order's 11.5 and SRCSEQ 2 keeps 3, not the items' sales prices; both
        // get the rate 17 of the header's VAT invoice.
        EXPECT_DOUBLE_EQ(number(mx, "DJ"), seq == 1 ? 11.5 : 3.0);
        EXPECT_DOUBLE_EQ(number(mx, "NSL"), 17.0);
        // The first line is cut to 4 of the ordered 10; the second keeps all 4.
        if (seq == 1)
            setLine(mx, "SL", 4);
    }
    ASSERT_EQ(taken, 2);
    ASSERT_TRUE(save(*w)) << messages->shownTexts().join(u'|').toStdString();
    const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
    // (4 × 11.5 + 4 × 3) × 1.17 = 58 × 1.17 = 67.86.
    EXPECT_NEAR(QueryValue(QStringLiteral("select JE from XSKDZB where DJBH = ?"), {billNo}).toDouble(),
                (4 * 11.5 + 4 * 3) * 1.17, 1e-9);
    // Every line names the order by its ID too.
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from XSKD where DJBH = ? and DDID = ?"),
                         {billNo, orderNo.mid(2).toLongLong()})
                  .toInt(),
              2);

    // Answers Yes to the audit's confirmation before the action is triggered.
    messages->script({QMessageBox::Yes});
    w->action(QStringLiteral("aAudit"))->trigger();
    EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("已审核"));
    // One ledger row per line, both out (Flag −1), with BillType 'XS', the customer and warehouse
    // 1.
    EXPECT_EQ(
        QueryValue(QStringLiteral("select count(*) from Inv_Itemlist where DJBH = ? and BillType = 'XS' and "
                                  "Flag = -1 and CustVendID = ? and CKID = 1"),
                   {billNo, kCustomer})
            .toInt(),
        2);
    // No stock check: the ledger may go below zero.
    EXPECT_DOUBLE_EQ(stock(), stockBefore - 4);

    // The delivery is hidden before the order window opens.
    w->hide();
    auto order = open<TfrmXsdd>(QStringLiteral("V"), orderNo);
    ClientDataSet &lines = *order->mx();
    ASSERT_EQ(lines.recordCount(), 2);
    lines.first();
    // The first order line shows 4 delivered and 10 − 4 = 6 remaining. The second is fully
    // delivered, but the first keeps the order at None.
    EXPECT_DOUBLE_EQ(number(lines, "aYTSL"), 4.0);
    EXPECT_DOUBLE_EQ(number(lines, "aMTSL"), 6.0);
    EXPECT_EQ(order->orderProgress(), TfrmXsdd::Progress::None);

    // The delivery history of the order, keyed by its ID and number, has one row per delivery
    // line; the first row is the T951 line, JE 4 × 11.5 × 1.17 = 53.82.
    TfrmPaymentHistory history(DocumentHistory::Deliveries, orderNo.mid(2).toLongLong(), orderNo);
    EXPECT_EQ(history.windowTitle(), QStringLiteral("提货过程"));
    ClientDataSet &ds = history.dataSet();
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DJBH")).asString(), billNo);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("aBH")).asString(), QStringLiteral("T951"));
    EXPECT_DOUBLE_EQ(number(ds, "SL"), 4.0);
    EXPECT_NEAR(number(ds, "JE"), 4 * 11.5 * 1.17, 1e-9);
}

// The final audit posts a delivery out and a return in, with the customer, salesman and
// warehouse; an order is never posted; un-auditing takes the rows away again.
TEST_F(SalesWindowTest, AuditPostsDeliveriesOutReturnsInAndOrdersNothing)
{
    zq::session::TGlobal global;
    zq::session::SystemRights().fAuditNum = 1;
    struct Case {
        std::function<std::unique_ptr<TfrmSalesDj>(SalesWindowTest &, const QString &)> open;
        const char *master, *lines, *billNo;
        // rows is the expected ledger row count and flag its direction: −1 for the delivery, +1
        // for the return, and no rows for the order.
        int rows, flag;
    };
    const Case cases[] = {
        {[](SalesWindowTest &t, const QString &no) -> std::unique_ptr<TfrmSalesDj> {
             return t.open<TfrmSalOunt>(QStringLiteral("M"), no);
         },
         "XSKDZB", "XSKD", "XS2092010001", 2, -1},
        {[](SalesWindowTest &t, const QString &no) -> std::unique_ptr<TfrmSalesDj> {
             return t.open<TfrmSalIn>(QStringLiteral("M"), no);
         },
         "XSTHZB", "XSTH", "XT2092010001", 2, 1},
        {[](SalesWindowTest &t, const QString &no) -> std::unique_ptr<TfrmSalesDj> {
             return t.open<TfrmXsdd>(QStringLiteral("M"), no);
         },
         "XSDDZB", "XSDD", "XD2092010001", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.master);
        const QString billNo = QLatin1String(c.billNo);
        // Unaudited, with two lines: 3 × T951 and 5 × T952.
        insertDocument(c.master, c.lines, billNo, 0, {{1, 9051, 3, 12}, {2, 9052, 5, 3}});
        // Counts this bill's ledger rows, with an optional extra clause appended to the WHERE.
        const auto ledger = [&](const QString &where) {
            return QueryValue(QStringLiteral("select count(*) from Inv_Itemlist where DJBH = ?") + where,
                              {billNo})
                .toInt();
        };
        ScriptedMessages messages;
        auto w = c.open(*this, billNo);
        ASSERT_EQ(w->zb()->fieldByName(QStringLiteral("DJBH")).asString(), billNo);
        // Audit must be enabled on the loaded document; the line count is printed if it is not.
        ASSERT_TRUE(w->action(QStringLiteral("aAudit"))->isEnabled()) << w->mx()->recordCount();
        messages->script({QMessageBox::Yes});
        w->action(QStringLiteral("aAudit"))->trigger();
        // After the audit, the stored uFlag is 1 for all three kinds, including the order that
        // posts nothing.
        EXPECT_EQ(
            QueryValue(QStringLiteral("select uFlag from %1 where DJBH = ?").arg(QLatin1String(c.master)),
                       {billNo})
                .toInt(),
            1);
        EXPECT_EQ(ledger({}), c.rows);
        // BillType is the bill number's first two letters (XS, XT, XD); the employee is the YWY
        // literal insertDocument wrote.
        EXPECT_EQ(
            ledger(QStringLiteral(" and Flag = %1 and BillType = '%2' and CustVendID = %3 and CKID = 1 and "
                                  "Employee = '韩雪'")
                       .arg(c.flag)
                       .arg(billNo.left(2))
                       .arg(kCustomer)),
            c.rows);
        // Un-audit is confirmed the same way; it must remove every row and return the status to
        // 草稿.
        messages->script({QMessageBox::Yes});
        w->action(QStringLiteral("aUnAudit"))->trigger();
        EXPECT_EQ(ledger({}), 0);
        EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("草稿"))
            << messages->shownTexts().join(u'|').toStdString();
    }
}

TEST_F(SalesWindowTest, UnknownItemNumberOpensThePickerInEveryWindow)
{
    struct Case {
        std::function<std::unique_ptr<TfrmSalesDj>(SalesWindowTest &)> open;
    };
    const Case cases[] = {
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmSalesDj> {
            return t.open<TfrmSalOunt>(QStringLiteral("A"));
        }},
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmSalesDj> {
            return t.open<TfrmSalIn>(QStringLiteral("A"));
        }},
        {[](SalesWindowTest &t) -> std::unique_ptr<TfrmSalesDj> {
            return t.open<TfrmXsdd>(QStringLiteral("A"));
        }},
    };
    for (const Case &c : cases) {
        ScriptedMessages messages;
        auto w = c.open(*this);
        SCOPED_TRACE(w->Caption.toStdString());
        QString searched;
        // The picker is caught as it opens; its search text must equal the unknown number typed,
        // and it is rejected without a choice.
        whenModal<zq::documents::ComHelpView>([&](zq::documents::ComHelpView *view) {
            searched = view->part().FSearchText;
            view->reject();
        });
        setLine(*w->mx(), "aBH", QStringLiteral("无此货品"));
        EXPECT_EQ(searched, QStringLiteral("无此货品"));
        // After the rejected picker, the line has no item (HPID 0).
        EXPECT_EQ(w->mx()->fieldByName(QStringLiteral("HPID")).asInteger(), 0);
        w->mx()->cancel();
        w->aCancelExecute();
    }
}

TEST_F(SalesWindowTest, ReturnRefersAuditedDeliveries)
{
    zq::session::TGlobal global;
    ScriptedMessages messages;
    auto w = open<TfrmSalIn>(QStringLiteral("A"));
    QString source, lines, target;
    bool targetIsLines = false;
    // The handler records the tables the reference view was set up with, then rejects it.
    whenModal<zq::documents::ReferBaseView>([&](zq::documents::ReferBaseView *view) {
        source = view->part().FSourceMasterTable;
        lines = view->part().FSourceLineTable;
        target = view->part().FTargetLineTable;
        targetIsLines = view->part().FTargetDataSet == w->mx();
        view->reject();
    });
    // No customer is set, yet the return's reference opens without the reminder the sales out
    // shows, and the call succeeds even though the view was rejected.
    EXPECT_TRUE(zq::dataset::runAbortable([&] { w->aReferExecute(); }));
    EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    EXPECT_EQ(source, QStringLiteral("XSKDZB"));
    EXPECT_EQ(lines, QStringLiteral("XSKD"));
    // A return refers sales out documents (XSKDZB/XSKD) and fills its own lines XSTH, the window's
    // line data set.
    EXPECT_EQ(target, QStringLiteral("XSTH"));
    EXPECT_TRUE(targetIsLines);
}

// "收款过程" lists the receipts whose lines settled this delivery (by its ID and number, with
// an amount); "客户资料" shows the card of the document's customer.
TEST_F(SalesWindowTest, ReceiptHistoryAndCustomerCard)
{
    const QString deliveryNo = QStringLiteral("XS2095010001");
    const qint64 deliveryId = deliveryNo.mid(2).toLongLong();
    // JE is set to 117 afterwards, because insertDocument always writes JE 0.
    insertDocument("XSKDZB", "XSKD", deliveryNo, 1, {{1, 9051, 10, 10}});
    ASSERT_TRUE(RunSql(QStringLiteral("update XSKDZB set JE = 117 where DJBH = ?"), {deliveryNo}));
    // Two receipts put 50 and 67 on it; a third names it with nothing settled; a return with the
    // same ID is settled by a fourth.
    struct Receipt {
        const char *no;
        double total, settled;
        QString settledNo;
    };
    // Receipts 1 and 2 settle 50 + 67 = 117 on the delivery; receipt 3 names it with 0 settled;
    // receipt 4 names the return number that shares the delivery's ID.
    const Receipt receipts[] = {{"XS2095020001", 80, 50, deliveryNo},
                                {"XS2095020002", 67, 67, deliveryNo},
                                {"XS2095020003", 10, 0, deliveryNo},
                                {"XS2095020004", 5, 5, QStringLiteral("XT2095010001")}};
    for (const Receipt &r : receipts) {
        const QString no = QLatin1String(r.no);
        // Audited receipt headers for the same customer, each with ID taken from its bill number.
        ASSERT_TRUE(RunSql(QStringLiteral("insert into XSSKZB (ID, DJBH, RQ, JE, uFlag, KHID, SFKFSID, ZHID) "
                                          "values (?, ?, ?, ?, 1, ?, 1, 1)"),
                           {no.mid(2).toLongLong(), no, QDate::currentDate(), r.total, kCustomer}));
        // Each receipt has one line: SRCBillNo is the settled bill number, DDID the delivery ID
        // and FKJE the settled amount.
        ASSERT_TRUE(
            RunSql(QStringLiteral("insert into XSSK (ZBID, HH, RQ, DJBH, SRCBillNo, DDID, JE, YSJE, FKJE) "
                                  "values (?, 1, ?, ?, ?, ?, 117, 0, ?)"),
                   {no.mid(2).toLongLong(), QDate::currentDate(), no, r.settledNo, deliveryId, r.settled}));
    }
    ScriptedMessages messages;
    auto w = open<TfrmSalOunt>(QStringLiteral("M"), deliveryNo);
    ASSERT_EQ(w->zb()->fieldByName(QStringLiteral("DJBH")).asString(), deliveryNo);
    int rows = -1;
    double settled = 0;
    QString title;
    whenModal<TfrmPaymentHistory>([&](TfrmPaymentHistory *h) {
        title = h->windowTitle();
        rows = h->dataSet().recordCount();
        // BCJE is summed over the listed rows; only receipts 1 and 2 appear, giving 117, so both
        // the ID and the number must match and an amount must be settled.
        for (int row = 0; row < rows; ++row) {
            h->dataSet().setCurrentRow(row);
            settled += h->dataSet().fieldByName(QStringLiteral("BCJE")).asFloat();
        }
        h->accept();
    });
    w->findChild<QAction *>(QStringLiteral("aHistory"))->trigger();
    EXPECT_EQ(title, QStringLiteral("收款过程"));
    EXPECT_EQ(rows, 2);
    EXPECT_DOUBLE_EQ(settled, 117.0);

    // The customer's full name QC is what the card must show; an empty name would make the check
    // meaningless.
    const QString fullName =
        QueryValue(QStringLiteral("select QC from KH where ID = ?"), {kCustomer}).toString();
    ASSERT_FALSE(fullName.isEmpty());
    QString shown;
    whenModal<zq::masterdata::TfrmKhXx>([&](zq::masterdata::TfrmKhXx *card) {
        shown = card->text(QStringLiteral("QC"));
        card->accept();
    });
    w->findChild<QAction *>(QStringLiteral("aCustomer"))->trigger();
    EXPECT_EQ(shown, fullName);
    EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
}

// Fixture for the screenshot test, with the document rules held for the fixture's lifetime like
// SalesWindowTest.
class SalesWindowLookTest : public LookSessionTest
{
protected:
    DocumentRulesInstalled m_rules;
};

TEST_F(SalesWindowLookTest, SalesOutWithLinesAndOrderWithItsProgress)
{
    // Called here because this fixture's SetUp does not create the test items.
    ensureTestItems();
    ScriptedMessages messages;
    // A delivery of three lines, saved and shown again.
    QString billNo;
    {
        // The window is built directly and given a request with mode "A", then shown so its
        // widgets exist.
        TfrmSalOunt w;
        DocumentWindowRequest request;
        request.openMode = QStringLiteral("A");
        w.applyRequest(request);
        w.show();
        QApplication::processEvents();
        ClientDataSet &zb = *w.zb();
        ClientDataSet &mx = *w.mx();
        ASSERT_TRUE(w.takeCustomerByNumber(QStringLiteral("K009")));
        zb.fieldByName(QStringLiteral("YWY")).setAsString(QStringLiteral("韩雪"));
        zb.fieldByName(QStringLiteral("CKID")).setValue(1);
        zb.fieldByName(QStringLiteral("aFPLX")).setAsString(QStringLiteral("增值税发票"));
        zb.fieldByName(QStringLiteral("PH")).setAsString(QStringLiteral("No.00012345"));
        zb.fieldByName(QStringLiteral("XSJE")).setValue(100);
        zb.fieldByName(QStringLiteral("SFKFSID")).setValue(1);
        zb.fieldByName(QStringLiteral("ZHID")).setValue(1);
        const struct {
            const char *item;
            double quantity;
        } lines[] = {{"T951", 5}, {"T952", 120}, {"T951", 2}};
        bool first = true;
        for (const auto &l : lines) {
            // After opening, the window already holds one line, so only the later lines are
            // appended; edit() covers a line not in edit state.
            if (!first)
                mx.append();
            first = false;
            if (!mx.isEditing())
                mx.edit();
            mx.fieldByName(QStringLiteral("aBH")).setAsString(QLatin1String(l.item));
            mx.fieldByName(QStringLiteral("SL")).setValue(l.quantity);
            mx.post();
        }
        ASSERT_TRUE(zq::dataset::runAbortable([&] { w.aSaveExecute(); }))
            << messages->shownTexts().join(u'|').toStdString();
        billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
    }
    // Reopens the data module's master set on just this bill, before the second window opens on it
    // in mode "M".
    ClientDataSet *zb = m_data->dataSet(QStringLiteral("Xskdzb"));
    zb->close();
    zb->setCommandText(zq::documents::masterListSql(*zq::schema::findDocumentKind(QStringLiteral("XSKD"))) +
                       QStringLiteral(" where Z.DJBH = ?"));
    zb->setParams({billNo});
    zb->open();
    TfrmSalOunt w;
    DocumentWindowRequest request;
    request.openMode = QStringLiteral("M");
    w.applyRequest(request);
    w.show();
    QApplication::processEvents();
    // All three saved lines come back, and the unaudited document shows 草稿.
    ASSERT_EQ(w.mx()->recordCount(), 3);
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("草稿"));
    EXPECT_EQ(w.zb()->fieldByName(QStringLiteral("aKHMC")).asString(),
              QueryValue(QStringLiteral("select MC from KH where ID = ?"), {kCustomer}).toString());
    // The account control is enabled because the saved amount received of 100 came back with the
    // document.
    EXPECT_TRUE(w.control(QStringLiteral("ZHID"))->isEnabled());
    ASSERT_TRUE(w.grab().save(shotPath(QStringLiteral("sales-out.png"))));

    // The order of the delivered lines and its history.
    const QString orderNo = QStringLiteral("XD2094010001");
    const qint64 orderId = orderNo.mid(2).toLongLong();
    // An audited order (ZT 0), delivery place set, delivery date a week ahead, with one line of 5
    // × T951 at 12.
    ASSERT_TRUE(RunSql(
        QStringLiteral("insert into XSDDZB (ID, DJBH, RQ, JE, uFlag, KHID, YWY, ZT, JHDD, JHRQ) values "
                       "(?, ?, ?, 0, 1, ?, '韩雪', 0, '上海市浦东新区', ?)"),
        {orderId, orderNo, QDate::currentDate(), kCustomer, QDate::currentDate().addDays(7)}));
    ASSERT_TRUE(RunSql(QStringLiteral("insert into XSDD (ZBID, HH, RQ, HPID, SL, DJ, DJBH, NSL) values "
                                      "(?, 1, ?, 9051, 5, 12, ?, 17)"),
                       {orderId, QDate::currentDate(), orderNo}));
    ASSERT_TRUE(RunSql(QStringLiteral("update XSKD set SRCNO = ?, SRCSEQ = 1 where DJBH = ? and HH = 1"),
                       {orderNo, billNo}));
    w.hide();
    ClientDataSet *orders = m_data->dataSet(QStringLiteral("Xsddzb"));
    orders->close();
    orders->setCommandText(
        zq::documents::masterListSql(*zq::schema::findDocumentKind(QStringLiteral("XSDD"))) +
        QStringLiteral(" where Z.DJBH = ?"));
    orders->setParams({orderNo});
    orders->open();
    TfrmXsdd order;
    order.applyRequest(request);
    order.show();
    QApplication::processEvents();
    // The single line has 5 of 5 delivered, so the order shows Completed.
    EXPECT_EQ(order.orderProgress(), TfrmXsdd::Progress::Completed);
    ASSERT_TRUE(order.grab().save(shotPath(QStringLiteral("sales-order.png"))));
    TfrmPaymentHistory history(DocumentHistory::Deliveries, orderId, orderNo);
    history.show();
    QApplication::processEvents();
    // One delivery line names the order, and the grid footer reads 合计.
    EXPECT_EQ(history.dataSet().recordCount(), 1);
    EXPECT_EQ(history.grid()->footerText(0), QStringLiteral("合计"));
    ASSERT_TRUE(history.grab().save(shotPath(QStringLiteral("sales-order-deliveries.png"))));

    // A receipt settled part of the delivery.
    const qint64 deliveryId = billNo.mid(2).toLongLong();
    // An audited receipt of 300 against the delivery of about 566.28, settling part of it.
    ASSERT_TRUE(
        RunSql(QStringLiteral("insert into XSSKZB (ID, DJBH, RQ, JE, uFlag, KHID, SFKFSID, ZHID) values "
                              "(2094020001, 'XS2094020001', ?, 300, 1, ?, 1, 1)"),
               {QDate::currentDate(), kCustomer}));
    ASSERT_TRUE(
        RunSql(QStringLiteral("insert into XSSK (ZBID, HH, RQ, DJBH, SRCBillNo, DDID, JE, YSJE, FKJE) values "
                              "(2094020001, 1, ?, 'XS2094020001', ?, ?, 566.28, 0, 300)"),
               {QDate::currentDate(), billNo, deliveryId}));
    // The receipt history is keyed by the delivery's ID and its number, and lists the one receipt
    // line.
    TfrmPaymentHistory receipts(DocumentHistory::Receipts, deliveryId, billNo);
    receipts.show();
    QApplication::processEvents();
    EXPECT_EQ(receipts.dataSet().recordCount(), 1);
    EXPECT_EQ(receipts.windowTitle(), QStringLiteral("收款过程"));
    ASSERT_TRUE(receipts.grab().save(shotPath(QStringLiteral("sales-out-receipts.png"))));
}
