/*
 * Derives the tab bar's colours from the theme's window and text colours, and decides which tabs
 * have a separator after them.
 */
#include "Views/Shell/TabBarStyle.h"

#include "Models/ThemeTokens.h"

namespace {

QColor windowText(const ThemeTokens &tokens, qreal opacity)
{
    QColor color = tokens.fg;
    // The strength multiplies the alpha the theme's text already has: 0.8 at strength 0.55 gives
    // 0.44.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace

namespace TabBarStyle {

QColor windowBackground(const ThemeTokens &tokens)
{
    return tokens.window;
}

QColor primaryLabel(const ThemeTokens &tokens)
{
    return windowText(tokens, 1.0);
}

QColor secondaryLabel(const ThemeTokens &tokens)
{
    return windowText(tokens, 0.55);
}

QColor tertiaryLabel(const ThemeTokens &tokens)
{
    return windowText(tokens, 0.26);
}

QColor separatorLine(const ThemeTokens &tokens)
{
    return windowText(tokens, 0.12);
}

QColor tabSeparator(const ThemeTokens &tokens)
{
    return windowText(tokens, 0.06);
}

bool separatorFollows(const QList<QUuid> &tabs, const QUuid &tab, const std::optional<QUuid> &activeTab)
{
    if (tabs.isEmpty() || tabs.last() == tab)
        return false;
    if (activeTab == tab)
        return false;
    const qsizetype index = tabs.indexOf(tab);
    // With tabs A, B, C and B active, A is refused here, B by the check above and C as the last
    // one, so no line is drawn.
    const bool nextIsActive = index >= 0 && index + 1 < tabs.size() && activeTab && tabs.at(index + 1) == *activeTab;
    return !nextIsActive;
}

} // namespace TabBarStyle
