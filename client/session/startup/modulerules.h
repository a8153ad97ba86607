#pragma once

namespace zq::dataset
{
class DataSetRules;
}

namespace zq::session
{

// The rules of the data module's own datasets: the menu caption, the declared fields of the
// user and account-set lists, which lists fetch everything at once, the reconcile dialog of
// the company settings.
void registerSessionRules(zq::dataset::DataSetRules &rules);

// Every rule the data module attaches: its own and those registered by the libraries that own
// the master data, the document kinds and HR (built once, lives as long as the program).
const zq::dataset::DataSetRules &moduleRules();

} // namespace zq::session
