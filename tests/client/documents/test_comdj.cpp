// The document window base over the real server and real widgets offscreen: a small
// purchase-receipt window defined here (settings, header fields, a running total, the item
// lookup) drives new, line entry, totals, validation, save, cancel, delete, copy, navigation and
// view mode.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/documents/amountcell.h"
#include "client/documents/comdjpart.h"
#include "client/documents/documentrules.h"
#include "client/documents/documenttestsupport.h"
#include "client/documents/frmcomdj.h"
#include "client/documents/frmcomhelp.h"
#include "client/documents/frmselectprice.h"
#include "client/documents/itemquickentry.h"
#include "client/masterdata/gridcolumns.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetrules.h"
#include "platform/office/xlsxreader.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridexport.h"
#include "platform/widgets/messageservice.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::documents::ComDjPart;
using zq::documents::HeaderField;
using zq::documents::TfrmComDj;
using zq::masterdata::EditorKind;
using zq::masterdata::gridColumn;
using zq::session::QueryValue;
using zq::widgets::ScriptedMessages;

namespace
{

// Dereferences the lookup result directly; the "CGSH" kind has to be registered or this
// dereferences null.
const zq::schema::DocumentKind &receiptKind()
{
    return *zq::schema::findDocumentKind(QStringLiteral("CGSH"));
}

// A purchase receipt as a concrete window would be: settings, header fields, columns, the item
// lookup on aBH and the master amount kept by the running total.
class ReceiptWindow : public TfrmComDj
{
public:
    // Fills the base window's settings the way a concrete receipt window does. The kind passed to
    // the base decides the tables.
    explicit ReceiptWindow(QWidget *parent = nullptr) : TfrmComDj(receiptKind(), parent)
    {
        FormName = QStringLiteral("frmPurIn");
        strZbRequiredFields = QStringLiteral("DJBH; RQ;gysid;CKID");
        strMxRequiredFields = QStringLiteral("aBH");
        // The header's ID, RQ, CKID and DJBH are copied into every line. The save test checks CKID
        // on the second line against the header.
        strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
        ItemFilterScope = zq::documents::ItemScope::All;
        ReferVisible = true;
        // Supplier and warehouse are lookups that store ID and show MC from the Gys and Ck
        // datasets. YWY and PH are plain text, and BZ spans the header's width.
        HeaderFields = {
            {.fieldName = QStringLiteral("GYSID"),
             .label = QStringLiteral("供应商"),
             .kind = EditorKind::Lookup,
             .lookupDataSet = QStringLiteral("Gys"),
             .lookupKey = QStringLiteral("ID"),
             .lookupDisplay = QStringLiteral("MC")},
            {.fieldName = QStringLiteral("CKID"),
             .label = QStringLiteral("进货仓"),
             .kind = EditorKind::Lookup,
             .lookupDataSet = QStringLiteral("Ck"),
             .lookupKey = QStringLiteral("ID"),
             .lookupDisplay = QStringLiteral("MC")},
            {.fieldName = QStringLiteral("YWY"), .label = QStringLiteral("业务员")},
            {.fieldName = QStringLiteral("PH"), .label = QStringLiteral("发票号码")},
            {.fieldName = QStringLiteral("BZ"), .label = QStringLiteral("备注"), .wide = true},
        };
        // Each entry gives a field, a title and a width; cJE is the amount column.
        Columns = {gridColumn("HH", "行号", 40),       gridColumn("aBH", "货品编号", 110),
                   gridColumn("aPM", "货品名称", 150), gridColumn("aGG", "规格", 100),
                   gridColumn("aDW", "单位", 40),      gridColumn("SL", "数量", 70),
                   gridColumn("DJ", "单价", 80),       gridColumn("NSL", "税率", 50),
                   gridColumn("cJE", "金额", 130)};
    }

    // The base FormShow runs first so the datasets exist before the line fields are configured.
    void FormShow() override
    {
        TfrmComDj::FormShow();
        // The three-decimal format is also the rounding the save applies: 1.23456 is kept as
        // 1.235.
        mx()->fieldByName(QStringLiteral("DJ")).setDisplayFormat(QStringLiteral("#,0.###"));
        // Each change of aBH runs the item lookup on price "JJ". m_looking stops a change of aBH
        // made during the lookup from starting another lookup.
        mx()->fieldByName(QStringLiteral("aBH")).onChange = [this](Field &) {
            if (!m_looking) {
                m_looking = true;
                LookupLineItem(QStringLiteral("JJ"));
                m_looking = false;
            }
        };
    }
    // After the base defaults, a new document gets the lowest supplier and warehouse IDs and a
    // fixed salesman, so the required header fields are filled from the start.
    void ZbOnNewRecord(ClientDataSet &ds) override
    {
        TfrmComDj::ZbOnNewRecord(ds);
        ds.fieldByName(QStringLiteral("GYSID"))
            .setValue(QueryValue(QStringLiteral("select min(ID) from GYS")));
        ds.fieldByName(QStringLiteral("CKID")).setValue(QueryValue(QStringLiteral("select min(ID) from CK")));
        ds.fieldByName(QStringLiteral("YWY")).setAsString(QStringLiteral("张明"));
    }
    // Counts each call for the test, then lets AdjustMasterTotal keep the header JE as the sum of
    // line amounts over SL, DJ and NSL. For example, 3 × 5 at a rate of 10 gives 16.5, which is
    // the 36.5 − 20 seen in the first test.
    void TotalField(const QString &kind, const QString &field) override
    {
        ++totals;
        AdjustMasterTotal(kind, field, QStringLiteral("JE"),
                          {QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("NSL")},
                          [](const LineValue &v) {
                              return zq::documents::taxedLineAmount(
                                  v(QStringLiteral("SL")), v(QStringLiteral("DJ")), v(QStringLiteral("NSL")));
                          });
    }

    // Read by the first test to prove that the running total went through this override.
    int totals = 0;

private:
    bool m_looking = false;
};

// Fixture on the system session. The helpers create and position saved receipts, so the tests work
// against real stored documents.
class ComDjTest : public SysSessionTest
{
protected:
    void SetUp() override
    {
        SysSessionTest::SetUp();
        // The first three item numbers; tests that need them assert the count, because fewer items
        // give a shorter list.
        m_items = itemNumbers(3);
    }

    // Reads BH from HP in order into a temporary dataset and stops at count or at the end of the
    // rows, whichever comes first. The dataset is closed again before returning.
    static QStringList itemNumbers(int count)
    {
        ClientDataSet &tmp = zq::session::AcquireTempDataSet();
        tmp.setCommandText(QStringLiteral("select BH from HP order by BH"));
        tmp.setParams({});
        tmp.open();
        QStringList numbers;
        for (int row = 0; row < tmp.recordCount() && numbers.size() < count; ++row)
            numbers << tmp.valueAt(row, 0).toString();
        tmp.close();
        return numbers;
    }
    // Shows a window (opened in mode) and runs the event loop until it stands.
    static void open(ReceiptWindow &w, const QString &mode)
    {
        // The mode is set before show(), then events are processed so the window stands in that
        // mode.
        w.FOpenMode = mode;
        w.show();
        QApplication::processEvents();
    }
    static void trigger(TfrmComDj &w, const char *action)
    {
        QAction *a = w.action(QLatin1String(action));
        // A missing action fails the test; ASSERT returns only from this helper, so the caller
        // carries on.
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        QApplication::processEvents();
    }
    // Fills the current line: item number (the lookup fills the rest), quantity, price.
    static void fillLine(TfrmComDj &w, const QString &item, double sl, double dj)
    {
        ClientDataSet &mx = *w.mx();
        if (!mx.isEditing())
            mx.edit();
        mx.fieldByName(QStringLiteral("aBH")).setAsString(item);
        mx.fieldByName(QStringLiteral("SL")).setAsFloat(sl);
        mx.fieldByName(QStringLiteral("DJ")).setAsFloat(dj);
        mx.post();
    }
    static qint64 stored(const QString &sql, const QVariantList &params = {})
    {
        return QueryValue(sql, params).toLongLong();
    }
    // Saves a receipt with `lines` lines through the window; returns its number.
    QString createReceipt(int lines)
    {
        ScriptedMessages messages;
        ReceiptWindow w;
        open(w, QStringLiteral("A"));
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                w.mx()->append();
            fillLine(w, m_items[i % m_items.size()], i + 1, 2.5 * (i + 1));
        }
        w.action(QStringLiteral("aSave"))->trigger();
        const QString billNo = w.zb()->fieldByName(QStringLiteral("DJBH")).asString();
        EXPECT_FALSE(w.FCanSave) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
        w.close();
        return billNo;
    }
    // Positions the shared master dataset on a document, as a register leaves it.
    void position(const QString &billNo)
    {
        ClientDataSet &zb = m_data->ds(QStringLiteral("Cgshzb"));
        zb.close();
        zb.open();
        ASSERT_TRUE(zb.locate(QStringLiteral("DJBH"), billNo)) << billNo.toStdString();
    }

    DocumentRulesInstalled m_rules;
    QStringList m_items;
};

// A new document: number and date, SL defaulting to 1, the running total through insert, edit,
// delete and cancel, the lookup filling the item's columns, and the save of master and lines.
TEST_F(ComDjTest, NewDocumentRunningTotalsAndSave)
{
    ASSERT_GE(m_items.size(), 3);
    ScriptedMessages messages;
    ReceiptWindow w;
    open(w, QStringLiteral("A"));
    ClientDataSet &zb = *w.zb();
    ClientDataSet &mx = *w.mx();
    // A window opened in "A" is inserting a master row, and a first line is already in Insert with
    // SL 1 and HH 1.
    ASSERT_EQ(zb.state(), ClientDataSet::State::Insert);
    const QString billNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
    EXPECT_TRUE(billNo.startsWith(QStringLiteral("CS"))) << billNo.toStdString();
    EXPECT_EQ(zb.fieldByName(QStringLiteral("RQ")).asString(), zq::session::ServerDate());
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("草稿"));
    EXPECT_TRUE(w.action(QStringLiteral("aSave"))->isEnabled());
    // New is disabled while a new document is pending.
    EXPECT_FALSE(w.action(QStringLiteral("aNew"))->isEnabled());
    ASSERT_EQ(mx.state(), ClientDataSet::State::Insert);
    EXPECT_EQ(mx.fieldByName(QStringLiteral("SL")).asFloat(), 1.0);
    EXPECT_EQ(mx.fieldByName(QStringLiteral("HH")).asInteger(), 1);

    // 2 × 10 = 20 becomes the master JE on the post.
    fillLine(w, m_items[0], 2, 10); // 20
    EXPECT_FALSE(mx.fieldByName(QStringLiteral("aPM")).asString().isEmpty());
    EXPECT_GT(mx.fieldByName(QStringLiteral("HPID")).asInteger(), 0);
    EXPECT_DOUBLE_EQ(zb.fieldByName(QStringLiteral("JE")).asFloat(), 20);
    // aInsert adds a line numbered 2; 3 × 5 = 15 brings the total to 35.
    trigger(w, "aInsert");
    EXPECT_EQ(mx.fieldByName(QStringLiteral("HH")).asInteger(), 2);
    fillLine(w, m_items[1], 3, 5); // 15
    EXPECT_DOUBLE_EQ(zb.fieldByName(QStringLiteral("JE")).asFloat(), 35);
    // Edit: the difference; the tax rate takes part in the amount.
    mx.edit();
    // The tax rate 10 turns the second line into 15 × 1.1 = 16.5, so the total is 20 + 16.5 =
    // 36.5.
    mx.fieldByName(QStringLiteral("NSL")).setAsFloat(10);
    mx.post();
    EXPECT_DOUBLE_EQ(zb.fieldByName(QStringLiteral("JE")).asFloat(), 36.5);
    // Cancel of an edit gives the old amount back.
    mx.edit();
    mx.fieldByName(QStringLiteral("SL")).setAsFloat(100);
    // The total follows the unposted edit already: 20 + 100 × 5 × 1.1 = 570.
    EXPECT_DOUBLE_EQ(zb.fieldByName(QStringLiteral("JE")).asFloat(), 20 + 100 * 5 * 1.1);
    mx.cancel();
    EXPECT_DOUBLE_EQ(zb.fieldByName(QStringLiteral("JE")).asFloat(), 36.5);
    // A cancelled new line takes its amount away.
    mx.append();
    mx.fieldByName(QStringLiteral("aBH")).setAsString(m_items[2]);
    mx.fieldByName(QStringLiteral("DJ")).setAsFloat(7);
    // The new line has SL at its default of 1, so price 7 adds 7: 36.5 + 7 = 43.5 before any post.
    EXPECT_DOUBLE_EQ(zb.fieldByName(QStringLiteral("JE")).asFloat(), 43.5);
    mx.cancel();
    EXPECT_DOUBLE_EQ(zb.fieldByName(QStringLiteral("JE")).asFloat(), 36.5);
    // A deleted line takes its amount away.
    mx.append();
    // A posted 1 × 4 line brings the total to 40.5. Deleting it, after the scripted Yes, returns
    // the total to 36.5.
    fillLine(w, m_items[2], 1, 4);
    EXPECT_DOUBLE_EQ(zb.fieldByName(QStringLiteral("JE")).asFloat(), 40.5);
    messages->script({QMessageBox::Yes});
    trigger(w, "aDelete");
    EXPECT_EQ(messages->last().text, QStringLiteral("确定要删除此项资料吗?"));
    EXPECT_EQ(mx.recordCount(), 2);
    EXPECT_DOUBLE_EQ(zb.fieldByName(QStringLiteral("JE")).asFloat(), 36.5);
    EXPECT_GT(w.totals, 0);

    // A save without a "save failed" message leaves nothing to save and switches the window to
    // mode "M".
    trigger(w, "aSave");
    EXPECT_TRUE(messages->shownTexts().filter(QStringLiteral("保存失败")).isEmpty())
        << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(w.FCanSave);
    EXPECT_EQ(w.FOpenMode, QStringLiteral("M"));
    // The stored ID is derived from the bill number, and the saved master row must carry it.
    const qint64 id = zq::session::BillNoToId(billNo);
    EXPECT_EQ(zb.fieldByName(QStringLiteral("ID")).asInteger(), id);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from CGSHZB where ID = ?"), {id}), 1);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from CGSH where ZBID = ? and DJBH = ?"), {id, billNo}),
              2);
    EXPECT_DOUBLE_EQ(QueryValue(QStringLiteral("select JE from CGSHZB where ID = ?"), {id}).toDouble(), 36.5);
    // CKID reached the second line through the header-to-line field copy.
    EXPECT_EQ(stored(QStringLiteral("select CKID from CGSH where ZBID = ? and HH = 2"), {id}),
              zb.fieldByName(QStringLiteral("CKID")).asInteger());
    // After a save: New and Audit are enabled, Un-audit and Save are not.
    EXPECT_TRUE(w.action(QStringLiteral("aNew"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("aAudit"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("aUnAudit"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("aSave"))->isEnabled());
    w.close();
}

// Past 9,999 documents of a kind in a month the number grows a digit and the ID (the number's
// digits) grows to eleven: the window saves such a document like any other.
TEST_F(ComDjTest, TheTenThousandthDocumentOfAMonthSaves)
{
    // The month is the server date's "YYYY-MM" with the dash removed, for example "202603"; the
    // counter key is the kind plus that month.
    const QString month = zq::session::ServerDate().left(7).remove(QLatin1Char('-'));
    const QString key = QStringLiteral("CGSH") + month;
    // The month's counter is replaced so that the next receipt gets the five-digit sequence 10000,
    // as the expected number shows.
    ASSERT_TRUE(zq::session::RunSql(QStringLiteral("delete from MaxBillNo where TableName = ?"), {key}));
    ASSERT_TRUE(zq::session::RunSql(
        QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values (?, 10000)"), {key}));
    const QString billNo = createReceipt(2);
    EXPECT_EQ(billNo, QStringLiteral("CS") + month + QStringLiteral("10000"));
    const qint64 id = zq::session::BillNoToId(billNo);
    // The ID made of the number's digits no longer fits a 32-bit int, yet master and both lines
    // are stored under it.
    EXPECT_GT(id, qint64(std::numeric_limits<qint32>::max()));
    EXPECT_EQ(stored(QStringLiteral("select count(*) from CGSHZB where ID = ? and DJBH = ?"), {id, billNo}),
              1);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from CGSH where ZBID = ?"), {id}), 2);
}

// The save's edge cases: an unfinished new line is dropped (and then nothing is left to save),
// a cleared number is stored as 0, prices are rounded to their display format, and required
// master fields stop the save with the field's label.
TEST_F(ComDjTest, SaveDropsUnfinishedLineRoundsAndChecksRequiredFields)
{
    ASSERT_GE(m_items.size(), 2);
    {
        ScriptedMessages messages;
        ReceiptWindow w;
        open(w, QStringLiteral("A"));
        const qint64 before = stored(QStringLiteral("select count(*) from CGSHZB"));
        // Saving a new document whose only line is the untouched starting line drops that line,
        // reports empty details, stores nothing and keeps FCanSave true.
        trigger(w, "aSave");
        EXPECT_EQ(messages->last().text, QStringLiteral("单据明细为空，不能保存！"));
        EXPECT_EQ(w.mx()->recordCount(), 0);
        EXPECT_EQ(stored(QStringLiteral("select count(*) from CGSHZB")), before);
        EXPECT_TRUE(w.FCanSave);
        // No answers the save question the close asks for the still-pending document.
        messages->script({QMessageBox::No});
        w.close();
    }
    ScriptedMessages messages;
    ReceiptWindow w;
    open(w, QStringLiteral("A"));
    ClientDataSet &zb = *w.zb();
    ClientDataSet &mx = *w.mx();
    // The price 1.23456 is rounded to the three decimals of DJ's display format as soon as the
    // line is posted.
    fillLine(w, m_items[0], 1, 1.23456);
    EXPECT_DOUBLE_EQ(mx.fieldByName(QStringLiteral("DJ")).asFloat(), 1.235);
    mx.edit();
    // The tax rate is cleared and posted; it does not stay null, and it is stored as 0.
    mx.fieldByName(QStringLiteral("NSL")).clear();
    mx.post();
    EXPECT_FALSE(mx.fieldByName(QStringLiteral("NSL")).isNull());
    // A line without its item number is refused with the column's title.
    mx.append();
    mx.fieldByName(QStringLiteral("SL")).setAsFloat(4);
    // Posting a line without its item number throws Abort after the titled message.
    EXPECT_THROW(mx.post(), zq::dataset::Abort);
    EXPECT_EQ(messages->last().text, QStringLiteral("'货品编号'未录入, 请继续录入!"));
    EXPECT_EQ(messages->last().title, QStringLiteral("录入错误"));
    mx.cancel();
    // A required master field.
    zb.fieldByName(QStringLiteral("CKID")).setAsInteger(0);
    trigger(w, "aSave");
    EXPECT_EQ(messages->last().text, QStringLiteral("仓库未录入, 请继续录入!"));
    // A supplier of 0 is refused with its label and moves focus to the supplier's control; the
    // warehouse is restored first so the supplier is the field checked.
    zb.fieldByName(QStringLiteral("GYSID")).setAsInteger(0);
    zb.fieldByName(QStringLiteral("CKID")).setValue(QueryValue(QStringLiteral("select min(ID) from CK")));
    trigger(w, "aSave");
    EXPECT_EQ(messages->last().text, QStringLiteral("'供应商'未录入, 请继续录入!"));
    EXPECT_EQ(w.focusWidget(), w.control(QStringLiteral("GYSID")));
    zb.fieldByName(QStringLiteral("GYSID")).setValue(QueryValue(QStringLiteral("select min(ID) from GYS")));
    // The shown list is cleared so that the emptiness check covers only the final save.
    messages->clearShown();
    trigger(w, "aSave");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    const qint64 id = zb.fieldByName(QStringLiteral("ID")).asInteger();
    // The stored price is the rounded 1.235 and the stored tax rate is 0, not null.
    EXPECT_DOUBLE_EQ(QueryValue(QStringLiteral("select DJ from CGSH where ZBID = ?"), {id}).toDouble(),
                     1.235);
    EXPECT_FALSE(QueryValue(QStringLiteral("select NSL from CGSH where ZBID = ?"), {id}).isNull());
    EXPECT_EQ(QueryValue(QStringLiteral("select NSL from CGSH where ZBID = ?"), {id}).toDouble(), 0);
    w.close();
}

// Lines numbered 1, 3, 4 after a deletion are stored as 1, 2, 3; the master amount is the sum
// of the lines' amounts.
TEST_F(ComDjTest, SaveRenumbersLinesAndTotalsTheMaster)
{
    ASSERT_GE(m_items.size(), 3);
    ScriptedMessages messages;
    ReceiptWindow w;
    open(w, QStringLiteral("A"));
    ClientDataSet &mx = *w.mx();
    // The first line is 1 × 1; the loop appends items 0 to 2 with quantities 2, 3 and 4 at price
    // 10, so HH runs 1 to 4.
    fillLine(w, m_items[0], 1, 1);
    for (int i = 0; i < 3; ++i) {
        mx.append();
        fillLine(w, m_items[i], i + 2, 10);
    }
    // Row 1 (HH 2, quantity 2) is deleted, leaving HH 1, 3 and 4.
    mx.setCurrentRow(1);
    messages->script({QMessageBox::Yes});
    trigger(w, "aDelete");
    ASSERT_EQ(mx.recordCount(), 3);
    QList<qint64> before;
    for (int row = 0; row < 3; ++row)
        before << mx.valueAt(row, mx.fieldByName(QStringLiteral("HH")).index()).toLongLong();
    EXPECT_EQ(before, (QList<qint64>{1, 3, 4}));
    // Spoil the running total: the save puts the sum of the lines into the master.
    w.zb()->fieldByName(QStringLiteral("JE")).setAsFloat(999);
    trigger(w, "aSave");
    const qint64 id = w.zb()->fieldByName(QStringLiteral("ID")).asInteger();
    ClientDataSet &tmp = zq::session::AcquireTempDataSet();
    tmp.setCommandText(QStringLiteral("select HH, SL from CGSH where ZBID = ? order by HH"));
    tmp.setParams({id});
    tmp.open();
    QList<QPair<qint64, double>> lines;
    for (int row = 0; row < tmp.recordCount(); ++row)
        lines << qMakePair(tmp.valueAt(row, 0).toLongLong(), tmp.valueAt(row, 1).toDouble());
    tmp.close();
    // The save renumbers HH to 1, 2, 3 while keeping the quantities 1, 3 and 4.
    EXPECT_EQ(lines, (QList<QPair<qint64, double>>{{1, 1}, {2, 3}, {3, 4}}));
    // 1×1 + 3×10 + 4×10 = 71 replaces the spoiled 999 in the stored master.
    EXPECT_DOUBLE_EQ(QueryValue(QStringLiteral("select JE from CGSHZB where ID = ?"), {id}).toDouble(),
                     1 + 30 + 40);
    w.close();
}

// A document whose master the server refuses is not stored at all (its lines neither), and every
// edit stays pending in the window; corrected, it saves.
TEST_F(ComDjTest, RefusedMasterLeavesNothingAndKeepsTheEdits)
{
    ASSERT_GE(m_items.size(), 2);
    // A stored receipt whose number the new document will copy.
    const QString taken = createReceipt(1);
    const qint64 takenId = zq::session::BillNoToId(taken);
    ScriptedMessages messages;
    ReceiptWindow w;
    open(w, QStringLiteral("A"));
    ClientDataSet &zb = *w.zb();
    ClientDataSet &mx = *w.mx();
    fillLine(w, m_items[0], 2, 3);
    mx.append();
    fillLine(w, m_items[1], 1, 1);
    // The total line count before the refused save; no line may be added by it.
    const qint64 linesBefore = stored(QStringLiteral("select count(*) from CGSH"));
    // A number another document holds already: the server refuses the master's key, after the
    // lines were sent in the same batch.
    zb.edit();
    zb.fieldByName(QStringLiteral("DJBH")).setAsString(taken);
    trigger(w, "aSave");
    // The refusal's message starts with the save-failure prefix. The existing document keeps its
    // single line and its single master row.
    EXPECT_TRUE(messages->last().text.startsWith(QStringLiteral("单据保存失败：")))
        << messages->last().text.toStdString();
    EXPECT_EQ(stored(QStringLiteral("select count(*) from CGSH")), linesBefore);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from CGSH where ZBID = ?"), {takenId}), 1);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from CGSHZB where DJBH = ?"), {taken}), 1);
    EXPECT_TRUE(w.FCanSave);
    // The pending changes survive the refusal: one on the master, two on the lines. Save stays
    // enabled.
    EXPECT_EQ(zb.changeCount(), 1);
    EXPECT_EQ(mx.changeCount(), 2);
    EXPECT_TRUE(w.action(QStringLiteral("aSave"))->isEnabled());

    // A fresh number for the current month from the numbering service.
    const QString fresh =
        zq::session::NextBillNo(QStringLiteral("CS"), zq::session::ServerDate(), QStringLiteral("CGSH"));
    zb.edit();
    zb.fieldByName(QStringLiteral("DJBH")).setAsString(fresh);
    messages->clearShown();
    trigger(w, "aSave");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    // With the fresh number both lines are stored under the fresh ID, the taken document is
    // unchanged, and no changes are left pending.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from CGSH where ZBID = ? and DJBH = ?"),
                     {zq::session::BillNoToId(fresh), fresh}),
              2);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from CGSHZB where DJBH = ?"), {fresh}), 1);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from CGSH where ZBID = ?"), {takenId}), 1);
    EXPECT_EQ(zb.changeCount(), 0);
    EXPECT_EQ(mx.changeCount(), 0);
    w.close();
}

// Leaving a document with unsaved changes asks; Cancel keeps it, No drops the changes and
// moves; closing asks the same way.
TEST_F(ComDjTest, SaveQueryOnNavigationAndClose)
{
    const QString a = createReceipt(1);
    const QString b = createReceipt(2);
    // The window opens on receipt a in mode "M"; Next is enabled because b was saved after it.
    position(a);
    ScriptedMessages messages;
    ReceiptWindow w;
    open(w, QStringLiteral("M"));
    ClientDataSet &zb = *w.zb();
    const qint64 first = zb.fieldByName(QStringLiteral("ID")).asInteger();
    EXPECT_EQ(zb.fieldByName(QStringLiteral("DJBH")).asString(), a);
    EXPECT_EQ(w.mx()->recordCount(), 1);
    EXPECT_TRUE(w.action(QStringLiteral("aNext"))->isEnabled());
    const QString oldNote = zb.fieldByName(QStringLiteral("BZ")).asString();
    zb.edit();
    zb.fieldByName(QStringLiteral("BZ")).setAsString(QStringLiteral("改过"));
    EXPECT_TRUE(w.FCanSave);
    // Cancel on the save question keeps the window on a with the unsaved note.
    messages->script({QMessageBox::Cancel});
    trigger(w, "aNext");
    EXPECT_EQ(messages->last().text, QStringLiteral("是否保存对当前资料的修改?"));
    EXPECT_EQ(messages->last().title, QStringLiteral("资料保存"));
    EXPECT_EQ(zb.fieldByName(QStringLiteral("ID")).asInteger(), first);
    EXPECT_EQ(zb.fieldByName(QStringLiteral("BZ")).asString(), QStringLiteral("改过"));
    EXPECT_TRUE(w.FCanSave);

    // No drops the note, which is still the old value in CGSHZB, and moves to b with its own
    // lines.
    messages->script({QMessageBox::No});
    trigger(w, "aNext");
    EXPECT_NE(zb.fieldByName(QStringLiteral("ID")).asInteger(), first);
    EXPECT_FALSE(w.FCanSave);
    EXPECT_EQ(QueryValue(QStringLiteral("select BZ from CGSHZB where ID = ?"), {first}).toString(), oldNote);
    EXPECT_TRUE(w.action(QStringLiteral("aPrior"))->isEnabled());
    EXPECT_EQ(zb.fieldByName(QStringLiteral("DJBH")).asString(), b);
    // The lines follow the document.
    const qint64 now = zb.fieldByName(QStringLiteral("ID")).asInteger();
    EXPECT_EQ(w.mx()->recordCount(),
              stored(QStringLiteral("select count(*) from CGSH where ZBID = ?"), {now}));

    // Yes saves before moving on.
    trigger(w, "aPrior");
    ASSERT_EQ(zb.fieldByName(QStringLiteral("ID")).asInteger(), first);
    zb.edit();
    zb.fieldByName(QStringLiteral("BZ")).setAsString(QStringLiteral("存了"));
    // Yes stores the note for a before moving on to b.
    messages->script({QMessageBox::Yes});
    trigger(w, "aNext");
    EXPECT_EQ(zb.fieldByName(QStringLiteral("DJBH")).asString(), b);
    EXPECT_EQ(QueryValue(QStringLiteral("select BZ from CGSHZB where ID = ?"), {first}).toString(),
              QStringLiteral("存了"));
    EXPECT_FALSE(w.FCanSave);

    zb.edit();
    zb.fieldByName(QStringLiteral("BZ")).setAsString(QStringLiteral("又改"));
    // Cancel on the close question keeps the window open; No closes it and drops the pending
    // change.
    messages->script({QMessageBox::Cancel});
    w.close();
    EXPECT_TRUE(w.isVisible());
    messages->script({QMessageBox::No});
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(zb.changeCount(), 0);
}

// View mode: no edit, new, delete or save; rows selected whole; navigation allowed unless the
// window is on one document only.
TEST_F(ComDjTest, ViewModeAllowsNoChange)
{
    const QString a = createReceipt(2);
    createReceipt(1);
    ScriptedMessages messages;
    // The same checks run for a navigable window and for a single-document window.
    for (const bool single : {false, true}) {
        position(a);
        ReceiptWindow w;
        // bSingleBill is set before opening, because it decides whether navigation is enabled.
        w.bSingleBill = single;
        open(w, QStringLiteral("V"));
        for (const char *name : {"aSave", "aCancel", "aNew", "aDel", "aInsert", "aDelete", "aUnAudit"})
            EXPECT_FALSE(w.action(QLatin1String(name))->isEnabled()) << name;
        EXPECT_TRUE(w.grid()->isReadOnly());
        EXPECT_TRUE(w.grid()->rowSelect());
        EXPECT_TRUE(w.zb()->isReadOnly());
        // The read-only master refuses edit() with DataSetError.
        EXPECT_THROW(w.zb()->edit(), zq::dataset::DataSetError);
        EXPECT_EQ(w.action(QStringLiteral("aNext"))->isEnabled(), !single);
        EXPECT_EQ(w.mx()->recordCount(), 2);
        EXPECT_TRUE(w.action(QStringLiteral("aPreview"))->isEnabled());
        w.close();
        // Closing restores the shared master dataset's read-only state.
        EXPECT_FALSE(w.zb()->isReadOnly()) << "the shared dataset is given back as it was";
    }
    // No message box appeared that the recorder counts as unexpected in either pass.
    EXPECT_EQ(messages->unexpectedCount(), 0);

    // A drill-down opens the window through the factory, read-only on one document.
    zq::documents::RegisterDocumentWindowClass<ReceiptWindow>(QStringLiteral("TestReceiptWindow"));
    position(a);
    zq::documents::DocumentWindowRequest request;
    request.windowClass = QStringLiteral("TestReceiptWindow");
    // The lower-case "v" arrives as "V" on the opened window.
    request.openMode = QStringLiteral("v");
    request.singleBill = true;
    // The dialog is owned here; the cast proves that the factory built the registered class.
    std::unique_ptr<QDialog> dialog(zq::documents::CreateDocumentWindow(request));
    auto *opened = dynamic_cast<ReceiptWindow *>(dialog.get());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->FOpenMode, QStringLiteral("V"));
    EXPECT_TRUE(opened->bSingleBill);
    opened->show();
    QApplication::processEvents();
    EXPECT_EQ(opened->zb()->fieldByName(QStringLiteral("DJBH")).asString(), a);
    // On one document only, Next stays disabled.
    EXPECT_FALSE(opened->action(QStringLiteral("aNext"))->isEnabled());
    opened->close();
}

// A copy is a draft with a new number and today's date and every other header value and all
// lines of the source, without the source references.
TEST_F(ComDjTest, CopyMakesADraftWithANewNumber)
{
    ScriptedMessages messages;
    ReceiptWindow w;
    open(w, QStringLiteral("A"));
    ClientDataSet &zb = *w.zb();
    ClientDataSet &mx = *w.mx();
    fillLine(w, m_items[0], 2, 3);
    mx.edit();
    // Source references are set on the first line so the copy can be checked for dropping them.
    mx.fieldByName(QStringLiteral("SRCNO")).setAsString(QStringLiteral("CD2026010001"));
    mx.fieldByName(QStringLiteral("SRCSEQ")).setAsInteger(1);
    mx.post();
    mx.append();
    fillLine(w, m_items[1], 5, 1);
    zb.fieldByName(QStringLiteral("PH")).setAsString(QStringLiteral("FP-77"));
    // The date is set three days back so that a copy dated today shows the date was reset.
    zb.fieldByName(QStringLiteral("RQ"))
        .setAsDate(QDate::fromString(zq::session::ServerDate(), Qt::ISODate).addDays(-3));
    trigger(w, "aSave");
    const QString source = zb.fieldByName(QStringLiteral("DJBH")).asString();

    // A document being inserted cannot be copied.
    trigger(w, "aNew");
    // Run under runAbortable, the copy aborts while a new document is being inserted, with its
    // message.
    EXPECT_FALSE(zq::dataset::runAbortable([&w] { w.Menu_CopyBillClick(); }));
    EXPECT_EQ(messages->last().text, QStringLiteral("单据处于插入状态，不能复制！"));
    // The new document is cancelled and the dataset moved back to the saved source before copying.
    w.aCancelExecute();
    ASSERT_TRUE(zb.locate(QStringLiteral("DJBH"), source));

    w.action(QStringLiteral("Menu_CopyBill"))->trigger();
    QApplication::processEvents();
    // The copy is a new insert with its own number, today's date, uFlag 0, the source's invoice
    // number PH and both lines.
    EXPECT_EQ(zb.state(), ClientDataSet::State::Insert);
    EXPECT_NE(w.FCopyBillNo, source);
    EXPECT_EQ(zb.fieldByName(QStringLiteral("DJBH")).asString(), w.FCopyBillNo);
    EXPECT_EQ(zb.fieldByName(QStringLiteral("RQ")).asString(), zq::session::ServerDate());
    EXPECT_EQ(zb.fieldByName(QStringLiteral("uFlag")).asInteger(), 0);
    EXPECT_EQ(zb.fieldByName(QStringLiteral("PH")).asString(), QStringLiteral("FP-77"));
    ASSERT_EQ(mx.recordCount(), 2);
    mx.first();
    EXPECT_EQ(mx.fieldByName(QStringLiteral("aBH")).asString(), m_items[0]);
    // The first line has lost its source number and carries the copy's bill number.
    EXPECT_TRUE(mx.fieldByName(QStringLiteral("SRCNO")).asString().isEmpty());
    EXPECT_EQ(mx.fieldByName(QStringLiteral("DJBH")).asString(), w.FCopyBillNo);
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("草稿"));
    EXPECT_TRUE(w.FCanSave);
    trigger(w, "aSave");
    const qint64 id = zb.fieldByName(QStringLiteral("ID")).asInteger();
    EXPECT_EQ(
        stored(QStringLiteral("select count(*) from CGSH where ZBID = ? and DJBH = ?"), {id, w.FCopyBillNo}),
        2);
    // After saving, none of the copy's lines has a non-empty SRCNO.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from CGSH where ZBID = ? and SRCNO <> ''"), {id}), 0);
    w.close();
}

// Cancel of a new document drops it and its lines; cancel of an edit restores the stored values.
TEST_F(ComDjTest, CancelDropsEveryPendingChange)
{
    // The window opens on a receipt with two lines; its record count, ID and line count are
    // recorded before the new document.
    position(createReceipt(2));
    ScriptedMessages messages;
    ReceiptWindow w;
    open(w, QStringLiteral("M"));
    ClientDataSet &zb = *w.zb();
    const int count = zb.recordCount();
    const qint64 id = zb.fieldByName(QStringLiteral("ID")).asInteger();
    const int lines = w.mx()->recordCount();
    // A new document with a filled line is cancelled: the record count, position and line count
    // come back, and no change is pending.
    trigger(w, "aNew");
    fillLine(w, m_items[0], 1, 1);
    trigger(w, "aCancel");
    EXPECT_EQ(zb.recordCount(), count);
    EXPECT_EQ(zb.fieldByName(QStringLiteral("ID")).asInteger(), id);
    EXPECT_EQ(w.mx()->recordCount(), lines);
    EXPECT_FALSE(w.FCanSave);
    EXPECT_EQ(zb.changeCount(), 0);
    EXPECT_EQ(w.mx()->changeCount(), 0);
    w.close();
}

// The button rules of a saved draft, an unsaved edit and the audit captions of two levels.
TEST_F(ComDjTest, ButtonStatesFollowTheRules)
{
    position(createReceipt(1));
    ScriptedMessages messages;
    ReceiptWindow w;
    open(w, QStringLiteral("M"));
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("草稿"));
    EXPECT_EQ(w.action(QStringLiteral("aAudit"))->text(), QStringLiteral("审核"));
    EXPECT_TRUE(w.action(QStringLiteral("aDel"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("aUnAudit"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("aInsert"))->isEnabled());
    // An unsaved edit of a saved draft enables only Save and Cancel among these actions.
    w.zb()->edit();
    EXPECT_TRUE(w.action(QStringLiteral("aSave"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("aCancel"))->isEnabled());
    for (const char *name : {"aNew", "aDel", "aAudit", "aUnAudit", "aModify"})
        EXPECT_FALSE(w.action(QLatin1String(name))->isEnabled()) << name;
    trigger(w, "aCancel");
    // Level 1's audit caption is the plain audit text.
    EXPECT_EQ(w.auditCaption(1), QStringLiteral("审核"));
    w.close();
}

// Typing into the item number cell opens the quick entry over the cell; Enter takes the item
// (the window's lookup fills the line) and moves on to the quantity.
TEST_F(ComDjTest, QuickEntryTakesTheTypedItem)
{
    ASSERT_GE(m_items.size(), 2);
    ScriptedMessages messages;
    ReceiptWindow w;
    open(w, QStringLiteral("A"));
    zq::widgets::DataGrid *grid = w.grid();
    const int bh = grid->findColumn(QStringLiteral("aBH"));
    ASSERT_GE(bh, 0);
    // The grid has focus on the aBH column, so typed text goes to the item number cell.
    grid->setFocus();
    grid->setCurrentColumn(bh);
    // The first character, typed into the grid, opens the quick entry; the rest of the number is
    // typed into the entry itself.
    QTest::keyClicks(grid, m_items[1].left(1));
    QApplication::processEvents();
    auto *entry = w.quickEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->objectName(), QStringLiteral("wwDBLKProductCode"));
    QTest::keyClicks(entry, m_items[1].mid(1));
    // Return takes the item and hides the entry. The lookup fills the name, and the current column
    // moves to quantity.
    QTest::keyClick(entry, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(entry->isVisible());
    ClientDataSet &mx = *w.mx();
    EXPECT_EQ(mx.fieldByName(QStringLiteral("aBH")).asString(), m_items[1]);
    EXPECT_FALSE(mx.fieldByName(QStringLiteral("aPM")).asString().isEmpty());
    EXPECT_EQ(mx.recordCount(), 1) << "the empty new line takes the item";
    EXPECT_EQ(grid->currentColumn(), grid->findColumn(QStringLiteral("SL")));
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    // No answers the close's save question for the unsaved line.
    messages->script({QMessageBox::No});
    w.close();
}

// An item number nobody has opens the item picker "选择货品" with the typed text and the
// window's presets; the price button of a line opens "价格录入" for its item.
TEST_F(ComDjTest, UnknownItemNumberOpensThePicker)
{
    ScriptedMessages messages;
    ReceiptWindow w;
    open(w, QStringLiteral("A"));
    ClientDataSet &mx = *w.mx();
    QString searched;
    // The flags start at the opposite of what is expected, so only the handler's readings can pass
    // the checks.
    bool material = false;
    bool product = true;
    // The handler reads the picker part's search text and the two check boxes by object name, then
    // rejects the picker.
    whenModal<zq::documents::ComHelpView>([&](zq::documents::ComHelpView *view) {
        searched = view->part().FSearchText;
        for (const zq::documents::HelpCheck &c : view->part().Checks) {
            if (c.objectName == QLatin1String("cbMaterial"))
                material = c.checked;
            if (c.objectName == QLatin1String("cbProduct"))
                product = c.checked;
        }
        view->reject();
    });
    mx.fieldByName(QStringLiteral("aBH")).setAsString(QStringLiteral("无此货品"));
    EXPECT_EQ(searched, QStringLiteral("无此货品"));
    EXPECT_TRUE(material);
    EXPECT_FALSE(product);
    // With the picker rejected, the line keeps no item ID.
    EXPECT_EQ(mx.fieldByName(QStringLiteral("HPID")).asInteger(), 0);

    mx.fieldByName(QStringLiteral("aBH")).setAsString(m_items[0]);
    QString priced;
    // The handler sends a price of 42.5 for the shown item and then rejects. The check below shows
    // that the price reaches DJ through the choice, not through accepting the dialog.
    whenModal<zq::documents::TFrmSelectPrice>([&](zq::documents::TFrmSelectPrice *dialog) {
        priced = dialog->itemName();
        dialog->onPriceChosen(dialog->itemName(), QStringLiteral("42.5"));
        dialog->reject();
    });
    // The edit button of the DJ column opens the price dialog for the current line's item.
    w.DBGrid1EditButtonClick(QStringLiteral("DJ"));
    EXPECT_EQ(priced, mx.fieldByName(QStringLiteral("aPM")).asString());
    EXPECT_DOUBLE_EQ(mx.fieldByName(QStringLiteral("DJ")).asFloat(), 42.5);
    messages->script({QMessageBox::No});
    w.close();
}

// The column layout stored under the window's permission object is applied when it opens;
// print previews and the Excel export writes the columns the layout shows.
TEST_F(ComDjTest, SavedLayoutPrintAndExport)
{
    position(createReceipt(1));
    // The layout rows under 'mnuCgsh' hide the spec column and widen the name column to 222.
    adminSql(QStringLiteral("insert into TableColumns (TableName, ColumnName, IsShow, Width) values "
                            "('mnuCgsh', '规格', 0, 90), ('mnuCgsh', '货品名称', 1, 222)"));
    ScriptedMessages messages;
    ReceiptWindow w;
    open(w, QStringLiteral("M"));
    zq::widgets::DataGrid *grid = w.grid();
    EXPECT_TRUE(grid->isColumnHidden(grid->findColumn(QStringLiteral("aGG"))));
    EXPECT_EQ(grid->columnWidth(grid->findColumn(QStringLiteral("aPM"))), 222);
    // Print shows the preview; the export follows the layout: the hidden column is left out.
    bool previewed = false;
    // The handler marks that the print preview opened and closes it.
    whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *preview) {
        previewed = true;
        preview->reject();
    });
    trigger(w, "aPrint");
    EXPECT_TRUE(previewed);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("receipt.xlsx"));
    // The hook picks the temporary file and accepts the save dialog. It is reset right after the
    // export so later code gets the normal dialog.
    zq::widgets::setSaveDialogHook([file](QFileDialog &dialog) {
        dialog.selectFile(file);
        return true;
    });
    w.action(QStringLiteral("Menu_ExportExcel"))->trigger();
    zq::widgets::setSaveDialogHook({});
    zq::office::XlsxReader sheet;
    ASSERT_TRUE(sheet.open(file)) << sheet.error().toStdString();
    QStringList texts;
    // Every cell's text is collected, so the checks do not depend on the header row's position.
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (int c = 0; c < sheet.columnCount(); ++c)
            texts << sheet.cell(r, c).toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("货品名称")));
    EXPECT_FALSE(texts.contains(QStringLiteral("规格")));
    EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
    // Menu_Ref is visible because the window sets ReferVisible.
    EXPECT_TRUE(w.action(QStringLiteral("Menu_Ref"))->isVisible());
    w.close();
    // The layout rows are removed so they do not change later windows of this object.
    adminSql(QStringLiteral("delete from TableColumns where TableName = 'mnuCgsh'"));
}

// Missing settings are said once when the window opens, which still opens; a header field
// listed for lookup on exit opens its picker when it is left empty, not when it has a value.
TEST_F(ComDjTest, MissingSettingsAndLookupOnExit)
{
    // Clearing the detail tables and the object name brings up the two settings messages.
    // FieldPicker is overridden to record the field instead of opening a picker.
    class PickingReceipt : public ReceiptWindow
    {
    public:
        PickingReceipt()
        {
            strMxDetailTables.clear();
            FObjectName.clear();
            // Lower-case "ywy" still matches the YWY field, as the recorded name shows.
            strLookupOnExitFields = QStringLiteral("ywy");
        }
        void FieldPicker(const QString &fieldName) override { picked << fieldName; }
        QStringList picked;
    };
    ScriptedMessages messages;
    PickingReceipt w;
    open(w, QStringLiteral("A"));
    // Both messages appear once, in this order, and the window is visible afterwards.
    EXPECT_EQ(messages->shownTexts(),
              (QStringList{QStringLiteral("请设置明细表(strMxDetailTables)的表名称！"),
                           QStringLiteral("请设置FObjectName的名称！")}));
    ASSERT_TRUE(w.isVisible());
    auto *ywy = qobject_cast<QLineEdit *>(w.control(QStringLiteral("YWY")));
    ASSERT_NE(ywy, nullptr);
    ywy->setFocus();
    ywy->selectAll();
    // The field is emptied with Backspace, and editingFinished is emitted by hand so the exit
    // check runs.
    QTest::keyClick(ywy, Qt::Key_Backspace);
    Q_EMIT ywy->editingFinished();
    EXPECT_TRUE(w.zb()->fieldByName(QStringLiteral("YWY")).asString().isEmpty());
    EXPECT_EQ(w.picked, QStringList{QStringLiteral("YWY")});
    // With a value entered, leaving the field stores it and asks for no pick.
    ywy->insert(QStringLiteral("王五"));
    Q_EMIT ywy->editingFinished();
    EXPECT_EQ(w.zb()->fieldByName(QStringLiteral("YWY")).asString(), QStringLiteral("王五"));
    EXPECT_EQ(w.picked, QStringList{QStringLiteral("YWY")});
    messages->script({QMessageBox::No});
    w.close();
}

// A window destroyed while shown, a header edit holding the focus: the edit's focus-out as the
// dialog hides must not reach the half-destroyed window (AddressSanitizer sees it in its run).
TEST_F(ComDjTest, DestroyedWhileAHeaderEditHasTheFocus)
{
    ScriptedMessages messages;
    // The window is held in a pointer so reset() destroys it while it is still shown.
    auto w = std::make_unique<ReceiptWindow>();
    open(*w, QStringLiteral("A"));
    auto *ywy = qobject_cast<QLineEdit *>(w->control(QStringLiteral("YWY")));
    ASSERT_NE(ywy, nullptr);
    w->activateWindow();
    ywy->setFocus();
    // The focused header edit has a pending typed character when the window is destroyed.
    ywy->insert(QStringLiteral("王"));
    QApplication::processEvents();
    w.reset();
    QApplication::processEvents();
    // After the destruction the shared Cgshzb dataset has no pending changes.
    EXPECT_EQ(zq::session::TData::instance()->ds(QStringLiteral("Cgshzb")).changeCount(), 0);
}

// The look: a receipt with lines, its header, the amount cells and the footer.
class ComDjLookTest : public LookSessionTest
{
protected:
    // The rules are held for the lifetime of each look test.
    DocumentRulesInstalled m_rules;
};

TEST_F(ComDjLookTest, ReceiptWithLines)
{
    ScriptedMessages messages;
    ReceiptWindow w;
    w.FOpenMode = QStringLiteral("A");
    w.resize(1100, 620);
    w.show();
    QApplication::processEvents();
    ClientDataSet &mx = *w.mx();
    ClientDataSet &tmp = zq::session::AcquireTempDataSet();
    tmp.setCommandText(QStringLiteral("select BH from HP order by BH"));
    tmp.setParams({});
    tmp.open();
    QStringList items;
    // Every third item is taken, rows 0, 3, 6, 9 and 12, so the assertion needs at least 13 items
    // in HP.
    for (int row = 0; row < tmp.recordCount() && items.size() < 5; row += 3)
        items << tmp.valueAt(row, 0).toString();
    tmp.close();
    ASSERT_EQ(items.size(), 5);
    const double quantities[] = {12, 5, 200, 3.5, 40};
    const double prices[] = {18.5, 326, 0.85, 1250, 12.36};
    // The first line is the starting line, put into edit; the other four are appended.
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            mx.append();
        else if (!mx.isEditing())
            mx.edit();
        mx.fieldByName(QStringLiteral("aBH")).setAsString(items[i]);
        mx.fieldByName(QStringLiteral("SL")).setAsFloat(quantities[i]);
        mx.fieldByName(QStringLiteral("DJ")).setAsFloat(prices[i]);
        // Only the second line is taxed, at 17.
        mx.fieldByName(QStringLiteral("NSL")).setAsFloat(i == 1 ? 17 : 0);
        mx.post();
    }
    w.zb()->fieldByName(QStringLiteral("PH")).setAsString(QStringLiteral("FP20260311"));
    w.zb()->fieldByName(QStringLiteral("BZ")).setAsString(QStringLiteral("三月份首批原料"));
    w.action(QStringLiteral("aSave"))->trigger();
    QApplication::processEvents();
    // FCanSave false after aSave shows the receipt was stored before the screenshot.
    EXPECT_FALSE(w.FCanSave) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    mx.first();
    w.grid()->setCurrentColumn(w.grid()->findColumn(QStringLiteral("aBH")));
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(shotPath(QStringLiteral("document-receipt.png"))));
    // Audited: locked header and grid, "已审核", only un-audit and new left.
    messages->script({QMessageBox::Yes});
    w.action(QStringLiteral("aAudit"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("已审核"));
    EXPECT_TRUE(w.grab().save(shotPath(QStringLiteral("document-receipt-audited.png"))));
    w.close();
}

// The account-book amount cells: digits without the point, the lines' colours.
TEST(AmountCell, DigitsAndLines)
{
    using zq::documents::amountDigits;
    // Amounts become their cent digits without the point: 12.5 gives "1250", and 1234567.891 gives
    // "123456789".
    EXPECT_EQ(amountDigits(12.5), QStringLiteral("1250"));
    // The sign and leading zeros are dropped, so -0.07 gives "7"; zero gives an empty string.
    EXPECT_EQ(amountDigits(-0.07), QStringLiteral("7"));
    EXPECT_EQ(amountDigits(0), QString());
    EXPECT_EQ(amountDigits(1234567.891), QStringLiteral("123456789"));
    EXPECT_EQ(zq::documents::amountLineColor(2), QColor(Qt::red));
    EXPECT_EQ(zq::documents::amountLineColor(5), QColor(0, 128, 0));
    EXPECT_EQ(zq::documents::amountLineColor(8), QColor(0, 128, 0));
    EXPECT_EQ(zq::documents::amountLineColor(1), QColor(192, 192, 192));
    EXPECT_EQ(zq::documents::amountLineColor(3), QColor(192, 192, 192));
    // cJE and xsje count as amount fields, DJ does not.
    EXPECT_TRUE(zq::documents::isAmountField(QStringLiteral("cJE")));
    EXPECT_TRUE(zq::documents::isAmountField(QStringLiteral("xsje")));
    EXPECT_FALSE(zq::documents::isAmountField(QStringLiteral("DJ")));
}

} // namespace
