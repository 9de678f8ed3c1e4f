/*
 * Calls a widget's callback when its theme engine, or the widget itself, signals a change that
 * affects painting. An event filter watches the widget and looks its window's engine up again on
 * show and reparenting, while follow moves the signal connections to the engine found. All these
 * paths end in notify, which lets one callback run at a time.
 */
#include "Views/DesignSystem/ThemeObserver.h"

#include "Services/ThemeEngine.h"
#include "Views/DesignSystem/WindowTheme.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

ThemeObserver::ThemeObserver(QWidget *widget, std::function<void()> onChange)
    : QObject(widget), m_widget(widget), m_onChange(std::move(onChange))
{
    widget->installEventFilter(this);
    follow(WindowTheme::engineOf(widget));
}

void ThemeObserver::follow(ThemeEngine *engine)
{
    // The old connections go first; otherwise an engine the widget has left would go on triggering
    // the callback.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_engine = engine;
    if (!engine)
        return;
    m_connections = {connect(engine, &ThemeEngine::tokensChanged, this, &ThemeObserver::notify),
                     connect(engine, &ThemeEngine::currentThemeChanged, this, &ThemeObserver::notify),
                     connect(engine, &ThemeEngine::fontsChanged, this, &ThemeObserver::notify)};
}

bool ThemeObserver::followWindowEngine()
{
    ThemeEngine *engine = WindowTheme::engineOf(m_widget);
    if (engine == m_engine)
        return false;
    follow(engine);
    return true;
}

void ThemeObserver::refresh()
{
    followWindowEngine();
    notify();
}

bool ThemeObserver::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::PaletteChange:
            notify();
            break;
        case QEvent::Show:
        case QEvent::ParentChange:
            // Being shown again under the same engine changes nothing, so the callback is skipped
            // here, whereas refresh calls it regardless.
            if (followWindowEngine())
                notify();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ThemeObserver::notify()
{
    // A widget that sets its own palette while recolouring gets a palette change of its own.
    if (m_notifying)
        return;
    // A call arriving while the callback runs is dropped, not queued, so the callback must read
    // the current state itself.
    m_notifying = true;
    m_onChange();
    m_notifying = false;
}
