#pragma once

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtGui/QColor>

#include <optional>

class QPalette;

// The tab bar is drawn in the desktop's own colours, not the theme's: the window colour and the
// window text at three strengths.
namespace TabBarStyle {

QColor windowBackground(const QPalette &palette);
QColor primaryLabel(const QPalette &palette);
QColor secondaryLabel(const QPalette &palette);
QColor tertiaryLabel(const QPalette &palette);
// The thin line under the bar.
QColor separatorLine(const QPalette &palette);
// The short lines between tabs: the separator at half strength.
QColor tabSeparator(const QPalette &palette);

// Whether a separator follows the tab: never after the last tab and never beside the active one.
bool separatorFollows(const QList<QUuid> &tabs, const QUuid &tab, const std::optional<QUuid> &activeTab);

} // namespace TabBarStyle
