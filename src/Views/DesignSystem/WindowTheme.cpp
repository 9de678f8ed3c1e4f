/*
 * Stores the engine and the scheme as dynamic properties on each top-level window, where engineOf
 * and schemeOf find them from any widget inside. Windows already visible are attached at
 * construction, later ones by an application-wide filter on their Show event. Each change to the
 * properties is followed by a refresh of the window's ThemeObservers, which otherwise would not
 * learn of it.
 */
#include "Views/DesignSystem/WindowTheme.h"

#include "Services/ThemeEngine.h"
#include "Views/DesignSystem/ThemeObserver.h"

#include <QtCore/QEvent>
#include <QtCore/QVariant>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

const char kEngineProperty[] = "tovikThemeEngine";

// Every themed widget in the window looks up its engine and scheme again and repaints.
void tellThemedWidgets(QWidget *window)
{
    for (ThemeObserver *observer : window->findChildren<ThemeObserver *>())
        observer->refresh();
}

// A null engine passed to attach still leaves a valid property, so such a window counts as
// attached and is not given the engine when shown.
bool hasEngine(const QWidget *window) { return window->property(kEngineProperty).isValid(); }

} // namespace

WindowTheme::WindowTheme(ThemeEngine &engine, QObject *parent) : QObject(parent), m_engine(&engine)
{
    qApp->installEventFilter(this);
    connect(&engine, &ThemeEngine::colorSchemeChanged, this, &WindowTheme::applySchemeToOpenWindows);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !hasEngine(window))
            attach(window, &engine);
    }
}

WindowTheme::~WindowTheme()
{
    // The application object may already be gone when this one is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

void WindowTheme::attach(QWidget *window, ThemeEngine *engine)
{
    if (!window)
        return;
    window->setProperty(kEngineProperty, QVariant::fromValue(static_cast<QObject *>(engine)));
    if (engine) {
        // The window is the connection's context, so the handler is dropped if the window is
        // destroyed first. Clearing the property keeps engineOf from following a dangling pointer.
        window->setProperty(colorSchemeProperty, int(engine->colorScheme()));
        // The window may outlive an engine of a test: it then paints with the default tokens.
        connect(engine, &QObject::destroyed, window, [window] { window->setProperty(kEngineProperty, QVariant()); });
    }
    tellThemedWidgets(window);
}

void WindowTheme::setScheme(QWidget *window, ColorScheme scheme)
{
    window->setProperty(colorSchemeProperty, int(scheme));
    tellThemedWidgets(window);
}

ThemeEngine *WindowTheme::engineOf(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    return qobject_cast<ThemeEngine *>(widget->window()->property(kEngineProperty).value<QObject *>());
}

ColorScheme WindowTheme::schemeOf(const QWidget *widget, const ThemeEngine *engine)
{
    for (const QWidget *each = widget; each; each = each->parentWidget()) {
        const QVariant scheme = each->property(colorSchemeProperty);
        // A scheme on the widget itself or a nearer ancestor wins over the window's. Any stored
        // value other than light reads as dark.
        if (scheme.isValid())
            return scheme.toInt() == int(ColorScheme::light) ? ColorScheme::light : ColorScheme::dark;
        // Stops at the window, so a dialog does not take the scheme of the widget it is parented
        // to.
        if (each->isWindow())
            break;
    }
    if (!engine)
        engine = engineOf(widget);
    return engine ? engine->colorScheme() : ColorScheme::dark;
}

bool WindowTheme::eventFilter(QObject *watched, QEvent *event)
{
    // The window's children have had their Show events already: attaching tells them.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && !hasEngine(widget) && m_engine)
            attach(widget, m_engine);
    }
    return QObject::eventFilter(watched, event);
}

void WindowTheme::applySchemeToOpenWindows()
{
    if (!m_engine)
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Windows carrying another engine are left alone. For the rest, a scheme set earlier
        // through setScheme is replaced.
        if (engineOf(window) == m_engine)
            setScheme(window, m_engine->colorScheme());
    }
}
