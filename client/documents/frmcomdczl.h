#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::schema
{
struct DocumentKind;
}

namespace zq::documents
{

// The first link of the register chain: a list of the masters of one document kind whose
// delete removes the whole draft document (master and lines in one batch). An audited
// document is refused before the question and, should another user audit it meanwhile, at
// the moment of the delete.
class TfrmComDczl : public zq::masterdata::TfrmComJbzl
{
public:
    TfrmComDczl();

    // The register's document kind (tables, providers, window); set by the concrete register.
    const zq::schema::DocumentKind *Kind = nullptr;

    void FormCreate() override;
    void aDelExecute() override;
};

} // namespace zq::documents
