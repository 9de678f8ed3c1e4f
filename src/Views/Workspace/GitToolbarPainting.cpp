/*
 * Holds the colour rules and drawing steps for toolbar buttons, kept apart from any widget. A
 * caller picks colours from its state and the theme, paints the background, then the icon and
 * label over it. Nothing is stored between calls.
 */
#include "Views/Workspace/GitToolbarPainting.h"

#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace GitToolbarPainting {

Colors colors(bool isPrimary, bool hovered, const ThemeTokens &tokens)
{
    Colors result;
    // A primary button keeps its accent foreground under the pointer; only its background changes.
    result.foreground = isPrimary ? tokens.accentBright : (hovered ? tokens.fg : tokens.fg2);
    result.background = hovered ? ThemePainting::withOpacity(tokens.accent, 0.06) : QColor(Qt::transparent);
    return result;
}

QColor chevronColor(bool hovered, const ThemeTokens &tokens)
{
    return hovered ? tokens.fg : tokens.fg3;
}

QFont labelFont()
{
    return ThemePainting::designFont(labelPointSize);
}

void paintStack(QPainter &painter, const QRectF &frame, const QString &icon, const QString &label,
                const QColor &color)
{
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const qreal labelHeight = metrics.height();
    // Centres icon, gap and label as one block: a block 30 high in a frame of 38 starts 4 below
    // the frame's top.
    const qreal top = frame.top() + (frame.height() - (iconFrameHeight + stackSpacing + labelHeight)) / 2;
    const QRectF iconFrame(frame.left(), top, frame.width(), iconFrameHeight);
    const QRectF square(iconFrame.center().x() - iconSize / 2.0, iconFrame.center().y() - iconSize / 2.0, iconSize,
                        iconSize);
    Symbols::paint(painter, square, icon, color);

    const QRectF labelRect(frame.left(), iconFrame.bottom() + stackSpacing, frame.width(), labelHeight);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // A label wider than the frame is cut with an ellipsis at its end.
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(label, Qt::ElideRight, frame.width()));
    painter.restore();
}

void paintBackground(QPainter &painter, const QRectF &frame, const QColor &color)
{
    // Buttons that aren't hovered get a transparent background, so there is nothing to fill.
    if (color.alpha() == 0)
        return;
    QPainterPath path;
    path.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(path, color);
}

} // namespace GitToolbarPainting
