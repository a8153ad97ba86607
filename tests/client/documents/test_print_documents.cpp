// "打印" and "导出Excel" of the document window on a demo purchase receipt: the workbook holds the
// window's header, lines and totals as the window shows them (read back cell by cell), goes into
// the company's template below its head rows, forgets a template that is gone, reports a file
// it cannot write; the print preview shows the same layout and the PDF of it holds the
// document's texts.

#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/systemfunctionright.h"
#include "client/documents/documenttestsupport.h"
#include "client/documents/documentwindowfactory.h"
#include "client/documents/frmpurin.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/office/demoprinttemplate.h"
#include "platform/office/sheetprinter.h"
#include "platform/office/sheetxlsx.h"
#include "platform/office/xlsxreader.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridexport.h"
#include "platform/widgets/scriptedmessages.h"
#include "schema/seeds.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

using zq::dataset::ClientDataSet;
using zq::documents::DocumentWindowRequest;
using zq::documents::TfrmPurIn;
using zq::office::XlsxReader;
using zq::session::QueryValue;

namespace
{

class PrintDocumentTest : public LookSessionTest
{
protected:
    DocumentRulesInstalled m_rules;
    QTemporaryDir m_dir;

    // The demo's template where the demo settings look for it: beside the program.
    QString demoTemplateBesideProgram()
    {
        // Tests run as parallel processes from the same folder: the file is written once under a
        // name of this process's and renamed into place whole, and never removed under another
        // test's feet (it is the same file for all of them).
        const QString file =
            QDir(QCoreApplication::applicationDirPath()).filePath(zq::schema::demoPrintTemplateFile());
        if (QFileInfo::exists(file))
            return file;
        const QString mine = file + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
        QString error;
        EXPECT_TRUE(zq::office::writeDemoPrintTemplate(mine, &error)) << error.toStdString();
        EXPECT_EQ(::rename(QFile::encodeName(mine).constData(), QFile::encodeName(file).constData()), 0);
        return file;
    }
    std::unique_ptr<zq::session::TGlobal> m_global;

    void SetUp() override
    {
        LookSessionTest::SetUp();
        // The permission object the main window creates: the company settings as logged in.
        m_global = std::make_unique<zq::session::TGlobal>();
    }
    void TearDown() override
    {
        zq::widgets::setSaveDialogHook({});
        m_global.reset();
        LookSessionTest::TearDown();
    }

    // An audited demo receipt with several lines, shown in its window.
    std::unique_ptr<TfrmPurIn> openReceipt()
    {
        const QString billNo =
            QueryValue(QStringLiteral("select min(Z.DJBH) from CGSHZB Z where Z.uFlag = 1 and"
                                      " (select count(*) from CGSH D where D.ZBID = Z.ID) >= 3"))
                .toString();
        EXPECT_FALSE(billNo.isEmpty());
        ClientDataSet *zb = m_data->dataSet(QStringLiteral("Cgshzb"));
        zb->close();
        zb->setCommandText(QStringLiteral(
            "select Z.*, iif(Z.FPLX=1,'收据',iif(Z.FPLX=2,'普通发票','增值税发票')) as aFPLX,"
            " G.BH as aGYSBH, G.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, A.MC as aZHMC"
            " from (((CGSHZB Z left join GYS G on Z.GYSID=G.ID) left join CK C on Z.CKID=C.ID)"
            " left join SFKFS S on Z.SFKFSID=S.ID) left join ZH A on Z.ZHID=A.ID where Z.DJBH = ?"));
        zb->setParams({billNo});
        zb->open();
        auto w = std::make_unique<TfrmPurIn>();
        DocumentWindowRequest request;
        request.openMode = QStringLiteral("M");
        w->applyRequest(request);
        w->show();
        QApplication::processEvents();
        return w;
    }

    // "导出Excel" answered with a file name.
    static void exportAs(TfrmPurIn &w, const QString &file)
    {
        zq::widgets::setSaveDialogHook([file](QFileDialog &dialog) {
            dialog.selectFile(file);
            return true;
        });
        w.action(QStringLiteral("Menu_ExportExcel"))->trigger();
        zq::widgets::setSaveDialogHook({});
    }

    // The first row (0-based) whose first column holds the text; -1 when none.
    static int rowOf(const XlsxReader &sheet, const QString &text)
    {
        for (int r = 0; r < sheet.rowCount(); ++r)
            if (sheet.cell(r, 0).toString() == text)
                return r;
        return -1;
    }

    static QString pdfText(const QString &pdf)
    {
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// The sheet's rows of the lines hold the grid's values: texts as shown, quantities as numbers
// (zero empty), prices and amounts rounded to two decimals; the totals row follows.
void expectLinesAsTheGrid(const XlsxReader &sheet, int titleRow, TfrmPurIn &w)
{
    ClientDataSet &mx = *w.mx();
    const zq::widgets::DataGrid &grid = *w.grid();
    QList<int> shown;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            shown << c;
    for (int i = 0; i < shown.size(); ++i)
        EXPECT_EQ(sheet.cell(titleRow, i).toString(), grid.columnAt(shown.at(i)).title) << i;
    double total = 0;
    for (int r = 0; r < mx.recordCount(); ++r) {
        for (int i = 0; i < shown.size(); ++i) {
            const QString field = grid.columnAt(shown.at(i)).fieldName;
            const zq::dataset::Field &f = mx.fieldByName(field);
            const QVariant got = sheet.cell(titleRow + 1 + r, i);
            if (f.isNumeric()) {
                const double value = mx.valueAt(r, f.index()).toDouble();
                if (value == 0) {
                    EXPECT_FALSE(got.isValid()) << field.toStdString() << " line " << r;
                } else if (zq::office::TContainerIterator::isMoneyField(field)) {
                    EXPECT_DOUBLE_EQ(got.toDouble(), std::round(value * 100) / 100) << field.toStdString();
                    EXPECT_EQ(sheet.numberFormat(titleRow + 1 + r, i), QStringLiteral("0.00"));
                } else {
                    EXPECT_DOUBLE_EQ(got.toDouble(), value) << field.toStdString();
                }
                if (field == QLatin1String("cJE"))
                    total += value;
            } else {
                EXPECT_EQ(got.toString(), mx.displayTextAt(r, f.index()))
                    << field.toStdString() << " line " << r;
            }
        }
    }
    const int totals = titleRow + 1 + mx.recordCount();
    EXPECT_EQ(sheet.cell(totals, 0).toString(), QStringLiteral("合计"));
    const int amount = int(shown.indexOf(grid.findColumn(QStringLiteral("cJE"))));
    ASSERT_GE(amount, 0);
    EXPECT_NEAR(sheet.cell(totals, amount).toDouble(), total, 0.006);
}

} // namespace

TEST_F(PrintDocumentTest, ExportedReceiptHoldsTheHeaderLinesAndTotalsOfTheWindow)
{
    zq::widgets::ScriptedMessages messages;
    auto w = openReceipt();
    ASSERT_GE(w->mx()->recordCount(), 3);
    zq::session::SystemRights().fExportModalFile.clear();
    // A name without extension gets ".xlsx".
    exportAs(*w, m_dir.filePath(QStringLiteral("入库单")));
    const QString file = m_dir.filePath(QStringLiteral("入库单.xlsx"));
    XlsxReader sheet;
    ASSERT_TRUE(sheet.open(file)) << sheet.error().toStdString();
    EXPECT_TRUE(messages->shownTexts().isEmpty()) << messages->shownTexts().join(u'|').toStdString();

    EXPECT_EQ(sheet.cell(1, 0).toString(), w->Caption.trimmed());
    // The first header row names the document: date and number.
    EXPECT_EQ(sheet.cell(3, 1).toString(), QStringLiteral("日期"));
    EXPECT_EQ(sheet.cell(3, 2).toString(), w->zb()->fieldByName(QStringLiteral("RQ")).asString());
    EXPECT_EQ(sheet.cell(3, 3).toString(), QStringLiteral("单号"));
    EXPECT_EQ(sheet.cell(3, 4).toString(), w->zb()->fieldByName(QStringLiteral("DJBH")).asString());
    // The header panel's supplier and warehouse, each beside its label.
    const QString supplier = w->zb()->fieldByName(QStringLiteral("aGYSMC")).asString();
    const int titleRow = rowOf(sheet, QStringLiteral("行号"));
    ASSERT_GT(titleRow, 4);
    bool found = false;
    for (int r = 4; r < titleRow; ++r)
        for (int c = 1; c < sheet.columnCount(); ++c)
            found = found || (sheet.cell(r, c).toString() == supplier && c > 1 &&
                              !sheet.cell(r, c - 1).toString().isEmpty());
    EXPECT_TRUE(found) << supplier.toStdString();
    expectLinesAsTheGrid(sheet, titleRow, *w);
}

TEST_F(PrintDocumentTest, ExportGoesIntoTheCompanyTemplateAndAMissingTemplateIsForgotten)
{
    zq::widgets::ScriptedMessages messages;
    const QString templateFile = m_dir.filePath(QStringLiteral("公司模板.xlsx"));
    {
        zq::office::SheetModel t;
        t.setValue(0, 0, QStringLiteral("演示公司抬头"));
        t.setValue(6, 0, QStringLiteral("签收："));
        ASSERT_TRUE(zq::office::saveSheetXlsx(t, templateFile));
    }
    auto w = openReceipt();
    zq::session::SystemRights().fExportModalFile = templateFile;
    zq::session::SystemRights().fExportModalRow = 5;
    const QString file = m_dir.filePath(QStringLiteral("模板输出.xlsx"));
    exportAs(*w, file);
    XlsxReader sheet;
    ASSERT_TRUE(sheet.open(file)) << sheet.error().toStdString();
    EXPECT_EQ(sheet.cell(0, 0).toString(), QStringLiteral("演示公司抬头"));
    EXPECT_EQ(sheet.cell(6, 0).toString(), w->Caption.trimmed()); // row 7
    const int titleRow = rowOf(sheet, QStringLiteral("行号"));
    ASSERT_GT(titleRow, 7);
    expectLinesAsTheGrid(sheet, titleRow, *w);
    // The template's row 7 follows the totals row.
    EXPECT_EQ(sheet.cell(titleRow + 2 + w->mx()->recordCount(), 0).toString(), QStringLiteral("签收："));

    // A template that is gone is forgotten for the session; the export makes a new workbook.
    zq::session::SystemRights().fExportModalFile = m_dir.filePath(QStringLiteral("不存在.xlsx"));
    const QString plain = m_dir.filePath(QStringLiteral("无模板.xlsx"));
    exportAs(*w, plain);
    EXPECT_TRUE(zq::session::SystemRights().fExportModalFile.isEmpty());
    XlsxReader second;
    ASSERT_TRUE(second.open(plain)) << second.error().toStdString();
    EXPECT_EQ(second.cell(1, 0).toString(), w->Caption.trimmed());
    EXPECT_TRUE(messages->shownTexts().isEmpty());
}

TEST_F(PrintDocumentTest, TheDemoCompanyPrintsIntoItsTemplateBesideTheProgram)
{
    zq::widgets::ScriptedMessages messages;
    EXPECT_EQ(QueryValue(QStringLiteral("select fExportModalFile from CompanyInfo")).toString(),
              zq::schema::demoPrintTemplateFile());
    EXPECT_EQ(QueryValue(QStringLiteral("select fExportModalRow from CompanyInfo")).toInt(),
              zq::schema::kDemoPrintTemplateRows);
    demoTemplateBesideProgram();
    auto w = openReceipt();
    // The settings as the login read them: a name without folder, looked up beside the program.
    zq::session::SystemRights().LoadCompanySettings();
    EXPECT_EQ(zq::session::SystemRights().fExportModalFile, zq::schema::demoPrintTemplateFile());
    const QString file = m_dir.filePath(QStringLiteral("演示.xlsx"));
    exportAs(*w, file);
    XlsxReader sheet;
    ASSERT_TRUE(sheet.open(file)) << sheet.error().toStdString();
    EXPECT_EQ(sheet.cell(0, 0).toString(), zq::schema::demoCompanyName());
    EXPECT_EQ(sheet.cell(zq::schema::kDemoPrintTemplateRows + 1, 0).toString(), w->Caption.trimmed());
    const int titleRow = rowOf(sheet, QStringLiteral("行号"));
    ASSERT_GT(titleRow, 0);
    expectLinesAsTheGrid(sheet, titleRow, *w);
    EXPECT_EQ(sheet.cell(titleRow + 2 + w->mx()->recordCount(), 0).toString(), QStringLiteral("制单人："));
    EXPECT_TRUE(messages->shownTexts().isEmpty());
}

TEST_F(PrintDocumentTest, AFileThatCannotBeWrittenIsReported)
{
    zq::widgets::ScriptedMessages messages;
    auto w = openReceipt();
    exportAs(*w, m_dir.filePath(QStringLiteral("没有的文件夹/单据.xlsx")));
    EXPECT_EQ(messages->shownTexts(),
              QStringList{QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!")});
}

TEST_F(PrintDocumentTest, PrintShowsThePreviewOfTheLayoutAndItsPdfHoldsTheDocument)
{
    zq::widgets::ScriptedMessages messages;
    demoTemplateBesideProgram();
    auto w = openReceipt();
    zq::session::SystemRights().LoadCompanySettings();
    zq::session::SystemRights().fExcelPageSetup = QStringLiteral("1.5,1.5,1.2,1,0.5,0.5");
    int pages = 0;
    whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *preview) {
        preview->resize(1100, 820);
        QApplication::processEvents();
        auto *view = preview->findChild<QPrintPreviewWidget *>();
        if (view) {
            view->fitToWidth();
            pages = view->pageCount();
        }
        QApplication::processEvents();
        preview->grab().save(shotPath(QStringLiteral("print-preview-purchase-receipt.png")));
        preview->reject();
    });
    w->action(QStringLiteral("aPrint"))->trigger();
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(messages->shownTexts().isEmpty());

    zq::office::TContainerIterator writer = w->reportWriter();
    EXPECT_DOUBLE_EQ(writer.FPageSetup.LeftMargin, 1.2);
    ASSERT_TRUE(writer.Build());
    const QString pdf = m_dir.filePath(QStringLiteral("入库单.pdf"));
    ASSERT_TRUE(zq::office::SheetPrinter(writer.sheet()).printToPdf(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(w->Caption.trimmed())) << text.toStdString();
    EXPECT_TRUE(text.contains(w->zb()->fieldByName(QStringLiteral("DJBH")).asString()));
    EXPECT_TRUE(text.contains(w->zb()->fieldByName(QStringLiteral("aGYSMC")).asString()));
    w->mx()->first();
    EXPECT_TRUE(text.contains(w->mx()->fieldByName(QStringLiteral("aPM")).asString()));
    EXPECT_TRUE(text.contains(QStringLiteral("合计")));
    EXPECT_TRUE(text.contains(QStringLiteral("第 1 页，共 1 页")));
    EXPECT_TRUE(text.contains(zq::schema::demoCompanyName())); // the template's head
    EXPECT_TRUE(text.contains(QStringLiteral("制单人：")));    // and its rows below
}
