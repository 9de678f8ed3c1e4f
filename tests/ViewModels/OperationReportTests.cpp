#include "ViewModels/OperationReport.h"

#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/ToastManager.h"

#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/ToastMessages.h"
#include "support/UsageSignalTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Field = OperationReport::Field;

OperationFailure failure() { return OperationFailure{u"full text"_s, u"safe text"_s, u"shown text"_s}; }

// What one ending of an operation leaves behind: its lines (all levels), its usage signals and
// its toasts.
struct ReportCase
{
    const char *name;
    OperationReport::Fields failureFields;
    OperationReport::FailureSignal failureSignal;
    std::function<void(const OperationReport &)> end;
    QStringList lines;
    QStringList signalTexts;
    QStringList toasts;
};

void PrintTo(const ReportCase &c, std::ostream *os) { *os << c.name; }

class OperationReportEnding : public testing::TestWithParam<ReportCase>
{
protected:
    void SetUp() override { initializeUsageAnalytics(u"tests"_s, usage); }
    void TearDown() override { resetUsageAnalyticsForTesting(); }

    RecordingLogSink log;
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
};

} // namespace

TEST_P(OperationReportEnding, WritesTheLineTheSignalAndTheToastFromOneKey)
{
    const ReportCase &c = GetParam();
    const OperationReport report(Log::refs(), u"stash.apply"_s, &toasts, u"Apply failed: "_s, c.failureFields,
                                 c.failureSignal);
    c.end(report);
    EXPECT_EQ(log.lines(u"refs"_s), c.lines);
    EXPECT_EQ(usageSignalTexts(*usage), c.signalTexts);
    EXPECT_EQ(toastMessages(toasts), c.toasts);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, OperationReportEnding,
    testing::Values(
        ReportCase{"Done", {}, OperationReport::FailureSignal::key,
                   [](const OperationReport &r) {
                       r.done({{u"result"_s, u"conflict"_s}, {u"conflictCount"_s, u"2"_s}}, u"Two conflicts"_s);
                   },
                   {u"op=stash.apply result=conflict conflictCount=2"_s},
                   {u"stash.apply {conflictCount=2, result=conflict}"_s},
                   {u"Two conflicts"_s}},
        // Log-only fields close the line and stay out of the signal; no text, no toast.
        ReportCase{"DoneWithLogOnlyFields", {}, OperationReport::FailureSignal::key,
                   [](const OperationReport &r) {
                       r.done({{u"scope"_s, u"remote"_s}}, {}, ToastType::notice, {{u"confirmed"_s, u"true"_s}});
                   },
                   {u"op=stash.apply scope=remote confirmed=true"_s},
                   {u"stash.apply {scope=remote}"_s},
                   {}},
        // A "%" in a value is written as it stands, never read as a placeholder.
        ReportCase{"DoneWithAPercentSign", {}, OperationReport::FailureSignal::key,
                   [](const OperationReport &r) { r.done({{u"share"_s, u"50%%"_s}}); },
                   {u"op=stash.apply share=50%%"_s},
                   {u"stash.apply {share=50%%}"_s},
                   {}},
        ReportCase{"FailedUnderItsKey", {{u"scope"_s, u"local"_s}}, OperationReport::FailureSignal::key,
                   [](const OperationReport &r) { r.failed(failure()); },
                   {u"op=stash.apply scope=local reason=safe text"_s},
                   {u"stash.apply {result=error, scope=local}"_s},
                   {u"Apply failed: shown text"_s}},
        ReportCase{"FailedAsAPhase", {}, OperationReport::FailureSignal::phase,
                   [](const OperationReport &r) { r.failed(failure(), u"Other: "_s); },
                   {u"op=stash.apply reason=safe text"_s},
                   {u"stash {phase=apply, result=error}"_s},
                   {u"Other: shown text"_s}},
        // A refusal before git ran sends no signal.
        ReportCase{"Refused", {}, OperationReport::FailureSignal::key,
                   [](const OperationReport &r) { r.refused({{u"blocked"_s, u"true"_s}}, u"Not now"_s); },
                   {u"op=stash.apply blocked=true"_s},
                   {},
                   {u"Not now"_s}},
        // A call cancelled without a value reports nothing.
        ReportCase{"Cancelled", {}, OperationReport::FailureSignal::key,
                   [](const OperationReport &r) { EXPECT_FALSE(r.passed(ServiceAnswer<ServiceDone>{})); },
                   {},
                   {},
                   {}}),
    [](const testing::TestParamInfo<ReportCase> &info) { return info.param.name; });

// The toast is dropped when its manager is gone; the line and the signal still go out.
TEST(OperationReport, OutlivesItsToastManager)
{
    RecordingLogSink log;
    auto usage = std::make_shared<RecordingUsageAnalyticsClient>();
    initializeUsageAnalytics(u"tests"_s, usage);
    ManualScheduler scheduler;
    auto toasts = std::make_unique<ToastManager>(scheduler);
    const OperationReport report(Log::refs(), u"branch.push"_s, toasts.get(), u"Push failed: "_s);
    toasts.reset();
    report.failed(failure());
    EXPECT_EQ(log.lines(u"refs"_s), QStringList{u"op=branch.push reason=safe text"_s});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"branch.push {result=error}"_s});
    resetUsageAnalyticsForTesting();
}
