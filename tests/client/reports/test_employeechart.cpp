// The employee analysis chart: six groupings, three chart kinds, married or not in two rows at
// most, and a picture of the window.

#include "client/reports/chartpage.h"
#include "client/reports/frmrptygchart.h"
#include "client/reports/rptmodalview.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/scriptedmessages.h"
#include "reportfixture.h"

#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QRadioButton>
#include <QTest>

using namespace zq::reports;

// Adds one department and three employees on top of the stock fixture's data.
class EmployeeChartTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        if (HasFatalFailure())
            return;
        // Deleting the test IDs first lets SetUp rerun without duplicate-key errors.
        adminSql(QStringLiteral("delete from YG where ID between 99001 and 99009"));
        adminSql(QStringLiteral("delete from BM where ID = 99001"));
        adminSql(QStringLiteral("insert into BM (ID, ParentCode, MC) values (99001, 0, '报表测试部')"));
        // Married, not married, and a row that never said (null): two groups only.
        adminSql(QStringLiteral("insert into YG (ID, BH, XM, XB, BMID, MZ, CB, HF) values"
                                " (99001, 'RT01', '报表甲', '男', 99001, '汉族', 1, 0),"
                                " (99002, 'RT02', '报表乙', '女', 99001, '回族', 0, 1),"
                                " (99003, 'RT03', '报表丙', '女', 99001, '汉族', null, null)"));
    }
    // Runs a scalar query and converts its single value to int.
    static int count(const QString &sql) { return zq::session::QueryValue(sql).toInt(); }
};

TEST_F(EmployeeChartTest, EveryGroupingCountsEveryEmployee)
{
    TFrmRptYgChart report;
    EXPECT_EQ(report.Caption, QStringLiteral("人数分析"));
    EXPECT_EQ(report.FromDate, QDate(QDate::currentDate().year(), 1, 1));
    // Counts every YG row, not only the three test employees, so every grouping must account for
    // pre-existing employees too.
    const int all = count(QStringLiteral("select count(*) from YG"));
    const QStringList columns = {"部门", "性别", "名族", "职务", "专业", "婚否"};
    for (int g = 0; g < columns.size(); ++g) {
        SCOPED_TRACE(columns.at(g).toStdString());
        // The test assumes option index g selects the grouping whose column is columns[g].
        report.Options[TFrmRptYgChart::groupingOption()] = g;
        report.Run();
        zq::dataset::ClientDataSet &ds = report.dataSet();
        // All records are fetched before sum, so the total covers the whole result.
        ds.fetchAll();
        ASSERT_NE(ds.findField(columns.at(g)), nullptr);
        // Each grouping's 人数 must add up to the full head count, so no employee is dropped,
        // including the one with null CB and HF.
        EXPECT_EQ(int(ds.sum(QStringLiteral("人数"))), all);
        EXPECT_EQ(report.GridColumns().first().fieldName, columns.at(g));
        EXPECT_EQ(report.Chart().groupField, columns.at(g));
    }
}

TEST_F(EmployeeChartTest, MarriedOrNotIsAtMostTwoRowsFromTheMarriedBox)
{
    TFrmRptYgChart report;
    report.Options[TFrmRptYgChart::groupingOption()] = 5;
    report.Run();
    QMap<QString, int> counts;
    zq::dataset::ClientDataSet &ds = report.dataSet();
    // Maps each group label to its count. A repeated label would overwrite its earlier count, and
    // the equality checks below would then catch it.
    for (int r = 0; r < ds.recordCount(); ++r)
        counts.insert(ds.displayTextAt(r, 0), ds.valueAt(r, 1).toInt());
    EXPECT_LE(counts.size(), 2);
    for (const QString &k : counts.keys())
        EXPECT_TRUE(k == QStringLiteral("已婚") || k == QStringLiteral("未婚")) << k.toStdString();
    EXPECT_EQ(counts.value(QStringLiteral("已婚")),
              count(QStringLiteral("select count(*) from YG where CB<>0")));
    EXPECT_EQ(counts.value(QStringLiteral("未婚")),
              count(QStringLiteral("select count(*) from YG where CB=0 or CB is null")));
    EXPECT_EQ(report.Chart().title, QStringLiteral("婚否分析"));
}

TEST_F(EmployeeChartTest, TheWindowRunsAtOnceAndRerunsOnEitherChoice)
{
    // Any message the window raises would show up in messages->shown(), which must stay empty.
    zq::widgets::ScriptedMessages messages;
    RptModalView view(std::make_unique<TFrmRptYgChart>());
    view.show();
    // A result right after show() means the view runs the report on display, without a button
    // press.
    ASSERT_TRUE(view.part().hasResult()); // ran when shown
    EXPECT_TRUE(messages->shown().isEmpty());
    zq::widgets::DataGrid *grid = view.grid();
    EXPECT_EQ(grid->columnAt(0).title, QStringLiteral("部门"));
    EXPECT_EQ(grid->columnAt(0).width, 100);
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计"));
    // The count footer equals the total number of employees.
    EXPECT_EQ(grid->footerText(1), QString::number(count(QStringLiteral("select count(*) from YG"))));
    ChartPage *chart = view.chartPage();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisibleTo(&view)); // beside the grid, no tab
    EXPECT_EQ(chart->barView()->chart()->title(), QStringLiteral("部门分析"));

    // Clicking a grouping button reruns the report, so the first grid column and the chart title
    // change together.
    view.findChild<QRadioButton *>(QStringLiteral("RadioGroup1_1"))->click(); // 性别
    EXPECT_EQ(grid->columnAt(0).title, QStringLiteral("性别"));
    EXPECT_EQ(chart->barView()->chart()->title(), QStringLiteral("性别分析"));
    // Switching the chart kind to pie leaves a single series whose slice labels end in a percent
    // sign.
    view.findChild<QRadioButton *>(QStringLiteral("RadioGroup2_1"))->click(); // 饼状图形
    ASSERT_EQ(chart->barView()->chart()->series().size(), 1);
    auto *pie = qobject_cast<QPieSeries *>(chart->barView()->chart()->series().first());
    ASSERT_NE(pie, nullptr);
    EXPECT_TRUE(pie->slices().first()->label().endsWith(QLatin1Char('%')));
    EXPECT_TRUE(messages->shown().isEmpty());
}

// A fixture of its own lets gtest filters select or exclude the screenshot test by name.
class EmployeeChartShotsTest : public EmployeeChartTest
{
};

TEST_F(EmployeeChartShotsTest, Screenshot)
{
    ScreenshotLook look;
    RptModalView view(std::make_unique<TFrmRptYgChart>());
    view.show();
    view.resize(1100, 760);
    // Waiting for exposure plus a short pause lets the grid and chart finish painting before grab.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(50);
    EXPECT_TRUE(view.grab().save(screenshotPath(QStringLiteral("report-employee-chart.png"))));
    // After switching to the pie chart, a second picture is taken once the view repaints.
    view.findChild<QRadioButton *>(QStringLiteral("RadioGroup2_1"))->click();
    QTest::qWait(50);
    EXPECT_TRUE(view.grab().save(screenshotPath(QStringLiteral("report-employee-chart-pie.png"))));
}
