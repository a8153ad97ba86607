#include "client/masterdata/frmpartneredit.h"

namespace zq::masterdata
{

TfrmPartnerEdit::TfrmPartnerEdit(const QString &table, bool withArea) : m_table(table)
{
    auto line = [](const char *field, const char *label, bool wide = false) {
        return EditField{.fieldName = QLatin1String(field), .label = QString::fromUtf8(label), .wide = wide};
    };
    Fields = {line("BH", "编号"), line("MC", "简称"), line("QC", "全称", true)};
    if (withArea)
        Fields << EditField{.fieldName = QStringLiteral("DQID"),
                            .label = QStringLiteral("所属地区"),
                            .kind = EditorKind::Lookup,
                            .lookupDataSet = QStringLiteral("Dq"),
                            .lookupKey = QStringLiteral("ID"),
                            .lookupDisplay = QStringLiteral("MC"),
                            .lookupCopyTo = QStringLiteral("aDQMC")};
    Fields << line("LXR", "联系人") << line("DH", "电话") << line("CZ", "传真") << line("DZ", "地址", true)
           << line("WZ", "网址") << line("DY", "电子邮箱") << line("YB", "邮编")
           << EditField{.fieldName = QStringLiteral("ZT"),
                        .kind = EditorKind::Check,
                        .checkText = QStringLiteral("非使用中")};
    for (EditField f : {line("KHYH", "开户银行", true), line("YHZH", "银行帐号"), line("NSH", "纳税号"),
                        EditField{.fieldName = QStringLiteral("BZ"),
                        .label = QStringLiteral("备注"),
                        .kind = EditorKind::Memo,
                        .wide = true}}) {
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
