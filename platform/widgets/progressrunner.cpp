/*
 * Runs a long task on the GUI thread behind a modal progress dialog, keeping the window responsive
 * by processing events at each report. runWithProgress shows the dialog and gives the task a
 * ProgressReport closure that updates the label and bar. It turns the cancel button into calls to
 * the caller's cancel function. A local guard hides the dialog and drops the cancel connection
 * however the task ends. callWithProgress wraps a single RemoteConnection call in this, turning
 * the call's progress into reports and the button into connection.cancel.
 */
#include "platform/widgets/progressrunner.h"

#include "platform/remote/remoteconnection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <limits>

namespace zq::widgets
{

namespace
{

// Places the dialog in the middle of its parent's window (of the screen without a parent).
void centre(QProgressDialog &dialog, QWidget *parent)
{
    // adjustSize comes first so that rect() already has the final size when the centre offset is
    // taken.
    dialog.adjustSize();
    QRect area;
    if (parent)
        area = parent->window()->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // An invalid area, as when there is no parent and no screen, leaves the dialog wherever Qt
    // puts it.
    if (area.isValid())
        dialog.move(area.center() - dialog.rect().center());
}

// The bar takes ints: large totals are scaled to thousandths.
void show(QProgressDialog &dialog, qint64 done, qint64 total)
{
    // A total of zero or less shows the busy bar, and done is ignored.
    if (total <= 0) {
        dialog.setRange(0, 0); // busy: how far is not known
        return;
    }
    done = std::clamp<qint64>(done, 0, total);
    if (total <= std::numeric_limits<int>::max()) {
        dialog.setRange(0, int(total));
        dialog.setValue(int(done));
    } else {
        dialog.setRange(0, 1000);
        // Example: a total of 5,000,000,000 with 1,250,000,000 done gives 250 on a range of
        // 0..1000.
        dialog.setValue(int(done * 1000 / total));
    }
}

} // namespace

void runWithProgress(QWidget *parent, const QString &title,
                     const std::function<void(const ProgressReport &)> &task,
                     const std::function<void()> &cancel)
{
    QProgressDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("progressDialog"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(title);
    auto *cancelButton = new QPushButton(QStringLiteral("取消(&C)"), &dialog);
    cancelButton->setObjectName(QStringLiteral("btnCancel"));
    dialog.setCancelButton(cancelButton);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The dialog is opened and closed here, not by the values it is given.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // A minimum duration of zero shows the dialog at once instead of after QProgressDialog's
    // delay.
    dialog.setMinimumDuration(0);
    dialog.setMinimumWidth(360);
    // The bar stays busy until a report gives a real total.
    dialog.setRange(0, 0);
    bool cancelled = false;
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        // The flag makes the handler act only once. The label change and the disabled button show
        // the press, and cancel is called right away; later canceled signals are ignored.
        if (cancelled)
            return;
        cancelled = true;
        dialog.setLabelText(QStringLiteral("正在取消……"));
        cancelButton->setEnabled(false);
        if (cancel)
            cancel();
    });
    centre(dialog, parent);
    dialog.show();
    // One pass of events lets the dialog paint before the task starts blocking the thread.
    QCoreApplication::processEvents();

    const ProgressReport report = [&](qint64 done, qint64 total, const QString &text) {
        // After a press, every report calls cancel again, so a press made before the task could
        // react still reaches it. The label then stays at 正在取消…… even when the report carries
        // text.
        if (cancelled) {
            if (cancel)
                cancel();
        } else if (!text.isEmpty()) {
            dialog.setLabelText(text);
        }
        // The bar keeps moving after a cancel, so the user still sees progress while the task
        // winds down.
        show(dialog, done, total);
        QCoreApplication::processEvents();
    };
    // The guard's destructor runs when task returns or throws. That hides the dialog and drops the
    // cancel handler before the exception, if any, leaves this function.
    struct Close {
        QProgressDialog &dialog;
        ~Close()
        {
            // canceled() is also emitted by closing: it means nothing any more.
            QObject::disconnect(&dialog, &QProgressDialog::canceled, nullptr, nullptr);
            dialog.hide();
        }
    } close{dialog};
    task(report);
}

QVariant callWithProgress(QWidget *parent, const QString &title, remote::RemoteConnection &connection,
                          const QString &method, const QVariantList &args)
{
    QVariant result;
    runWithProgress(
        parent, title,
        [&](const ProgressReport &report) {
            // result is assigned only when call returns; if it throws, the exception passes out
            // through runWithProgress with the dialog already hidden.
            result = connection.call(method, args,
                                     [&](const wire::Progress &p) { report(p.done, p.total, p.text); });
        },
        [&] { connection.cancel(); });
    return result;
}

} // namespace zq::widgets
