/*
 * Base of the modal reports. The constructor borrows the shared "QryPub" dataset through a scope,
 * sets the default period and read-only paging, and the destructor puts the dataset back. A
 * subclass supplies the settings and BuildQuery. Run opens the query and reopens the previous
 * result if that fails. FormatFields then sets the display formats. Values stored by setFilter
 * become a parameterized condition in ControlsCondition, with the dates added by
 * BuildFilterCondition. The header sort, the grid columns with footers, the filter choices, the
 * drill-down and the chart data all work on that one dataset.
 */
#include "client/reports/frmrptmodal.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/systemfunctionright.h"
#include "client/documents/drilldown.h"
#include "platform/dataset/clientdataset.h"

#include <QHash>
#include <algorithm>

namespace zq::reports
{

using zq::dataset::ClientDataSet;
using zq::dataset::DataSetError;
using zq::widgets::FooterKind;
using zq::widgets::GridColumn;

namespace
{

const QString kAll = QStringLiteral("所有");

// A filter restricts only when its trimmed text is neither empty nor "所有", the entry FilterChoices
// puts first.
bool restricts(const FilterValue &value)
{
    const QString text = value.text.trimmed();
    return !text.isEmpty() && text != kAll;
}

// The IDs of a multi-select hint "(3,7)" as integers; anything that is not a list of IDs is
// refused, so nothing but numbers ever reaches the condition.
QVariantList idList(const QString &controlName, const QString &hint)
{
    // For example "(3, 7)" becomes "3, 7" and gives the IDs 3 and 7. "3,7" without parentheses
    // works too, while "(3,x)" or "()" throws.
    QString inner = hint.trimmed();
    if (inner.startsWith(QLatin1Char('(')) && inner.endsWith(QLatin1Char(')')))
        inner = inner.mid(1, inner.size() - 2);
    QVariantList ids;
    for (const QString &part : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("%1 的选择无效：%2").arg(controlName, hint));
        ids << id;
    }
    // An empty selection is refused rather than producing "in ()".
    if (ids.isEmpty())
        throw DataSetError(QStringLiteral("%1 的选择无效：%2").arg(controlName, hint));
    return ids;
}

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

ClientDataSet &resultDataSet()
{
    auto *data = zq::session::TData::instance();
    if (!data)
        throw DataSetError(QStringLiteral("没有连接到服务器"));
    return data->ds(QStringLiteral("QryPub"));
}

int companyAuditNum()
{
    // With a running global object the audit setting comes from the current rights. Otherwise the
    // company settings are loaded into a temporary rights object.
    if (zq::session::TGlobal::instance())
        return zq::session::SystemRights().fAuditNum;
    zq::session::TSystemFunctionRight rights;
    rights.LoadCompanySettings();
    return rights.fAuditNum;
}

} // namespace

TFrmRptModal::TFrmRptModal(ReportSettings settings)
    : Caption(settings.caption), m_settings(std::move(settings)), m_scope(resultDataSet())
{
    const QDate today = QDate::currentDate();
    // The period starts on 1 January for a year-to-date report, otherwise on the first of the
    // current month, and it ends today.
    FromDate = QDate(today.year(), m_settings.yearToDate ? 1 : today.month(), 1);
    ToDate = today;
    ClientDataSet &ds = dataSet();
    // A result left open on the shared dataset is closed first. Rows then come in packets of 50,
    // and the grid cannot edit them.
    if (ds.isActive())
        ds.close();
    ds.setPacketRecords(50);
    ds.setReadOnly(true);
}

TFrmRptModal::~TFrmRptModal()
{
    // Undoes each setting the constructor and Run made, so the next user of "QryPub" finds it
    // closed, unsorted, without command or parameters, fetching all rows and writable.
    if (ClientDataSet *ds = m_scope.dataSet()) {
        if (ds->isActive())
            ds->close();
        ds->setSortFields({});
        ds->setPacketRecords(-1);
        ds->setReadOnly(false);
        ds->setCommandText({});
        ds->setParams({});
    }
}

void TFrmRptModal::setFilter(const QString &name, const QString &text, const QString &hint)
{
    Filters.insert(name, FilterValue{text, hint});
}

QString TFrmRptModal::FilterText(const QString &name) const
{
    const FilterValue value = Filters.value(name);
    // An unrestricted filter, "所有" included, reads as an empty string.
    return restricts(value) ? value.text.trimmed() : QString();
}

void TFrmRptModal::DbClick(int row)
{
    Q_UNUSED(row);
}

ReportChart TFrmRptModal::Chart() const
{
    return m_settings.chart;
}

SqlQuery TFrmRptModal::BuildFilterCondition(bool withStartDate) const
{
    // The start date is optional: the stock summary passes false so that earlier rows reach its
    // opening balances.
    SqlQuery c = ControlsCondition();
    if (withStartDate)
        c += SqlQuery(QStringLiteral(" and M.RQ>=?"), {FromDate});
    c += SqlQuery(QStringLiteral(" and M.RQ<=?"), {ToDate});
    return c;
}

SqlQuery TFrmRptModal::ControlsCondition() const
{
    SqlQuery c;
    for (const QString &name : m_settings.filters) {
        const FilterValue value = Filters.value(name);
        if (!restricts(value))
            continue;
        // Names are matched ignoring case. The warehouse, customer and supplier pickers give IDs
        // from their hint; the warehouse filters alias C, and customers and suppliers both filter
        // alias K.
        const QString key = name.toLower();
        if (key == QLatin1String("rzbuttonedit_stock") || key == QLatin1String("rzbuttonedit_kh") ||
            key == QLatin1String("rzbuttonedit_gys")) {
            const QVariantList ids = idList(name, value.hint);
            const QString alias =
                key == QLatin1String("rzbuttonedit_stock") ? QStringLiteral("C") : QStringLiteral("K");
            c +=
                SqlQuery(QStringLiteral(" and %1.Id in (%2)").arg(alias, placeholders(int(ids.size()))), ids);
        } else if (key == QLatin1String("combitemtype")) {
            // The item type's name is looked up to its code, and a code that is not a number
            // throws. The condition also takes the types whose ParentCode is that code, one level
            // down only.
            const QString code = zq::session::LookupItemTypeCode(value.text);
            bool ok = false;
            const qint64 itemType = code.toLongLong(&ok);
            if (!ok)
                throw DataSetError(QStringLiteral("没有这个货品类别：%1").arg(value.text));
            c += SqlQuery(
                QStringLiteral(" and (L.ItemType=? or L.ItemType in (select ItemType from Pub_ItemType"
                               " where ParentCode=?))"),
                {itemType, itemType});
        } else if (key == QLatin1String("combitem")) {
            // The item is matched by its exact name.
            c += SqlQuery(QStringLiteral(" and H.PM=?"), {value.text});
        }
        // The department picker and the drop-downs of vendors, departments, warehouses and
        // employees add nothing here: a report that uses them adds its own condition.
    }
    return c;
}

void TFrmRptModal::Run()
{
    const SqlQuery query = BuildQuery();
    ClientDataSet &ds = dataSet();
    const bool hadResult = ds.isActive();
    // The old command and parameters are kept so that a failed open can restore them.
    const QString oldText = ds.commandText();
    const QVariantList oldParams = ds.params();
    if (ds.isActive())
        ds.close();
    // A new result clears the header sort, its marker and the cached month sums, so none of them
    // can describe the old rows.
    ds.setSortFields({});
    m_sortField.clear();
    m_sortMarker = 0;
    m_monthSums.clear();
    ds.setCommandText(query.text);
    ds.setParams(query.params);
    try {
        ds.open();
    } catch (...) {
        // The previous result stays on screen: read it again.
        ds.setCommandText(oldText);
        ds.setParams(oldParams);
        // The old result is reopened only if there was one. A failure of that reopen is ignored,
        // so the rethrown error is always the new query's own.
        if (hadResult) {
            try {
                ds.open();
                FormatFields();
            } catch (...) {
            }
        }
        throw;
    }
    FormatFields();
}

ClientDataSet &TFrmRptModal::dataSet()
{
    ClientDataSet *ds = m_scope.dataSet();
    if (!ds)
        throw DataSetError(QStringLiteral("没有连接到服务器"));
    return *ds;
}

const ClientDataSet &TFrmRptModal::dataSet() const
{
    return const_cast<TFrmRptModal *>(this)->dataSet();
}

bool TFrmRptModal::hasResult() const
{
    const ClientDataSet *ds = m_scope.dataSet();
    return ds && ds->isActive();
}

int TFrmRptModal::TitleClick(const QString &fieldName)
{
    ClientDataSet &ds = dataSet();
    if (!ds.isActive() || !ds.findField(fieldName))
        return 0;
    // Clicks on the same field cycle through 1 (ascending), -1 (descending) and 0 (query order),
    // and a new field starts at 1. For example, three clicks on JEA give 1, -1 and 0.
    if (m_sortField.compare(fieldName, Qt::CaseInsensitive) != 0) {
        m_sortField = fieldName;
        m_sortMarker = 1;
    } else {
        m_sortMarker = m_sortMarker == 1 ? -1 : 0;
    }
    if (m_sortMarker == 0) {
        m_sortField.clear();
        ds.setSortFields({});
    } else {
        ds.setSortFields({zq::dataset::SortField{fieldName, m_sortMarker < 0}});
    }
    // The cursor returns to the first row in the new order.
    ds.first();
    return m_sortMarker;
}

int TFrmRptModal::sortMarker(const QString &fieldName) const
{
    return m_sortField.compare(fieldName, Qt::CaseInsensitive) == 0 ? m_sortMarker : 0;
}

int TFrmRptModal::AuditNum() const
{
    // Lazy cache: loaded on first use, and a value of 0 or less is fetched again on each call.
    if (m_auditNum <= 0)
        m_auditNum = companyAuditNum();
    return m_auditNum;
}

void TFrmRptModal::OpenRowDocument(int row, const QString &kindField, const QString &idField, bool idIsBillNo)
{
    ClientDataSet &ds = dataSet();
    // With no result or a row out of range, nothing opens.
    if (!ds.isActive() || row < 0 || row >= ds.recordCount())
        return;
    const QString kind = ds.displayTextAt(row, ds.fieldByName(kindField).index());
    const QVariant id = ds.valueAt(row, ds.fieldByName(idField).index());
    zq::documents::OpenDocumentDrillDown(kind, idIsBillNo ? zq::session::BillNoToId(id.toString())
                                                          : id.toLongLong());
}

void TFrmRptModal::FormatFields()
{
    ClientDataSet &ds = dataSet();
    QHash<QString, QString> captions;
    for (const GridColumn &c : m_settings.columns)
        captions.insert(c.fieldName.toUpper(), c.title);
    // The caption comes from the settings, else from the field's label. Only numeric fields get a
    // format: names holding DJ or JE get "#,0.00", names holding SL get "#,0.###", and the rest
    // get "0.00" when the caption mentions a price or an amount or the name holds PRICE. For
    // example, JEA gets "#,0.00" and SLD gets "#,0.###".
    for (zq::dataset::Field *f : ds.fields()) {
        const QString name = f->fieldName().toUpper();
        const QString caption = captions.value(name, f->displayLabel());
        if (!f->isNumeric())
            continue;
        if (name.contains(QLatin1String("DJ")) || name.contains(QLatin1String("JE")))
            f->setDisplayFormat(QStringLiteral("#,0.00"));
        else if (name.contains(QLatin1String("SL")))
            f->setDisplayFormat(QStringLiteral("#,0.###"));
        else if (caption.contains(QStringLiteral("价")) || caption.contains(QStringLiteral("金额")) ||
                 name.contains(QLatin1String("PRICE")))
            f->setDisplayFormat(QStringLiteral("0.00"));
    }
}

QList<GridColumn> TFrmRptModal::GridColumns() const
{
    QList<GridColumn> columns = m_settings.columns;
    // Without configured columns, the fields of the open result become the columns.
    if (columns.isEmpty() && hasResult()) {
        for (const zq::dataset::Field *f : dataSet().fields()) {
            GridColumn c;
            c.fieldName = f->fieldName();
            c.title = f->displayLabel();
            columns << c;
        }
    }
    for (int i = 0; i < columns.size(); ++i) {
        GridColumn &c = columns[i];
        c.readOnly = true;
        // Each column whose name holds JE sums in its footer.
        if (c.fieldName.contains(QLatin1String("JE"), Qt::CaseInsensitive)) {
            c.footer = FooterKind::Sum;
            c.footerFormat = QStringLiteral("#,0.00");
        }
    }
    if (!columns.isEmpty()) {
        // The first column's footer shows "合计", replacing any sum footer set on it just above.
        columns[0].footer = FooterKind::Text;
        columns[0].footerText = QStringLiteral("合计");
    }
    return columns;
}

QString TFrmRptModal::FilterChoicesSql(const QString &controlName)
{
    const QString key = controlName.toLower();
    if (key == QLatin1String("combitemtype"))
        return QStringLiteral(" select TypeName from Pub_ItemType order by TypeName ");
    if (key == QLatin1String("combitem"))
        return QStringLiteral("select PM from HP order by PM");
    if (key == QLatin1String("combvendor"))
        return QStringLiteral("select MC from GYS  order by MC");
    if (key == QLatin1String("combcustomer"))
        return QStringLiteral("select MC from KH  order by MC");
    if (key == QLatin1String("combszlb"))
        return QStringLiteral("select MC from SRZCLB order by MC ");
    // The department, warehouse and employee lists follow the current rights, or default rights
    // when no global object exists.
    auto *global = zq::session::TGlobal::instance();
    zq::session::TSystemFunctionRight defaults;
    const zq::session::TSystemFunctionRight &rights = global ? global->rights() : defaults;
    if (key == QLatin1String("combdept"))
        return QStringLiteral("select MC from") + rights.BmFrom + QStringLiteral(" order by MC");
    if (key == QLatin1String("combstock"))
        return QStringLiteral("select MC from ") + rights.CkFrom + QStringLiteral(" order by MC ");
    if (key == QLatin1String("combemp"))
        return rights.YgSql;
    return {};
}

QStringList TFrmRptModal::FilterChoices(const QString &controlName) const
{
    QStringList choices;
    const QString sql = FilterChoicesSql(controlName);
    if (!sql.isEmpty()) {
        ClientDataSet &tmp = zq::session::AcquireTempDataSet();
        zq::session::FillListFromSql(choices, sql, tmp);
        tmp.close();
    }
    // "所有" goes first, and choosing it means no restriction to restricts.
    choices.prepend(kAll);
    return choices;
}

QString TFrmRptModal::columnCaption(const QString &fieldName) const
{
    for (const GridColumn &c : m_settings.columns) {
        if (c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return QString(c.title).remove(QLatin1Char('|'));
    }
    return fieldName;
}

QList<ChartPoint> TFrmRptModal::ChartBars(const QString &amountField, int top) const
{
    QList<ChartPoint> points;
    const QString groupField = Chart().groupField;
    if (!hasResult() || groupField.isEmpty())
        return points;
    ClientDataSet &ds = const_cast<TFrmRptModal *>(this)->dataSet();
    // All rows are fetched so the chart covers more than the first 50-row packet.
    if (!ds.allFetched())
        ds.fetchAll();
    const zq::dataset::Field *group = ds.findField(groupField);
    const zq::dataset::Field *amount = ds.findField(amountField);
    if (!group || !amount)
        return points;
    QHash<QString, int> index;
    // Rows with the same label add up into one bar, kept in order of first appearance. The stable
    // sort orders bars by value, highest first, keeping that order among equal values. With top 3
    // and five groups, groups four and five become one "其他" bar.
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QString label = ds.displayTextAt(r, group->index());
        const double value = ds.valueAt(r, amount->index()).toDouble();
        auto it = index.find(label);
        if (it == index.end()) {
            index.insert(label, int(points.size()));
            points << ChartPoint{label, value};
        } else {
            points[*it].value += value;
        }
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartPoint &a, const ChartPoint &b) { return a.value > b.value; });
    if (top > 0 && points.size() > top) {
        ChartPoint rest{QStringLiteral("其他"), 0};
        for (int i = top; i < points.size(); ++i)
            rest.value += points.at(i).value;
        points = points.mid(0, top);
        points << rest;
    }
    return points;
}

QList<ChartPoint> TFrmRptModal::ChartMonths(const QString &amountField) const
{
    QList<ChartPoint> points;
    const QString dateField = Chart().dateField;
    if (!hasResult() || (dateField.isEmpty() && MonthSums.text.isEmpty()) || !FromDate.isValid() ||
        !ToDate.isValid())
        return points;
    // A range within one month gives no month chart.
    if (FromDate.year() == ToDate.year() && FromDate.month() == ToDate.month())
        return points;
    // Every month of the range appears, those without rows with 0.
    QMap<QString, double> sums;
    // Every month of the range gets a key, so a range from mid-March to early May gives March,
    // April and May.
    for (QDate d(FromDate.year(), FromDate.month(), 1); d <= ToDate; d = d.addMonths(1))
        sums.insert(d.toString(QStringLiteral("yyyy-MM")), 0);
    if (dateField.isEmpty()) {
        // The month query runs once and is cached per field name in upper case until the next Run.
        // Months outside the range are dropped below.
        if (m_monthSums.isEmpty()) {
            ClientDataSet &tmp = zq::session::AcquireTempDataSet();
            tmp.setCommandText(MonthSums.text);
            tmp.setParams(MonthSums.params);
            tmp.open();
            tmp.fetchAll();
            const zq::dataset::Field *ym = tmp.findField(QStringLiteral("YM"));
            for (const zq::dataset::Field *f : tmp.fields())
                for (int r = 0; ym && r < tmp.recordCount(); ++r)
                    m_monthSums[f->fieldName().toUpper()][tmp.displayTextAt(r, ym->index())] +=
                        tmp.valueAt(r, f->index()).toDouble();
            tmp.close();
        }
        const QMap<QString, double> months = m_monthSums.value(amountField.toUpper());
        if (months.isEmpty())
            return points;
        for (auto it = months.cbegin(); it != months.cend(); ++it)
            if (sums.contains(it.key()))
                sums[it.key()] += it.value();
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            points << ChartPoint{it.key(), it.value()};
        return points;
    }
    ClientDataSet &ds = const_cast<TFrmRptModal *>(this)->dataSet();
    if (!ds.allFetched())
        ds.fetchAll();
    const zq::dataset::Field *date = ds.findField(dateField);
    const zq::dataset::Field *amount = ds.findField(amountField);
    if (!date || !amount)
        return points;
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QDate d = ds.valueAt(r, date->index()).toDate();
        // Rows without a valid date add to no month.
        if (!d.isValid())
            continue;
        const QString key = d.toString(QStringLiteral("yyyy-MM"));
        sums[key] += ds.valueAt(r, amount->index()).toDouble();
    }
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        points << ChartPoint{it.key(), it.value()};
    return points;
}

} // namespace zq::reports
