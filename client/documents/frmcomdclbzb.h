#pragma once

#include "client/documents/frmcomdczb.h"

namespace zq::documents
{

// A register with one footer row: "合计" under the first column and the sums of the amount
// columns (those whose field holds "JE") and of the further fields a register names.
class TfrmComDclbzb : public TfrmComDczb
{
public:
    QStringList FooterSumFields; // summed besides the amounts ("SL")

    void FormCreate() override;
};

} // namespace zq::documents
