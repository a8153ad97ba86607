/*
 * Builds the filter-condition dialog over a TKingFilterDialog, which supplies fields, scanned
 * values and condition texts and receives the result. The user picks a link, a field, an operator
 * and a value in four combo boxes. Add, replace and delete change the local list m_list, and
 * showList redraws it after each change. Choosing a field refills the operators for its type and
 * its values; double-clicking a row loads it back into the editors. Only confirm hands the list to
 * the part; cancel leaves the stored conditions untouched.
 */
#include "client/masterdata/kingfilter.h"

#include "platform/widgets/actionrunner.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/layouthelpers.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::masterdata
{

namespace
{

// Side buttons get their icon from the standard action and no auto-default, so Enter reaches only
// the OK button set as default.
QPushButton *commandButton(QWidget *parent, const QString &name, const QString &text,
                           widgets::StandardAction action, const std::function<void()> &run)
{
    QPushButton *button = widgets::actionButton(parent, name, text, run);
    button->setIcon(widgets::icon(action));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TKingFilter::TKingFilter(TKingFilterDialog &part, QWidget *parent)
    : QDialog(parent), m_part(part), m_link(new QComboBox(this)), m_field(new QComboBox(this)),
      m_operator(new QComboBox(this)), m_value(new QComboBox(this)), m_conditions(new QListWidget(this))
{
    setObjectName(QStringLiteral("TKingFilter"));
    setWindowTitle(part.title());

    m_link->setObjectName(QStringLiteral("cbLink"));
    // Each item's data holds the enum value, read back with currentData when a condition is built.
    m_link->addItem(filterLinkLabel(FilterLink::And), int(FilterLink::And));
    m_link->addItem(filterLinkLabel(FilterLink::Or), int(FilterLink::Or));
    m_field->setObjectName(QStringLiteral("cbFields"));
    m_field->setMinimumWidth(140);
    m_operator->setObjectName(QStringLiteral("cbConditions"));
    m_operator->setMinimumWidth(110);
    m_value->setObjectName(QStringLiteral("cbValue"));
    // Editable so any value can be typed; NoInsert keeps typed text out of the scanned list.
    m_value->setEditable(true);
    m_value->setInsertPolicy(QComboBox::NoInsert);
    m_value->setMinimumWidth(160);
    m_conditions->setObjectName(QStringLiteral("lbFilter"));

    auto *editors = new QGridLayout;
    editors->setHorizontalSpacing(widgets::look::kSpacing);
    editors->setVerticalSpacing(widgets::look::kFormRowSpacing / 2);
    const QStringList captions = {QStringLiteral("关系"), QStringLiteral("条件项目"),
                                  QStringLiteral("条件符号"), QStringLiteral("条件值")};
    const QList<QComboBox *> boxes = {m_link, m_field, m_operator, m_value};
    for (int i = 0; i < boxes.size(); ++i) {
        auto *label = new QLabel(captions.at(i), this);
        label->setBuddy(boxes.at(i));
        editors->addWidget(label, 0, i);
        editors->addWidget(boxes.at(i), 1, i);
    }
    // The value column takes the spare width.
    editors->setColumnStretch(3, 1);

    auto *listFrame = new QGroupBox(QStringLiteral("筛选条件(&T)"), this);
    auto *listLayout = new QVBoxLayout(listFrame);
    listLayout->setContentsMargins(widgets::look::kGroupMargin, widgets::look::kGroupMargin,
                                   widgets::look::kGroupMargin, widgets::look::kGroupMargin);
    listLayout->addWidget(m_conditions);

    auto *commandFrame = new QGroupBox(QStringLiteral("操作"), this);
    auto *commands = new QVBoxLayout(commandFrame);
    commands->setContentsMargins(widgets::look::kGroupMargin, widgets::look::kGroupMargin,
                                 widgets::look::kGroupMargin, widgets::look::kGroupMargin);
    commands->setSpacing(widgets::look::kSpacing);
    using widgets::StandardAction;
    commands->addWidget(commandButton(commandFrame, QStringLiteral("btNew"), QStringLiteral("添加条件"),
                                      StandardAction::AddRow, [this] { addCondition(); }));
    commands->addWidget(commandButton(commandFrame, QStringLiteral("btDel"), QStringLiteral("删除条件"),
                                      StandardAction::RemoveRow, [this] { deleteCondition(); }));
    commands->addWidget(commandButton(commandFrame, QStringLiteral("btClear"), QStringLiteral("清除条件"),
                                      StandardAction::Delete, [this] { clearConditions(); }));
    commands->addWidget(commandButton(commandFrame, QStringLiteral("btReplace"), QStringLiteral("替换条件"),
                                      StandardAction::Edit, [this] { replaceCondition(); }));
    commands->addStretch(1);
    QPushButton *ok = commandButton(commandFrame, QStringLiteral("btOk"), QStringLiteral("确    定"),
                                    StandardAction::Ok, [this] { confirm(); });
    ok->setDefault(true);
    commands->addWidget(ok);
    commands->addWidget(commandButton(commandFrame, QStringLiteral("btCancel"), QStringLiteral("取    消"),
                                      StandardAction::Cancel, [this] { reject(); }));
    // Runs after all six buttons exist, giving them one minimum size.
    for (QPushButton *button : commandFrame->findChildren<QPushButton *>()) {
        button->setMinimumWidth(widgets::look::kButtonMinWidth + 24);
        button->setMinimumHeight(widgets::look::kButtonHeight);
    }

    auto *body = new QHBoxLayout;
    body->setSpacing(widgets::look::kSpacing);
    body->addWidget(listFrame, 1);
    body->addWidget(commandFrame);

    auto *top = new QVBoxLayout(this);
    widgets::useWindowMargins(top);
    top->addLayout(editors);
    top->addLayout(body, 1);
    resize(620, 360);

    // currentIndexChanged fires only on a real change, which is why editCondition calls
    // chooseField itself when the field stays the same.
    connect(m_field, &QComboBox::currentIndexChanged, this, [this](int index) { chooseField(index); });
    connect(m_conditions, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        widgets::runAction(this, [this, item] { editCondition(m_conditions->row(item)); });
    });

    // Start: all operators, the stored conditions, the first field chosen.
    fillOperators(allFilterOperators());
    // A copy of the stored conditions; changes stay local until confirm.
    m_list = m_part.storedConditions();
    // -1 selects no row.
    showList(-1);
    m_fields = m_part.fieldEntries();
    // Adding the first entry chooses it, which fills the operators and values for it.
    for (int i = 0; i < m_fields.size(); ++i)
        m_field->addItem(m_fields.at(i).caption, i);
}

// With no operators the box is disabled and empty, so addCondition refuses to add.
void TKingFilter::fillOperators(const QList<FilterOperator> &operators)
{
    m_operator->clear();
    for (FilterOperator op : operators)
        m_operator->addItem(filterOperatorLabel(op), int(op));
    m_operator->setEnabled(!operators.isEmpty());
    if (!operators.isEmpty())
        m_operator->setCurrentIndex(0);
}

// An out-of-range index, such as the -1 of a cleared box, is ignored.
void TKingFilter::chooseField(int index)
{
    if (index < 0 || index >= m_fields.size())
        return;
    const TKingFilterDialog::FieldEntry &entry = m_fields.at(index);
    fillOperators(filterOperatorsFor(entry.type));
    // Both the items and the text are cleared, so a value from the previous field is not carried
    // over.
    m_value->clear();
    m_value->addItems(m_part.scanValues(entry));
    m_value->setCurrentIndex(-1);
    m_value->setEditText(QString());
}

void TKingFilter::showList(int select)
{
    m_conditions->clear();
    // Only the first row is built with the flag set, so its text can differ from the rows after
    // it.
    for (int i = 0; i < m_list.size(); ++i)
        m_conditions->addItem(m_part.conditionText(m_list.at(i), i == 0));
    if (select >= 0 && select < m_list.size())
        m_conditions->setCurrentRow(select);
}

void TKingFilter::addCondition()
{
    // A condition needs a field and an operator; an empty value is passed on as typed.
    const int field = m_field->currentIndex();
    if (field < 0 || field >= m_fields.size() || m_operator->currentIndex() < 0)
        return;
    // The new condition goes at the end and becomes the selected row.
    m_list << m_part.makeCondition(FilterLink(m_link->currentData().toInt()), m_fields.at(field),
                                   FilterOperator(m_operator->currentData().toInt()), m_value->currentText());
    showList(int(m_list.size()) - 1);
}

void TKingFilter::deleteCondition()
{
    // Removes the selected row, then selects the last row left, or none when the list is empty.
    const int row = m_conditions->currentRow();
    if (row < 0 || row >= m_list.size())
        return;
    m_list.removeAt(row);
    showList(int(m_list.size()) - 1);
}

void TKingFilter::clearConditions()
{
    m_list.clear();
    showList(-1);
}

void TKingFilter::replaceCondition()
{
    // The edited condition is checked before the selected one goes, so a refused value
    // leaves the list as it was.
    const int field = m_field->currentIndex();
    // With no usable field or operator, replace only deletes the selected row.
    if (field < 0 || field >= m_fields.size() || m_operator->currentIndex() < 0) {
        deleteCondition();
        return;
    }
    const FilterCondition condition =
        m_part.makeCondition(FilterLink(m_link->currentData().toInt()), m_fields.at(field),
                             FilterOperator(m_operator->currentData().toInt()), m_value->currentText());
    // The replacement goes at the end, not in the removed row's place; with no row selected
    // nothing is removed and the condition is simply added.
    deleteCondition();
    m_list << condition;
    showList(int(m_list.size()) - 1);
}

void TKingFilter::confirm()
{
    // An empty list asks whether to add the editors' condition first; without a field and operator
    // nothing is added, and the list is handed over even if still empty.
    if (m_list.isEmpty() && widgets::messages().question(QStringLiteral("是否将定义的条件添加至列表？"), {},
                                                         QMessageBox::Yes | QMessageBox::No,
                                                         QMessageBox::NoButton, this) == QMessageBox::Yes)
        addCondition();
    m_part.confirm(m_list);
    accept();
}

void TKingFilter::editCondition(int row)
{
    if (row < 0 || row >= m_list.size())
        return;
    const FilterCondition &condition = m_list.at(row);
    // Link, field, operator, value in that order: choosing the field refills the operators and
    // clears the value, so setting them earlier would be lost.
    m_link->setCurrentIndex(m_link->findData(int(condition.link)));
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).fieldName == condition.field) {
            // When the field is already current no signal fires, so chooseField is called directly
            // to reset operators and values the same way.
            if (m_field->currentIndex() == i)
                chooseField(i);
            else
                m_field->setCurrentIndex(i);
            break;
        }
    }
    // An operator the field's type does not offer gives -1, leaving the box with no selection.
    m_operator->setCurrentIndex(m_operator->findData(int(condition.op)));
    m_value->setEditText(condition.value);
}

} // namespace zq::masterdata
