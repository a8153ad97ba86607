#include "client/data/data.h"
#include "client/session/startup/modulerules.h"

namespace
{
// Every data module of these tests carries the rules the program installs at start.
const bool g_rulesInstalled = (zq::session::TData::setRules(&zq::session::moduleRules()), true);
} // namespace
