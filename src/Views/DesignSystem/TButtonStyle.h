#pragma once

#include "Models/ThemeTokens.h"

#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

enum class TButtonKind {
    primary,     // the confirming action: accent fill, semibold label
    secondary,   // an ordinary action: panel fill with a border
    ghost,       // a quiet action: nothing but its label until pressed
    destructive, // a dangerous action: red-toned label and border
};

enum class TButtonSize { regular, small };

// The one button look of Tovik: colours and metrics of a kind and size in a token set. A value;
// TButton paints with it.
struct TButtonStyle
{
    TButtonKind kind = TButtonKind::secondary;
    TButtonSize size = TButtonSize::regular;
    // A key chip after the label, e.g. a shortcut; an empty hint draws no chip.
    std::optional<QString> kbdHint;
    // The label is hidden (keeping its room) and a spinner shows over it.
    bool isLoading = false;

    friend bool operator==(const TButtonStyle &, const TButtonStyle &) = default;

    // The dark, warm label of primary buttons on a light tint; on a dark tint it is white.
    static const QColor &primaryLabelColor();

    // A primary label is chosen for the fill it sits on, so pressing keeps it readable.
    QColor labelColor(const ThemeTokens &tokens, bool pressed = false) const;
    QColor fillColor(const ThemeTokens &tokens, bool pressed) const;
    QColor borderColor(const ThemeTokens &tokens) const;
    QColor spinnerColor(const ThemeTokens &tokens) const;
    // The key chip's text: the label's colour on the tint of a primary button, else muted.
    QColor chipTextColor(const ThemeTokens &tokens, bool pressed = false) const;
    bool showsChip() const;

    // Label size in points and its weight ("semibold" or regular, as in theme files).
    double labelFontSize() const;
    QString labelFontWeight() const;
    // Around the label row.
    QMargins padding() const;

    static constexpr double cornerRadius = 3;
    static constexpr double borderWidth = 1;
    static constexpr int chipSpacing = 4;
    static constexpr double chipFontSize = 10;
    static constexpr QMargins chipPadding{5, 1, 5, 1};
    // Whole button while disabled and not loading.
    static constexpr double disabledOpacity = 0.45;
    // Whole button while pressed and not loading.
    static constexpr double pressedScale = 0.99;
};
