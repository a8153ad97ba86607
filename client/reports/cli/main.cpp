// ZqReport: a report of the menus, run from the command line (scheduled jobs).

#include "client/reports/zqreportcli.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace
{

// Asks on the terminal without echoing; reads a line of standard input when there is no
// terminal.
QString askPassword()
{
    std::fputs("密码: ", stderr);
    std::fflush(stderr);
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        std::fputs("\n", stderr);
    }
    return QString::fromStdString(line);
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing is shown: the grid the file is written from lives off screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZqReport"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return zq::reports::runZqReport(QApplication::arguments(), out, err, askPassword);
}
