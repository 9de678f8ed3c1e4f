#pragma once

#include "Models/ColorScheme.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;
class ThemeEngine;

// Carries the one theme engine into every top-level window: a window gets the engine and the
// engine's light or dark scheme as it is first shown, and every open window gets the scheme again
// when it changes. Themed widgets find both through their window, so one engine restyles every
// open window at once. Made once by the application, after the engine. GUI thread.
class WindowTheme : public QObject
{
    Q_OBJECT

public:
    // Watches the application's events for windows being shown.
    explicit WindowTheme(ThemeEngine &engine, QObject *parent = nullptr);
    ~WindowTheme() override;

    // Gives one window the engine and the engine's scheme now, and tells the themed widgets in it.
    static void attach(QWidget *window, ThemeEngine *engine);
    // Sets the scheme a window paints in, whatever its engine carries (a picture of a view in the
    // other scheme), and tells the themed widgets in it.
    static void setScheme(QWidget *window, ColorScheme scheme);

    // The engine of the widget's window; null when the window has none.
    static ThemeEngine *engineOf(const QWidget *widget);
    // The scheme of the nearest of the widget and its ancestors up to its window that carries
    // one, else the engine's (the given one, else the window's), else dark (the scheme of the
    // default tokens).
    static ColorScheme schemeOf(const QWidget *widget, const ThemeEngine *engine = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applySchemeToOpenWindows();

    QPointer<ThemeEngine> m_engine;
};
