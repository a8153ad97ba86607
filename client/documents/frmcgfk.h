#pragma once

#include "client/documents/frmarapdj.h"

namespace zq::documents
{

// "采购付款单": money paid to a supplier, settling the supplier's audited purchase receipts
// and returns chosen with "选择单据".
class TfrmCgfk : public TfrmArapDj
{
    Q_OBJECT
public:
    explicit TfrmCgfk(QWidget *parent = nullptr);

    // "付款" is offered only when the window opens on a document the user may audit.
    void FormShow() override;
};

} // namespace zq::documents
