#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QTextStream;

namespace zq::reports
{

// The command-line program ZqReport: runs a report of the report table by its menu name with
// the report's own query code and writes the result as the window's grid shows it.
//
//   ZqReport --server HOST:PORT --account 001 --user NAME --report mnuBbCkkcHz
//            [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--title TITLE] [--filter NAME=VALUE ...]
//            --out FILE.xlsx|FILE.csv
//   ZqReport --list
//
// The password comes from ZQ_PASSWORD, else from askPassword (a prompt). Returns the exit
// code: 0 done, 1 any failure (the reason written to err), 2 a wrong command line.
int runZqReport(const QStringList &arguments, QTextStream &out, QTextStream &err,
                const std::function<QString()> &askPassword);

// The lines --list prints: each report's menu name, caption and the filters it accepts.
QStringList reportListing();

} // namespace zq::reports
