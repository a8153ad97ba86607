/*
 * Runs one report from the command line. runZqReport parses and checks the options, connects to
 * the server, opens the account, logs in, fills the session info and checks the user's right to
 * the report. It then creates the report part, applies the dates and filters, runs it, and writes
 * the result through a grid set up as the report window sets it up. Option errors are thrown as
 * UsageError and end with exit code 2 and the usage text; other failures end with 1, and success,
 * --list and --help return 0.
 */
#include "client/reports/zqreportcli.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/sessioninfo.h"
#include "client/reports/reportexport.h"
#include "client/reports/reportregistry.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/datagrid.h"

#include <QFileInfo>
#include <QTextStream>
#include <stdexcept>

namespace zq::reports
{

namespace
{

// Separates mistakes in the command line from other failures; runZqReport prints the usage text
// only for this type.
struct UsageError : std::runtime_error {
    explicit UsageError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

QString usage()
{
    return QStringLiteral(
        "用法: ZqReport --server HOST:PORT --account 帐套号 --user 用户 --report 菜单名\n"
        "               [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--title 标题] [--filter 名称=值 ...]\n"
        "               --out 文件.xlsx|文件.csv\n"
        "       ZqReport --list\n"
        "密码取自环境变量 ZQ_PASSWORD，没有时提示输入。");
}

// The text must match yyyy-MM-dd; anything else is a usage error naming the option.
QDate parseDate(const QString &option, const QString &text)
{
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw UsageError(QStringLiteral("%1 的日期无效：%2（应为 yyyy-MM-dd）").arg(option, text));
    return d;
}

// The table of a multi-select filter, for turning names into IDs.
QString selectionTable(const QString &controlName)
{
    // Control names are compared in lower case; a control not listed returns empty and is then
    // treated as a plain text filter.
    const QString key = controlName.toLower();
    if (key == QLatin1String("rzbuttonedit_stock"))
        return QStringLiteral("CK");
    if (key == QLatin1String("rzbuttonedit_kh"))
        return QStringLiteral("KH");
    if (key == QLatin1String("rzbuttonedit_gys"))
        return QStringLiteral("GYS");
    return {};
}

// A filter value given on the command line: multi-selects take names separated by commas
// (each must exist), radio groups the entry's text or number, the others their text.
void applyFilter(TFrmRptModal &part, const QString &name, const QString &value)
{
    // Radio groups are searched before filters, so a name that is both is taken as a radio group.
    const ReportSettings &s = part.settings();
    for (const ReportOption &option : s.options) {
        if (option.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Item text wins over a number: the value is read as an index only when no item has that
        // text and the number is within 0..items − 1, so with three items "2" picks the third.
        int index = int(option.items.indexOf(value));
        bool isNumber = false;
        const int number = value.toInt(&isNumber);
        if (index < 0 && isNumber && number >= 0 && number < option.items.size())
            index = number;
        if (index < 0)
            throw UsageError(QStringLiteral("%1 的取值应为：%2")
                                 .arg(option.name, option.items.join(QStringLiteral("，"))));
        // Stores the index under the option's own spelling, not the one typed.
        part.Options[option.name] = index;
        return;
    }
    QString control;
    // Filters match case-insensitively; the last match wins and keeps the report's spelling of the
    // control name.
    for (const QString &f : s.filters) {
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            control = f;
    }
    if (control.isEmpty())
        throw UsageError(QStringLiteral("报表 %1 没有过滤条件 %2").arg(s.menuName, name));
    const QString table = selectionTable(control);
    // A blank value, "所有", or a control without a lookup table passes the value through as text
    // with no ID list.
    if (table.isEmpty() || value.trimmed().isEmpty() || value.trimmed() == QStringLiteral("所有")) {
        part.setFilter(control, value);
        return;
    }
    QStringList ids;
    QStringList names;
    // Each comma-separated name must have an ID in the control's table; with names A and B whose
    // IDs are 3 and 7, the filter shows "A,B" and gets "(3,7)".
    for (const QString &raw : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString n = raw.trimmed();
        // The name is a bound parameter and only the table name from selectionTable goes into the
        // text; when a name repeats, the lowest ID is taken.
        const QVariant id = zq::session::QueryValue(
            QStringLiteral("select ID from %1 where MC=? order by ID").arg(table), {n});
        // An unknown name is a runtime error, giving exit code 1 rather than a usage error.
        if (id.isNull() || id.toString().isEmpty() || id.toLongLong() == 0)
            throw std::runtime_error(QStringLiteral("%1 中没有“%2”").arg(control, n).toStdString());
        ids << QString::number(id.toLongLong());
        names << n;
    }
    part.setFilter(control, names.join(QLatin1Char(',')),
                   QLatin1Char('(') + ids.join(QLatin1Char(',')) + QLatin1Char(')'));
}

void checkRight(const QString &menuName)
{
    // Administrators pass; others need a row for their group and the report's menu name. Reads the
    // session info that runZqReport fills after login.
    const zq::session::SessionInfo &s = zq::session::sessionInfo();
    if (s.isAdministrator())
        return;
    const bool granted = zq::session::HasRows(
        QStringLiteral("select ObjectName from Sys_GroupFuncRight where UserGroupNo=? and ObjectName=?"),
        {s.userGroup, menuName});
    if (!granted)
        throw std::runtime_error(
            QStringLiteral("用户 %1 没有使用报表 %2 的权限").arg(s.userCode, menuName).toStdString());
}

} // namespace

// One tab-separated line per registered report: menu name, caption and accepted filters, with
// options shown as name(item/item), or "-" when there are none.
QStringList reportListing()
{
    QStringList lines;
    for (const ReportEntry &e : reportEntries()) {
        QStringList accepts = e.settings.filters;
        for (const ReportOption &o : e.settings.options)
            accepts << o.name + QStringLiteral("(") + o.items.join(QLatin1Char('/')) + QStringLiteral(")");
        lines << QStringLiteral("%1\t%2\t%3")
                     .arg(e.settings.menuName, e.settings.caption,
                          accepts.isEmpty() ? QStringLiteral("-") : accepts.join(QStringLiteral(", ")));
    }
    return lines;
}

int runZqReport(const QStringList &arguments, QTextStream &out, QTextStream &err,
                const std::function<QString()> &askPassword)
{
    QString server, account, user, report, title, outFile;
    QDate from, to;
    QList<QPair<QString, QString>> filters;
    bool list = false;
    try {
        // Starts at 1, skipping the program name.
        for (int i = 1; i < arguments.size(); ++i) {
            const QString a = arguments.at(i);
            // Consumes the next argument by advancing i; at the end of the list it is a usage
            // error naming the option.
            auto value = [&]() {
                if (i + 1 >= arguments.size())
                    throw UsageError(QStringLiteral("%1 缺少取值").arg(a));
                return arguments.at(++i);
            };
            if (a == QLatin1String("--list"))
                list = true;
            else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                // --help prints and returns at once, whatever other options come before it.
                out << usage() << Qt::endl;
                return 0;
            } else if (a == QLatin1String("--server"))
                server = value();
            else if (a == QLatin1String("--account"))
                account = value();
            else if (a == QLatin1String("--user"))
                user = value();
            else if (a == QLatin1String("--report"))
                report = value();
            else if (a == QLatin1String("--title"))
                title = value();
            else if (a == QLatin1String("--from"))
                from = parseDate(a, value());
            else if (a == QLatin1String("--to"))
                to = parseDate(a, value());
            else if (a == QLatin1String("--out"))
                outFile = value();
            else if (a == QLatin1String("--filter")) {
                const QString f = value();
                const qsizetype eq = f.indexOf(QLatin1Char('='));
                if (eq <= 0)
                    throw UsageError(QStringLiteral("--filter 应为 名称=值：%1").arg(f));
                // The text before the first '=' is the name, trimmed; the rest, including further
                // '=' and spaces, is the value. A leading '=' (eq 0) or no '=' at all is rejected
                // above.
                filters << qMakePair(f.left(eq).trimmed(), f.mid(eq + 1));
            } else if (a == QLatin1String("--password"))
                throw UsageError(
                    QStringLiteral("密码不能写在命令行上：请用环境变量 ZQ_PASSWORD 或在提示时输入"));
            else
                throw UsageError(QStringLiteral("未知的参数：%1").arg(a));
        }
        // --list is acted on only after the whole command line is parsed, so it needs no other
        // options, but an unknown option still fails.
        if (list) {
            for (const QString &line : reportListing())
                out << line << Qt::endl;
            return 0;
        }
        QStringList missing;
        if (server.isEmpty())
            missing << QStringLiteral("--server");
        if (account.isEmpty())
            missing << QStringLiteral("--account");
        if (user.isEmpty())
            missing << QStringLiteral("--user");
        if (report.isEmpty())
            missing << QStringLiteral("--report");
        if (outFile.isEmpty())
            missing << QStringLiteral("--out");
        if (!missing.isEmpty())
            throw UsageError(QStringLiteral("缺少参数：%1").arg(missing.join(QStringLiteral(", "))));
        if (!findReport(report))
            throw UsageError(QStringLiteral("没有这个报表：%1（--list 列出全部报表）").arg(report));
        ReportFileFormat format;
        if (!reportFormatOfFileName(outFile, &format))
            throw UsageError(QStringLiteral("--out 的文件应以 .xlsx 或 .csv 结尾：%1").arg(outFile));
        // The port follows the last ':'; with none the port is 211, and "HOST:8000" gives host
        // HOST and port 8000.
        const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
        bool portOk = false;
        const int port = colon > 0 ? server.mid(colon + 1).toInt(&portOk) : 211;
        if (colon > 0 && (!portOk || port <= 0 || port > 65535))
            throw UsageError(QStringLiteral("--server 的端口无效：%1").arg(server));
        const QString host = colon > 0 ? server.left(colon) : server;
        // Checked here only when both dates are given, before any connection; checked again below
        // against the part's defaults.
        if (from.isValid() && to.isValid() && from > to)
            throw UsageError(QStringLiteral("开始日期晚于结束日期"));

        // A set but empty ZQ_PASSWORD is used as the password; the prompt runs only when the
        // variable is unset, and without askPassword the password stays empty.
        QString password = qEnvironmentVariable("ZQ_PASSWORD");
        if (!qEnvironmentVariableIsSet("ZQ_PASSWORD") && askPassword)
            password = askPassword();

        zq::session::TData data;
        data.connectServer(host, quint16(port));
        // A nonzero result from ConnectAct means the account could not be opened.
        const int bound =
            data.cn().call(QStringLiteral("ConnectAct"), {QString(), account, QString(), QString()}).toInt();
        if (bound != 0)
            throw std::runtime_error(QStringLiteral("不能打开帐套 %1").arg(account).toStdString());
        const QVariantMap u = data.cn().call(QStringLiteral("Login"), {user, password}).toMap();
        // Session fields are filled before the rights load and before checkRight, which read the
        // user code and group from them.
        zq::session::SessionInfo &s = zq::session::sessionInfo();
        s.serverHost = host;
        s.serverPort = quint16(port);
        s.accountNo = account;
        s.userId = u.value(QStringLiteral("ID")).toLongLong();
        s.userCode = u.value(QStringLiteral("uCode")).toString();
        s.userName = u.value(QStringLiteral("uName")).toString();
        s.userGroup = u.value(QStringLiteral("gName")).toString();
        zq::session::TGlobal global;
        global.rights().LoadCompanySettings();
        global.rights().ApplyDepartmentScope(s.userCode, s.userGroup);
        // Checks the menu name from the registry, not the text given with --report.
        checkRight(findReport(report)->settings.menuName);

        std::unique_ptr<TFrmRptModal> part = createReport(report, title);
        if (from.isValid())
            part->FromDate = from;
        if (to.isValid())
            part->ToDate = to;
        // A single given date can fall on the wrong side of the part's default for the other end,
        // hence this second check.
        if (part->FromDate > part->ToDate)
            throw UsageError(QStringLiteral("开始日期晚于结束日期"));
        // Filters are applied after the dates, in command-line order.
        for (const auto &f : filters)
            applyFilter(*part, f.first, f.second);
        part->Run();
        // The file is written from a grid set up as the window sets it up, so it holds what the
        // window shows.
        zq::widgets::DataGrid grid;
        grid.setFooterVisible(true);
        grid.setDataSet(&part->dataSet());
        grid.setColumns(part->GridColumns());
        QString error;
        if (!writeReportFile(grid, format, outFile, part->Caption, &error))
            throw std::runtime_error(QStringLiteral("不能写文件 %1：%2").arg(outFile, error).toStdString());
        grid.setDataSet(nullptr);
        // Prints the caption, the row count and the file's absolute path on out.
        out << QStringLiteral("%1：%2 行 → %3")
                   .arg(part->Caption)
                   .arg(part->dataSet().recordCount())
                   .arg(QFileInfo(outFile).absoluteFilePath())
            << Qt::endl;
        return 0;
    } catch (const UsageError &e) {
        // UsageError is caught before std::exception, which it derives from; in the other order it
        // would get exit code 1 and no usage text.
        err << QStringLiteral("ZqReport: ") << QString::fromStdString(e.what()) << Qt::endl
            << usage() << Qt::endl;
        return 2;
    } catch (const std::exception &e) {
        // Any other std::exception ends with exit code 1 and its text.
        err << QStringLiteral("ZqReport: ") << zq::widgets::errorText(e) << Qt::endl;
        return 1;
    }
}

} // namespace zq::reports
