#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtGui/QColor>

// One colour of a theme file, kept as its text: "#" and six (RGB) or eight (RGBA) hexadecimal
// digits. Two colours are equal when their texts are: "#ff9500" and "#FF9500" differ.
class ThemeColor
{
public:
    ThemeColor() = default;
    // Puts "#" in front of a text that lacks it and changes nothing else.
    explicit ThemeColor(const QString &text);

    const QString &hex() const { return m_hex; }
    // Never fails: text without a leading digit gives black (transparent for 8 characters).
    QColor color() const { return m_color; }

    friend bool operator==(const ThemeColor &a, const ThemeColor &b) { return a.m_hex == b.m_hex; }

private:
    QString m_hex;
    QColor m_color = QColor::fromRgb(0, 0, 0);
};

size_t qHash(const ThemeColor &color, size_t seed = 0) noexcept;
