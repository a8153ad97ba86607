#include "client/documents/frmcomdclbzb.h"

namespace zq::documents
{

void TfrmComDclbzb::FormCreate()
{
    for (zq::widgets::GridColumn &c : Columns)
        if (FooterSumFields.contains(c.fieldName, Qt::CaseInsensitive))
            c.footer = zq::widgets::FooterKind::Sum;
    // The base sums the amount columns and writes "合计" under the first one.
    TfrmComDczb::FormCreate();
    if (!Columns.isEmpty() && Columns.first().footer == zq::widgets::FooterKind::None) {
        Columns.first().footer = zq::widgets::FooterKind::Text;
        Columns.first().footerText = QStringLiteral("合计");
    }
}

} // namespace zq::documents
