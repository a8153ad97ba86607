/*
 * Reads the register's default date range from the system settings and builds the register's list
 * query around it. FormCreate copies that range into dtpRqa, dtpRqb and FUseDate before the base
 * class's FormCreate runs. OpenDataSet then asks listQuery for SQL text plus positional
 * parameters, reopens the dataset with them and keeps the text in FCommandText. The date toggle
 * and setDates change that shared state and reload, so each reload uses the current range, status
 * tab and kind filter.
 */
#include "client/documents/frmcomdcrq.h"

#include "client/data/clientsettings.h"
#include "client/data/global.h"
#include "client/data/inifile.h"
#include "client/data/systemfunctionright.h"
#include "client/documents/drilldown.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/cursorguard.h"

namespace zq::documents
{

RegisterDateRange defaultRegisterDateRange(const QDate &today)
{
    const zq::session::IniFile ini(zq::session::ClientSettings::systemSetPath());
    const QString section = QStringLiteral("CurrentWork");
    // Starts as today to today with dates on. ItemIndex 0, a missing key or any value not listed
    // below leaves it so.
    RegisterDateRange range{today, today, true};
    // The trimmed text is read as a number, so text that is not a number gives 0 and falls to the
    // default.
    switch (ini.readString(section, QStringLiteral("ItemIndex"), QStringLiteral("0")).trimmed().toInt()) {
    case 1:
        // Case 1 is the whole current month. In a month of 30 days this gives day 1 to day 30.
        range.from = QDate(today.year(), today.month(), 1);
        range.to = QDate(today.year(), today.month(), today.daysInMonth());
        break;
    case 2:
        // Case 2 counts Day days back to today. For example, Day 7 gives today minus 7 to today,
        // and a Day that is not a number gives 0, which is today only.
        range.from =
            today.addDays(-ini.readString(section, QStringLiteral("Day"), QStringLiteral("0")).toInt());
        break;
    case 3: {
        const auto date = [&](const char *key) {
            // Case 3 uses the fixed dates DateA and DateB in yyyy-MM-dd form. Each one on its own
            // falls back to today when it is missing or unreadable.
            const QDate d = QDate::fromString(ini.readString(section, QLatin1String(key)).trimmed(),
                                              QStringLiteral("yyyy-MM-dd"));
            return d.isValid() ? d : today;
        };
        range.from = date("DateA");
        range.to = date("DateB");
        break;
    }
    case 4:
        // Case 4 adds no date condition at all; from and to stay today.
        range.useDate = false;
        break;
    default:
        break;
    }
    return range;
}

TfrmComDcrq::TfrmComDcrq() = default;

void TfrmComDcrq::FormCreate()
{
    const RegisterDateRange range = defaultRegisterDateRange(QDate::currentDate());
    // The state is in place before the base FormCreate runs, so whatever that does already sees
    // the configured range.
    dtpRqa = range.from;
    dtpRqb = range.to;
    FUseDate = range.useDate;
    TfrmComDczl::FormCreate();
}

QString TfrmComDcrq::listQuery(QVariantList &params) const
{
    // A set SelectText takes precedence. An empty one falls back to the kind's master list, and
    // with neither the query text starts empty.
    QString select = SelectText;
    if (select.isEmpty() && Kind)
        select = masterListSql(*Kind);
    QStringList where;
    if (FUseDate) {
        where << QStringLiteral("Z.RQ between ? and ?");
        // Both ends go as yyyy-MM-dd text, and between includes both of them.
        params << dtpRqa.toString(QStringLiteral("yyyy-MM-dd"))
               << dtpRqb.toString(QStringLiteral("yyyy-MM-dd"));
    }
    // Tab 1 lists rows whose uFlag differs from fAuditNum and tab 2 those equal to it. Any other
    // tab adds no status condition.
    const int levels = zq::session::SystemRights().fAuditNum;
    if (statusTab() == 1) {
        where << QStringLiteral("Z.uFlag <> ?");
        params << levels;
    } else if (statusTab() == 2) {
        where << QStringLiteral("Z.uFlag = ?");
        params << levels;
    }
    // KindField goes into the SQL text as it is; only KindValue is a parameter. The caseless form
    // runs both sides through ucase.
    if (!KindField.isEmpty()) {
        if (KindCaseless)
            where << QStringLiteral("ucase(%1) = ucase(?)").arg(KindField);
        else
            where << KindField + QStringLiteral(" = ?");
        params << KindValue;
    }
    QString sql = select;
    // Conditions join with and in the order dates, status, kind, which is the order the params
    // were appended, so placeholders and values line up.
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return sql + QStringLiteral(" order by Z.DJBH");
}

void TfrmComDcrq::OpenDataSet()
{
    zq::dataset::ClientDataSet *ds = dataSet();
    if (!ds)
        return;
    zq::widgets::CursorGuard hourglass;
    QVariantList params;
    const QString sql = listQuery(params);
    // The dataset is closed before its command and params change, so open runs the new query.
    ds->close();
    ds->setCommandText(sql);
    ds->setParams(params);
    ds->open();
    // FCommandText keeps the text actually sent, and SetButton re-evaluates the actions against
    // the reloaded rows.
    FCommandText = sql;
    SetButton();
}

void TfrmComDcrq::aDateExecute()
{
    setUseDate(!FUseDate);
}

void TfrmComDcrq::setUseDate(bool use)
{
    FUseDate = use;
    OpenDataSet();
}

void TfrmComDcrq::setDates(const QDate &from, const QDate &to)
{
    // Unchanged dates do nothing, which saves a query. With dates off, a new range is only stored
    // and takes effect when dates are turned on.
    if (from == dtpRqa && to == dtpRqb)
        return;
    dtpRqa = from;
    dtpRqb = to;
    if (FUseDate)
        OpenDataSet();
}

} // namespace zq::documents
