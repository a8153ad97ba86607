/*
 * Runs a user action and turns its outcome into an ActionResult. Done means no exception. A
 * dataset Abort returns Aborted with no message. Any other std::exception shows one error box
 * through messages() and returns Failed. errorText prefers the message() of dataset and remote
 * errors over what().
 */
#include "platform/widgets/actionrunner.h"

#include "platform/dataset/datasetevents.h"
#include "platform/widgets/messageservice.h"
#include "wire/types.h"

namespace zq::widgets
{

QString errorText(const std::exception &error)
{
    // DataSetError and RemoteError are checked before falling back to what(), so their own message
    // text reaches the box.
    if (const auto *e = dynamic_cast<const dataset::DataSetError *>(&error))
        return e->message();
    if (const auto *e = dynamic_cast<const wire::RemoteError *>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

ActionResult runAction(QWidget *parent, const std::function<void()> &action, const QString &title)
{
    // Exceptions not derived from std::exception, other than dataset::Abort, are not caught here.
    try {
        action();
        return ActionResult::Done;
    } catch (const dataset::Abort &) {
        return ActionResult::Aborted;
    } catch (const std::exception &e) {
        messages().error(errorText(e), title, parent);
        return ActionResult::Failed;
    }
}

} // namespace zq::widgets
