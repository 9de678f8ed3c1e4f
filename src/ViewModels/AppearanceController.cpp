#include "ViewModels/AppearanceController.h"

#include "Models/AppearancePalettes.h"
#include "Services/DesktopSettingsProtocol.h"
#include "Services/Preferences.h"

#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

AppearanceController::AppearanceController(DesktopSettingsProtocol *desktop, QObject *parent)
    : QObject(parent), m_desktop(desktop), m_value(u"system"_s)
{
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
    return value != u"light"_s && value != u"dark"_s;
}

void AppearanceController::apply(const QString &value)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    m_value = value;
    applyPalette();
}

void AppearanceController::applyPalette()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (m_value == u"light"_s) {
        QGuiApplication::setPalette(AppearancePalettes::light());
        return;
    }
    if (m_value == u"dark"_s) {
        QGuiApplication::setPalette(AppearancePalettes::dark());
        return;
    }
    const std::optional<ColorScheme> desktop = m_desktop ? m_desktop->colorScheme() : std::nullopt;
    QGuiApplication::setPalette(desktop ? AppearancePalettes::forScheme(*desktop) : m_startPalette);
}

void applySavedAppearance(const Preferences &preferences, AppearanceController &controller)
{
    controller.apply(preferences.string(u"appearance"_s).value_or(u"system"_s));
}
