/*
 * A function-local static holds the session; reset assigns a default-constructed value, restoring
 * every field's initializer.
 */
#include "client/data/sessioninfo.h"

namespace zq::session
{

bool SessionInfo::isAdministrator() const
{
    return userCode.compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0;
}

SessionInfo &SessionInfo::instance()
{
    static SessionInfo info;
    return info;
}

void SessionInfo::reset()
{
    instance() = SessionInfo();
}

} // namespace zq::session
