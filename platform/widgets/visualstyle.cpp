/*
 * Adjusts the Fusion style to the client's look. It fixes icon sizes and layout spacing from the
 * look constants, puts toolbar captions under their icons, drops icons from dialog button box
 * buttons, draws bundled pictures for a set of standard pixmaps, and gives status bar panels a
 * divider line. Each override handles its own cases and passes every other case to the proxied
 * Fusion style.
 */
#include "platform/widgets/visualstyle.h"

#include "platform/widgets/icons.h"
#include "platform/widgets/visualsystem.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <utility>

namespace zq::widgets
{

// The proxy wraps a Fusion instance, so every metric, hint, icon and primitive not handled below
// comes from Fusion.
VisualStyle::VisualStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int VisualStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // Example: PM_ButtonIconSize yields kSmallIconSize (16), the same size used by menus and tree
    // items, and both layout directions share kSpacing (8).
    switch (metric) {
    case PM_ToolBarIconSize:
        return look::kToolbarIconSize;
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
        return look::kSmallIconSize;
    case PM_MessageBoxIconSize:
        return look::kMessageIconSize;
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing:
        return look::kSpacing;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int VisualStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ToolButtonStyle:
        return Qt::ToolButtonTextUnderIcon;
    // Returning 0 hides icons on dialog button box buttons, even though standardIcon below
    // supplies pictures for the SP_Dialog pixmaps.
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QIcon VisualStyle::standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const
{
    // Standard pictures drawn from the bundled set, by their names in resources/icons.list.
    static constexpr std::pair<StandardPixmap, const char *> kPictures[] = {
        {SP_MessageBoxInformation, "msg-information"},
        {SP_MessageBoxWarning, "msg-warning"},
        {SP_MessageBoxCritical, "msg-error"},
        {SP_MessageBoxQuestion, "msg-question"},
        {SP_DialogOkButton, "ok"},
        {SP_DialogCancelButton, "cancel"},
        {SP_DialogSaveButton, "save"},
        {SP_DialogHelpButton, "help"},
        {SP_BrowserReload, "refresh"},
        {SP_ArrowBack, "previous"},
        {SP_ArrowForward, "next"},
    };
    // Scans the table linearly. A pixmap without an entry, or one whose named icon comes back
    // null, falls through to Fusion's picture.
    for (const auto &[pixmap, name] : kPictures) {
        if (pixmap != which)
            continue;
        const QIcon icon = namedIcon(QString::fromLatin1(name));
        if (!icon.isNull())
            return icon;
    }
    return QProxyStyle::standardIcon(which, option, widget);
}

void VisualStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    if (element == PE_FrameStatusBarItem) {
        // Panels of the status bar: a thin line after each one.
        painter->save();
        painter->setPen(look::lineColor());
        const QRect r = option->rect;
        // Draws along the right edge, inset 2 pixels at each end. For a panel with top 0 and
        // height 20, bottom() is 19, so the line spans y 2 to 17.
        painter->drawLine(r.right(), r.top() + 2, r.right(), r.bottom() - 2);
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace zq::widgets
