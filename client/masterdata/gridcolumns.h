#pragma once

#include "platform/widgets/datagridmodel.h"

#include <QColor>

namespace zq::masterdata
{

// One column of a list's layout: field, title, width in pixels, shown or present but hidden.
inline zq::widgets::GridColumn gridColumn(const char *field, const char *title, int width,
                                          bool visible = true)
{
    zq::widgets::GridColumn c;
    c.fieldName = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.visible = visible;
    return c;
}

// The fixed colours of the code-table grids (lists and the tree windows' "列表"): titles and
// the totals row.
inline QColor listTitleColor()
{
    return QColor(0xCE, 0xBD, 0x9C);
}
inline QColor listFooterColor()
{
    return QColor(0xE7, 0xEF, 0xEF);
}

} // namespace zq::masterdata
