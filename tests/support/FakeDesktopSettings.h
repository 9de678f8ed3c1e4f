#pragma once

#include "Services/DesktopSettingsProtocol.h"

#include <QtCore/QHash>
#include <QtCore/QPair>

// Desktop settings a test sets: read() answers them, set() also announces the change as the portal
// would.
class FakeDesktopSettings : public DesktopSettingsProtocol
{
    Q_OBJECT

public:
    using DesktopSettingsProtocol::DesktopSettingsProtocol;

    std::optional<QVariant> read(const QString &group, const QString &key) override;

    void set(const QString &group, const QString &key, const QVariant &value);
    // No value at all, as without a portal; announces nothing.
    void unset(const QString &group, const QString &key);

    // The portal's colour scheme: dark (1), light (2) or none (no value).
    void setColorScheme(std::optional<ColorScheme> scheme);

    int reads() const { return m_reads; }

private:
    QHash<QPair<QString, QString>, QVariant> m_values;
    int m_reads = 0;
};
