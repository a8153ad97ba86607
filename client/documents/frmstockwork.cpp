#include "client/documents/frmstockwork.h"

#include "client/masterdata/gridcolumns.h"
#include "schema/documentkinds.h"

namespace zq::documents
{

using zq::masterdata::gridColumn;

QString TfrmStockWork::registerCaption(const zq::schema::DocumentKind &kind)
{
    return kind.caption + (kind.caption.endsWith(QStringLiteral("单")) ? QString() : QStringLiteral("单")) +
           QStringLiteral("总表");
}

void TfrmStockWork::FormCreate()
{
    Kind = zq::schema::findDocumentKind(NumberingKey, FKind.trimmed());
    if (!Kind)
        Kind = zq::schema::findDocumentKind(NumberingKey);
    Q_ASSERT(Kind);
    FKind = Kind->kind;
    Caption = registerCaption(*Kind);
    if (!KindColumn.isEmpty()) {
        KindField = KindColumn;
        KindValue = Kind->kind;
    }
    TfrmComDczb::FormCreate();
}

QList<zq::widgets::GridColumn> TfrmStockWork::stockColumns(const QList<zq::widgets::GridColumn> &warehouses,
                                                           const char *handler)
{
    QList<zq::widgets::GridColumn> columns = {gridColumn("DJBH", "单号", 120), gridColumn("RQ", "日期", 90)};
    columns << warehouses;
    if (handler)
        columns << gridColumn("JSR", handler, 80);
    columns << gridColumn("JE", "总金额", 100) << gridColumn("uFlag", "审核", 50)
            << gridColumn("BZ", "备注", 200);
    return columns;
}

} // namespace zq::documents
