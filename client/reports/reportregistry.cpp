/*
 * Holds the table of report windows, built once on first use. Each entry pairs a class's settings
 * with a factory that makes its part. findReport searches the table by menu name, ignoring case.
 * createReport builds the part from the match and sets its caption to a given title.
 */
#include "client/reports/reportregistry.h"

#include "client/reports/frmrptcghz.h"
#include "client/reports/frmrptcgmx.h"
#include "client/reports/frmrptcgventderhz.h"
#include "client/reports/frmrptckkcbj.h"
#include "client/reports/frmrptckkchz.h"
#include "client/reports/frmrptckmx.h"
#include "client/reports/frmrptxsddhz.h"
#include "client/reports/frmrptxsddmx.h"
#include "client/reports/frmrptxshz.h"
#include "client/reports/frmrptxshzhp.h"
#include "client/reports/frmrptxsmlhz.h"
#include "client/reports/frmrptxsmlmx.h"
#include "client/reports/frmrptxsmx.h"
#include "client/reports/frmrptxsyjhz.h"
#include "client/reports/frmrptygchart.h"
#include "client/reports/ledgerreports.h"

namespace zq::reports
{

namespace
{

template <class Report> ReportEntry entry()
{
    // The requested title is ignored: a class registered this way takes no title and always builds
    // its one variant.
    return ReportEntry{Report::Settings(), [](const QString &) { return std::make_unique<Report>(); }};
}

// A window class opened with a title that chooses its variant; this entry's title by default.
template <class Report> ReportEntry titled(const QString &title)
{
    // The entry's title chooses its settings and, when the caller gives no title, the variant
    // built. This lets one class, such as TFrmRptXSMX, serve several entries.
    return ReportEntry{Report::Settings(title), [title](const QString &asked) {
                           return std::make_unique<Report>(asked.isEmpty() ? title : asked);
                       }};
}

} // namespace

const QList<ReportEntry> &reportEntries()
{
    // Built once, so findReport can hand out pointers into it that stay valid. Order matters only
    // in that the first case-insensitive match wins.
    static const QList<ReportEntry> entries = {
        entry<TFrmRptXSHZ>(),
        titled<TFrmRptXSMX>(QStringLiteral("客户销售明细表")),
        entry<TFrmRptXSHZHP>(),
        titled<TFrmRptXSMX>(QStringLiteral("货品销售明细表")),
        entry<TFrmRptXSMLHZ>(),
        entry<TFrmRptXSMLMX>(),
        entry<TFrmRptXSYJHZ>(),
        entry<TFrmRptXSDDHZ>(),
        entry<TFrmRptXSDDMX>(),
        entry<TFrmRptCGVentderHZ>(),
        titled<TFrmRptCGMX>(QStringLiteral("供应商供货明细表")),
        entry<TFrmRptCGHZ>(),
        titled<TFrmRptCGMX>(QStringLiteral("货品采购明细表")),
        entry<TFrmRPTCkkcHz>(),
        entry<TFrmRPTCkMx>(),
        entry<TFrmRPTCkkcBj>(),
        entry<TFrmRptYgChart>(),
        // The account ledgers.
        entry<TFrmRptYskZb>(),
        entry<TFrmYskMx>(),
        entry<TFrmRptYfkZb>(),
        entry<TFrmYfkMx>(),
        entry<TFrmRptXjyhHZ>(),
        entry<TFrmRptSzLsz>(),
        entry<TFrmRptSzHZ>(),
        entry<TFrmRptSzMx>(),
    };
    return entries;
}

const ReportEntry *findReport(const QString &menuName)
{
    for (const ReportEntry &e : reportEntries()) {
        if (e.settings.menuName.compare(menuName, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

std::unique_ptr<TFrmRptModal> createReport(const QString &menuName, const QString &title)
{
    const ReportEntry *e = findReport(menuName);
    if (!e)
        return nullptr;
    auto part = e->create(title);
    // An explicit title overrides the caption the constructor set; without one the part keeps its
    // own.
    if (!title.isEmpty())
        part->Caption = title;
    return part;
}

} // namespace zq::reports
