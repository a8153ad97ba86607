/*
 * Maps a kind name to the picker's settings and applies them. The constructor starts with the
 * empty kind, which gets the pItemType fallback settings.
 */
#include "client/masterdata/searchitemtypefrm.h"

#include "client/masterdata/masterdatarules.h"

namespace zq::masterdata
{

TSearchItemTypeFrm::TSearchItemTypeFrm(QWidget *parent) : TSearchModalFrm(parent)
{
    setObjectName(QStringLiteral("TSearchItemTypeFrm"));
    setKind({});
}

SearchModalSettings TSearchItemTypeFrm::settingsOfKind(const QString &kind)
{
    // The itemtype, pub_project and fallback kinds share these tree fields. Only the department
    // kind uses ID and MC.
    const zq::widgets::TDataInfo categories{QStringLiteral("ItemType"), QStringLiteral("ParentCode"),
                                            QStringLiteral("TypeName"), QStringLiteral("TypeName")};
    if (kind.compare(QLatin1String("itemtype"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("选择上级货品类别"), QStringLiteral("pItemType"), {}, categories};
    if (kind.compare(QLatin1String("depart"), Qt::CaseInsensitive) == 0) {
        // The departments the user may see.
        return {
            QStringLiteral("选择上级部门"),
            QStringLiteral("pBm"),
            visibleDepartmentsSql(),
            {QStringLiteral("ID"), QStringLiteral("ParentCode"), QStringLiteral("MC"), QStringLiteral("MC")}};
    }
    if (kind.compare(QLatin1String("pub_project"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("选择上级名称"), QStringLiteral("pPub_Project"), {}, categories};
    // Same provider and fields as the itemtype kind; only the caption differs.
    return {QStringLiteral("选择货品类别"), QStringLiteral("pItemType"), {}, categories};
}

void TSearchItemTypeFrm::setKind(const QString &kind)
{
    m_kind = kind;
    // m_kind is stored before the settings are applied, so kind() reports the kind those settings
    // came from.
    setSettings(settingsOfKind(kind));
}

} // namespace zq::masterdata
