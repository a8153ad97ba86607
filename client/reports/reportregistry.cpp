#include "client/reports/reportregistry.h"

#include "client/reports/frmrptckkchz.h"
#include "client/reports/frmrptygchart.h"
#include "client/reports/ledgerreports.h"

namespace zq::reports
{

namespace
{

template <class Report> ReportEntry entry()
{
    return ReportEntry{Report::Settings(), [](const QString &) { return std::make_unique<Report>(); }};
}

} // namespace

const QList<ReportEntry> &reportEntries()
{
    static const QList<ReportEntry> entries = {
        entry<TFrmRPTCkkcHz>(),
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
    if (!title.isEmpty())
        part->Caption = title;
    return part;
}

} // namespace zq::reports
