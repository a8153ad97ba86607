#pragma once

#include "client/masterdata/frmcomjbzl.h"

#include <memory>
#include <optional>

class QWidget;

namespace zq::masterdata
{

// "员工资料": the employees of the departments the user may see, with the department tree at
// the left; also the employee picker of documents and HR windows, which refuses employees who
// have left.
class TfrmEemployee : public TfrmComJbzl
{
public:
    TfrmEemployee();
    ~TfrmEemployee() override;

    // Picker results besides FSelectedName (XM).
    QString FSelectedCode; // BH
    QString FSelectedDept; // aBMMC

    // The list's query over the given department condition ("" for the user's scope).
    static QString employeeSql(const QString &departmentIds);

    void FormCreate() override;
    void FormShow() override;
    QList<zq::wire::BatchStep> DeleteSteps(const zq::dataset::ClientDataSet &ds) override;
    void GetSearchModalValue() override;
    void FilterByTreeNode(bool all) override;
};

// The employee a picker returned.
struct EmployeeChoice {
    QString id;   // ID
    QString code; // BH
    QString name; // XM
    QString dept; // the department's name
};

// The employee picker of documents and HR windows: the employee list in picker mode, shown
// modally; nothing when the user leaves it without choosing.
std::optional<EmployeeChoice> PickEmployee(QWidget *parent);

} // namespace zq::masterdata
