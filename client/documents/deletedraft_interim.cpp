// Interim: the delete of a draft document (master and lines in one batch, refused at commit
// when the document is audited) until documentstore.cpp carries it with the audit batches;
// then this file goes.
#include "client/data/data.h"
#include "client/documents/documentstore.h"
#include "platform/remote/remoteconnection.h"
#include "wire/remoteerror.h"

namespace zq::documents
{
void deleteDraftDocument(const zq::schema::DocumentKind &kind, qint64 masterId)
{
    QList<zq::wire::BatchStep> steps;
    zq::wire::BatchStep guard;
    guard.provider = QStringLiteral("pTmp");
    guard.guardText = QStringLiteral("select ID from %1 where ID = ? and uFlag > 0").arg(kind.masterTable);
    guard.params = {masterId};
    guard.guardMessage = QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据");
    steps << guard;
    zq::wire::BatchStep lines;
    lines.provider = QStringLiteral("pTmp");
    lines.commandText = QStringLiteral("delete from %1 where ZBID = ?").arg(kind.lineTable);
    lines.params = {masterId};
    zq::wire::BatchStep master = lines;
    master.commandText = QStringLiteral("delete from %1 where ID = ?").arg(kind.masterTable);
    steps << lines << master;
    zq::session::TData::instance()->cn().applyBatch(steps);
}
} // namespace zq::documents
