/*
 * Builds the settings of the item-category tree window and hands them to TreeModelPart, which
 * works the window from them. The provider is pItemType and the code table Pub_ItemType. Code and
 * name are required, and the settings carry a message for duplicate codes and one for deleting
 * referenced rows.
 */
#include "client/masterdata/itemtypefrm.h"

#include "client/masterdata/gridcolumns.h"

namespace zq::masterdata
{

using Kind = TreeDetailField::Kind;

TreeModelSettings TItemTypeFrm::windowSettings()
{
    TreeModelSettings s;
    s.caption = QStringLiteral("货品类别");
    s.objectName = QStringLiteral("mnuHplb");
    s.provider = QStringLiteral("pItemType");
    // ItemType is the code and ParentCode links to the parent; TypeName fills the last two places.
    s.tree = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
              QStringLiteral("TypeName")};
    s.parentNameField = QStringLiteral("ParentName");
    s.pickerKind = QStringLiteral("ItemType");
    s.codeTable = QStringLiteral("Pub_ItemType");
    s.duplicateCodeMessage = QStringLiteral("已有同名类型代码，请重新设置类型代码");
    s.requiredFields = {QStringLiteral("ItemType"), QStringLiteral("TypeName")};
    s.columns = {gridColumn("ItemType", "类型代码", 90), gridColumn("TypeName", "类型名称", 180),
                 gridColumn("ParentName", "上级类型", 180), gridColumn("ZT", "非使用中", 70)};
    // Detail editors: the code, the name, the parent by name and the ZT check box.
    s.details = {{QStringLiteral("ItemType"), QStringLiteral("类型代码"), Kind::Code},
                 {QStringLiteral("TypeName"), QStringLiteral("类型名称"), Kind::Text},
                 {QStringLiteral("ParentName"), QStringLiteral("上级类型"), Kind::Parent},
                 {QStringLiteral("ZT"), QStringLiteral("非使用中"), Kind::Check}};
    s.referenceKind = QStringLiteral("ItemType");
    s.referenceMessage = QStringLiteral("该数据已被引用,不能删除！");
    return s;
}

// windowSettings returns a fresh value on each call, so instances share no settings.
TItemTypeFrm::TItemTypeFrm() : TreeModelPart(windowSettings()) {}

} // namespace zq::masterdata
