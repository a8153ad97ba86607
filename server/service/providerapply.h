#pragma once

#include "server/service/providerdataset.h"
#include "server/storage/connection.h"
#include "wire/types.h"

#include <functional>

namespace zq::service
{

// The message of a change-set row whose WHERE matched nothing.
QString rowChangedMessage();

// Applies a change set to the dataset's update target (the first table after FROM in its
// current text) with one generated statement per row, parameters only. Runs inside the
// caller's transaction, each row in a savepoint of its own, so a failing row leaves no trace
// while the others apply. Stops once more than maxErrors rows failed (maxErrors < 0: never).
// guard runs before every statement (the statement guard and log); it may throw.
wire::ApplyResult applyChangeSet(storage::Connection &db, const ProviderDataset &ds,
                                 const wire::ChangeSet &changes, int maxErrors,
                                 const std::function<void(const QString &)> &guard);

// Throws RemoteError when any row sets uPassword.
void refusePasswordChanges(const wire::ChangeSet &changes);

// Appends one WHERE condition: "expr IS NULL" for a null value, else a typed comparison
// (currency to four places, dates and date-times by value) with the value as a parameter.
void addCondition(QStringList &where, QVariantList &params, const QString &quotedExpr, FieldType type,
                  const QVariant &value);

} // namespace zq::service
