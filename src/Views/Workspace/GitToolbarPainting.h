#pragma once

#include "Models/ThemeTokens.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;

// What the toolbar's command buttons share: their colours and the icon-over-label stack.
namespace GitToolbarPainting {

struct Colors
{
    QColor foreground; // icon and label
    QColor background; // behind the whole button
    friend bool operator==(const Colors &, const Colors &) = default;
};

// A primary button keeps its accent colour while hovered; either kind gets a faint accent behind it
// while hovered.
Colors colors(bool isPrimary, bool hovered, const ThemeTokens &tokens);
QColor chevronColor(bool hovered, const ThemeTokens &tokens);

inline constexpr int iconSize = 15;
inline constexpr int iconFrameHeight = 18;
inline constexpr int stackSpacing = 2;
inline constexpr qreal labelPointSize = 10.5;
inline constexpr qreal cornerRadius = 6;
// A badge sticks out this far over a button's top-right corner; the buttons keep room for it.
inline constexpr int badgeOverhangRight = 4;
inline constexpr int badgeOverhangTop = 2;

QFont labelFont();
// The icon above the label, the pair centred in the frame.
void paintStack(QPainter &painter, const QRectF &frame, const QString &icon, const QString &label,
                const QColor &color);
// The rounded hover background; nothing when the colour is clear.
void paintBackground(QPainter &painter, const QRectF &frame, const QColor &color);

} // namespace GitToolbarPainting
