/*
 * Maps each text style to a point size and a weight, and builds the matching font through
 * ThemePainting::designFont. An empty weight stands for regular, so headline differs from body by
 * its weight alone.
 */
#include "Views/DesignSystem/TextStyle.h"

#include "Views/DesignSystem/ThemePainting.h"

using namespace Qt::StringLiterals;

TextStyleMetrics textStyleMetrics(TextStyle style)
{
    switch (style) {
    case TextStyle::body:
        return {13, {}};
    case TextStyle::callout:
        return {12, {}};
    case TextStyle::subheadline:
        return {11, {}};
    case TextStyle::caption:
    case TextStyle::caption2:
        return {10, {}};
    case TextStyle::headline:
        return {13, u"semibold"_s};
    case TextStyle::title1:
        return {22, {}};
    case TextStyle::title2:
        return {17, {}};
    case TextStyle::title3:
        return {15, {}};
    }
    // Reached only by a value outside the enumerators, which then gets the metrics of body.
    return {13, {}};
}

QFont textStyleFont(TextStyle style, bool monospaced)
{
    const TextStyleMetrics metrics = textStyleMetrics(style);
    return ThemePainting::designFont(metrics.size, metrics.weight, monospaced ? u"monospaced"_s : QString());
}
