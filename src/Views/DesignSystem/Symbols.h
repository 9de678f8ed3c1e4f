#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

class QPainter;
class QRectF;

// Tovik's symbols: small monochrome SVGs (resources/icons/symbols/<name>.svg, embedded as
// ":/symbols/<name>.svg") drawn in one colour, usually a design token. Desktop icon themes cannot
// take a token colour, so themed controls use these. A symbol of size s fills an s × s square of
// logical pixels. GUI thread only.
namespace Symbols {

QString resourcePath(const QString &name);
bool exists(const QString &name);

// The symbol in a square of `size` logical pixels, every drawn pixel in `color` (its alpha kept).
// Cached; an unknown name gives an empty, transparent pixmap.
QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);

// Draws the symbol centred in the square, at the painter's device pixel ratio.
void paint(QPainter &painter, const QRectF &square, const QString &name, const QColor &color);

// For tool buttons and actions: the colour in every mode, dimmed like a disabled button when
// disabled.
QIcon icon(const QString &name, const QColor &color, int size = 16);

} // namespace Symbols
