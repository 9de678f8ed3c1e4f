/*
 * Answers settings from a hash keyed by group and key, so a test can play the desktop without a
 * portal.
 */
#include "support/FakeDesktopSettings.h"

std::optional<QVariant> FakeDesktopSettings::read(const QString &group, const QString &key)
{
    // Counted before the lookup, so a read that finds nothing counts too.
    ++m_reads;
    const auto it = m_values.constFind({group, key});
    if (it == m_values.constEnd())
        return std::nullopt;
    return it.value();
}

void FakeDesktopSettings::set(const QString &group, const QString &key, const QVariant &value)
{
    // Stored before the signal goes out, so a slot that calls read() already gets the new value.
    m_values.insert({group, key}, value);
    Q_EMIT settingChanged(group, key, value);
}

void FakeDesktopSettings::unset(const QString &group, const QString &key) { m_values.remove({group, key}); }

void FakeDesktopSettings::setColorScheme(std::optional<ColorScheme> scheme)
{
    const QString group = QString::fromUtf16(appearanceGroup);
    const QString key = QString::fromUtf16(colorSchemeKey);
    if (!scheme) {
        unset(group, key);
        return;
    }
    set(group, key, QVariant(uint(*scheme == ColorScheme::dark ? 1 : 2)));
}
