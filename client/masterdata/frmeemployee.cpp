/*
 * Lists the employees of the user's visible departments beside a department tree, narrows the list
 * to the chosen subtree, and deletes an employee's photo together with the row. FormCreate fills
 * the settings before the base FormCreate. FormShow adapts a picker's caption and tool bar after
 * the base FormShow. The same form is also the modal picker: GetSearchModalValue copies the chosen
 * row into the FSelected fields, and PickEmployee reads them once the modal view has closed.
 */
#include "client/masterdata/frmeemployee.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/frmemployeeedit.h"
#include "client/masterdata/gridcolumns.h"
#include "client/masterdata/masterdatarules.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/stdbtree.h"

#include <QAction>
#include <QDialog>
#include <QToolBar>

namespace zq::masterdata
{

using zq::dataset::ClientDataSet;

TfrmEemployee::TfrmEemployee() = default;
TfrmEemployee::~TfrmEemployee() = default;

// An empty argument falls back to visibleDepartmentIds(), and the ids are pasted into the IN
// clause as text. The derived columns turn the flags into 是/否 and JSFF 1 or 2 into 月薪 or 计件; any
// other JSFF gives Null.
QString TfrmEemployee::employeeSql(const QString &departmentIds)
{
    return QStringLiteral(
               "select Y.*, B.MC as aBMMC, L.MC as aYGLBMC, iif(Y.YWYBZ,'是','否') as aYWYBZ, "
               "iif(Y.JSFF=1,'月薪',iif(Y.JSFF=2,'计件',Null)) as aJSFF, iif(Y.LZ,'是','否') as aLZ "
               "from (YG Y left join BM B on Y.BMID=B.ID) left join YGLB L on Y.YGLBID=L.ID "
               "where Y.BMID in (%1) order by Y.BH")
        .arg(departmentIds.isEmpty() ? visibleDepartmentIds() : departmentIds);
}

void TfrmEemployee::FormCreate()
{
    Caption = QStringLiteral("员工资料");
    FTableName = QStringLiteral("YG");
    DataSetName = QStringLiteral("Yg");
    Columns = {gridColumn("BH", "编号", 70),
               gridColumn("S1", "助记码", 70),
               gridColumn("XM", "姓名", 80),
               gridColumn("aBMMC", "部门", 100),
               gridColumn("XB", "性别", 40),
               gridColumn("CSRQ", "出生日期", 90),
               gridColumn("MZ", "民族", 60),
               gridColumn("XL", "学历", 60),
               gridColumn("ZZMM", "政治面貌", 80),
               gridColumn("SFZCODE", "身份证号", 150),
               gridColumn("ZW", "职务", 80),
               gridColumn("MOVEPHONE", "手机", 110),
               gridColumn("LXDH", "联系电话", 110),
               gridColumn("S2", "电子邮箱", 140),
               gridColumn("ZZ", "现居住地", 140),
               gridColumn("BYRQ", "毕业日期", 90),
               gridColumn("XUEXIAO", "毕业学校", 120),
               gridColumn("ZUANYE", "专业", 90),
               gridColumn("JSZC", "技术职称", 80),
               gridColumn("QDRQ", "合同签订日期", 100),
               gridColumn("HTDQSJ", "合同到期日期", 100),
               gridColumn("YBH", "医保号", 100),
               gridColumn("SBH", "社保号", 100),
               gridColumn("GJJ", "公积金", 100),
               gridColumn("JG", "籍贯", 80, false)};
    // The view selector "全部" lists everyone, those who left included.
    CommandText = employeeSql({});
    // The departments the user may see.
    TreeProvider = QStringLiteral("pBm");
    TreeCommandText = visibleDepartmentsSql();
    TreeFields = zq::widgets::TDataInfo{QStringLiteral("ID"), QStringLiteral("ParentCode"),
                                        QStringLiteral("MC"), QStringLiteral("MC")};
    // The tree is keyed by ID, nested by ParentCode and labelled by MC, with a root node above the
    // departments.
    TreeOptions = zq::widgets::TTreeOptions(zq::widgets::TTreeOption::RootNode);
    EditDialog = [] { return std::make_unique<TfrmEmployeeEdit>(); };
    TfrmComJbzl::FormCreate();
}

void TfrmEemployee::FormShow()
{
    // Set before the base FormShow, so the picker caption is in place when the base shows the
    // form.
    if (FSelectMode)
        Caption = QStringLiteral("请选择员工");
    TfrmComJbzl::FormShow();
    // tree() can be null, so only an existing tree is expanded.
    if (zq::widgets::TstDBTree *t = tree())
        t->expandAll();
    if (FSelectMode && view()) {
        // A picker offers no export: its button and the separator after it go (a tool bar shows
        // and hides its widgets through their actions).
        QWidget *excel = view()->findChild<QWidget *>(QStringLiteral("btnExcel"));
        // Every tool bar of the view is searched, because which bar holds btnExcel is not fixed
        // here.
        for (QToolBar *bar : view()->findChildren<QToolBar *>()) {
            const QList<QAction *> actions = bar->actions();
            // Because excel is tested in the loop condition, nothing is hidden when the view has
            // no btnExcel.
            for (int i = 0; excel && i < actions.size(); ++i) {
                if (bar->widgetForAction(actions.at(i)) != excel)
                    continue;
                actions.at(i)->setVisible(false);
                // Only a separator directly after the button is hidden; one before it stays.
                if (i + 1 < actions.size() && actions.at(i + 1)->isSeparator())
                    actions.at(i + 1)->setVisible(false);
            }
        }
    }
}

void TfrmEemployee::FilterByTreeNode(bool all)
{
    // The selected department and everything below it.
    const QString ids = all ? QString() : selectedTreeKeys();
    // With all set, the argument is empty, which gives the user's whole scope. A node with keys
    // uses those keys. An empty selection becomes "-1" rather than empty, so it does not fall back
    // to the whole scope the way an empty string would.
    CommandText = employeeSql(all ? QString() : ids.isEmpty() ? QStringLiteral("-1") : ids);
    // Reopens the list with the new CommandText.
    OpenDataSet();
}

QList<zq::wire::BatchStep> TfrmEemployee::DeleteSteps(const ClientDataSet &ds)
{
    // The photo is the employee's alone: it goes in the same transaction as the row, so a
    // failed delete keeps both and a done one leaves no photo behind.
    zq::wire::BatchStep photo;
    photo.provider = QStringLiteral("pYg_Pict");
    photo.commandText = QStringLiteral("delete from yg_pict where YGID = ?");
    // The id is read from ds at the moment the steps are built, so ds must be on the row being
    // deleted.
    photo.params = {ds.fieldByName(QStringLiteral("ID")).value()};
    return {photo};
}

void TfrmEemployee::GetSearchModalValue()
{
    ClientDataSet *ds = dataSet();
    // With nothing to pick from, the FSelected fields keep their earlier values.
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    // An employee with LZ set is refused with a warning followed by abortSilently.
    if (ds->fieldByName(QStringLiteral("LZ")).asBoolean()) {
        zq::widgets::messages().warning(QStringLiteral("不能选择已经离职的员工!"), QStringLiteral("信息"),
                                        view());
        zq::dataset::abortSilently();
    }
    // These four values become the id, name, code and dept of the EmployeeChoice in PickEmployee.
    FSelectedId = ds->fieldByName(QStringLiteral("ID")).asString();
    FSelectedName = ds->fieldByName(QStringLiteral("XM")).asString();
    FSelectedCode = ds->fieldByName(QStringLiteral("BH")).asString();
    FSelectedDept = ds->fieldByName(QStringLiteral("aBMMC")).asString();
}

std::optional<EmployeeChoice> PickEmployee(QWidget *parent)
{
    auto part = std::make_unique<TfrmEemployee>();
    part->SetSelectMode(true);
    // The form is reached through list after ownership moves into the view; the view lives until
    // the return, so the reads below still see the form.
    TfrmEemployee &list = *part;
    ComJbzlView view(std::move(part), parent);
    view.exec();
    // Without FSelected the user left without choosing, and the result is nullopt.
    if (!list.FSelected)
        return std::nullopt;
    return EmployeeChoice{list.FSelectedId, list.FSelectedCode, list.FSelectedName, list.FSelectedDept};
}

} // namespace zq::masterdata
