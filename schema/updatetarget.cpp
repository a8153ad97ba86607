/*
 * Finds the table a SQL text reads from, to serve as its update target. tokenize turns the text
 * into words, quoted identifiers, parentheses and single other characters, each tagged with its
 * parenthesis depth, and skips whitespace, comments and string literals. updateTargetTable looks
 * for the first FROM at depth 0 and falls back to the first FROM at any depth. tableAfter then
 * reads the name that follows: it steps over opening parentheses, rejects a subquery, and keeps
 * the last part of a dotted name.
 */
#include "schema/updatetarget.h"

#include <QList>

namespace zq::schema
{

namespace
{

struct Token {
    enum Kind { Word, Quoted, Open, Close, Other } kind;
    QString text;
    int depth; // parenthesis depth at the token
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@';
}

QList<Token> tokenize(const QString &s)
{
    QList<Token> out;
    int depth = 0;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            while (i < n && s.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            // An unclosed block comment swallows the rest of the text.
            const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            // String literal: skipped ('' is an embedded quote).
            ++i;
            while (i < n) {
                if (s.at(i) == u'\'') {
                    if (i + 1 < n && s.at(i + 1) == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            // A literal becomes one token with empty text, so words inside it can never match
            // FROM.
            out.push_back({Token::Other, QString(), depth});
        } else if (c == u'[' || c == u'"' || c == u'`') {
            const QChar close = c == u'[' ? u']' : c;
            int j = i + 1;
            QString name;
            while (j < n) {
                if (s.at(j) == close) {
                    // Inside "" or `` a doubled closing character stands for itself, so "a""b"
                    // gives a"b. Within [ ] the first ] ends the name.
                    if (close != u']' && j + 1 < n && s.at(j + 1) == close) {
                        name += close;
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += s.at(j++);
            }
            out.push_back({Token::Quoted, name, depth});
            // For an unclosed quote j equals n here, so i passes n and the loop ends.
            i = j + 1;
        } else if (c == u'(') {
            out.push_back({Token::Open, QStringLiteral("("), depth});
            ++depth;
            ++i;
        } else if (c == u')') {
            // A closing parenthesis takes the depth of its matching opening one. Stray ones are
            // clamped at 0 so that later depths cannot go negative.
            depth = qMax(0, depth - 1);
            out.push_back({Token::Close, QStringLiteral(")"), depth});
            ++i;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            out.push_back({Token::Word, s.mid(i, j - i), depth});
            i = j;
        } else {
            out.push_back({Token::Other, QString(c), depth});
            ++i;
        }
    }
    return out;
}

QString tableAfter(const QList<Token> &tokens, int fromIndex)
{
    int i = fromIndex + 1;
    while (i < tokens.size() && tokens.at(i).kind == Token::Open)
        ++i;
    if (i >= tokens.size())
        return {};
    const Token &t = tokens.at(i);
    if (t.kind != Token::Word && t.kind != Token::Quoted)
        return {};
    // An empty result means there is no single target.
    if (t.kind == Token::Word && t.text.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0)
        return {}; // a derived table has no single target
    QString name = t.text;
    // owner.table: keep the last part.
    while (i + 2 < tokens.size() && tokens.at(i + 1).kind == Token::Other && tokens.at(i + 1).text == u"." &&
           (tokens.at(i + 2).kind == Token::Word || tokens.at(i + 2).kind == Token::Quoted)) {
        name = tokens.at(i + 2).text;
        i += 2;
    }
    return name;
}

} // namespace

QString updateTargetTable(const QString &sqlText)
{
    const QList<Token> tokens = tokenize(sqlText);
    auto isFrom = [](const Token &t) {
        return t.kind == Token::Word && t.text.compare(QLatin1String("from"), Qt::CaseInsensitive) == 0;
    };
    // Depth 0 is tried first so that a subquery's FROM does not win. In "select (select max(x)
    // from A) from B" the first pass returns B.
    for (int i = 0; i < tokens.size(); ++i) {
        if (isFrom(tokens.at(i)) && tokens.at(i).depth == 0)
            return tableAfter(tokens, i);
    }
    // This pass covers a statement that is wrapped in parentheses as a whole. If no FROM is found,
    // the result is empty.
    for (int i = 0; i < tokens.size(); ++i) {
        if (isFrom(tokens.at(i)))
            return tableAfter(tokens, i);
    }
    return {};
}

} // namespace zq::schema
