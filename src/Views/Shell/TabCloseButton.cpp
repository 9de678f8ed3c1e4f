/*
 * Eases a round button between its idle, hovered and pressed looks. Pointer events change
 * m_hovering or m_pressed, applyLook() works out the target for that pair, and three property
 * animations run as one group from the current values towards it. Each property setter stores its
 * value and asks for a repaint, and paintEvent() draws from the stored values alone. A theme
 * change sets the symbol colour directly, without easing.
 */
#include "Views/Shell/TabCloseButton.h"

#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Shell/TabBarStyle.h"

#include <QtCore/QParallelAnimationGroup>
#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QEnterEvent>
#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

TabCloseButtonLook tabCloseButtonLook(bool pressed, bool hovered, const QColor &secondaryLabel)
{
    TabCloseButtonLook look;
    look.symbol = hovered ? QColor(Qt::white) : secondaryLabel;
    // A press outranks hovering for fill and scale: both together give a white symbol, 0.25 and
    // 0.85, hovering alone 0.15 and 1.0.
    look.fillOpacity = pressed ? 0.25 : (hovered ? 0.15 : 0.0);
    look.scale = pressed ? 0.85 : 1.0;
    return look;
}

TabCloseButton::TabCloseButton(std::function<bool()> reduceMotion, QWidget *parent)
    : QAbstractButton(parent), m_reduceMotion(std::move(reduceMotion)), m_animation(new QParallelAnimationGroup(this)),
      m_symbolAnimation(new QPropertyAnimation(this, "symbolColor", this)),
      m_fillAnimation(new QPropertyAnimation(this, "fillOpacity", this)),
      m_scaleAnimation(new QPropertyAnimation(this, "scale", this))
{
    setObjectName(u"tab.close"_s);
    setFixedSize(diameter, diameter);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves arrive only while a mouse button is held, and hovering could not
    // follow the pointer across the circle's edge inside the square widget.
    setMouseTracking(true);
    setAccessibleName(localized(u"Close tab"_s));
    for (QPropertyAnimation *animation : {m_symbolAnimation, m_fillAnimation, m_scaleAnimation}) {
        animation->setDuration(animationMilliseconds);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        // Adding an animation passes its ownership from the button to the group.
        m_animation->addAnimation(animation);
    }
    // Only the symbol needs a starting value; fill and scale already hold the idle look from their
    // initialisers, 0 and 1.
    m_symbolColor = targetLook().symbol;
    // Another theme, or light or dark, gives the resting symbol its new colour at once.
    new ThemeObserver(this, [this] {
        // A running animation would go on writing the old theme's colour over the new one.
        m_animation->stop();
        setSymbolColor(targetLook().symbol);
    });
    connect(this, &QAbstractButton::pressed, this, [this] { setPressed(true); });
}

TabCloseButtonLook TabCloseButton::targetLook() const
{
    return tabCloseButtonLook(m_pressed, m_hovering, TabBarStyle::secondaryLabel(ThemePainting::tokensOf(this)));
}

void TabCloseButton::setSymbolColor(const QColor &color)
{
    m_symbolColor = color;
    update();
}

void TabCloseButton::setFillOpacity(qreal opacity)
{
    m_fillOpacity = opacity;
    update();
}

void TabCloseButton::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

void TabCloseButton::setHovering(bool hovering)
{
    // Every mouse move comes through here; without this check each one would restart the easing.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    applyLook();
}

void TabCloseButton::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    applyLook();
}

void TabCloseButton::applyLook()
{
    const TabCloseButtonLook target = targetLook();
    // Stopping leaves the properties where they are, and the new easing starts from there: a
    // button released at scale 0.9 grows from 0.9 to 1.0 without a jump.
    m_animation->stop();
    if (m_reduceMotion && m_reduceMotion()) {
        setSymbolColor(target.symbol);
        setFillOpacity(target.fillOpacity);
        setScale(target.scale);
        return;
    }
    m_symbolAnimation->setStartValue(m_symbolColor);
    m_symbolAnimation->setEndValue(target.symbol);
    m_fillAnimation->setStartValue(m_fillOpacity);
    m_fillAnimation->setEndValue(target.fillOpacity);
    m_scaleAnimation->setStartValue(m_scale);
    m_scaleAnimation->setEndValue(target.scale);
    m_animation->start();
}

// QAbstractButton asks this before it takes a press, so the corners of the square do not react. In
// the 18-pixel square the centre is (9, 9): the point (9, 0) has a squared distance of 81 and just
// counts, the corner (0, 0) has 162 and does not.
bool TabCloseButton::hitButton(const QPoint &position) const
{
    const QPointF offset = QPointF(position) - QRectF(rect()).center();
    const qreal radius = diameter / 2.0;
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void TabCloseButton::enterEvent(QEnterEvent *event)
{
    // Entering the square is not yet entering the circle, so the position decides here too.
    setHovering(hitButton(event->position().toPoint()));
    QAbstractButton::enterEvent(event);
}

void TabCloseButton::leaveEvent(QEvent *event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void TabCloseButton::mouseMoveEvent(QMouseEvent *event)
{
    setHovering(hitButton(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

void TabCloseButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Closing the last tab can take the whole bar, this button with it, before the click returns.
    const QPointer<TabCloseButton> self(this);
    QAbstractButton::mouseReleaseEvent(event);
    // The press ends with the release, also when the pointer left the circle meanwhile.
    if (self)
        setPressed(false);
}

void TabCloseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre and back makes the scale act about the centre; at 0.85 the
    // circle is drawn 15.3 pixels wide while the widget keeps its size.
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    if (m_fillOpacity > 0) {
        QColor fill(Qt::white);
        fill.setAlphaF(m_fillOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
    }
    const qreal symbolSize = 9;
    Symbols::paint(painter, QRectF(centre.x() - symbolSize / 2, centre.y() - symbolSize / 2, symbolSize, symbolSize),
                   u"xmark"_s, m_symbolColor);
}
