/*
 * Paints one named symbol centred in its widget, over an optional rounded tile. The setters only
 * store what the owner chose and schedule a repaint, in which paintEvent reads it all together;
 * setting the same name or symbol colour again costs no repaint.
 */
#include "Views/DesignSystem/TSymbol.h"

#include "Views/DesignSystem/Symbols.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

TSymbol::TSymbol(const QString &name, int symbolSize, QWidget *parent)
    : QWidget(parent), m_name(name), m_symbolSize(symbolSize)
{
    setFixedSize(symbolSize, symbolSize);
}

void TSymbol::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    update();
}

void TSymbol::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void TSymbol::setTile(const QColor &color, qreal radius)
{
    m_tileColor = color;
    m_tileRadius = radius;
    update();
}

void TSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = contentsRect();
    if (m_tileColor.alpha() > 0) {
        QPainterPath tile;
        tile.addRoundedRect(frame, m_tileRadius, m_tileRadius);
        painter.fillPath(tile, m_tileColor);
    }
    // The square keeps m_symbolSize whatever the frame: a 16-pixel symbol in a 24-pixel frame
    // starts 4 pixels in. Contents margins therefore shift the symbol without scaling it.
    const QRectF square(frame.center().x() - m_symbolSize / 2.0, frame.center().y() - m_symbolSize / 2.0,
                        m_symbolSize, m_symbolSize);
    Symbols::paint(painter, square, m_name, m_color);
}
