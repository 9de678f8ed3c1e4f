/*
 * Translates texts with the English text itself as the key: a lookup asks the loaded translator
 * and falls back to the key when there is no translator or no entry. Each lookup also records
 * which key the shown text came from, so that after a language change relookup can go from the
 * text on screen back to its key and on to the new language. The mutex guards the current
 * language, the translator pointer and these records, while translation itself runs outside it.
 * Placeholders are filled afterwards, in a separate pass over the translated text.
 */
#include "Services/LocalizationManager.h"

#include "Support/Log.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTranslator>

using namespace Qt::StringLiterals;

namespace {

// Every text lives in one translation context.
constexpr const char *kContext = "Tovik";

std::shared_ptr<QTranslator> tryLoad(const QString &filePath)
{
    if (!QFileInfo::exists(filePath))
        return nullptr;
    auto translator = std::make_shared<QTranslator>();
    if (!translator->load(filePath))
        return nullptr;
    return translator;
}

} // namespace

LocalizationManager::LocalizationManager(Preferences &preferences)
    : m_preferences(preferences)
{
    m_currentLanguage = preferences.string(u"appLanguage"_s).value_or(u"en"_s);
    m_currentBundle = loadBundle(m_currentLanguage);
    Log::app().info("op=locale.switched lang=%s", m_currentLanguage);
}

LocalizationManager::~LocalizationManager() = default;

LocalizationManager &LocalizationManager::shared()
{
    static LocalizationManager manager(Preferences::shared());
    return manager;
}

QString LocalizationManager::lookup(const QString &key) const
{
    Bundle bundle;
    {
        // The copied pointer keeps the translator alive while it is used without the lock, even if
        // setLanguage replaces it meanwhile.
        std::lock_guard lock(m_lock);
        bundle = m_currentBundle;
        remember(key, key);
    }
    if (!bundle)
        return key;
    QString text = bundle->translate(kContext, key.toUtf8().constData());
    if (text.isEmpty())
        return key;
    std::lock_guard lock(m_lock);
    remember(text, key);
    return text;
}

void LocalizationManager::remember(const QString &text, const QString &key) const
{
    // The first key wins: when two keys share one translation, the text keeps leading back to the
    // key looked up first.
    if (m_keyOfText.contains(text))
        return;
    m_keyOfText.insert(text, key);
    // Headings show some texts in capitals.
    const QString capitals = text.toUpper();
    if (capitals != text && !m_keyOfCapitals.contains(capitals))
        m_keyOfCapitals.insert(capitals, key);
}

QString LocalizationManager::relookup(const QString &shownText) const
{
    QString key;
    bool capitals = false;
    {
        std::lock_guard lock(m_lock);
        // An exact match goes before the capitals, so a text recorded in this very form comes back
        // without being upper-cased.
        if (const auto it = m_keyOfText.constFind(shownText); it != m_keyOfText.constEnd()) {
            key = *it;
        } else if (const auto upper = m_keyOfCapitals.constFind(shownText); upper != m_keyOfCapitals.constEnd()) {
            key = *upper;
            capitals = true;
        } else {
            return shownText;
        }
    }
    // Called after the lock is released, because lookup takes the same mutex.
    const QString text = lookup(key);
    return capitals ? text.toUpper() : text;
}

QString LocalizationManager::currentLanguage() const
{
    std::lock_guard lock(m_lock);
    return m_currentLanguage;
}

void LocalizationManager::setLanguage(const QString &code)
{
    {
        std::lock_guard lock(m_lock);
        m_currentLanguage = code;
        // A failed load leaves the pointer null while the code is still kept and stored, so texts
        // then show as their English keys.
        m_currentBundle = loadBundle(code);
    }
    m_preferences.setValue(u"appLanguage"_s, code);
    Log::app().info("op=locale.switched lang=%s", code);
    sendUsageSignal(u"locale.switched"_s, {{u"lang"_s, code}});
}

LocalizationManager::Bundle LocalizationManager::loadBundle(const QString &code)
{
    if (code == u"en"_s)
        return nullptr;
    const QString fileName = u"tovik_"_s + code + u".qm"_s;
    // The texts embedded in the program, then the build folder of a development build.
    if (auto bundle = tryLoad(u":/i18n/"_s + fileName))
        return bundle;
    if (auto bundle = tryLoad(QString::fromUtf8(TOVIK_I18N_DEV_DIR) + u'/' + fileName))
        return bundle;
    Log::app().error("op=locale.loadFailed lang=%s", code);
    return nullptr;
}

QString localized(const QString &key)
{
    return LocalizationManager::shared().lookup(key);
}

QString relocalized(const QString &shownText)
{
    return LocalizationManager::shared().relookup(shownText);
}

QString localizedFormat(const QString &key, const QVariantList &arguments)
{
    const QString text = localized(key);
    if (arguments.isEmpty())
        return text;
    return substituteFormatArguments(text, arguments);
}

// Fills printf-like placeholders: %@ takes text, %d and %i take integers, an l or q before the
// letter is skipped, and %% gives one percent sign. "%2$@ of %@" with the arguments a and b gives
// "b of a", since a numbered placeholder does not advance the running index.
QString substituteFormatArguments(const QString &text, const QVariantList &arguments)
{
    QString out;
    out.reserve(text.size() + 16);
    qsizetype nextArgument = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'%') {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype start = i++;
        if (i < text.size() && text.at(i) == u'%') {
            out.append(u'%');
            ++i;
            continue;
        }
        // Optional position: digits followed by "$".
        qsizetype position = -1;
        qsizetype j = i;
        while (j < text.size() && text.at(j).isDigit())
            ++j;
        // Digits without a following "$" are not consumed: "%5d" stops at the 5 and is copied out
        // as written.
        if (j > i && j < text.size() && text.at(j) == u'$') {
            position = QStringView(text).mid(i, j - i).toLongLong() - 1;
            i = j + 1;
        }
        while (i < text.size() && (text.at(i) == u'l' || text.at(i) == u'q'))
            ++i;
        if (i >= text.size()) {
            out.append(QStringView(text).mid(start));
            break;
        }
        const QChar conversion = text.at(i);
        if (conversion != u'@' && conversion != u'd' && conversion != u'i') {
            // Not a placeholder we fill: keep it as written.
            out.append(QStringView(text).mid(start, i - start));
            continue;
        }
        ++i;
        const qsizetype index = position >= 0 ? position : nextArgument++;
        // Too few arguments leave the placeholder visible: "%@ %@" with the single argument x
        // gives "x %@".
        if (index < 0 || index >= arguments.size()) {
            out.append(QStringView(text).mid(start, i - start));
            continue;
        }
        const QVariant &argument = arguments.at(index);
        if (conversion == u'@')
            out.append(argument.toString());
        else
            out.append(QString::number(argument.toLongLong()));
    }
    return out;
}
