#pragma once

#include "platform/widgets/stdbtree.h"

#include <QDialog>
#include <memory>

class QPushButton;

namespace zq::dataset
{
class ClientDataSet;
}

namespace zq::masterdata
{

// What the tree picker shows: a provider (with an optional command text), the tree's fields
// and the caption.
struct SearchModalSettings {
    QString caption;
    QString provider;
    QString commandText; // empty: the provider's own
    zq::widgets::TDataInfo tree;
};

// The modal tree picker ("查找模板"): a tree over its own dataset; "选中退出" (or a double-click
// on a node) takes the selected node's key and text and closes with OK, "取消(&C)" closes.
class TSearchModalFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TSearchModalFrm(QWidget *parent = nullptr);
    ~TSearchModalFrm() override;

    void setSettings(const SearchModalSettings &settings);
    const SearchModalSettings &settings() const { return m_settings; }

    // The choice, valid after the dialog closed with OK.
    QString FChosenKey;
    QString FChosenText;

    zq::widgets::TstDBTree *tree() const { return m_tree; }
    zq::dataset::ClientDataSet &dataSet() { return *m_dataSet; }
    // Opens the dataset and shows the tree fully expanded with the root selected (done when the
    // dialog is first shown).
    void openTree();
    // "选中退出": false (and nothing chosen) when no node is selected.
    bool choose();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    SearchModalSettings m_settings;
    std::unique_ptr<zq::dataset::ClientDataSet> m_dataSet;
    zq::widgets::TstDBTree *m_tree;
    bool m_opened = false;
};

} // namespace zq::masterdata
