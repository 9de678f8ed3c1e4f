#include "Services/UsageAnalytics.h"

#include "Support/Log.h"

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

std::atomic<bool> g_enabled{false};
std::mutex g_clientMutex;
std::shared_ptr<UsageAnalyticsClient> g_client;

} // namespace

void RecordingUsageAnalyticsClient::configure(const QString &appIdentifier)
{
    std::lock_guard lock(m_mutex);
    m_appIdentifier = appIdentifier;
}

void RecordingUsageAnalyticsClient::start()
{
    std::lock_guard lock(m_mutex);
    m_started = true;
}

void RecordingUsageAnalyticsClient::send(const QString &name, const QMap<QString, QString> &parameters)
{
    std::lock_guard lock(m_mutex);
    m_signals.append({name, parameters});
}

QString RecordingUsageAnalyticsClient::appIdentifier() const
{
    std::lock_guard lock(m_mutex);
    return m_appIdentifier;
}

bool RecordingUsageAnalyticsClient::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

QList<RecordingUsageAnalyticsClient::Signal> RecordingUsageAnalyticsClient::receivedSignals() const
{
    std::lock_guard lock(m_mutex);
    return m_signals;
}

void initializeUsageAnalytics()
{
    initializeUsageAnalytics(QString::fromUtf8(TOVIK_ANALYTICS_APP_ID),
                             std::make_shared<RecordingUsageAnalyticsClient>());
}

void initializeUsageAnalytics(const QString &appIdentifier, std::shared_ptr<UsageAnalyticsClient> client)
{
    // An unexpanded build variable counts as missing.
    const bool present = !appIdentifier.isEmpty() && !appIdentifier.startsWith(u"$("_s) && client;
    if (!present) {
        Log::app().info("op=telemetry.initialize state=skipped reason=missing_app_id");
        return;
    }
    client->configure(appIdentifier);
    client->start();
    {
        std::lock_guard lock(g_clientMutex);
        g_client = std::move(client);
    }
    g_enabled.store(true);
    Log::app().info("op=telemetry.initialize state=ready mode=prod");
}

void sendUsageSignal(const QString &name, const QMap<QString, QString> &parameters)
{
    if (!g_enabled.load())
        return;
    std::shared_ptr<UsageAnalyticsClient> client;
    {
        std::lock_guard lock(g_clientMutex);
        client = g_client;
    }
    if (client)
        client->send(name, parameters);
}

bool usageAnalyticsEnabled() { return g_enabled.load(); }

void resetUsageAnalyticsForTesting()
{
    g_enabled.store(false);
    std::lock_guard lock(g_clientMutex);
    g_client.reset();
}
