#pragma once

#include "client/documents/frmcashdj.h"

namespace zq::documents
{

// "其它收入": money received for income categories. The total follows the lines while they
// are edited.
class TfrmQtsr : public TfrmCashDj
{
    Q_OBJECT
public:
    explicit TfrmQtsr(QWidget *parent = nullptr);
    void TotalField(const QString &kind, const QString &field) override;
};

} // namespace zq::documents
