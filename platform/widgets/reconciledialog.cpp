/*
 * Shows one reconcile error of a client dataset and collects how the user wants it resolved. The
 * constructor fills a four-column table from the error's value maps and builds a radio group of
 * actions, each keyed by its enum value, with Skip checked. accept converts each edited local
 * value through its field when Correct is chosen, and writes it into error.newValues before
 * closing. ask runs the dialog, or in scripted mode takes the next scripted action, and records
 * the outcome in the message service. reconcileDialogHandler and useReconcileDialog wire ask into
 * a dataset's onReconcileError.
 */
#include "platform/widgets/reconciledialog.h"

#include "platform/widgets/actionrunner.h"
#include "platform/widgets/messageservice.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zq::widgets
{

using dataset::ReconcileAction;
using dataset::UpdateKind;

namespace
{
// The choices in the order the dialog lists them.
constexpr ReconcileAction kActions[] = {ReconcileAction::Skip,    ReconcileAction::Cancel,
                                        ReconcileAction::Correct, ReconcileAction::Refresh,
                                        ReconcileAction::Merge,   ReconcileAction::Abort};

// Invalid and null values both print as <空>, which accept reads back as a null value. Doubles use
// 15 significant digits, so 0.1 shows as 0.1 rather than a long binary tail.
QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("<空>");
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}
} // namespace

QString reconcileActionCaption(ReconcileAction action)
{
    switch (action) {
    case ReconcileAction::Skip:
        return QStringLiteral("跳过");
    case ReconcileAction::Abort:
        return QStringLiteral("中止");
    case ReconcileAction::Merge:
        return QStringLiteral("合并");
    case ReconcileAction::Correct:
        return QStringLiteral("更正");
    case ReconcileAction::Cancel:
        return QStringLiteral("取消");
    case ReconcileAction::Refresh:
        return QStringLiteral("刷新");
    }
    // A value outside the enum gives an empty caption.
    return {};
}

QString updateKindCaption(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Insert:
        return QStringLiteral("插入");
    case UpdateKind::Modify:
        return QStringLiteral("修改");
    case UpdateKind::Delete:
        return QStringLiteral("删除");
    }
    return {};
}

ReconcileDialog::ReconcileDialog(dataset::ClientDataSet &dataSet, dataset::ReconcileError &error,
                                 QWidget *parent)
    : QDialog(parent), m_dataSet(dataSet), m_error(error)
{
    setWindowTitle(QStringLiteral("更新错误"));
    setObjectName(QStringLiteral("ReconcileDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *message = new QLabel(error.message, this);
    message->setObjectName(QStringLiteral("lblMessage"));
    message->setWordWrap(true);
    layout->addWidget(message);
    layout->addWidget(new QLabel(
        QStringLiteral("修改类型：%1    数据集：%2").arg(updateKindCaption(error.kind), dataSet.objectName()),
        this));

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tblFields"));
    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("字段"), QStringLiteral("修改值"), QStringLiteral("原值"), QStringLiteral("冲突值")});
    // The rows come from newValues' keys, or from oldValues' keys when newValues is empty.
    const QStringList names = error.newValues.isEmpty() ? error.oldValues.keys() : error.newValues.keys();
    m_table->setRowCount(int(names.size()));
    int r = 0;
    for (const QString &name : names) {
        const dataset::Field *f = dataSet.findField(name);
        auto *label = new QTableWidgetItem(f ? f->displayLabel() : name);
        // The shown label may differ from the field name, so the real name is kept under UserRole
        // for accept to look up.
        label->setData(Qt::UserRole, name);
        label->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(r, 0, label);
        auto *mine = new QTableWidgetItem(valueText(error.newValues.value(name)));
        // Only column 1 keeps the default editable flags, and only when the change is not a
        // delete.
        if (error.kind == UpdateKind::Delete)
            mine->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(r, 1, mine);
        auto *old = new QTableWidgetItem(valueText(error.oldValues.value(name)));
        old->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(r, 2, old);
        auto *cur = new QTableWidgetItem(
            error.currentValues.isEmpty() ? QString() : valueText(error.currentValues.value(name)));
        // An empty currentValues map leaves this column blank and unmarked, and inserts are never
        // marked.
        cur->setFlags(Qt::ItemIsEnabled);
        // Fields where the server's row differs from what was read are marked.
        if (!error.currentValues.isEmpty() &&
            error.currentValues.value(name) != error.oldValues.value(name) &&
            error.kind != UpdateKind::Insert)
            cur->setForeground(Qt::red);
        m_table->setItem(r, 3, cur);
        ++r;
    }
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    layout->addWidget(m_table, 1);

    auto *box = new QGroupBox(QStringLiteral("处理方式"), this);
    auto *boxLayout = new QHBoxLayout(box);
    m_choices = new QButtonGroup(this);
    for (ReconcileAction a : kActions) {
        auto *rb = new QRadioButton(reconcileActionCaption(a), box);
        // The object name is rb plus the action's integer value, and the same integer is the group
        // id, so checkedId casts straight back to the action.
        rb->setObjectName(QStringLiteral("rb%1").arg(int(a)));
        m_choices->addButton(rb, int(a));
        boxLayout->addWidget(rb);
    }
    // Skip starts checked, and in an exclusive group a click cannot uncheck it, so checkedId names
    // a real action when accept reads it.
    m_choices->button(int(ReconcileAction::Skip))->setChecked(true);
    layout->addWidget(box);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 380);
}

ReconcileAction ReconcileDialog::action() const
{
    // A rejected or closed dialog reads as Abort, whatever radio button is checked.
    if (result() != QDialog::Accepted)
        return ReconcileAction::Abort;
    return static_cast<ReconcileAction>(m_choices->checkedId());
}

void ReconcileDialog::accept()
{
    // Only Correct reads the table; every other choice accepts straight away.
    if (static_cast<ReconcileAction>(m_choices->checkedId()) == ReconcileAction::Correct) {
        for (int r = 0; r < m_table->rowCount(); ++r) {
            const QString name = m_table->item(r, 0)->data(Qt::UserRole).toString();
            const QString text = m_table->item(r, 1)->text();
            const dataset::Field *f = m_dataSet.findField(name);
            // Text that is exactly <空> goes back in as a null QVariant, matching valueText;
            // anything else goes in as a string.
            QVariant v = text == QStringLiteral("<空>") ? QVariant() : QVariant(text);
            // Any result other than Done returns early and leaves the dialog open. Rows before the
            // failing one have already been written into m_error.newValues by then.
            const auto converted = runAction(
                this,
                [&] {
                    // A name with no matching field keeps its text unconverted.
                    if (f)
                        v = f->convert(v);
                },
                QStringLiteral("更新错误"));
            if (converted != ActionResult::Done)
                return;
            m_error.newValues.insert(name, v);
        }
    }
    QDialog::accept();
}

ReconcileAction ReconcileDialog::ask(dataset::ClientDataSet &dataSet, dataset::ReconcileError &error,
                                     QWidget *parent)
{
    MessageService &service = MessageService::instance();
    ShownMessage shown;
    shown.kind = MessageKind::Reconcile;
    shown.title = QStringLiteral("更新错误");
    shown.text = error.message;
    // Skip is the action when the scripted reconcile queue is empty, and unlike show, this case is
    // not counted as unexpected.
    ReconcileAction action = ReconcileAction::Skip;
    if (service.isScripted()) {
        int scripted = 0;
        if (service.takeReconcileAnswer(&scripted))
            action = static_cast<ReconcileAction>(scripted);
    } else {
        ReconcileDialog dialog(dataSet, error, parent);
        // action() reads the result that exec left, so closing the window gives Abort.
        dialog.exec();
        action = dialog.action();
    }
    shown.reconcileAction = int(action);
    // The outcome is recorded in both modes, with the error's message as its text and the action
    // stored as an int.
    service.record(shown);
    return action;
}

std::function<ReconcileAction(dataset::ClientDataSet &, dataset::ReconcileError &)>
reconcileDialogHandler(QWidget *parent)
{
    // The QPointer becomes null if the parent is destroyed, so a later reconcile shows a
    // parentless dialog rather than using the old pointer.
    QPointer<QWidget> owner(parent);
    return [owner](dataset::ClientDataSet &ds, dataset::ReconcileError &e) {
        return ReconcileDialog::ask(ds, e, owner.data());
    };
}

void useReconcileDialog(dataset::ClientDataSet &dataSet, QWidget *parent)
{
    // Replaces whatever onReconcileError handler was set before.
    dataSet.events().onReconcileError = reconcileDialogHandler(parent);
}

} // namespace zq::widgets
