// The report window over the stock summary: filter controls by name, 统计, the footers, the
// title sort through the grid, export in the six types (a true .xls among them), print to
// PDF, the chart page, and pictures of it all.

#include "client/data/windowregistry.h"
#include "client/masterdata/multiselectfrm.h"
#include "client/reports/chartpage.h"
#include "client/reports/frmrptckkchz.h"
#include "client/reports/reportexport.h"
#include "client/reports/reportwindows.h"
#include "client/reports/rptmodalview.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbbuttonedit.h"
#include "platform/widgets/scriptedmessages.h"
#include "reportfixture.h"
#include "xlsreader.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTabWidget>
#include <QTest>

using namespace zq::reports;
using zq::widgets::ScriptedMessages;

namespace
{

// Answers the next save dialog with a file and a type.
struct SaveAnswer {
    // Installs a hook on the report save dialog. The hook records the name filters the dialog
    // offers and the file it preselects, then picks the given type and file. It returns true, so
    // the export goes on as if the user had accepted. The hook captures this, so it writes into
    // the object that is alive while the export runs.
    SaveAnswer(const QString &file, const QString &filter)
    {
        setReportSaveDialogHook([file, filter, this](QFileDialog &dialog) {
            // Read before the hook changes anything, so that offered and suggested hold what the
            // report itself put in the dialog.
            offered = dialog.nameFilters();
            suggested = dialog.selectedFiles().value(0);
            dialog.selectNameFilter(filter);
            dialog.selectFile(file);
            return true;
        });
    }
    // The hook captured this, so it is cleared on destruction; left installed, the next save
    // dialog would write into a destroyed object.
    ~SaveAnswer() { setReportSaveDialogHook({}); }
    QStringList offered;
    // value(0) gives an empty string when the dialog preselected nothing, so a missing suggestion
    // fails the endsWith check instead of crashing.
    QString suggested;
};

// The ASSERTs here only return from this helper, not from the calling test, so a missing combo or
// text is reported and the caller still goes on.
void choose(RptModalView &view, const QString &combo, const QString &text)
{
    auto *box = view.findChild<QComboBox *>(combo);
    ASSERT_NE(box, nullptr) << combo.toStdString();
    // The list is filled only when the combo is first opened. Without this open and close,
    // findText would return -1 on the empty list.
    box->showPopup(); // filled when first opened
    box->hidePopup();
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
}

} // namespace

class ReportWindowTest : public ReportTest
{
protected:
    // The dates and the category are set before aTotal is triggered, because the run reads the
    // filter controls at that moment. Tests of other fixtures repeat these steps by hand.
    void runFebruary(RptModalView &view)
    {
        view.findChild<QDateEdit *>(QStringLiteral("dtpBegin"))->setDate(QDate(2026, 2, 1));
        view.findChild<QDateEdit *>(QStringLiteral("dtpEnd"))->setDate(QDate(2026, 2, 28));
        choose(view, QStringLiteral("CombItemType"), QStringLiteral("报表测试类"));
        view.action(QStringLiteral("aTotal"))->trigger();
    }
    // Each export and picture is written here; QTemporaryDir removes the folder with the fixture.
    QTemporaryDir m_files;
};

TEST_F(ReportWindowTest, RunShowsTheRowsWithTotalsAndTitleClicksCycle)
{
    RptModalView view(std::make_unique<TFrmRPTCkkcHz>());
    view.show();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("库存总帐"));
    // The controls the report names, and the date range from the first of the month to today.
    for (const char *name : {"CombItemType", "CombItem"})
        EXPECT_NE(view.findChild<QComboBox *>(QLatin1String(name)), nullptr) << name;
    // The warehouse filter is a button edit, not a combo, so it is looked up by its own type and
    // starts at "所有".
    auto *stock = view.findChild<zq::widgets::DbButtonEdit *>(QStringLiteral("RzButtonEdit_Stock"));
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->text(), QStringLiteral("所有"));
    EXPECT_EQ(view.findChild<QDateEdit *>(QStringLiteral("dtpBegin"))->date().day(), 1);
    // The default range runs from day 1 of the current month to today.
    EXPECT_EQ(view.findChild<QDateEdit *>(QStringLiteral("dtpEnd"))->date(), QDate::currentDate());
    auto *items = view.findChild<QComboBox *>(QStringLiteral("CombItem"));
    EXPECT_EQ(items->count(), 0); // filled only when first opened
    items->showPopup();
    items->hidePopup();
    EXPECT_EQ(items->itemText(0), QStringLiteral("所有"));

    ScriptedMessages messages;
    runFebruary(view);
    EXPECT_TRUE(messages->shown().isEmpty());
    // Three items of the category have figures in February.
    zq::widgets::DataGrid *grid = view.grid();
    ASSERT_EQ(grid->dataSet()->recordCount(), 3);
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(grid->footerText(grid->findColumn(QStringLiteral("JEA"))), QStringLiteral("70.00"));
    EXPECT_EQ(grid->footerText(grid->findColumn(QStringLiteral("JEB"))), QStringLiteral("31.00"));
    EXPECT_EQ(grid->footerText(grid->findColumn(QStringLiteral("JEC"))), QStringLiteral("15.00"));
    // The four amount footers fit JED = JEA + JEB − JEC: 70 + 31 − 15 = 86.
    EXPECT_EQ(grid->footerText(grid->findColumn(QStringLiteral("JED"))), QStringLiteral("86.00"));
    // The quantity column SLD gets no footer at all, not even 0.
    EXPECT_EQ(grid->footerText(grid->findColumn(QStringLiteral("SLD"))), QString());

    // Reads PM row by row from the dataset. Its row order follows the grid's sort, so it shows
    // what each title click did.
    auto order = [&] {
        QStringList names;
        const int pm = grid->dataSet()->fieldByName(QStringLiteral("PM")).index();
        for (int r = 0; r < grid->dataSet()->recordCount(); ++r)
            names << grid->dataSet()->displayTextAt(r, pm);
        return names;
    };
    const QStringList original = order();
    const int jea = grid->findColumn(QStringLiteral("JEA"));
    QHeaderView *header = grid->horizontalHeader();
    // The click lands in the middle of the JEA title. sectionViewportPosition is relative to the
    // header's viewport, which is why the click goes to the viewport and not to the header widget.
    auto clickTitle = [&] {
        const QPoint at(header->sectionViewportPosition(jea) + header->sectionSize(jea) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    clickTitle();
    EXPECT_EQ(grid->sortMarker(jea), 1);
    EXPECT_EQ(order(), (QStringList{"报表子类货品", "报表垫片", "报表螺丝'M3"}));
    clickTitle();
    EXPECT_EQ(grid->sortMarker(jea), -1);
    EXPECT_EQ(order(), (QStringList{"报表螺丝'M3", "报表垫片", "报表子类货品"}));
    // A third click removes the sort marker and brings back the order the query returned, not the
    // last sorted order.
    clickTitle();
    EXPECT_EQ(grid->sortMarker(jea), 0);
    EXPECT_EQ(order(), original);
}

TEST_F(ReportWindowTest, ExportOffersTheSixTypesAndWritesEach)
{
    RptModalView view(std::make_unique<TFrmRPTCkkcHz>());
    view.show();
    {
        // Nothing to export yet.
        ScriptedMessages messages;
        // Without a run there is nothing to export: exactly one message, and an empty path.
        EXPECT_TRUE(view.exportExcel().isEmpty());
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().text, QStringLiteral("没有数据,不能导出！"));
    }
    runFebruary(view);
    // The filters come in the same order as the dialog lists them, so a Case indexes them by
    // position.
    const QStringList filters = reportExportFilters();
    struct Case {
        int filter;
        const char *chosen;
        const char *written;
    };
    // A name without an extension gets the one of the chosen type: "a" with type 0 becomes a.xls
    // and "c" becomes c.htm. A name that already has one keeps it, case included, as "b.CSV"
    // shows. Types 0 and 4 both write .xls; the file of type 4 is read back below as a workbook.
    const QList<Case> cases = {
        {0, "a", "a.xls"},     {1, "b.CSV", "b.CSV"}, {2, "c", "c.htm"},
        {3, "d.rtf", "d.rtf"}, {4, "e", "e.xls"},     {5, "f", "f.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen);
        // Both helpers live for one pass of the loop, so the hook and the message catcher are
        // reset before the next type.
        SaveAnswer answer(m_files.filePath(QLatin1String(c.chosen)), filters.at(c.filter));
        ScriptedMessages messages;
        const QString written = view.exportExcel();
        EXPECT_EQ(answer.offered, filters);
        // The suggested file name ends with the caption.
        EXPECT_TRUE(answer.suggested.endsWith(QStringLiteral("库存总帐")));
        EXPECT_EQ(written, m_files.filePath(QLatin1String(c.written)));
        EXPECT_TRUE(messages->shown().isEmpty());
        EXPECT_TRUE(QFile::exists(written));
    }
    // The "Microsoft Excel Workbook (*.xls)" file is a real workbook of that format, with the
    // titles, the rows as shown and the footer.
    XlsContent xls;
    ASSERT_TRUE(readXls(m_files.filePath(QStringLiteral("e.xls")), &xls)) << xls.error.toStdString();
    EXPECT_EQ(xls.sheetName, QStringLiteral("库存总帐"));
    // Row 0 holds the titles and rows 1 to 3 the data, so the footer falls on row 4. Column 11
    // carries the JED figures: its footer, 86, equals the grid's JED footer.
    EXPECT_EQ(xls.cell(0, 0), QVariant(QStringLiteral("货品编号")));
    EXPECT_EQ(xls.cell(0, 4), QVariant(QStringLiteral("期初 数量")));
    EXPECT_EQ(xls.cell(3, 1), QVariant(QStringLiteral("报表螺丝'M3")));
    EXPECT_EQ(xls.cell(3, 11), QVariant(59.0));
    EXPECT_EQ(xls.cell(4, 0), QVariant(QStringLiteral("合计")));
    EXPECT_EQ(xls.cell(4, 11), QVariant(86.0));
    // The text file holds the shown texts.
    QFile text(m_files.filePath(QStringLiteral("f.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The text export holds the texts as the grid shows them, so amounts appear formatted, as
    // "86.00".
    const QString content = QString::fromUtf8(text.readAll());
    EXPECT_TRUE(content.contains(QStringLiteral("报表螺丝'M3")));
    EXPECT_TRUE(content.contains(QStringLiteral("86.00")));

    // A file that cannot be written: the message, nothing else.
    SaveAnswer answer(QStringLiteral("/nonexistent-folder/x"), filters.at(0));
    ScriptedMessages messages;
    EXPECT_TRUE(view.exportExcel().isEmpty());
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->last().text, QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!"));
}

TEST_F(ReportWindowTest, PrintsToPdfAndTheChartPageDrawsTheRows)
{
    RptModalView view(std::make_unique<TFrmRPTCkkcHz>());
    view.show();
    runFebruary(view);
    const QString pdf = m_files.filePath(QStringLiteral("report.pdf"));
    EXPECT_TRUE(view.printToPdf(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF begins with the bytes "%PDF", which proves the file was written by the printer and is
    // not empty.
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));

    ASSERT_NE(view.pages(), nullptr);
    // Page 1 of the tab widget is the chart page. It starts on the JED amounts with a single bar
    // series.
    view.pages()->setCurrentIndex(1);
    ChartPage *chart = view.chartPage();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->amountField(), QStringLiteral("JED"));
    ASSERT_NE(chart->barView()->chart(), nullptr);
    EXPECT_EQ(chart->barView()->chart()->series().size(), 1);
    chart->setAmountField(QStringLiteral("SLD"));
    EXPECT_EQ(chart->amountField(), QStringLiteral("SLD"));
    const QString png = m_files.filePath(QStringLiteral("chart.png"));
    EXPECT_TRUE(chart->saveImage(png));
    QImage picture(png);
    EXPECT_FALSE(picture.isNull());
    // The saved picture has a fixed size of 1000 × 700, whatever the size of the view on screen.
    EXPECT_EQ(picture.size(), QSize(1000, 700));
}

class ReportShotsTest : public ReportTest
{
};

// This fixture is not ReportWindowTest, so runFebruary is not at hand and its steps are repeated.
// The fixed size and the wait for exposure make grab paint a real frame. The short waits let the
// grid and the chart finish painting before each picture.
TEST_F(ReportShotsTest, Screenshots)
{
    ScreenshotLook look;
    RptModalView view(std::make_unique<TFrmRPTCkkcHz>());
    view.resize(1100, 560);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.findChild<QDateEdit *>(QStringLiteral("dtpBegin"))->setDate(QDate(2026, 2, 1));
    view.findChild<QDateEdit *>(QStringLiteral("dtpEnd"))->setDate(QDate(2026, 2, 28));
    choose(view, QStringLiteral("CombItemType"), QStringLiteral("报表测试类"));
    view.action(QStringLiteral("aTotal"))->trigger();
    QTest::qWait(50);
    EXPECT_TRUE(view.grab().save(screenshotPath(QStringLiteral("report-stock-summary.png"))));
    view.pages()->setCurrentIndex(1);
    QTest::qWait(50);
    EXPECT_TRUE(view.grab().save(screenshotPath(QStringLiteral("report-stock-summary-chart.png"))));
}

TEST_F(ReportWindowTest, TheMenuOpensTheReportWindowsByClass)
{
    zq::reports::registerReportWindows();
    const QList<QPair<QString, QString>> windows = {
        {QStringLiteral("TFrmRPTCkkcHz"), QStringLiteral("库存总帐")},
        {QStringLiteral("TFrmRptYgChart"), QStringLiteral("人数分析")}};
    for (const auto &[className, caption] : windows) {
        SCOPED_TRACE(className.toStdString());
        ASSERT_TRUE(zq::session::IsWindowClassRegistered(className));
        QString seen;
        // The handler must be set before the window opens, since ShowModalByClass blocks until the
        // dialog closes. The reject inside the handler ends that wait.
        whenModal<QDialog>([&seen](QDialog *dialog) {
            seen = dialog->windowTitle();
            dialog->reject();
        });
        zq::widgets::ScriptedMessages messages;
        zq::session::ShowModalByClass(className);
        EXPECT_EQ(seen, caption);
        EXPECT_TRUE(messages->shown().isEmpty());
    }
}

TEST_F(ReportWindowTest, TheWarehouseSelectorNarrowsTheReportByTheChosenIds)
{
    RptModalView view(std::make_unique<TFrmRPTCkkcHz>());
    view.show();
    auto *stock = view.findChild<zq::widgets::DbButtonEdit *>(QStringLiteral("RzButtonEdit_Stock"));
    ASSERT_NE(stock, nullptr);
    // Runs when the selector opens. It ticks only the row named 报表仓一 and confirms, as a user
    // would.
    whenModal<zq::masterdata::TMultiSelectFrm>([](zq::masterdata::TMultiSelectFrm *list) {
        const auto &items = list->part().items();
        for (int row = 0; row < items.size(); ++row) {
            if (items.at(row).name == QStringLiteral("报表仓一"))
                list->part().setChecked(row, true);
        }
        list->confirm();
    });
    Q_EMIT stock->buttonClicked();
    EXPECT_EQ(stock->text(), QStringLiteral("报表仓一"));
    // The tooltip holds the chosen ids in parentheses, the same form as the third argument to
    // setFilter in the framework test.
    EXPECT_EQ(stock->toolTip(), QStringLiteral("(9901)"));
    runFebruary(view);
    const auto rows = rowsOf(view.part(), {QStringLiteral("PM"), QStringLiteral("JED")});
    // Only the two items with figures in that warehouse remain; the third item of the category
    // drops out.
    EXPECT_EQ(rows, (QList<QStringList>{{"报表垫片", "20.00"}, {"报表螺丝'M3", "59.00"}}));
}

TEST_F(ReportWindowTest, AResultStillArrivingIsExportedWholeBehindTheProgressDialog)
{
    seedManyItems(60);
    RptModalView view(std::make_unique<TFrmRPTCkkcHz>());
    view.show();
    view.findChild<QDateEdit *>(QStringLiteral("dtpBegin"))->setDate(QDate(2026, 2, 1));
    view.findChild<QDateEdit *>(QStringLiteral("dtpEnd"))->setDate(QDate(2026, 2, 28));
    choose(view, QStringLiteral("CombItemType"), QStringLiteral("报表批量类"));
    view.action(QStringLiteral("aTotal"))->trigger();
    // With 60 items the result is still arriving after the run. The export has to fetch the rest
    // first.
    ASSERT_FALSE(view.grid()->dataSet()->allFetched());
    SaveAnswer answer(m_files.filePath(QStringLiteral("many")), reportExportFilters().at(0));
    ScriptedMessages messages;
    EXPECT_EQ(view.exportExcel(), m_files.filePath(QStringLiteral("many.xls")));
    EXPECT_TRUE(messages->shown().isEmpty());
    XlsContent xls;
    ASSERT_TRUE(readXls(m_files.filePath(QStringLiteral("many.xls")), &xls)) << xls.error.toStdString();
    // Titles take row 0 and the 60 rows take rows 1 to 60, so the footer is on row 61. Its JED
    // total is 60 × 61 / 2 = 1830.
    EXPECT_EQ(xls.cell(61, 0), QVariant(QStringLiteral("合计")));
    EXPECT_EQ(xls.cell(61, 11), QVariant(1830.0)); // 1 + 2 + ... + 60
}
