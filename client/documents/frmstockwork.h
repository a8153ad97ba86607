#pragma once

#include "client/documents/frmcomdczb.h"

namespace zq::documents
{

// What the stock registers share: the kind the menu hands over (FKind; empty: the key's
// default kind) chooses the caption ("<document>总表"), the kind filter on the master column
// that keeps the kind, and the kind every window opened from the register gets.
class TfrmStockWork : public TfrmComDczb
{
public:
    // ---- settings of the concrete register ----
    QString NumberingKey; // "LL"
    // The master column the kind is kept in ("Z.CZY"); empty: the register has one kind.
    QString KindColumn;

    void FormCreate() override;

    // "领料单总表", "委托加工领料单总表", "产品进仓单总表".
    static QString registerCaption(const zq::schema::DocumentKind &kind);

protected:
    // The columns of a stock register: number, date, the warehouse columns, the handler (when
    // given a title), amount, audit level and remark.
    static QList<zq::widgets::GridColumn> stockColumns(const QList<zq::widgets::GridColumn> &warehouses,
                                                       const char *handler);
};

} // namespace zq::documents
