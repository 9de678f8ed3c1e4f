#include "Views/DesignSystem/ThemeObserver.h"

#include "Services/ThemeEngine.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

ThemeObserver::ThemeObserver(QWidget *widget, ThemeEngine *engine, std::function<void()> onChange)
    : QObject(widget), m_onChange(std::move(onChange))
{
    widget->installEventFilter(this);
    if (engine)
        connect(engine, &ThemeEngine::tokensChanged, this, &ThemeObserver::notify);
}

bool ThemeObserver::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && watched == parent())
        notify();
    return QObject::eventFilter(watched, event);
}

void ThemeObserver::notify()
{
    // A widget that sets its own palette while recolouring gets a palette change of its own.
    if (m_notifying)
        return;
    m_notifying = true;
    m_onChange();
    m_notifying = false;
}
