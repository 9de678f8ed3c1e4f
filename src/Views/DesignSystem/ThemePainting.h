#pragma once

#include "Models/ColorScheme.h"
#include "Models/ThemeFonts.h"
#include "Models/ThemeTokens.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;
class QRectF;
class QWidget;
class ThemeEngine;

// What every themed widget paints with. The tokens and fonts come from the engine of the widget's
// window, in the scheme its window carries (WindowTheme).
namespace ThemePainting {

// The tokens of the widget's window in the window's scheme; Dala's dark set while the window has
// no engine.
const ThemeTokens &tokensOf(const QWidget *widget);
// Light or dark, as the widget's window carries it, else as the given engine or the window's does.
ColorScheme schemeOf(const QWidget *widget, const ThemeEngine *engine = nullptr);

// Fills the widget's background with a token surface (&ThemeTokens::panel, ::window, ...) through
// its palette, and again whenever the tokens change. Called last in a constructor: the palette
// change it makes reaches the widget's own changeEvent.
void fillBackground(QWidget *widget, QColor ThemeTokens::*surface);

// The system font at a size given in points of the design (logical pixels).
// weight: "semibold", "medium", ... as in theme files; design: "monospaced" or none.
QFont designFont(double size, const QString &weight = {}, const QString &design = {});

// The current theme's font of a role (&ThemeFonts::caption, ::body, ...), the default fonts when
// the theme defines none or there is no engine, with the user's family and size offset applied.
QFont themeFont(const ThemeEngine *engine, ThemeFont ThemeFonts::*role, bool monospaced = false);
// The same through the engine of the widget's window. A widget sets such fonts in its
// ThemeObserver's callback: the window has no engine before it is first shown.
QFont themeFont(const QWidget *widget, ThemeFont ThemeFonts::*role, bool monospaced = false);

QColor withOpacity(QColor color, qreal opacity);

// A rounded rectangle's outline of the given width drawn inside the rectangle, so a thicker border
// (a focus ring) never changes the shape's outer edge.
void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width);

// Sets the colour a label or other widget draws its text in, also where its background makes it
// draw in another role than WindowText (inside a button or a list).
void setTextColor(QWidget *widget, const QColor &color);

} // namespace ThemePainting
