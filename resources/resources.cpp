#include "resources/resources.h"

#include <QtGlobal>

// The resource registration functions live in the global namespace.
static void initBundled()
{
    Q_INIT_RESOURCE(zq_icons);
    Q_INIT_RESOURCE(zq_manual);
}

namespace zq::resources
{

void init()
{
    static const bool done = [] {
        initBundled();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace zq::resources
