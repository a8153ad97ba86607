// Feeds arbitrary text through the dataset filter-expression parser, then binds what parsed to
// rows of every field type and evaluates it. Every outcome must be a filter or a clean refusal
// (std::invalid_argument); binding and evaluating must not fail. Anything else is a finding.
#include "server/service/filterexpr.h"

#include <QDate>
#include <QDateTime>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace
{

using zq::FieldType;

const QList<FieldType> kTypes = {FieldType::Text,     FieldType::Integer,  FieldType::SmallInt,
                                 FieldType::Float,    FieldType::Currency, FieldType::Date,
                                 FieldType::DateTime, FieldType::Boolean,  FieldType::Memo,
                                 FieldType::Binary,   FieldType::AutoInc};

// A value of the type, or a deliberately ill-fitting one, as rows of the server may hold.
QVariant sample(FieldType type, int variant)
{
    if (variant == 0)
        return {};
    if (variant == 2)
        return QStringLiteral("不是%1").arg(int(type));
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return qint64(-42);
    case FieldType::Float:
    case FieldType::Currency:
        return 12.5;
    case FieldType::Date:
        return QDate(2009, 3, 3);
    case FieldType::DateTime:
        return QDateTime(QDate(2009, 3, 3), QTime(10, 0));
    case FieldType::Boolean:
        return true;
    case FieldType::Binary:
        return QByteArray("\x00\xff", 2);
    default:
        return QStringLiteral("K007");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    std::shared_ptr<zq::service::FilterExpr> filter;
    try {
        filter = zq::service::FilterExpr::parse(text);
    } catch (const std::invalid_argument &) {
        return 0;
    }
    const QStringList names = filter->fieldNames();
    // Each field the expression names gets a type by its position; three rows per type choice.
    for (int shift = 0; shift < 3; ++shift) {
        QList<FieldType> types;
        for (int i = 0; i < names.size(); ++i)
            types << kTypes.at((i + shift * 5) % kTypes.size());
        if (!filter->bind(names, types).isEmpty())
            continue; // every named field is among names: cannot happen, but not a crash either
        for (int variant = 0; variant < 3; ++variant) {
            QList<QVariant> row;
            for (int i = 0; i < names.size(); ++i)
                row << sample(types.at(i), (variant + i) % 3);
            (void)filter->matches(row);
        }
    }
    return 0;
}
