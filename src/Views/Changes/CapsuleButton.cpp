/*
 * Measures, draws and hit-tests a button whose visible shape is a capsule around its title. The
 * measuring and painting helpers are static, so the look can be had without a widget, and the
 * button's own size hint and paint event go through them. Painting and hit-testing centre the same
 * size in the widget, so a click counts just where the capsule is drawn.
 */
#include "Views/Changes/CapsuleButton.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 3;
constexpr qreal fillOpacity = 0.15;

} // namespace

CapsuleButton::CapsuleButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize CapsuleButton::capsuleSize(const QString &title, const QFont &font)
{
    const QFontMetrics metrics(font);
    // A title 40 px wide in a font 14 px high gives 60 by 20.
    return {metrics.horizontalAdvance(title) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void CapsuleButton::paintCapsule(QPainter &painter, const QRectF &rect, const QString &title, const QFont &font,
                                 const QColor &color, qreal opacity)
{
    painter.save();
    // Multiplied, so an opacity the caller has already set still counts.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const qreal radius = rect.height() / 2;
    capsule.addRoundedRect(rect, radius, radius);
    QColor fill = color;
    // A colour with alpha 0.5 is filled at 0.5 * 0.15 = 0.075.
    fill.setAlphaF(fill.alphaF() * fillOpacity);
    painter.fillPath(capsule, fill);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, title);
    painter.restore();
}

QSize CapsuleButton::sizeHint() const { return capsuleSize(text(), font()); }

void CapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSize capsule = sizeHint();
    QRectF area(QPointF(0, 0), QSizeF(capsule));
    area.moveCenter(QRectF(rect()).center());
    paintCapsule(painter, area, text(), font(), m_color, isDown() ? 0.7 : 1);
}

bool CapsuleButton::hitButton(const QPoint &position) const
{
    // Only the capsule answers, not its corners.
    QPainterPath capsule;
    const QSize size = sizeHint();
    QRectF area(QPointF(0, 0), QSizeF(size));
    area.moveCenter(QRectF(rect()).center());
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    return capsule.contains(position);
}
