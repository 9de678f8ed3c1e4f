/*
 * Paints a small button from its current state instead of from a native style. The fixed frame is
 * set once in the constructor, and the colours are looked up from the palette and theme tokens at
 * paint time. Painting goes from back to front: a tile for the checked or pressed state, the
 * symbol, then the focus ring.
 */
#include "Views/Diff/HeaderSymbolButton.h"

#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

constexpr qreal tileRadius = 4;
constexpr qreal tileOpacity = 0.2;

} // namespace

HeaderSymbolButton::HeaderSymbolButton(const QString &symbol, QSize frame, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_frame(frame)
{
    setFixedSize(frame);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // No colour is stored, so the observer's callback needs nothing more than a repaint.
    new ThemeObserver(this, [this] { update(); });
}

QColor HeaderSymbolButton::symbolColor() const
{
    if (!isEnabled())
        return foregroundStyle(palette(), ForegroundLevel::quaternary);
    return foregroundStyle(palette(), isChecked() ? ForegroundLevel::primary : ForegroundLevel::secondary);
}

void HeaderSymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    // The accent tile wins over the pressed one, so pressing a checked button does not change its
    // tile.
    if (isChecked() && isEnabled()) {
        QPainterPath tile;
        tile.addRoundedRect(frame, tileRadius, tileRadius);
        painter.fillPath(tile, ThemePainting::withOpacity(tokens.accent, tileOpacity));
    } else if (isDown()) {
        QPainterPath tile;
        tile.addRoundedRect(frame, tileRadius, tileRadius);
        painter.fillPath(tile, ThemePainting::withOpacity(tokens.fg, 0.08));
    }
    // In a frame 24 wide the centre is 12, so the 11 wide symbol spans 6.5 to 17.5.
    const QRectF square(frame.center().x() - symbolSize / 2.0, frame.center().y() - symbolSize / 2.0, symbolSize,
                        symbolSize);
    Symbols::paint(painter, square, m_symbol, symbolColor());
    if (hasFocus())
        ThemePainting::strokeInside(painter, frame, tileRadius, tokens.accent, 1.5);
}
