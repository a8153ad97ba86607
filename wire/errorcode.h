#pragma once

#include <QString>
#include <QStringView>

namespace zq::wire
{

// Why a request was refused, stable across versions: an error answer carries it as text next
// to its message ("code"), and clients decide on it, never on the message. A code a client does
// not know reads as Failed, so new codes can be added without breaking older clients.
enum class ErrorCode {
    Failed,           // "failed": no more precise reason
    BadRequest,       // "bad-request": missing or mistyped argument, bad shape, unknown name
    NotLoggedIn,      // "not-logged-in": the request needs a logged-in session
    WrongUser,        // "wrong-user": no user with the code given to Login
    WrongPassword,    // "wrong-password": Login or ChangePassword with a wrong password
    UnknownAccount,   // "unknown-account": no such account set, or its database is missing
    AccountInUse,     // "account-in-use": the account set is in use (e.g. deleting the bound one)
    AccountRefused,   // "account-refused": creating, renaming, deleting, backing up or restoring refused
    Conflict,         // "conflict": the row was changed or deleted by another user meanwhile
    ReferenceInUse,   // "reference-in-use": the row is still referenced elsewhere
    GuardRefused,     // "guard-refused": a guard step of a batch found rows
    StatementRefused, // "statement-refused": transaction control, schema changes and other text not run
    Duplicate,        // "duplicate": a unique key refused the value
    Required,         // "required": a field that may not be empty was empty
    TooLong,          // "too-long": a text longer than its field allows
    InvalidValue,     // "invalid-value": a value its field does not accept (range, date, yes/no, type)
    Busy,             // "busy": the database stayed busy, or the server is at its connection cap
    TooLarge,         // "too-large": an answer or message beyond the limits
    Disconnected,     // "disconnected": (client side) no connection to the server, or it was lost
    Cancelled,        // "cancelled": a long call ended early because the client cancelled it
    NotPermitted,     // "not-permitted": the logged-in user lacks the right the request needs
};

// The text that travels on the wire.
QString errorCodeText(ErrorCode code);
// The code of a text from the wire; unknown or empty texts are Failed.
ErrorCode errorCodeFromText(QStringView text);
// Whether text names a known code (what a client may ask a guard step to answer with).
bool isKnownErrorCode(QStringView text);

} // namespace zq::wire
