#pragma once

#include "platform/widgets/visualsystem.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QString>

// For the length of a screenshot test: the program's look with the Chinese font the pictures
// are reviewed in; the application's own font, style and palette come back afterwards.
class ScreenshotLook
{
public:
    ScreenshotLook() : m_font(QApplication::font()), m_palette(QApplication::palette())
    {
        zq::widgets::applyVisualSystem(*qApp);
        if (QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei"))) {
            QFont f(QStringLiteral("WenQuanYi Micro Hei"));
            f.setPointSize(10);
            QApplication::setFont(f);
        }
    }
    ~ScreenshotLook()
    {
        QApplication::setFont(m_font);
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(m_palette);
    }
    ScreenshotLook(const ScreenshotLook &) = delete;
    ScreenshotLook &operator=(const ScreenshotLook &) = delete;

    // Where a picture is kept for review: $ZQ_SHOTS_DIR, else /tmp.
    static QString path(const QString &name)
    {
        const QString dir = qEnvironmentVariableIsEmpty("ZQ_SHOTS_DIR") ? QStringLiteral("/tmp")
                                                                        : qEnvironmentVariable("ZQ_SHOTS_DIR");
        return QDir(dir).filePath(name);
    }

private:
    QFont m_font;
    QPalette m_palette;
};
