#pragma once

#include <QString>
#include <memory>

namespace zq::service
{

// Which account databases the sessions of this process have open, so that an account set is
// deleted or replaced only while nobody works in it, and nobody starts working in it while
// that happens. Keys are the databases' absolute paths. Thread-safe.
class AccountUse
{
public:
    // One session's use of a database: held from the moment it opens the file until it ends.
    class Lease
    {
    public:
        explicit Lease(QString key) : m_key(std::move(key)) {}
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;

    private:
        QString m_key;
    };

    // Sole use of a database for its deletion or replacement: no session can take a lease
    // while it is held.
    class Exclusive
    {
    public:
        explicit Exclusive(QString key) : m_key(std::move(key)) {}
        ~Exclusive();
        Exclusive(const Exclusive &) = delete;
        Exclusive &operator=(const Exclusive &) = delete;

    private:
        QString m_key;
    };

    // A lease on the database at path; nullptr while the database is held exclusively.
    static std::unique_ptr<Lease> acquire(const QString &path);
    // Sole use of the database at path; nullptr while any session holds a lease on it (or it
    // is held exclusively already).
    static std::unique_ptr<Exclusive> exclusive(const QString &path);
    // Sessions that hold a lease on the database at path.
    static int users(const QString &path);
};

} // namespace zq::service
