/*
 * Measures the contrast between two colours and adjusts a colour or its opacity until a wanted
 * ratio is met. Everything rests on ratio, which compares relative luminances and ignores alpha,
 * so a translucent colour has to be blended with over before it is measured.
 */
#include "Models/ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace ColorContrast {

namespace {

double linear(double channel)
{
    // Undoes the sRGB transfer curve, since luminance weights apply to linear light only.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double ratio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Symmetric in its arguments; 0.05 keeps the divisor above zero, so white on black gives 1.05
    // / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor &top, const QColor &bottom)
{
    const QColor t = top.toRgb();
    const QColor b = bottom.toRgb();
    // Only the top colour's alpha counts; the bottom is taken as opaque, and so is the result.
    const double a = t.alphaF();
    return QColor::fromRgbF(float(t.redF() * a + b.redF() * (1 - a)), float(t.greenF() * a + b.greenF() * (1 - a)),
                            float(t.blueF() * a + b.blueF() * (1 - a)));
}

const QColor &nearBlack()
{
    // Dark and warm, as the primary buttons' label has always been.
    static const QColor color = QColor::fromRgbF(0.137f, 0.102f, 0.02f, 1.0f);
    return color;
}

QColor labelOn(const QColor &fill)
{
    const QColor white(Qt::white);
    return ratio(white, fill) >= ratio(nearBlack(), fill) ? white : nearBlack();
}

QColor nearestWithContrast(const QColor &color, const QColor &background, double wanted)
{
    if (ratio(color, background) >= wanted)
        return color;
    const QColor hsl = color.toHsl();
    const float hue = hsl.hslHueF();
    const float saturation = hsl.hslSaturationF();
    const float lightness = hsl.lightnessF();
    const float alpha = color.alphaF();
    // Walk away from the original lightness in both directions in small steps; the first
    // lightness that reaches the ratio is the nearest.
    constexpr int steps = 1000;
    for (int step = 1; step <= steps; ++step) {
        const float delta = float(step) / steps;
        // Both sides are tried at each distance of 0.001, so when both would pass the darker one
        // wins.
        for (const float candidate : {lightness - delta, lightness + delta}) {
            if (candidate < 0 || candidate > 1)
                continue;
            QColor moved = QColor::fromHslF(hue, saturation, candidate, alpha);
            if (ratio(moved, background) >= wanted)
                return moved.toRgb();
        }
    }
    // No lightness of this hue reached the ratio, so the better of white and black is returned,
    // even if it also falls short.
    return ratio(QColor(Qt::white), background) >= ratio(QColor(Qt::black), background) ? QColor(Qt::white)
                                                                                          : QColor(Qt::black);
}

double alphaForContrast(const QColor &color, const QColor &background, double alpha, double wanted)
{
    double a = std::clamp(alpha, 0.0, 1.0);
    while (a < 1.0) {
        QColor top = color;
        top.setAlphaF(float(a));
        if (ratio(over(top, background), background) >= wanted)
            return a;
        a = std::min(1.0, a + 0.01);
    }
    // Full opacity is the ceiling, returned whether or not it reaches the wanted ratio.
    return 1.0;
}

} // namespace ColorContrast
