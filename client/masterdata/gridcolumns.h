#pragma once

#include "platform/widgets/datagridmodel.h"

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

} // namespace zq::masterdata
