#pragma once

#include "schema/fieldtype.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace zq::service
{

// A dataset filter expression, parsed into a tree and evaluated on rows in the server
// (nothing of it reaches SQL). Syntax:
//   expr    := term { OR term }          term := factor { AND factor }
//   factor  := NOT factor | '(' expr ')' | operand cmp operand
//            | operand IS [NOT] NULL | operand [NOT] LIKE operand
//   cmp     := = | <> | != | < | > | <= | >=
//   operand := field name (plain, [bracketed] or "quoted") | 'text' ('' inside) | number
//            | #date# | TRUE | FALSE | NULL
// Text compares without regard to case; LIKE takes % or * for any run and _ or ? for one
// character. A text literal compared with a date field is read as a date.
// Comparisons with NULL are false (use IS NULL).
class FilterExpr
{
public:
    struct Node;

    // Parses; throws std::invalid_argument with a clear message when the text does not parse.
    static std::shared_ptr<FilterExpr> parse(const QString &text);

    QString text() const { return m_text; }
    QStringList fieldNames() const; // every field the expression names

    // Binds field names to row positions (case-insensitive) and their types. Returns the
    // first field that is not among names, or an empty string when all are present.
    QString bind(const QStringList &names, const QList<FieldType> &types);
    // Evaluates on a row laid out as in bind().
    bool matches(const QList<QVariant> &row) const;

private:
    QString m_text;
    std::shared_ptr<Node> m_root;
};

} // namespace zq::service
