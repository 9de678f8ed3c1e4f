#include "Services/DesktopSettings.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

using namespace Qt::StringLiterals;

namespace {

const QString kService = u"org.freedesktop.portal.Desktop"_s;
const QString kPath = u"/org/freedesktop/portal/desktop"_s;
const QString kInterface = u"org.freedesktop.portal.Settings"_s;
// The portal answers at once when it runs; a bus that has to start one must not hold the window
// for long.
constexpr int kReadTimeoutMilliseconds = 1000;

} // namespace

DesktopSettings::DesktopSettings(QObject *parent) : DesktopSettingsProtocol(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(kService, kPath, kInterface, u"SettingChanged"_s, this,
                    SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

std::optional<QVariant> DesktopSettings::read(const QString &group, const QString &key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, u"Read"_s);
    call << group << key;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kReadTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrap(reply.arguments().constFirst());
}

QVariant DesktopSettings::unwrap(const QVariant &value)
{
    QVariant current = value;
    // A variant never nests deeper than a few levels; the bound keeps a hostile answer finite.
    for (int depth = 0; depth < 8 && current.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        current = qvariant_cast<QDBusVariant>(current).variant();
    return current;
}

void DesktopSettings::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    Q_EMIT settingChanged(group, key, unwrap(value.variant()));
}
