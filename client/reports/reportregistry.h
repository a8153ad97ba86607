#pragma once

#include "client/reports/frmrptmodal.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace zq::reports
{

// The report table: every report the menu opens, by menu name, with its settings row and the
// factory of its part. The report windows and the command-line program ZqReport both create a
// report's part from here, so both run the one query code. The title is the variant a menu
// entry opens with (empty for most).
struct ReportEntry {
    ReportSettings settings;
    std::function<std::unique_ptr<TFrmRptModal>(const QString &title)> create;
};

const QList<ReportEntry> &reportEntries();
// The entry of a menu name (any case); nullptr when there is none.
const ReportEntry *findReport(const QString &menuName);
// The part of a report by its menu name; nullptr for an unknown name.
std::unique_ptr<TFrmRptModal> createReport(const QString &menuName, const QString &title = {});

} // namespace zq::reports
