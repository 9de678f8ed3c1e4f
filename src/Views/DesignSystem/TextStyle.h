#pragma once

#include <QtCore/QString>
#include <QtGui/QFont>

// The named text sizes of the interface, for texts that take no role from the theme's fonts.
enum class TextStyle {
    body,
    callout,
    subheadline,
    caption,
    caption2,
    headline,
    title1,
    title2,
    title3,
};

struct TextStyleMetrics
{
    // In points of the design (logical pixels); fonts get fontSizeFromPoints of it.
    double size = 13;
    // As in theme files: "semibold" or regular.
    QString weight;

    friend bool operator==(const TextStyleMetrics &, const TextStyleMetrics &) = default;
};

TextStyleMetrics textStyleMetrics(TextStyle style);

// The desktop's general font (or its fixed-pitch font) at the style's size and weight.
QFont textStyleFont(TextStyle style, bool monospaced = false);
