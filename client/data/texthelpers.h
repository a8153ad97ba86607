#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace zq::session
{

// Text, number and date helpers shared by every window. Pure functions: no server, no display.

// A text that should be a number (or a document number) is not one. The message is for the user.
class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

QString DecimalMask(int decimals);          // 0 -> "0", 2 -> "0.00"
double RoundTo(double value, int decimals); // half away from zero, on the decimal value
double VarToFloat(const QVariant &v);       // empty/null -> 0
qint64 VarToInt64(const QVariant &v);       // empty/null -> 0, rounded to nearest
QString VarToText(const QVariant &v);       // empty/null -> "0"; numbers with 15 significant digits
double TextToFloat(const QString &text);    // "" -> 0; "," removed; throws ConversionError
bool IsZeroText(const QString &text);       // "" -> true; throws ConversionError
QString RepeatText(const QString &text, int count);
QStringList SplitText(const QString &text, const QString &separator);
int DaysInMonth(int year, int month);
QDate FirstDayOfYear(const QDate &date);
QDate FirstDayOfMonth(const QDate &date);
QDate LastDayOfMonth(const QDate &date);
QString DigitToChinese(const QString &digit); // "1".."9" -> "一".."九", else "0"
QString PadDigitRuns(const QString &text, int width);
QString PinyinInitials(const QString &text); // upper-case initials, at most 5 characters
QString ComputerName();                      // throws std::runtime_error when unavailable

// Standard SQL quoting: the text between apostrophes, embedded apostrophes doubled.
QString QuotedStr(const QString &text);
// Jet date literal of a "yyyy-MM-dd" date: #2006-05-01#.
QString JetDate(const QDate &date);

} // namespace zq::session
