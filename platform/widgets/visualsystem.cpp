/*
 * Builds the look's palette and installs it, together with the style and the bundled resources, on
 * the application. It also applies the look's margins and spacing to layouts. applyVisualSystem
 * registers resources before installing the style, whose standard icons are looked up by name
 * among the bundled pictures.
 */
#include "platform/widgets/visualsystem.h"

#include "platform/widgets/visualstyle.h"
#include "resources/resources.h"

#include <QApplication>
#include <QLayout>

namespace zq::widgets
{

QPalette visualPalette()
{
    // Starts from a default palette, so roles not set here keep Qt's defaults. A role set without
    // a group applies to every colour group.
    QPalette p;
    p.setColor(QPalette::Window, look::windowColor());
    p.setColor(QPalette::WindowText, look::textColor());
    p.setColor(QPalette::Base, look::baseColor());
    p.setColor(QPalette::AlternateBase, look::alternateRowColor());
    p.setColor(QPalette::Text, look::textColor());
    p.setColor(QPalette::Button, QColor(0xf7, 0xf9, 0xfc));
    p.setColor(QPalette::ButtonText, look::textColor());
    p.setColor(QPalette::Highlight, look::highlightColor());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xe6));
    p.setColor(QPalette::ToolTipText, look::textColor());
    p.setColor(QPalette::PlaceholderText, look::disabledTextColor());
    p.setColor(QPalette::Link, look::highlightColor());
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xe8, 0xed, 0xf3));
    p.setColor(QPalette::Mid, QColor(0xc4, 0xcd, 0xd9));
    p.setColor(QPalette::Dark, QColor(0x9a, 0xa6, 0xb5));
    // These Disabled overrides must come after the all-group settings, because setting a role
    // without a group would overwrite them.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, look::disabledTextColor());
    p.setColor(QPalette::Disabled, QPalette::Base, look::windowColor());
    // Inactive highlight keeps the active colours, so selections in unfocused windows look the
    // same as in focused ones.
    p.setColor(QPalette::Inactive, QPalette::Highlight, look::highlightColor());
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    return p;
}

void applyVisualSystem(QApplication &app)
{
    zq::resources::init();
    // QApplication takes ownership of the style object.
    app.setStyle(new VisualStyle);
    app.setPalette(visualPalette());
}

void useWindowMargins(QLayout *layout)
{
    layout->setContentsMargins(look::kWindowMargin, look::kWindowMargin, look::kWindowMargin,
                               look::kWindowMargin);
    layout->setSpacing(look::kSpacing);
}

void useInnerSpacing(QLayout *layout)
{
    // Inner rows add no margin of their own. Only a window's top layout gets kWindowMargin, so
    // nested layouts do not double the border.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(look::kSpacing);
}

} // namespace zq::widgets
