#pragma once

#include "client/masterdata/frmcomedit.h"

#include <QPointer>

namespace zq::widgets
{
class DataGrid;
}

namespace zq::masterdata
{

// The grid column layout editor: the rows of TableColumns for one grid (title caption, width,
// shown). A grid's owner applies the stored layout with applyTableColumns the next time it is
// shown. The caller sets the caption text, the table name and the grid.
class TfrmTableColumnsEdit : public TfrmComEdit
{
public:
    TfrmTableColumnsEdit();

    QString FTableName;                    // the key the layout is stored under
    QPointer<zq::widgets::DataGrid> FGrid; // the grid whose columns are laid out

    void FormShow() override;
    void btnOk_NewClick() override;
    void FormClose() override;
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void CreateControls(ComEditView &view) override;
    // "恢复": back to the grid's own layout.
    void btnRestoreClick();

    zq::widgets::DataGrid *layoutGrid() const { return m_gridPX; }

private:
    QPointer<zq::widgets::DataGrid> m_gridPX;
};

} // namespace zq::masterdata
