#pragma once

#include "client/documents/frmcomdcrq.h"

namespace zq::documents
{

// A register that opens its document window on the shared master dataset: "增加(&A)" in mode
// "A" (a new document at once), "打开(&M)" in "M" on the current row, "查看(&V)" in "V". The
// window goes through the document window factory; the register shows what it saved at once
// since both work on one dataset.
class TfrmComDczb : public TfrmComDcrq
{
public:
    TfrmComDczb();

    // The document window class; empty: the kind's.
    QString WindowClass;
    // The kind handed to the window (several-kind windows: "ll", "KCPD"); may be empty.
    QString FKind;

    void FormCreate() override;
    void SetButton() override;
    void LoadEditForm(const QString &mode) override;
    // "查看(&V)".
    void aViewExecute();
    // What Enter does in the grid: "打开" while it is enabled, else "查看".
    QString enterAction() const;
};

} // namespace zq::documents
