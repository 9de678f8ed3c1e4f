#pragma once

#include "Models/ThemeFonts.h"
#include "Models/ThemeTokens.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;
class QRectF;
class QWidget;
class ThemeEngine;

// What every themed widget paints with. A widget holds the one theme engine (or none, in windows
// that are not themed) and reads the scheme from its own palette, so a light or dark application
// palette picks the matching token set.
namespace ThemePainting {

// The engine's tokens for the widget's scheme; Dala's dark set without an engine.
const ThemeTokens &tokensFor(const ThemeEngine *engine, const QWidget *widget);

// The system font at a size given in points of the design (logical pixels).
// weight: "semibold", "medium", ... as in theme files; design: "monospaced" or none.
QFont designFont(double size, const QString &weight = {}, const QString &design = {});

// The current theme's font of a role (&ThemeFonts::caption, ::body, ...), the default fonts when
// the theme defines none or there is no engine, with the user's family and size offset applied.
QFont themeFont(const ThemeEngine *engine, ThemeFont ThemeFonts::*role, bool monospaced = false);

QColor withOpacity(QColor color, qreal opacity);

// A rounded rectangle's outline of the given width drawn inside the rectangle, so a thicker border
// (a focus ring) never changes the shape's outer edge.
void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width);

// Sets the colour a label or other widget draws its text in, also where its background makes it
// draw in another role than WindowText (inside a button or a list).
void setTextColor(QWidget *widget, const QColor &color);

} // namespace ThemePainting
