/*
 * Keeps settings in an INI file and hands them out as typed optionals, one instance being shared
 * by the process. The typed readers all fetch through raw(), which locks m_mutex only for the
 * lookup, and answer nullopt when the key is absent or its type does not fit. Writes change the
 * store under the same lock, then announce the key through the notifier once the lock is released.
 */
#include "Services/Preferences.h"

#include "Parsing/TokenReaders.h"
#include "Services/PreferencesNotifier.h"

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Guards the pointer g_shared, not the settings behind it. setSharedFilePath() takes m_mutex while
// holding this one, so code holding m_mutex must not call shared().
std::mutex g_sharedMutex;
std::unique_ptr<Preferences> g_shared;

} // namespace

Preferences::Preferences(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)),
      m_notifier(std::make_unique<PreferencesNotifier>())
{
}

Preferences::~Preferences() = default;

QString Preferences::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + u"/Tovik/Tovik.ini"_s;
}

Preferences &Preferences::shared()
{
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared)
        g_shared = std::make_unique<Preferences>(defaultFilePath());
    return *g_shared;
}

void Preferences::setSharedFilePath(const QString &filePath)
{
    std::lock_guard lock(g_sharedMutex);
    // An existing object is kept and only its file changes, so references handed out by shared()
    // stay valid.
    if (g_shared)
        g_shared->setFilePath(filePath);
    else
        g_shared = std::make_unique<Preferences>(filePath);
}

QString Preferences::filePath() const
{
    std::lock_guard lock(m_mutex);
    return m_settings->fileName();
}

void Preferences::setFilePath(const QString &filePath)
{
    // Opened before the lock, which then covers just the swap. No valueChanged follows, though
    // values may differ in the new file.
    auto settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    std::lock_guard lock(m_mutex);
    m_settings = std::move(settings);
}

QVariant Preferences::raw(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_settings->value(key);
}

bool Preferences::contains(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_settings->contains(key);
}

std::optional<QString> Preferences::string(const QString &key) const
{
    const QVariant v = raw(key);
    if (!v.isValid() || v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList)
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> Preferences::integer(const QString &key) const
{
    const QVariant v = raw(key);
    // A number set in this run keeps its integer type, but one loaded from the INI file arrives as
    // text: 42 comes back as "42" and goes through the decimal reader.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return v.toLongLong();
    case QMetaType::QString:
        return TokenReaders::decimal(v.toString());
    default:
        return std::nullopt;
    }
}

std::optional<bool> Preferences::boolean(const QString &key) const
{
    const QVariant v = raw(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        // The match is exact: "True" and "1" both give nullopt.
        const QString text = v.toString();
        if (text == u"true"_s)
            return true;
        if (text == u"false"_s)
            return false;
    }
    return std::nullopt;
}

std::optional<double> Preferences::real(const QString &key) const
{
    const QVariant v = raw(key);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double value = v.toString().toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    bool ok = false;
    const double value = v.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QStringList> Preferences::stringList(const QString &key) const
{
    const QVariant v = raw(key);
    if (!v.isValid())
        return std::nullopt;
    // INI files store a one-element list as a plain text.
    if (v.typeId() == QMetaType::QString)
        return QStringList{v.toString()};
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList)
        return v.toStringList();
    return std::nullopt;
}

std::optional<QByteArray> Preferences::bytes(const QString &key) const
{
    const QVariant v = raw(key);
    // Text is not converted, so a plain string under this key gives nullopt.
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

void Preferences::setValue(const QString &key, const QVariant &value)
{
    {
        std::lock_guard lock(m_mutex);
        m_settings->setValue(key, value);
    }
    // Emitted outside the lock, so a directly connected slot can read the new value, which locks
    // m_mutex again. An unchanged value is announced too.
    Q_EMIT m_notifier->valueChanged(key);
}

void Preferences::remove(const QString &key)
{
    {
        std::lock_guard lock(m_mutex);
        m_settings->remove(key);
    }
    Q_EMIT m_notifier->valueChanged(key);
}

void Preferences::sync()
{
    std::lock_guard lock(m_mutex);
    // Also takes in changes other programs made to the file, without any valueChanged.
    m_settings->sync();
}
