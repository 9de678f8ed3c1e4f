/*
 * Checks when usage signals are switched on: an identifier passed to initializeUsageAnalytics
 * starts the given client and lets sendUsageSignal reach it, while an absent or unexpanded one
 * leaves signals off.
 */
#include "Services/UsageAnalytics.h"

#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class UsageSignals : public testing::Test
{
protected:
    // The enabled state is held outside the fixture, so without this reset it would carry over
    // into the next test.
    void TearDown() override { resetUsageAnalyticsForTesting(); }
};

TEST_F(UsageSignals, DefaultBuildSkipsAndSendsNothing)
{
    RecordingLogSink sink;
    initializeUsageAnalytics();
    EXPECT_FALSE(usageAnalyticsEnabled());
    EXPECT_EQ(sink.lines(u"app"_s, Log::Level::info),
              QStringList{u"op=telemetry.initialize state=skipped reason=missing_app_id"_s});
    // Sending while disabled must simply return; no client was passed here to observe it.
    sendUsageSignal(u"app.launched"_s);
}

TEST_F(UsageSignals, IdentifierEnablesSignalsThroughTheClient)
{
    RecordingLogSink sink;
    auto client = std::make_shared<RecordingUsageAnalyticsClient>();
    initializeUsageAnalytics(u"A1B2"_s, client);
    EXPECT_TRUE(usageAnalyticsEnabled());
    EXPECT_EQ(client->appIdentifier(), u"A1B2"_s);
    EXPECT_TRUE(client->isStarted());
    EXPECT_EQ(sink.lines(u"app"_s), QStringList{u"op=telemetry.initialize state=ready mode=prod"_s});

    sendUsageSignal(u"menu.fetch"_s, {{u"result"_s, u"error"_s}});
    const auto sent = client->receivedSignals();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].name, u"menu.fetch"_s);
    EXPECT_EQ(sent[0].parameters.value(u"result"_s), u"error"_s);
}

TEST_F(UsageSignals, UnexpandedBuildVariableCountsAsMissing)
{
    auto client = std::make_shared<RecordingUsageAnalyticsClient>();
    // A client is supplied, so the identifier alone is what keeps signals off.
    initializeUsageAnalytics(u"$(APP_ID)"_s, client);
    EXPECT_FALSE(usageAnalyticsEnabled());
    sendUsageSignal(u"app.launched"_s);
    EXPECT_TRUE(client->receivedSignals().isEmpty());
    EXPECT_FALSE(client->isStarted());
}
