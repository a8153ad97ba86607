#pragma once

#include <QString>
#include <stdexcept>

namespace zq::storage
{

// Any failure of the database engine or of translation; what() is the engine's message
// (SQLite's text, or the translator's message naming the construct).
class StorageError : public std::runtime_error
{
public:
    explicit StorageError(const QString &message, int code = 0);
    QString message() const;
    int code() const { return m_code; } // SQLite result code, 0 when not from SQLite

    // What kind of failure this is, independent of the engine.
    enum class Kind {
        Other,     // anything below
        Duplicate, // a unique key or primary key refused the value
        Required,  // NOT NULL refused an empty value
        Check,     // a CHECK constraint refused the value (the constraint's name says which)
        WrongType, // a value of a storage class its column does not take
        Busy,      // the database stayed busy or locked beyond the wait
        Refused,   // the statement was not authorised
    };
    Kind kind() const;

private:
    int m_code;
};

} // namespace zq::storage
