#pragma once

#include "Models/ColorScheme.h"

#include <QtCore/QSize>
#include <QtCore/QString>

class QWidget;

// Pictures of views for a person to look at: PNGs under <build>/screenshots (build/test/screenshots
// for scripts/test). Tests never compare them; they assert through object names and values.
QString screenshotDirectory();

// Lays the widget out (showing it off screen when it is hidden), grabs it and writes <name>.png.
// Returns the file's path.
QString saveScreenshot(QWidget &widget, const QString &name);

// The widget at a fixed size under the light and under the dark application palette:
// <name>-light.png and <name>-dark.png. The widget keeps the last palette (dark) afterwards.
void saveLightAndDarkScreenshots(QWidget &widget, const QString &name, QSize size);

// One of the two: gives the widget, as its window, the scheme and the palette the appearance setting
// would give.
void setScheme(QWidget &widget, ColorScheme scheme);
