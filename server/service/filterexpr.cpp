/*
 * Turns filter text into a tree of nodes and tests rows against it. lex splits the text into
 * tokens, each keeping its character offset for error messages. Parser builds nodes by recursive
 * descent, with OR binding loosest, then AND, then NOT, and fail throws std::invalid_argument at
 * the first error. bind must run before matches: it writes each Field node's row index and type
 * into the tree, and eval reads them, so an unbound field (index -1) reads as null. compareValues
 * picks date, numeric or case-insensitive text order from the operands' types.
 */
#include "server/service/filterexpr.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <optional>
#include <stdexcept>

namespace zq::service
{

// Which members matter depends on kind. Or and And use a and b; Not and IsNull use a; Compare and
// Like use a and b as left and right operand; Field and Literal are leaves.
struct FilterExpr::Node {
    enum Kind { Or, And, Not, Compare, IsNull, Like, Field, Literal } kind;
    QString op;          // Compare: the operator
    bool negate = false; // IsNull / Like: NOT
    std::shared_ptr<Node> a, b;
    // Field
    QString name;
    // Set by bindNode. It stays -1 until bound or when the name is not among the bound names, and
    // then the operand reads as null.
    int index = -1;
    FieldType type = FieldType::Text;
    // Literal
    QVariant value;
    bool isText = false;
    // Filled only when the right operand is a literal; a field pattern is compiled again for each
    // row in eval.
    QRegularExpression like; // Like with a literal pattern, compiled once
};

namespace
{

using NodePtr = std::shared_ptr<FilterExpr::Node>;
using Node = FilterExpr::Node;

// pos is the offset of the token's first character, or the text length for End; fail reports it.
struct Tok {
    enum Kind { Ident, Str, Num, Date, Op, LParen, RParen, End } kind;
    QString text;
    int pos;
};

// Reports pos as a 1-based character number, so an error at offset 0 reads as character 1.
[[noreturn]] void fail(const QString &msg, int pos)
{
    throw std::invalid_argument(
        QStringLiteral("过滤条件错误：第%1个字符处%2").arg(pos + 1).arg(msg).toStdString());
}

// Picks the token kind from its first character and appends an End token, so the parser can peek
// past the last real token without a bounds check.
QList<Tok> lex(const QString &s)
{
    QList<Tok> out;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const int start = i;
        if (c == u'\'') {
            QString v;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s.at(i) == u'\'') {
                    // A doubled quote inside a text literal stands for one quote: 'it''s' gives
                    // it's.
                    if (i + 1 < n && s.at(i + 1) == u'\'') {
                        v += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                v += s.at(i++);
            }
            if (!closed)
                fail(QStringLiteral("文本缺少结束的引号"), start);
            out.push_back({Tok::Str, v, start});
        } else if (c == u'#') {
            // The date is whatever lies between the two # signs, trimmed; its format is checked
            // only in parseOperand.
            const int end = int(s.indexOf(u'#', i + 1));
            if (end < 0)
                fail(QStringLiteral("日期缺少结束的“#”"), start);
            out.push_back({Tok::Date, s.mid(i + 1, end - i - 1).trimmed(), start});
            i = end + 1;
        } else if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            const int end = int(s.indexOf(close, i + 1));
            if (end < 0)
                fail(QStringLiteral("字段名缺少结束的“]”"), start);
            out.push_back({Tok::Ident, s.mid(i + 1, end - i - 1), start});
            i = end + 1;
        } else if (c.isDigit() || ((c == u'-' || c == u'.') && i + 1 < n && s.at(i + 1).isDigit())) {
            int j = i + 1;
            // Digits and dots are taken greedily, so 1.2.3 becomes one token, which parseOperand
            // then rejects as an invalid number.
            while (j < n && (s.at(j).isDigit() || s.at(j) == u'.'))
                ++j;
            // An exponent is taken only when digits follow it. In 1e5 the e belongs to the number;
            // in 1ex the number is 1 and ex becomes the next identifier.
            if (j < n && (s.at(j) == u'e' || s.at(j) == u'E')) {
                int k = j + 1;
                if (k < n && (s.at(k) == u'+' || s.at(k) == u'-'))
                    ++k;
                if (k < n && s.at(k).isDigit()) {
                    j = k;
                    while (j < n && s.at(j).isDigit())
                        ++j;
                }
            }
            out.push_back({Tok::Num, s.mid(i, j - i), start});
            i = j;
        } else if (c.isLetter() || c == u'_') {
            int j = i + 1;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_'))
                ++j;
            out.push_back({Tok::Ident, s.mid(i, j - i), start});
            i = j;
        } else if (c == u'(') {
            out.push_back({Tok::LParen, QStringLiteral("("), start});
            ++i;
        } else if (c == u')') {
            out.push_back({Tok::RParen, QStringLiteral(")"), start});
            ++i;
        } else if (c == u'<' || c == u'>' || c == u'!' || c == u'=') {
            // <=, >=, != and <> are read as single tokens; a lone ! is refused.
            QString op(c);
            if (i + 1 < n && (s.at(i + 1) == u'=' || (c == u'<' && s.at(i + 1) == u'>')))
                op += s.at(i + 1);
            if (op == u"!")
                fail(QStringLiteral("不能识别“!”"), start);
            out.push_back({Tok::Op, op, start});
            i += int(op.size());
        } else {
            fail(QStringLiteral("不能识别字符“%1”").arg(c), start);
        }
    }
    out.push_back({Tok::End, QString(), n});
    return out;
}

class Parser
{
public:
    explicit Parser(QList<Tok> toks) : m_toks(std::move(toks)) {}

    // Anything left after a complete expression, such as a stray ), is an error rather than
    // ignored.
    NodePtr parseAll()
    {
        NodePtr e = parseOr();
        if (peek().kind != Tok::End)
            fail(QStringLiteral("多出了“%1”").arg(peek().text), peek().pos);
        return e;
    }

private:
    const Tok &peek() const { return m_toks.at(m_pos); }
    bool isKeyword(const Tok &t, const char *kw) const
    {
        return t.kind == Tok::Ident && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool acceptKeyword(const char *kw)
    {
        if (isKeyword(peek(), kw)) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Each AND, OR, comparison and LIKE node counts against kMaxNodes; NOT and IS NULL nodes do
    // not.
    NodePtr binary(Node::Kind kind, NodePtr a, NodePtr b)
    {
        // A chain of AND/OR nests as deep as it is long; evaluation recurses through it.
        if (++m_nodes > kMaxNodes)
            fail(QStringLiteral("条件太长"), peek().pos);
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    // Left-associative: a OR b OR c builds Or(Or(a, b), c), so the tree's depth grows with the
    // length of the chain.
    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        while (acceptKeyword("OR"))
            left = binary(Node::Or, left, parseAnd());
        return left;
    }
    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (acceptKeyword("AND"))
            left = binary(Node::And, left, parseNot());
        return left;
    }
    NodePtr parseNot()
    {
        // Nesting is bounded so that no client text can exhaust the thread's stack.
        if (++m_depth > kMaxDepth)
            fail(QStringLiteral("括号嵌套太深"), peek().pos);
        // Restores the depth on every exit, including the throws from fail, so m_depth counts only
        // the current recursion path.
        struct Leave {
            int &depth;
            ~Leave() { --depth; }
        } leave{m_depth};
        // NOT NOT x nests two Not nodes, and each level passes the depth check again.
        if (acceptKeyword("NOT")) {
            auto n = std::make_shared<Node>();
            n->kind = Node::Not;
            n->a = parseNot();
            return n;
        }
        // Parentheses produce no node of their own; the inner expression is returned as it is.
        if (peek().kind == Tok::LParen) {
            ++m_pos;
            NodePtr e = parseOr();
            if (peek().kind != Tok::RParen)
                fail(QStringLiteral("缺少“)”"), peek().pos);
            ++m_pos;
            return e;
        }
        return parsePredicate();
    }
    // Reads one operand, then decides by the next token: an operator makes a comparison, IS a null
    // test, and [NOT] LIKE a pattern match. Anything else is an error, because a bare field or
    // literal is not a condition.
    NodePtr parsePredicate()
    {
        NodePtr left = parseOperand();
        const Tok &t = peek();
        if (t.kind == Tok::Op) {
            ++m_pos;
            auto n = binary(Node::Compare, left, parseOperand());
            // != is stored as <>, so eval checks only one spelling of not-equal.
            n->op = t.text == u"!=" ? QStringLiteral("<>") : t.text;
            return n;
        }
        if (acceptKeyword("IS")) {
            auto n = std::make_shared<Node>();
            n->kind = Node::IsNull;
            n->negate = acceptKeyword("NOT");
            if (!acceptKeyword("NULL"))
                fail(QStringLiteral("“IS”后面应是“NULL”"), peek().pos);
            n->a = left;
            return n;
        }
        bool negate = false;
        // NOT is consumed here only when LIKE follows it, one token ahead; a NOT before anything
        // else reaches the error below.
        if (isKeyword(t, "NOT") && m_pos + 1 < m_toks.size() && isKeyword(m_toks.at(m_pos + 1), "LIKE")) {
            negate = true;
            ++m_pos;
        }
        if (acceptKeyword("LIKE")) {
            auto n = binary(Node::Like, left, parseOperand());
            n->negate = negate;
            // A literal pattern is compiled once, at parse time.
            if (n->b->kind == Node::Literal)
                n->like = likePattern(n->b->value.toString());
            return n;
        }
        if (t.kind == Tok::End)
            fail(QStringLiteral("结尾缺少比较"), t.pos);
        fail(QStringLiteral("“%1”之前缺少比较").arg(t.text), t.pos);
    }
    // Turns one token into a leaf. NULL, TRUE and FALSE become literals, the operator keywords are
    // refused, and any other identifier is a field name.
    NodePtr parseOperand()
    {
        const Tok t = peek();
        auto n = std::make_shared<Node>();
        switch (t.kind) {
        case Tok::Str:
            n->kind = Node::Literal;
            n->value = t.text;
            n->isText = true;
            break;
        case Tok::Num: {
            bool ok = false;
            // An integer that fits in 64 bits stays a qint64. Anything else is read as a double,
            // so 2.5 gives 2.5 and 1e3 gives 1000.0.
            const qlonglong i = t.text.toLongLong(&ok);
            if (ok) {
                n->value = qint64(i);
            } else {
                const double d = t.text.toDouble(&ok);
                if (!ok)
                    fail(QStringLiteral("数字“%1”无效").arg(t.text), t.pos);
                n->value = d;
            }
            n->kind = Node::Literal;
            break;
        }
        case Tok::Date: {
            // Tried with a time part first, giving a QDateTime, then as a bare year-month-day,
            // giving a QDate.
            QDateTime dt = QDateTime::fromString(t.text, QStringLiteral("yyyy-M-d H:m:s"));
            if (!dt.isValid()) {
                const QDate d = QDate::fromString(t.text, QStringLiteral("yyyy-M-d"));
                if (!d.isValid())
                    fail(QStringLiteral("日期“%1”无效").arg(t.text), t.pos);
                n->value = d;
            } else {
                n->value = dt;
            }
            n->kind = Node::Literal;
            break;
        }
        case Tok::Ident:
            // NULL leaves value an invalid QVariant, which the isNull checks in eval treat as
            // null.
            if (isKeyword(t, "NULL")) {
                n->kind = Node::Literal;
            } else if (isKeyword(t, "TRUE") || isKeyword(t, "FALSE")) {
                n->kind = Node::Literal;
                n->value = isKeyword(t, "TRUE");
            } else if (isKeyword(t, "AND") || isKeyword(t, "OR") || isKeyword(t, "NOT") ||
                       isKeyword(t, "LIKE") || isKeyword(t, "IS")) {
                fail(QStringLiteral("“%1”之前缺少比较的值").arg(t.text), t.pos);
            } else {
                n->kind = Node::Field;
                n->name = t.text;
            }
            break;
        case Tok::End:
            fail(QStringLiteral("结尾缺少比较的值"), t.pos);
        default:
            fail(QStringLiteral("“%1”之前缺少比较的值").arg(t.text), t.pos);
        }
        // Each case that does not throw consumes exactly one token.
        ++m_pos;
        return n;
    }

public:
    // \A and \z anchor the pattern, so it must match the whole value, not part of it. All other
    // characters are escaped, so regex metacharacters match literally. Example: a%_ becomes
    // \Aa.*.\z, which matches ab but not a. DotMatchesEverything lets % and _ match line breaks
    // too.
    static QRegularExpression likePattern(const QString &pattern)
    {
        QString rx = QStringLiteral("\\A");
        for (const QChar c : pattern) {
            if (c == u'%' || c == u'*')
                rx += QLatin1String(".*");
            else if (c == u'_' || c == u'?')
                rx += u'.';
            else
                rx += QRegularExpression::escape(QString(c));
        }
        rx += QLatin1String("\\z");
        return QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::DotMatchesEverythingOption);
    }

private:
    static constexpr int kMaxDepth = 200;
    static constexpr int kMaxNodes = 2000;
    int m_nodes = 0;
    QList<Tok> m_toks;
    int m_pos = 0;
    int m_depth = 0;
};

// Walks depth-first, left before right. The first spelling of a name is kept, and later case
// variants of it are skipped.
void collectFields(const NodePtr &n, QStringList &out)
{
    if (!n)
        return;
    if (n->kind == Node::Field && !out.contains(n->name, Qt::CaseInsensitive))
        out << n->name;
    collectFields(n->a, out);
    collectFields(n->b, out);
}

// Returns the first unknown field in left-to-right order. Once one is found, fields to its right
// are not visited by this call.
QString bindNode(const NodePtr &n, const QStringList &names, const QList<FieldType> &types)
{
    if (!n)
        return {};
    if (n->kind == Node::Field) {
        // Reset first, so a field bound by an earlier call but absent now reads as null instead of
        // from its old position.
        n->index = -1;
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(n->name, Qt::CaseInsensitive) == 0) {
                n->index = i;
                n->type = i < types.size() ? types.at(i) : FieldType::Text;
                break;
            }
        }
        return n->index < 0 ? n->name : QString();
    }
    QString missing = bindNode(n->a, names, types);
    if (missing.isEmpty())
        missing = bindNode(n->b, names, types);
    return missing;
}

bool isDateType(FieldType t)
{
    return t == FieldType::Date || t == FieldType::DateTime;
}

// An index past the end of the row yields an invalid QVariant, so a short row reads as nulls.
QVariant operandValue(const Node &n, const QList<QVariant> &row)
{
    if (n.kind == Node::Field)
        return n.index >= 0 && n.index < row.size() ? row.at(n.index) : QVariant();
    return n.value;
}

// A QDate becomes the start of its day, so it equals a date-time only at midnight. Text is tried
// with seconds, then with minutes only, then as a bare date; otherwise the result is invalid.
QDateTime toDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-M-d H:m:s"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-M-d H:m"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-M-d"));
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

// Bool counts as a number here; compareValues then reads it as 1 or 0.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// <0, 0, >0; nullopt when the two cannot be compared.
std::optional<int> compareValues(const Node &an, const QVariant &a, const Node &bn, const QVariant &b)
{
    // A side is a date when it is a field bound to a date type or already holds a QDate or
    // QDateTime, so a text literal compared with a date field is parsed as a date. If either side
    // fails to parse, the result is nullopt and eval yields false.
    const bool aDate = (an.kind == Node::Field && isDateType(an.type)) || a.typeId() == QMetaType::QDate ||
                       a.typeId() == QMetaType::QDateTime;
    const bool bDate = (bn.kind == Node::Field && isDateType(bn.type)) || b.typeId() == QMetaType::QDate ||
                       b.typeId() == QMetaType::QDateTime;
    if (aDate || bDate) {
        const QDateTime x = toDateTime(a), y = toDateTime(b);
        if (!x.isValid() || !y.isValid())
            return std::nullopt;
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Numeric order is used only when both sides read as numbers; otherwise text order applies.
    // Example: a field holding the text 10 compared with the literal 9 gives 10 > 9, where text
    // order would put 10 first.
    if (isNumber(a) || isNumber(b)) {
        bool okA = false, okB = false;
        const double x =
            a.typeId() == QMetaType::Bool ? (a.toBool() ? 1.0 : 0.0) : a.toString().toDouble(&okA);
        const double y =
            b.typeId() == QMetaType::Bool ? (b.toBool() ? 1.0 : 0.0) : b.toString().toDouble(&okB);
        if (a.typeId() == QMetaType::Bool)
            okA = true;
        if (b.typeId() == QMetaType::Bool)
            okB = true;
        if (okA && okB)
            return x < y ? -1 : (y < x ? 1 : 0);
    }
    const int c = a.toString().compare(b.toString(), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// OR and AND short-circuit, so the right side is skipped once the left decides. A comparison with
// a null side is false, so NOT of it is true.
bool eval(const Node &n, const QList<QVariant> &row)
{
    switch (n.kind) {
    case Node::Or:
        return eval(*n.a, row) || eval(*n.b, row);
    case Node::And:
        return eval(*n.a, row) && eval(*n.b, row);
    case Node::Not:
        return !eval(*n.a, row);
    case Node::IsNull: {
        const bool isNull = operandValue(*n.a, row).isNull();
        return n.negate ? !isNull : isNull;
    }
    case Node::Like: {
        const QVariant v = operandValue(*n.a, row);
        const QVariant p = operandValue(*n.b, row);
        if (v.isNull() || p.isNull())
            return false;
        const QRegularExpression rx = n.b->kind == Node::Literal ? n.like : Parser::likePattern(p.toString());
        const bool m = rx.match(v.toString()).hasMatch();
        return n.negate ? !m : m;
    }
    case Node::Compare: {
        const QVariant a = operandValue(*n.a, row);
        const QVariant b = operandValue(*n.b, row);
        if (a.isNull() || b.isNull())
            return false;
        const std::optional<int> c = compareValues(*n.a, a, *n.b, b);
        if (!c)
            return false;
        if (n.op == u"=")
            return *c == 0;
        if (n.op == u"<>")
            return *c != 0;
        if (n.op == u"<")
            return *c < 0;
        if (n.op == u">")
            return *c > 0;
        if (n.op == u"<=")
            return *c <= 0;
        return *c >= 0; // ">="
    }
    case Node::Field: // a bare operand is not a condition; the parser never yields one here
    case Node::Literal:
        return false;
    }
    return false;
}

} // namespace

// Lexing and parsing errors propagate as std::invalid_argument. Empty or blank text fails too,
// because an operand is required.
std::shared_ptr<FilterExpr> FilterExpr::parse(const QString &text)
{
    auto f = std::make_shared<FilterExpr>();
    f->m_text = text;
    Parser p(lex(text));
    f->m_root = p.parseAll();
    return f;
}

QStringList FilterExpr::fieldNames() const
{
    QStringList out;
    collectFields(m_root, out);
    return out;
}

// Can be called again for another row layout; each call rewrites the indices in place in the tree.
QString FilterExpr::bind(const QStringList &names, const QList<FieldType> &types)
{
    return bindNode(m_root, names, types);
}

bool FilterExpr::matches(const QList<QVariant> &row) const
{
    // A default-constructed FilterExpr has no root and matches every row.
    return m_root ? eval(*m_root, row) : true;
}

} // namespace zq::service
