// ZqServer: serves the account sets of one data folder to clients over TCP. With a desktop that
// has a notification area it shows a tray icon (and keeps its log window hidden); otherwise, or
// with --headless, it runs without any window and ends on SIGTERM or SIGINT.
#include "server/app/frmmains.h"
#include "server/app/serverapp.h"
#include "server/app/servercommandline.h"
#include "server/app/sysreset.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace
{

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char **argv)
{
    // With TZ unset the C library re-reads /etc/localtime on every local-time conversion, which
    // the server makes for every date it serves; reading the zone once halves that cost. A change
    // of the system's time zone is then seen at the next start.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");

#ifdef __GLIBC__
    // Every session serves on a thread of its own, whose malloc arena the C library trims after
    // each request that freed a large buffer: an madvise with a flush of every CPU's page table
    // cache, which cost more than the SQL of a document's audit. Freed memory is kept for reuse
    // up to 128 MB instead, and buffers up to 32 MB come from the arenas rather than mmap.
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    zq::serverapp::ServerCommandLine commandLine;
    if (!commandLine.parse(arguments)) {
        std::fprintf(stderr, "ZqServer: %s\n", qPrintable(commandLine.errorText()));
        return 2;
    }
    if (commandLine.helpRequested()) {
        QCoreApplication app(argc, argv);
        commandLine.parser().showHelp(0);
    }

    // Without a display a QApplication cannot even start, so the headless server is a plain
    // QCoreApplication; with one, the notification area decides.
    const char *headlessWhy = nullptr;
    if (commandLine.headlessRequested())
        headlessWhy = "--headless";
    else if (!hasDisplay())
        headlessWhy = "no display";
    std::unique_ptr<QCoreApplication> app;
    if (headlessWhy) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            headlessWhy = "no notification area";
    }
    // The lock file records this name; it must match the running program's file name for a
    // live lock never to be taken for one left by a dead process.
    QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!headlessWhy) {
        QApplication::setApplicationDisplayName(TfrmMains::applicationTitle());
        QApplication::setQuitOnLastWindowClosed(false); // the tray menu ends the program
        // Standard buttons in the suite's language (是/否).
        auto *qtbase = new QTranslator(app.get());
        if (qtbase->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtbase);
    }

    zq::serverapp::AppSettings settings;
    QString error;
    if (!commandLine.resolve(QCoreApplication::applicationDirPath(), &settings, &error)) {
        std::fprintf(stderr, "ZqServer: %s\n", qPrintable(error));
        return 2;
    }
    const QString resetAccount = commandLine.resetSysPasswordAccount();
    if (!resetAccount.isEmpty()) {
        // Read from standard input, so the password shows neither in the process list nor in
        // the shell's history.
        QTextStream in(stdin);
        QString password = in.readLine();
        if (password.endsWith(QLatin1Char('\r')))
            password.chop(1);
        QString message;
        const int rc = zq::serverapp::resetSysPassword(settings.dataFolder, resetAccount, password, &message);
        std::fprintf(rc == 0 ? stdout : stderr, "ZqServer: %s\n", qPrintable(message));
        return rc;
    }
    if (headlessWhy)
        std::fprintf(stderr, "ZqServer: running headless (%s)\n", headlessWhy);

    // A client that vanishes mid-answer must cost an error on its socket, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    zq::serverapp::ServerApp server(settings, headlessWhy == nullptr);
    if (!server.start(&error)) {
        std::fprintf(stderr, "ZqServer: %s\n", qPrintable(error));
        return 1;
    }
    const int rc = app->exec();
    server.shutdown();
    return rc;
}
