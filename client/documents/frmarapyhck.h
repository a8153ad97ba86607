#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::documents
{

// "银行存款/取款单总表": the money moved between two of the company's cash or bank accounts,
// one row per record (no number, no lines, no audit), edited in TfrmYhckqkEdit and deleted
// from the list.
class TfrmArapYhck : public zq::masterdata::TfrmComJbzl
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
