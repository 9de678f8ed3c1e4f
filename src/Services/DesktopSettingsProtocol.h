#pragma once

#include "Models/ColorScheme.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

// The desktop's own settings (the freedesktop settings portal): the colour scheme the user chose
// for the desktop, whether animations are on. Tests give values and changes of their own.
class DesktopSettingsProtocol : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static constexpr const char16_t *appearanceGroup = u"org.freedesktop.appearance";
    static constexpr const char16_t *colorSchemeKey = u"color-scheme";

    // The value of a setting, or nothing when there is no portal, no session bus or no such
    // setting.
    virtual std::optional<QVariant> read(const QString &group, const QString &key) = 0;

    static constexpr const char16_t *interfaceGroup = u"org.gnome.desktop.interface";
    static constexpr const char16_t *animationsKey = u"enable-animations";

    // Whether the desktop animates; nothing when it does not say. False asks for less motion.
    std::optional<bool> animationsEnabled();

    // The desktop's preferred scheme; nothing when it states no preference or cannot be asked.
    std::optional<ColorScheme> colorScheme();
    // The portal's colour-scheme value: 1 prefers dark, 2 prefers light, 0 (or anything else)
    // none.
    static std::optional<ColorScheme> colorSchemeFromValue(const QVariant &value);

Q_SIGNALS:
    // The desktop changed a setting.
    void settingChanged(const QString &group, const QString &key, const QVariant &value);
};
