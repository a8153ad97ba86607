/*
 * Builds the other stock change window and keeps its direction fields in step with the chosen
 * change type. When QTKCBDLXID changes outside a master fill, takeChangeType reads RKL and THBZ of
 * that type from QTKCBDLX. It then writes CRLX, its text aCRLX and aTH into the master.
 */
#include "client/documents/frmqtkcbd.h"

#include "client/data/datahelpers.h"
#include "client/masterdata/editfields.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"

using zq::dataset::ClientDataSet;
using zq::dataset::Field;

namespace zq::documents
{

TfrmQtkcbd::TfrmQtkcbd(QWidget *parent) : TfrmStockDj(QStringLiteral("QTKCBD"), {}, "frmQtkcbd", parent)
{
    using zq::masterdata::editField;
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID; CRLX,CRLX;DJBH,DJBH");
    strZbRequiredFields = QStringLiteral("DJBH; RQ; CKID; QTKCBDLXID");
    HeaderField direction = editField("aCRLX", "出入仓库类型:");
    // The direction is only derived from the change type, so its text is shown but cannot be
    // edited.
    direction.readOnly = true;
    HeaderFields = {warehouseField("CKID", "变动仓库:"),
                    zq::masterdata::lookupField("QTKCBDLXID", "库存变动类型:", "Qtkcbdlx", "aQTKCBDLXMC"),
                    direction, editField("XGXX", "相关信息:")};
    HeaderColumns = 2;
    Columns = itemColumns();
    zq::widgets::GridColumn returned = zq::masterdata::gridColumn("THSL", "退还数量", 70);
    // THSL is part of the columns but starts hidden.
    returned.visible = false;
    Columns << returned;
}

QString TfrmQtkcbd::directionText(bool addsStock)
{
    return addsStock ? QStringLiteral("入库类(增加库存)") : QStringLiteral("出库类(减少库存)");
}

void TfrmQtkcbd::sZbDataChange(Field *field)
{
    TfrmStockDj::sZbDataChange(field);
    // The base handling runs for every change; the type lookup follows only for QTKCBDLXID, and
    // not while settingMaster() reports a master fill in progress.
    if (field && !settingMaster() &&
        field->fieldName().compare(QLatin1String("QTKCBDLXID"), Qt::CaseInsensitive) == 0)
        takeChangeType();
}

void TfrmQtkcbd::takeChangeType()
{
    // With no master, or an empty one, there is no type to read and nothing to fill.
    if (!zb() || zb()->isEmpty())
        return;
    const qint64 type = zb()->fieldByName(QStringLiteral("QTKCBDLXID")).asInteger();
    ClientDataSet &tmp = zq::session::AcquireTempDataSet();
    tmp.close();
    tmp.setCommandText(QStringLiteral("select RKL, THBZ from QTKCBDLX where ID = ?"));
    tmp.setParams({type});
    tmp.open();
    // Both flags are read before the shared temporary data set is closed; a missing row counts
    // both as false.
    const bool found = !tmp.isEmpty();
    const bool adds = found && tmp.fieldByName(QStringLiteral("RKL")).asBoolean();
    const bool back = found && tmp.fieldByName(QStringLiteral("THBZ")).asBoolean();
    tmp.close();
    // An unknown type leaves CRLX, aCRLX and aTH as they were.
    if (!found)
        return;
    // For example, RKL true gives CRLX 2 and "入库类(增加库存)"; RKL false gives CRLX 1.
    setMasterValue(QStringLiteral("CRLX"), adds ? 2 : 1);
    setMasterValue(QStringLiteral("aCRLX"), directionText(adds));
    setMasterValue(QStringLiteral("aTH"), back ? QStringLiteral("需要") : QStringLiteral("不需要"));
}

} // namespace zq::documents
