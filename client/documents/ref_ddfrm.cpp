#include "client/documents/ref_ddfrm.h"

#include "platform/dataset/clientdataset.h"

namespace zq::documents
{

TRef_DdFrm::TRef_DdFrm(const QString &caption)
{
    Caption = caption;
    HandlerField = QStringLiteral("YWY"); // orders name their salesperson
    if (caption == kSalesOrders) {
        FSourceMasterTable = QStringLiteral("XSDDZB");
        FSourceLineTable = QStringLiteral("XSDD");
        FTargetLineTable = QStringLiteral("XSKD");
        PartnerField = QStringLiteral("KHID");
        PartnerKind = QStringLiteral("CUST");
        PartnerLabel = QStringLiteral("客    户");
    } else {
        FSourceMasterTable = QStringLiteral("CGDDZB");
        FSourceLineTable = QStringLiteral("CGDD");
        FTargetLineTable = QStringLiteral("CGSH");
        PartnerField = QStringLiteral("GYSID");
        PartnerKind = QStringLiteral("GYS");
        PartnerLabel = QStringLiteral("供应商");
    }
}

bool TRef_DdFrm::execute(const QString &caption, zq::dataset::ClientDataSet &targetLines, qint64 partnerId,
                         const QString &partnerName, QWidget *parent)
{
    TRef_DdFrm part(caption);
    part.FTargetDataSet = &targetLines;
    part.presetPartner(partnerId, partnerName);
    ReferBaseView view(part, parent);
    return view.exec() == QDialog::Accepted;
}

} // namespace zq::documents
