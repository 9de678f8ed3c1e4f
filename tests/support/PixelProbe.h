#pragma once

#include <QtCore/QPoint>
#include <QtGui/QColor>

#include "support/ThemePrinters.h"

#include <gtest/gtest.h>

#include <vector>

class QImage;
class QRect;
class QWidget;

// Pixel checks of rendered widgets, away from text, with a small tolerance for blending.
namespace PixelProbe {

// The colour at a point of what the widget shows (its children included).
QColor pixelAt(QWidget &widget, QPoint point);
// A translucent colour laid over an opaque one.
QColor blended(const QColor &over, const QColor &under);
// Every channel within the tolerance; the message names both colours.
testing::AssertionResult near(const QColor &actual, const QColor &expected, int tolerance = 2);
// For each column of the rectangle: whether any of its pixels stands out from the background,
// taken at the rectangle's top-left corner (text, a divider).
std::vector<bool> inkColumns(const QImage &image, const QRect &rect);
// The same for each row of pixels of the rectangle, top to bottom.
std::vector<bool> inkRows(const QImage &image, const QRect &rect);

} // namespace PixelProbe
