// Writes the sample workbook of the item import (数据导入模板.xlsx): the title row names the
// import's columns by their captions, as the import window maps them by default, followed by
// a few rows showing what each column takes.
#include "platform/office/xlsxwriter.h"
#include "schema/seeds.h"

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
    // Sample rows by column code; a number column's sample is a number.
    const QList<QHash<QString, QVariant>> samples = {
        {{"BH", "A0001"},
         {"PM", "冷轧钢板"},
         {"GG", "1.0mm×1250"},
         {"DW", "张"},
         {"JJ", 356.5},
         {"SX", 20.0},
         {"XX", 500.0},
         {"BARCODE", "6901234560012"}},
        {{"BH", "A0002"},
         {"PM", "六角螺栓"},
         {"GG", "M8×30"},
         {"DW", "个"},
         {"JJ", 0.35},
         {"SX", 1000.0},
         {"XX", 20000.0},
         {"BARCODE", "6901234560029"}},
        {{"BH", "B0001"},
         {"PM", "深沟球轴承"},
         {"GG", "6204-2RS"},
         {"DW", "套"},
         {"JJ", 12.8},
         {"SX", 50.0},
         {"XX", 800.0},
         {"BARCODE", ""}},
    };
    zq::office::XlsxWriter writer(args.at(1), QStringLiteral("货品资料"));
    if (!writer.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(writer.error()));
        return 1;
    }
    int column = 0;
    for (const zq::schema::ImportColumn &c : zq::schema::itemImportColumns()) {
        const QString code = QString::fromUtf8(c.code);
        writer.writeText(0, column, QString::fromUtf8(c.name), true);
        writer.setColumnWidth(column,
                              code == QLatin1String("PM") || code == QLatin1String("BARCODE") ? 18 : 12);
        for (int r = 0; r < samples.size(); ++r) {
            const QVariant value = samples.at(r).value(code);
            if (QLatin1String(c.dataType) == QLatin1String("F"))
                writer.writeNumber(r + 1, column, value.toDouble(), QStringLiteral("0.00"));
            else if (!value.toString().isEmpty())
                writer.writeText(r + 1, column, value.toString());
        }
        ++column;
    }
    writer.freezeRows(1);
    if (!writer.close()) {
        std::fprintf(stderr, "%s\n", qPrintable(writer.error()));
        return 1;
    }
    // Shipped with the program: readable by every user.
    QFile::setPermissions(args.at(1),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return 0;
}
