#pragma once

#include "schema/documentkinds.h"
#include "wire/types.h"

#include <QList>
#include <QString>

namespace zq::documents
{

// The ledger writes of a document as batch steps, built from the kind's posting columns. The
// document is identified by its master ID (for the lines) and its number (for the ledger rows,
// which all carry it). Every value travels as a parameter.

// Writes one ledger row per line (two for a transfer; a stock count skips lines that post
// nothing) and adds the posted quantities to the stock table HPKC, creating missing rows.
QList<zq::wire::BatchStep> postingSteps(const zq::schema::DocumentKind &kind, qint64 masterId,
                                        const QString &billNo);
// Takes the document's ledger rows off the stock table and removes them.
QList<zq::wire::BatchStep> unpostingSteps(const QString &billNo);

// A statement step through the general-purpose provider.
zq::wire::BatchStep statementStep(const QString &text, const QVariantList &params);

// The insert-from-select statement of one direction of a kind (Flag +1 for the receiving
// side of a transfer, -1 for its issuing side; other kinds have only the first); with its
// parameters for one document.
zq::wire::BatchStep ledgerInsertStep(const zq::schema::DocumentKind &kind, qint64 masterId,
                                     const QString &billNo, bool issuingSide = false);

} // namespace zq::documents
