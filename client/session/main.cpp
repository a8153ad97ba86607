/*
 * Starts the client: sets the time-zone variable before Qt starts, then reads the command line for
 * a server address, a configuration folder and whether to hold the start picture. It installs
 * translations, the visual system, the help key and a CJK font. The configuration folder is set
 * before ClientStartup runs, so start-up reads its settings from that folder. When run() returns
 * false the program ends with status 0 and never enters the event loop.
 */
#include "client/data/clientsettings.h"
#include "client/session/mainwindow/windowfactory.h"
#include "client/session/startup/clientstartup.h"
#include "platform/widgets/helpwindow.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QFontDatabase>

using namespace zq::session;

namespace
{

// A CJK font for the whole interface: the desktop's own when it has one, else WenQuanYi.
void useChineseFont(QApplication &app)
{
    // Families are tried in this order. The first one the font database lists for Simplified
    // Chinese wins, and if none is installed the application font stays as it was.
    const QStringList preferred = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                                   QStringLiteral("WenQuanYi Micro Hei"),
                                   QStringLiteral("WenQuanYi Zen Hei")};
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString &family : preferred) {
        if (families.contains(family)) {
            QFont font(family);
            font.setPointSize(10);
            app.setFont(font);
            return;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // With TZ unset the C library re-reads /etc/localtime for every local-time conversion, and
    // the client makes one for every date-time value it loads; read the zone once instead.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ZhiQi"));
    QApplication::setApplicationName(QStringLiteral("ZqClient"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("ZqClient"));
    parser.addHelpOption();
    QCommandLineOption server(QStringLiteral("server"),
                              QStringLiteral("Server to connect to, host:port (skips the address dialog)."),
                              QStringLiteral("host:port"));
    QCommandLineOption config(
        QStringLiteral("config-dir"),
        QStringLiteral("Folder of SysConfig.ini and System/*.ini (default: the program's "
                       "folder, or the user's configuration folder when that is read-only)."),
        QStringLiteral("dir"));
    QCommandLineOption quick(QStringLiteral("no-splash-wait"),
                             QStringLiteral("Do not hold the start picture."));
    parser.addOption(server);
    parser.addOption(config);
    parser.addOption(quick);
    // process() handles --help itself and stops on a bad option, so nothing below runs in those
    // cases.
    parser.process(app);

    zq::widgets::installChineseTranslations(app);
    zq::widgets::applyVisualSystem(app);
    zq::widgets::installHelpKey();
    useChineseFont(app);
    // Set before ClientStartup is built, so any settings read during start-up come from this
    // folder.
    if (parser.isSet(config))
        ClientSettings::setBaseDir(parser.value(config));

    ClientStartup::Options options;
    options.server = parser.value(server);
    // A start-picture time of zero means start-up does not hold the picture.
    if (parser.isSet(quick))
        options.startPictureMs = 0;
    ClientStartup startup(options);
    // If start-up does not complete, the process exits with 0 without running the event loop.
    if (!startup.run())
        return 0;
    return app.exec();
}
