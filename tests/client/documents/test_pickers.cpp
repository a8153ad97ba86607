// The pickers: the generic list picker's filters, the item picker (categories, checks, stock
// panel, writing into the document's lines, return mode), the price chooser, the order
// reference dialog and the settlement reference, over the real server with the demo data and
// rows inserted directly.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/sessioninfo.h"
#include "client/data/systemfunctionright.h"
#include "client/documents/frmcomhelp.h"
#include "client/documents/frmselectitem.h"
#include "client/documents/frmselectprice.h"
#include "client/documents/ref_ddfrm.h"
#include "client/documents/referskfkfrm.h"
#include "client/masterdata/gridcolumns.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/stdbtree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using zq::dataset::ClientDataSet;
using zq::documents::ComHelpView;
using zq::documents::ReferBaseView;
using zq::documents::TfrmSelectItem;
using zq::documents::TRef_DdFrm;
using zq::documents::TReferSkFkFrm;
using zq::widgets::ScriptedMessages;

namespace
{

// Rows of a list, every packet read.
int rows(ClientDataSet &ds)
{
    // Reading every packet first makes the count cover the whole result, not only the rows
    // delivered so far, so the tests can compare it with a server-side count(*).
    ds.fetchAll();
    return ds.recordCount();
}

// Returns the named field of every row as text, in dataset order, after reading all packets.
// Numbers arrive through QVariant::toString, so the tests compare against strings such as "10" and
// "1.5".
QStringList column(ClientDataSet &ds, const char *field)
{
    ds.fetchAll();
    QStringList out;
    // The field index is looked up once; each row is then read by position with valueAt.
    const int f = ds.fieldByName(QLatin1String(field)).index();
    for (int row = 0; row < ds.recordCount(); ++row)
        out << ds.valueAt(row, f).toString();
    return out;
}

// Each test gets a session from the base fixture and a fresh TGlobal, and first deletes leftovers
// whose numbers match the prefixes the tests insert. Tests build their rows directly with SQL and
// discard copied dataset rows with cancelUpdates.
class PickerTest : public SysSessionTest
{
protected:
    void SetUp() override
    {
        // The base setup runs before the deletes below, which go through zq::session::RunSql.
        SysSessionTest::SetUp();
        m_global = std::make_unique<zq::session::TGlobal>();
        // Saved because the order reference test raises the audit level to 2. TearDown puts it
        // back for the next test.
        m_levels = zq::session::SystemRights().fAuditNum;
        // The prefixes match the numbers the helpers build: order() gives CD plus its id, and
        // received() gives CS plus its id. The settlement test's purchase numbers use CS, CT and
        // CF. HP 'TST%' catches the price chooser's item, and DJBH 'TST%' catches the stock ledger
        // rows. A failed delete stops the setup.
        for (const char *sql :
             {"delete from CGDDZB where DJBH like 'CD2032%'", "delete from CGDD where DJBH like 'CD2032%'",
              "delete from CGSHZB where DJBH like 'CS2032%'", "delete from CGSH where DJBH like 'CS2032%'",
              "delete from CGTHZB where DJBH like 'CT2032%'", "delete from CGFKZB where DJBH like 'CF2032%'",
              "delete from CGFK where DJBH like 'CF2032%'", "delete from HP where BH like 'TST%'",
              "delete from Inv_Itemlist where DJBH like 'TST%'"})
            ASSERT_TRUE(zq::session::RunSql(QLatin1String(sql))) << sql;
    }
    void TearDown() override
    {
        // Restored before the global object and the base fixture are released, in reverse order of
        // SetUp.
        zq::session::SystemRights().fAuditNum = m_levels;
        m_global.reset();
        SysSessionTest::TearDown();
    }
    static void sql(const QString &text, const QVariantList &params = {})
    {
        // Binds params to the '?' markers in order; on failure the SQL text becomes the failure
        // message.
        ASSERT_TRUE(zq::session::RunSql(text, params)) << text.toStdString();
    }
    // An order of supplier gysId with lines (item, quantity, price).
    static void order(qint64 id, int flag, qint64 gysId, const QList<std::tuple<int, double, double>> &lines)
    {
        // For example, id 2032010001 gives CD2032010001. The master row's DJBH and each line's
        // DJBH both use this number.
        const QString no = QStringLiteral("CD%1").arg(id);
        // The date is fixed in January 2032 and JE is fixed at 100, whatever the lines add up to.
        // The flag goes to uFlag, where 0 is the draft case in these tests. The salesperson '张三'
        // is expected back in the reference list's JSR column.
        sql(QStringLiteral("insert into CGDDZB (ID, DJBH, RQ, GYSID, JE, uFlag, CZY, YWY, ZT) "
                           "values (?, ?, '2032-01-10', ?, 100, ?, 'SYS', '张三', 0)"),
            {id, no, gysId, flag});
        // Line numbers start at 1 in the order given, so the two-line order gets HH 1 and 2. These
        // come back as SRCSEQ when lines are copied.
        int hh = 0;
        for (const auto &[item, quantity, price] : lines)
            sql(QStringLiteral("insert into CGDD (ZBID, HH, RQ, HPID, SL, DJ, DJBH) values (?, ?, "
                               "'2032-01-10', ?, ?, ?, ?)"),
                {id, ++hh, item, quantity, price, no});
    }
    // A receipt line taken over from an order line.
    static void received(qint64 receiptId, int hh, const QString &orderNo, int orderLine, double quantity)
    {
        // Only a line row is written, always for item 31 at price 1, whatever item the order line
        // holds. It points back to the order by SRCNO (order number) and SRCSEQ (order line
        // number). That link is what the order reference counts as already received.
        sql(QStringLiteral("insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, DJBH, SRCNO, SRCSEQ) "
                           "values (?, ?, '2032-01-12', 31, ?, 1, ?, ?, ?)"),
            {receiptId, hh, quantity, QStringLiteral("CS%1").arg(receiptId), orderNo, orderLine});
    }
    // An empty line dataset of purchase receipts as a document window holds it.
    ClientDataSet &emptyReceiptLines()
    {
        // Uses the shared "Cgsh" dataset. It is closed and reopened on ZBID = -1, so it has the
        // receipt-line columns plus the item columns aBH, aPM, aDW and aGG, but no rows. Each call
        // resets the same object, and callers drop copied rows with cancelUpdates.
        ClientDataSet &lines = m_data->ds(QStringLiteral("Cgsh"));
        lines.close();
        lines.setCommandText(QStringLiteral("select D.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG "
                                            "from CGSH D inner join HP H on D.HPID=H.ID where D.ZBID = -1"));
        lines.open();
        return lines;
    }
    static QString itemNo(int id)
    {
        // Read from HP, so expectations follow the demo data's item codes instead of spelling them
        // out.
        return zq::session::QueryValue(QStringLiteral("select BH from HP where ID = ?"), {id}).toString();
    }
    int m_levels = 1;
    std::unique_ptr<zq::session::TGlobal> m_global; // the permission object and company settings
};

} // namespace

TEST_F(PickerTest, OrderReferenceOffersOpenLinesOfFullyAuditedOrdersAndCopiesThem)
{
    order(2032010001, 1, 1, {{31, 10, 5}, {32, 5, 7}});
    received(2032010091, 1, QStringLiteral("CD2032010001"), 1, 4); // 4 of line 1 received
    // Order 0002 has its only line received in full (3 of 3), so it should not be offered.
    order(2032010002, 1, 1, {{33, 3, 2}});
    received(2032010092, 1, QStringLiteral("CD2032010002"), 1, 3); // fully received
    // Order 0003 has uFlag 0 and order 0004 belongs to supplier 2. Only 0001 and 0004 are expected
    // below.
    order(2032010003, 0, 1, {{31, 8, 1}});                         // a draft
    order(2032010004, 1, 2, {{34, 2, 9}});                         // another supplier

    TRef_DdFrm part(TRef_DdFrm::kPurchaseOrders);
    part.dateFrom = QDate(2032, 1, 1);
    part.dateTo = QDate(2032, 1, 31);
    part.FormShow();
    EXPECT_EQ(part.Caption, QStringLiteral("引用采购订单"));
    EXPECT_EQ(column(part.documents(), "DJBH"),
              (QStringList{QStringLiteral("CD2032010001"), QStringLiteral("CD2032010004")}));
    EXPECT_EQ(column(part.documents(), "JSR").first(), QStringLiteral("张三"));
    EXPECT_EQ(column(part.lines(), "aYYSL"),
              (QStringList{QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0")}));

    // The partner preset keeps to that supplier.
    part.presetPartner(1, QStringLiteral("供应商一"));
    // Reloads the lists after the partner preset; only supplier 1's open order remains.
    part.OpenData();
    EXPECT_EQ(column(part.documents(), "DJBH"), QStringList{QStringLiteral("CD2032010001")});
    EXPECT_EQ(column(part.lines(), "aBH"), (QStringList{itemNo(31), itemNo(32)}));

    // Marking a document marks its lines; copying takes the full ordered quantity and the price.
    ClientDataSet &target = emptyReceiptLines();
    // CopyLines writes into this dataset, so it must be set before copying.
    part.FTargetDataSet = &target;
    // Marking a document sets XZ to "√" on each of its lines.
    part.MarkDocument(QStringLiteral("CD2032010001"), true);
    EXPECT_EQ(column(part.lines(), "XZ"), (QStringList{QStringLiteral("√"), QStringLiteral("√")}));
    // SL takes the ordered 10, not the 6 still open. DJ takes the order price, and SRCNO/SRCSEQ
    // carry the order number and line.
    part.CopyLines();
    ASSERT_EQ(target.recordCount(), 2);
    EXPECT_EQ(column(target, "aBH"), (QStringList{itemNo(31), itemNo(32)}));
    EXPECT_EQ(column(target, "SL"), (QStringList{QStringLiteral("10"), QStringLiteral("5")}));
    EXPECT_EQ(column(target, "DJ"), (QStringList{QStringLiteral("5"), QStringLiteral("7")}));
    EXPECT_EQ(column(target, "SRCNO"),
              (QStringList{QStringLiteral("CD2032010001"), QStringLiteral("CD2032010001")}));
    EXPECT_EQ(column(target, "SRCSEQ"), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    target.cancelUpdates();

    // Two audit levels: only fully audited orders are offered.
    zq::session::SystemRights().fAuditNum = 2;
    sql(QStringLiteral("update CGDDZB set uFlag = 2 where ID = 2032010004"));
    part.presetPartner(0, {});
    part.partnerNames = QStringLiteral("所有");
    part.OpenData();
    EXPECT_EQ(column(part.documents(), "DJBH"), QStringList{QStringLiteral("CD2032010004")});
}

TEST_F(PickerTest, SalesOrderReferenceTakesOpenLinesIntoSalesOut)
{
    // SetUp does not touch these tables, so rows are cleared by fixed IDs. The sales order has 10
    // of item 31, and a sales-out line takes 4 of it through SRCNO/SRCSEQ.
    for (const char *text :
         {"delete from XSDDZB where ID = 2032060001", "delete from XSDD where ZBID = 2032060001",
          "delete from XSKD where ZBID = 2032060091",
          "insert into XSDDZB (ID, DJBH, RQ, KHID, JE, uFlag, CZY, YWY, ZT) "
          "values (2032060001, 'XD2032060001', '2032-06-03', 1, 50, 1, 'SYS', '赵六', 0)",
          "insert into XSDD (ZBID, HH, RQ, HPID, SL, DJ, DJBH) values (2032060001, 1, '2032-06-03', 31, 10, "
          "5, 'XD2032060001')",
          "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, DJBH, SRCNO, SRCSEQ) "
          "values (2032060091, 1, '2032-06-04', 31, 4, 5, 'XS2032060091', 'XD2032060001', 1)"})
        sql(QString::fromUtf8(text));
    TRef_DdFrm part(TRef_DdFrm::kSalesOrders);
    // The sales variant reads the partner from the customer column KHID, with its own label.
    EXPECT_EQ(part.PartnerField, QStringLiteral("KHID"));
    EXPECT_EQ(part.PartnerLabel, QStringLiteral("客    户"));
    part.dateFrom = QDate(2032, 6, 1);
    part.dateTo = QDate(2032, 6, 30);
    part.presetPartner(1, QStringLiteral("客户一"));
    part.FormShow();
    EXPECT_EQ(column(part.documents(), "DJBH"), QStringList{QStringLiteral("XD2032060001")});
    EXPECT_EQ(column(part.documents(), "JSR"), QStringList{QStringLiteral("赵六")});
    // aYYSL shows the 4 already taken out. The copy below still takes the full ordered 10.
    EXPECT_EQ(column(part.lines(), "aYYSL"), QStringList{QStringLiteral("4")});
    // Same empty-line setup as emptyReceiptLines, on the shared "Xskd" dataset.
    ClientDataSet &target = m_data->ds(QStringLiteral("Xskd"));
    target.close();
    target.setCommandText(QStringLiteral("select D.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG "
                                         "from XSKD D inner join HP H on D.HPID=H.ID where D.ZBID = -1"));
    target.open();
    part.FTargetDataSet = &target;
    part.MarkDocument(QStringLiteral("XD2032060001"), true);
    part.CopyLines();
    EXPECT_EQ(column(target, "SL"), QStringList{QStringLiteral("10")});
    EXPECT_EQ(column(target, "SRCNO"), QStringList{QStringLiteral("XD2032060001")});
    target.cancelUpdates();
    target.close();
}

TEST_F(PickerTest, ReferenceDialogRefusesMissingSettingsAndCopiesMarkedDocumentsFromItsView)
{
    {
        // The messages object lives only in this block, so later dialogs in the test are not
        // counted with it.
        ScriptedMessages messages;
        // A bare reference form with no FSourceLineTable and no mode. FormShow shows exactly one
        // message ending in "没有设置！" and aborts.
        zq::documents::TReferBaseFrm part;
        part.FSourceMasterTable = QStringLiteral("CGDDZB");
        part.FTargetLineTable = QStringLiteral("CGSH");
        EXPECT_THROW(part.FormShow(), zq::dataset::Abort);
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_TRUE(messages->shown().at(0).text.endsWith(QStringLiteral("没有设置！")));
    }

    // A two-line order with nothing received, so the view should offer exactly one document.
    order(2032020001, 1, 1, {{31, 6, 3}, {35, 2, 4}});
    ClientDataSet &target = emptyReceiptLines();
    TRef_DdFrm part(TRef_DdFrm::kPurchaseOrders);
    part.dateFrom = QDate(2032, 1, 1);
    part.dateTo = QDate(2032, 2, 28);
    part.FTargetDataSet = &target;
    // The preset name is read from GYS so it matches supplier 1 in the demo data.
    part.presetPartner(1,
                       zq::session::QueryValue(QStringLiteral("select MC from GYS where ID = 1")).toString());
    ScreenshotLook look;
    // Showing the view loads the documents, which the next assertion relies on.
    ReferBaseView view(part);
    view.show();
    ASSERT_EQ(part.documents().recordCount(), 1);
    // Toggling row 0 marks that row's document in the part, as isMarked confirms.
    view.toggleDocument(0);
    EXPECT_TRUE(part.isMarked(QStringLiteral("CD2032020001")));
    QApplication::processEvents();
    view.grab().save(screenshotPath(QStringLiteral("documents-reference-order.png")));
    // Confirming copies the marked lines into the target and accepts the dialog. Both order
    // quantities, 6 and 2, arrive.
    view.confirm();
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(column(target, "SL"), (QStringList{QStringLiteral("6"), QStringLiteral("2")}));
    target.cancelUpdates();
}

TEST_F(PickerTest, RequirementModeExplodesThroughTheAuditedBillOfMaterials)
{
    // Requirement plan 0001 needs 3 of item 40 and 2 of item 41 at price 9. Item 40 has an audited
    // bill (uFlag 1) of 2 of item 31 and 0.5 of item 32 per unit. Item 41's bill is a draft (uFlag
    // 0).
    for (const char *text :
         {"delete from SC_WLXQJHZB where ID = 2032040001", "delete from SC_WLXQJH where ZBID = 2032040001",
          "delete from SC_BOMZB where ID in (2032040011, 2032040012)",
          "delete from SC_BOM where ZBID in (2032040011, 2032040012)",
          "insert into SC_WLXQJHZB (ID, DJBH, RQ, JSR, uFlag) values (2032040001, 'WLXQ2032040001', "
          "'2032-04-02', '王五', 1)",
          // Item 40 through its bill of materials, item 41 without one.
          "insert into SC_WLXQJH (ZBID, HH, RQ, HPID, SL, DJ, DJBH) values (2032040001, 1, '2032-04-02', 40, "
          "3, 0, 'WLXQ2032040001')",
          "insert into SC_WLXQJH (ZBID, HH, RQ, HPID, SL, DJ, DJBH) values (2032040001, 2, '2032-04-02', 41, "
          "2, 9, 'WLXQ2032040001')",
          "insert into SC_BOMZB (ID, DJBH, RQ, HPID, SL, uFlag) values (2032040011, 'BOM2032040011', "
          "'2032-04-01', 40, 1, 1)",
          "insert into SC_BOM (ZBID, HH, PARENTID, HPID, SL) values (2032040011, 1, 40, 31, 2)",
          "insert into SC_BOM (ZBID, HH, PARENTID, HPID, SL) values (2032040011, 2, 40, 32, 0.5)",
          // A draft bill of materials of item 41 does not count.
          "insert into SC_BOMZB (ID, DJBH, RQ, HPID, SL, uFlag) values (2032040012, 'BOM2032040012', "
          "'2032-04-01', 41, 1, 0)",
          "insert into SC_BOM (ZBID, HH, PARENTID, HPID, SL) values (2032040012, 1, 41, 33, 7)"})
        sql(QString::fromUtf8(text));
    zq::documents::TReferBaseFrm part;
    // Configured by fields rather than a subclass. Mode "wlxq" turns on the bill explosion, with
    // the plan tables as source.
    part.FMode = QStringLiteral("wlxq");
    part.FSourceMasterTable = QStringLiteral("SC_WLXQJHZB");
    part.FSourceLineTable = QStringLiteral("SC_WLXQJH");
    part.FTargetLineTable = QStringLiteral("SC_CGJH");
    part.dateFrom = QDate(2032, 4, 1);
    part.dateTo = QDate(2032, 4, 30);
    ClientDataSet &target = emptyReceiptLines();
    part.FTargetDataSet = &target;
    // The caption comes from the mode ("引用物料需求计划"), as the next check shows.
    part.FormShow();
    EXPECT_EQ(part.Caption, QStringLiteral("引用物料需求计划"));
    ASSERT_EQ(column(part.documents(), "DJBH"), QStringList{QStringLiteral("WLXQ2032040001")});
    part.MarkDocument(QStringLiteral("WLXQ2032040001"), true);
    part.CopyLines();
    const double jj31 = zq::session::QueryValue(QStringLiteral("select JJ from HP where ID = 31")).toDouble();
    // Item 40 becomes its components: 3 × 2 = 6 of item 31 and 3 × 0.5 = 1.5 of item 32. Item 41
    // has no audited bill, so it is copied as itself with 2.
    EXPECT_EQ(column(target, "aBH"), (QStringList{itemNo(31), itemNo(32), itemNo(41)}));
    EXPECT_EQ(column(target, "SL"),
              (QStringList{QStringLiteral("6"), QStringLiteral("1.5"), QStringLiteral("2")}));
    // An exploded component is priced at its item's JJ. The unexploded line keeps its own price 9.
    EXPECT_DOUBLE_EQ(target.valueAt(0, target.fieldByName(QStringLiteral("DJ")).index()).toDouble(), jj31);
    EXPECT_EQ(column(target, "DJ").at(2), QStringLiteral("9"));
    // The source goes on the last line appended for each source line.
    EXPECT_EQ(column(target, "SRCSEQ"), (QStringList{QString(), QStringLiteral("1"), QStringLiteral("2")}));
    target.cancelUpdates();
}

TEST_F(PickerTest, SettlementOffersWhatIsStillOpenAndCopiesDocuments)
{
    // Both sides: purchase receipts and returns paid by payments, sales out documents and returns
    // received by receipts.
    struct Side {
        // out and back are the document and return master tables. cash is the column paid at the
        // time, and partner is the partner column. lines and masters are the settlement tables,
        // and settled is the settlement-line column for the amount already settled. lineDataSet
        // names the shared dataset. The prefixes begin the document numbers.
        QString mode, out, back, cash, partner, lines, masters, settled, lineDataSet, outPrefix, backPrefix,
            settlePrefix;
    };
    const Side sides[] = {
        {TReferSkFkFrm::kPurchase, QStringLiteral("CGSHZB"), QStringLiteral("CGTHZB"), QStringLiteral("XFJE"),
         QStringLiteral("GYSID"), QStringLiteral("CGFK"), QStringLiteral("CGFKZB"), QStringLiteral("YFJE"),
         QStringLiteral("Cgfk"), QStringLiteral("CS"), QStringLiteral("CT"), QStringLiteral("CF")},
        {TReferSkFkFrm::kSales, QStringLiteral("XSKDZB"), QStringLiteral("XSTHZB"), QStringLiteral("XSJE"),
         QStringLiteral("KHID"), QStringLiteral("XSSK"), QStringLiteral("XSSKZB"), QStringLiteral("YSJE"),
         QStringLiteral("Xssk"), QStringLiteral("XS"), QStringLiteral("XT"), QStringLiteral("XK")},
    };
    for (const Side &side : sides) {
        SCOPED_TRACE(side.mode.toStdString());
        // Cleared by ID range rather than number, since SetUp only covers the purchase prefixes.
        for (const QString &t : {side.out, side.back, side.masters})
            sql(QStringLiteral("delete from %1 where ID between 2032030000 and 2032039999").arg(t));
        sql(QStringLiteral("delete from %1 where ZBID between 2032030000 and 2032039999").arg(side.lines));
        // A master row for partner 1 and warehouse 1, numbered prefix plus id, with total je, cash
        // paid at the time, and audit flag.
        auto document = [&](const QString &table, const QString &prefix, qint64 id, int flag, double je,
                            double cash) {
            sql(QStringLiteral("insert into %1 (ID, DJBH, RQ, %2, CKID, JE, %3, uFlag, CZY, YWY) "
                               "values (?, ?, '2032-03-05', 1, 1, ?, ?, ?, 'SYS', '李四')")
                    .arg(table, side.partner, side.cash),
                {id, prefix + QString::number(id), je, cash, flag});
        };
        // A settlement master with uFlag 0 plus one line of amount FKJE. The line names the
        // settled document by DDID (its ID) and by SRCNO and SRCBillNo (its number). The
        // expectations below count this row although its master is a draft.
        auto settle = [&](qint64 id, qint64 docId, const QString &docNo, double amount) {
            const QString no = side.settlePrefix + QString::number(id);
            sql(QStringLiteral(
                    "insert into %1 (ID, DJBH, RQ, %2, uFlag, CZY) values (?, ?, '2032-03-06', 1, 0, 'SYS')")
                    .arg(side.masters, side.partner),
                {id, no});
            sql(QStringLiteral("insert into %1 (ZBID, HH, DJBH, DDID, SRCNO, SRCBillNo, FKJE) values (?, 1, "
                               "?, ?, ?, ?, ?)")
                    .arg(side.lines),
                {id, no, docId, docNo, docNo, amount});
        };
        const QString first = side.outPrefix + QStringLiteral("2032030001");
        const QString back = side.backPrefix + QStringLiteral("2032030001");
        // 1000 with 300 in cash at the time and an earlier 200: 500 settled, still open.
        document(side.out, side.outPrefix, 2032030001, 1, 1000, 300);
        settle(2032030081, 2032030001, first, 200);
        // 400 paid in cash at once leaves nothing open. Document 0003 is a draft, so neither is
        // offered.
        document(side.out, side.outPrefix, 2032030002, 1, 400, 400); // settled in cash at once
        document(side.out, side.outPrefix, 2032030003, 0, 700, 0);   // a draft
        // A return sharing the first document's ID (another number) is settled on its own.
        document(side.back, side.backPrefix, 2032030001, 1, 100, 0);

        TReferSkFkFrm part(side.mode);
        part.dateFrom = QDate(2032, 3, 1);
        part.dateTo = QDate(2032, 3, 31);
        part.presetPartner(1, QStringLiteral("往来单位"));
        part.FormShow();
        // The mode string doubles as the caption.
        EXPECT_EQ(part.Caption, side.mode);
        EXPECT_EQ(column(part.documents(), "DJBH"), (QStringList{first, back}));
        // The return's JE is shown negative: 100 becomes -100.
        EXPECT_EQ(column(part.documents(), "JE"),
                  (QStringList{QStringLiteral("1000"), QStringLiteral("-100")}));
        EXPECT_EQ(column(part.documents(), "YJE"), (QStringList{QStringLiteral("500"), QStringLiteral("0")}));

        ClientDataSet &lines = m_data->ds(side.lineDataSet);
        lines.close();
        // Empty settlement lines with the table's columns, so copied rows are the only rows.
        lines.setCommandText(QStringLiteral("select * from %1 where ZBID = -1").arg(side.lines));
        lines.open();
        part.FTargetDataSet = &lines;
        part.MarkDocument(first, true);
        part.MarkDocument(back, true);
        part.CopyLines();
        ASSERT_EQ(lines.recordCount(), 2);
        EXPECT_EQ(column(lines, "SRCBillNo"), (QStringList{first, back}));
        // Both source columns carry the document number, while DDID carries the shared ID for both
        // rows.
        EXPECT_EQ(column(lines, "SRCNO"), column(lines, "SRCBillNo"));
        EXPECT_EQ(column(lines, "DDID"),
                  (QStringList{QStringLiteral("2032030001"), QStringLiteral("2032030001")}));
        EXPECT_EQ(column(lines, "JE"), (QStringList{QStringLiteral("1000"), QStringLiteral("-100")}));
        // The settled column's name differs per side (YFJE or YSJE), so it is converted for
        // column().
        EXPECT_EQ(column(lines, side.settled.toLatin1().constData()),
                  (QStringList{QStringLiteral("500"), QStringLiteral("0")}));
        lines.cancelUpdates();
        lines.close();

        // Settled in full: no longer offered; another partner sees none of them.
        settle(2032030082, 2032030001, first, 500);
        part.OpenData();
        EXPECT_EQ(column(part.documents(), "DJBH"), QStringList{back});
        // Every row here was inserted for partner 1, so partner 2 sees an empty list.
        part.presetPartner(2, QStringLiteral("另一单位"));
        part.OpenData();
        EXPECT_TRUE(part.documents().isEmpty());
    }
}

TEST_F(PickerTest, GenericPickerFiltersBeginWithOrContainAndTakeQuotesAsText)
{
    class CategoryHelp : public zq::documents::TfrmComHelp
    {
    public:
        // Sets up the generic picker before the base FormCreate runs. Edit1 filters BH and Edit2
        // filters "%MC". The cases below show BH matching from the start and %MC matching anywhere
        // in the name.
        void FormCreate() override
        {
            Caption = QStringLiteral("选择收支类别");
            FTableName = QStringLiteral("SRZCLB");
            DataSetName = QStringLiteral("Srzclb");
            SelectText = QStringLiteral("select S.*, iif(S.SRL,'收入类','支出类') as aSRL from SRZCLB S");
            OrderText = QStringLiteral(" order by BH");
            Filters = {{QStringLiteral("Edit1"), QStringLiteral("编号"), QStringLiteral("BH"), {}},
                       {QStringLiteral("Edit2"), QStringLiteral("名称"), QStringLiteral("%MC"), {}}};
            Columns = {zq::masterdata::gridColumn("BH", "编号", 60),
                       zq::masterdata::gridColumn("MC", "名称", 120)};
            TfrmComHelp::FormCreate();
        }
    };
    sql(QStringLiteral("delete from SRZCLB where BH like 'T9%'"));
    // The doubled quote stores the name O'Brien 费用.
    sql(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (9901, 'T901', 'O''Brien 费用', 0)"));
    sql(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (9902, 'T902', '差旅费', 0)"));
    // X903 has T9 only in its name, so the BH filter "T9" must leave it out.
    sql(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (9903, 'X903', '会议费 T9', 0)"));
    ComHelpView view(std::make_unique<CategoryHelp>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    struct Case {
        const char *bh, *mc;
        QStringList expected;
    };
    const Case cases[] = {
        {"T9", "", {QStringLiteral("T901"), QStringLiteral("T902")}}, // begins with
        {"", "'Bri", {QStringLiteral("T901")}},                       // contains, a quote is a character
        {"", "费 T9", {QStringLiteral("X903")}},
        {"T9", "差旅", {QStringLiteral("T902")}},
    };
    for (const Case &c : cases) {
        view.filterEdit(0)->setText(QString::fromUtf8(c.bh));
        view.filterEdit(1)->setText(QString::fromUtf8(c.mc));
        // Fresh per case; no message may appear, so a quote in the text runs as plain text.
        ScriptedMessages messages;
        // Return in the name edit starts the search.
        QTest::keyClick(view.filterEdit(1), Qt::Key_Return);
        EXPECT_TRUE(messages->shown().isEmpty()) << c.mc;
        EXPECT_EQ(column(ds, "BH"), c.expected) << c.bh << " " << c.mc;
        // OK is enabled only while the list has rows.
        EXPECT_EQ(view.button(QStringLiteral("btnOk"))->isEnabled(), !c.expected.isEmpty());
    }
    // Choosing returns the row.
    view.button(QStringLiteral("btnOk"))->click();
    EXPECT_TRUE(view.part().FSelected);
    EXPECT_EQ(view.part().FSelectedCode, QStringLiteral("T902"));
    EXPECT_EQ(view.part().FSelectedName, QStringLiteral("差旅费"));
    sql(QStringLiteral("delete from SRZCLB where BH like 'T9%' or BH = 'X903'"));
}

TEST_F(PickerTest, ItemPickerFiltersByCategoryChecksAndNames)
{
    ComHelpView view(std::make_unique<TfrmSelectItem>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("选择货品"));
    // The starting list holds every item with ZT <> 0.
    EXPECT_EQ(rows(ds),
              zq::session::QueryValue(QStringLiteral("select count(*) from HP where ZT <> 0")).toInt());

    // A name with a quote finds nothing and breaks nothing.
    view.filterEdit(1)->setText(QStringLiteral("钳'"));
    {
        ScriptedMessages messages;
        view.button(QStringLiteral("btnFind"))->click();
        EXPECT_TRUE(messages->shown().isEmpty());
    }
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_FALSE(view.button(QStringLiteral("btnOk"))->isEnabled());
    // "All" clears the name filter.
    view.button(QStringLiteral("btnAll"))->click();
    EXPECT_EQ(view.filterEdit(1)->text(), QString());

    // A category with sub-categories: its items and those of its direct sub-categories.
    const int parent = zq::session::QueryValue(
                           QStringLiteral("select min(P.ItemType) from Pub_ItemType P where exists "
                                          "(select * from Pub_ItemType C where C.ParentCode = P.ItemType)"))
                           .toInt();
    ASSERT_GT(parent, 0);
    // One level down only: the category's own items plus those of categories whose ParentCode is
    // it.
    const QString inCategory = QStringLiteral("from HP where ZT <> 0 and (HPLBID = %1 or HPLBID in (select "
                                              "ItemType from Pub_ItemType where ParentCode = %1))")
                                   .arg(parent);
    ASSERT_TRUE(view.tree()->selectKey(QString::number(parent)));
    EXPECT_EQ(rows(ds), zq::session::QueryValue(QStringLiteral("select count(*) ") + inCategory).toInt());
    // Check 0 narrows the list to items with IsMaterial set.
    view.check(0)->setChecked(true); // 物料
    view.button(QStringLiteral("btnFind"))->click();
    EXPECT_EQ(rows(ds), zq::session::QueryValue(QStringLiteral("select count(*) ") + inCategory +
                                                QStringLiteral(" and IsMaterial <> 0"))
                            .toInt());
    for (const QString &v : column(ds, "IsMaterial"))
        EXPECT_TRUE(v == QLatin1String("true") || v == QLatin1String("1")) << v.toStdString();
    view.tree()->selectRoot();
    // Back at the root, "All" also clears the check and restores the full list.
    view.button(QStringLiteral("btnAll"))->click();
    EXPECT_FALSE(view.check(0)->isChecked());
    EXPECT_EQ(rows(ds),
              zq::session::QueryValue(QStringLiteral("select count(*) from HP where ZT <> 0")).toInt());
    view.reject();
}

TEST_F(PickerTest, ItemPickerShowsStockUpToTheServerDateAndWritesTheDocumentLines)
{
    const QString today = zq::session::ServerDate();
    const int item = 31;
    // Ledger rows of the item: two warehouses, one row after today that must not count.
    for (const auto &[ck, flag, qty, date] : {std::tuple{1, 1, 10.0, QStringLiteral("2020-01-01")},
                                              std::tuple{1, -1, 3.0, QStringLiteral("2020-01-02")},
                                              std::tuple{2, 1, 5.0, QStringLiteral("2020-01-03")},
                                              std::tuple{1, 1, 100.0, QStringLiteral("2099-01-01")}})
        sql(QStringLiteral("insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, CKID) "
                           "values (?, 'CS', ?, 'TST1', ?, 1, ?, ?)"),
            {date, flag, item, qty, ck});
    ClientDataSet &target = emptyReceiptLines();
    auto part = std::make_unique<TfrmSelectItem>();
    part->FTargetDataSet = &target;
    ScreenshotLook look;
    ComHelpView view(std::move(part));
    view.show();
    auto &picker = static_cast<TfrmSelectItem &>(view.part());
    ClientDataSet &ds = *picker.dataSet();
    EXPECT_EQ(picker.serverDate(), today);
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), item));
    ClientDataSet &stock = picker.stock();
    ASSERT_TRUE(stock.isActive());
    ASSERT_GE(stock.recordCount(), 2);
    for (int row = 0; row < stock.recordCount(); ++row) {
        const QString name = stock.valueAt(row, stock.fieldByName(QStringLiteral("mc")).index()).toString();
        // Each warehouse's expectation is summed the same way up to the server date. Demo ledger
        // rows of item 31 add to the 7 and 5 inserted here.
        const double expected =
            zq::session::QueryValue(
                QStringLiteral("select sum(I.Flag*I.SL) from Inv_Itemlist I inner join CK C on "
                               "I.CKID=C.ID where I.HPID = ? and C.MC = ? and I.RQ <= ?"),
                {item, name, today})
                .toDouble();
        EXPECT_DOUBLE_EQ(stock.valueAt(row, stock.fieldByName(QStringLiteral("qty")).index()).toDouble(),
                         expected)
            << name.toStdString();
    }
    QApplication::processEvents();
    view.grab().save(screenshotPath(QStringLiteral("documents-item-picker.png")));

    // "添加到单据": a posted line per click; the picker stays.
    view.button(QStringLiteral("btnAdd"))->click();
    EXPECT_EQ(target.recordCount(), 1);
    EXPECT_FALSE(target.isEditing());
    EXPECT_EQ(target.fieldByName(QStringLiteral("aBH")).asString(), itemNo(item));
    EXPECT_TRUE(view.isVisible());
    // "全添到单据": every listed item.
    view.filterEdit(0)->setText(itemNo(item));
    view.button(QStringLiteral("btnFind"))->click();
    const int listed = ds.recordCount();
    ASSERT_GE(listed, 1);
    view.button(QStringLiteral("btnAddAll"))->click();
    EXPECT_EQ(target.recordCount(), 1 + listed);
    // "选中退出" on a new line: its aBH, the search text cleared, the picker closed.
    target.append();
    view.button(QStringLiteral("btnOk"))->click();
    EXPECT_EQ(target.state(), ClientDataSet::State::Insert);
    EXPECT_EQ(target.fieldByName(QStringLiteral("aBH")).asString(), itemNo(item));
    EXPECT_EQ(picker.Filters.first().text, QString());
    EXPECT_TRUE(picker.FSelected);
    EXPECT_EQ(picker.FSelectedId, QString::number(item));
    EXPECT_EQ(picker.FSelectedCode, itemNo(item));
    EXPECT_EQ(picker.FSelectedName,
              zq::session::QueryValue(QStringLiteral("select PM from HP where ID = ?"), {item}).toString());
    EXPECT_FALSE(view.isVisible());
    // Cancel the open insert, then drop the posted lines.
    target.cancel();
    target.cancelUpdates();
}

TEST_F(PickerTest, ItemPickerReturnModeAndTheListsStateAfterwards)
{
    // Closed first, so the check at the end shows the picker leaves the shared item list closed.
    ClientDataSet &hp = m_data->ds(QStringLiteral("Hp"));
    hp.close();
    auto part = std::make_unique<TfrmSelectItem>();
    // In return mode, OK fills the FReturn fields instead of writing into a document.
    part->FReturnMode = true;
    ComHelpView view(std::move(part));
    view.show();
    auto &picker = static_cast<TfrmSelectItem &>(view.part());
    ASSERT_TRUE(picker.dataSet()->locate(QStringLiteral("ID"), 32));
    view.button(QStringLiteral("btnOk"))->click();
    // FReturnText begins with ID|BH|PM|GG|DW of item 32. Eight separators in all mean nine fields,
    // so more follow.
    const QString expected =
        zq::session::QueryValue(QStringLiteral("select cstr(ID) & '|' & BH & '|' & PM & '|' & GG & '|' & DW "
                                               "from HP where ID = 32"))
            .toString();
    EXPECT_EQ(picker.FReturnId, QStringLiteral("32"));
    EXPECT_EQ(picker.FReturnBh, itemNo(32));
    EXPECT_TRUE(picker.FReturnText.startsWith(expected + QLatin1Char('|')))
        << picker.FReturnText.toStdString();
    EXPECT_EQ(picker.FReturnText.count(QLatin1Char('|')), 8);
    // The item list was closed before the picker and is closed after it.
    EXPECT_FALSE(hp.isActive());
}

TEST_F(PickerTest, ItemPickerRefusesToDeleteAnItemDocumentsUse)
{
    // A receipt line that uses item 31; no order master is needed.
    received(2032050091, 1, QStringLiteral("CD2032050001"), 1, 2); // a receipt line of item 31
    ComHelpView view(std::make_unique<TfrmSelectItem>());
    view.show();
    ASSERT_TRUE(view.part().dataSet()->locate(QStringLiteral("ID"), 31));
    // Answers Yes to the delete question. The last message must then be the failure title, and
    // item 31 must remain in HP and in the list.
    ScriptedMessages messages({QMessageBox::Yes});
    view.button(QStringLiteral("btnDel"))->click();
    ASSERT_FALSE(messages->shown().isEmpty());
    EXPECT_EQ(messages->shown().last().title, QStringLiteral("资料删除失败"));
    EXPECT_EQ(zq::session::QueryValue(QStringLiteral("select count(*) from HP where ID = 31")).toInt(), 1);
    EXPECT_TRUE(view.part().dataSet()->locate(QStringLiteral("ID"), 31));
    view.reject();
}

TEST_F(PickerTest, ItemPickerAddsAndChangesItemsOnlyForThoseWhoMayOpenTheItemList)
{
    // The user code and the accessible objects are saved and restored after the loop, since the
    // cases overwrite both.
    zq::session::SessionInfo &info = zq::session::sessionInfo();
    const QString code = info.userCode;
    const QStringList objects = zq::session::SystemRights().AccessibleObjects;
    struct Case {
        const char *user;
        QStringList objects;
        bool allowed;
    };
    // SYS is allowed with no objects. U01 is allowed only when mnuHp, the item list, is among its
    // objects.
    const Case cases[] = {{"SYS", {}, true},
                          {"U01", {QStringLiteral("mnuCgsh"), QStringLiteral("mnuHp")}, true},
                          {"U01", {QStringLiteral("mnuCgsh")}, false}};
    for (const Case &c : cases) {
        info.userCode = QLatin1String(c.user);
        zq::session::SystemRights().AccessibleObjects = c.objects;
        ComHelpView view(std::make_unique<TfrmSelectItem>());
        view.show();
        // New and Modify are both enabled or both disabled, following the case.
        EXPECT_EQ(view.button(QStringLiteral("btnNew"))->isEnabled(), c.allowed) << c.user;
        EXPECT_EQ(view.button(QStringLiteral("btnModify"))->isEnabled(), c.allowed) << c.user;
        view.reject();
    }
    info.userCode = code;
    zq::session::SystemRights().AccessibleObjects = objects;
}

TEST_F(PickerTest, PriceChooserOffersTheItemsPricesAsBareNumbers)
{
    // Item TST-P12 with prices JJ 10, JJJ 12, JQJ 11 and F1–F3 of 1, 2 and 3.
    sql(QStringLiteral("insert into HP (ID, BH, PM, DW, JJ, JJJ, JQJ, F1, F2, F3, ZT, HPLBID) "
                       "values (99001, 'TST-P12', '测试螺钉', '盒', 10, 12, 11, 1, 2, 3, 1, 1)"));
    zq::documents::TFrmSelectPrice dialog;
    QString chosenName, chosenPrice;
    dialog.onPriceChosen = [&](const QString &name, const QString &price) {
        chosenName = name;
        chosenPrice = price;
    };
    // The second argument, the current price 9, is put into the combo's edit text.
    dialog.setItem(QStringLiteral("TST-P12"), QStringLiteral("9"));
    EXPECT_EQ(dialog.itemName(), QStringLiteral("测试螺钉"));
    EXPECT_EQ(dialog.unit(), QStringLiteral("盒"));
    // One entry per price column, in the order JJ, JJJ, JQJ, F1, F2, F3, each as label plus value.
    EXPECT_EQ(dialog.entries(),
              (QStringList{QStringLiteral("采购价：10"), QStringLiteral("销售价：12"),
                           QStringLiteral("领用价：11"), QStringLiteral("参考价格一：1"),
                           QStringLiteral("参考价格二：2"), QStringLiteral("参考价格三：3")}));
    EXPECT_EQ(dialog.priceCombo()->currentText(), QStringLiteral("9"));
    // Letters are not taken.
    QTest::keyClick(dialog.priceCombo()->lineEdit(), Qt::Key_A);
    EXPECT_EQ(dialog.priceCombo()->currentText(), QStringLiteral("9"));
    // Entry 1 is "销售价：12"; the callback receives the name and only the number 12.
    dialog.priceCombo()->setCurrentIndex(1);
    dialog.confirm();
    EXPECT_EQ(chosenName, QStringLiteral("测试螺钉"));
    EXPECT_EQ(chosenPrice, QStringLiteral("12"));

    zq::documents::TFrmSelectPrice unknown;
    // An unknown code gives an empty name and no entries.
    unknown.setItem(QStringLiteral("TST-NONE"), QStringLiteral("5"));
    EXPECT_EQ(unknown.itemName(), QString());
    EXPECT_TRUE(unknown.entries().isEmpty());
    sql(QStringLiteral("delete from HP where ID = 99001"));
}
