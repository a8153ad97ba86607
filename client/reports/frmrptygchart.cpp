/*
 * Defines the employee count analysis. Settings declares two option groups and asks for the report
 * to run on open with the chart beside the grid. BuildQuery counts rows of YG per chosen grouping.
 * GridColumns and Chart take the group column's name from GroupCaption, so all three stay on the
 * same kColumns entry.
 */
#include "client/reports/frmrptygchart.h"

namespace zq::reports
{

using zq::widgets::FooterKind;
using zq::widgets::GridColumn;

namespace
{

// kGroupings supplies the option labels and the chart titles, and kColumns supplies the result
// column names. Both lists must stay index-aligned with the switch in BuildQuery.
const QStringList kGroupings = {QStringLiteral("部门"), QStringLiteral("性别"), QStringLiteral("民族"),
                                QStringLiteral("职务"), QStringLiteral("专业"), QStringLiteral("婚否")};
// The result's group column per grouping (the ethnic group's column keeps its historic name).
const QStringList kColumns = {QStringLiteral("部门"), QStringLiteral("性别"), QStringLiteral("名族"),
                              QStringLiteral("职务"), QStringLiteral("专业"), QStringLiteral("婚否")};
const QString kCount = QStringLiteral("人数");

} // namespace

ReportSettings TFrmRptYgChart::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuYgxxfx");
    s.className = QStringLiteral("TFrmRptYgChart");
    s.caption = QStringLiteral("人数") + QStringLiteral("分析");
    s.options = {
        ReportOption{groupingOption(), QStringLiteral("分析项目"), kGroupings},
        ReportOption{chartKindOption(),
                     QStringLiteral("图形"),
                     {QStringLiteral("柱状图形"), QStringLiteral("饼状图形"), QStringLiteral("曲线图形")}}};
    // This default names the department column, and Chart replaces it with the chosen grouping's
    // column.
    s.chart.groupField = kColumns.first();
    s.chart.amountFields = {kCount};
    s.chart.top = 0;
    s.yearToDate = true;
    s.runOnOpen = true;
    s.chartBeside = true;
    s.wide = true;
    s.hideZeroCells = true;
    return s;
}

TFrmRptYgChart::TFrmRptYgChart() : TFrmRptModal(Settings()) {}

QString TFrmRptYgChart::GroupCaption() const
{
    // An unset option reads as 0. An out-of-range index falls back to the first column through
    // QStringList::value.
    return kColumns.value(Options.value(groupingOption(), 0), kColumns.first());
}

SqlQuery TFrmRptYgChart::BuildQuery()
{
    // The date range takes no part: the count is of the employee file as it is.
    const int grouping = qBound(0, Options.value(groupingOption(), 0), int(kGroupings.size()) - 1);
    const QString column = kColumns.at(grouping);
    QString group;
    switch (grouping) {
    // Department is the only grouping that needs a join. The left join keeps employees without a
    // department, and they count under a null name.
    case 0:
        return SqlQuery(
            QStringLiteral("select B.MC as [%1], count(*) as [%2] from YG left join BM B on B.ID=YG.BMID"
                           " group by B.MC order by B.MC")
                .arg(column, kCount));
    case 1:
        group = QStringLiteral("XB");
        break;
    case 2:
        group = QStringLiteral("MZ");
        break;
    case 3:
        group = QStringLiteral("ZW");
        break;
    case 4:
        group = QStringLiteral("ZUANYE");
        break;
    // Only index 5 reaches here after the clamp.
    default:
        // Married or not is what the employee file's "已婚" box records.
        group = QStringLiteral("iif(CB<>0,'已婚','未婚')");
        break;
    }
    // The group expression fills the select, group by and order by. Grouping 1, for example,
    // yields "select XB as [性别], count(*) as [人数] from YG group by XB order by XB".
    return SqlQuery(QStringLiteral("select %1 as [%2], count(*) as [%3] from YG group by %1 order by %1")
                        .arg(group, column, kCount));
}

QList<GridColumn> TFrmRptYgChart::GridColumns() const
{
    // The field names must match the aliases in BuildQuery. The footer shows "合计" under the group
    // column and the count total under the count column.
    GridColumn group;
    group.fieldName = GroupCaption();
    group.title = GroupCaption();
    group.width = 100;
    group.readOnly = true;
    group.footer = FooterKind::Text;
    group.footerText = QStringLiteral("合计");
    GridColumn count;
    count.fieldName = kCount;
    count.title = kCount;
    count.width = 100;
    count.readOnly = true;
    count.footer = FooterKind::Sum;
    count.footerFormat = QStringLiteral("0");
    return {group, count};
}

ReportChart TFrmRptYgChart::Chart() const
{
    ReportChart chart = settings().chart;
    chart.groupField = GroupCaption();
    // This uses the same clamp as BuildQuery, so the title names the grouping that was counted.
    const int grouping = qBound(0, Options.value(groupingOption(), 0), int(kGroupings.size()) - 1);
    chart.title = kGroupings.at(grouping) + QStringLiteral("分析");
    const int kind = Options.value(chartKindOption(), 0);
    // Kind 1 gives a pie and 2 a line; any other value gives bars.
    chart.kind = kind == 1 ? ChartKind::Pie : kind == 2 ? ChartKind::Line : ChartKind::Bar;
    return chart;
}

} // namespace zq::reports
