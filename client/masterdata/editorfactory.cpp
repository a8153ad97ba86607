/*
 * Creates data-aware editors for the field kinds that need no signal wiring by the window. Each
 * created widget is also its own DbControl binding, and it is owned by the given parent.
 */
#include "client/masterdata/editorfactory.h"

#include "platform/widgets/dbcheckbox.h"
#include "platform/widgets/dbcombobox.h"
#include "platform/widgets/dbdateedit.h"
#include "platform/widgets/dbmemo.h"
#include "platform/widgets/dbradiogroup.h"
#include "platform/widgets/dbspinbox.h"

namespace zq::masterdata
{

namespace
{

// W must derive from both QWidget and DbControl; both pointers then refer to the same object.
template <class W> Editor editor(W *w)
{
    return {w, w};
}

} // namespace

Editor createPlainEditor(const EditField &field, QWidget *parent, int memoHeight)
{
    using namespace zq::widgets;
    switch (field.kind) {
    case EditorKind::Combo: {
        auto *e = new DbComboBox(parent);
        e->setItems(field.items);
        return editor(e);
    }
    case EditorKind::Date:
        return editor(new DbDateEdit(parent));
    case EditorKind::Check:
        return editor(new DbCheckBox(field.checkText, parent));
    case EditorKind::Memo: {
        auto *e = new DbMemo(parent);
        e->setFixedHeight(memoHeight);
        return editor(e);
    }
    case EditorKind::Spin:
        return editor(new DbSpinBox(parent));
    case EditorKind::Radio:
        return editor(new DbRadioGroup(parent));
    // These kinds fall through to an empty Editor, whose widget is null, so the caller has to
    // check for that and build these editors itself.
    case EditorKind::Line:
    case EditorKind::Button:
    case EditorKind::Lookup:
        break;
    }
    return {};
}

} // namespace zq::masterdata
