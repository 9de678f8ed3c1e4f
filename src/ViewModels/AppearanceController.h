#pragma once

#include "Models/ColorScheme.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QPalette>

class DesktopSettingsProtocol;
class Preferences;
class ThemeEngine;

// Puts the appearance setting into effect for the whole application: "light" and "dark" (exact
// text) install the light or the dark palette; anything else follows the desktop's colour scheme,
// and without one restores the palette the application started with. The theme engine is told the
// scheme in so many words, and themed widgets take the matching token set. GUI thread.
class AppearanceController : public QObject
{
    Q_OBJECT

public:
    // Captures the application's palette now, before anything is applied. The desktop source may
    // be null (no desktop preference); so may the engine (nothing themed).
    explicit AppearanceController(DesktopSettingsProtocol *desktop, ThemeEngine *engine = nullptr,
                                  QObject *parent = nullptr);

    // Does nothing without a QGuiApplication.
    void apply(const QString &value);
    // The value last applied; "system" before the first.
    QString appliedValue() const { return m_value; }
    // Whether a value makes the application follow the desktop.
    static bool followsDesktop(const QString &value);

private:
    void applyPalette();
    void applyScheme(const QPalette &palette, ColorScheme scheme);

    QPointer<DesktopSettingsProtocol> m_desktop;
    QPointer<ThemeEngine> m_engine;
    QPalette m_startPalette;
    QString m_value;
};

// The stored "appearance" (absent: "system"), applied. Start-up runs it on a later turn of the
// event loop.
void applySavedAppearance(const Preferences &preferences, AppearanceController &controller);
