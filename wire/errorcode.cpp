/*
 * Converts between ErrorCode values and their wire texts by scanning one fixed table in both
 * directions. Both conversions fall back to the Failed code and its text when nothing matches.
 * isKnownErrorCode separates a real "failed" from unrecognized text, which errorCodeFromText alone
 * cannot do.
 */
#include "wire/errorcode.h"

#include <QLatin1StringView>
#include <iterator>

namespace zq::wire
{

namespace
{

// Pairs each code with its Latin-1 wire text.
struct CodeName {
    ErrorCode code;
    const char *text;
};

// One row per code: the only place the wire texts are written.
constexpr CodeName kCodes[] = {
    {ErrorCode::Failed, "failed"},
    {ErrorCode::BadRequest, "bad-request"},
    {ErrorCode::NotLoggedIn, "not-logged-in"},
    {ErrorCode::WrongUser, "wrong-user"},
    {ErrorCode::WrongPassword, "wrong-password"},
    {ErrorCode::UnknownAccount, "unknown-account"},
    {ErrorCode::AccountInUse, "account-in-use"},
    {ErrorCode::AccountRefused, "account-refused"},
    {ErrorCode::Conflict, "conflict"},
    {ErrorCode::ReferenceInUse, "reference-in-use"},
    {ErrorCode::GuardRefused, "guard-refused"},
    {ErrorCode::StatementRefused, "statement-refused"},
    {ErrorCode::Duplicate, "duplicate"},
    {ErrorCode::Required, "required"},
    {ErrorCode::TooLong, "too-long"},
    {ErrorCode::InvalidValue, "invalid-value"},
    {ErrorCode::Busy, "busy"},
    {ErrorCode::TooLarge, "too-large"},
    {ErrorCode::Disconnected, "disconnected"},
    {ErrorCode::Cancelled, "cancelled"},
    {ErrorCode::NotPermitted, "not-permitted"},
};

} // namespace

// A code missing from kCodes still comes out as "failed", so any code can be sent.
QString errorCodeText(ErrorCode code)
{
    for (const CodeName &c : kCodes) {
        if (c.code == code)
            return QString::fromLatin1(c.text);
    }
    return QStringLiteral("failed");
}

// Matching is exact and case-sensitive. For example, "Busy" or "busy " returns Failed, the same
// result as "failed" itself.
ErrorCode errorCodeFromText(QStringView text)
{
    for (const CodeName &c : kCodes) {
        if (text == QLatin1StringView(c.text))
            return c.code;
    }
    return ErrorCode::Failed;
}

// Runs the same scan as errorCodeFromText but reports only whether any text matched.
bool isKnownErrorCode(QStringView text)
{
    for (const CodeName &c : kCodes) {
        if (text == QLatin1StringView(c.text))
            return true;
    }
    return false;
}

} // namespace zq::wire
