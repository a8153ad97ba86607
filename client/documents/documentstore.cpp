#include "client/documents/documentstore.h"

#include "platform/dataset/clientdataset.h"
#include "platform/remote/remoteconnection.h"
#include "wire/remoteerror.h"

namespace zq::documents
{

void saveDocument(zq::dataset::ClientDataSet &master, zq::dataset::ClientDataSet &lines)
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
    zq::remote::RemoteConnection *cn = master.connection() ? master.connection() : lines.connection();
    if (!cn)
        throw zq::wire::RemoteError(QStringLiteral("单据没有连接到服务器"),
                                    zq::wire::ErrorCode::Disconnected);
    cn->applyBatch(steps);
    lines.mergeChangeLog();
    master.mergeChangeLog();
}

} // namespace zq::documents
