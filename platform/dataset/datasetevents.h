#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <stdexcept>

namespace zq::dataset
{

class ClientDataSet;
class Record;

// The "silent abort": thrown by an event handler (or any rule) to abandon the current action
// without a message. The dataset restores the state it had before the action and lets the
// exception travel on to the caller, so the caller's action ends too; action entry points
// (buttons, menu commands, grid and edit controls) catch it and do nothing more.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "operation aborted"; }
};
[[noreturn]] inline void abortSilently()
{
    throw Abort();
}

// Runs an action; returns false when it was silently aborted. Other exceptions pass through.
inline bool runAbortable(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const Abort &) {
        return false;
    }
}

// A refused dataset operation (wrong state, missing required value, bad conversion, field not
// found). The message is meant for the user.
class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

enum class UpdateKind { Insert, Modify, Delete };

// What to do with one row the server refused during applyUpdates.
enum class ReconcileAction {
    Skip,    // keep the change in the change log, go on with the next error
    Abort,   // keep this and all remaining failed changes in the log, stop reconciling
    Merge,   // take the server's current values as the row's originals, keep the local changes
    Correct, // replace the local values by ReconcileError::newValues (edited by the handler), keep logged
    Cancel,  // undo the local change of this row (back to its original values)
    Refresh, // undo the local change and show the server's current row (removed if gone)
};

// One refused row, handed to onReconcileError.
struct ReconcileError {
    UpdateKind kind = UpdateKind::Modify;
    QString message;           // the server's reason
    QVariantMap oldValues;     // the row as it was read (Modify/Delete)
    QVariantMap newValues;     // the row as changed locally (all fields); edit it for Correct
    QVariantMap currentValues; // the row as it now stands on the server (empty: deleted there)
    QStringList changedFields; // fields the local change altered
};

// Every event handler of a dataset in one copyable struct: a window saves the struct, installs
// its own handlers and puts the saved struct back when it closes.
// Handlers may throw Abort to abandon the action (before* events leave the state unchanged).
struct DataSetEvents {
    using Handler = std::function<void(ClientDataSet &)>;

    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, onNewRecord;
    Handler beforeEdit, afterEdit;
    Handler beforePost, afterPost;
    Handler beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete;
    Handler beforeScroll, afterScroll;
    Handler beforeRefresh, afterRefresh;
    // Runs with the dataset in CalcFields state for each record whose calculated fields must be
    // (re)computed; it sets calculated fields only.
    Handler onCalcFields;
    Handler beforeApplyUpdates, afterApplyUpdates;
    // Called once per refused row; without a handler the change stays in the log (Skip).
    std::function<ReconcileAction(ClientDataSet &, ReconcileError &)> onReconcileError;
    // Record filter used while the dataset is filtered (setFiltered(true)); true keeps the row.
    std::function<bool(const Record &)> onFilterRecord;
};

} // namespace zq::dataset
