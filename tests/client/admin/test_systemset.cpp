// The system settings over a real server: company data, the audit levels and their function
// items (and the refusal while a document is audited), the margins, the template file and the
// registers' default date range in SystemSet.ini.

#include "client/admin/systemsetfrm.h"
#include "client/data/clientsettings.h"
#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/inifile.h"
#include "client/masterdata/comeditview.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/pagecontrol.h"
#include "schema/documentkinds.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <memory>

using zq::admin::TSystemSetFrm;
using zq::masterdata::ComEditView;
using zq::session::QueryValue;
using zq::widgets::messages;

namespace
{

// Fixture for the system settings window. SetUp turns every document back into a draft, and
// TearDown restores one audit level, empty margins and no level items for the tests that follow.
class SystemSetTest : public SysSessionTest
{
protected:
    void SetUp() override
    {
        SysSessionTest::SetUp();
        // The demo account set comes with audited purchase documents; these tests start from a
        // set whose documents are all drafts (nothing posted, stock at the opening quantities).
        QStringList masters;
        // Collects each master table once; kinds that share a master table would otherwise be
        // updated repeatedly.
        for (const zq::schema::DocumentKind &k : zq::schema::documentKinds())
            if (!masters.contains(k.masterTable))
                masters << k.masterTable;
        for (const QString &table : std::as_const(masters))
            adminSql(QStringLiteral("update %1 set uFlag = 0 where uFlag > 0").arg(table));
        adminSql(QStringLiteral("delete from Inv_Itemlist"));
        // Stock goes back to the opening quantities once the ledger rows in Inv_Itemlist have been
        // removed.
        adminSql(QStringLiteral("update HPKC set JCS = QCS"));
    }
    void TearDown() override
    {
        // The shared demo account set keeps one audit level and its margins for the next tests.
        adminSql(QStringLiteral("update CompanyInfo set fAuditNum = 1, fExcelPageSetup = ''"));
        // Removes the function items with IndexNo starting "04", which a change of audit levels
        // creates (see levelItems).
        adminSql(QStringLiteral("delete from Sys_FuncItem where IndexNo like '04%'"));
        SysSessionTest::TearDown();
    }
    std::unique_ptr<ComEditView> open()
    {
        // The window factory returns a plain widget; it is cast to ComEditView and owned by the
        // returned unique_ptr. Events are processed so the view is fully shown before a test uses
        // it.
        auto *w = static_cast<ComEditView *>(zq::admin::CreateSystemSetWindow(*m_data, nullptr));
        std::unique_ptr<ComEditView> view(w);
        view->show();
        QApplication::processEvents();
        return view;
    }
    // A dynamic_cast to a reference throws std::bad_cast if the view's part is not a
    // TSystemSetFrm.
    static TSystemSetFrm &part(ComEditView &v) { return dynamic_cast<TSystemSetFrm &>(v.part()); }
    static void ok(ComEditView &v) { v.findChild<QPushButton *>(QStringLiteral("btnOk_New"))->click(); }
    // Returns the audit-level function items (IndexNo starting "04") in IndexNo order, each as
    // IndexNo, FuncItemNo, FuncItemName and ObjectType.
    QList<QStringList> levelItems()
    {
        QList<QStringList> out;
        auto &tmp = m_data->Tmp();
        tmp.setCommandText(
            QStringLiteral("select IndexNo, FuncItemNo, FuncItemName, ObjectType from Sys_FuncItem "
                           "where IndexNo like '04%' order by IndexNo"));
        tmp.open();
        tmp.fetchAll();
        for (int r = 0; r < tmp.recordCount(); ++r)
            out << QStringList{tmp.valueAt(r, 0).toString(), tmp.valueAt(r, 1).toString(),
                               tmp.valueAt(r, 2).toString(), tmp.valueAt(r, 3).toString()};
        tmp.close();
        return out;
    }
    int storedLevels() { return QueryValue(QStringLiteral("select fAuditNum from CompanyInfo")).toInt(); }
};

TEST_F(SystemSetTest, AuditLevelsOneToThreeAndBackRebuildTheLevelItems)
{
    {
        auto v = open();
        TSystemSetFrm &p = part(*v);
        EXPECT_EQ(v->windowTitle(), QStringLiteral("系统设置"));
        EXPECT_EQ(p.auditCombo()->count(), 9); // every level has a Chinese numeral name
        EXPECT_EQ(p.auditCombo()->currentText(), QStringLiteral("1"));
        // Index 2 is "3" levels, since index 0 shows "1". Storing 3 creates one item for each
        // level beyond the first: 041 and 042.
        p.auditCombo()->setCurrentIndex(2);
        messages().clearShown();
        ok(*v);
        // A successful save shows the re-login notice and closes the window.
        EXPECT_EQ(messages().last().text, QStringLiteral("修改系统设置后，请关闭软件重新登录！"));
        EXPECT_FALSE(v->isVisible());
    }
    EXPECT_EQ(storedLevels(), 3);
    EXPECT_EQ(levelItems(), (QList<QStringList>{{"041", "Auditing2", "二审", "Bill"},
                                                {"042", "Auditing3", "三审", "Bill"}}));

    {
        auto v = open();
        EXPECT_EQ(part(*v).auditCombo()->currentText(), QStringLiteral("3"));
        // Back to index 0, that is one level: the stored count returns to 1 and both level items
        // are removed.
        part(*v).auditCombo()->setCurrentIndex(0);
        ok(*v);
    }
    EXPECT_EQ(storedLevels(), 1);
    EXPECT_TRUE(levelItems().isEmpty());
}

// Any document of any kind audited at any level stops the change: an order (no ledger rows)
// as much as a receipt; the window stays open and nothing is stored.
TEST_F(SystemSetTest, AuditLevelChangeIsRefusedWhileADocumentIsAudited)
{
    const struct {
        const char *table;
        const char *insert;
    } cases[] = {
        {"CGDDZB",
         "insert into CGDDZB (ID, DJBH, RQ, uFlag) values (990001, 'CD202612999', #2026-12-01#, 1)"},
        {"XSSKZB",
         "insert into XSSKZB (ID, DJBH, RQ, uFlag) values (990001, 'XK202612999', #2026-12-01#, 1)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        adminSql(QString::fromUtf8(c.insert));
        auto v = open();
        TSystemSetFrm &p = part(*v);
        // Index 1 asks for two levels, which the audited document must block.
        p.auditCombo()->setCurrentIndex(1);
        messages().clearShown();
        ok(*v);
        EXPECT_EQ(messages().last().text, TSystemSetFrm::kAuditedMessage);
        EXPECT_TRUE(v->isVisible());
        EXPECT_EQ(storedLevels(), 1);
        EXPECT_TRUE(levelItems().isEmpty());
        // Back to the level it had: the rest saves.
        p.auditCombo()->setCurrentIndex(0);
        ok(*v);
        EXPECT_FALSE(v->isVisible());
        // The audited row is removed before the next case, so each case is blocked by its own
        // table alone.
        adminSql(QStringLiteral("delete from %1 where ID = 990001").arg(QString::fromUtf8(c.table)));
    }
    // A draft (uFlag 0) does not count.
    adminSql(QStringLiteral(
        "insert into CGDDZB (ID, DJBH, RQ, uFlag) values (990002, 'CD202612998', #2026-12-01#, 0)"));
    {
        auto v = open();
        part(*v).auditCombo()->setCurrentIndex(1);
        ok(*v);
        EXPECT_FALSE(v->isVisible());
    }
    // With only a draft present, index 1 is stored as 2 levels.
    EXPECT_EQ(storedLevels(), 2);
    adminSql(QStringLiteral("delete from CGDDZB where ID = 990002"));
}

TEST_F(SystemSetTest, CompanyDataMarginsAndTemplateFile)
{
    // The company name is saved here and written back at the end of the test.
    const QString company = QueryValue(QStringLiteral("select fCompanyName from CompanyInfo")).toString();
    // Only three comma-separated pieces are stored, so the window shows kMarginDefaults instead.
    adminSql(QStringLiteral("update CompanyInfo set fExcelPageSetup = '2,2,1'"));
    {
        auto v = open();
        TSystemSetFrm &p = part(*v);
        QStringList shown;
        for (QLineEdit *e : p.marginEdits())
            shown << e->text();
        EXPECT_EQ(shown, TSystemSetFrm::kMarginDefaults); // fewer than six pieces: the defaults

        // RzDBEdit_ID is the edit bound to fCompanyName; the stored name is checked after saving.
        auto *name = v->findChild<QLineEdit *>(QStringLiteral("RzDBEdit_ID"));
        ASSERT_TRUE(name);
        name->setFocus();
        name->setText(QStringLiteral("智启测试公司"));
        // setText alone does not emit textEdited, since Qt emits it only for user edits, so it is
        // emitted by hand to mimic typing.
        Q_EMIT name->textEdited(name->text()); // as typing does
        p.marginEdits().at(0)->setText(QStringLiteral("2.5"));

        // The browse button: a chosen file goes into the field, cancelling leaves it.
        p.chooseTemplateFile = [] { return QStringLiteral("/opt/模板/出库单.xlsx"); };
        // FieldPicker for fExportModalFile writes the path that chooseTemplateFile returns into
        // the dataset. An empty return, as below, leaves the field unchanged.
        p.FieldPicker(QStringLiteral("fExportModalFile"));
        EXPECT_EQ(p.FDataSet->fieldByName(QStringLiteral("fExportModalFile")).asString(),
                  QStringLiteral("/opt/模板/出库单.xlsx"));
        p.chooseTemplateFile = [] { return QString(); };
        p.FieldPicker(QStringLiteral("fExportModalFile"));
        EXPECT_EQ(p.FDataSet->fieldByName(QStringLiteral("fExportModalFile")).asString(),
                  QStringLiteral("/opt/模板/出库单.xlsx"));

        // A margin that is no number is refused and nothing is stored.
        p.marginEdits().at(3)->setText(QString());
        messages().clearShown();
        ok(*v);
        EXPECT_EQ(messages().last().text, QStringLiteral("页边距“右”必须是不小于 0 的数字"));
        EXPECT_TRUE(v->isVisible());
        p.marginEdits().at(3)->setText(QStringLiteral("1"));
        ok(*v);
        EXPECT_FALSE(v->isVisible());
    }
    EXPECT_EQ(QueryValue(QStringLiteral("select fExcelPageSetup from CompanyInfo")).toString(),
              QStringLiteral("2.5,1.5,1,1,0.5,0.5"));
    EXPECT_EQ(QueryValue(QStringLiteral("select fCompanyName from CompanyInfo")).toString(),
              QStringLiteral("智启测试公司"));
    EXPECT_EQ(QueryValue(QStringLiteral("select fExportModalFile from CompanyInfo")).toString(),
              QStringLiteral("/opt/模板/出库单.xlsx"));
    {
        auto v = open();
        EXPECT_EQ(part(*v).marginEdits().at(0)->text(), QStringLiteral("2.5"));
        v->findChild<QPushButton *>(QStringLiteral("btnCancel_New"))->click();
    }
    // Writes the saved company name back through a bound parameter and clears the template file.
    m_data->cn().execute(QStringLiteral("pTmp"),
                         QStringLiteral("update CompanyInfo set fCompanyName = ?, fExportModalFile = ''"),
                         {company});
}

TEST_F(SystemSetTest, RegisterDateRangeIsKeptInSystemSetIni)
{
    const QString ini = zq::session::ClientSettings::systemSetPath();
    // The settings file must not exist yet, so the first window shows the defaults: choice 0, day
    // 1, and every edit disabled.
    ASSERT_FALSE(QFile::exists(ini)); // a fresh workstation
    {
        auto v = open();
        TSystemSetFrm &p = part(*v);
        EXPECT_TRUE(p.dateChoices().at(0)->isChecked());
        EXPECT_EQ(p.dayEdit()->value(), 1);
        EXPECT_FALSE(p.dayEdit()->isEnabled());
        EXPECT_FALSE(p.dateAEdit()->isEnabled());
        // Choice 3 enables both date edits and disables the day edit; choice 2 enables only the
        // day edit.
        p.dateChoices().at(3)->setChecked(true);
        EXPECT_TRUE(p.dateAEdit()->isEnabled());
        EXPECT_TRUE(p.dateBEdit()->isEnabled());
        EXPECT_FALSE(p.dayEdit()->isEnabled());
        p.dateChoices().at(2)->setChecked(true);
        EXPECT_TRUE(p.dayEdit()->isEnabled());
        EXPECT_FALSE(p.dateAEdit()->isEnabled());
        p.dayEdit()->setValue(7);
        ok(*v);
    }
    const zq::session::IniFile file(ini);
    EXPECT_EQ(file.readString(QStringLiteral("CurrentWork"), QStringLiteral("ItemIndex")),
              QStringLiteral("2"));
    EXPECT_EQ(file.readString(QStringLiteral("CurrentWork"), QStringLiteral("Day")), QStringLiteral("7"));
    // The unused DateA is saved as well, holding today's date, which the date edit started with.
    EXPECT_EQ(file.readString(QStringLiteral("CurrentWork"), QStringLiteral("DateA")),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

    {
        auto v = open();
        TSystemSetFrm &p = part(*v);
        EXPECT_TRUE(p.dateChoices().at(2)->isChecked());
        EXPECT_EQ(p.dayEdit()->value(), 7);
        p.dateChoices().at(3)->setChecked(true);
        p.dateAEdit()->setDate(QDate(2026, 1, 1));
        p.dateBEdit()->setDate(QDate(2026, 3, 31));
        ok(*v);
    }
    // read is given a reference date; with choice 3 the stored dates come back exactly as set.
    const zq::admin::RegisterDateSetting s = zq::admin::RegisterDateSetting::read(QDate(2026, 12, 17));
    EXPECT_EQ(s.itemIndex, 3);
    EXPECT_EQ(s.dateA, QDate(2026, 1, 1));
    EXPECT_EQ(s.dateB, QDate(2026, 3, 31));
}

TEST_F(SystemSetTest, Screenshots)
{
    ScreenshotLook look;
    auto v = open();
    const char *names[] = {"system-settings.png", "system-settings-documents.png",
                           "system-settings-print.png"};
    // The three pages are shown in turn and each is grabbed into its own image; the window is then
    // cancelled.
    auto *pages = v->findChild<zq::widgets::PageControl *>();
    ASSERT_TRUE(pages);
    for (int i = 0; i < 3; ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_TRUE(v->grab().save(screenshotPath(QString::fromLatin1(names[i]))));
    }
    v->findChild<QPushButton *>(QStringLiteral("btnCancel_New"))->click();
}

} // namespace
