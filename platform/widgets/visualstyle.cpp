#include "platform/widgets/visualstyle.h"

#include "platform/widgets/icons.h"
#include "platform/widgets/visualsystem.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace zq::widgets
{

VisualStyle::VisualStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int VisualStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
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
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QIcon VisualStyle::standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const
{
    QString name;
    switch (which) {
    case SP_MessageBoxInformation:
        name = QStringLiteral("msg-information");
        break;
    case SP_MessageBoxWarning:
        name = QStringLiteral("msg-warning");
        break;
    case SP_MessageBoxCritical:
        name = QStringLiteral("msg-error");
        break;
    case SP_MessageBoxQuestion:
        name = QStringLiteral("msg-question");
        break;
    case SP_DialogOkButton:
        name = iconName(StandardAction::Ok);
        break;
    case SP_DialogCancelButton:
        name = iconName(StandardAction::Cancel);
        break;
    case SP_DialogSaveButton:
        name = iconName(StandardAction::Save);
        break;
    case SP_DialogHelpButton:
        name = iconName(StandardAction::Help);
        break;
    case SP_BrowserReload:
        name = iconName(StandardAction::Refresh);
        break;
    case SP_ArrowBack:
        name = iconName(StandardAction::Previous);
        break;
    case SP_ArrowForward:
        name = iconName(StandardAction::Next);
        break;
    default:
        break;
    }
    const QIcon icon = name.isEmpty() ? QIcon() : namedIcon(name);
    return icon.isNull() ? QProxyStyle::standardIcon(which, option, widget) : icon;
}

void VisualStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    if (element == PE_FrameStatusBarItem) {
        // Panels of the status bar: a thin line after each one.
        painter->save();
        painter->setPen(look::lineColor());
        const QRect r = option->rect;
        painter->drawLine(r.right(), r.top() + 2, r.right(), r.bottom() - 2);
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace zq::widgets
