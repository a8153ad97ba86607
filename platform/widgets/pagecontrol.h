#pragma once

#include <QTabWidget>

namespace zq::widgets
{

// Pages with a tab row that can be hidden (pages then switch only by code).
class PageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);
    void setTabsVisible(bool visible);
    bool tabsVisible() const { return m_tabsVisible; }
    int addPage(QWidget *page, const QString &caption, const QString &objectName = {});
    QWidget *pageByName(const QString &objectName) const;
    void setPageVisible(int index, bool visible); // hides a page's tab (and leaves it when current)

private:
    bool m_tabsVisible = true;
};

} // namespace zq::widgets
