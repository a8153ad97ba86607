/*
 * Turns a kind text from a ledger or report row into a document window and opens that one document
 * read-only. kRoutes maps the text to a master dataset and a window class. listSqlOf strips a
 * provider's select down to a list query, which the drill-down narrows to one ID on the shared
 * master dataset before showing the window in "V". Once the dataset has been touched, its command
 * text, parameters and open state are put back on every path, exceptions included, because other
 * windows reuse it.
 */
#include "client/documents/drilldown.h"

#include "client/data/data.h"
#include "client/documents/documentwindowfactory.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/cursorguard.h"
#include "platform/widgets/messageservice.h"
#include "schema/documentkinds.h"
#include "schema/providers.h"

#include <QRegularExpression>

namespace zq::documents
{

namespace
{

// One routing row: any of its texts leads to the same master dataset and window, and an empty
// window class marks kinds that open nothing.
struct Route {
    const char *texts; // kind texts separated by ";"
    const char *masterDataSet;
    const char *windowClass;
};

// clang-format off
const Route kRoutes[] = {
    {"销售出库;现金销售;挂帐销售",                 "Xskdzb",   "TfrmSalOunt"},
    {"销售退货",                                   "Xsthzb",   "TfrmSalIn"},
    {"销售收款",                                   "Xsskzb",   "TfrmXssk"},
    {"采购收货;采购入库;现金采购;挂帐采购",         "Cgshzb",   "TfrmPurIn"},
    {"采购退货",                                   "Cgthzb",   "TfrmPurOut"},
    {"采购付款",                                   "Cgfkzb",   "TfrmCgfk"},
    {"领料",                                       "Llzb",     "TfrmStockLl"},
    {"退料",                                       "Tlzb",     "TfrmStockTl"},
    {"产品进仓",                                   "Cpjczb",   "TfrmProductIn"},
    {"盘亏盘盈;库存调整",                          "Kcpdzb",   "TFrmpd"},
    {"仓库调拨;仓库调入;仓库调出",                  "Ckdbzb",   "TfrmStockdb"},
    {"库存变动;其它库存变动-减少;其它库存变动-增加", "Qtkcbdzb", "TfrmQtkcbd"},
    {"费用开支",                                   "Fykzzb",   "TfrmFykz"},
    {"其它收入",                                   "Qtsrzb",   "TfrmQtsr"},
    {"帐户转入;帐户转出",                          "Yhckqk",   "TfrmYhckqkCk"},
    // Order and history rows have no document window of their own.
    {"销售订单;采购订单;销售收款过程;采购付款过程;退还过程;其它库存变动-退还增加;其它库存变动-退还减少",
                                                   "",         ""},
};
// clang-format on

// The column of a master row that tells a several-kind window which kind it shows.
QString kindColumnOf(const QString &masterDataSet)
{
    // Keys are lower-case and the lookup lowers its argument, so "Llzb" and "LLZB" both match; an
    // unlisted dataset gives an empty column and so no kind.
    static const QHash<QString, QString> columns = {{QStringLiteral("llzb"), QStringLiteral("CZY")},
                                                    {QStringLiteral("cpjczb"), QStringLiteral("BillType")},
                                                    {QStringLiteral("kcpdzb"), QStringLiteral("CZY")},
                                                    {QStringLiteral("ckdbzb"), QStringLiteral("DBtype")}};
    return columns.value(masterDataSet.toLower());
}

// A provider's select made into a list query: left joins, no condition, no order.
QString listSqlOf(const QString &providerSql)
{
    QString sql = providerSql;
    // Each removal takes everything from its keyword to the end of the text, so order by goes
    // first and where then removes whatever condition is left.
    static const QRegularExpression orderBy(QStringLiteral("\\s+order\\s+by\\s+.*$"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    sql.remove(orderBy);
    static const QRegularExpression where(QStringLiteral("\\s+where\\s+.*$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    sql.remove(where);
    static const QRegularExpression inner(QStringLiteral("\\binner\\s+join\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Inner joins become left joins so a master row whose display name is missing still comes
    // back.
    sql.replace(inner, QStringLiteral("left join"));
    // A select of one table without an alias names it "Z" like the others.
    static const QRegularExpression bare(QStringLiteral("^(select\\s+)\\*(\\s+from\\s+\\w+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // For example "select * from Cgshzb" becomes "select Z.* from Cgshzb Z"; a select with joins
    // or its own alias does not match and is kept as it is.
    const QRegularExpressionMatch m = bare.match(sql);
    if (m.hasMatch())
        sql = m.captured(1) + QStringLiteral("Z.*") + m.captured(2) + QStringLiteral(" Z");
    return sql;
}

void cannotOpen(QWidget *parent)
{
    zq::widgets::messages().warning(QStringLiteral("不能打开此单据。"), QStringLiteral("操作失败"), parent);
}

} // namespace

QString masterListSql(const zq::schema::DocumentKind &kind)
{
    const zq::schema::ProviderDef *def =
        zq::schema::findProvider(zq::schema::Module::Main, kind.masterProvider);
    // An unknown provider gives an empty query rather than an error.
    return def ? listSqlOf(def->defaultSql) : QString();
}

DrillDownTarget drillDownTarget(const QString &kindText)
{
    DrillDownTarget target;
    const QString text = kindText.trimmed();
    // A blank text, like a text no route lists, returns Unknown; texts are compared whole and
    // case-sensitively after trimming.
    if (text.isEmpty())
        return target;
    for (const Route &r : kRoutes) {
        const QStringList texts = QString::fromUtf8(r.texts).split(QLatin1Char(';'));
        if (!texts.contains(text))
            continue;
        target.masterDataSet = QString::fromUtf8(r.masterDataSet);
        target.windowClass = QString::fromUtf8(r.windowClass);
        target.what =
            target.windowClass.isEmpty() ? DrillDownTarget::Kind::NoWindow : DrillDownTarget::Kind::Window;
        return target;
    }
    return target;
}

bool OpenDocumentDrillDown(const QString &kindText, qint64 id, QWidget *parent)
{
    const DrillDownTarget target = drillDownTarget(kindText);
    if (kindText.trimmed().isEmpty() || id <= 0 || target.what == DrillDownTarget::Kind::Unknown) {
        cannotOpen(parent);
        return false;
    }
    // Kinds with no window of their own return false without a message.
    if (target.what == DrillDownTarget::Kind::NoWindow)
        return false;
    zq::session::TData *data = zq::session::TData::instance();
    zq::dataset::ClientDataSet *master = data ? data->dataSet(target.masterDataSet) : nullptr;
    const zq::schema::ProviderDef *def =
        zq::schema::findProviderByDataset(zq::schema::Module::Main, target.masterDataSet);
    // A missing data module, dataset or provider definition all end in the same warning, before
    // the dataset is touched.
    if (!master || !def) {
        cannotOpen(parent);
        return false;
    }
    QString kind;
    // The dataset goes back to the text it had: other windows open it with their own.
    const QString savedText = master->commandText();
    const QVariantList savedParams = master->params();
    const bool wasActive = master->isActive();
    // restore runs on every exit from here on, normal or thrown, so the dataset ends with the
    // text, parameters and open state it had; it is reopened only if it was open before.
    auto restore = [&] {
        master->close();
        master->setCommandText(savedText);
        master->setParams(savedParams);
        if (wasActive)
            master->open();
    };
    try {
        zq::widgets::CursorGuard hourglass;
        // The alias of the master in the provider's select ("Z", "Y"): the word after its table.
        const QString list = listSqlOf(def->defaultSql);
        // In "select Z.*, G.MC from Cgshzb Z left join ..." the alias is Z and the condition
        // becomes "where Z.ID = ?". When the table has no alias, the next word may be "left" or
        // "where"; both are dropped so the condition uses a bare ID.
        static const QRegularExpression alias(QStringLiteral("\\bfrom\\s+\\(*\\s*\\w+\\s+(\\w+)"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = alias.match(list);
        QString prefix = m.hasMatch() ? m.captured(1) : QString();
        if (prefix.compare(QStringLiteral("left"), Qt::CaseInsensitive) == 0 ||
            prefix.compare(QStringLiteral("where"), Qt::CaseInsensitive) == 0)
            prefix.clear();
        master->close();
        master->setCommandText(list + QStringLiteral(" where ") +
                               (prefix.isEmpty() ? QString() : prefix + QLatin1Char('.')) +
                               QStringLiteral("ID = ?"));
        // The ID is bound as a parameter, not spliced into the text.
        master->setParams({id});
        master->open();
        const QString column = kindColumnOf(target.masterDataSet);
        // The kind is read only for the several-kind windows and only when the document was found;
        // otherwise it stays empty.
        if (!column.isEmpty() && !master->isEmpty())
            if (const zq::dataset::Field *f = master->findField(column))
                kind = f->asString();
    } catch (...) {
        restore();
        throw;
    }
    // An ID with no master row restores the dataset and warns rather than showing an empty window.
    if (master->isEmpty()) {
        restore();
        cannotOpen(parent);
        return false;
    }
    DocumentWindowRequest request;
    request.windowClass = target.windowClass;
    request.kind = kind;
    request.openMode = QStringLiteral("V");
    request.singleBill = true;
    request.parent = parent;
    bool shown = false;
    try {
        ShowDocumentWindow(request);
        // ShowDocumentWindow's result tells whether the user accepted, but the value returned here
        // is whether the class is registered, so a view that was shown and then cancelled still
        // counts as shown.
        shown = IsDocumentWindowRegistered(request.windowClass);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return shown;
}

} // namespace zq::documents
