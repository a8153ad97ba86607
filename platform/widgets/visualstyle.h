#pragma once

#include <QProxyStyle>

namespace zq::widgets
{

// The client's style: Fusion with the look's measures (icon sizes, spacing, margins), the
// bundled icon set for message boxes and standard buttons, and status bar panels separated by
// a thin line.
class VisualStyle : public QProxyStyle
{
    Q_OBJECT
public:
    VisualStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

} // namespace zq::widgets
