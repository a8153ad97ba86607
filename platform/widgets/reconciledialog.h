#pragma once

#include "platform/dataset/clientdataset.h"

#include <QDialog>

class QButtonGroup;
class QTableWidget;
class QLabel;

namespace zq::widgets
{

// The standard reconcile-error dialog ("更新错误"): shows the server's message, the kind of
// change, a table of the fields with the local value, the original value and the server's
// current value, and lets the user choose 跳过 / 取消 / 更正 / 刷新 / 合并 / 中止. The local
// values may be edited in the table for "更正".
class ReconcileDialog : public QDialog
{
    Q_OBJECT
public:
    ReconcileDialog(dataset::ClientDataSet &dataSet, dataset::ReconcileError &error,
                    QWidget *parent = nullptr);
    dataset::ReconcileAction action() const;

    // Shows the dialog (or, with a scripted message service, takes the scripted action) and
    // records it in the message service. Corrected values are written back into error.newValues.
    static dataset::ReconcileAction ask(dataset::ClientDataSet &dataSet, dataset::ReconcileError &error,
                                        QWidget *parent = nullptr);

    void accept() override; // takes corrected values (and refuses ones that do not convert)

private:
    dataset::ClientDataSet &m_dataSet;
    dataset::ReconcileError &m_error;
    QButtonGroup *m_choices = nullptr;
    QTableWidget *m_table = nullptr;
};

// Installs the standard dialog as the dataset's onReconcileError handler.
void useReconcileDialog(dataset::ClientDataSet &dataSet, QWidget *parent = nullptr);
// The handler itself, for putting into a DataSetEvents struct.
std::function<dataset::ReconcileAction(dataset::ClientDataSet &, dataset::ReconcileError &)>
reconcileDialogHandler(QWidget *parent = nullptr);

// Chinese caption of an action and of a change kind ("跳过", "修改", ...).
QString reconcileActionCaption(dataset::ReconcileAction action);
QString updateKindCaption(dataset::UpdateKind kind);

} // namespace zq::widgets
