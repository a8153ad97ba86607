/*
 * Sets up the order reference for purchase or sales orders from its caption and runs it as a modal
 * dialog against a document's line set.
 */
#include "client/documents/ref_ddfrm.h"

#include "platform/dataset/clientdataset.h"

namespace zq::documents
{

TRef_DdFrm::TRef_DdFrm(const QString &caption)
{
    Caption = caption;
    HandlerField = QStringLiteral("YWY"); // orders name their salesperson
    // Any other caption, including an unknown one, takes the purchase side.
    if (caption == kSalesOrders)
        setSides(QStringLiteral("XSDDZB"), QStringLiteral("XSDD"), QStringLiteral("XSKD"), true);
    else
        setSides(QStringLiteral("CGDDZB"), QStringLiteral("CGDD"), QStringLiteral("CGSH"), false);
}

bool TRef_DdFrm::execute(const QString &caption, zq::dataset::ClientDataSet &targetLines, qint64 partnerId,
                         const QString &partnerName, QWidget *parent)
{
    // The part lives on this stack frame; the view only borrows it for exec.
    TRef_DdFrm part(caption);
    part.FTargetDataSet = &targetLines;
    part.presetPartner(partnerId, partnerName);
    ReferBaseView view(part, parent);
    return view.exec() == QDialog::Accepted;
}

} // namespace zq::documents
