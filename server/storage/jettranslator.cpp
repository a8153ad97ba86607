#include "server/storage/jettranslator.h"

#include "server/storage/storageerror.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <algorithm>
#include <optional>
#include <vector>

namespace zq::storage
{

namespace
{

// ---------------------------------------------------------------------------------------------
// Tokens. Whitespace and comments travel in front of the token they precede (`pre`), so the
// output keeps the caller's layout and comments byte for byte.

enum class Kind {
    Word,     // unquoted identifier or keyword
    QuotedId, // "ident", `ident`, or [ident] already rewritten to "ident"
    String,   // 'text'
    Number,
    Date,  // #...# already rewritten to 'YYYY-MM-DD[ HH:MM:SS]'
    Param, // ?, ?NNN, :name, @name, $name
    Op,    // operators and punctuation other than the ones below
    Comma,
    Semicolon,
    Dot,
    LParen,
    RParen,
    End, // carries trailing whitespace/comments
};

struct Token {
    Kind kind = Kind::Op;
    QString text;
    QString pre;
};

[[noreturn]] void unsupported(const QString &what)
{
    throw StorageError(QStringLiteral("不支持这种语句写法：%1").arg(what));
}

[[noreturn]] void syntaxError(const QString &what)
{
    throw StorageError(QStringLiteral("语句有误：%1").arg(what));
}

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

bool isIdentPart(QChar c)
{
    return isIdentStart(c) || c.isDigit() || c == QLatin1Char('$');
}

// Jet date literal body (between the #s) → SQLite text literal. Accepts y-m-d and y/m/d,
// the US m/d/y form Jet itself reads, and an optional time h:m[:s] [AM|PM]. Midnight is
// written as a plain date so that it compares equal to stored dates.
QString dateLiteral(const QString &body)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(?:(\d{1,4})([-/.])(\d{1,2})\2(\d{1,4}))?\s*(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const auto m = re.match(body);
    const bool hasDate = m.hasMatch() && !m.captured(1).isEmpty();
    const bool hasTime = m.hasMatch() && !m.captured(5).isEmpty();
    auto bad = [&]() -> QString { syntaxError(QStringLiteral("日期“#%1#”无效").arg(body)); };
    if (!hasDate && !hasTime)
        bad();
    QDate date;
    if (hasDate) {
        const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
        int y = 0, mo = 0, d = 0; // bad() throws; set for the compiler
        if (a.size() == 4) {      // year first
            y = a.toInt(), mo = b.toInt(), d = c.toInt();
        } else if (c.size() == 4 || c.size() <= 2) { // month/day/year
            mo = a.toInt(), d = b.toInt(), y = c.toInt();
            if (c.size() <= 2)
                y += y < 30 ? 2000 : 1900; // Jet's two-digit year window
        } else {
            bad();
        }
        date = QDate(y, mo, d);
        if (!date.isValid())
            bad();
    }
    QTime time(0, 0, 0);
    if (hasTime) {
        int h = m.captured(5).toInt();
        const QString ampm = m.captured(8).toUpper();
        if (!ampm.isEmpty()) {
            if (h < 1 || h > 12)
                bad();
            h = (h % 12) + (ampm == QLatin1String("PM") ? 12 : 0);
        }
        time = QTime(h, m.captured(6).toInt(), m.captured(7).isEmpty() ? 0 : m.captured(7).toInt());
        if (!time.isValid())
            bad();
    }
    if (!hasDate)
        return QLatin1Char('\'') + time.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\'');
    QString out = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (time != QTime(0, 0, 0))
        out += QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    QString pre;
    const int n = int(s.size());
    int i = 0;
    auto push = [&](Kind k, const QString &text) {
        out.push_back(Token{k, text, pre});
        pre.clear();
    };
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            pre += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            int j = i;
            while (j < n && s.at(j) != QLatin1Char('\n'))
                ++j;
            pre += s.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            int j = s.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            pre += s.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    syntaxError(c == QLatin1Char('\'') ? QStringLiteral("文本缺少结束的引号")
                                                       : QStringLiteral("unterminated quoted identifier"));
                if (s.at(j) == c) {
                    if (j + 1 < n && s.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            push(c == QLatin1Char('\'') ? Kind::String : Kind::QuotedId, s.mid(i, j + 1 - i));
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const int j = s.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0)
                syntaxError(QStringLiteral("名称缺少结束的“]”"));
            QString name = s.mid(i + 1, j - i - 1);
            name.replace(QLatin1Char('"'), QLatin1String("\"\""));
            push(Kind::QuotedId, QLatin1Char('"') + name + QLatin1Char('"'));
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('#')) {
            const int j = s.indexOf(QLatin1Char('#'), i + 1);
            if (j < 0)
                syntaxError(QStringLiteral("日期“%1”缺少结束的“#”").arg(s.mid(i, 20)));
            push(Kind::Date, dateLiteral(s.mid(i + 1, j - i - 1)));
            i = j + 1;
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit())) {
            int j = i;
            if (c == QLatin1Char('0') && i + 1 < n &&
                (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X'))) {
                j += 2;
                while (j < n && isxdigit(s.at(j).toLatin1()))
                    ++j;
            } else {
                while (j < n && s.at(j).isDigit())
                    ++j;
                if (j < n && s.at(j) == QLatin1Char('.')) {
                    ++j;
                    while (j < n && s.at(j).isDigit())
                        ++j;
                }
                if (j < n && (s.at(j) == QLatin1Char('e') || s.at(j) == QLatin1Char('E'))) {
                    int k = j + 1;
                    if (k < n && (s.at(k) == QLatin1Char('+') || s.at(k) == QLatin1Char('-')))
                        ++k;
                    if (k < n && s.at(k).isDigit()) {
                        j = k;
                        while (j < n && s.at(j).isDigit())
                            ++j;
                    }
                }
            }
            push(Kind::Number, s.mid(i, j - i));
            i = j;
            continue;
        }
        if (isIdentStart(c)) {
            int j = i + 1;
            while (j < n && isIdentPart(s.at(j)))
                ++j;
            push(Kind::Word, s.mid(i, j - i));
            i = j;
            continue;
        }
        if (c == QLatin1Char('?')) {
            int j = i + 1;
            while (j < n && s.at(j).isDigit())
                ++j;
            push(Kind::Param, s.mid(i, j - i));
            i = j;
            continue;
        }
        if ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) && i + 1 < n &&
            isIdentStart(s.at(i + 1))) {
            int j = i + 1;
            while (j < n && isIdentPart(s.at(j)))
                ++j;
            push(Kind::Param, s.mid(i, j - i));
            i = j;
            continue;
        }
        switch (c.unicode()) {
        case '(':
            push(Kind::LParen, QStringLiteral("("));
            ++i;
            continue;
        case ')':
            push(Kind::RParen, QStringLiteral(")"));
            ++i;
            continue;
        case ',':
            push(Kind::Comma, QStringLiteral(","));
            ++i;
            continue;
        case ';':
            push(Kind::Semicolon, QStringLiteral(";"));
            ++i;
            continue;
        case '.':
            push(Kind::Dot, QStringLiteral("."));
            ++i;
            continue;
        default:
            break;
        }
        static const char *const twoChar[] = {"<>", "<=", ">=", "!=", "==", "||", "<<", ">>"};
        bool matched = false;
        for (const char *op : twoChar) {
            if (s.mid(i, 2) == QLatin1String(op)) {
                push(Kind::Op, QLatin1String(op));
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (QStringLiteral("=<>+-*/%&|~!").contains(c)) {
            push(Kind::Op, QString(c));
            ++i;
            continue;
        }
        if (c == QLatin1Char('\\'))
            unsupported(QStringLiteral("“\\”（整除）"));
        if (c == QLatin1Char('^'))
            unsupported(QStringLiteral("“^”（乘方）"));
        syntaxError(QStringLiteral("不能识别字符“%1”").arg(c));
    }
    out.push_back(Token{Kind::End, QString(), pre});
    return out;
}

// ---------------------------------------------------------------------------------------------
// Parenthesis tree: a node is one token, or a group "( ... )" holding its inner nodes.

struct Node {
    Token tok; // the token, or the "(" of a group
    bool group = false;
    std::vector<Node> kids; // inner nodes of a group
    Token close;            // the ")" of a group
};

// Deep enough for any real statement; bounds the recursion of the translator on hostile text.
constexpr int kMaxNesting = 200;

std::vector<Node> buildTree(const std::vector<Token> &toks, size_t &pos, int depth)
{
    const bool nested = depth > 0;
    if (depth > kMaxNesting)
        syntaxError(QStringLiteral("括号嵌套太深"));
    std::vector<Node> level;
    level.reserve(16);
    while (pos < toks.size()) {
        const Token &t = toks[pos];
        if (t.kind == Kind::RParen) {
            if (!nested)
                syntaxError(QStringLiteral("多出了“)”"));
            return level;
        }
        if (t.kind == Kind::End) {
            if (nested)
                syntaxError(QStringLiteral("缺少“)”"));
            level.push_back(Node{t, false, {}, {}});
            ++pos;
            return level;
        }
        if (t.kind == Kind::LParen) {
            Node g{t, true, {}, {}};
            ++pos;
            g.kids = buildTree(toks, pos, depth + 1);
            g.close = toks[pos]; // the ')'
            ++pos;
            level.push_back(std::move(g));
            continue;
        }
        level.push_back(Node{t, false, {}, {}});
        ++pos;
    }
    return level;
}

void emitNodes(const std::vector<Node> &nodes, QString &out);

void emitNode(const Node &n, QString &out)
{
    out += n.tok.pre;
    out += n.tok.text;
    if (n.group) {
        emitNodes(n.kids, out);
        out += n.close.pre;
        out += n.close.text;
    }
}

void emitNodes(const std::vector<Node> &nodes, QString &out)
{
    for (const Node &n : nodes)
        emitNode(n, out);
}

Node word(const QString &text, const QString &pre = QStringLiteral(" "))
{
    return Node{Token{Kind::Word, text, pre}, false, {}, {}};
}

Node op(Kind kind, const QString &text, const QString &pre = QString())
{
    return Node{Token{kind, text, pre}, false, {}, {}};
}

Node makeGroup(std::vector<Node> kids, const QString &pre = QString())
{
    return Node{Token{Kind::LParen, QStringLiteral("("), pre}, true, std::move(kids),
                Token{Kind::RParen, QStringLiteral(")"), QString()}};
}

bool isWord(const Node &n, const char *w)
{
    return !n.group && n.tok.kind == Kind::Word &&
           n.tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

bool isOp(const Node &n, const char *o)
{
    return !n.group && n.tok.kind == Kind::Op && n.tok.text == QLatin1String(o);
}

// Words that end an expression operand (keywords of clauses and of logical/comparison syntax).
bool isKeyword(const QString &w)
{
    static const QSet<QString> kw = {
        QStringLiteral("SELECT"),  QStringLiteral("FROM"),    QStringLiteral("WHERE"),
        QStringLiteral("AND"),     QStringLiteral("OR"),      QStringLiteral("NOT"),
        QStringLiteral("AS"),      QStringLiteral("ON"),      QStringLiteral("IS"),
        QStringLiteral("IN"),      QStringLiteral("LIKE"),    QStringLiteral("GLOB"),
        QStringLiteral("BETWEEN"), QStringLiteral("ORDER"),   QStringLiteral("GROUP"),
        QStringLiteral("BY"),      QStringLiteral("HAVING"),  QStringLiteral("UNION"),
        QStringLiteral("ALL"),     QStringLiteral("EXCEPT"),  QStringLiteral("INTERSECT"),
        QStringLiteral("CASE"),    QStringLiteral("WHEN"),    QStringLiteral("THEN"),
        QStringLiteral("ELSE"),    QStringLiteral("END"),     QStringLiteral("JOIN"),
        QStringLiteral("INNER"),   QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),
        QStringLiteral("OUTER"),   QStringLiteral("FULL"),    QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"), QStringLiteral("USING"),   QStringLiteral("SET"),
        QStringLiteral("VALUES"),  QStringLiteral("INTO"),    QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),  QStringLiteral("DISTINCT"),
        QStringLiteral("TOP"),     QStringLiteral("LIMIT"),   QStringLiteral("OFFSET"),
        QStringLiteral("ASC"),     QStringLiteral("DESC"),    QStringLiteral("ESCAPE"),
        QStringLiteral("COLLATE"), QStringLiteral("EXISTS"),  QStringLiteral("MOD"),
        QStringLiteral("CREATE"),  QStringLiteral("TABLE"),   QStringLiteral("DROP"),
        QStringLiteral("ALTER"),   QStringLiteral("WITH"),    QStringLiteral("RETURNING"),
        QStringLiteral("ISNULL"),  QStringLiteral("NOTNULL"),
    };
    return kw.contains(w.toUpper());
}

// A literal, quoted name or parameter: a whole operand by itself.
bool isAtom(const Node &n)
{
    if (n.group)
        return false;
    switch (n.tok.kind) {
    case Kind::QuotedId:
    case Kind::String:
    case Kind::Number:
    case Kind::Date:
    case Kind::Param:
        return true;
    default:
        return false;
    }
}

bool isName(const Node &n)
{
    return !n.group && n.tok.kind == Kind::Word && !isKeyword(n.tok.text);
}

bool isPrimaryStart(const Node &n)
{
    return n.group || isAtom(n) || isName(n) || isWord(n, "CASE");
}

bool endsOperand(const Node &n)
{
    return n.group || isAtom(n) || isName(n) || isWord(n, "END");
}

// Operators that bind tighter than Jet's & (arithmetic), so they stay inside a & operand.
bool isArithmetic(const Node &n)
{
    if (n.group || n.tok.kind != Kind::Op)
        return false;
    static const QSet<QString> ops = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),
                                      QStringLiteral("/"), QStringLiteral("%"), QStringLiteral("||")};
    return ops.contains(n.tok.text);
}

// Length of one operand of & starting at i: [unary signs] primary {arith-op [signs] primary}.
// A primary is a literal, a parenthesised group, a CASE ... END, or a dotted name with an
// optional call group. Returns 0 when no operand starts at i.
size_t operandLength(const std::vector<Node> &v, size_t i)
{
    const size_t start = i;
    for (;;) {
        while (i < v.size() && (isOp(v[i], "-") || isOp(v[i], "+") || isOp(v[i], "~")))
            ++i;
        if (i >= v.size() || !isPrimaryStart(v[i]))
            return 0;
        if (isWord(v[i], "CASE")) {
            int depth = 0;
            for (; i < v.size(); ++i) {
                if (isWord(v[i], "CASE")) {
                    if (++depth > kMaxNesting)
                        syntaxError(QStringLiteral("条件表达式嵌套太深"));
                } else if (isWord(v[i], "END") && --depth == 0) {
                    break;
                }
            }
            if (i >= v.size())
                return 0;
            ++i;
        } else if (!v[i].group && (v[i].tok.kind == Kind::Word || v[i].tok.kind == Kind::QuotedId)) {
            ++i;
            while (i + 1 < v.size() && v[i].tok.kind == Kind::Dot && !v[i].group &&
                   (v[i + 1].tok.kind == Kind::Word || v[i + 1].tok.kind == Kind::QuotedId ||
                    isOp(v[i + 1], "*")))
                i += 2;
            if (i < v.size() && v[i].group)
                ++i; // function call
        } else {
            ++i;
        }
        if (i < v.size() && isArithmetic(v[i])) {
            ++i;
            continue;
        }
        return i - start;
    }
}

int topLevelArgCount(const Node &group)
{
    if (group.kids.empty() || (group.kids.size() == 1 && group.kids[0].tok.kind == Kind::End))
        return 0;
    int count = 1;
    for (const Node &k : group.kids)
        if (!k.group && k.tok.kind == Kind::Comma)
            ++count;
    return count;
}

// Function names whose Jet meaning needs another SQLite name (keywords, or built-ins with
// another meaning). The jet_* functions are registered by registerJetFunctions.
void renameFunctions(std::vector<Node> &v)
{
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        Node &n = v[i];
        if (n.group || n.tok.kind != Kind::Word || !v[i + 1].group)
            continue;
        if (i > 0 && !v[i - 1].group && v[i - 1].tok.kind == Kind::Dot)
            continue;
        const QString name = n.tok.text.toLower();
        const int args = topLevelArgCount(v[i + 1]);
        if (name == QLatin1String("isnull") || name == QLatin1String("left") ||
            name == QLatin1String("right") || name == QLatin1String("format") ||
            name == QLatin1String("asc")) {
            if (name != QLatin1String("isnull") || args == 1)
                n.tok.text = QStringLiteral("jet_") + name;
        } else if (name == QLatin1String("instr") && args > 2) {
            n.tok.text = QStringLiteral("jet_instr");
        } else if ((name == QLatin1String("date") || name == QLatin1String("time") ||
                    name == QLatin1String("now")) &&
                   args == 0) {
            n.tok.text = QStringLiteral("jet_") + name; // local time, not SQLite's UTC
        }
    }
}

void rewriteConstants(std::vector<Node> &v)
{
    for (size_t i = 0; i < v.size(); ++i) {
        Node &n = v[i];
        if (n.group || n.tok.kind != Kind::Word)
            continue;
        const bool afterDot = i > 0 && !v[i - 1].group && v[i - 1].tok.kind == Kind::Dot;
        const bool beforeDotOrCall = i + 1 < v.size() && (v[i + 1].group || v[i + 1].tok.kind == Kind::Dot);
        if (afterDot || beforeDotOrCall)
            continue;
        const QString up = n.tok.text.toUpper();
        const bool betweenOperands = i > 0 && endsOperand(v[i - 1]) && i + 1 < v.size() &&
                                     (isPrimaryStart(v[i + 1]) || isOp(v[i + 1], "-") || isOp(v[i + 1], "+"));
        if (up == QLatin1String("TRUE")) {
            n.tok.text = QStringLiteral("1");
            n.tok.kind = Kind::Number;
        } else if (up == QLatin1String("FALSE")) {
            n.tok.text = QStringLiteral("0");
            n.tok.kind = Kind::Number;
        } else if (up == QLatin1String("MOD") && betweenOperands) {
            n.tok.text = QStringLiteral("%");
            n.tok.kind = Kind::Op;
        } else if (up == QLatin1String("TRANSFORM") || up == QLatin1String("PIVOT") ||
                   up == QLatin1String("PARAMETERS") || up == QLatin1String("DISTINCTROW")) {
            unsupported(QStringLiteral("“%1”").arg(up));
        } else if ((up == QLatin1String("XOR") || up == QLatin1String("EQV") || up == QLatin1String("IMP")) &&
                   betweenOperands) {
            unsupported(QStringLiteral("“%1”").arg(up));
        }
    }
}

// Jet's & concatenates (Null as empty text, numbers as text) and binds looser than
// arithmetic, tighter than comparison: a & b + 1 means a & (b + 1). Each chain
// x & y & z becomes jet_concat(x, y, z).
void rewriteConcat(std::vector<Node> &v)
{
    if (std::none_of(v.begin(), v.end(), [](const Node &n) { return isOp(n, "&"); }))
        return;
    std::vector<Node> out;
    out.reserve(v.size());
    size_t i = 0;
    while (i < v.size()) {
        const size_t len = operandLength(v, i);
        if (len == 0 || i + len >= v.size() || !isOp(v[i + len], "&")) {
            if (isOp(v[i], "&"))
                syntaxError(QStringLiteral("“&”前后缺少要连接的值"));
            // An operand not followed by & holds no chain outside its groups (done already)
            // and CASE bodies, so skip to its end or to its first CASE: linear, not quadratic.
            size_t stop = i + std::max<size_t>(len, 1);
            for (size_t k = i + 1; k < stop; ++k)
                if (isWord(v[k], "CASE")) {
                    stop = k;
                    break;
                }
            for (; i < stop; ++i)
                out.push_back(std::move(v[i]));
            continue;
        }
        std::vector<std::vector<Node>> parts;
        parts.emplace_back(std::make_move_iterator(v.begin() + i),
                           std::make_move_iterator(v.begin() + i + len));
        i += len;
        while (i < v.size() && isOp(v[i], "&")) {
            const QString ampPre = v[i].tok.pre;
            ++i;
            const size_t l = i < v.size() ? operandLength(v, i) : 0;
            if (l == 0)
                syntaxError(QStringLiteral("“&”后面缺少要连接的值"));
            parts.emplace_back(std::make_move_iterator(v.begin() + i),
                               std::make_move_iterator(v.begin() + i + l));
            if (!ampPre.trimmed().isEmpty()) // keep a comment written before the &
                parts.back().front().tok.pre = ampPre + parts.back().front().tok.pre;
            i += l;
        }
        const QString pre = parts.front().front().tok.pre;
        parts.front().front().tok.pre.clear();
        std::vector<Node> args;
        for (size_t p = 0; p < parts.size(); ++p) {
            rewriteConcat(parts[p]); // chains inside CASE ... END of an operand
            if (p > 0)
                args.push_back(op(Kind::Comma, QStringLiteral(",")));
            for (Node &n : parts[p])
                args.push_back(std::move(n));
        }
        out.push_back(word(QStringLiteral("jet_concat"), pre));
        out.push_back(makeGroup(std::move(args)));
    }
    v = std::move(out);
}

bool isCompoundWord(const Node &n)
{
    return isWord(n, "UNION") || isWord(n, "EXCEPT") || isWord(n, "INTERSECT");
}

// SELECT [ALL|DISTINCT] TOP n ... → SELECT [ALL|DISTINCT] ... LIMIT n at the end of that
// SELECT. A member of a compound select is wrapped (SELECT * FROM (... LIMIT n)) because
// SQLite's LIMIT would otherwise apply to the whole compound.
void rewriteTop(std::vector<Node> &v)
{
    for (size_t i = 0; i < v.size(); ++i) {
        if (!isWord(v[i], "SELECT"))
            continue;
        size_t t = i + 1;
        if (t < v.size() && (isWord(v[t], "DISTINCT") || isWord(v[t], "ALL")))
            ++t;
        if (t + 1 >= v.size() || !isWord(v[t], "TOP"))
            continue;
        const Node &count = v[t + 1];
        if (count.group || count.tok.kind == Kind::Param)
            unsupported(QStringLiteral("“TOP”后面应是一个整数"));
        if (count.tok.kind != Kind::Number)
            continue; // a column that happens to be called "top"
        if (count.tok.text.contains(QLatin1Char('.')) ||
            count.tok.text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
            unsupported(QStringLiteral("“TOP”后面应是一个整数"));
        if (t + 2 < v.size() && isWord(v[t + 2], "PERCENT"))
            unsupported(QStringLiteral("“TOP … PERCENT”"));
        const QString limit = count.tok.text;
        // Drop "TOP n", keeping the layout in front of TOP.
        const QString pre = v[t].tok.pre;
        v.erase(v.begin() + t, v.begin() + t + 2);
        if (t < v.size())
            v[t].tok.pre = pre;

        // Find where this SELECT ends on this level.
        size_t end = i + 1;
        while (end < v.size() && !isCompoundWord(v[end]) && v[end].tok.kind != Kind::Semicolon &&
               v[end].tok.kind != Kind::End)
            ++end;
        for (size_t k = i + 1; k < end; ++k)
            if (isWord(v[k], "LIMIT"))
                unsupported(QStringLiteral("“TOP”与“LIMIT”不能同时使用"));
        bool compound = end < v.size() && isCompoundWord(v[end]);
        for (size_t k = 0; k < i && !compound; ++k)
            compound = isCompoundWord(v[k]);
        if (!compound) {
            v.insert(v.begin() + end,
                     {word(QStringLiteral("LIMIT")), op(Kind::Number, limit, QStringLiteral(" "))});
            continue;
        }
        // In a compound, a trailing ORDER BY of the last member orders the whole result.
        size_t memberEnd = end;
        if (memberEnd >= v.size() || !isCompoundWord(v[memberEnd])) {
            for (size_t k = i + 1; k + 1 < end; ++k)
                if (isWord(v[k], "ORDER") && isWord(v[k + 1], "BY")) {
                    memberEnd = k;
                    break;
                }
        }
        std::vector<Node> member(std::make_move_iterator(v.begin() + i),
                                 std::make_move_iterator(v.begin() + memberEnd));
        const QString memberPre = member.front().tok.pre;
        member.front().tok.pre.clear();
        member.push_back(word(QStringLiteral("LIMIT")));
        member.push_back(op(Kind::Number, limit, QStringLiteral(" ")));
        std::vector<Node> wrapped;
        wrapped.push_back(word(QStringLiteral("SELECT"), memberPre));
        wrapped.push_back(op(Kind::Op, QStringLiteral("*"), QStringLiteral(" ")));
        wrapped.push_back(word(QStringLiteral("FROM")));
        wrapped.push_back(makeGroup(std::move(member), QStringLiteral(" ")));
        v.erase(v.begin() + i, v.begin() + memberEnd);
        v.insert(v.begin() + i, std::make_move_iterator(wrapped.begin()),
                 std::make_move_iterator(wrapped.end()));
    }
}

// DELETE * FROM t / DELETE t.* FROM t → DELETE FROM t.
void rewriteDelete(std::vector<Node> &v)
{
    if (v.empty() || !isWord(v[0], "DELETE"))
        return;
    size_t from = 1;
    while (from < v.size() && !isWord(v[from], "FROM"))
        ++from;
    if (from >= v.size() || from == 1)
        return;
    const bool star = isOp(v[from - 1], "*");
    if (!star)
        unsupported(QStringLiteral("带字段列表的“DELETE”"));
    for (size_t k = from + 1; k < v.size(); ++k)
        if (isWord(v[k], "JOIN"))
            unsupported(QStringLiteral("带连接的“DELETE”"));
    v.erase(v.begin() + 1, v.begin() + from);
}

// SELECT ... INTO t FROM ... (make-table query) → CREATE TABLE t AS SELECT ... FROM ...
void rewriteSelectInto(std::vector<Node> &v)
{
    if (v.empty() || !isWord(v[0], "SELECT"))
        return;
    for (size_t k = 1; k < v.size(); ++k) {
        if (isWord(v[k], "FROM") || isCompoundWord(v[k]))
            return;
        if (!isWord(v[k], "INTO"))
            continue;
        if (k + 1 >= v.size() || v[k + 1].group ||
            (v[k + 1].tok.kind != Kind::Word && v[k + 1].tok.kind != Kind::QuotedId))
            syntaxError(QStringLiteral("“SELECT … INTO”缺少表名"));
        Node table = v[k + 1];
        table.tok.pre = QStringLiteral(" ");
        v.erase(v.begin() + k, v.begin() + k + 2);
        const QString pre = v[0].tok.pre;
        v[0].tok.pre = QStringLiteral(" ");
        std::vector<Node> head{word(QStringLiteral("CREATE"), pre), word(QStringLiteral("TABLE")), table,
                               word(QStringLiteral("AS"))};
        v.insert(v.begin(), head.begin(), head.end());
        return;
    }
}

bool hasJoin(const std::vector<Node> &v)
{
    return std::any_of(v.begin(), v.end(), [](const Node &n) { return isWord(n, "JOIN"); });
}

// Jet's join parentheses around the update source carry no meaning: (A JOIN B ON c) JOIN C.
void flattenJoinGroups(std::vector<Node> &v)
{
    size_t k = 0;
    while (k < v.size()) {
        if (!v[k].group || !hasJoin(v[k].kids)) {
            ++k;
            continue;
        }
        std::vector<Node> kids = std::move(v[k].kids);
        kids.front().tok.pre = v[k].tok.pre + kids.front().tok.pre;
        v.erase(v.begin() + k);
        v.insert(v.begin() + k, std::make_move_iterator(kids.begin()), std::make_move_iterator(kids.end()));
        // k now holds the first spliced node: look at it again (it may be a group itself)
    }
}

// UPDATE A [AS] a INNER JOIN B [AS] b ON c [INNER JOIN ...] SET a.x = b.y [WHERE w]
// (also UPDATE A, B SET ... WHERE ...) → UPDATE A AS a SET x = b.y FROM B AS b WHERE (c) AND (w).
// Only columns of the first table may be set; outer joins are refused.
void rewriteUpdateJoin(std::vector<Node> &v)
{
    if (v.empty() || !isWord(v[0], "UPDATE"))
        return;
    size_t set = 1;
    while (set < v.size() && !isWord(v[set], "SET"))
        ++set;
    if (set >= v.size())
        return;
    std::vector<Node> source(v.begin() + 1, v.begin() + set);
    const bool joined = hasJoin(source) || std::any_of(source.begin(), source.end(), [](const Node &n) {
                            return (n.group && hasJoin(n.kids)) || (!n.group && n.tok.kind == Kind::Comma);
                        });
    if (!joined)
        return;
    flattenJoinGroups(source);

    // Split the source into table references and ON conditions.
    std::vector<std::vector<Node>> tables(1);
    std::vector<std::vector<Node>> conditions;
    bool inCondition = false;
    for (size_t k = 0; k < source.size(); ++k) {
        const Node &n = source[k];
        if (isWord(n, "LEFT") || isWord(n, "RIGHT") || isWord(n, "OUTER") || isWord(n, "FULL"))
            unsupported(QStringLiteral("带外连接的“UPDATE”"));
        if (isWord(n, "INNER") || isWord(n, "CROSS"))
            continue;
        if (isWord(n, "JOIN") || (!n.group && n.tok.kind == Kind::Comma)) {
            tables.emplace_back();
            inCondition = false;
            continue;
        }
        if (isWord(n, "ON")) {
            conditions.emplace_back();
            inCondition = true;
            continue;
        }
        (inCondition ? conditions.back() : tables.back()).push_back(n);
    }
    for (const auto &t : tables)
        if (t.empty())
            syntaxError(QStringLiteral("“UPDATE”缺少要更新的表"));
    for (const auto &c : conditions)
        if (c.empty())
            syntaxError(QStringLiteral("“JOIN … ON”缺少连接条件"));

    // Names by which SET may refer to the target: its table name and its alias.
    std::vector<Node> target = tables.front();
    if (target.size() == 2 && !isWord(target[1], "AS")) // SQLite wants "table AS alias" here
        target.insert(target.begin() + 1, word(QStringLiteral("AS")));
    QStringList targetNames;
    for (const Node &n : target)
        if (!n.group && (n.tok.kind == Kind::Word || n.tok.kind == Kind::QuotedId) && !isWord(n, "AS"))
            targetNames << n.tok.text.toLower();

    // The statement ends at a ';' or at the end of the text (the End node, always last).
    size_t stop = set + 1;
    while (stop < v.size() && v[stop].tok.kind != Kind::Semicolon && v[stop].tok.kind != Kind::End)
        ++stop;
    size_t where = set + 1;
    while (where < stop && !isWord(v[where], "WHERE"))
        ++where;
    std::vector<Node> assignments(v.begin() + set + 1, v.begin() + where);
    std::vector<Node> tail; // the WHERE condition without the word
    if (where < stop)
        tail.assign(v.begin() + where + 1, v.begin() + stop);
    if (assignments.empty() || (where < stop && tail.empty()))
        syntaxError(QStringLiteral("“UPDATE”缺少赋值或条件"));

    // SET a.x = ... → SET x = ...: SQLite names the columns of the updated table bare.
    for (size_t k = 0; k < assignments.size(); ++k) {
        const bool startsAssignment =
            k == 0 || (!assignments[k - 1].group && assignments[k - 1].tok.kind == Kind::Comma);
        if (!startsAssignment || k + 2 >= assignments.size() || assignments[k + 1].tok.kind != Kind::Dot ||
            assignments[k + 1].group)
            continue;
        if (!targetNames.contains(assignments[k].tok.text.toLower()))
            unsupported(QStringLiteral("更新被连接表的字段"));
        assignments[k + 2].tok.pre = assignments[k].tok.pre;
        assignments.erase(assignments.begin() + k, assignments.begin() + k + 2);
    }

    std::vector<Node> out;
    out.push_back(v[0]);
    out.insert(out.end(), target.begin(), target.end());
    out.push_back(v[set]);
    out.insert(out.end(), assignments.begin(), assignments.end());
    out.push_back(word(QStringLiteral("FROM")));
    for (size_t t = 1; t < tables.size(); ++t) {
        if (t > 1)
            out.push_back(op(Kind::Comma, QStringLiteral(",")));
        out.insert(out.end(), tables[t].begin(), tables[t].end());
    }
    std::vector<std::vector<Node>> filters = conditions;
    if (!tail.empty())
        filters.push_back(tail);
    for (size_t f = 0; f < filters.size(); ++f) {
        out.push_back(word(f == 0 ? QStringLiteral("WHERE") : QStringLiteral("AND")));
        std::vector<Node> cond = filters[f];
        cond.front().tok.pre.clear();
        out.push_back(makeGroup(std::move(cond), QStringLiteral(" ")));
    }
    out.insert(out.end(), std::make_move_iterator(v.begin() + stop), std::make_move_iterator(v.end()));
    v = std::move(out);
}

void translateLevel(std::vector<Node> &v, bool topLevel)
{
    for (Node &n : v)
        if (n.group)
            translateLevel(n.kids, false);
    renameFunctions(v);
    rewriteConstants(v);
    rewriteConcat(v); // before TOP, which may move a member into a new group
    rewriteTop(v);
    if (topLevel) {
        rewriteDelete(v);
        rewriteSelectInto(v);
        rewriteUpdateJoin(v);
    }
}

// Jet itself refused statements over 64K characters; this leaves ample room while keeping
// hostile text from costing unbounded time and memory.
constexpr qsizetype kMaxStatementLength = 1'000'000;

QString translate(const QString &sql)
{
    if (sql.size() > kMaxStatementLength)
        syntaxError(QStringLiteral("语句超过 %1 个字符").arg(kMaxStatementLength));
    const std::vector<Token> toks = tokenize(sql);
    size_t pos = 0;
    std::vector<Node> tree = buildTree(toks, pos, 0);
    translateLevel(tree, true);
    QString out;
    out.reserve(sql.size() + 16);
    emitNodes(tree, out);
    return out;
}

// Translation cache: statements repeat (providers, helpers), so each text is translated once.
// Two generations approximate least-recently-used cheaply: a hit in the old generation moves
// to the new one; when the new one is full it becomes the old one and the old one is dropped.
// "Full" is counted in bytes of text (key and translation), so the cache holds at most two
// generations' worth whatever the texts' sizes; a text over kMaxCachedChars is translated
// every time rather than cached (real statements are far shorter, and one such text would
// otherwise take a large share of the budget).
class TranslationCache
{
public:
    static constexpr qsizetype kMaxCachedChars = 32 * 1024;        // 64 KiB of UTF-16
    static constexpr qsizetype kGenerationBytes = 8 * 1024 * 1024; // per generation

    static bool cacheable(const QString &key) { return key.size() <= kMaxCachedChars; }

    std::optional<QString> find(const QString &key)
    {
        if (!cacheable(key))
            return std::nullopt;
        QMutexLocker lock(&m_mutex);
        if (auto it = m_current.constFind(key); it != m_current.constEnd())
            return it.value();
        if (auto it = m_previous.constFind(key); it != m_previous.constEnd()) {
            const QString value = it.value();
            insertLocked(key, value);
            return value;
        }
        return std::nullopt;
    }

    void insert(const QString &key, const QString &value)
    {
        if (!cacheable(key) || value.size() > kMaxCachedChars)
            return;
        QMutexLocker lock(&m_mutex);
        insertLocked(key, value);
    }

private:
    static qsizetype cost(const QString &key, const QString &value)
    {
        // Text bytes plus a rough allowance for the hash node and the two string headers.
        return (key.size() + value.size()) * qsizetype(sizeof(QChar)) + 96;
    }

    void insertLocked(const QString &key, const QString &value)
    {
        if (m_current.contains(key))
            return;
        const qsizetype bytes = cost(key, value);
        if (m_currentBytes + bytes > kGenerationBytes) {
            m_previous = std::move(m_current);
            m_current = QHash<QString, QString>();
            m_currentBytes = 0;
        }
        m_current.insert(key, value);
        m_currentBytes += bytes;
    }

    QMutex m_mutex;
    QHash<QString, QString> m_current;
    QHash<QString, QString> m_previous;
    qsizetype m_currentBytes = 0;
};

TranslationCache &cache()
{
    static TranslationCache c;
    return c;
}

} // namespace

QString translateJet(const QString &jetSql)
{
    if (auto hit = cache().find(jetSql))
        return *hit;
    QString result = translate(jetSql);
    cache().insert(jetSql, result);
    return result;
}

} // namespace zq::storage
