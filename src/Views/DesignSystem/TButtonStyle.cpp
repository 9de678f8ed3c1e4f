/*
 * Maps a button's kind, size and pressed state to colours and metrics. The functions only read the
 * style and the tokens passed in, so a caller can ask again after a theme change without resetting
 * anything. Some colours build on others: a primary label is derived from the fill, and its
 * spinner and chip text from that label, so changing the primary fill affects all of them.
 */
#include "Views/DesignSystem/TButtonStyle.h"

#include "Models/ColorContrast.h"
#include "Views/DesignSystem/ThemePainting.h"

using namespace Qt::StringLiterals;
using ThemePainting::withOpacity;

const QColor &TButtonStyle::primaryLabelColor() { return ColorContrast::nearBlack(); }

QColor TButtonStyle::labelColor(const ThemeTokens &tokens, bool pressed) const
{
    switch (kind) {
    case TButtonKind::primary:
        // As a platform's prominent button: white or near-black, whichever reads on the tint.
        return ColorContrast::labelOn(fillColor(tokens, pressed));
    case TButtonKind::secondary:
        return tokens.fg;
    case TButtonKind::ghost:
        return tokens.fg2;
    case TButtonKind::destructive:
        return tokens.del;
    }
    // Each enumerator returns above; this serves only a kind outside the enumeration.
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

// The spinner of a primary button lies on an accent fill, where the accent colour would not show,
// so it takes the label colour chosen for the unpressed fill.
QColor TButtonStyle::spinnerColor(const ThemeTokens &tokens) const
{
    return kind == TButtonKind::primary ? labelColor(tokens) : tokens.accent;
}

QColor TButtonStyle::chipTextColor(const ThemeTokens &tokens, bool pressed) const
{
    return kind == TButtonKind::primary ? labelColor(tokens, pressed) : tokens.fg3;
}

// True also guarantees that kbdHint holds a value, which TButton relies on when it dereferences
// the hint to draw it.
bool TButtonStyle::showsChip() const { return kbdHint && !kbdHint->isEmpty(); }

double TButtonStyle::labelFontSize() const { return size == TButtonSize::regular ? 12 : 11; }

QString TButtonStyle::labelFontWeight() const
{
    return kind == TButtonKind::primary ? u"semibold"_s : QString();
}

// A regular button is thus 24 wider and 10 higher than its label row, a small one 16 wider and 6
// higher.
QMargins TButtonStyle::padding() const
{
    return size == TButtonSize::regular ? QMargins(12, 5, 12, 5) : QMargins(8, 3, 8, 3);
}
