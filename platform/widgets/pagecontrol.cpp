/*
 * A tab widget whose tab bar can be hidden, whose pages can be looked up by object name, and whose
 * tabs can be hidden one at a time.
 */
#include "platform/widgets/pagecontrol.h"

#include <QTabBar>

namespace zq::widgets
{

PageControl::PageControl(QWidget *parent) : QTabWidget(parent) {}

void PageControl::setTabsVisible(bool visible)
{
    // The flag is kept separately so that tabsVisible reports what was asked for, not whether the
    // bar is on screen right now.
    m_tabsVisible = visible;
    tabBar()->setVisible(visible);
}

int PageControl::addPage(QWidget *page, const QString &caption, const QString &objectName)
{
    // An empty name leaves the page's existing object name unchanged.
    if (!objectName.isEmpty())
        page->setObjectName(objectName);
    return addTab(page, caption);
}

QWidget *PageControl::pageByName(const QString &objectName) const
{
    // A linear scan in tab order: with duplicate names the first page wins, and no match returns
    // null.
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == objectName)
            return widget(i);
    return nullptr;
}

void PageControl::setPageVisible(int index, bool visible)
{
    setTabVisible(index, visible);
    // Hiding the current page moves to the first visible page counting from index 0. If no page is
    // visible, the current index stays on the hidden page.
    if (!visible && currentIndex() == index)
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i)) {
                setCurrentIndex(i);
                break;
            }
}

} // namespace zq::widgets
