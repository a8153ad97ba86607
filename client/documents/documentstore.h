#pragma once

#include "schema/documentkinds.h"
#include "wire/types.h"

#include <QList>
#include <QString>

namespace zq::dataset
{
class ClientDataSet;
}
namespace zq::remote
{
class RemoteConnection;
}

namespace zq::documents
{

// The writes of a document that must stand or fall together, each as one server batch.
// Every function throws zq::wire::RemoteError (a refusal: its code says why) and then has
// changed nothing, neither on the server nor in the datasets it was given.

// Saves a document whole: the change logs of its lines and of its master in one batch. On
// success both change logs are merged (the rows count as stored); on failure every edit stays
// pending so the user can correct it and save again. `checks` run after the writes, in the
// same batch: guard steps that look at the stored result (what a settlement leaves open, a
// transfer's two warehouses) and refuse the whole save.
void saveDocument(zq::dataset::ClientDataSet &master, zq::dataset::ClientDataSet &lines,
                  const QList<zq::wire::BatchStep> &checks = {});

// One audit step of a stored document: its uFlag goes from loadedFlag (what the window shows)
// to loadedFlag + 1, and when that reaches auditLevels and the kind posts, its ledger rows are
// written and the stock table follows, all in one batch. A document no longer at loadedFlag
// (another user, a double click, a stale window) is refused with ErrorCode::Conflict and
// nothing changes. Returns the new uFlag. `checks` (guard steps) run in the same batch after
// the level and posting steps.
int auditDocument(const zq::schema::DocumentKind &kind, qint64 masterId, const QString &billNo,
                  int loadedFlag, int auditLevels, const QList<zq::wire::BatchStep> &checks = {});

// Un-audit: uFlag from loadedFlag back to 0 and, for a posting kind, its ledger rows removed
// and the stock table following, in one batch; refused with ErrorCode::Conflict like audit.
void unauditDocument(const zq::schema::DocumentKind &kind, qint64 masterId, const QString &billNo,
                     int loadedFlag);

// Deletes a draft: lines and master in one batch; refused (ErrorCode::GuardRefused, message
// "本单据已经审核,不能删除。请反审后再删除单据") when the stored document is audited at commit.
void deleteDraftDocument(const zq::schema::DocumentKind &kind, qint64 masterId);

// The same over a given connection (the functions above use the data module's): for work
// that holds several sessions at once, such as load runs.
int auditDocument(zq::remote::RemoteConnection &cn, const zq::schema::DocumentKind &kind, qint64 masterId,
                  const QString &billNo, int loadedFlag, int auditLevels,
                  const QList<zq::wire::BatchStep> &checks = {});
void unauditDocument(zq::remote::RemoteConnection &cn, const zq::schema::DocumentKind &kind, qint64 masterId,
                     const QString &billNo, int loadedFlag);
void deleteDraftDocument(zq::remote::RemoteConnection &cn, const zq::schema::DocumentKind &kind,
                         qint64 masterId);

} // namespace zq::documents
