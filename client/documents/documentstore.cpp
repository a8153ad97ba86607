/*
 * Sends document saves, audits, un-audits and draft deletes to the server, each as a single batch
 * of steps that commits or fails as a whole. Concurrent changes are caught inside the batch
 * itself: levelStep is a compare-and-set on uFlag that must touch exactly one row, and delete and
 * guard steps are conditioned on the stored draft state. The overloads without a connection take
 * the session connection from TData and forward to those that take one explicitly.
 */
#include "client/documents/documentstore.h"

#include "client/data/data.h"
#include "client/documents/posting.h"
#include "platform/dataset/clientdataset.h"
#include "platform/remote/remoteconnection.h"
#include "wire/remoteerror.h"

namespace zq::documents
{

// Both datasets are posted first so that pending edits enter their change sets. When neither has
// changes, nothing is sent, not even the checks. An exception from applyBatch skips the two
// merges, so the change logs stay pending for another try.
void saveDocument(zq::dataset::ClientDataSet &master, zq::dataset::ClientDataSet &lines,
                  const QList<zq::wire::BatchStep> &checks)
{
    master.checkBrowseMode();
    lines.checkBrowseMode();
    QList<zq::wire::BatchStep> steps;
    // Lines first, then the master: the order the rows were always sent in, now in one
    // transaction so that a refused master leaves no orphan lines behind.
    if (lines.changeCount() > 0) {
        zq::wire::BatchStep step;
        step.provider = lines.providerName();
        step.changes = lines.changeSet();
        steps << step;
    }
    if (master.changeCount() > 0) {
        zq::wire::BatchStep step;
        step.provider = master.providerName();
        step.changes = master.changeSet();
        steps << step;
    }
    if (steps.isEmpty())
        return;
    // Appended after the row steps, so the checks run against the rows this same batch wrote.
    steps << checks;
    // Either dataset's connection serves; the master's is preferred.
    zq::remote::RemoteConnection *cn = master.connection() ? master.connection() : lines.connection();
    if (!cn)
        throw zq::wire::RemoteError(QStringLiteral("单据没有连接到服务器"),
                                    zq::wire::ErrorCode::Disconnected);
    cn->applyBatch(steps);
    lines.mergeChangeLog();
    master.mergeChangeLog();
}

namespace
{

const QString kStale =
    QStringLiteral("单据的审核状态已被其他用户改变，操作没有完成。请重新打开单据后再操作。");

// The master goes from the level the window loaded to a new one, or the batch is refused: a
// document another user audited or un-audited in between is never audited twice.
zq::wire::BatchStep levelStep(const zq::schema::DocumentKind &kind, qint64 masterId, const QString &billNo,
                              int loadedFlag, int newFlag)
{
    // Matches only when ID, DJBH and the stored level (null read as 0) equal what the window
    // loaded. With expectRows 1, zero matched rows refuses the batch with Conflict and kStale.
    zq::wire::BatchStep s = statementStep(
        QStringLiteral("update %1 set uFlag = ? where ID = ? and DJBH = ? and coalesce(uFlag, 0) = ?")
            .arg(kind.masterTable),
        {newFlag, masterId, billNo, loadedFlag});
    s.expectRows = 1;
    s.guardMessage = kStale;
    s.guardCode = zq::wire::ErrorCode::Conflict;
    return s;
}

// Throws Disconnected when there is no session data instance, so callers never get a connection
// from a missing session.
zq::remote::RemoteConnection &moduleConnection()
{
    zq::session::TData *data = zq::session::TData::instance();
    if (!data)
        throw zq::wire::RemoteError(QStringLiteral("单据没有连接到服务器"),
                                    zq::wire::ErrorCode::Disconnected);
    return data->cn();
}

} // namespace

int auditDocument(const zq::schema::DocumentKind &kind, qint64 masterId, const QString &billNo,
                  int loadedFlag, int auditLevels, const QList<zq::wire::BatchStep> &checks)
{
    return auditDocument(moduleConnection(), kind, masterId, billNo, loadedFlag, auditLevels, checks);
}

void unauditDocument(const zq::schema::DocumentKind &kind, qint64 masterId, const QString &billNo,
                     int loadedFlag)
{
    unauditDocument(moduleConnection(), kind, masterId, billNo, loadedFlag);
}

void deleteDraftDocument(const zq::schema::DocumentKind &kind, qint64 masterId)
{
    deleteDraftDocument(moduleConnection(), kind, masterId);
}

int auditDocument(zq::remote::RemoteConnection &cn, const zq::schema::DocumentKind &kind, qint64 masterId,
                  const QString &billNo, int loadedFlag, int auditLevels,
                  const QList<zq::wire::BatchStep> &checks)
{
    // Example with auditLevels 2: loaded 0 gives newFlag 1 and no posting; loaded 1 gives 2, which
    // equals levels, so posting steps are added; loaded 2 throws. A levels value of 0 or less
    // counts as one level.
    const int levels = qMax(1, auditLevels);
    if (loadedFlag >= levels)
        throw zq::wire::RemoteError(QStringLiteral("本单据已经审核"), zq::wire::ErrorCode::InvalidValue);
    const int newFlag = qMax(0, loadedFlag) + 1;
    QList<zq::wire::BatchStep> steps{levelStep(kind, masterId, billNo, loadedFlag, newFlag)};
    if (newFlag == levels)
        steps << postingSteps(kind, masterId, billNo);
    steps << checks;
    cn.applyBatch(steps);
    return newFlag;
}

void unauditDocument(zq::remote::RemoteConnection &cn, const zq::schema::DocumentKind &kind, qint64 masterId,
                     const QString &billNo, int loadedFlag)
{
    if (loadedFlag <= 0)
        throw zq::wire::RemoteError(QStringLiteral("本单据已经反审！"), zq::wire::ErrorCode::InvalidValue);
    // Always back to 0 in one step, whatever level was reached; the level step still has to match
    // the loaded level.
    QList<zq::wire::BatchStep> steps{levelStep(kind, masterId, billNo, loadedFlag, 0)};
    // Also after a partial audit: there are no rows then and nothing changes.
    if (kind.posts())
        steps << unpostingSteps(billNo);
    cn.applyBatch(steps);
}

void deleteDraftDocument(zq::remote::RemoteConnection &cn, const zq::schema::DocumentKind &kind,
                         qint64 masterId)
{
    // Lines and master go only while the stored master is a draft; a master still there
    // after the deletes was audited, which refuses the whole batch.
    const QString draft = QStringLiteral("coalesce(uFlag, 0) = 0");
    QList<zq::wire::BatchStep> steps;
    steps << statementStep(
        QStringLiteral("delete from %1 where ZBID = ? and not exists (select 1 from %2 M "
                       "where M.ID = ? and not (%3))")
            .arg(kind.lineTable, kind.masterTable, QStringLiteral("coalesce(M.uFlag, 0) = 0")),
        {masterId, masterId});
    steps << statementStep(QStringLiteral("delete from %1 where ID = ? and %2").arg(kind.masterTable, draft),
                           {masterId});
    // A master ID that never existed deletes nothing and finds nothing here, so the batch succeeds
    // silently.
    zq::wire::BatchStep audited;
    audited.guardText = QStringLiteral("select ID from %1 where ID = ?").arg(kind.masterTable);
    audited.params = {masterId};
    audited.guardMessage = QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据");
    audited.guardCode = zq::wire::ErrorCode::GuardRefused;
    steps << audited;
    cn.applyBatch(steps);
}

} // namespace zq::documents
