#include "Views/DesignSystem/TButtonStyle.h"

#include "Views/DesignSystem/ThemePainting.h"

using namespace Qt::StringLiterals;
using ThemePainting::withOpacity;

const QColor &TButtonStyle::primaryLabelColor()
{
    static const QColor color = QColor::fromRgbF(0.137f, 0.102f, 0.02f, 1.0f);
    return color;
}

QColor TButtonStyle::labelColor(const ThemeTokens &tokens) const
{
    switch (kind) {
    case TButtonKind::primary:
        return primaryLabelColor();
    case TButtonKind::secondary:
        return tokens.fg;
    case TButtonKind::ghost:
        return tokens.fg2;
    case TButtonKind::destructive:
        return tokens.del;
    }
    return tokens.fg;
}

QColor TButtonStyle::fillColor(const ThemeTokens &tokens, bool pressed) const
{
    switch (kind) {
    case TButtonKind::primary:
        return pressed ? tokens.accentBright : tokens.accent;
    case TButtonKind::secondary:
        return pressed ? tokens.raised : tokens.panel;
    case TButtonKind::ghost:
        return pressed ? withOpacity(tokens.accent, 0.06) : QColor(Qt::transparent);
    case TButtonKind::destructive:
        return pressed ? withOpacity(tokens.del, 0.12) : QColor(Qt::transparent);
    }
    return Qt::transparent;
}

QColor TButtonStyle::borderColor(const ThemeTokens &tokens) const
{
    switch (kind) {
    case TButtonKind::primary:
        return tokens.accent;
    case TButtonKind::secondary:
        return tokens.stroke;
    case TButtonKind::ghost:
        return Qt::transparent;
    case TButtonKind::destructive:
        return withOpacity(tokens.del, 0.35);
    }
    return Qt::transparent;
}

QColor TButtonStyle::spinnerColor(const ThemeTokens &tokens) const
{
    return kind == TButtonKind::primary ? primaryLabelColor() : tokens.accent;
}

double TButtonStyle::labelFontSize() const { return size == TButtonSize::regular ? 12 : 11; }

QString TButtonStyle::labelFontWeight() const
{
    return kind == TButtonKind::primary ? u"semibold"_s : QString();
}

QMargins TButtonStyle::padding() const
{
    return size == TButtonSize::regular ? QMargins(12, 5, 12, 5) : QMargins(8, 3, 8, 3);
}
