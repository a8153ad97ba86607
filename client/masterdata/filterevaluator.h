#pragma once

#include "client/masterdata/filtercondition.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QVariant>
#include <vector>

namespace zq::dataset
{
class ClientDataSet;
class Field;
class Record;
} // namespace zq::dataset

namespace zq::masterdata
{

// Decides which rows of a dataset pass a list of filter conditions, without any display.
//
// The conditions are read once against the dataset's fields (field positions found, value
// texts converted to the field's type), so a pass over 100 000 rows only compares values.
// Conditions are taken in list order: "或者" stops with true once the running result is true,
// "并且" stops with false once it is false, otherwise the condition's result becomes the running
// result; there is no precedence between the two.
//
// Comparing (operators 0–5): integers, floating and currency values as numbers, dates by the
// day, date-times to the second, truth values as equal or not, texts by a locale-aware,
// case-sensitive comparison of the trimmed text. An empty value text stands for "no value": an
// empty field equals it and any other field is greater. Operators 6–11 match the plain text of
// the field exactly, letter case included.
class FilterEvaluator
{
public:
    // Throws DataSetError when a value text cannot be read for its field's type.
    FilterEvaluator(const dataset::ClientDataSet &dataSet, const QList<FilterCondition> &conditions);

    bool accepts(const dataset::Record &record) const;
    // Whether the fields the conditions were read against are still the dataset's fields (a
    // reopen may replace them).
    bool isCurrentFor(const dataset::ClientDataSet &dataSet) const;

    // Refuses (DataSetError, a message for the user) a value text that a field of the type
    // cannot be compared with; caption names the field in the message.
    static void checkValue(FieldType type, const QString &value, const QString &caption);
    // The plain text of a stored value, as the field gives it as a string (dates
    // "yyyy-MM-dd", truth values "True"/"False", numbers without format).
    static QString plainText(FieldType type, const QVariant &value);
    // Whether one stored value passes one condition (reads the value text on each call).
    static bool test(FieldType type, const QVariant &value, FilterOperator op, const QString &text);

private:
    struct Compiled {
        FilterLink link = FilterLink::And;
        int fieldIndex = -1; // -1: the field is gone, the condition is not met
        const dataset::Field *field = nullptr;
        FieldType type = FieldType::Text;
        FilterOperator op = FilterOperator::Equal;
        QString text;
        bool textEmpty = true;
        qint64 integer = 0;
        double number = 0;
        QDate date;
        QDateTime dateTime;
        bool truth = true;
    };
    static Compiled compile(FieldType type, FilterOperator op, const QString &text);
    static int compare(const Compiled &c, const QVariant &value);
    static bool evaluate(const Compiled &c, const QVariant &value);

    std::vector<Compiled> m_conditions;
};

} // namespace zq::masterdata
