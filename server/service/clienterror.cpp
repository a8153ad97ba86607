#include "server/service/clienterror.h"

#include "schema/tabledef.h"
#include "server/storage/database.h"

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
        return QStringLiteral("语句不被接受：其中的操作不允许执行 (not authorized)");
    default:
        break;
    }
    // Other engine messages (a misspelt column, a syntax error) help whoever wrote the text;
    // anything that looks like a path is cut off.
    static const QRegularExpression path(QStringLiteral("[A-Za-z]:[\\\\/]|/[^\\s]*/"));
    const QRegularExpressionMatch p = path.match(m);
    const QString detail = p.hasMatch() ? m.left(p.capturedStart()).trimmed() : m;
    return detail.isEmpty() ? QStringLiteral("数据库操作失败")
                            : QStringLiteral("数据库操作失败：%1").arg(detail);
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
