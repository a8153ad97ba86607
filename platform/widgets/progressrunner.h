#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace zq::remote
{
class RemoteConnection;
}

namespace zq::widgets
{

// What a long task is handed to tell how far it is: done of total (total 0 when not known),
// with a text for the dialog (empty keeps the last one).
using ProgressReport = std::function<void(qint64 done, qint64 total, const QString &text)>;

// Runs task on the GUI thread behind a modal progress dialog titled title, centred over
// parent's window, with a 取消 button. Each report moves the bar and lets events run, so the
// window repaints and the button works; the button (or Escape, or closing the dialog) calls
// cancel, which should make task end soon (e.g. RemoteConnection::cancel), and calls it again
// with every report after that, so that a press before the task got going still reaches it
// (cancel must bear being called more than once). The dialog is gone when this returns;
// whatever task throws passes on after it has closed.
void runWithProgress(QWidget *parent, const QString &title,
                     const std::function<void(const ProgressReport &)> &task,
                     const std::function<void()> &cancel);

// One long named call on connection behind that dialog, with the server's reports: returns
// the call's result; throws RemoteError (the cancelled refusal when the button ended it).
QVariant callWithProgress(QWidget *parent, const QString &title, remote::RemoteConnection &connection,
                          const QString &method, const QVariantList &args = {});

} // namespace zq::widgets
