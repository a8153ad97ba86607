#pragma once

#include <QString>
#include <QVariantList>

namespace zq::test
{

// Binds a connection to an account set; answers the bind's result (0 = bound).
template <class Connection> int bindAccount(Connection &c, const QString &accountNo = QStringLiteral("001"))
{
    return c.call(QStringLiteral("ConnectAct"), {QString(), accountNo, QString(), QString()}).toInt();
}

// Binds a connection to an account set and logs in, as the start-up dialogs do. Answers the
// bind's result (0 = bound); the login runs only when the bind succeeded, and a refused login
// throws like any call. A template so that each test links only the connection it uses.
template <class Connection>
int bindAndLogin(Connection &c, const QString &accountNo = QStringLiteral("001"),
                 const QString &user = QStringLiteral("SYS"), const QString &password = {})
{
    const int bound = bindAccount(c, accountNo);
    if (bound == 0)
        c.call(QStringLiteral("Login"), {user, password});
    return bound;
}

} // namespace zq::test
