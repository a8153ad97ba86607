/*
 * Checks that every picture the program asks for loads and draws something: registry windows,
 * navigator modules and their tiles, standard actions, and all bundled icon files. It also checks
 * that each standard action has its own icon name and caption, that unknown names give null icons,
 * and that a disabled tile is grey yet still visible. The helper draws is the shared test of
 * "loads": it renders an icon at a square size and looks for any visible pixel.
 */
#include "platform/widgets/icons.h"
#include "schema/windowregistry.h"

#include <QColor>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

using namespace zq::widgets;

namespace
{

// A picture that loads: not null and not blank.
bool draws(const QIcon &icon, int edge)
{
    const QImage img = icon.pixmap(QSize(edge, edge)).toImage();
    // A null image means no pixmap could be made. Otherwise the first pixel with nonzero alpha
    // proves something was drawn, so a wholly transparent picture fails.
    if (img.isNull())
        return false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

TEST(Icons, EveryRegistryEntryAndTileHasAPictureThatLoads)
{
    for (const auto &e : zq::schema::menuEntries()) {
        if (e.level == 0)
            continue; // top-level menus carry no picture
        SCOPED_TRACE(e.name.toStdString());
        // The icon name and the icon itself are checked separately, so a name that maps to a
        // missing file still fails the draw check.
        EXPECT_FALSE(iconNameForWindow(e.name).isEmpty());
        EXPECT_TRUE(draws(iconForWindow(e.name), 32));
    }
    for (const auto &module : zq::schema::navigatorModules()) {
        SCOPED_TRACE(module.caption.toStdString());
        EXPECT_TRUE(draws(iconForModule(module.caption), 16));
        // Module icon names carry the "module-" prefix, which keeps them apart from window icon
        // names.
        EXPECT_TRUE(iconNameForModule(module.caption).startsWith("module-"));
        for (const auto &t : module.tiles) {
            SCOPED_TRACE(t.tileName.toStdString());
            EXPECT_TRUE(draws(iconForWindow(t.menuName), 48));
        }
    }
    // The table names no entry the registry lacks (a misspelt name would fall back silently).
    for (const QString &name : windowsWithOwnIcon())
        EXPECT_NE(zq::schema::findMenuEntry(name), nullptr) << name.toStdString();
    // An unknown window name gives a null icon rather than some default picture.
    EXPECT_TRUE(iconForWindow("noSuchEntry").isNull());
}

TEST(Icons, EveryStandardActionHasItsOwnPictureAndCaption)
{
    QSet<QString> names;
    QSet<QString> texts;
    for (StandardAction a : standardActions()) {
        SCOPED_TRACE(iconName(a).toStdString());
        EXPECT_TRUE(draws(icon(a), 22));
        EXPECT_FALSE(actionText(a).isEmpty());
        names.insert(iconName(a));
        texts.insert(actionText(a));
    }
    // A set holds each value once, so equal sizes mean no two actions share an icon name or a
    // caption. A single duplicate would leave the set one short.
    EXPECT_EQ(names.size(), standardActions().size());
    EXPECT_EQ(texts.size(), standardActions().size());
    // Every bundled file loads, message box pictures included.
    const QStringList bundled = bundledIconNames();
    for (const char *name : {"msg-information", "msg-warning", "msg-error", "msg-question"})
        EXPECT_TRUE(bundled.contains(QString::fromLatin1(name))) << name;
    for (const QString &name : bundled)
        EXPECT_TRUE(draws(namedIcon(name), 24)) << name.toStdString();
    EXPECT_TRUE(namedIcon("no-such-picture").isNull());
}

TEST(Icons, DisabledPictureIsGreyButVisible)
{
    const QIcon customer = iconForWindow("mnuKh");
    // The third argument selects the enabled or disabled picture. Both must have the same size for
    // the pixel-by-pixel comparison.
    const QImage on = tilePixmap(customer, 48, true).toImage();
    const QImage off = tilePixmap(customer, 48, false).toImage();
    ASSERT_EQ(on.size(), off.size());
    int coloured = 0, visible = 0;
    for (int y = 0; y < off.height(); ++y) {
        for (int x = 0; x < off.width(); ++x) {
            const QRgb c = off.pixel(x, y);
            if (qAlpha(c) == 0)
                continue;
            ++visible;
            // The limit "on + 1" means the disabled pixel's alpha is at most the enabled one's, so
            // the grey picture is never more opaque anywhere.
            EXPECT_LT(qAlpha(c), qAlpha(on.pixel(x, y)) + 1);
            // A grey pixel has equal red, green and blue, and any other visible pixel counts as
            // coloured.
            if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
                ++coloured;
        }
    }
    // A tenth of 48 × 48 = 2304 pixels is 230, so more than 230 pixels must be visible.
    EXPECT_GT(visible, 48 * 48 / 10); // never invisible
    EXPECT_EQ(coloured, 0);           // never looks active
}
