#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// What the line details of sales and purchases share: a double click opens the line's document
// (its kind LX and master ZBID), and the column layout by partner or by item.
class TFrmRptTradeMx : public TFrmRptModal
{
public:
    using TFrmRptModal::TFrmRptModal;
    void DbClick(int row) override;

protected:
    // Five leading columns, by partner (partner name, date, number, item number, item name) or by
    // item (item number, item name, date, number, partner name), then quantity, price, tax rate,
    // the three amounts with their captions, the kind and the partner's number.
    static QList<zq::widgets::GridColumn> LineColumns(bool byItem, const QString &partner,
                                                      const QString &partnerNo, const QString &kind,
                                                      const QStringList &amounts);
};

} // namespace zq::reports
