// Minimal headless entry point; the full program (settings file, tray, log window,
// single instance) replaces this.
#include "server/service/datafolder.h"
#include "server/service/dataserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    QCommandLineOption data("data", "Data folder.", "dir", QCoreApplication::applicationDirPath() + "/data");
    QCommandLineOption port("port", "TCP port (0 = any free port).", "port", "211");
    QCommandLineOption bind("bind", "Bind address.", "address", "0.0.0.0");
    QCommandLineOption demo("demo", "Create the demo account set when missing.");
    QCommandLineOption headless("headless", "Run without window or tray icon.");
    p.addOptions({data, port, bind, demo, headless});
    p.process(app);

    zq::service::DataFolder folder(p.value(data));
    folder.ensure();
    if (p.isSet(demo))
        folder.ensureDemoAccount();

    zq::service::ServerSettings s;
    s.dataFolder = folder.root();
    s.port = p.value(port).toUShort();
    s.bindAddress = QHostAddress(p.value(bind));
    zq::service::DataServer server(s);
    if (!server.start()) {
        std::fprintf(stderr, "ZqServer: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf("ZqServer listening on %s:%u\n", qPrintable(server.address().toString()), server.port());
    std::fflush(stdout);
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    const int rc = app.exec();
    server.stop();
    return rc;
}
