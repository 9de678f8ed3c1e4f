/*
 * Implements a button that paints itself and runs a coroutine when clicked. Pointer events set the
 * hover state, which selects the colours at the next paint. The widget is larger than its visible
 * frame, leaving a strip above and to the right for the badge, so hover and clicks are tested
 * against the frame.
 */
#include "Views/Workspace/GitToolbarButton.h"

#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Workspace/BadgeCount.h"
#include "Views/Workspace/GitToolbarPainting.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace GitToolbarPainting;

namespace {

// Takes the action by value: a coroutine lambda keeps its captures in the closure, not in its own
// frame, so the closure must live until the task ends. An exception stops here.
QCoro::Task<> runDetached(GitToolbarButton::Action action)
{
    // The copy of the action lives in this frame for as long as its task runs.
    try {
        co_await action();
    } catch (...) {
    }
}

} // namespace

GitToolbarButton::GitToolbarButton(const QString &icon, const QString &label, int badge, bool isPrimary,
                                   Action action, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_isPrimary(isPrimary), m_action(std::move(action)),
      m_badge(new BadgeCount(this))
{
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // The size must be fixed before setBadge, which places the badge by the button's width.
    setFixedSize(frameWidth + badgeOverhangRight, frameHeight + badgeOverhangTop);
    new ThemeObserver(this, [this] { update(); });
    // Reads m_action at the click, so an action given later through setAction is used.
    connect(this, &QAbstractButton::clicked, this, [this] { start(m_action); });
    setBadge(badge);
}

void GitToolbarButton::start(const Action &action)
{
    // A button without an action ignores clicks.
    if (action)
        runDetached(action);
}

void GitToolbarButton::setIcon(const QString &icon)
{
    if (m_icon == icon)
        return;
    m_icon = icon;
    update();
}

int GitToolbarButton::badge() const
{
    return m_badge->count();
}

void GitToolbarButton::setBadge(int badge)
{
    m_badge->setCount(badge);
    // Set flush with the right edge, using the width the badge has after its new count.
    m_badge->move(width() - m_badge->width(), 0);
}

QRect GitToolbarButton::frameRect() const
{
    return {0, badgeOverhangTop, frameWidth, frameHeight};
}

// Limits clicks to the rounded frame: the badge strip and the cut corners don't respond.
bool GitToolbarButton::hitButton(const QPoint &position) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(frameRect()), cornerRadius, cornerRadius);
    return shape.contains(QPointF(position));
}

void GitToolbarButton::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
}

void GitToolbarButton::enterEvent(QEnterEvent *event)
{
    // Entering the widget over the badge strip is not yet a hover; mouse tracking reports the
    // later move into the frame.
    setHovered(frameRect().contains(event->position().toPoint()));
    QAbstractButton::enterEvent(event);
}

void GitToolbarButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void GitToolbarButton::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(frameRect().contains(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

void GitToolbarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colors colors = GitToolbarPainting::colors(m_isPrimary, m_hovered, ThemePainting::tokensOf(this));
    paintBackground(painter, frameRect(), colors.background);
    paintStack(painter, frameRect(), m_icon, text(), colors.foreground);
}
