// Writes the demo company's print template (the file the demo settings name) to the path given.
#include "platform/office/demoprinttemplate.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zq_printtemplate <file.xlsx>\n");
        return 2;
    }
    QString error;
    if (!zq::office::writeDemoPrintTemplate(args.at(1), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
