#pragma once

#include "client/documents/frmcashdj.h"

namespace zq::documents
{

// "费用开支": money paid out for expense categories. Its total is the sum of the lines, set
// when the document is saved.
class TfrmFykz : public TfrmCashDj
{
    Q_OBJECT
public:
    explicit TfrmFykz(QWidget *parent = nullptr);
};

} // namespace zq::documents
