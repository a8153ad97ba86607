#pragma once

#include <Qt>

namespace zq::widgets
{

// Hourglass cursor for the lifetime of the guard. Nestable: each guard pushes an override
// cursor and pops exactly its own, also when an exception leaves the scope.
class CursorGuard
{
public:
    explicit CursorGuard(Qt::CursorShape shape = Qt::WaitCursor);
    ~CursorGuard();
    CursorGuard(const CursorGuard &) = delete;
    CursorGuard &operator=(const CursorGuard &) = delete;
    void release();     // restore early
    static int depth(); // guards alive now

private:
    bool m_active = true;
};

} // namespace zq::widgets
