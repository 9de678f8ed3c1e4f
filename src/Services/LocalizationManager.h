#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <mutex>

class Preferences;
class QTranslator;

// The one lookup of user-visible texts. The English text is the key; with English chosen, or when
// a language lacks a text, the key is returned. Safe to call from any thread.
class LocalizationManager
{
public:
    using Bundle = std::shared_ptr<const QTranslator>;

    // Reads the language from the preferences' appLanguage ("en" when missing).
    explicit LocalizationManager(Preferences &preferences);
    ~LocalizationManager();

    // The process-wide manager, on the shared preferences.
    static LocalizationManager &shared();

    QString lookup(const QString &key) const;
    QString currentLanguage() const;
    // A text shown earlier, looked up again in the current language: the key it came from is
    // remembered for every language used so far (a text shown in capitals comes back in
    // capitals). Any other text comes back unchanged.
    QString relookup(const QString &shownText) const;

    // Stores, loads and logs the language in every case, even when it is already in force.
    void setLanguage(const QString &code);

    // The compiled texts of a language: none for "en" and for a language that is not found.
    static Bundle loadBundle(const QString &code);

private:
    Preferences &m_preferences;
    mutable std::mutex m_lock;
    QString m_currentLanguage;
    Bundle m_currentBundle;
    // Caller holds m_lock.
    void remember(const QString &text, const QString &key) const;

    // Every result of lookup (and every key) to its key, and the same in capitals.
    mutable QHash<QString, QString> m_keyOfText;
    mutable QHash<QString, QString> m_keyOfCapitals;
};

QString localized(const QString &key);

// LocalizationManager::shared().relookup(text).
QString relocalized(const QString &shownText);

// Looks the key up, then fills "%@", "%d", "%ld", "%lld", "%%" and positional "%1$@" itself.
// Without arguments the text is returned unchanged; a placeholder without an argument stays as
// written. Texts never reach printf.
QString localizedFormat(const QString &key, const QVariantList &arguments);

// The substitution of localizedFormat alone, on an already looked-up text.
QString substituteFormatArguments(const QString &text, const QVariantList &arguments);
