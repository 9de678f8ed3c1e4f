#include "Views/Workspace/GitToolbarSplitButton.h"

#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Workspace/BadgeCount.h"
#include "Views/Workspace/GitToolbarPainting.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMenu>

using namespace GitToolbarPainting;
using namespace Qt::StringLiterals;

GitToolbarSplitButton::GitToolbarSplitButton(const QString &icon, const QString &label, int badge, bool isPrimary,
                                             GitToolbarButton::Action action, MenuContent menuContent,
                                             QWidget *parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_isPrimary(isPrimary),
      m_action(std::move(action)), m_menuContent(std::move(menuContent)), m_badge(new BadgeCount(this)),
      m_menu(new QMenu(this))
{
    setAccessibleName(label);
    setMouseTracking(true);
    setFixedSize(mainWidth + chevronWidth + badgeOverhangRight, frameHeight + badgeOverhangTop);
    m_menu->setObjectName(u"git-toolbar.menu"_s);
    new ThemeObserver(this, [this] { update(); });
    setBadge(badge);
}

void GitToolbarSplitButton::setIcon(const QString &icon)
{
    if (m_icon == icon)
        return;
    m_icon = icon;
    update();
}

int GitToolbarSplitButton::badge() const
{
    return m_badge->count();
}

void GitToolbarSplitButton::setBadge(int badge)
{
    m_badge->setCount(badge);
    m_badge->move(width() - m_badge->width(), 0);
}

QRect GitToolbarSplitButton::frameRect() const
{
    return {0, badgeOverhangTop, mainWidth + chevronWidth, frameHeight};
}

QRect GitToolbarSplitButton::mainRect() const
{
    return {0, badgeOverhangTop, mainWidth, frameHeight};
}

QRect GitToolbarSplitButton::chevronRect() const
{
    return {mainWidth, badgeOverhangTop, chevronWidth, frameHeight};
}

void GitToolbarSplitButton::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
}

void GitToolbarSplitButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The label is painted, not held by a widget that other code retranslates.
    if (event->type() == QEvent::LanguageChange) {
        m_label = relocalized(m_label);
        setAccessibleName(m_label);
        update();
    }
}

void GitToolbarSplitButton::enterEvent(QEnterEvent *event)
{
    setHovered(frameRect().contains(event->position().toPoint()));
    QWidget::enterEvent(event);
}

void GitToolbarSplitButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void GitToolbarSplitButton::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(frameRect().contains(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void GitToolbarSplitButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint position = event->position().toPoint();
    m_mainPressed = mainRect().contains(position);
    if (chevronRect().contains(position))
        openMenu();
    event->accept();
}

void GitToolbarSplitButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const bool clicked = m_mainPressed && mainRect().contains(event->position().toPoint());
    m_mainPressed = false;
    event->accept();
    if (clicked)
        GitToolbarButton::start(m_action);
}

void GitToolbarSplitButton::openMenu()
{
    m_menu->clear();
    if (m_menuContent)
        m_menuContent(*m_menu);
    if (m_menu->isEmpty())
        return;
    m_menu->popup(mapToGlobal(chevronRect().bottomLeft() + QPoint(0, 1)));
}

void GitToolbarSplitButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    const Colors colors = GitToolbarPainting::colors(m_isPrimary, m_hovered, tokens);
    paintBackground(painter, frameRect(), colors.background);
    paintStack(painter, mainRect(), m_icon, m_label, colors.foreground);
    // A 6-point semibold chevron: drawn as a stroke, since the symbol file's thin line all but
    // vanishes at this size.
    const QPointF centre = QRectF(chevronRect()).center();
    const qreal half = chevronSize / 2.0;
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-half, -half / 2));
    chevron.lineTo(centre + QPointF(0, half / 2));
    chevron.lineTo(centre + QPointF(half, -half / 2));
    painter.setPen(QPen(chevronColor(m_hovered, tokens), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron);
}
