/*
 * Keeps a process-wide map from window class names to factories. Creating a window looks up its
 * class and runs the factory under a wait cursor. Showing a window runs it modally and frees it on
 * return, and only an unknown class gets the "not provided" message.
 */
#include "client/documents/documentwindowfactory.h"

#include "platform/widgets/cursorguard.h"
#include "platform/widgets/messageservice.h"

#include <QDialog>
#include <QHash>
#include <memory>

namespace zq::documents
{

namespace
{

QHash<QString, DocumentWindowFactory> &registry()
{
    // A function-local static, so the map exists on first use whatever order the registering code
    // runs in.
    static QHash<QString, DocumentWindowFactory> r;
    return r;
}

} // namespace

void RegisterDocumentWindow(const QString &windowClass, DocumentWindowFactory factory)
{
    registry().insert(windowClass, std::move(factory));
}

bool IsDocumentWindowRegistered(const QString &windowClass)
{
    return registry().contains(windowClass);
}

QDialog *CreateDocumentWindow(const DocumentWindowRequest &request)
{
    const auto it = registry().constFind(request.windowClass);
    if (it == registry().constEnd())
        return nullptr;
    zq::widgets::CursorGuard wait;
    return (*it)(request);
}

bool ShowDocumentWindow(const DocumentWindowRequest &request)
{
    std::unique_ptr<QDialog> window(CreateDocumentWindow(request));
    if (!window) {
        // A registered factory that returned null ends silently; only a class with no factory gets
        // the message.
        if (!IsDocumentWindowRegistered(request.windowClass))
            zq::widgets::messages().information(QStringLiteral("此功能尚未提供"), QStringLiteral("提示"),
                                                request.parent);
        return false;
    }
    window->setWindowModality(Qt::ApplicationModal);
    return window->exec() == QDialog::Accepted;
}

} // namespace zq::documents
