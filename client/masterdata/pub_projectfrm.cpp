/*
 * Configures the generic tree window for the Pub_Project table and adds three rules. Inserting is
 * allowed only at the second tree level. New rows get a server-allocated ItemType code. A name
 * already used by another row is refused.
 */
#include "client/masterdata/pub_projectfrm.h"

#include "client/data/datahelpers.h"
#include "client/masterdata/gridcolumns.h"

namespace zq::masterdata
{

using Kind = TreeDetailField::Kind;

// Static so the constructor can pass its result to TreeModelPart before the object itself exists.
TreeModelSettings TPub_ProjectFrm::windowSettings()
{
    TreeModelSettings s;
    s.caption = QStringLiteral("选项基本资料");
    s.objectName = QStringLiteral("mnuProject");
    s.provider = QStringLiteral("pPub_Project");
    s.tree = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
              QString()};
    s.parentNameField = QStringLiteral("ParentName");
    s.pickerKind = QStringLiteral("pub_Project");
    s.requiredFields = {QStringLiteral("TypeName")};
    s.columns = {gridColumn("ItemType", "代码", 80), gridColumn("TypeName", "名称", 200),
                 gridColumn("ParentName", "上级", 200), gridColumn("ZT", "ZT", 0, false)};
    s.details = {{QStringLiteral("TypeName"), QStringLiteral("名    称"), Kind::Text},
                 {QStringLiteral("ParentName"), QStringLiteral("上    级"), Kind::Parent}};
    s.selectRootOnShow = true;
    return s;
}

TPub_ProjectFrm::TPub_ProjectFrm() : TreeModelPart(windowSettings()) {}

void TPub_ProjectFrm::canInsert()
{
    // Groups and categories are fixed; options go under a category (second level).
    if (selectedLevel() != 2)
        refuse(QStringLiteral("请先在左边选择基本信息类别！"));
}

void TPub_ProjectFrm::afterInsert(zq::dataset::ClientDataSet &ds)
{
    // The code comes from the server's allocator, so two users adding options at the same
    // moment never get the same one.
    const qint64 code = zq::session::AllocateId(QStringLiteral("Pub_Project"), QStringLiteral("ItemType"));
    ds.fieldByName(QStringLiteral("ItemType")).setValue(code);
    // m_oldKey holds the allocated code as text before the base class's afterInsert runs.
    m_oldKey = QString::number(code);
    TreeModelPart::afterInsert(ds);
}

void TPub_ProjectFrm::checkRecord(zq::dataset::ClientDataSet &ds)
{
    const auto &name = ds.fieldByName(QStringLiteral("TypeName"));
    const auto &key = ds.fieldByName(QStringLiteral("ItemType"));
    // The key condition excludes the record itself, so saving an existing row with its own name
    // passes. The same TypeName on any other row is refused, and the refusal names the TypeName
    // field.
    if (zq::session::HasRows(
            QStringLiteral("select ItemType from Pub_Project where TypeName = ? and ItemType <> ?"),
            {name.asString(), key.asInteger()}))
        refuse(QStringLiteral("已有同名，请重新设置名称"), name.fieldName());
}

} // namespace zq::masterdata
