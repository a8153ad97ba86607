/*
 * Configures the customer and supplier dialog: the listed fields, an optional area lookup, the
 * bank fields on page 1, required fields that depend on withArea, and duplicate checks against the
 * given table. After updates are applied, KeepStoredValues re-reads QMJE, and aSJJE as QMJE -
 * YXJE, from that table.
 */
#include "client/masterdata/frmpartneredit.h"

#include "client/masterdata/editfields.h"

namespace zq::masterdata
{

TfrmPartnerEdit::TfrmPartnerEdit(const QString &table, bool withArea) : m_table(table)
{
    Fields = {editField("BH", "编号"), editField("MC", "简称"), wideField("QC", "全称")};
    if (withArea)
        Fields << lookupField("DQID", "所属地区", "Dq", "aDQMC");
    Fields << editField("LXR", "联系人") << editField("DH", "电话") << editField("CZ", "传真")
           << wideField("DZ", "地址") << editField("WZ", "网址") << editField("DY", "电子邮箱")
           << editField("YB", "邮编") << checkField("ZT", "非使用中");
    // Each field is copied by value so its page can be set to 1 before it is appended.
    for (EditField f : {wideField("KHYH", "开户银行"), editField("YHZH", "银行帐号"),
                        editField("NSH", "纳税号"), wideField("BZ", "备注", EditorKind::Memo)}) {
        f.page = 1;
        Fields << f;
    }
    Pages = {QStringLiteral("银行信息")};
    FAssignIdOnPost = true;
    FRequiredFields = withArea ? QStringLiteral("BH;MC;DQID") : QStringLiteral("BH;MC");
    DuplicateTable = table;
}

void TfrmPartnerEdit::MyAfterApplyUpdates()
{
    // Documents change the balance with their own statements.
    KeepStoredValues(m_table, {{QStringLiteral("QMJE"), QStringLiteral("QMJE")},
                               {QStringLiteral("aSJJE"), QStringLiteral("QMJE - YXJE")}});
}

} // namespace zq::masterdata
