/*
 * Pushes an application-wide override cursor for the lifetime of a guard and pops it once, on
 * release() or destruction, whichever comes first. A file-wide counter tracks how many guards have
 * pushed and not yet popped.
 */
#include "platform/widgets/cursorguard.h"

#include <QCursor>
#include <QGuiApplication>

namespace zq::widgets
{

namespace
{
int g_depth = 0;
}

CursorGuard::CursorGuard(Qt::CursorShape shape)
{
    QGuiApplication::setOverrideCursor(QCursor(shape));
    ++g_depth;
}

CursorGuard::~CursorGuard()
{
    release();
}

void CursorGuard::release()
{
    // A second release, or the destructor after an early release, does nothing, so the cursor is
    // popped exactly once.
    if (!m_active)
        return;
    m_active = false;
    --g_depth;
    QGuiApplication::restoreOverrideCursor();
}

int CursorGuard::depth()
{
    // Counts guards that pushed a cursor and have not released it; an early release() lowers it
    // even though the object lives on.
    return g_depth;
}

} // namespace zq::widgets
