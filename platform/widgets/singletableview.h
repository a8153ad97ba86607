#pragma once

#include "platform/widgets/datagrid.h"

#include <QDialog>
#include <QList>

namespace zq::widgets
{

class SingleTablePart;

// The thin view of a single-table window: a button row (新增, 保存, 取消, 退出) over a grid with
// the concrete window's column layout. Every button runs its part's operation through
// runAction; the view holds no rule of its own. The part outlives the view.
class SingleTableView : public QDialog
{
    Q_OBJECT
public:
    SingleTableView(SingleTablePart &part, const QList<GridColumn> &columns, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    SingleTablePart &m_part;
    DataGrid *m_grid;
    bool m_opened = false;
};

} // namespace zq::widgets
