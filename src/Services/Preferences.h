#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <mutex>
#include <optional>

class PreferencesNotifier;
class QSettings;

// The user's preferences: an INI file in the XDG config folder (~/.config/Tovik/Tovik.ini).
// Typed getters treat a missing or unparsable value as absent. Safe to use from any thread.
class Preferences
{
public:
    explicit Preferences(const QString &filePath);
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    // The process-wide store: the application's default, which it hands to whatever reads
    // settings. setSharedFilePath repoints that one object (tests use a temporary file), so a
    // reference taken earlier stays valid and reads the new file.
    static Preferences &shared();
    static void setSharedFilePath(const QString &filePath);
    static QString defaultFilePath();

    QString filePath() const;
    // Reads and writes the file at filePath from now on; what was set before stays in the old file.
    void setFilePath(const QString &filePath);

    bool contains(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    // Only a whole decimal integer counts ("12", "-3"; not "12a", "1.5", "").
    std::optional<qint64> integer(const QString &key) const;
    // Only true and false count.
    std::optional<bool> boolean(const QString &key) const;
    std::optional<double> real(const QString &key) const;
    std::optional<QStringList> stringList(const QString &key) const;
    // Only a stored byte array counts; a text under the key does not.
    std::optional<QByteArray> bytes(const QString &key) const;

    // Both announce the key through notifier() afterwards, outside the lock.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void sync();

    PreferencesNotifier *notifier() const { return m_notifier.get(); }

private:
    QVariant raw(const QString &key) const;

    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<PreferencesNotifier> m_notifier;
};
