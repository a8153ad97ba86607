#include "server/service/clienterror.h"

#include "schema/tabledef.h"
#include "server/storage/storageerror.h"

#include <QRegularExpression>

namespace zq::service
{

namespace
{

using Kind = storage::StorageError::Kind;
using wire::ErrorCode;

ErrorCode storageCode(const storage::StorageError &e)
{
    switch (e.kind()) {
    case Kind::Duplicate:
        return ErrorCode::Duplicate;
    case Kind::Required:
        return ErrorCode::Required;
    case Kind::Check:
        // The width checks are named "<table>.<column>: text longer than n" (schema/tabledef.cpp).
        return e.message().contains(QLatin1StringView(": text longer than")) ? ErrorCode::TooLong
                                                                             : ErrorCode::InvalidValue;
    case Kind::WrongType:
        return ErrorCode::InvalidValue;
    case Kind::Busy:
        return ErrorCode::Busy;
    case Kind::Refused:
        return ErrorCode::StatementRefused;
    case Kind::Other:
        break;
    }
    return ErrorCode::Failed;
}

// "<table>.<column>" as a user knows the field: its caption with the column's name, or the name.
QString fieldLabel(const QString &qualified)
{
    const qsizetype dot = qualified.indexOf(u'.');
    const QString table = dot < 0 ? QString() : qualified.left(dot).trimmed();
    const QString column = (dot < 0 ? qualified : qualified.mid(dot + 1)).trimmed();
    for (schema::Database db : {schema::Database::Account, schema::Database::System}) {
        const schema::TableDef *t = table.isEmpty() ? nullptr : schema::findTable(db, table);
        const schema::ColumnDef *c = t ? t->column(column) : nullptr;
        if (c && !c->caption.isEmpty())
            return QStringLiteral("“%1”(%2)").arg(c->caption, c->name);
        if (c)
            return QStringLiteral("“%1”").arg(c->name);
    }
    return QStringLiteral("“%1”").arg(column);
}

// The fields an engine message names after its colon: "UNIQUE constraint failed: T.a, T.b".
QString fieldsAfterColon(const QString &message)
{
    const qsizetype colon = message.indexOf(QLatin1StringView("failed:"));
    if (colon < 0)
        return QStringLiteral("该字段");
    QStringList labels;
    for (const QString &part : message.mid(colon + 7).split(u',', Qt::SkipEmptyParts))
        labels << fieldLabel(part);
    return labels.join(QStringLiteral("、"));
}

// A violated CHECK named "<table>.<column>: <what>" (schema/tabledef.cpp).
QString checkMessage(const QString &message)
{
    static const QRegularExpression named(QStringLiteral("CHECK constraint failed: ([^:]+): (.*)$"));
    const QRegularExpressionMatch m = named.match(message);
    if (!m.hasMatch())
        return QStringLiteral("输入的值不符合要求");
    const QString field = fieldLabel(m.captured(1));
    const QString what = m.captured(2);
    static const QRegularExpression longer(QStringLiteral("^text longer than (\\d+)"));
    const QRegularExpressionMatch w = longer.match(what);
    if (w.hasMatch())
        return QStringLiteral("%1最多%2个字符，输入的内容太长").arg(field, w.captured(1));
    if (what.startsWith(QLatin1StringView("small integer")))
        return QStringLiteral("%1的值超出范围（-32768 至 32767）").arg(field);
    if (what.startsWith(QLatin1StringView("yes/no")))
        return QStringLiteral("%1只能是“是”或“否”").arg(field);
    if (what.startsWith(QLatin1StringView("date-time")))
        return QStringLiteral("%1不是有效的日期时间（年-月-日 时:分:秒）").arg(field);
    if (what.startsWith(QLatin1StringView("date")))
        return QStringLiteral("%1不是有效的日期（年-月-日）").arg(field);
    return QStringLiteral("%1的值不符合要求").arg(field);
}

// Whether the text is already one of this server's own Chinese sentences.
bool isChinese(const QString &m)
{
    for (const QChar c : m) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

// The engine's other messages (a misspelt column, a syntax error) help whoever wrote the text:
// those worth telling are said in Chinese with the name the text used; anything else, which may
// carry a path or the engine's internals, is told only as a failure.
QString engineMessage(const QString &m)
{
    if (isChinese(m))
        return m;
    struct Known {
        const char *pattern;
        const char *sentence; // %1: the name the engine quoted from the statement
    };
    static const Known kKnown[] = {
        {"^no such column: (.+)$", "数据库操作失败：没有字段“%1”"},
        {"^no such table: (.+)$", "数据库操作失败：没有表“%1”"},
        {"^no such function: (.+)$", "数据库操作失败：没有函数“%1”"},
        {"^ambiguous column name: (.+)$", "数据库操作失败：字段“%1”同时属于几个表，请写明表名"},
        {"^near \"(.+)\": syntax error$", "数据库操作失败：语句在“%1”处有语法错误"},
        {"^wrong number of arguments to function (.+)\\(\\)$", "数据库操作失败：函数“%1”的参数个数不对"},
        {"^incomplete input()$", "数据库操作失败：语句不完整%1"},
        {"^unrecognized token: \"(.+)\"$", "数据库操作失败：语句中有不能识别的“%1”"},
        {"^only one SQL statement may be run at a time()$", "数据库操作失败：一次只能执行一条语句%1"},
        {"^empty SQL statement()$", "没有要执行的语句%1"},
        {"^misuse of aggregate(?: function)?:? ?(.*)$", "数据库操作失败：汇总函数“%1”用错了位置"},
    };
    for (const Known &k : kKnown) {
        const QRegularExpression re(QString::fromUtf8(k.pattern));
        const QRegularExpressionMatch match = re.match(m.trimmed());
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1).left(100);
        // A path never leaves the server, whatever the engine put where a name stands.
        if (name.contains(u'/') || name.contains(u'\\'))
            break;
        return QString::fromUtf8(k.sentence).arg(name);
    }
    return QStringLiteral("数据库操作失败");
}

// What a user is told of an engine failure: a Chinese sentence naming the field where the
// engine names one; never a path of the server.
QString storageMessage(const storage::StorageError &e, ErrorCode code)
{
    const QString m = e.message();
    switch (code) {
    case ErrorCode::Duplicate:
        return QStringLiteral("%1的值已存在，不能重复").arg(fieldsAfterColon(m));
    case ErrorCode::Required:
        return QStringLiteral("%1不能为空").arg(fieldsAfterColon(m));
    case ErrorCode::TooLong:
        return checkMessage(m);
    case ErrorCode::InvalidValue:
        return e.kind() == Kind::Check ? checkMessage(m) : QStringLiteral("输入的值与字段的类型不符");
    case ErrorCode::Busy:
        return QStringLiteral("数据库正忙，请稍后再试");
    case ErrorCode::StatementRefused:
        return QStringLiteral("语句不被接受：其中的操作不允许执行");
    default:
        break;
    }
    return engineMessage(m);
}

} // namespace

wire::RemoteError clientError(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const wire::RemoteError &e) {
        return e;
    } catch (const storage::StorageError &e) {
        const ErrorCode code = storageCode(e);
        return wire::RemoteError(storageMessage(e, code), code);
    } catch (const std::invalid_argument &e) {
        // The parsers of client text (filter expressions) say what they could not read.
        return wire::RemoteError(QString::fromUtf8(e.what()), ErrorCode::BadRequest);
    } catch (const std::exception &) {
        return wire::RemoteError(QStringLiteral("服务器内部错误"));
    } catch (...) {
        return wire::RemoteError(QStringLiteral("服务器内部错误"));
    }
}

} // namespace zq::service
