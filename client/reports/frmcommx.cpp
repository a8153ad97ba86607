/*
 * Implements the part behind the ledger list windows: a named dataset of the report module, loaded
 * from the subclass's query, with running balances, sums, server-side find and client-side sort.
 * Open computes the opening balance from OpeningOffset and OpeningQuery, sets the command and
 * calls load. load opens the rows, formats amounts, writes the balances and makes the dataset
 * read-only. Find and ShowAll set or clear the server filter and call load again. The destructor
 * puts the dataset back for its next user. Free functions build the find dialog's filter
 * expressions.
 */
#include "client/reports/frmcommx.h"

#include "client/data/data.h"
#include "client/data/databb.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/systemfunctionright.h"
#include "client/documents/drilldown.h"
#include "platform/dataset/clientdataset.h"

#include <QApplication>
#include <QLocale>
#include <cmath>

namespace zq::reports
{

using zq::dataset::ClientDataSet;
using zq::dataset::DataSetError;
using zq::dataset::Field;

namespace
{

// Rounds to two decimals, halves away from zero: 12.344 gives 12.34, and -0.125 gives -0.13.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// Returns the named dataset of the shared report module. Without one, a module built on the
// connected TData is stored in own, which the part keeps. It throws when there is no connection at
// all.
ClientDataSet &ledgerDataSet(const QString &name, std::unique_ptr<zq::session::TDataBb> &own)
{
    zq::session::TDataBb *module = zq::session::TDataBb::instance();
    if (!module) {
        // Programs without the report module of a full client (tools, tests) get one of their own.
        auto *data = zq::session::TData::instance();
        if (!data)
            throw DataSetError(QStringLiteral("没有连接到服务器"));
        own = std::make_unique<zq::session::TDataBb>(*data);
        module = own.get();
    }
    return module->ds(name);
}

} // namespace

TfrmComMx::TfrmComMx(QString caption, QString dataSetName)
    : Caption(std::move(caption)), m_dataSetName(std::move(dataSetName)),
      m_scope(ledgerDataSet(m_dataSetName, m_ownModule))
{
    // A dataset left open under this name by an earlier window is closed first.
    ClientDataSet &ds = dataSet();
    if (ds.isActive())
        ds.close();
    ds.setPacketRecords(-1);
}

// Puts the shared dataset back to closed, unsorted, writable and logging changes, so the next
// window using the name starts fresh. A failure to clear the server filter is swallowed because an
// exception leaving a destructor would terminate the program.
TfrmComMx::~TfrmComMx()
{
    ClientDataSet *ds = m_scope.dataSet();
    if (!ds)
        return;
    if (ds->isActive())
        ds->close();
    ds->setSortFields({});
    ds->setReadOnly(false);
    ds->setLogChanges(true);
    // The server keeps a filter per dataset for the session: the next window starts unfiltered.
    if (!m_filter.isEmpty()) {
        try {
            setServerFilter(QString());
        } catch (...) {
        }
    }
    m_scope.release();
}

SqlQuery TfrmComMx::OpeningQuery() const
{
    // Empty by default, so a part without an opening query has no balances (see hasBalance).
    return {};
}

double TfrmComMx::OpeningOffset() const
{
    return 0;
}

QStringList TfrmComMx::HeaderLines() const
{
    return {PeriodLine()};
}

QString TfrmComMx::PeriodLine() const
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    // Both dates are written as yyyy-MM-dd and joined by 至.
    return QStringLiteral("查看日期:") + FromDate.toString(format) + QStringLiteral(" 至 ") +
           ToDate.toString(format);
}

// Runs a one-parameter query with id bound and joins every column of its first row with two spaces
// after the label. An id with no row gives the label alone. The temp dataset is closed on every
// path, including errors.
QString TfrmComMx::RecordLine(const QString &label, const QString &sql, qint64 id)
{
    ClientDataSet &tmp = zq::session::AcquireTempDataSet();
    QStringList parts;
    tmp.close();
    tmp.setCommandText(sql);
    tmp.setParams({id});
    try {
        tmp.open();
        if (!tmp.isEmpty()) {
            for (int i = 0; i < tmp.fieldCount(); ++i)
                parts << tmp.field(i)->asString();
        }
    } catch (...) {
        tmp.close();
        throw;
    }
    tmp.close();
    return label + parts.join(QStringLiteral("  "));
}

QString TfrmComMx::SpacedTitle(const QString &caption)
{
    QString spaced;
    // Two spaces follow every character, the last one too: "ab" becomes "a  b  ".
    for (const QChar c : caption)
        spaced += c + QStringLiteral("  ");
    return spaced;
}

ClientDataSet &TfrmComMx::dataSet()
{
    ClientDataSet *ds = m_scope.dataSet();
    if (!ds)
        throw DataSetError(QStringLiteral("没有连接到服务器"));
    return *ds;
}

// Casts away const to share the non-const version's no-connection check.
const ClientDataSet &TfrmComMx::dataSet() const
{
    return const_cast<TfrmComMx *>(this)->dataSet();
}

// The value is fetched once and cached; a value of 0 or below is read again on each call. It comes
// from the session rights when the global session exists, otherwise from company settings loaded
// here.
int TfrmComMx::AuditNum() const
{
    if (m_auditNum <= 0) {
        if (zq::session::TGlobal::instance()) {
            m_auditNum = zq::session::SystemRights().fAuditNum;
        } else {
            zq::session::TSystemFunctionRight rights;
            rights.LoadCompanySettings();
            m_auditNum = rights.fAuditNum;
        }
    }
    return m_auditNum;
}

void TfrmComMx::Open()
{
    // The opening balance must be set before load, because computeBalances starts from m_opening.
    // Sort fields are cleared so rows arrive in the query's order.
    const SqlQuery opening = OpeningQuery();
    m_opening = OpeningOffset();
    if (!opening.text.isEmpty())
        m_opening += zq::session::QueryValue(opening.text, opening.params).toDouble();
    const SqlQuery query = BuildQuery();
    ClientDataSet &ds = dataSet();
    if (ds.isActive())
        ds.close();
    ds.setSortFields({});
    ds.setCommandText(query.text);
    ds.setParams(query.params);
    load();
}

void TfrmComMx::load()
{
    ClientDataSet &ds = dataSet();
    if (ds.isActive())
        ds.close();
    ds.setReadOnly(false);
    ds.open();
    // Numeric fields whose names contain JE or DJ, such as JEA or JYJE, get the two-decimal
    // thousands format.
    for (Field *f : ds.fields()) {
        if (f->isNumeric() && (f->fieldName().contains(QLatin1String("JE"), Qt::CaseInsensitive) ||
                               f->fieldName().contains(QLatin1String("DJ"), Qt::CaseInsensitive)))
            f->setDisplayFormat(QStringLiteral("#,0.00"));
    }
    // Balances are written while the dataset is still writable; only then does it turn read-only
    // for the grid.
    computeBalances();
    ds.setReadOnly(true);
    ds.first();
}

// Walking the rows in the query's order from the opening balance, each row's balance field
// takes the balance after it. Set in the client only: the change log is off, nothing goes back.
void TfrmComMx::computeBalances()
{
    ClientDataSet &ds = dataSet();
    // Nothing is done for parts without a balance field, for a result lacking that column, or when
    // there are no rows.
    if (BalanceField.isEmpty() || !ds.findField(BalanceField) || ds.isEmpty())
        return;
    const Field &jea = ds.fieldByName(QStringLiteral("JEA"));
    const Field &jeb = ds.fieldByName(QStringLiteral("JEB"));
    Field &balance = ds.fieldByName(BalanceField);
    ds.setLogChanges(false);
    // Disabling controls keeps the grid from following each row change; the error path restores
    // both flags before rethrowing.
    ds.disableControls();
    double running = m_opening;
    try {
        for (int r = 0; r < ds.recordCount(); ++r) {
            // Each amount is rounded before it is added: an opening of 100 with JEA 50.004 and JEB
            // 20 gives 130.00.
            running +=
                round2(ds.valueAt(r, jea.index()).toDouble()) - round2(ds.valueAt(r, jeb.index()).toDouble());
            // edit works on the current row, so the cursor is moved to r first.
            ds.setCurrentRow(r);
            ds.edit();
            balance.setValue(round2(running));
            ds.post();
        }
    } catch (...) {
        ds.enableControls();
        ds.setLogChanges(true);
        throw;
    }
    ds.enableControls();
    ds.setLogChanges(true);
}

bool TfrmComMx::hasBalance() const
{
    // A part shows balances exactly when it overrides OpeningQuery with a non-empty text.
    return !OpeningQuery().text.isEmpty();
}

// Sums the rounded cells and rounds the total again. The result is 0 when the dataset is closed or
// the result has no such column.
double TfrmComMx::LabelSum(const QString &fieldName) const
{
    const ClientDataSet &ds = dataSet();
    const Field *f = ds.isActive() ? ds.findField(fieldName) : nullptr;
    if (!f)
        return 0;
    double sum = 0;
    for (int r = 0; r < ds.recordCount(); ++r)
        sum += round2(ds.valueAt(r, f->index()).toDouble());
    return round2(sum);
}

double TfrmComMx::Closing() const
{
    // Opening plus all JEA minus all JEB over the loaded rows: 100 + 300 − 120 gives 280. After
    // Find it follows the filtered rows only.
    return round2(m_opening + LabelSum(QStringLiteral("JEA")) - LabelSum(QStringLiteral("JEB")));
}

void TfrmComMx::setServerFilter(const QString &expression)
{
    ClientDataSet &ds = dataSet();
    auto *connection = ds.connection();
    if (!connection)
        throw DataSetError(QStringLiteral("没有连接到服务器"));
    // The dataset name and the expression travel as one list argument; an empty expression clears
    // the filter. Find and ShowAll reload afterwards.
    connection->call(QStringLiteral("SetFilter"), {QVariant(QVariantList{m_dataSetName, expression})});
}

void TfrmComMx::ShowAll()
{
    setServerFilter(QString());
    m_filter.clear();
    load();
}

void TfrmComMx::Find(const QString &expression)
{
    // The server checks the expression against the dataset's fields before it takes it.
    setServerFilter(expression);
    m_filter = expression;
    // If the reload fails, the filter is cleared and all rows are loaded again before the error
    // propagates, so the rows are not left under the rejected filter.
    try {
        load();
    } catch (...) {
        m_filter.clear();
        setServerFilter(QString());
        load();
        throw;
    }
}

// An empty field name clears the sort. The name is looked up so the sort uses the dataset's own
// spelling, and only the loaded rows are reordered.
void TfrmComMx::SortBy(const QString &fieldName, bool descending)
{
    ClientDataSet &ds = dataSet();
    if (!ds.isActive())
        return;
    if (fieldName.isEmpty())
        ds.setSortFields({});
    else
        ds.setSortFields({zq::dataset::SortField{ds.fieldByName(fieldName).fieldName(), descending}});
    ds.first();
}

void TfrmComMx::ViewDocument(int row)
{
    const ClientDataSet &ds = dataSet();
    if (!ds.isActive() || row < 0 || row >= ds.recordCount())
        return;
    // The row's KindField and IdField values are handed to the drill-down, which opens that
    // document over the active window.
    const QString kind = ds.valueAt(row, ds.fieldByName(KindField).index()).toString();
    const qint64 id = ds.valueAt(row, ds.fieldByName(IdField).index()).toLongLong();
    zq::documents::OpenDocumentDrillDown(kind, id, QApplication::activeWindow());
}

QStringList ComMxFilterOperators()
{
    // The order matters: ComMxFilterExpression maps indexes 0 to 5 to comparison symbols and 6 and
    // 7 to like patterns.
    return {QStringLiteral("等于"),       QStringLiteral("不等于"), QStringLiteral("大于"),
            QStringLiteral("大于或等于"), QStringLiteral("小于"),   QStringLiteral("小于或等于"),
            QStringLiteral("包含"),       QStringLiteral("始于")};
}

QString ComMxFilterExpression(const Field &field, const QString &op, const QString &value)
{
    static const QStringList symbols = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral(">"),
                                        QStringLiteral(">="), QStringLiteral("<"),  QStringLiteral("<=")};
    const int index = int(ComMxFilterOperators().indexOf(op));
    if (index < 0)
        throw DataSetError(QStringLiteral("不认识的比较方式：%1").arg(op));
    const QString name = QLatin1Char('[') + field.fieldName() + QLatin1Char(']');
    const QString text = value.trimmed();
    const QString label = field.displayLabel();
    auto quoted = [](QString s) {
        return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    // 包含 becomes like '%value%' and 始于 becomes like 'value%', using the untrimmed value. For
    // example, a'b with 包含 gives [F] like '%a''b%'.
    if (index >= 6) {
        // Matched literally: the pattern characters of the value are no patterns.
        QString literal = value;
        for (const QChar c : {QLatin1Char('%'), QLatin1Char('_'), QLatin1Char('*'), QLatin1Char('?')}) {
            if (literal.contains(c))
                throw DataSetError(QStringLiteral("“%1”的查找内容不能含有 %2").arg(label, QString(c)));
        }
        return name + QStringLiteral(" like ") +
               quoted((index == 6 ? QStringLiteral("%") : QString()) + literal + QStringLiteral("%"));
    }
    // An empty value tests for null: 不等于 gives is not null, and every other comparison gives is
    // null.
    if (text.isEmpty())
        return name + (index == 1 ? QStringLiteral(" is not null") : QStringLiteral(" is null"));
    if (field.isNumeric()) {
        bool ok = false;
        // Commas are dropped and the C locale parses the number, so "1,234.5" becomes 1234.5,
        // written back with up to 15 significant digits.
        const double number = QLocale::c().toDouble(QString(text).remove(QLatin1Char(',')), &ok);
        if (!ok || !std::isfinite(number))
            throw DataSetError(QStringLiteral("“%1”要填数字：%2").arg(label, text));
        return name + symbols.at(index) + QString::number(number, 'g', 15);
    }
    if (field.isDateLike()) {
        // Only yyyy-MM-dd is accepted, and the date is written between # signs.
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            throw DataSetError(QStringLiteral("“%1”要填日期（yyyy-MM-dd）：%2").arg(label, text));
        return name + symbols.at(index) + QLatin1Char('#') + d.toString(QStringLiteral("yyyy-MM-dd")) +
               QLatin1Char('#');
    }
    // 是 or true in any case means TRUE; any other text means FALSE.
    if (field.dataType() == zq::FieldType::Boolean)
        return name + symbols.at(index) +
               (text == QStringLiteral("是") || text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("TRUE")
                    : QStringLiteral("FALSE"));
    // Other fields compare as quoted text using the untrimmed value.
    return name + symbols.at(index) + quoted(value);
}

} // namespace zq::reports
