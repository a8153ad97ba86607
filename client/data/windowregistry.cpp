/*
 * Keeps a name-to-factory map of window classes and opens a registered window modally by name. The
 * map is created on first use; registering a name again replaces its factory.
 */
#include "client/data/windowregistry.h"

#include "platform/widgets/cursorguard.h"
#include "platform/widgets/messageservice.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <memory>

namespace zq::session
{

namespace
{

QHash<QString, WindowFactory> &registry()
{
    static QHash<QString, WindowFactory> r;
    return r;
}

} // namespace

void RegisterWindowClass(const QString &className, WindowFactory factory)
{
    registry().insert(className, std::move(factory));
}

void UnregisterWindowClass(const QString &className)
{
    registry().remove(className);
}

bool IsWindowClassRegistered(const QString &className)
{
    return registry().contains(className);
}

bool ShowModalByClass(const QString &className, const QString &mode, const QString &menuName, QWidget *parent)
{
    const auto it = registry().constFind(className);
    if (it == registry().constEnd()) {
        zq::widgets::messages().information(QStringLiteral("此功能尚未提供"), QStringLiteral("提示"), parent);
        return false;
    }
    // The unique_ptr deletes the window after exec, even if exec throws. The wait cursor covers
    // only creation; a null window gives false.
    std::unique_ptr<QDialog> window;
    {
        zq::widgets::CursorGuard wait;
        window.reset((*it)(WindowRequest{className, mode, menuName, parent}));
    }
    if (!window)
        return false;
    window->setWindowModality(Qt::ApplicationModal);
    return window->exec() == QDialog::Accepted;
}

} // namespace zq::session
