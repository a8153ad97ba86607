/*
 * Keeps the most recently constructed TGlobal as the current one and clears it only when that
 * object is destroyed. SystemRights reaches the permission object through it and throws while none
 * exists.
 */
#include "client/data/global.h"

#include "platform/dataset/datasetevents.h"

namespace zq::session
{

namespace
{
TGlobal *g_current = nullptr;
}

TGlobal::TGlobal() : m_rights(std::make_unique<TSystemFunctionRight>())
{
    g_current = this;
    m_rights->LoadCompanySettings();
}

TGlobal::~TGlobal()
{
    if (g_current == this)
        g_current = nullptr;
}

TGlobal *TGlobal::instance()
{
    return g_current;
}

TSystemFunctionRight &SystemRights()
{
    if (!g_current)
        throw zq::dataset::DataSetError(QStringLiteral("权限对象尚未创建"));
    return g_current->rights();
}

} // namespace zq::session
