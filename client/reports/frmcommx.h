#pragma once

#include "client/reports/sqlquery.h"
#include "platform/dataset/datasetscope.h"
#include "platform/widgets/datagridmodel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace zq::dataset
{
class ClientDataSet;
class Field;
} // namespace zq::dataset

namespace zq::session
{
class TDataBb;
}

namespace zq::reports
{

// A label of the ledger list window's header that shows the sum of a field over the rows.
struct ComMxTotal {
    QString caption; // "应收金额:"
    QString field;   // "JEA"
};

// The ledger list window without display: the rows of one partner, account or category between
// two dates through a dataset of the report module, the header's sums, the opening and closing
// balances, the running balance of each row, the server-side find ("查找"/"全部"), the client
// sort and the drill-down to the document of a row. A concrete ledger gives its settings, its
// query, its header lines and, when it keeps a balance, the query of the opening balance.
class TfrmComMx
{
public:
    TfrmComMx(QString caption, QString dataSetName);
    virtual ~TfrmComMx();
    TfrmComMx(const TfrmComMx &) = delete;
    TfrmComMx &operator=(const TfrmComMx &) = delete;

    QString Caption;
    QString ClassName;
    // The partner, account or category, and the period.
    qint64 FID = 0;
    QDate FromDate;
    QDate ToDate;
    QList<zq::widgets::GridColumn> Columns;
    QList<ComMxTotal> Totals;
    // The row's kind and document ID for the drill-down.
    QString KindField = QStringLiteral("LX");
    QString IdField = QStringLiteral("ZBID");
    // The field that carries the running balance (empty: the ledger keeps none).
    QString BalanceField;

    // ---- overridable operations, in order ----
    virtual SqlQuery BuildQuery() = 0;
    // The balance before the period (no query: none is shown).
    virtual SqlQuery OpeningQuery() const;
    // Added to the opening balance (an account's own opening amount).
    virtual double OpeningOffset() const;
    // The lines above the rows: who, and the period.
    virtual QStringList HeaderLines() const;

    // Opens the rows, then the sums, balances and running balance.
    void Open();
    // "全部(&L)": the server shows every row again; "查找(&F)": only the rows that meet a filter
    // expression (the server's filter syntax). A refused expression leaves the rows as they were.
    void ShowAll();
    void Find(const QString &expression);
    QString filterExpression() const { return m_filter; }
    // "数据排序(&S)": in the client; an empty field: the order of the query.
    void SortBy(const QString &fieldName, bool descending);
    // A double click or "查看单据(&E)" on a view row: the document of the row.
    void ViewDocument(int row);

    // Σ of a field over the rows shown, each row rounded to two decimals first.
    double LabelSum(const QString &fieldName) const;
    double Opening() const { return m_opening; }
    double Closing() const;
    bool hasBalance() const;
    // The title as the window shows it: two spaces after every character.
    static QString SpacedTitle(const QString &caption);
    // The period line "查看日期:" start " 至 " end.
    QString PeriodLine() const;
    // A header line: the label, then the columns of the first row of a query on the ID.
    static QString RecordLine(const QString &label, const QString &sql, qint64 id);

    zq::dataset::ClientDataSet &dataSet();
    const zq::dataset::ClientDataSet &dataSet() const;
    QString dataSetName() const { return m_dataSetName; }
    int AuditNum() const;

private:
    void load();
    void setServerFilter(const QString &expression);
    void computeBalances();

    QString m_dataSetName;
    std::unique_ptr<zq::session::TDataBb> m_ownModule;
    zq::dataset::DataSetScope m_scope;
    QString m_filter;
    double m_opening = 0;
    mutable int m_auditNum = 0;
};

// The filter expression "查找" builds: the field, one of the operators 等于, 不等于, 大于,
// 大于或等于, 小于, 小于或等于, 包含, 始于, and the value; text quoted (quotes doubled), numbers
// and dates checked. A value the field cannot hold throws DataSetError naming the field.
QString ComMxFilterExpression(const zq::dataset::Field &field, const QString &op, const QString &value);
QStringList ComMxFilterOperators();

} // namespace zq::reports
