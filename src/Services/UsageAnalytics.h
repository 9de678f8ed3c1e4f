#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>
#include <mutex>

// Usage signals: named events with a few fixed-word parameters. Nothing in Tovik sends data over
// the network; a client only receives the signals it is given.
class UsageAnalyticsClient
{
public:
    virtual ~UsageAnalyticsClient() = default;
    virtual void configure(const QString &appIdentifier) = 0;
    virtual void start() = 0;
    virtual void send(const QString &name, const QMap<QString, QString> &parameters) = 0;
};

// Keeps what it is sent, for tests and for a build that names an identifier.
class RecordingUsageAnalyticsClient : public UsageAnalyticsClient
{
public:
    struct Signal
    {
        QString name;
        QMap<QString, QString> parameters;
    };

    void configure(const QString &appIdentifier) override;
    void start() override;
    void send(const QString &name, const QMap<QString, QString> &parameters) override;

    QString appIdentifier() const;
    bool isStarted() const;
    QList<Signal> receivedSignals() const;

private:
    mutable std::mutex m_mutex;
    QString m_appIdentifier;
    bool m_started = false;
    QList<Signal> m_signals;
};

// Reads the identifier from the build setting TOVIK_ANALYTICS_APP_ID (empty by default).
void initializeUsageAnalytics();
// The same with an explicit identifier and client.
void initializeUsageAnalytics(const QString &appIdentifier, std::shared_ptr<UsageAnalyticsClient> client);
void sendUsageSignal(const QString &name, const QMap<QString, QString> &parameters = {});
bool usageAnalyticsEnabled();
// Returns to the state at launch: disabled, no client.
void resetUsageAnalyticsForTesting();
