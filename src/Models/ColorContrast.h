#pragma once

#include <QtGui/QColor>

// Legibility arithmetic of colours as the eye sees them on screen: sRGB relative luminance and
// the contrast ratio between two colours (1 to 21), as the common accessibility guidelines define
// them. Body text wants 4.5:1 against what it is drawn on, large text and small graphic labels
// (pills) 3:1.
namespace ColorContrast {

inline constexpr double bodyText = 4.5;
inline constexpr double largeText = 3.0;

double relativeLuminance(const QColor &color);
// Of two opaque colours; the alpha of either is ignored.
double ratio(const QColor &a, const QColor &b);
// `top`, with its alpha, laid over the opaque `bottom`.
QColor over(const QColor &top, const QColor &bottom);

// The label of a filled (tinted) control: white, or the near-black used for dark labels,
// whichever contrasts more with the fill.
QColor labelOn(const QColor &fill);
const QColor &nearBlack();

// The colour closest to `color` (same hue, lightness moved as little as possible) that reaches
// `wanted` against the opaque `background`; `color` itself when it already does. Falls back to
// black or white, whichever contrasts more, when no lightness of the hue reaches it.
QColor nearestWithContrast(const QColor &color, const QColor &background, double wanted);

// The smallest alpha, at least `alpha`, at which `color` laid over `background` contrasts with
// it by `wanted`; 1 when even the opaque colour falls short.
double alphaForContrast(const QColor &color, const QColor &background, double alpha, double wanted);

} // namespace ColorContrast
