// Audit, un-audit and delete of the document window over the real server: the questions and
// refusals, one and two audit levels with the buttons' captions, the ledger rows the batch
// writes, a stale window refused and reloaded, and the delete of a draft.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/systemfunctionright.h"
#include "client/documents/documentrules.h"
#include "client/documents/documentstore.h"
#include "client/documents/documenttestsupport.h"
#include "client/documents/frmcomdj.h"
#include "client/masterdata/gridcolumns.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetrules.h"
#include "platform/widgets/messageservice.h"

#include <QAction>
#include <QApplication>
#include <QLabel>

using zq::dataset::ClientDataSet;
using zq::documents::TfrmComDj;
using zq::masterdata::gridColumn;
using zq::session::QueryValue;
using zq::widgets::ScriptedMessages;

namespace
{

// The smallest receipt window: the kind's defaults, an item column and a quantity.
class SmallReceipt : public TfrmComDj
{
public:
    SmallReceipt() : TfrmComDj(*zq::schema::findDocumentKind(QStringLiteral("CGSH")))
    {
        strMxRequiredFields = QStringLiteral("HPID");
        strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
        Columns = {gridColumn("HH", "行号", 40), gridColumn("aBH", "货品编号", 110),
                   gridColumn("SL", "数量", 70), gridColumn("DJ", "单价", 80)};
    }
    void ZbOnNewRecord(ClientDataSet &ds) override
    {
        TfrmComDj::ZbOnNewRecord(ds);
        ds.fieldByName(QStringLiteral("GYSID"))
            .setValue(QueryValue(QStringLiteral("select min(ID) from GYS")));
        ds.fieldByName(QStringLiteral("CKID")).setValue(QueryValue(QStringLiteral("select min(ID) from CK")));
        ds.fieldByName(QStringLiteral("YWY")).setAsString(QStringLiteral("李华"));
    }
};

class ComDjAuditTest : public SysSessionTest
{
protected:
    void SetUp() override
    {
        SysSessionTest::SetUp();
        // The permission object the main window creates: the company's audit level count.
        m_global = std::make_unique<zq::session::TGlobal>();
    }
    void TearDown() override
    {
        m_global.reset();
        SysSessionTest::TearDown();
    }

    // A saved receipt with `lines` lines; the window stays open on it.
    static void newReceipt(SmallReceipt &w, int lines)
    {
        w.FOpenMode = QStringLiteral("A");
        w.show();
        QApplication::processEvents();
        ClientDataSet &mx = *w.mx();
        const QVariant item = QueryValue(QStringLiteral("select min(ID) from HP"));
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                mx.append();
            else if (!mx.isEditing())
                mx.edit();
            mx.fieldByName(QStringLiteral("HPID")).setValue(item);
            mx.fieldByName(QStringLiteral("aBH")).setAsString(QStringLiteral("X"));
            mx.fieldByName(QStringLiteral("SL")).setAsFloat(i + 1);
            mx.fieldByName(QStringLiteral("DJ")).setAsFloat(10);
            mx.post();
        }
        w.action(QStringLiteral("aSave"))->trigger();
    }
    static qint64 ledgerRows(const QString &billNo)
    {
        return QueryValue(QStringLiteral("select count(*) from Inv_Itemlist where DJBH = ?"), {billNo})
            .toLongLong();
    }
    static qint64 storedFlag(qint64 id)
    {
        return QueryValue(QStringLiteral("select uFlag from CGSHZB where ID = ?"), {id}).toLongLong();
    }

    DocumentRulesInstalled m_rules;
    std::unique_ptr<zq::session::TGlobal> m_global;
};

// One level: audit asks, posts the lines and locks the document; delete is refused; un-audit
// asks and takes the ledger rows away again.
TEST_F(ComDjAuditTest, AuditAndUnauditWithOneLevel)
{
    zq::session::SystemRights().fAuditNum = 1;
    ScriptedMessages messages;
    SmallReceipt w;
    newReceipt(w, 3);
    ASSERT_FALSE(w.FCanSave) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    const qint64 id = w.zb()->fieldByName(QStringLiteral("ID")).asInteger();
    const QString billNo = w.zb()->fieldByName(QStringLiteral("DJBH")).asString();
    EXPECT_EQ(w.action(QStringLiteral("aAudit"))->text(), QStringLiteral("审核"));

    messages->script({QMessageBox::No});
    w.action(QStringLiteral("aAudit"))->trigger();
    EXPECT_EQ(messages->last().text, QStringLiteral("确定要审核此单据吗?"));
    EXPECT_EQ(messages->last().title, QStringLiteral("审核单据"));
    EXPECT_EQ(messages->last().defaultButton, QMessageBox::No);
    EXPECT_EQ(storedFlag(id), 0);

    messages->script({QMessageBox::Yes});
    w.action(QStringLiteral("aAudit"))->trigger();
    EXPECT_EQ(storedFlag(id), 1);
    EXPECT_EQ(w.zb()->fieldByName(QStringLiteral("uFlag")).asInteger(), 1);
    EXPECT_EQ(w.zb()->changeCount(), 0);
    EXPECT_EQ(ledgerRows(billNo), 3);
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("已审核"));
    for (const char *name : {"aAudit", "aDel", "aModify", "aSave", "aInsert", "aDelete"})
        EXPECT_FALSE(w.action(QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(w.action(QStringLiteral("aUnAudit"))->isEnabled());

    // Delete of an audited document is refused whatever the button says.
    zq::dataset::runAbortable([&w] { w.aDelExecute(); });
    EXPECT_EQ(messages->last().text, QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"));
    EXPECT_EQ(storedFlag(id), 1);

    messages->script({QMessageBox::Yes});
    w.action(QStringLiteral("aUnAudit"))->trigger();
    EXPECT_EQ(messages->shown().at(messages->shown().size() - 1).text, QStringLiteral("确定要反审此单据吗?"));
    EXPECT_EQ(storedFlag(id), 0);
    EXPECT_EQ(ledgerRows(billNo), 0);
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("草稿"));
    EXPECT_FALSE(w.action(QStringLiteral("aUnAudit"))->isEnabled());
    w.close();
}

// Two levels: the first audit only raises uFlag (the button then reads "二审"), the second posts.
TEST_F(ComDjAuditTest, TwoLevelsPostAtTheLast)
{
    zq::session::SystemRights().fAuditNum = 2;
    ScriptedMessages messages;
    SmallReceipt w;
    newReceipt(w, 2);
    const qint64 id = w.zb()->fieldByName(QStringLiteral("ID")).asInteger();
    const QString billNo = w.zb()->fieldByName(QStringLiteral("DJBH")).asString();
    EXPECT_EQ(w.action(QStringLiteral("aAudit"))->text(), QStringLiteral("一审"));
    messages->script({QMessageBox::Yes});
    w.action(QStringLiteral("aAudit"))->trigger();
    EXPECT_EQ(storedFlag(id), 1);
    EXPECT_EQ(ledgerRows(billNo), 0);
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("草稿"));
    EXPECT_EQ(w.action(QStringLiteral("aAudit"))->text(), QStringLiteral("二审"));
    EXPECT_FALSE(w.action(QStringLiteral("aDel"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("aUnAudit"))->isEnabled());
    // Partly audited: locked until "修改", which opens it for editing and stops auditing.
    EXPECT_FALSE(w.FPanelEditable);
    EXPECT_FALSE(w.action(QStringLiteral("aInsert"))->isEnabled());
    w.action(QStringLiteral("aModify"))->trigger();
    EXPECT_TRUE(w.FPanelEditable);
    EXPECT_TRUE(w.action(QStringLiteral("aSave"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("aInsert"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("aAudit"))->isEnabled());
    w.zb()->edit();
    w.zb()->fieldByName(QStringLiteral("BZ")).setAsString(QStringLiteral("一审后改"));
    w.action(QStringLiteral("aSave"))->trigger();
    EXPECT_EQ(QueryValue(QStringLiteral("select BZ from CGSHZB where ID = ?"), {id}).toString(),
              QStringLiteral("一审后改"));
    EXPECT_EQ(storedFlag(id), 1);
    EXPECT_TRUE(w.action(QStringLiteral("aAudit"))->isEnabled());
    EXPECT_EQ(w.action(QStringLiteral("aAudit"))->text(), QStringLiteral("二审"));
    messages->script({QMessageBox::Yes});
    w.action(QStringLiteral("aAudit"))->trigger();
    EXPECT_EQ(storedFlag(id), 2);
    EXPECT_EQ(ledgerRows(billNo), 2);
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("已审核"));
    EXPECT_EQ(w.action(QStringLiteral("aAudit"))->text(), QStringLiteral("二审"));
    // Already audited.
    zq::dataset::runAbortable([&w] { w.aAuditExecute(); });
    EXPECT_EQ(messages->last().text, QStringLiteral("本单据已经审核"));
    messages->script({QMessageBox::Yes});
    w.action(QStringLiteral("aUnAudit"))->trigger();
    EXPECT_EQ(storedFlag(id), 0);
    EXPECT_EQ(ledgerRows(billNo), 0);
    w.close();
}

// A window that shows a level another user has already passed is refused, says so and reads
// the document again; nothing is posted twice.
TEST_F(ComDjAuditTest, StaleWindowIsRefusedAndReloaded)
{
    zq::session::SystemRights().fAuditNum = 1;
    ScriptedMessages messages;
    SmallReceipt w;
    newReceipt(w, 1);
    const qint64 id = w.zb()->fieldByName(QStringLiteral("ID")).asInteger();
    const QString billNo = w.zb()->fieldByName(QStringLiteral("DJBH")).asString();
    // Another user audits meanwhile (their batch: the flag and the ledger row).
    zq::documents::auditDocument(*zq::schema::findDocumentKind(QStringLiteral("CGSH")), id, billNo, 0, 1);
    ASSERT_EQ(ledgerRows(billNo), 1);
    messages->script({QMessageBox::Yes});
    w.action(QStringLiteral("aAudit"))->trigger();
    EXPECT_TRUE(messages->last().text.contains(QStringLiteral("其他用户")))
        << messages->last().text.toStdString();
    EXPECT_EQ(ledgerRows(billNo), 1);
    EXPECT_EQ(w.zb()->fieldByName(QStringLiteral("uFlag")).asInteger(), 1);
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("已审核"));
    EXPECT_EQ(w.zb()->changeCount(), 0);
    w.close();
}

// Delete of a draft asks and removes master and lines together; No keeps it.
TEST_F(ComDjAuditTest, DeleteDraftRemovesMasterAndLines)
{
    ScriptedMessages messages;
    SmallReceipt w;
    newReceipt(w, 2);
    const qint64 id = w.zb()->fieldByName(QStringLiteral("ID")).asInteger();
    messages->script({QMessageBox::No});
    w.action(QStringLiteral("aDel"))->trigger();
    EXPECT_EQ(messages->last().text, QStringLiteral("确定要删除此张单吗?"));
    EXPECT_EQ(messages->last().title, QStringLiteral("资料删除"));
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from CGSHZB where ID = ?"), {id}).toInt(), 1);
    messages->script({QMessageBox::Yes});
    w.action(QStringLiteral("aDel"))->trigger();
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from CGSHZB where ID = ?"), {id}).toInt(), 0);
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from CGSH where ZBID = ?"), {id}).toInt(), 0);
    EXPECT_FALSE(w.zb()->locate(QStringLiteral("ID"), id));
    EXPECT_EQ(w.zb()->changeCount(), 0);
    w.close();
}

} // namespace
