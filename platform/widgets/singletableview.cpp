/*
 * Builds the dialog for a SingleTablePart: caption and object name come from its settings, a grid
 * is bound to its dataset, and four buttons forward to the part's operations or close the dialog.
 */
#include "platform/widgets/singletableview.h"

#include "platform/widgets/actionrunner.h"
#include "platform/widgets/layouthelpers.h"
#include "platform/widgets/singletablepart.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zq::widgets
{

SingleTableView::SingleTableView(SingleTablePart &part, const QList<GridColumn> &columns, QWidget *parent)
    : QDialog(parent), m_part(part), m_grid(new DataGrid(this))
{
    setWindowTitle(part.settings().caption);
    setObjectName(part.settings().objectName);
    m_grid->setObjectName(QStringLiteral("grid"));
    // The grid shows the part's own dataset, so rows the part appends, saves or cancels appear in
    // it.
    m_grid->setDataSet(&part.dataSet());
    m_grid->setColumns(columns);

    QWidget *buttons = new QWidget(this);
    buttons->setLayout(buttonRow({
        actionButton(buttons, QStringLiteral("btnAppend"), QStringLiteral("新增"),
                     [this] { m_part.append(); }),
        actionButton(buttons, QStringLiteral("btnSave"), QStringLiteral("保存"), [this] { m_part.save(); }),
        actionButton(buttons, QStringLiteral("btnCancel"), QStringLiteral("取消"),
                     [this] { m_part.cancel(); }),
        actionButton(buttons, QStringLiteral("btnExit"), QStringLiteral("退出"), [this] { reject(); }),
    }));
    // Buttons go above the grid, in the order they are listed.
    columnLayout(this, {buttons, m_grid});
}

void SingleTableView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dataset is opened on the first show only. m_opened keeps a later show, after a hide,
    // from opening again; the open goes through runAction.
    if (!m_opened) {
        m_opened = true;
        runAction(
            this, [this] { m_part.open(); }, windowTitle());
    }
}

} // namespace zq::widgets
