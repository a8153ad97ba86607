#pragma once

#include "client/data/windowregistry.h"

namespace zq::session
{

// Registers the windows of the session module (TfrmStart as the about window, the calendar).
void registerSessionWindows();

// Registers the windows of every window library of the program (the session's own included).
void registerAllWindows();

} // namespace zq::session
