#pragma once

#include <QString>
#include <QVariantList>

namespace zq::reports
{

// A statement text with "?" placeholders and the values that go with them, in order. Report
// conditions are built as such pieces and joined, so a filter value never becomes SQL text.
struct SqlQuery {
    QString text;
    QVariantList params;

    SqlQuery() = default;
    SqlQuery(QString t, QVariantList p = {}) : text(std::move(t)), params(std::move(p)) {}

    SqlQuery &operator+=(const SqlQuery &other)
    {
        text += other.text;
        params += other.params;
        return *this;
    }
    SqlQuery &operator+=(const QString &more)
    {
        text += more;
        return *this;
    }
    friend SqlQuery operator+(SqlQuery a, const SqlQuery &b) { return a += b; }
    friend SqlQuery operator+(SqlQuery a, const QString &b) { return a += b; }
    friend SqlQuery operator+(const QString &a, const SqlQuery &b) { return SqlQuery(a) += b; }
};

} // namespace zq::reports
