/*
 * Turns an appearance value into the application's palette and the theme engine's colour scheme.
 * The values light and dark decide by themselves; for any other the desktop's scheme is used, and
 * failing that the palette found at construction. Both apply() and a change of the desktop's
 * colour scheme end in applyPalette(), which works from the value stored last.
 */
#include "ViewModels/AppearanceController.h"

#include "Models/AppearancePalettes.h"
#include "Services/DesktopSettingsProtocol.h"
#include "Services/Preferences.h"
#include "Services/ThemeEngine.h"

#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

AppearanceController::AppearanceController(DesktopSettingsProtocol *desktop, ThemeEngine *engine, QObject *parent)
    : QObject(parent), m_desktop(desktop), m_engine(engine), m_value(u"system"_s)
{
    // Taken before this controller sets a palette: after setPalette(), palette() no longer gives
    // the platform's own colours to fall back on.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_startPalette = QGuiApplication::palette();
    if (desktop) {
        connect(desktop, &DesktopSettingsProtocol::settingChanged, this,
                [this](const QString &group, const QString &key, const QVariant &) {
                    if (group == QString::fromUtf16(DesktopSettingsProtocol::appearanceGroup)
                        && key == QString::fromUtf16(DesktopSettingsProtocol::colorSchemeKey)
                        && followsDesktop(m_value))
                        applyPalette();
                });
    }
}

bool AppearanceController::followsDesktop(const QString &value)
{
    // An unknown value, say "blue", counts as following the desktop, matching the fall-through in
    // applyPalette().
    return value != u"light"_s && value != u"dark"_s;
}

void AppearanceController::apply(const QString &value)
{
    // Without a GUI application the value isn't stored either, so m_value keeps what it held
    // before.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    m_value = value;
    applyPalette();
}

void AppearanceController::applyPalette()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (m_value == u"light"_s || m_value == u"dark"_s) {
        const ColorScheme scheme = m_value == u"light"_s ? ColorScheme::light : ColorScheme::dark;
        applyScheme(AppearancePalettes::forScheme(scheme), scheme);
        return;
    }
    if (const std::optional<ColorScheme> desktop = m_desktop ? m_desktop->colorScheme() : std::nullopt) {
        applyScheme(AppearancePalettes::forScheme(*desktop), *desktop);
        return;
    }
    // The platform's own palette comes with no scheme: its window colour is all there is to go by.
    applyScheme(m_startPalette, colorSchemeOf(m_startPalette));
}

void AppearanceController::applyScheme(const QPalette &palette, ColorScheme scheme)
{
    // The scheme first, so that widgets repainting for the new palette paint in the new scheme.
    if (m_engine)
        m_engine->setColorScheme(scheme);
    QGuiApplication::setPalette(palette);
}

void applySavedAppearance(const Preferences &preferences, AppearanceController &controller)
{
    // With nothing saved, "system" is applied, which follows the desktop.
    controller.apply(preferences.string(u"appearance"_s).value_or(u"system"_s));
}
