/*
 * The check-list window over MultiSelectPart. The part holds the items, the selected IDs and
 * names, and the confirmed flag. The window mirrors the part's items into a CheckList, passes each
 * check change back, and asks the part to confirm. selectInto ties it to a selector edit: it seeds
 * the previous IDs from the tool tip before LoadChoices, and writes names and IDs back only after
 * a confirmed exec.
 */
#include "client/masterdata/multiselectfrm.h"

#include "platform/widgets/checklist.h"
#include "platform/widgets/dbbuttonedit.h"
#include "platform/widgets/layouthelpers.h"
#include "platform/widgets/messageservice.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace zq::masterdata
{

TMultiSelectFrm::TMultiSelectFrm(QWidget *parent) : QDialog(parent), m_list(new zq::widgets::CheckList(this))
{
    setObjectName(QStringLiteral("TMultiSelectFrm"));
    setWindowTitle(m_part.caption());
    m_list->setObjectName(QStringLiteral("CheckList1"));
    // A check goes to the part first, then showItems redraws from the part, so the list shows
    // whatever the part made of the change.
    connect(m_list, &zq::widgets::CheckList::checkChanged, this, [this](int row, bool checked) {
        m_part.setChecked(row, checked);
        showItems();
    });

    QWidget *buttons = new QWidget(this);
    QPushButton *ok = zq::widgets::actionButton(buttons, QStringLiteral("btnOk"), QStringLiteral("确定(&O)"),
                                                [this] { confirm(); });
    ok->setDefault(true);
    QPushButton *exit = zq::widgets::actionButton(buttons, QStringLiteral("btnExit"),
                                                  QStringLiteral("退出(&C)"), [this] { reject(); });
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(exit);
    zq::widgets::columnLayout(this, {m_list, buttons});
    showItems();
    resize(300, 400);
}

void TMultiSelectFrm::LoadChoices(const QString &kind)
{
    setWindowTitle(m_part.LoadChoices(kind));
    showItems();
}

void TMultiSelectFrm::showItems()
{
    // Signals are blocked so filling or re-checking rows does not fire checkChanged back into the
    // part.
    const QSignalBlocker block(m_list);
    const auto &items = m_part.items();
    // A different count means the items changed, so the list is rebuilt; with the same count only
    // the check marks are updated and the rows stay in place.
    if (m_list->count() != items.size()) {
        m_list->clear();
        for (const MultiSelectItem &item : items)
            m_list->addItem(item.text(), item.checked, item.id);
        return;
    }
    for (int row = 0; row < items.size(); ++row)
        m_list->setChecked(row, items.at(row).checked);
}

void TMultiSelectFrm::confirm()
{
    // The part decides. On refusal, the window title is shown as the message and the window stays
    // open.
    if (m_part.confirm()) {
        accept();
        return;
    }
    zq::widgets::messages().information(windowTitle(), QStringLiteral("信息"), this);
}

QString TMultiSelectFrm::kindOfSelector(const QString &objectName)
{
    static const struct {
        const char *selector;
        const char *kind;
    } kSelectors[] = {
        {"RzButtonEdit_Stock", "STOCK"},
        {"RzButtonEdit_KH", "CUST"},
        {"RzButtonEdit_GYS", "GYS"},
    };
    // Case-insensitive: "rzbuttonedit_kh" also gives CUST.
    for (const auto &s : kSelectors)
        if (objectName.compare(QLatin1String(s.selector), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.kind);
    return {};
}

void TMultiSelectFrm::selectInto(zq::widgets::DbButtonEdit &selector, QWidget *parent)
{
    const QString kind = kindOfSelector(selector.objectName());
    if (kind.isEmpty())
        return;
    TMultiSelectFrm window(parent);
    // The previous IDs are set before LoadChoices, the order the part expects callers to follow.
    window.setSelectedIds(selector.toolTip());
    window.LoadChoices(kind);
    window.exec();
    // Leaving with 退出 or closing the window leaves the selector's text and tool tip unchanged.
    if (!window.confirmed())
        return;
    selector.setText(window.selectedNames());
    selector.setToolTip(window.selectedIds());
}

} // namespace zq::masterdata
