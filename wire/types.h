#pragma once

#include "schema/fieldtype.h"
#include "wire/remoteerror.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>

namespace zq::wire
{

// Field description sent with the first packet of an open.
struct FieldDesc {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                       // text width, 0 otherwise
    UpdateRole role = UpdateRole::Data; // Data for providers without declared fields
    bool lazy = false;                  // memo/binary: values fetched on request (fetchBlob)
};

// Values in rows: QVariant() for NULL; Text/Memo -> QString; Integer/SmallInt/AutoInc -> qint64;
// Float -> double; Currency -> double rounded to 4 places; Date -> QDate; DateTime -> QDateTime;
// Boolean -> bool; Binary -> QByteArray. A lazy column carries QVariant() in rows until fetched.
using Row = QVariantList;

struct DataPacket {
    QList<FieldDesc> fields; // filled on open; empty on fetch
    QList<Row> rows;
    bool eof = true; // no more rows after these
};

// One changed row of a change set. Values are keyed by field name.
struct RowChange {
    enum class Kind { Insert, Modify, Delete };
    Kind kind = Kind::Modify;
    QVariantMap oldValues; // Modify/Delete: the original values of all fields as read
    QVariantMap newValues; // Insert: every field; Modify: only the changed fields
};
using ChangeSet = QList<RowChange>;

struct RowError {
    int index = -1;      // position in the change set
    QString message;     // e.g. the engine's message, or that the row was changed by another user
    QVariantMap current; // the row as it now stands on the server (empty if deleted)
    ErrorCode code = ErrorCode::Failed; // e.g. conflict, duplicate, too-long
};
struct ApplyResult {
    int errorCount = 0;
    QList<RowError> errors;
};

// One step of an atomic batch: either a change set for a provider or a statement.
struct BatchStep {
    QString provider;
    ChangeSet changes;   // used when commandText is empty
    QString commandText; // a statement to execute (Jet-flavoured)
    QVariantList params; // of the statement or the guard
    // A guard step (guardText not empty): a query that must return no rows when the batch
    // commits, else the whole batch is refused with guardMessage and guardCode.
    QString guardText;
    QString guardMessage;
    ErrorCode guardCode = ErrorCode::GuardRefused;
    // A statement step that must change exactly this many rows (-1: any number). Otherwise the
    // whole batch is refused with guardMessage and guardCode, the default GuardRefused being
    // sent as Conflict: a row that is no longer as the client loaded it (an update conditional
    // on a loaded audit level that finds no row) is another user's change.
    int expectRows = -1;
};

// A statement step: the text and its parameters, run through a provider; no guard, any count.
inline BatchStep statementStep(const QString &provider, const QString &commandText,
                               const QVariantList &params = {})
{
    BatchStep step;
    step.provider = provider;
    step.commandText = commandText;
    step.params = params;
    return step;
}

} // namespace zq::wire
