#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "员工信息分析图表": the number of employees per department, sex, ethnic group, position,
// speciality or marital status, as a two-column grid and a bar, pie or line chart beside it.
class TFrmRptYgChart : public TFrmRptModal
{
public:
    TFrmRptYgChart();
    static ReportSettings Settings();
    // The two radio groups: the grouping (RadioGroup1) and the chart kind (RadioGroup2).
    static QString groupingOption() { return QStringLiteral("RadioGroup1"); }
    static QString chartKindOption() { return QStringLiteral("RadioGroup2"); }
    // The caption of the group column of the chosen grouping ("部门", "性别", ...).
    QString GroupCaption() const;

    SqlQuery BuildQuery() override;
    QList<zq::widgets::GridColumn> GridColumns() const override;
    ReportChart Chart() const override;
};

} // namespace zq::reports
