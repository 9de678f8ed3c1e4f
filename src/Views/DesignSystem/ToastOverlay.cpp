/*
 * Keeps one badge per toast in step with the manager. Each change runs sync, which sends off the
 * badges of vanished toasts, updates or creates the others and then lets relayout stack them.
 * m_order holds the stacking order and m_badges finds the widget by id; every id in m_order needs
 * an entry in m_badges, as relayout uses the result unchecked.
 */
#include "Views/DesignSystem/ToastOverlay.h"

#include "ViewModels/ToastManager.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ToastBadge.h"

#include <QtCore/QEvent>

ToastOverlay::ToastOverlay(ToastManager *manager, QWidget *parent) : QWidget(parent), m_manager(manager)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (parent) {
        // A child widget is not resized with its parent by itself, so the overlay takes the size
        // now and follows it through the event filter.
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    connect(manager, &ToastManager::toastsChanged, this, &ToastOverlay::sync);
    new ThemeObserver(this, [this] { refreshTheme(); });
    raise();
    sync();
}

QList<ToastBadge *> ToastOverlay::badges() const
{
    QList<ToastBadge *> result;
    for (const QUuid &id : m_order)
        result.append(m_badges.value(id));
    return result;
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(parentWidget()->rect());
            // Placed without animation, so the badges stay centred while the window is being
            // dragged to a new size.
            relayout(false);
            break;
        case QEvent::ChildAdded:
            // Widgets added later must not cover the toasts.
            raise();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToastOverlay::sync()
{
    if (!m_manager)
        return;
    QList<QUuid> order;
    for (const ToastItem &toast : m_manager->toasts())
        order.append(toast.id);

    for (auto it = m_badges.begin(); it != m_badges.end();) {
        if (!order.contains(it.key())) {
            ToastBadge *badge = it.value();
            // The badge slides up out of view and deletes itself. Erasing it from the map at once
            // keeps later relayouts and theme changes from redirecting it on its way out.
            badge->animateTo(QPoint(badge->x(), -badge->height()), 0, true);
            it = m_badges.erase(it);
        } else {
            ++it;
        }
    }

    for (const ToastItem &toast : m_manager->toasts()) {
        if (ToastBadge *badge = m_badges.value(toast.id)) {
            badge->setToast(toast);
            continue;
        }
        auto *badge = new ToastBadge(toast, this);
        badge->layoutFor(width());
        // Enters from just above the top edge, transparent; relayout moves it in.
        badge->jumpTo(QPoint((width() - badge->width()) / 2, -badge->height()), 0);
        badge->show();
        m_badges.insert(toast.id, badge);
    }
    m_order = order;
    raise();
    relayout(true);
}

void ToastOverlay::relayout(bool animated)
{
    const QMargins shadow = ToastBadge::shadowMargins();
    int cardTop = topMargin;
    for (const QUuid &id : std::as_const(m_order)) {
        ToastBadge *badge = m_badges.value(id);
        badge->layoutFor(width());
        const QRect card = badge->cardRect();
        // Centres the card, not the widget. In an overlay 800 wide, a card of 200 belongs at 300,
        // so the widget goes to 292; the first card's top of 8 puts the widget at 4. A card 38
        // high puts the next card's top at 54.
        const QPoint target((width() - card.width()) / 2 - shadow.left(), cardTop - shadow.top());
        if (animated)
            badge->animateTo(target, 1);
        else
            badge->jumpTo(target, 1);
        cardTop += card.height() + spacing;
    }
}

void ToastOverlay::refreshTheme()
{
    for (ToastBadge *badge : std::as_const(m_badges))
        badge->refreshTheme();
    relayout(false);
}
