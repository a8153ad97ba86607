#pragma once

#include "client/data/data.h"
#include "client/documents/documentrules.h"
#include "platform/dataset/datasetrules.h"

// The document rules (line amounts, state texts) attached to the shared datasets as the program
// attaches them, for the life of the object (a fixture member created before the login).
class DocumentRulesInstalled
{
public:
    DocumentRulesInstalled() { zq::session::TData::setRules(&rules()); }
    ~DocumentRulesInstalled() { zq::session::TData::setRules(nullptr); }
    DocumentRulesInstalled(const DocumentRulesInstalled &) = delete;
    DocumentRulesInstalled &operator=(const DocumentRulesInstalled &) = delete;

    static const zq::dataset::DataSetRules &rules()
    {
        static const zq::dataset::DataSetRules r = [] {
            zq::dataset::DataSetRules built;
            zq::documents::registerDocumentRules(built);
            return built;
        }();
        return r;
    }
};
