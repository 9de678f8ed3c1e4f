#pragma once

#include <QtCore/QString>
#include <QtGui/QFont>

#include <optional>

class ThemeJsonReader;

// Theme sizes are in logical pixels (a size of 13 is 13 pixels at 96 dpi). Qt's point sizes follow
// the desktop's font DPI setting, so this is the point size every themed font is given.
double fontSizeFromPoints(double size);

// One text role of a theme: size, weight, design and an optional family that, when present
// (even empty), replaces the design.
struct ThemeFont
{
    double size = 13;
    // "bold", "semibold", "medium", "light"; any other text (case counts) is regular.
    QString weight;
    // "monospaced", "rounded", "serif"; any other text is the default design.
    QString design;
    std::optional<QString> family;

    friend bool operator==(const ThemeFont &, const ThemeFont &) = default;

    // Needs a QGuiApplication (the system fonts come from the platform).
    QFont font() const;

    // "size" (number), "weight" and "design" (strings) required; "family" a string, null or absent.
    static ThemeFont read(const ThemeJsonReader &font);
};
