/*
 * Runs a session's writes against the account database: apply, execute, batches and the
 * bill-number and ID counters. Each entry point checks the login, resolves a provider that is not
 * System-backed, calls drainCursors() and then does its database work inside a lambda handed to
 * accountWriter().run. Text that contains "rollback" sets run's second argument, so that write
 * gets a transaction of its own. Failures reach the client as RemoteError with a code.
 */
#include "schema/tabledef.h"
#include "server/service/clienterror.h"
#include "server/service/providerapply.h"
#include "server/service/providersql.h"
#include "server/service/servertransaction.h"
#include "server/service/sessionimpl.h"
#include "server/storage/jettranslator.h"

namespace zq::service
{

using schema::Module;
using wire::RemoteError;

namespace
{

// Whether client text could end the whole transaction by itself (a ROLLBACK conflict clause):
// such a write runs in a transaction of its own, never beside another session's.
bool mayEndTransaction(const QString &text)
{
    // A plain case-insensitive substring test, so the word inside a literal or a name also counts.
    return text.contains(QLatin1StringView("rollback"), Qt::CaseInsensitive);
}

} // namespace

// Only providers on the System connection are refused; every other connection passes through
// unchanged.
const schema::ProviderDef &Session::Impl::writableProvider(Module m, const QString &name) const
{
    const schema::ProviderDef &def = provider(m, name);
    if (def.connection == schema::Connection::System)
        throw RemoteError(
            QStringLiteral("“%1”是只读的，帐套只能通过新建、改名或删除帐套的功能修改").arg(def.name),
            wire::ErrorCode::BadRequest);
    return def;
}

wire::ApplyResult Session::Impl::apply(Module m, const QString &providerName, const wire::ChangeSet &changes,
                                       int maxErrors)
{
    requireLogin();
    const schema::ProviderDef &def = writableProvider(m, providerName);
    refusePasswordChanges(changes);
    ProviderDataset &ds = dataset(def);
    AccountWriter &writer = accountWriter();
    drainCursors();
    wire::ApplyResult result;
    writer.run([&](storage::Connection &conn) {
        ServerTransaction tx(conn, true);
        result = applyChangeSet(conn, ds, changes, maxErrors, guardFn());
        // Like a dataset provider: too many errors undo the whole change set.
        if (maxErrors >= 0 && result.errorCount > maxErrors)
            tx.rollback();
        else
            tx.commit();
    });
    return result;
}

int Session::Impl::execute(Module m, const QString &providerName, const QString &commandText,
                           const QVariantList &params)
{
    requireLogin();
    const schema::ProviderDef &def = writableProvider(m, providerName);
    ProviderDataset &ds = dataset(def);
    QString jet = commandText;
    // A blank command falls back to the text the dataset last opened, then to the provider's
    // default SQL; only if both are blank is the call refused.
    if (jet.trimmed().isEmpty())
        jet = ds.text.isEmpty() ? def.defaultSql : ds.text;
    if (jet.trimmed().isEmpty())
        throw RemoteError(QStringLiteral("没有要执行的语句"), wire::ErrorCode::BadRequest);
    AccountWriter &writer = accountWriter();
    guard(jet);
    const QString sql = storage::translateJet(jet);
    drainCursors();
    int changed = 0;
    writer.run(
        [&](storage::Connection &conn) {
            // A query run as a command would read its whole result only to throw it away (and a
            // runaway one would hold every writer for good); that also covers a blank text that
            // falls back to the query the dataset last opened.
            {
                // Scoped so the prepared statement is gone before exec runs the same SQL. A
                // statement that returns columns but is not read-only still passes.
                storage::Statement st = conn.prepare(sql);
                if (st.columnCount() > 0 && st.isReadOnly())
                    throw RemoteError(QStringLiteral("查询语句不能作为命令执行，请用打开数据集读取结果"),
                                      wire::ErrorCode::StatementRefused);
            }
            changed = conn.exec(sql, params);
        },
        mayEndTransaction(jet));
    return changed;
}

QList<QVariant> Session::Impl::applyBatch(Module m, const QList<wire::BatchStep> &steps)
{
    requireLogin();
    AccountWriter &writer = accountWriter();
    drainCursors();
    bool alone = false;
    for (const wire::BatchStep &step : steps)
        alone = alone || mayEndTransaction(step.commandText) || mayEndTransaction(step.guardText);
    QList<QVariant> results;
    writer.run([&](storage::Connection &conn) { results = runBatch(conn, m, steps); }, alone);
    return results;
}

QList<QVariant> Session::Impl::runBatch(storage::Connection &conn, Module m,
                                        const QList<wire::BatchStep> &steps)
{
    QList<QVariant> results;
    int stepIndex = 0;
    // Captures stepIndex by reference, so the message carries the zero-based index current when it
    // is built: a failing third step reports 2.
    auto stepError = [&](const RemoteError &e) {
        return RemoteError(QStringLiteral("批处理第%1步失败：%2").arg(stepIndex).arg(e.message()), e.code());
    };
    ServerTransaction tx(conn, true);
    // First pass runs every write; guard steps only reserve a result slot so results keeps one
    // entry per step, in step order.
    for (stepIndex = 0; stepIndex < steps.size(); ++stepIndex) {
        const wire::BatchStep &step = steps.at(stepIndex);
        if (!step.guardText.isEmpty()) {
            results << 0; // checked below, once every write is done
            continue;
        }
        int changed = -1;
        try {
            const schema::ProviderDef &def = writableProvider(m, step.provider);
            ProviderDataset &ds = dataset(def);
            if (step.commandText.trimmed().isEmpty()) {
                refusePasswordChanges(step.changes);
                // maxErrors 0: within a batch any single bad record fails the step, reported by
                // the first error's record index and message.
                const wire::ApplyResult r = applyChangeSet(conn, ds, step.changes, 0, guardFn());
                if (r.errorCount > 0)
                    throw RemoteError(QStringLiteral("第%1条记录：%2")
                                          .arg(r.errors.first().index)
                                          .arg(r.errors.first().message),
                                      r.errors.first().code);
                results << 0;
            } else {
                guard(step.commandText);
                const QString sql = storage::translateJet(step.commandText);
                changed = conn.exec(sql, step.params);
                results << changed;
            }
        } catch (...) {
            // Every exception from the step, whatever its type, becomes a RemoteError with the
            // step prefix; the throw leaves the loop before tx.commit().
            throw stepError(clientError(std::current_exception()));
        }
        // Outside the try: a refused expectation is the step's own answer, not a failure.
        if (changed >= 0 && step.expectRows >= 0 && changed != step.expectRows) {
            const QString message = step.guardMessage.trimmed().isEmpty()
                                        ? QStringLiteral("数据已被其他用户修改，操作未完成")
                                        : clipped(step.guardMessage);
            throw RemoteError(message, step.guardCode);
        }
    }
    // Guards see the state the batch would commit: the write lock has been held since the
    // batch began, so nothing can change between a guard and the commit.
    for (stepIndex = 0; stepIndex < steps.size(); ++stepIndex) {
        const wire::BatchStep &step = steps.at(stepIndex);
        if (step.guardText.isEmpty())
            continue;
        bool found = false;
        try {
            found = guardFindsRows(conn, step.guardText, step.params);
        } catch (...) {
            throw stepError(clientError(std::current_exception()));
        }
        if (found) {
            const QString message = step.guardMessage.trimmed().isEmpty()
                                        ? QStringLiteral("数据已被其他用户修改，操作未完成")
                                        : clipped(step.guardMessage);
            throw RemoteError(message, step.guardCode);
        }
    }
    // Reached only when every write and every guard passed.
    tx.commit();
    return results;
}

bool Session::Impl::guardFindsRows(storage::Connection &conn, const QString &jet, const QVariantList &params)
{
    guard(jet);
    storage::Statement st = conn.prepare(storage::translateJet(jet));
    // Write statements and statements with no result columns are refused, so a guard can never
    // change data.
    if (!st.isReadOnly() || st.columnCount() == 0)
        throw RemoteError(QStringLiteral("批处理的检查步骤只能是查询语句"),
                          wire::ErrorCode::StatementRefused);
    st.bindAll(params);
    // Only one step() is taken, so at most the first row is read however many match.
    return st.step();
}

QVariant Session::Impl::nextBillNo(const QVariantList &args)
{
    requireLogin();
    // The trimmed text only validates; the key itself keeps any surrounding spaces.
    if (args.size() != 1 || args.at(0).toString().trimmed().isEmpty())
        throw RemoteError(QStringLiteral("取单据号需要一个参数：编号的类别"), wire::ErrorCode::BadRequest);
    const QString key = args.at(0).toString();
    AccountWriter &writer = accountWriter();
    drainCursors();
    qint64 n = 1;
    writer.run([&](storage::Connection &c) {
        ServerTransaction tx(c, true);
        const QString select = QStringLiteral("SELECT MaxNo FROM MaxBillNo WHERE TableName = ?");
        guard(select);
        const QVariant v = c.scalar(select, {key});
        // A missing row means this is the first number: 1 is returned and 2 is stored for the next
        // call.
        if (v.isNull()) {
            const QString insert = QStringLiteral("INSERT INTO MaxBillNo (TableName, MaxNo) VALUES (?, 2)");
            guard(insert);
            c.exec(insert, {key});
        } else {
            // Example: stored 5 returns 5 and stores 6; stored 0 or a negative value returns 1 and
            // stores 2.
            n = qMax<qint64>(1, v.toLongLong()); // 0 counts as 1
            const QString update = QStringLiteral("UPDATE MaxBillNo SET MaxNo = ? WHERE TableName = ?");
            guard(update);
            c.exec(update, {n + 1, key});
        }
        tx.commit();
    });
    return n;
}

QVariant Session::Impl::nextId(const QVariantList &args)
{
    requireLogin();
    if (args.isEmpty() || args.size() > 2)
        throw RemoteError(QStringLiteral("取新编号需要参数：表名和字段名"), wire::ErrorCode::BadRequest);
    const QString tableArg = args.at(0).toString();
    // The column defaults to ID when the second argument is missing or empty.
    const QString columnArg =
        args.size() > 1 && !args.at(1).toString().isEmpty() ? args.at(1).toString() : QStringLiteral("ID");
    const schema::TableDef *td = schema::findTable(schema::Database::Account, tableArg);
    if (!td)
        throw RemoteError(QStringLiteral("没有表“%1”").arg(clipped(tableArg)), wire::ErrorCode::BadRequest);
    const schema::ColumnDef *cd = td->column(columnArg);
    if (!cd)
        throw RemoteError(QStringLiteral("表“%1”中没有字段“%2”").arg(clipped(tableArg), clipped(columnArg)),
                          wire::ErrorCode::BadRequest);
    // From here on the schema's own spelling is used, so the identifiers quoted into SQL come from
    // the schema, not from the client.
    const QString table = td->name, column = cd->name;
    AccountWriter &writer = accountWriter();
    drainCursors();
    qint64 next = 0;
    writer.run([&](storage::Connection &c) {
        ServerTransaction tx(c, true);
        // Reservations survive in the account database, so sessions of other server processes on
        // the same file see them too.
        // The server's own table: created past the client authorizer.
        ServerTransaction::run([&] {
            c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ZqIdReservation (TableName TEXT NOT NULL, "
                                  "ColumnName TEXT NOT NULL, LastId INTEGER NOT NULL, "
                                  "PRIMARY KEY (TableName, ColumnName))"));
        });
        // Zero and negative IDs are ignored; an empty table gives NULL, which toLongLong turns
        // into 0.
        const QString maxSql = QStringLiteral("SELECT max(%1) FROM %2 WHERE %1 > 0")
                                   .arg(quoteIdentifier(column), quoteIdentifier(table));
        guard(maxSql);
        const qint64 maxValue = c.scalar(maxSql).toLongLong();
        // Reservations are keyed by lowercased names, so differently cased arguments share one
        // counter.
        const qint64 reserved = c.scalar(QStringLiteral("SELECT LastId FROM ZqIdReservation "
                                                        "WHERE TableName = ? AND ColumnName = ?"),
                                         {table.toLower(), column.toLower()})
                                    .toLongLong();
        // Example: highest existing ID 10 and last reservation 12 give 13; an empty table with no
        // reservation gives 1.
        next = qMax(maxValue, reserved) + 1;
        // Stores next as the new LastId, inserting the row the first time and overwriting it
        // afterwards.
        c.exec(QStringLiteral("INSERT INTO ZqIdReservation (TableName, ColumnName, LastId) VALUES (?, ?, ?) "
                              "ON CONFLICT (TableName, ColumnName) DO UPDATE SET LastId = excluded.LastId"),
               {table.toLower(), column.toLower(), next});
        tx.commit();
    });
    return next;
}

} // namespace zq::service
