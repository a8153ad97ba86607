/*
 * Gives each configured detail page of a tab widget a read-only grid over its own read-only
 * ClientDataSet. The constructor builds all datasets and grids and places each grid on its page.
 * Turning to a page that has a grid calls open for it through runAction, which reopens the dataset
 * with the key that the key callback returns for that grid's keyField.
 */
#include "platform/widgets/detailpagegrids.h"

#include "platform/widgets/actionrunner.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"

#include <QGridLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zq::widgets
{

using dataset::ClientDataSet;

DetailPageGrids::DetailPageGrids(QTabWidget *pages, remote::RemoteConnection *connection,
                                 QList<DetailPageGrid> grids, std::function<QVariant(const QString &)> key)
    : QObject(pages), m_pages(pages), m_settings(std::move(grids)), m_key(std::move(key))
{
    for (int i = 0; i < m_settings.size(); ++i) {
        const DetailPageGrid &s = m_settings.at(i);
        auto ds = std::make_unique<ClientDataSet>();
        // The object name is the provider without its first character: "pRs_PX" becomes "Rs_PX".
        ds->setObjectName(s.provider.mid(1));
        ds->setConnection(connection);
        ds->setProviderName(s.provider);
        ds->setReadOnly(true);
        QWidget *page = pages->widget(s.page);
        auto *grid = new DataGrid(page);
        grid->setObjectName(QStringLiteral("GridDetail%1").arg(s.page));
        grid->setReadOnly(true);
        grid->setRowSelect(true);
        grid->setDataSet(ds.get());
        if (!s.columns.isEmpty())
            grid->setColumns(s.columns);
        // On a grid layout the grid spans every column of row 0, and only row 0 stretches. Other
        // layouts are cast to a box layout; a page with no layout gets a new vertical box.
        if (auto *form = qobject_cast<QGridLayout *>(page ? page->layout() : nullptr)) {
            // Above whatever fields the page has, taking its free height.
            form->addWidget(grid, 0, 0, 1, form->columnCount() > 0 ? form->columnCount() : 1);
            for (int row = 0; row < form->rowCount(); ++row)
                form->setRowStretch(row, row == 0 ? 1 : 0);
        } else if (page) {
            auto *box = page->layout() ? static_cast<QBoxLayout *>(page->layout()) : new QVBoxLayout(page);
            box->addWidget(grid, 1);
        }
        const QString hint = s.doubleClickHint;
        // The hint is captured by value, so each grid shows its own text. An empty hint shows
        // nothing.
        connect(grid, &QAbstractItemView::doubleClicked, this, [grid, hint] {
            if (!hint.isEmpty())
                messages().information(hint, {}, grid->window());
        });
        m_dataSets.push_back(std::move(ds));
        m_grids.push_back(grid);
    }
    // Pages with no grid are ignored.
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        const int i = indexOfPage(page);
        if (i >= 0)
            runAction(m_pages->window(), [this, i] { open(i); });
    });
}

DetailPageGrids::~DetailPageGrids() = default;

int DetailPageGrids::indexOfPage(int page) const
{
    for (int i = 0; i < m_settings.size(); ++i)
        if (m_settings.at(i).page == page)
            return i;
    return -1;
}

void DetailPageGrids::open(int i)
{
    if (i < 0 || i >= count())
        return;
    ClientDataSet &ds = dataSet(i);
    // The dataset is closed first so the new command text and key parameter take effect on open.
    if (ds.isActive())
        ds.close();
    ds.setCommandText(m_settings.at(i).commandText);
    // Without a key callback the single parameter is null.
    ds.setParams({m_key ? m_key(m_settings.at(i).keyField) : QVariant()});
    ds.open();
}

void DetailPageGrids::closeAll()
{
    for (auto &ds : m_dataSets)
        if (ds->isActive())
            ds->close();
}

} // namespace zq::widgets
