/*
 * Reads one text role from a theme file and turns it into a QFont. A base font is chosen first, by
 * family or else by design, and size and weight are then laid over it.
 */
#include "Models/ThemeFont.h"

#include "Models/ThemeJsonReader.h"

#include <QtGui/QFontDatabase>

using namespace Qt::StringLiterals;

namespace {

QFont::Weight weightOf(const QString &name)
{
    if (name == u"bold"_s)
        return QFont::Bold;
    if (name == u"semibold"_s)
        return QFont::DemiBold;
    if (name == u"medium"_s)
        return QFont::Medium;
    if (name == u"light"_s)
        return QFont::Light;
    return QFont::Normal;
}

QFont baseFont(const ThemeFont &font)
{
    // Testing for presence, not for content, lets even an empty family win over the design.
    if (font.family) {
        QFont named;
        named.setFamily(*font.family);
        return named;
    }
    if (font.design == u"monospaced"_s)
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font.design == u"serif"_s) {
        QFont serif(u"serif"_s);
        serif.setStyleHint(QFont::Serif);
        return serif;
    }
    // The desktop has no rounded system face: "rounded" is the general font.
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

} // namespace

// A point is 1/72 inch and a logical pixel 1/96, so 13 becomes 9.75.
double fontSizeFromPoints(double size) { return size * 72.0 / 96.0; }

QFont ThemeFont::font() const
{
    QFont result = baseFont(*this);
    const double points = fontSizeFromPoints(size);
    // Qt refuses a size of zero or less; the font keeps its own then.
    if (points > 0)
        result.setPointSizeF(points);
    // Set last, so it replaces whatever weight the base font brought along.
    result.setWeight(weightOf(weight));
    return result;
}

ThemeFont ThemeFont::read(const ThemeJsonReader &f)
{
    return {f.number(u"size"_s), f.string(u"weight"_s), f.string(u"design"_s), f.optionalString(u"family"_s)};
}
