#pragma once

#include "client/reports/sqlquery.h"
#include "platform/dataset/datasetscope.h"
#include "platform/widgets/datagridmodel.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace zq::dataset
{
class ClientDataSet;
}

namespace zq::reports
{

enum class ChartKind { Bar, Pie, Line };

// What a summary report offers on its chart page: bars of an amount column by a grouping column
// (the first amount is the one shown at first; the largest `top` groups, the rest summed as
// "其他"; 0 shows every group), and a month-by-month line when the report has a date column and
// spans more than one month.
struct ReportChart {
    QString groupField;
    QStringList amountFields;
    QString dateField;
    int top = 20;
    ChartKind kind = ChartKind::Bar;
    QString title; // empty: the report's caption and the amount's caption
    bool isEmpty() const { return groupField.isEmpty() || amountFields.isEmpty(); }
};

// A radio group of the filter panel; choosing another entry runs the report again.
struct ReportOption {
    QString name;  // object name, "RadioGroup1"
    QString title; // group caption
    QStringList items;
};

// The row of a report in the report table: how the menu finds it and what it shows.
struct ReportSettings {
    QString menuName;  // "mnuBbCkkcHz"
    QString className; // "TFrmRPTCkkcHz"
    QString caption;   // "库存总帐"
    // The filter controls of its panel, in panel order (RzButtonEdit_Stock, CombItem, ...).
    QStringList filters;
    QList<ReportOption> options;
    QList<zq::widgets::GridColumn> columns;
    ReportChart chart;
    // The date range opens on the first day of the year (else of the month).
    bool yearToDate = false;
    // Runs at once when the window opens.
    bool runOnOpen = false;
    // The chart stands beside the grid (else it is a page behind a tab next to the grid's).
    bool chartBeside = false;
    // The window nearly fills the work area (else seven eighths high, three quarters wide).
    bool wide = false;
    // Cells showing "0" are drawn in the background colour.
    bool hideZeroCells = false;
};

// The value of a filter control: the text it shows, and for the multi-selects the chosen IDs
// "(1,2)" it keeps in its hint.
struct FilterValue {
    QString text;
    QString hint;
};

// One bar or point of the chart page.
struct ChartPoint {
    QString label;
    double value = 0;
    bool operator==(const ChartPoint &) const = default;
};

// The report window without display ("报表模板"): the filter values, the condition they make,
// running the query on the scratch provider pQryPub in packets of 50, the formats and footers
// of the result, the three-state title sort and the figures of the chart page. A concrete
// report gives its settings row and BuildQuery, and optionally DbClick.
class TFrmRptModal
{
public:
    explicit TFrmRptModal(ReportSettings settings);
    virtual ~TFrmRptModal();
    TFrmRptModal(const TFrmRptModal &) = delete;
    TFrmRptModal &operator=(const TFrmRptModal &) = delete;

    const ReportSettings &settings() const { return m_settings; }
    QString Caption;
    // The date range: on opening the first day of the current month and today.
    QDate FromDate;
    QDate ToDate;
    // Filter values by control name; a missing, empty or "所有" value restricts nothing.
    QMap<QString, FilterValue> Filters;
    void setFilter(const QString &name, const QString &text, const QString &hint = {});
    // The text of a filter that restricts (empty for an empty box or "所有").
    QString FilterText(const QString &name) const;
    // The chosen entry of each radio group by its name (0 when not set).
    QMap<QString, int> Options;

    // ---- overridable operations, in order ----
    // The query of the report, built from the filter values.
    virtual SqlQuery BuildQuery() = 0;
    // A double click on a view row of the result (default: nothing).
    virtual void DbClick(int row);
    // The grid columns of the result: the report's own layout (every result column when it
    // has none), money formats, "合计" under the first and sums under the amount columns.
    virtual QList<zq::widgets::GridColumn> GridColumns() const;
    // What the chart page shows (default: the settings' chart).
    virtual ReportChart Chart() const;

    // The conjunction of the conditions of the filter controls, in panel order, then the
    // start date (when asked) and always the end date, on the rows aliased M. Values travel as
    // parameters; multi-select lists are read as IDs only (anything else is refused).
    SqlQuery BuildFilterCondition(bool withStartDate) const;
    // The same without any date (for reports the dates take no part in).
    SqlQuery ControlsCondition() const;
    // "统计": builds the query and opens it; on failure the previous result stays.
    void Run();
    // The result (the shared dataset QryPub, borrowed for the life of the part).
    zq::dataset::ClientDataSet &dataSet();
    const zq::dataset::ClientDataSet &dataSet() const;
    bool hasResult() const;
    // Title click on a result column: none -> ascending -> descending -> none, in the client;
    // then the first row. Returns the new marker (0 none, 1 ascending, -1 descending).
    int TitleClick(const QString &fieldName);
    int sortMarker(const QString &fieldName) const;
    // The number of audit levels of the account set ("audited" means uFlag equal to it).
    int AuditNum() const;

    // The entries of a drop-down filter control: "所有", then the first column of its query.
    QStringList FilterChoices(const QString &controlName) const;
    static QString FilterChoicesSql(const QString &controlName);

    // Chart page: the sum of an amount column per group (the group column's shown text), the
    // `top` largest (0: all), the rest summed as "其他"; and the month-by-month sums ("yyyy-MM") when the
    // report spans months and has a date column (empty otherwise).
    QList<ChartPoint> ChartBars(const QString &amountField, int top = 20) const;
    QList<ChartPoint> ChartMonths(const QString &amountField) const;
    // The caption of a result column as the grid shows it ("期初|金额" -> "期初金额").
    QString columnCaption(const QString &fieldName) const;

protected:
    // A summary without a date column gives here, with BuildQuery, the query of its sums month
    // by month (column YM "yyyy-MM" and the amount columns) for the chart's line.
    SqlQuery MonthSums;
    // The drill-down of a result row: the document its kind column names, by the master ID in
    // idField (read from a document number when idIsBillNo). Nothing for a row out of range.
    void OpenRowDocument(int row, const QString &kindField, const QString &idField, bool idIsBillNo = false);
    // Field formats after each run: DJ/JE "#,0.00", SL "#,0.###", other prices and amounts
    // (by caption or PRICE in the name) "0.00".
    void FormatFields();

private:
    ReportSettings m_settings;
    zq::dataset::DataSetScope m_scope;
    mutable int m_auditNum = 0;
    QString m_sortField;
    int m_sortMarker = 0;
    mutable QMap<QString, QMap<QString, double>> m_monthSums; // read once per run
};

} // namespace zq::reports
