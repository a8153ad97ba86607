#pragma once

#include "client/masterdata/frmcomedit.h"

class QWidget;

namespace zq::widgets
{
class DbControl;
}

namespace zq::masterdata
{

// A data-aware editor: the widget and its binding side (the same object).
struct Editor {
    QWidget *widget = nullptr;
    zq::widgets::DbControl *control = nullptr;
};

// The editor of the kinds that need no wiring by the window (combo with the field's items, date,
// check box with its text, memo of the given height, spin box, radio group); an empty Editor for
// the kinds whose signals the window connects itself (line, button and lookup edits).
Editor createPlainEditor(const EditField &field, QWidget *parent, int memoHeight);

} // namespace zq::masterdata
