// Writes the sample workbook of the item import (数据导入模板.xlsx) beside the client program.
#include "client/masterdata/tranexcelpart.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: MakeImportTemplate FILE.xlsx\n");
        return 2;
    }
    QString error;
    if (!zq::masterdata::TranExcelPart::WriteItemTemplate(args.at(1), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Shipped with the program: readable by every user.
    QFile::setPermissions(args.at(1),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return 0;
}
