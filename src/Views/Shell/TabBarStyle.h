#pragma once

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtGui/QColor>

#include <optional>

struct ThemeTokens;

// The tab bar is drawn in the theme's colours, like the panes under it: the window colour and the
// theme's text at three strengths.
namespace TabBarStyle {

QColor windowBackground(const ThemeTokens &tokens);
QColor primaryLabel(const ThemeTokens &tokens);
QColor secondaryLabel(const ThemeTokens &tokens);
QColor tertiaryLabel(const ThemeTokens &tokens);
// The thin line under the bar.
QColor separatorLine(const ThemeTokens &tokens);
// The short lines between tabs: the separator at half strength.
QColor tabSeparator(const ThemeTokens &tokens);

// Whether a separator follows the tab: never after the last tab and never beside the active one.
bool separatorFollows(const QList<QUuid> &tabs, const QUuid &tab, const std::optional<QUuid> &activeTab);

} // namespace TabBarStyle
