#pragma once

#include "Services/DesktopSettingsProtocol.h"

class QDBusVariant;

// The desktop's settings through the freedesktop settings portal on the session bus
// (org.freedesktop.portal.Settings: Read and the SettingChanged signal). Without a session bus or
// a portal every read gives nothing and no change ever comes. GUI thread.
class DesktopSettings : public DesktopSettingsProtocol
{
    Q_OBJECT

public:
    explicit DesktopSettings(QObject *parent = nullptr);

    std::optional<QVariant> read(const QString &group, const QString &key) override;

    // The portal wraps a value in one variant (newer ones) or two (Read); both are unwrapped.
    static QVariant unwrap(const QVariant &value);

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
};
