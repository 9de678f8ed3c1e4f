/*
 * Drives a ChangesPaneViewModel against a fake git service and compares what a run leaves behind:
 * toasts, log lines, usage signals, activity messages and the calls git received. The fixture
 * joins the model to its recorders, and the tests share helpers that put staged files and form
 * text in place before calling commit() or a merge or rebase control. To look at a run halfway, a
 * test holds a git operation by name before starting it, serves events until the call is held, and
 * then finishes, fails or cancels it. Results are compared after the run has ended, because the
 * model reports them through the event loop. Parameterized suites carry the outcome tables, one
 * row per outcome.
 */
#include "ViewModels/ChangesPaneViewModel.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/UsageSignalTexts.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds a file with a staged modification and nothing further changed. The id is derived from the
// path, so "a.txt" becomes "staged:a.txt" and two paths give two distinct ids.
FileChange stagedAt(const QString &path)
{
    FileChange file;
    file.id = u"staged:"_s + path;
    file.path = path;
    file.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
    file.displayStatus = TrackedStatus::modified;
    return file;
}

// Types other than warning and error fall through to "notice", so a new toast type would also be
// reported under that word.
QString kind(ToastType type)
{
    return type == ToastType::warning ? u"warning"_s : type == ToastType::error ? u"error"_s : u"notice"_s;
}

// Flattens the toasts to "kind: message" strings, so that one list comparison covers their number,
// order, severity and wording.
QStringList toastTexts(const ToastManager &toasts)
{
    QStringList out;
    for (const ToastItem &toast : toasts.toasts())
        out.append(kind(toast.type) + u": "_s + toast.message);
    return out;
}

// Passing std::nullopt gives a branch that tracks nothing. The name and the full ref both say
// main, which is the branch the push expectations look for.
BranchEntry currentBranch(std::optional<UpstreamInfo> upstream)
{
    BranchEntry branch;
    branch.name = u"main"_s;
    branch.fullRefName = u"refs/heads/main"_s;
    branch.isCurrent = true;
    branch.upstream = upstream;
    return branch;
}

// The upstream name follows the remote, so "fork" yields "fork/main". The ahead, behind and gone
// values are what the amend tests vary to decide whether the replaced commit counts as published.
UpstreamInfo upstreamOf(qint64 ahead, qint64 behind, bool gone, const QString &remote = u"origin"_s)
{
    UpstreamInfo upstream;
    upstream.name = remote + u"/main"_s;
    upstream.remoteName = remote;
    upstream.ahead = ahead;
    upstream.behind = behind;
    upstream.isGone = gone;
    return upstream;
}

class ChangesPaneCommitTest : public testing::Test
{
protected:
    ChangesPaneCommitTest()
    {
        // The path is set before the model is built from repo, and the message tests expect this
        // same path as the first argument of the commit call.
        repo.path = u"/work/repo"_s;
        initializeUsageAnalytics(u"tests"_s, usage);
        model = std::make_unique<ChangesPaneViewModel>(gitService, repo);
        model->setToastManager(&toasts);
        QObject::connect(model.get(), &ChangesPaneViewModel::activityChanged,
                         [this](quint64, const std::optional<QString> &message, bool) {
                             activity.append(message.value_or(u"<none>"_s));
                         });
        QObject::connect(model.get(), &ChangesPaneViewModel::commitSucceeded, [this] { ++commitSuccesses; });
        setStaged({stagedAt(u"a.txt"_s)});
        CommitEntry previous;
        previous.hash = u"1111111111111111111111111111111111111111"_s;
        previous.subject = u"Old"_s;
        git.commitEntries = {previous};
        // Commit and Push pushes the branch the commit went to.
        git.branchEntries = {currentBranch(std::nullopt)};
        // Cleared last, so that anything logged during setup cannot upset tests that expect an
        // empty log or read its first line.
        log.clear();
    }
    ~ChangesPaneCommitTest() override
    {
        // Analytics and preferences are process-wide, so they are put back here or they would leak
        // into the next test. Removing autoPrune covers the test that sets it, even when that test
        // stops early on a failed assertion.
        resetUsageAnalyticsForTesting();
        Preferences::shared().remove(u"autoPrune"_s);
    }

    // The staged rows, and git's status that holds them: a commit decides on git's.
    void setStaged(const QList<FileChange> &files)
    {
        // Both sides must agree: the model's rows feed the form, while the commit asks the fake
        // for its status. Setting just one would test a pane that is out of step with git.
        git.fileChanges = files;
        model->setStagedFiles(files);
    }

    // Leaves the description alone, so a test that wants a body sets it separately. Amend and push
    // are written on each call, which resets them to false when a second fill leaves them out.
    void fill(const QString &subject, bool amend = false, bool push = false)
    {
        model->setCommitSubject(subject);
        model->setAmend(amend);
        model->setCommitAndPush(push);
    }

    // The run has ended and every answer it started has arrived.
    void finishRun()
    {
        // A failed ASSERT returns from this helper, not from the calling test, so the test goes on
        // to its own expectations after a timeout here.
        ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));
        // isCommitting() can turn false while other answers are still queued, so a fixed ten
        // rounds of events let them arrive before the caller compares results.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    // A second name for the object the model shares through gitService. It must be declared after
    // that pointer, since members are initialized in declaration order.
    FakeGitService &git = *gitService;
    RepoEntry repo;
    ManualScheduler scheduler;
    // Built from scheduler, which therefore has to be declared above it.
    ToastManager toasts{scheduler};
    RecordingLogSink log;
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
    QStringList activity;
    int commitSuccesses = 0;
    // Declared last so that it is destroyed first, while the toast manager, the recorders and the
    // lists its slots write to still exist.
    std::unique_ptr<ChangesPaneViewModel> model;
};

TEST_F(ChangesPaneCommitTest, ABlankSubjectDoesNothingAtAll)
{
    // Had the commit reached git it would be held and counted, so a held count of zero shows that
    // git was not asked to commit. Nothing is staged either, yet no warning about that appears:
    // the blank subject ends the attempt first.
    git.hold(u"commit"_s);
    setStaged({});
    fill(u" \n  \n"_s);
    model->setCommitDescription(u"details"_s);
    model->commit();
    QCoreApplication::processEvents();
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_TRUE(log.records().isEmpty());
    EXPECT_TRUE(usageSignalTexts(*usage).isEmpty());
    EXPECT_EQ(git.heldCount(u"commit"_s), 0);
    EXPECT_FALSE(model->isCommitting());
}

TEST_F(ChangesPaneCommitTest, NothingStagedWithoutAmendOnlyWarns)
{
    git.hold(u"commit"_s);
    setStaged({});
    fill(u"Fix"_s);
    model->commit();
    // Told once git has been asked what is staged.
    finishRun();
    // The missing files cost a warning but no log line and no usage signal, so the run stops
    // before the step that announces a commit. The activity still opens and closes, because git is
    // asked for its status within the run.
    EXPECT_EQ(toastTexts(toasts), QStringList{u"warning: No staged files to commit"_s});
    EXPECT_TRUE(log.records().isEmpty());
    EXPECT_TRUE(usageSignalTexts(*usage).isEmpty());
    EXPECT_EQ(git.heldCount(u"commit"_s), 0);
    EXPECT_EQ(activity, (QStringList{u"Committing…"_s, u"<none>"_s}));
    EXPECT_TRUE(model->commitSubject() == u"Fix"_s) << "the form keeps its message";
}

TEST_F(ChangesPaneCommitTest, AmendWithNothingStagedAmends)
{
    // The same empty staging area that stops a plain commit is accepted here, since an amend may
    // change the message alone. The log line shows this as count=0.
    setStaged({});
    fill(u"New words"_s, true);
    model->commit();
    finishRun();
    EXPECT_EQ(git.lastCommitMessage, u"New words"_s);
    EXPECT_EQ(toastTexts(toasts), QStringList{u"notice: Committed successfully"_s});
    EXPECT_EQ(log.lines(u"staging"_s, Log::Level::info).value(0), u"op=commit.amend count=0 push=false"_s);
}

// One row per combination of raw form text and the message git should receive. The name becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores.
struct MessageCase
{
    const char *name;
    QString subject;
    QString description;
    QString message;
};

class ChangesPaneCommitMessage : public ChangesPaneCommitTest, public testing::WithParamInterface<MessageCase>
{
};

TEST_P(ChangesPaneCommitMessage, IsTheTrimmedSubjectAndDescription)
{
    // Holding the commit keeps the call open, so its arguments can be read before it is answered.
    git.hold(u"commit"_s);
    fill(GetParam().subject);
    model->setCommitDescription(GetParam().description);
    model->commit();
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"commit"_s) == 1; }));
    EXPECT_EQ(git.heldCall(u"commit"_s, 0).arguments, (QStringList{repo.path, GetParam().message}));
    git.finish(u"commit"_s, 0, CommitEntry{});
    finishRun();
}

// Both parts are trimmed at their ends and joined by one blank line: " Fix " and " details \n"
// give "Fix\n\ndetails". A body of nothing but whitespace adds no separator, so the message is
// just "Fix". Line breaks inside the body survive, as in "a\n\nb".
INSTANTIATE_TEST_SUITE_P(Rows, ChangesPaneCommitMessage,
                         testing::Values(MessageCase{"WithBody", u" Fix "_s, u" details \n"_s, u"Fix\n\ndetails"_s},
                                         MessageCase{"BlankBody", u" Fix "_s, u" \n \t"_s, u"Fix"_s},
                                         MessageCase{"InnerLinesKept", u"Fix\n"_s, u"a\n\nb"_s, u"Fix\n\na\n\nb"_s}),
                         [](const testing::TestParamInfo<MessageCase> &info) { return info.param.name; });

// What one commit run is told to do and everything it should leave behind. The three flags set up
// the fake; the remaining fields are expectations.
struct FlowCase
{
    const char *name;
    bool push;
    bool commitFails;
    bool pushFails;
    QStringList toasts;
    QStringList activity;
    QStringList signalTexts;
    // Counts commitSucceeded emissions, not commits: a commit followed by a successful push emits
    // it twice, once for each step.
    int successes;
    // Follows the commit, not the push. A failed push still empties the form because the commit
    // exists by then, while a failed commit keeps the text for another try.
    bool formEmptied;
    QStringList stagingErrors;
};

class ChangesPaneCommitFlow : public ChangesPaneCommitTest, public testing::WithParamInterface<FlowCase>
{
};

TEST_P(ChangesPaneCommitFlow, ReportsEachStep)
{
    const FlowCase &row = GetParam();
    git.shouldThrowOnCommit = row.commitFails;
    git.shouldThrowOnPush = row.pushFails;
    fill(u"Fix"_s, false, row.push);
    model->setCommitDescription(u"why"_s);
    model->commit();
    // Checked before any event is served, so the flag has to be raised inside commit() itself.
    // That is what lets a second call straight afterwards be turned away.
    EXPECT_TRUE(model->isCommitting());
    finishRun();

    EXPECT_EQ(toastTexts(toasts), row.toasts);
    EXPECT_EQ(activity, row.activity);
    EXPECT_EQ(usageSignalTexts(*usage), row.signalTexts);
    EXPECT_EQ(commitSuccesses, row.successes);
    EXPECT_EQ(model->commitSubject().isEmpty(), row.formEmptied);
    EXPECT_EQ(model->commitDescription().isEmpty(), row.formEmptied);
    // The commit's own look at what is staged, then the refresh once it is made.
    EXPECT_EQ(git.statusCallCount, row.commitFails ? 1 : 2);
    EXPECT_EQ(log.lines(u"staging"_s, Log::Level::error), row.stagingErrors);
    // This line is expected in the failing rows too, because it is written before the outcome is
    // known.
    EXPECT_EQ(log.lines(u"staging"_s, Log::Level::info).value(0), u"op=commit.create count=1 push=%1"_s.arg(row.push ? u"true"_s : u"false"_s));
    // The branch has no upstream here, so the push goes to origin. The fetch of the same remote
    // follows a successful push, with pruning on while autoPrune is unset.
    if (row.push && !row.commitFails && !row.pushFails) {
        EXPECT_EQ(git.pushedBranches, (QList<MockGitService::PushedBranch>{{u"main"_s, u"origin"_s}}));
        EXPECT_EQ(git.fetchCalls, (QList<MockGitService::FetchCall>{{u"origin"_s, true}}));
        EXPECT_TRUE(log.lines(u"staging"_s, Log::Level::info).contains(u"op=commit.created amend=false pushed=true"_s));
    }
}

// CommitAndPush shows the order: the first created signal says pushed=false once the commit is
// made, and a second says pushed=true after the push. In PushFails the second is replaced by a
// push error, and the toast says the commit was kept. Both kinds of failure raise a warning toast,
// not an error toast.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChangesPaneCommitFlow,
    testing::Values(
        FlowCase{"Commit", false, false, false, {u"notice: Committed successfully"_s},
                 {u"Committing…"_s, u"<none>"_s},
                 {u"commit.create {count=1, push=false}"_s, u"commit.created {amend=false, pushed=false}"_s}, 1, true, {}},
        FlowCase{"CommitFails", false, true, false,
                 {u"warning: Commit failed: git unknown failed: Commit failed"_s},
                 {u"Committing…"_s, u"<none>"_s},
                 {u"commit.create {count=1, push=false}"_s, u"commit.create {result=error}"_s}, 0, false,
                 {u"op=commit.create reason=git unknown failed: Commit failed"_s}},
        FlowCase{"CommitAndPush", true, false, false, {u"notice: Committed and pushed"_s},
                 {u"Committing…"_s, u"Pushing…"_s, u"<none>"_s},
                 {u"commit.create {count=1, push=true}"_s, u"commit.created {amend=false, pushed=false}"_s,
                  u"commit.created {amend=false, pushed=true}"_s},
                 2, true, {}},
        FlowCase{"PushFails", true, false, true,
                 {u"warning: Push failed; your commit was saved locally: git push failed: Push failed"_s},
                 {u"Committing…"_s, u"Pushing…"_s, u"<none>"_s},
                 {u"commit.create {count=1, push=true}"_s, u"commit.created {amend=false, pushed=false}"_s,
                  u"commit.push {result=error}"_s},
                 1, true, {u"op=commit.push reason=git push failed: Push failed"_s}}),
    [](const testing::TestParamInfo<FlowCase> &info) { return info.param.name; });

// The upstream's remote, "fork", must be used for the push and for the fetch after it. Setting
// autoPrune to false turns the flag in the fetch call from true to false.
TEST_F(ChangesPaneCommitTest, PushesToTheUpstreamRemoteAndPrunesAsSet)
{
    Preferences::shared().setValue(u"autoPrune"_s, false);
    git.branchEntries = {currentBranch(upstreamOf(1, 0, false, u"fork"_s))};
    fill(u"Fix"_s, false, true);
    model->commit();
    finishRun();
    EXPECT_EQ(git.pushedBranches, (QList<MockGitService::PushedBranch>{{u"main"_s, u"fork"_s}}));
    EXPECT_EQ(git.fetchCalls, (QList<MockGitService::FetchCall>{{u"fork"_s, false}}));
}

// The upstream names "fork", but the listing that would reveal it fails, so the push falls back to
// origin. The user still sees plain success, since a failed lookup does not stop the run.
TEST_F(ChangesPaneCommitTest, AFailedBranchListingPushesToOrigin)
{
    git.branchEntries = {currentBranch(upstreamOf(1, 0, false, u"fork"_s))};
    git.hold(u"branches"_s);
    fill(u"Fix"_s, false, true);
    model->commit();
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"branches"_s) == 1; }));
    git.fail(u"branches"_s, 0, GitServiceError::commandFailed(u"branch"_s, u"broken"_s));
    finishRun();
    EXPECT_EQ(git.pushedBranches, (QList<MockGitService::PushedBranch>{{u"main"_s, u"origin"_s}}));
    EXPECT_EQ(toastTexts(toasts), QStringList{u"notice: Committed and pushed"_s});
}

TEST_F(ChangesPaneCommitTest, AFailedFetchAfterThePushIsOnlyLogged)
{
    git.hold(u"fetch"_s);
    fill(u"Fix"_s, false, true);
    model->commit();
    finishRun();
    // The run has ended although the fetch is still unanswered, so the fetch is not part of it.
    // Its failure therefore comes too late to change the success toast and ends up in the "ui"
    // log.
    ASSERT_EQ(git.heldCount(u"fetch"_s), 1);
    git.fail(u"fetch"_s, 0, GitServiceError::commandFailed(u"fetch"_s, u"offline"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return !log.lines(u"ui"_s, Log::Level::error).isEmpty(); }));
    EXPECT_EQ(log.lines(u"ui"_s, Log::Level::error), QStringList{u"op=commit.push.fetch result=error"_s});
    EXPECT_EQ(toastTexts(toasts), QStringList{u"notice: Committed and pushed"_s});
}

TEST_F(ChangesPaneCommitTest, ASecondCommitWaitsForTheFirst)
{
    git.hold(u"commit"_s);
    fill(u"Fix"_s);
    model->commit();
    // Ignored rather than queued: the held count stays at one through ten more rounds of events,
    // and later reaches two only through the commit of b.txt.
    model->commit();
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"commit"_s) == 1; }));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(git.heldCount(u"commit"_s), 1);
    git.finish(u"commit"_s, 0, CommitEntry{});
    finishRun();
    setStaged({stagedAt(u"b.txt"_s)});
    fill(u"Again"_s);
    model->commit();
    // Held calls stay counted after they are finished, so the second commit brings the count to
    // two and has index 1.
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"commit"_s) == 2; }));
    git.finish(u"commit"_s, 1, CommitEntry{});
    finishRun();
}

// A push to a remote that does not answer holds neither the form nor the next commit, and the
// user can stop it from its activity; the commit stays.
TEST_F(ChangesPaneCommitTest, TheNextCommitRunsWhileAPushWaitsAndThePushCanBeStopped)
{
    // The fixture's activity list keeps messages alone. Here two runs overlap, so the run id is
    // needed to tell whose report it is and to name the push to stop.
    struct Report
    {
        quint64 run;
        QString message;
        bool cancellable;
    };
    QList<Report> reports;
    QObject::connect(model.get(), &ChangesPaneViewModel::activityChanged,
                     [&](quint64 run, const std::optional<QString> &message, bool cancellable) {
                         reports.append({run, message.value_or(u"<none>"_s), cancellable});
                     });
    git.hold(u"pushBranch"_s);
    fill(u"First"_s, false, true);
    model->commit();
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"pushBranch"_s) == 1; }));
    // The two flags part ways during a push: recording ends when the commit is made, which frees
    // the form, while isCommitting() stays true until the push is over.
    EXPECT_FALSE(model->isRecordingCommit());
    EXPECT_TRUE(model->isCommitting());
    ASSERT_FALSE(reports.isEmpty());
    // Copied, because reports grows with the second run and the first run's id is needed
    // afterwards.
    const Report pushing = reports.last();
    EXPECT_EQ(pushing.message, u"Pushing…"_s);
    EXPECT_TRUE(pushing.cancellable);

    setStaged({stagedAt(u"b.txt"_s)});
    fill(u"Second"_s, false, false);
    model->commit();
    // finishRun() would not work here, since the held push keeps isCommitting() true. The second
    // commit's own toast marks its end instead.
    ASSERT_TRUE(serveEventsUntil([&] { return toastTexts(toasts).contains(u"notice: Committed successfully"_s); }));
    EXPECT_EQ(git.lastCommitMessage, u"Second"_s);
    // The second run closes its own activity under a different id and leaves the waiting push
    // uncancelled.
    EXPECT_NE(reports.last().run, pushing.run);
    EXPECT_EQ(reports.last().message, u"<none>"_s);
    EXPECT_FALSE(git.isCancelled(u"pushBranch"_s, 0));

    model->stopPush(pushing.run);
    EXPECT_TRUE(git.isCancelled(u"pushBranch"_s, 0));
    // stopPush() requests the cancellation, and this call delivers the cancelled answer that lets
    // the run end.
    git.cancel(u"pushBranch"_s, 0);
    finishRun();
    EXPECT_EQ(toastTexts(toasts),
              (QStringList{u"notice: Committed successfully"_s, u"notice: Push cancelled"_s}));
    EXPECT_EQ(reports.last().run, pushing.run);
    EXPECT_EQ(reports.last().message, u"<none>"_s);
    // A stopped push is the user's choice, so it gives a notice and no error line. It adds no
    // success either: the two counted are the two commits.
    EXPECT_TRUE(log.lines(u"staging"_s, Log::Level::error).isEmpty());
    EXPECT_EQ(commitSuccesses, 2);
}

// Pairs the state of the upstream with whether an amend followed by a push must first ask for
// confirmation.
struct AmendPushCase
{
    const char *name;
    std::optional<UpstreamInfo> upstream;
    bool listingFails;
    bool asks;
};

class ChangesPaneAmendPush : public ChangesPaneCommitTest, public testing::WithParamInterface<AmendPushCase>
{
};

TEST_P(ChangesPaneAmendPush, AsksOnlyWhenTheReplacedCommitWasPublished)
{
    git.branchEntries = {currentBranch(GetParam().upstream)};
    // Held in all rows, so the ones that must not ask can also show, by a count of zero, that no
    // force push was tried.
    git.hold(u"forcePushBranch"_s);
    if (GetParam().listingFails)
        git.hold(u"branches"_s);
    fill(u"Fix"_s, true, true);
    model->commit();
    if (GetParam().listingFails) {
        ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"branches"_s) == 1; }));
        git.fail(u"branches"_s, 0, GitServiceError::commandFailed(u"branch"_s, u"broken"_s));
        // The failed call was the first listing. Without this, a further one during the run would
        // be held too, and finishRun() would wait for an answer nobody gives.
        git.stopHolding(u"branches"_s);
    }
    if (GetParam().asks) {
        ASSERT_TRUE(serveEventsUntil([&] { return model->pendingAmendPushConfirmation(); }));
        // Nothing may reach the remote until the question is answered. After confirmation the push
        // goes out as a force push, because the remote still has the replaced commit.
        EXPECT_TRUE(git.pushedBranches.isEmpty());
        model->confirmAmendPush();
        EXPECT_FALSE(model->pendingAmendPushConfirmation());
        ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"forcePushBranch"_s) == 1; }));
        git.finish(u"forcePushBranch"_s, 0);
        finishRun();
        EXPECT_EQ(toastTexts(toasts), QStringList{u"notice: Committed and pushed"_s});
    } else {
        finishRun();
        EXPECT_FALSE(model->pendingAmendPushConfirmation());
        EXPECT_EQ(git.heldCount(u"forcePushBranch"_s), 0);
        // Without a question an ordinary push is made, not a forced one.
        EXPECT_EQ(git.pushedBranches, (QList<MockGitService::PushedBranch>{{u"main"_s, u"origin"_s}}));
    }
    EXPECT_EQ(activity, (QStringList{u"Amending commit…"_s, u"Pushing…"_s, u"<none>"_s}));
}

// The question depends on ahead being zero on an upstream that still exists. With 0 ahead and 2
// behind the old commit is already on the remote, so the model asks; with 1 ahead it was still
// local, so a plain push will do. A gone upstream, no upstream or a failed listing leaves nothing
// to compare with, and the model does not ask.
INSTANTIATE_TEST_SUITE_P(Rows, ChangesPaneAmendPush,
                         testing::Values(AmendPushCase{"InStep", upstreamOf(0, 0, false), false, true},
                                         AmendPushCase{"Behind", upstreamOf(0, 2, false), false, true},
                                         AmendPushCase{"Ahead", upstreamOf(1, 0, false), false, false},
                                         AmendPushCase{"Gone", upstreamOf(0, 0, true), false, false},
                                         AmendPushCase{"NoUpstream", std::nullopt, false, false},
                                         AmendPushCase{"ListingFails", upstreamOf(0, 0, false), true, false}),
                         [](const testing::TestParamInfo<AmendPushCase> &info) { return info.param.name; });

class ChangesPaneAmendPushAnswer : public ChangesPaneCommitTest
{
protected:
    // An amend of a published commit, waiting for the question's answer.
    void waitForQuestion()
    {
        // Zero ahead means the commit being amended is already on the remote, which is what brings
        // up the question.
        git.branchEntries = {currentBranch(upstreamOf(0, 0, false))};
        fill(u"Fix"_s, true, true);
        model->commit();
        ASSERT_TRUE(serveEventsUntil([&] { return model->pendingAmendPushConfirmation(); }));
    }
};

TEST_F(ChangesPaneAmendPushAnswer, CancelKeepsTheCommitLocalAndSaysSo)
{
    waitForQuestion();
    model->cancelAmendPush();
    finishRun();
    EXPECT_TRUE(git.pushedRemotes.isEmpty());
    EXPECT_EQ(toastTexts(toasts), QStringList{u"notice: Amend-push cancelled; your amended commit is saved locally and "
                                              u"requires a force push to publish"_s});
    // "Pushing…" is missing because the push step is not entered. The amend itself was made, which
    // accounts for the one success.
    EXPECT_EQ(activity, (QStringList{u"Amending commit…"_s, u"<none>"_s}));
    EXPECT_EQ(commitSuccesses, 1);
}

TEST_F(ChangesPaneAmendPushAnswer, AnswersWithoutAQuestionOnlyClearTheFlag)
{
    QSignalSpy flag(model.get(), &ChangesPaneViewModel::pendingAmendPushConfirmationChanged);
    model->confirmAmendPush();
    model->cancelAmendPush();
    EXPECT_FALSE(model->pendingAmendPushConfirmation());
    EXPECT_TRUE(toasts.toasts().isEmpty());
    // Each answer emits the change signal even though the flag was already false, so listeners
    // must cope with a notification that brings no new value.
    EXPECT_EQ(flag.count(), 2);
}

TEST_F(ChangesPaneAmendPushAnswer, ClosingTheTabEndsTheRunWithoutPushOrToast)
{
    waitForQuestion();
    // Unlike the user's cancel, this ends the question without a toast, yet the run still has to
    // close its activity.
    model->cancelPendingWork();
    EXPECT_FALSE(model->pendingAmendPushConfirmation());
    finishRun();
    EXPECT_TRUE(git.pushedRemotes.isEmpty());
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_EQ(activity.last(), u"<none>"_s);
    // The answer was given once: a late "Continue" does nothing.
    model->confirmAmendPush();
    // Gives a late answer the chance to start a push before its absence is checked.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(git.pushedRemotes.isEmpty());
}

TEST_F(ChangesPaneAmendPushAnswer, AModelThatGoesWhileAskingEndsQuietly)
{
    waitForQuestion();
    model->cancelPendingWork();
    // The model is destroyed while the ended run may still have events queued. Serving them
    // afterwards shows that they neither push nor toast without it.
    model.reset();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(git.pushedRemotes.isEmpty());
    EXPECT_TRUE(toasts.toasts().isEmpty());
}

// One control action and its expected traces. The operation is the name under which the fake holds
// the call, so it must match what act triggers or the row fails at the held count.
struct ControlCase
{
    const char *name;
    std::function<void(ChangesPaneViewModel &)> act;
    QString operation;
    bool fails;
    QStringList toasts;
    QStringList signalTexts;
    QStringList opsErrors;
    bool refreshes;
    // Aborts emit commitSucceeded as well, so the signal means the repository has moved on, not
    // strictly that a commit was made.
    int successes;
};

class ChangesPaneControl : public ChangesPaneCommitTest, public testing::WithParamInterface<ControlCase>
{
};

TEST_P(ChangesPaneControl, ReportsItsOutcome)
{
    const ControlCase &row = GetParam();
    git.hold(row.operation);
    row.act(*model);
    EXPECT_TRUE(model->isRunningControl());
    // No events have been served yet, so the control must call git directly from the method that
    // starts it.
    ASSERT_EQ(git.heldCount(row.operation), 1);
    if (row.fails)
        git.fail(row.operation, 0, GitServiceError::commandFailed(u"x"_s, u"it broke"_s));
    else if (row.operation == u"rebaseContinue"_s || row.operation == u"rebaseSkip"_s)
        git.finish(row.operation, 0, git.interactiveRebaseResult);
    else
        git.finish(row.operation, 0);
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isRunningControl(); }));
    EXPECT_EQ(toastTexts(toasts), row.toasts);
    EXPECT_EQ(usageSignalTexts(*usage), row.signalTexts);
    EXPECT_EQ(log.lines(u"ops"_s, Log::Level::error), row.opsErrors);
    EXPECT_EQ(git.statusCallCount, row.refreshes ? 1 : 0);
    EXPECT_EQ(commitSuccesses, row.successes);
}

// The text that commandFailed("x", "it broke") turns into, shared by the toast and log
// expectations of the failing rows.
const QString broke = u"git x failed: it broke"_s;

// Success refreshes the status and emits commitSucceeded; failure does neither, but leaves an
// error toast, a usage signal and an "ops" log line. Among the successful aborts, merge alone
// sends a usage signal.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChangesPaneControl,
    testing::Values(
        ControlCase{"AbortMerge", [](ChangesPaneViewModel &m) { m.abortMerge(); }, u"abortMerge"_s, false,
                    {u"notice: Merge aborted"_s}, {u"merge.abort {result=success}"_s}, {}, true, 1},
        ControlCase{"AbortRebase", [](ChangesPaneViewModel &m) { m.abortRebase(); }, u"abortRebase"_s, false,
                    {u"notice: Rebase aborted"_s}, {}, {}, true, 1},
        ControlCase{"AbortCherryPick", [](ChangesPaneViewModel &m) { m.abortCherryPick(); }, u"abortCherryPick"_s,
                    false, {u"notice: Cherry-pick aborted"_s}, {}, {}, true, 1},
        ControlCase{"AbortRevert", [](ChangesPaneViewModel &m) { m.abortRevert(); }, u"abortRevert"_s, false,
                    {u"notice: Revert aborted"_s}, {}, {}, true, 1},
        ControlCase{"AbortMergeFails", [](ChangesPaneViewModel &m) { m.abortMerge(); }, u"abortMerge"_s, true,
                    {u"error: Abort merge failed: "_s + broke}, {u"merge.abort {result=error}"_s},
                    {u"op=merge.abort reason="_s + broke}, false, 0},
        ControlCase{"AbortRebaseFails", [](ChangesPaneViewModel &m) { m.abortRebase(); }, u"abortRebase"_s, true,
                    {u"error: Abort rebase failed: "_s + broke}, {u"rebase.abort {result=error}"_s},
                    {u"op=rebase.abort reason="_s + broke}, false, 0},
        ControlCase{"AbortCherryPickFails", [](ChangesPaneViewModel &m) { m.abortCherryPick(); },
                    u"abortCherryPick"_s, true, {u"error: Abort cherry-pick failed: "_s + broke},
                    {u"cherryPick.abort {result=error}"_s}, {u"op=cherryPick.abort reason="_s + broke}, false, 0},
        ControlCase{"AbortRevertFails", [](ChangesPaneViewModel &m) { m.abortRevert(); }, u"abortRevert"_s, true,
                    {u"error: Abort revert failed: "_s + broke}, {u"revert.abort {result=error}"_s},
                    {u"op=revert.abort reason="_s + broke}, false, 0},
        ControlCase{"ContinueFails", [](ChangesPaneViewModel &m) { m.continueRebase(); }, u"rebaseContinue"_s, true,
                    {u"error: Continue failed: "_s + broke}, {u"rebase.continue {result=error}"_s},
                    {u"op=rebase.continue reason="_s + broke}, false, 0},
        ControlCase{"SkipFails", [](ChangesPaneViewModel &m) { m.skipRebase(); }, u"rebaseSkip"_s, true,
                    {u"error: Skip failed: "_s + broke}, {u"rebase.skip {result=error}"_s},
                    {u"op=rebase.skip reason="_s + broke}, false, 0}),
    [](const testing::TestParamInfo<ControlCase> &info) { return info.param.name; });

// One way a continued or skipped rebase can stop without failing, with the toast it should give.
// Only reaching the end counts as a success; a conflict or an edit stop leaves the rebase open.
struct StepCase
{
    const char *name;
    bool isContinue;
    InteractiveRebaseResult result;
    QString toast;
    int successes;
};

class ChangesPaneRebaseStep : public ChangesPaneCommitTest, public testing::WithParamInterface<StepCase>
{
};

TEST_P(ChangesPaneRebaseStep, ToastsTheStopAndRefreshes)
{
    // Nothing is held, so the fake answers the step with this result by itself.
    git.interactiveRebaseResult = GetParam().result;
    if (GetParam().isContinue)
        model->continueRebase();
    else
        model->skipRebase();
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isRunningControl(); }));
    EXPECT_EQ(toastTexts(toasts), QStringList{GetParam().toast});
    // The status is refreshed even when the step stops on a conflict, since the working tree has
    // changed by then.
    EXPECT_EQ(git.statusCallCount, 1);
    EXPECT_EQ(commitSuccesses, GetParam().successes);
    EXPECT_TRUE(usageSignalTexts(*usage).isEmpty());
}

// The entries can stay empty because the toast uses just their number, here "2 file(s)".
const QList<ConflictEntry> twoConflicts = {ConflictEntry{}, ConflictEntry{}};

// Step numbers pass straight into the text: conflict(…, 3, 5, …) reads "step 3/5". Continue and
// skip word a conflict and the end alike but differ on an edit stop, where only continue names the
// step.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChangesPaneRebaseStep,
    testing::Values(
        StepCase{"ContinueIntoConflict", true, InteractiveRebaseResult::conflict(u"abc"_s, 3, 5, twoConflicts),
                 u"error: Conflict at step 3/5 in 2 file(s)"_s, 0},
        StepCase{"SkipIntoConflict", false, InteractiveRebaseResult::conflict(u"abc"_s, 3, 5, twoConflicts),
                 u"error: Conflict at step 3/5 in 2 file(s)"_s, 0},
        StepCase{"ContinueIntoEdit", true, InteractiveRebaseResult::editStop(u"abc"_s, 2, 4),
                 u"notice: Paused at step 2/4; amend and continue"_s, 0},
        StepCase{"SkipIntoEdit", false, InteractiveRebaseResult::editStop(u"abc"_s, 2, 4),
                 u"notice: Rebase paused; amend and continue"_s, 0},
        StepCase{"ContinueToTheEnd", true, InteractiveRebaseResult::success(), u"notice: Rebase completed"_s, 1},
        StepCase{"SkipToTheEnd", false, InteractiveRebaseResult::success(), u"notice: Rebase completed"_s, 1}),
    [](const testing::TestParamInfo<StepCase> &info) { return info.param.name; });

TEST_F(ChangesPaneCommitTest, OneControlRunsAtATime)
{
    git.hold(u"rebaseContinue"_s);
    model->continueRebase();
    // All the controls share one guard, so a running continue blocks a second continue, a skip and
    // an abort alike. They are dropped, not queued: after the first one ends, one new call raises
    // the held count to exactly two.
    model->continueRebase();
    model->skipRebase();
    model->abortMerge();
    EXPECT_EQ(git.heldCount(u"rebaseContinue"_s), 1);
    EXPECT_EQ(git.abortMergeCalls, 0);
    EXPECT_EQ(git.rebaseSkipCallCount, 0);
    git.finish(u"rebaseContinue"_s, 0, InteractiveRebaseResult::editStop(u"abc"_s, 1, 2));
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isRunningControl(); }));
    model->continueRebase();
    EXPECT_EQ(git.heldCount(u"rebaseContinue"_s), 2);
    git.finish(u"rebaseContinue"_s, 1, InteractiveRebaseResult::success());
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isRunningControl(); }));
}

TEST_F(ChangesPaneCommitTest, WithoutAToastManagerControlsStillRefreshAndCallBack)
{
    // The fixture's toast manager still exists but is detached, so its empty list shows that the
    // model let go of it. The refresh, the success signal and the usage signal must not depend on
    // having somewhere to show toasts.
    model->setToastManager(nullptr);
    model->abortMerge();
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isRunningControl(); }));
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_EQ(git.statusCallCount, 1);
    EXPECT_EQ(commitSuccesses, 1);
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"merge.abort {result=success}"_s});
}

} // namespace
