#pragma once

#include "client/data/systemfunctionright.h"

#include <memory>

namespace zq::session
{

// The session's global objects: created with the main window, freed with it.
class TGlobal
{
public:
    TGlobal();
    ~TGlobal();

    TSystemFunctionRight &rights() { return *m_rights; }

    // The object of the running session; nullptr before the main window exists.
    static TGlobal *instance();

private:
    std::unique_ptr<TSystemFunctionRight> m_rights;
};

// Shorthand: the session's permission object (TGlobal must exist).
TSystemFunctionRight &SystemRights();

} // namespace zq::session
