/*
 * Saves widgets as PNG files in a folder fixed at build time, in one or both colour schemes. For a
 * pair, the widget is resized once, and each scheme is set before its picture is taken. Afterwards
 * the widget keeps the new size and the dark scheme.
 */
#include "support/Screenshots.h"

#include "Models/AppearancePalettes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

QString screenshotDirectory()
{
    const QString folder = QStringLiteral(TOVIK_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return folder;
}

QString saveScreenshot(QWidget &widget, const QString &name)
{
    if (!widget.isVisible()) {
        // Set before show(), so the widget becomes visible to Qt and is laid out without a window
        // appearing on the screen.
        widget.setAttribute(Qt::WA_DontShowOnScreen);
        widget.show();
    }
    // Layout requests and deferred polishing arrive as posted events.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QString path = screenshotDirectory() + u'/' + name + u".png"_s;
    widget.grab().save(path);
    return path;
}

void setScheme(QWidget &widget, ColorScheme scheme)
{
    // The scheme first: the palette change that follows makes the themed widgets repaint in it.
    widget.setProperty(colorSchemeProperty, int(scheme));
    widget.setPalette(AppearancePalettes::forScheme(scheme));
    QCoreApplication::sendPostedEvents();
}

void saveLightAndDarkScreenshots(QWidget &widget, const QString &name, QSize size)
{
    widget.resize(size);
    setScheme(widget, ColorScheme::light);
    saveScreenshot(widget, name + u"-light"_s);
    setScheme(widget, ColorScheme::dark);
    saveScreenshot(widget, name + u"-dark"_s);
}
