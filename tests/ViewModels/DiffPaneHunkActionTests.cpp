/*
 * Tests staging, unstaging and discarding a single hunk, from the buttons a pane offers to the
 * reload and list refresh that follow. One part runs on a fake git service that holds each action
 * until the test finishes or fails it, which makes the order of calls visible. The other runs real
 * git in temporary repositories and compares the index and the working file with the expected
 * text. Both choose the shown file through the workspace, act through the pane model and count the
 * refresh signal of the diff view model. What follows an action's end arrives through the event
 * loop, so tests wait for a condition before they check.
 */
#include "ViewModels/DiffPaneModel.h"

#include "Models/GitServiceError.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "Services/UsageAnalytics.h"
#include "Support/LogRedaction.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/FakeGitServiceFixture.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/TempRepo.h"
#include "support/TemporaryFolderOverride.h"
#include "support/ToastMessages.h"
#include "support/UsageSignalTexts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

FileChange changed(const QString &path)
{
    FileChange file;
    file.id = path;
    file.path = path;
    file.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
    return file;
}

// Each call makes a fresh id, so two hunks at the same lines still differ in describe(). The hunk
// carries no text, which is enough for the fake service; the tests over real git take their hunks
// from the loaded diff.
DiffHunk hunkAt(qint64 oldStart, qint64 newStart)
{
    DiffHunk hunk;
    hunk.id = QUuid::createUuid();
    hunk.oldStart = oldStart;
    hunk.oldCount = 3;
    hunk.newStart = newStart;
    hunk.newCount = 4;
    hunk.sectionHeader = u"func f()"_s;
    return hunk;
}

// The hunk by identity and its four numbers.
QString describe(const DiffHunk &hunk)
{
    // For hunkAt(12, 14) the text after the id is "@@ -12,3 +14,4 @@".
    return hunk.id.toString() + u" @@ -%1,%2 +%3,%4 @@"_s.arg(hunk.oldStart).arg(hunk.oldCount).arg(hunk.newStart).arg(hunk.newCount);
}

QString describe(const std::optional<DiffHunk> &hunk) { return hunk ? describe(*hunk) : u"none"_s; }

// Keeps the hunks the actions were given, besides holding the calls.
class HunkRecordingService : public FakeGitService
{
public:
    QFuture<void> stageHunk(const RepoEntry &repo, const QString &path, const std::optional<QString> &originalPath,
                            const DiffHunk &hunk) override
    {
        // Each override notes the hunk and then passes the call on, so holding, finishing and
        // failing work as they do in the fake itself.
        hunks.append(hunk);
        return FakeGitService::stageHunk(repo, path, originalPath, hunk);
    }
    QFuture<void> unstageHunk(const RepoEntry &repo, const QString &path, const std::optional<QString> &originalPath,
                              const DiffHunk &hunk) override
    {
        hunks.append(hunk);
        return FakeGitService::unstageHunk(repo, path, originalPath, hunk);
    }
    QFuture<void> discardHunk(const RepoEntry &repo, const QString &path, const std::optional<QString> &originalPath,
                              const DiffHunk &hunk) override
    {
        hunks.append(hunk);
        return FakeGitService::discardHunk(repo, path, originalPath, hunk);
    }

    // In the order the service was called, with the three actions mixed.
    QList<DiffHunk> hunks;
};

// The fake's calls are held, counted, finished and failed by these names.
const QString stageOp = u"stageHunk"_s;
const QString unstageOp = u"unstageHunk"_s;
const QString discardOp = u"discardHunk"_s;

// Every hunk action is held from the start, so its end comes only when a test calls finish or
// fail. Members are built in the order they are declared: the service, the scheduler and the
// workspace exist before the models that use them, and are destroyed after them.
class HunkActionTest : public testing::Test
{
protected:
    HunkActionTest()
    {
        initializeUsageAnalytics(u"tests"_s, usage);
        diffViewModel.setRepo(repoAt(repoPath));
        diffViewModel.setToastManager(&toasts);
        for (const QString &op : {stageOp, unstageOp, discardOp})
            git->hold(op);
    }

    ~HunkActionTest() override
    {
        // An action waiting for its turn starts when the one before ends: end them all.
        for (int round = 0; round < 10 && git->pendingCount() > 0; ++round) {
            // Failing one call can let the next waiting action start, which is then pending
            // itself. Hence the repeated rounds, each with a few turns of the event loop; the
            // limit of ten keeps a test from hanging here.
            git->failPending();
            for (int turn = 0; turn < 5; ++turn) {
                QCoreApplication::processEvents();
                ManualScheduler::settle();
            }
        }
        // The usage client was installed outside the fixture's own members, so it has to be taken
        // out again before the next test.
        resetUsageAnalyticsForTesting();
    }

    static void settle() { ManualScheduler::settle(); }

    // Waits until every load and action has answered.
    bool idle()
    {
        // The count is read only after settling, since the end of one call can start a reload or
        // the next waiting action.
        return serveEventsUntil([this] {
            settle();
            return git->pendingCount() == 0;
        });
    }

    // The path lies under the home folder, which the failure test looks for in the log line.
    const QString repoPath = QDir::homePath() + u"/src/r"_s;
    RecordingLogSink log;
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
    std::shared_ptr<HunkRecordingService> git = std::make_shared<HunkRecordingService>();
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    WorkspaceViewModel workspace;
    DiffDetailViewModel diffViewModel{git};
    // Counts the signal of the diff view model, not of a pane, so it goes on counting after a pane
    // is destroyed.
    int refreshes = 0;
    QMetaObject::Connection counting =
        QObject::connect(&diffViewModel, &DiffDetailViewModel::needsStatusRefresh, [this] { ++refreshes; });
    DiffPaneModel model{&workspace, &diffViewModel};
};

} // namespace

// One way of showing a diff and the buttons expected there: commit, staged and fullContext set up
// the pane, while stage, unstage and discard say which callbacks must be set.
struct CallbackCase
{
    const char *name;
    std::optional<QString> commit;
    bool staged;
    bool fullContext;
    bool stage;
    bool unstage;
    bool discard;
};

// gtest finds this overload by the argument's type and prints the case's name instead of the bytes
// of the struct.
void PrintTo(const CallbackCase &c, std::ostream *os) { *os << c.name; }

// TestWithParam would bring in a second testing::Test base beside the fixture's, so the parameter
// comes from the bare interface.
class HunkCallbackTable : public HunkActionTest, public testing::WithParamInterface<CallbackCase> {};

// Which hunk buttons a side offers, and that each reaches its own action.
TEST_P(HunkCallbackTable, OffersTheActionsOfTheSide)
{
    const CallbackCase &c = GetParam();
    workspace.showDiff(changed(u"a.c"_s), c.commit, false, c.staged);
    model.setFullContext(c.fullContext);
    const DiffPaneModel::HunkCallbacks callbacks = model.hunkCallbacks();
    // A callback that converts to false is an action the pane does not offer.
    EXPECT_EQ(bool(callbacks.onStageHunk), c.stage);
    EXPECT_EQ(bool(callbacks.onUnstageHunk), c.unstage);
    EXPECT_EQ(bool(callbacks.onDiscardHunk), c.discard);

    const DiffHunk hunk = hunkAt(10, 10);
    // Only offered callbacks are called. With a commit or with full context there are none, and
    // the test ends with the three checks above.
    if (callbacks.onStageHunk) {
        callbacks.onStageHunk(hunk);
        EXPECT_EQ(git->heldCount(stageOp), 1);
    }
    if (callbacks.onUnstageHunk) {
        callbacks.onUnstageHunk(hunk);
        EXPECT_EQ(git->heldCount(unstageOp), 1);
    }
    if (callbacks.onDiscardHunk) {
        callbacks.onDiscardHunk(hunk);
        EXPECT_TRUE(model.showDiscardHunkConfirm());
        EXPECT_EQ(git->heldCount(discardOp), 0) << "a discard asks first";
    }
}

// The last three flags are stage, unstage and discard, so "unstaged" with true, false, true offers
// stage and discard but not unstage. A commit or full context turns all three off, whichever side
// is shown.
INSTANTIATE_TEST_SUITE_P(
    Sides, HunkCallbackTable,
    testing::Values(CallbackCase{"unstaged", std::nullopt, false, false, true, false, true},
                    CallbackCase{"staged", std::nullopt, true, false, false, true, false},
                    CallbackCase{"commit", u"abc"_s, false, false, false, false, false},
                    CallbackCase{"staged_commit", u"abc"_s, true, false, false, false, false},
                    CallbackCase{"unstaged_full_context", std::nullopt, false, true, false, false, false},
                    CallbackCase{"staged_full_context", std::nullopt, true, true, false, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HunkActionTest, FullContextOffTurnsTheButtonsBackOn)
{
    workspace.showDiff(changed(u"a.c"_s), std::nullopt, false, false);
    model.setFullContext(true);
    // hunkCallbacks() is asked anew after each switch, so the check sees the model's present
    // state.
    EXPECT_FALSE(model.hunkCallbacks().onStageHunk);
    model.setFullContext(false);
    EXPECT_TRUE(model.hunkCallbacks().onStageHunk);
}

TEST_F(HunkActionTest, TheServiceGetsTheRepositoryThePathAndTheHunkAsShown)
{
    // A path with a folder and a space must arrive as one argument, unchanged.
    workspace.showDiff(changed(u"dir/a b.c"_s), std::nullopt, false, false);
    const DiffHunk hunk = hunkAt(12, 14);
    model.stageHunk(hunk);
    ASSERT_EQ(git->heldCount(stageOp), 1);
    EXPECT_EQ(git->heldCall(stageOp, 0).arguments.mid(0, 2), (QStringList{repoPath, u"dir/a b.c"_s}));
    ASSERT_EQ(git->hunks.size(), 1);
    // describe() covers the id as well as the numbers, so an equal hunk made anew would not pass.
    EXPECT_EQ(describe(git->hunks[0]), describe(hunk));
}

// A renamed or copied file's diff is git's only when asked with both names: every action
// carries the other name, on both sides; a file with one name carries none.
TEST_F(HunkActionTest, ARenamedFilesActionsCarryItsOtherName)
{
    FileChange renamed = changed(u"new.c"_s);
    renamed.originalPath = u"old.c"_s;
    renamed.status = FileStatusKind::tracked(TrackedStatus::renamed, TrackedStatus::modified);
    // Four actions are asked for in a row while the shown file changes: unstage, stage and discard
    // on the renamed file, then a stage on a.c. Only the first reaches the service at once.
    workspace.showDiff(renamed, std::nullopt, false, true);
    model.hunkCallbacks().onUnstageHunk(hunkAt(1, 1));
    workspace.showDiff(renamed, std::nullopt, false, false);
    model.hunkCallbacks().onStageHunk(hunkAt(1, 1));
    // Calls the action directly, past the confirmation that requestDiscardHunk puts before it.
    model.discardHunk(hunkAt(1, 1));
    workspace.showDiff(changed(u"a.c"_s), std::nullopt, false, false);
    model.stageHunk(hunkAt(1, 1));

    // Each starts once the one asked for before it has ended, on the file shown at its press.
    const QStringList renamedNames{repoPath, u"new.c"_s, u"old.c"_s};
    // Waits until the service has received this many calls of op in all. Finished calls still
    // count, so the stage of a.c is the second one, at index 1.
    const auto started = [&](const QString &op, qsizetype count) {
        return serveEventsUntil([&] {
            settle();
            return git->heldCount(op) == count;
        });
    };
    ASSERT_EQ(git->heldCount(unstageOp), 1);
    // The later actions are waiting in line: the service has not been called for them yet.
    EXPECT_EQ(git->heldCount(stageOp) + git->heldCount(discardOp), 0);
    EXPECT_EQ(git->heldCall(unstageOp, 0).arguments.mid(0, 3), renamedNames);
    git->finish(unstageOp, 0);
    ASSERT_TRUE(started(stageOp, 1));
    EXPECT_EQ(git->heldCall(stageOp, 0).arguments.mid(0, 3), renamedNames);
    git->finish(stageOp, 0);
    ASSERT_TRUE(started(discardOp, 1));
    EXPECT_EQ(git->heldCall(discardOp, 0).arguments.mid(0, 3), renamedNames);
    git->finish(discardOp, 0);
    ASSERT_TRUE(started(stageOp, 2));
    // With no other name, an empty string stands in its place, so the first three arguments can be
    // compared for either kind of file.
    EXPECT_EQ(git->heldCall(stageOp, 1).arguments.mid(0, 3), (QStringList{repoPath, u"a.c"_s, QString()}));
}

TEST_F(HunkActionTest, WithoutARepositoryOrAFileNothingHappens)
{
    // At this point there is a repository but no file; the calls after setRepo(std::nullopt) have
    // a file but no repository.
    model.stageHunk(hunkAt(1, 1));
    workspace.showDiff(changed(u"a.c"_s), std::nullopt, false, false);
    diffViewModel.setRepo(std::nullopt);
    model.stageHunk(hunkAt(1, 1));
    model.unstageHunk(hunkAt(1, 1));
    // A discard is taken through both of its steps, so that the confirmation too is shown to start
    // nothing.
    model.requestDiscardHunk(hunkAt(1, 1));
    model.confirmDiscardHunk();
    ASSERT_TRUE(idle());
    EXPECT_EQ(git->heldCount(stageOp) + git->heldCount(unstageOp) + git->heldCount(discardOp), 0);
    EXPECT_TRUE(log.lines(u"ui"_s, Log::Level::error).isEmpty());
    EXPECT_TRUE(usage->receivedSignals().isEmpty());
    EXPECT_FALSE(model.hunkActionError());
}

TEST_F(HunkActionTest, ASuccessReloadsTheDiffThenRefreshesTheLists)
{
    // Holding the diff separates the reload from the refresh: while the diff is unanswered, the
    // refresh count must still be 0.
    git->hold(u"diff"_s);
    workspace.showDiff(changed(u"a.c"_s), std::nullopt, false, false);
    model.stageHunk(hunkAt(1, 1));
    git->finish(stageOp, 0);
    ASSERT_TRUE(serveEventsUntil([&] {
        settle();
        return git->heldCount(u"diff"_s) == 1;
    }));
    EXPECT_EQ(refreshes, 0) << "the reload comes first";
    // The content of the answer does not matter here, only that the reload ends and the refresh
    // may follow.
    git->finish(u"diff"_s, 0, DiffResult{});
    ASSERT_TRUE(idle());
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(log.lines(u"ui"_s, Log::Level::error).isEmpty());
    EXPECT_TRUE(usage->receivedSignals().isEmpty());
    EXPECT_FALSE(model.hunkActionError());
}

TEST_F(HunkActionTest, WithoutARefreshCallbackOnlyTheDiffReloads)
{
    // A second pane on the same workspace and the same diff view model; its own load count is what
    // is checked.
    DiffPaneModel bare(&workspace, &diffViewModel);
    workspace.showDiff(changed(u"a.c"_s), std::nullopt, false, false);
    // Read after showDiff, so that the one step expected at the end belongs to the reload after
    // the action.
    const quint64 generation = bare.loadGeneration();
    bare.stageHunk(hunkAt(1, 1));
    git->finish(stageOp, 0);
    ASSERT_TRUE(idle());
    EXPECT_EQ(bare.loadGeneration(), generation + 1);
}

// One action with the name the service is called by, the name it is logged and signalled under,
// and how to start it. start has to go as far as the service call, so the discard case also
// confirms.
struct FailureCase
{
    const char *name;
    QString operation;
    QString logName;
    std::function<void(DiffPaneModel &, const DiffHunk &)> start;
    // What the action says when its hunk is no longer in git's diff.
    QString goneNotice;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class HunkActionFailure : public HunkActionTest, public testing::WithParamInterface<FailureCase> {};

// A failure is logged once without paths, signalled once and shown; nothing reloads.
TEST_P(HunkActionFailure, LogsSignalsAndShowsTheError)
{
    const FailureCase &c = GetParam();
    // Both calls are held so that a reload, if one began, would show in the counts checked after
    // the error.
    git->hold(u"diff"_s);
    git->hold(u"inspectFile"_s);
    workspace.showDiff(changed(u"a.c"_s), std::nullopt, false, false);
    c.start(model, hunkAt(3, 3));
    ASSERT_EQ(git->heldCount(c.operation), 1);
    // The message holds a temporary path, the repository's path and an address with a password, so
    // one error tests both treatments: the log line must hide the paths, while the alert keeps the
    // repository's path but drops the password.
    const GitServiceError error = GitServiceError::commandFailed(
        u"git apply --cached "_s + QDir::tempPath() + u"/tovik_hunk_1.patch"_s,
        u"error: patch failed: "_s + repoPath + u"/a.c:3 from https://alice:s3cret@h/r.git"_s);
    git->fail(c.operation, 0, error);
    ASSERT_TRUE(serveEventsUntil([&] {
        settle();
        return model.hunkActionError().has_value();
    }));

    const QStringList lines = log.lines(u"ui"_s, Log::Level::error);
    ASSERT_EQ(lines.size(), 1);
    // The expected text is itself made by logSafeDescription, so the two checks after it look at
    // the result directly: no home folder, and the mark that replaces a path.
    EXPECT_EQ(lines[0], u"op=diff."_s + c.logName + u" err="_s + logSafeDescription(error));
    EXPECT_FALSE(lines[0].contains(QDir::homePath())) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"<path>"_s)) << lines[0].toStdString();
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"diff."_s + c.logName + u" {result=error}"_s});
    EXPECT_TRUE(model.hunkActionError()->contains(repoPath + u"/a.c:3"_s)) << "paths are shown";
    EXPECT_FALSE(model.hunkActionError()->contains(u"s3cret"_s));
    // One more settle gives a late reload the chance to start before its absence is checked.
    settle();
    EXPECT_EQ(git->heldCount(u"diff"_s) + git->heldCount(u"inspectFile"_s), 0);
    EXPECT_EQ(refreshes, 0);

    // A second failure while the alert is up replaces its text.
    c.start(model, hunkAt(4, 4));
    // Index 1 is the second call of this operation; the one that failed before keeps index 0.
    git->fail(c.operation, 1, GitServiceError::parseFailed(u"apply"_s, u"second"_s));
    // The first error is still up, so waiting for just any error would end at once. The wait is
    // for the new text.
    ASSERT_TRUE(serveEventsUntil([&] {
        settle();
        return model.hunkActionError() == u"Failed to parse git apply: second"_s;
    }));
    model.clearHunkActionError();
    EXPECT_FALSE(model.hunkActionError());
}

// The hunk was staged, discarded or edited again before the action's turn: git did nothing, and
// that is said in a notice, not an alert; the pane and the lists read git again.
TEST_P(HunkActionFailure, AHunkGoneIsANoticeAndNoFailure)
{
    const FailureCase &c = GetParam();
    // The path has a folder, but the expected notices name only “a.c”: they show the file's name
    // without its folder.
    workspace.showDiff(changed(u"src/a.c"_s), std::nullopt, false, false);
    // The first load has to end before the generation is read, so that the one step checked at the
    // end is the reload after the action.
    ASSERT_TRUE(idle());
    const quint64 generation = model.loadGeneration();
    c.start(model, hunkAt(3, 3));
    ASSERT_EQ(git->heldCount(c.operation), 1);
    git->fail(c.operation, 0, GitServiceError::hunkNotFound());
    // The refresh comes after the reload, so once it is counted the reload needs no wait of its
    // own.
    ASSERT_TRUE(serveEventsUntil([&] {
        settle();
        return refreshes == 1;
    }));

    EXPECT_EQ(toastMessages(toasts), QStringList{c.goneNotice});
    EXPECT_FALSE(model.hunkActionError().has_value());
    EXPECT_EQ(log.lines(u"ui"_s, Log::Level::error), QStringList());
    EXPECT_TRUE(log.lines(u"ui"_s, Log::Level::info).contains(u"op=diff."_s + c.logName + u" status=hunkGone"_s));
    EXPECT_EQ(usageSignalTexts(*usage), QStringList());
    EXPECT_EQ(model.loadGeneration(), generation + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, HunkActionFailure,
    testing::Values(FailureCase{"stage", stageOp, u"stageHunk"_s, [](DiffPaneModel &m, const DiffHunk &h) { m.stageHunk(h); },
                                u"Nothing was staged: “a.c” no longer has this hunk among its unstaged changes"_s},
                    FailureCase{"unstage", unstageOp, u"unstageHunk"_s,
                                [](DiffPaneModel &m, const DiffHunk &h) { m.unstageHunk(h); },
                                u"Nothing was unstaged: “a.c” no longer has this hunk among its staged changes"_s},
                    FailureCase{"discard", discardOp, u"discardHunk"_s,
                                [](DiffPaneModel &m, const DiffHunk &h) {
                                    // Runs both steps of the confirmation together, so that this
                                    // case calls the service as directly as the other two.
                                    m.requestDiscardHunk(h);
                                    m.confirmDiscardHunk();
                                },
                                u"Nothing was discarded: “a.c” no longer has this hunk among its unstaged changes"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HunkActionTest, DiscardRunsOnlyWhenConfirmedAndWithTheRequestedHunk)
{
    workspace.showDiff(changed(u"a.c"_s), std::nullopt, false, false);
    const DiffHunk first = hunkAt(1, 1);
    const DiffHunk second = hunkAt(40, 41);
    model.requestDiscardHunk(first);
    EXPECT_TRUE(model.showDiscardHunkConfirm());
    EXPECT_EQ(describe(model.pendingDiscardHunk()), describe(first));
    // "Cancel" only closes.
    model.setShowDiscardHunkConfirm(false);
    // Settling gives a discard started by mistake the chance to reach the service before the count
    // is read.
    settle();
    EXPECT_EQ(git->heldCount(discardOp), 0);
    EXPECT_EQ(describe(model.pendingDiscardHunk()), describe(first)) << "kept until the next request";

    // The new request replaces the hunk kept from the cancelled one, so the confirmation must act
    // on the hunk at 40 and not on the one at 1.
    model.requestDiscardHunk(second);
    model.confirmDiscardHunk();
    // Closing after the confirmation must not take the action back or drop the pending hunk.
    model.setShowDiscardHunkConfirm(false);
    ASSERT_EQ(git->heldCount(discardOp), 1);
    ASSERT_EQ(git->hunks.size(), 1);
    EXPECT_EQ(describe(git->hunks[0]), describe(second));
    EXPECT_EQ(describe(model.pendingDiscardHunk()), describe(second));
}

// The pane goes while its action runs: the action ends without touching it, and the tab's
// lists still refresh.
TEST_F(HunkActionTest, AnActionOutlivesItsPane)
{
    // Held so that a reload after the pane is gone would be counted at the end.
    git->hold(u"inspectFile"_s);
    auto owned = std::make_unique<DiffPaneModel>(&workspace, &diffViewModel);
    workspace.showDiff(changed(u"a.c"_s), std::nullopt, false, false);
    owned->stageHunk(hunkAt(1, 1));
    owned->unstageHunk(hunkAt(2, 2));
    // The pane is destroyed with one action running and one still waiting, so both must get by
    // without it.
    owned.reset();
    git->finish(stageOp, 0);
    // The unstage, asked for after the stage, runs once the stage has ended.
    ASSERT_TRUE(serveEventsUntil([&] {
        settle();
        return git->heldCount(unstageOp) == 1;
    }));
    git->fail(unstageOp, 0, GitServiceError::parseFailed(u"apply"_s, u"gone"_s));
    ASSERT_TRUE(idle());
    // The stage succeeded and gives the one refresh. The unstage failed and gives the one error
    // line and the one signal, although there is no pane left to show its error.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(git->heldCount(u"inspectFile"_s), 0) << "no reload";
    EXPECT_EQ(log.lines(u"ui"_s, Log::Level::error).size(), 1);
    EXPECT_EQ(usage->receivedSignals().size(), 1);
}

// Actions run one after the other: each keeps its own file and hunk, and each success reloads
// the selection current when it ends.
TEST_F(HunkActionTest, ActionsOneAfterTheOtherKeepTheirFileAndReloadTheCurrentOne)
{
    git->hold(u"inspectFile"_s);
    workspace.showDiff(changed(u"a.c"_s), std::nullopt, false, false);
    // Both presses happen while a.c is shown, and the second is still waiting when b.c is chosen.
    // So the two stage calls must name a.c and the two reloads b.c.
    model.stageHunk(hunkAt(1, 1));
    model.stageHunk(hunkAt(9, 9));
    workspace.showDiff(changed(u"b.c"_s), std::nullopt, false, false);
    EXPECT_EQ(git->heldCount(stageOp), 1);
    git->finish(stageOp, 0);
    ASSERT_TRUE(serveEventsUntil([&] {
        settle();
        return git->heldCount(stageOp) == 2;
    }));
    git->finish(stageOp, 1);
    // Neither inspection has been answered yet, so a count of two shows that the second action's
    // reload does not wait for the first one's.
    ASSERT_TRUE(serveEventsUntil([&] {
        settle();
        return git->heldCount(u"inspectFile"_s) == 2;
    }));
    EXPECT_EQ(git->heldCall(stageOp, 0).arguments[1], u"a.c"_s);
    EXPECT_EQ(git->heldCall(stageOp, 1).arguments[1], u"a.c"_s);
    EXPECT_EQ(git->heldCall(u"inspectFile"_s, 0).arguments[1], u"b.c"_s);
    EXPECT_EQ(git->heldCall(u"inspectFile"_s, 1).arguments[1], u"b.c"_s);
    // The two calls already held still have to be finished by hand, or idle() would go on seeing
    // them as pending.
    git->stopHolding(u"inspectFile"_s);
    git->finish(u"inspectFile"_s, 0, FileInspection());
    git->finish(u"inspectFile"_s, 1, FileInspection());
    ASSERT_TRUE(idle());
    EXPECT_EQ(refreshes, 2);
}

namespace {

// Sixty numbered lines, with the given lines replaced.
QByteArray sixtyLines(const QMap<int, QByteArray> &changes = {})
{
    QByteArray text;
    for (int i = 1; i <= 60; ++i)
        text += changes.value(i, "line " + QByteArray::number(i)) + "\n";
    return text;
}

// The diff pane over real git, with temporary files in a folder of its own; counts the status
// refreshes its hunk actions ask for.
struct DiffPaneOverGit
{
    explicit DiffPaneOverGit(const TempRepo &repo)
    {
        diffViewModel.setRepo(repo.entry());
        diffViewModel.setToastManager(&toasts);
        QObject::connect(&diffViewModel, &DiffDetailViewModel::needsStatusRefresh, [this] { ++refreshes; });
    }

    // What git's patches and the pane left behind.
    QStringList leftInTheTemporaryFolder() const
    {
        // Hidden and system entries are listed too, so that an empty list means nothing was left
        // behind.
        return QDir(privateFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    // The order matters: the override takes this folder's path, and it is in place before the
    // service and the models are built and stays until they are gone.
    QTemporaryDir privateFolder;
    TemporaryFolderOverride temporaryFolder{privateFolder.path()};
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    WorkspaceViewModel workspace;
    DiffDetailViewModel diffViewModel{git};
    int refreshes = 0;
    DiffPaneModel model{&workspace, &diffViewModel};
};

} // namespace

// Stage, unstage and discard one hunk each against a real repository, then a hunk moved by an
// edit elsewhere, and one whose line was edited again.
TEST(HunkActionsWithGit, ActOnOneHunkAndRefuseAStaleOne)
{
    TempRepo repo;
    repo.write(u"f.txt"_s, sixtyLines());
    repo.commitAll(u"base"_s);
    const QMap<int, QByteArray> bothChanges{{5, "FIRST"}, {40, "SECOND"}};
    repo.write(u"f.txt"_s, sixtyLines(bothChanges));

    DiffPaneOverGit pane(repo);
    ASSERT_TRUE(pane.privateFolder.isValid());
    WorkspaceViewModel &workspace = pane.workspace;
    DiffPaneModel &model = pane.model;
    const int &refreshes = pane.refreshes;
    // Read from the model on each call, as a reload can replace the hunks; with no file shown the
    // list is empty.
    const auto shownHunks = [&] { return model.shownFile() ? model.shownFile()->hunks : QList<DiffHunk>(); };
    const auto waitForHunks = [&](qsizetype count) {
        return serveEventsUntil([&] {
            return model.content() == DiffPaneModel::Content::diff && shownHunks().size() == count;
        });
    };

    workspace.showDiff(changed(u"f.txt"_s), std::nullopt, false, false);
    model.activate();
    ASSERT_TRUE(waitForHunks(2));

    // Stage the second hunk.
    model.hunkCallbacks().onStageHunk(shownHunks()[1]);
    ASSERT_TRUE(serveEventsUntil([&] { return refreshes == 1; }));
    const QString cached = repo.git({u"diff"_s, u"--cached"_s});
    EXPECT_TRUE(cached.contains(u"+SECOND"_s)) << cached.toStdString();
    EXPECT_FALSE(cached.contains(u"FIRST"_s)) << cached.toStdString();
    EXPECT_EQ(repo.read(u"f.txt"_s), sixtyLines(bothChanges)) << "the working file is untouched";
    ASSERT_EQ(shownHunks().size(), 1) << "reloaded before the refresh";

    // Unstage it from the staged side.
    workspace.showDiff(changed(u"f.txt"_s), std::nullopt, false, true);
    ASSERT_TRUE(serveEventsUntil([&] {
        return shownHunks().size() == 1 && model.hunkCallbacks().onUnstageHunk && shownHunks()[0].newStart > 30;
    }));
    model.hunkCallbacks().onUnstageHunk(shownHunks()[0]);
    ASSERT_TRUE(serveEventsUntil([&] { return refreshes == 2; }));
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s}), QString()) << "the index equals HEAD again";

    // Discard the first hunk, after confirming.
    workspace.showDiff(changed(u"f.txt"_s), std::nullopt, false, false);
    // Nothing is staged any more, so both changes are back on the unstaged side.
    ASSERT_TRUE(waitForHunks(2));
    model.hunkCallbacks().onDiscardHunk(shownHunks()[0]);
    ASSERT_TRUE(model.showDiscardHunkConfirm());
    model.confirmDiscardHunk();
    model.setShowDiscardHunkConfirm(false);
    ASSERT_TRUE(serveEventsUntil([&] { return refreshes == 3; }));
    EXPECT_EQ(repo.read(u"f.txt"_s), sixtyLines({{40, "SECOND"}}));
    ASSERT_EQ(shownHunks().size(), 1);

    // The file changes behind the pane, above the shown hunk: its lines are still git's, one
    // further down, and it is staged.
    const DiffHunk moved = shownHunks()[0];
    repo.write(u"f.txt"_s, "new first line\n" + sixtyLines({{40, "SECOND"}}));
    model.hunkCallbacks().onStageHunk(moved);
    ASSERT_TRUE(serveEventsUntil([&] { return refreshes == 4; }));
    EXPECT_FALSE(model.hunkActionError().has_value());
    // The index gets SECOND but not the new first line, so only the chosen hunk was staged
    // although its line numbers were out of date.
    EXPECT_EQ(repo.git({u"show"_s, u":f.txt"_s}).toUtf8(), sixtyLines({{40, "SECOND"}}));
    // Takes SECOND out of the index again, so the next load shows two hunks: the added first line
    // and SECOND.
    repo.git({u"reset"_s, u"-q"_s});

    // A line of the shown hunk is edited again: the hunk is no longer git's, and nothing is done.
    model.retry();
    ASSERT_TRUE(waitForHunks(2));
    const DiffHunk stale = shownHunks()[1];
    repo.write(u"f.txt"_s, "new first line\n" + sixtyLines({{40, "SECOND, edited again"}}));
    model.hunkCallbacks().onStageHunk(stale);
    // A refused hunk refreshes the lists as well, so the count goes up although the index stays as
    // it was.
    ASSERT_TRUE(serveEventsUntil([&] { return refreshes == 5; }));
    EXPECT_FALSE(model.hunkActionError().has_value());
    EXPECT_EQ(toastMessages(pane.toasts),
              QStringList{u"Nothing was staged: “f.txt” no longer has this hunk among its unstaged changes"_s});
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s}), QString());

    // Checked last, after applied and refused hunks alike, so neither outcome may leave a patch
    // file behind.
    EXPECT_EQ(pane.leftInTheTemporaryFolder(), QStringList());
}

namespace {

// Forty numbered lines, line 3 and line 35 edited where asked: two hunks.
QByteArray fortyLines(bool third, bool thirtyFifth)
{
    // Each flag sets one line, so fortyLines(true, false) is the text with only the first hunk
    // applied.
    QByteArray text;
    for (int i = 1; i <= 40; ++i) {
        if (i == 3 && third)
            text += "three\n";
        else if (i == 35 && thirtyFifth)
            text += "thirty-five\n";
        else
            text += QByteArray::number(i) + "\n";
    }
    return text;
}

// The parameter is only how the pane shows the diff; the expected index and working file are the
// same for both modes.
class RenamedFileHunksWithGit : public testing::TestWithParam<CodeDiffMode> {};

} // namespace

// A staged rename with two hunks, as the changes list gives it: each hunk leaves the index and
// comes back from the working tree's side, whether the pane shows it unified or side by side.
TEST_P(RenamedFileHunksWithGit, UnstageEachHunkAndStageItBack)
{
    TempRepo repo;
    repo.write(u"old_name.txt"_s, fortyLines(false, false));
    repo.commitAll(u"base"_s);
    repo.git({u"mv"_s, u"old_name.txt"_s, u"new_name.txt"_s});
    repo.write(u"new_name.txt"_s, fortyLines(true, true));
    // With the edits staged too, the index equals the working tree, and both hunks are on the
    // staged side alone.
    repo.git({u"add"_s, u"-A"_s});
    // Each entry gives mode, blob hash, stage number and path, so an equal listing later means the
    // same content under the same names.
    const QString indexBefore = repo.git({u"ls-files"_s, u"-s"_s});

    DiffPaneOverGit pane(repo);
    ASSERT_TRUE(pane.privateFolder.isValid());
    const std::shared_ptr<NativeGitService> &git = pane.git;
    WorkspaceViewModel &workspace = pane.workspace;
    DiffPaneModel &model = pane.model;
    const int &refreshes = pane.refreshes;
    model.setCodeDiffMode(GetParam());
    const auto shownHunks = [&] { return model.shownFile() ? model.shownFile()->hunks : QList<DiffHunk>(); };
    // The file as the status lists it.
    const auto listed = [&] {
        // Git is asked on each call, because moving a hunk between the index and the working tree
        // changes the file's status; result() blocks until the answer is there.
        for (const FileChange &file : git->status(repo.entry()).result().files)
            if (file.path == u"new_name.txt"_s)
                return file;
        // If the file is not listed, this empty entry has no originalPath, and the check at the
        // start of the round fails.
        return FileChange();
    };

    // A round ends with the index as it began, so both rounds start from the same two staged
    // hunks.
    for (int hunk = 0; hunk < 2; ++hunk) {
        SCOPED_TRACE(hunk);
        const FileChange file = listed();
        ASSERT_EQ(file.originalPath, u"old_name.txt"_s);
        // Each wait is for the load of the side just chosen, never what the last one left.
        quint64 generation = model.loadGeneration();
        workspace.showDiff(file, std::nullopt, false, true);
        model.activate();
        ASSERT_TRUE(serveEventsUntil([&] {
            return model.loadGeneration() > generation && model.content() == DiffPaneModel::Content::diff
                && shownHunks().size() == 2 && model.hunkCallbacks().onUnstageHunk;
        }));
        model.hunkCallbacks().onUnstageHunk(shownHunks()[hunk]);
        // Each round adds two refreshes: 1 and 2 for the first hunk, 3 and 4 for the second. An
        // error ends the wait too, so the next check can report its text instead of a timeout.
        ASSERT_TRUE(serveEventsUntil([&] { return refreshes == 2 * hunk + 1 || model.hunkActionError(); }));
        // The message is evaluated only when the check fails, which is when there is an error to
        // read.
        ASSERT_FALSE(model.hunkActionError()) << model.hunkActionError()->toStdString();
        // R with three digits is git's mark for a rename and its similarity. The pattern spans the
        // whole output, so the index must still hold this one rename and no other change.
        EXPECT_TRUE(QRegularExpression(u"^R\\d{3}\told_name.txt\tnew_name.txt\n$"_s)
                        .match(repo.git({u"diff"_s, u"--cached"_s, u"-M"_s, u"--name-status"_s}))
                        .hasMatch());
        EXPECT_EQ(TempRepo::runGit({u"cat-file"_s, u"-p"_s, u":new_name.txt"_s}, repo.path()).out,
                  fortyLines(hunk == 1, hunk == 0));
        EXPECT_EQ(repo.read(u"new_name.txt"_s), fortyLines(true, true));

        // Back from the working tree's side.
        generation = model.loadGeneration();
        workspace.showDiff(listed(), std::nullopt, false, false);
        ASSERT_TRUE(serveEventsUntil([&] {
            return model.loadGeneration() > generation && model.content() == DiffPaneModel::Content::diff
                && shownHunks().size() == 1 && model.hunkCallbacks().onStageHunk;
        }));
        // The index is 0 in both rounds, since the index and the working tree differ only in the
        // hunk just unstaged.
        model.hunkCallbacks().onStageHunk(shownHunks()[0]);
        ASSERT_TRUE(serveEventsUntil([&] { return refreshes == 2 * hunk + 2 || model.hunkActionError(); }));
        ASSERT_FALSE(model.hunkActionError()) << model.hunkActionError()->toStdString();
        EXPECT_EQ(repo.git({u"ls-files"_s, u"-s"_s}), indexBefore);
    }
    EXPECT_EQ(pane.leftInTheTemporaryFolder(), QStringList());
}

// gtest allows only letters, digits and underscores in these names and wants each one once, so
// rawValue has to give such a text for every mode listed.
INSTANTIATE_TEST_SUITE_P(Modes, RenamedFileHunksWithGit, testing::Values(CodeDiffMode::diff, CodeDiffMode::split),
                         [](const testing::TestParamInfo<CodeDiffMode> &info) { return rawValue(info.param).toStdString(); });
