/*
 * Configures the department tree window. windowSettings fills one TreeModelSettings value: the
 * provider, the tree fields, the grid columns, the detail editors, the code table with its
 * duplicate message, the required fields and the reference check that blocks deletion. The
 * constructor hands that value to the TreeModelPart base. commandText replaces the query with
 * visibleDepartmentsSql.
 */
#include "client/masterdata/departfrm.h"

#include "client/masterdata/gridcolumns.h"
#include "client/masterdata/masterdatarules.h"

namespace zq::masterdata
{

using Kind = TreeDetailField::Kind;

TreeModelSettings TDepartFrm::windowSettings()
{
    TreeModelSettings s;
    s.caption = QStringLiteral("部门资料");
    s.objectName = QStringLiteral("mnuBm");
    s.provider = QStringLiteral("pBm");
    s.tree = {QStringLiteral("ID"), QStringLiteral("ParentCode"), QStringLiteral("MC"), QString()};
    s.parentNameField = QStringLiteral("ParentName");
    s.pickerKind = QStringLiteral("Depart");
    s.codeTable = QStringLiteral("BM");
    // This message is paired with the BM code table above and is shown when a department code is
    // already taken.
    s.duplicateCodeMessage = QStringLiteral("已有同名类型代码，请重新设置部门代码");
    s.requiredFields = {QStringLiteral("ID"), QStringLiteral("MC")};
    s.columns = {gridColumn("ID", "部门代码", 90), gridColumn("MC", "部门名称", 180),
                 gridColumn("ParentName", "上级部门", 180), gridColumn("ZT", "非使用中", 70)};
    s.details = {{QStringLiteral("ID"), QStringLiteral("部门代码"), Kind::Code},
                 {QStringLiteral("MC"), QStringLiteral("部门名称"), Kind::Text},
                 {QStringLiteral("ParentName"), QStringLiteral("上级部门"), Kind::Parent},
                 {QStringLiteral("ZT"), QStringLiteral("非使用中"), Kind::Check}};
    // referenceKind names the reference check run before a delete, and referenceMessage is the
    // text shown when it blocks one.
    s.referenceKind = QStringLiteral("DEPT");
    s.referenceMessage = QStringLiteral("部门可能被【仓库，员工，用户组】引用,不能删除！");
    s.parentFromSelection = false;
    return s;
}

// windowSettings is static, so the settings can be built before the base class is constructed.
TDepartFrm::TDepartFrm() : TreeModelPart(windowSettings()) {}

QString TDepartFrm::commandText()
{
    return visibleDepartmentsSql(); // only the departments the user may see
}

} // namespace zq::masterdata
