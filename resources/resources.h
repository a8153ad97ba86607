#pragma once

namespace zq::resources
{

// Registers the bundled icons (":/icons/<name>.svg") and manual pages (":/manual/...").
// Static libraries drop resources nobody refers to; calling this once keeps them in the
// program. Safe to call again.
void init();

} // namespace zq::resources
