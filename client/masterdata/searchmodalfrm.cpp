/*
 * Builds a modal dialog around a TstDBTree that is fed by a dataset the dialog owns. setSettings
 * configures that dataset and the tree's fields, closing the dataset first if it is open. The
 * first showEvent opens the dataset through runAction. Before either accept path, choose copies
 * the selected node's key and text into FChosenKey and FChosenText. done closes the dataset each
 * time the dialog ends, whether with OK or cancel.
 */
#include "client/masterdata/searchmodalfrm.h"

#include "client/data/data.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/layouthelpers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::masterdata
{

using zq::widgets::TTreeOption;

TSearchModalFrm::TSearchModalFrm(QWidget *parent)
    : QDialog(parent), m_dataSet(std::make_unique<zq::dataset::ClientDataSet>()),
      m_tree(new zq::widgets::TstDBTree(this))
{
    setObjectName(QStringLiteral("TSearchModalFrm"));
    setWindowTitle(QStringLiteral("查找模板"));
    m_tree->setObjectName(QStringLiteral("stDBTree1"));
    m_tree->setOptions(TTreeOption::RootNode);
    // A double-click on empty space gives a null item and does nothing. If no node is selected,
    // choose fails and the dialog stays open.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && choose())
            accept();
    });

    QWidget *buttons = new QWidget(this);
    QPushButton *select = zq::widgets::actionButton(buttons, QStringLiteral("btnSelectExit"),
                                                    QStringLiteral("选中退出"), [this] {
                                                        if (choose())
                                                            accept();
                                                    });
    select->setDefault(true);
    QPushButton *cancel = zq::widgets::actionButton(buttons, QStringLiteral("btnCancel"),
                                                    QStringLiteral("取消(&C)"), [this] { reject(); });
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(select);
    row->addWidget(cancel);
    zq::widgets::columnLayout(this, {m_tree, buttons});
    resize(320, 440);
}

TSearchModalFrm::~TSearchModalFrm()
{
    // The tree is a child widget and is deleted after m_dataSet's unique_ptr has destroyed the
    // dataset. Detaching it here keeps the tree from holding a dangling dataset.
    m_tree->setDataSet(nullptr);
}

void TSearchModalFrm::setSettings(const SearchModalSettings &settings)
{
    m_settings = settings;
    setWindowTitle(settings.caption);
    zq::dataset::ClientDataSet &ds = *m_dataSet;
    if (ds.isActive())
        ds.close();
    // The object name is the provider without its first character; for example "pBm" gives "Bm".
    ds.setObjectName(settings.provider.mid(1));
    // Without a session instance the connection is left unset.
    if (zq::session::TData *data = zq::session::TData::instance())
        ds.setConnection(&data->cn());
    ds.setProviderName(settings.provider);
    ds.setCommandText(settings.commandText);
    ds.setPacketRecords(-1);
    ds.setReadOnly(true);
    m_tree->setDataInfo(settings.tree);
}

void TSearchModalFrm::openTree()
{
    // m_opened is set before open, so a later showEvent does not call openTree again, even if this
    // open throws.
    m_opened = true;
    m_tree->setDataSet(m_dataSet.get());
    if (!m_dataSet->isActive())
        m_dataSet->open();
    m_tree->expandAll();
    m_tree->setFocus();
    m_tree->selectRoot();
}

bool TSearchModalFrm::choose()
{
    QTreeWidgetItem *node = m_tree->selectedNode();
    if (!node)
        return false;
    FChosenKey = m_tree->selectedKey();
    FChosenText = m_tree->selectedText();
    return true;
}

void TSearchModalFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The tree is opened on the first show rather than in setSettings, so the query runs only once
    // the picker is displayed.
    if (!m_opened)
        zq::widgets::runAction(
            this, [this] { openTree(); }, windowTitle());
}

void TSearchModalFrm::done(int result)
{
    // Closing on every result releases the rows. The chosen key and text were already copied by
    // choose, so they stay readable afterwards.
    if (m_dataSet->isActive())
        m_dataSet->close();
    QDialog::done(result);
}

} // namespace zq::masterdata
