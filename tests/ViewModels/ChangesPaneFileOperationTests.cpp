#include "ViewModels/ChangesPaneViewModel.h"

#include "Models/GitServiceError.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/UsageSignalTexts.h"
#include "support/FileChangeSamples.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

FileChange side(const QString &id, const QString &path, TrackedStatus letter)
{
    FileChange file;
    file.id = id;
    file.path = path;
    file.status = FileStatusKind::tracked(letter, TrackedStatus::unmodified);
    file.displayStatus = letter;
    return file;
}

using FileChangeSamples::untrackedAt;

QStringList ids(const QList<FileChange> &files)
{
    QStringList out;
    for (const FileChange &file : files)
        out.append(file.id);
    return out;
}

QStringList toastTexts(const ToastManager &toasts)
{
    QStringList out;
    for (const ToastItem &toast : toasts.toasts())
        out.append((toast.type == ToastType::warning ? u"warning: "_s : toast.type == ToastType::error ? u"error: "_s : u"notice: "_s)
                   + toast.message);
    return out;
}

// A failure whose text carries a token in a URL: a toast must never show it.
const GitServiceError tokenFailure =
    GitServiceError::commandFailed(u"git"_s, u"fatal: unable to access 'https://alice:s3cret@example.org/r'"_s);

class ChangesPaneFilesTest : public testing::Test
{
protected:
    ChangesPaneFilesTest()
    {
        repo.path = folder.path();
        initializeUsageAnalytics(u"tests"_s, usage);
        model = std::make_unique<ChangesPaneViewModel>(gitService, repo);
        model->setToastManager(&toasts);
        model->setUnstagedFiles({side(u"a"_s, u"a"_s, TrackedStatus::modified), untrackedAt(u"u"_s),
                                 side(u"x"_s, u"x"_s, TrackedStatus::modified)});
        model->setStagedFiles({side(u"staged:a"_s, u"a"_s, TrackedStatus::modified),
                               side(u"staged:y"_s, u"y"_s, TrackedStatus::added)});
        log.clear();
    }
    ~ChangesPaneFilesTest() override { resetUsageAnalyticsForTesting(); }

    // Lets the operation's task and its refresh run to their ends.
    void settle(qint64 statusCalls)
    {
        ASSERT_TRUE(serveEventsUntil([&] { return git.statusCallCount >= statusCalls && git.pendingCount() == 0; }));
        // The refresh's own reads answer over a few more turns.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    RepoEntry repo;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    RecordingLogSink log;
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
    std::unique_ptr<ChangesPaneViewModel> model;
};

// git's status behind the fixture's rows, for a discard: it decides on git's status.
QList<FileChange> statusBehindTheRows()
{
    const auto tracked = [](const QString &path, TrackedStatus index, TrackedStatus worktree) {
        FileChange file;
        file.id = path;
        file.path = path;
        file.status = FileStatusKind::tracked(index, worktree);
        return file;
    };
    return {tracked(u"a"_s, TrackedStatus::modified, TrackedStatus::modified), untrackedAt(u"u"_s),
            tracked(u"x"_s, TrackedStatus::unmodified, TrackedStatus::modified),
            tracked(u"y"_s, TrackedStatus::added, TrackedStatus::unmodified)};
}

struct OperationCase
{
    const char *name;
    std::function<void(ChangesPaneViewModel &)> act;
    QString operation;
    QStringList arguments;
    QStringList unstaged;
    QStringList staged;
    QString category;
    QString startLine;
    QString startSignal;
    QString failureName;
    QString toast;
};

class ChangesPaneOperation : public ChangesPaneFilesTest, public testing::WithParamInterface<OperationCase>
{
};

TEST_P(ChangesPaneOperation, ChangesTheListsAsItWillLeaveThemAndReportsAFailure)
{
    const OperationCase &row = GetParam();
    git.hold(row.operation);
    const bool discard = row.operation == u"discardChanges"_s;
    if (discard)
        git.fileChanges = statusBehindTheRows();
    const qint64 statusCalls = git.statusCallCount;
    row.act(*model);

    EXPECT_EQ(ids(model->unstagedFiles()), row.unstaged);
    EXPECT_EQ(ids(model->stagedFiles()), row.staged);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(row.operation) == 1; }));
    git.fileChanges.clear();
    EXPECT_EQ(git.heldCall(row.operation, 0).arguments, QStringList{repo.path} + row.arguments);
    EXPECT_EQ(log.lines(row.category, Log::Level::info), QStringList{row.startLine});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{row.startSignal});

    git.fail(row.operation, 0, tokenFailure);
    settle(statusCalls + 1);
    EXPECT_EQ(toastTexts(toasts), QStringList{u"warning: "_s
                                              + localizedFormat(row.toast, {removeUserInfo(tokenFailure.errorDescription())})});
    EXPECT_FALSE(toastTexts(toasts).join(u' ').contains(u"s3cret"_s));
    EXPECT_EQ(log.lines(row.category, Log::Level::error),
              QStringList{u"op="_s + row.failureName + u" reason="_s + logSafeDescription(tokenFailure)});
    EXPECT_EQ(usageSignalTexts(*usage).value(1), row.failureName + u" {result=error}"_s);
    // A discard first reads what git has now; every operation refreshes once after.
    EXPECT_EQ(git.statusCallCount, statusCalls + (discard ? 2 : 1));
}

TEST_P(ChangesPaneOperation, RefreshesQuietlyAfterSuccess)
{
    const OperationCase &row = GetParam();
    git.hold(row.operation);
    if (row.operation == u"discardChanges"_s)
        git.fileChanges = statusBehindTheRows();
    const qint64 statusCalls = git.statusCallCount;
    row.act(*model);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(row.operation) == 1; }));
    git.fileChanges.clear();
    git.finish(row.operation, 0);
    settle(statusCalls + 1);
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_TRUE(log.lines(row.category, Log::Level::error).isEmpty());
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{row.startSignal});
    // The refresh replaced the early change with git's view (an empty status here).
    EXPECT_TRUE(model->unstagedFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChangesPaneOperation,
    testing::Values(
        OperationCase{"StageFile", [](ChangesPaneViewModel &m) { m.stageFile(m.unstagedFiles()[0]); }, u"stage"_s,
                      {u"a"_s}, {u"a"_s, u"u"_s, u"x"_s}, {u"staged:a"_s, u"staged:y"_s}, u"staging"_s,
                      u"op=stage.file scope=file"_s, u"stage.file {scope=file}"_s, u"stage.file"_s, u"Stage failed: %@"_s},
        OperationCase{"StageFileWithoutEntry", [](ChangesPaneViewModel &m) { m.stageFile(untrackedAt(u"gone"_s)); },
                      u"stage"_s, {u"gone"_s}, {u"a"_s, u"u"_s, u"x"_s}, {u"staged:a"_s, u"staged:y"_s}, u"staging"_s,
                      u"op=stage.file scope=file"_s, u"stage.file {scope=file}"_s, u"stage.file"_s, u"Stage failed: %@"_s},
        OperationCase{"UnstageFile", [](ChangesPaneViewModel &m) { m.unstageFile(m.stagedFiles()[0]); }, u"unstage"_s,
                      {u"a"_s}, {u"a"_s, u"u"_s, u"x"_s}, {u"staged:a"_s, u"staged:y"_s}, u"staging"_s,
                      u"op=unstage.file scope=file"_s, u"unstage.file {scope=file}"_s, u"unstage.file"_s,
                      u"Unstage failed: %@"_s},
        OperationCase{"StageSelected",
                      [](ChangesPaneViewModel &m) {
                          m.stageSelected({untrackedAt(u"x"_s), untrackedAt(u"missing"_s), untrackedAt(u"u"_s)});
                      },
                      u"stageFiles"_s, {u"x,missing,u"_s}, {u"a"_s, u"u"_s, u"x"_s}, {u"staged:a"_s, u"staged:y"_s},
                      u"staging"_s, u"op=stage.selected count=3"_s, u"stage.selected {count=3}"_s, u"stage.selected"_s,
                      u"Stage failed: %@"_s},
        OperationCase{"UnstageSelected", [](ChangesPaneViewModel &m) { m.unstageSelected({m.stagedFiles()[1]}); },
                      u"unstageFiles"_s, {u"y"_s}, {u"a"_s, u"u"_s, u"x"_s}, {u"staged:a"_s, u"staged:y"_s},
                      u"staging"_s, u"op=unstage.selected count=1"_s, u"unstage.selected {count=1}"_s,
                      u"unstage.selected"_s, u"Unstage failed: %@"_s},
        OperationCase{"StageAll", [](ChangesPaneViewModel &m) { m.stageAll(); }, u"stageAll"_s, {}, {u"a"_s, u"u"_s, u"x"_s},
                      {u"staged:a"_s, u"staged:y"_s}, u"staging"_s, u"op=stage.all count=3"_s,
                      u"stage.all {count=3}"_s, u"stage.all"_s, u"Stage all failed: %@"_s},
        OperationCase{"UnstageAll", [](ChangesPaneViewModel &m) { m.unstageAll(); }, u"unstageAll"_s, {},
                      {u"a"_s, u"u"_s, u"x"_s}, {u"staged:a"_s, u"staged:y"_s}, u"staging"_s,
                      u"op=unstage.all count=2"_s, u"unstage.all {count=2}"_s, u"unstage.all"_s,
                      u"Unstage all failed: %@"_s},
        OperationCase{"DiscardTracked", [](ChangesPaneViewModel &m) { m.discardFile(m.unstagedFiles()[0]); },
                      u"discardChanges"_s, {u"a"_s, u"0"_s}, {u"u"_s, u"x"_s}, {u"staged:a"_s, u"staged:y"_s},
                      u"staging"_s, u"op=discard.file scope=file"_s, u"discard.file {scope=file}"_s,
                      u"discard.file"_s, u"Discard failed: %@"_s},
        OperationCase{"StashFile", [](ChangesPaneViewModel &m) { m.stashFile(m.unstagedFiles()[2]); }, u"stashFile"_s,
                      {u"x"_s}, {u"a"_s, u"u"_s}, {u"staged:a"_s, u"staged:y"_s}, u"staging"_s,
                      u"op=stash.file scope=file"_s, u"stash.file {scope=file}"_s, u"stash.file"_s,
                      u"Stash failed: %@"_s},
        OperationCase{"ResolveOurs", [](ChangesPaneViewModel &m) { m.resolveOurs(m.unstagedFiles()[0]); },
                      u"resolveConflictUsingOurs"_s, {u"a"_s}, {u"u"_s, u"x"_s}, {u"staged:a"_s, u"staged:y"_s},
                      u"ops"_s, u"op=conflict.resolveOurs"_s, u"conflict.resolveOurs"_s, u"conflict.resolveOurs"_s,
                      u"Resolve conflict failed: %@"_s},
        OperationCase{"ResolveTheirs", [](ChangesPaneViewModel &m) { m.resolveTheirs(m.unstagedFiles()[0]); },
                      u"resolveConflictUsingTheirs"_s, {u"a"_s}, {u"u"_s, u"x"_s}, {u"staged:a"_s, u"staged:y"_s},
                      u"ops"_s, u"op=conflict.resolveTheirs"_s, u"conflict.resolveTheirs"_s,
                      u"conflict.resolveTheirs"_s, u"Resolve conflict failed: %@"_s}),
    [](const testing::TestParamInfo<OperationCase> &info) { return info.param.name; });

struct WaitingCase
{
    const char *name;
    std::function<void(ChangesPaneViewModel &)> act;
    QString operation;
    // The paths marked in the unstaged list, then in the staged list.
    QStringList waitingToStage;
    QStringList waitingToUnstage;
};

class ChangesPaneWaiting : public ChangesPaneFilesTest, public testing::WithParamInterface<WaitingCase>
{
};

// While the call waits in the repository's queue (behind a fetch that hangs), no file is shown
// as staged that git has not staged: the rows stay where git has them, marked as waiting.
TEST_P(ChangesPaneWaiting, MarksTheFilesUntilGitHasDoneIt)
{
    const WaitingCase &row = GetParam();
    const QStringList allPaths{u"a"_s, u"u"_s, u"x"_s, u"y"_s};
    const auto marked = [&](bool inStaged) {
        QStringList out;
        for (const QString &path : allPaths)
            if (model->isWaiting(path, inStaged))
                out.append(path);
        return out;
    };
    git.hold(row.operation);
    const qint64 statusCalls = git.statusCallCount;
    row.act(*model);
    EXPECT_EQ(ids(model->unstagedFiles()), (QStringList{u"a"_s, u"u"_s, u"x"_s}));
    EXPECT_EQ(ids(model->stagedFiles()), (QStringList{u"staged:a"_s, u"staged:y"_s}));
    EXPECT_EQ(marked(false), row.waitingToStage);
    EXPECT_EQ(marked(true), row.waitingToUnstage);

    git.finish(row.operation, 0);
    settle(statusCalls + 1);
    EXPECT_EQ(marked(false), QStringList());
    EXPECT_EQ(marked(true), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChangesPaneWaiting,
    testing::Values(
        WaitingCase{"StageAll", [](ChangesPaneViewModel &m) { m.stageAll(); }, u"stageAll"_s,
                    {u"a"_s, u"u"_s, u"x"_s}, {}},
        WaitingCase{"StageFile", [](ChangesPaneViewModel &m) { m.stageFile(m.unstagedFiles()[1]); }, u"stage"_s,
                    {u"u"_s}, {}},
        WaitingCase{"StageSelected",
                    [](ChangesPaneViewModel &m) { m.stageSelected({m.unstagedFiles()[0], m.unstagedFiles()[2]}); },
                    u"stageFiles"_s, {u"a"_s, u"x"_s}, {}},
        WaitingCase{"UnstageAll", [](ChangesPaneViewModel &m) { m.unstageAll(); }, u"unstageAll"_s, {},
                    {u"a"_s, u"y"_s}},
        WaitingCase{"UnstageFile", [](ChangesPaneViewModel &m) { m.unstageFile(m.stagedFiles()[1]); }, u"unstage"_s,
                    {}, {u"y"_s}}),
    [](const testing::TestParamInfo<WaitingCase> &info) { return info.param.name; });

TEST_F(ChangesPaneFilesTest, AFailedStageEndsTheWaitingToo)
{
    git.hold(u"stage"_s);
    model->stageFile(model->unstagedFiles()[0]);
    model->stageFile(model->unstagedFiles()[0]);
    ASSERT_TRUE(model->isWaiting(u"a"_s, false));
    git.fail(u"stage"_s, 0, tokenFailure);
    ASSERT_TRUE(serveEventsUntil([&] { return git.statusCallCount >= 1; }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The second stage of the same file still waits; its git runs after the first's.
    EXPECT_TRUE(model->isWaiting(u"a"_s, false));
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"stage"_s) == 2; }));
    git.finish(u"stage"_s, 1);
    settle(2);
    EXPECT_FALSE(model->isWaiting(u"a"_s, false));
}

// A discard pressed on a row still waiting for its stage takes effect after the stage, on what
// git has then: until that, the row stays where git has it.
TEST_F(ChangesPaneFilesTest, ARowWaitingForItsStageStaysWhenItIsDiscarded)
{
    git.hold(u"stage"_s);
    const FileChange row = model->unstagedFiles()[0];
    model->stageFile(row);
    model->discardFile(row);
    EXPECT_EQ(ids(model->unstagedFiles()), (QStringList{u"a"_s, u"u"_s, u"x"_s}));
    EXPECT_TRUE(model->isWaiting(u"a"_s, false));
    git.finish(u"stage"_s, 0);
    settle(1);
}

TEST_F(ChangesPaneFilesTest, StageAllOfNothingStillAsksGit)
{
    model->setUnstagedFiles({});
    git.hold(u"stageAll"_s);
    model->stageAll();
    EXPECT_EQ(git.heldCount(u"stageAll"_s), 1);
    EXPECT_EQ(log.lines(u"staging"_s), QStringList{u"op=stage.all count=0"_s});
    git.finish(u"stageAll"_s, 0);
}

TEST_F(ChangesPaneFilesTest, TheStashCallbackFollowsOnlyASuccessfulStashAfterItsRefresh)
{
    qint64 statusCallsAtCallback = -1;
    int calls = 0;
    QObject::connect(model.get(), &ChangesPaneViewModel::stashCompleted, [&] {
        ++calls;
        statusCallsAtCallback = git.statusCallCount;
    });
    git.hold(u"stashFile"_s);
    model->stashFile(model->unstagedFiles()[0]);
    git.fail(u"stashFile"_s, 0, tokenFailure);
    settle(1);
    EXPECT_EQ(calls, 0);

    model->stashFile(untrackedAt(u"x"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"stashFile"_s) == 2; }));
    git.finish(u"stashFile"_s, 1);
    settle(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(statusCallsAtCallback, 2);
}

TEST_F(ChangesPaneFilesTest, DiscardingAnUntrackedLinkRemovesTheLinkOnly)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QDir(outside.path()).mkpath(u"keep"_s));
    QFile keep(outside.filePath(u"keep/file.txt"_s));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("precious\n");
    keep.close();
    ASSERT_TRUE(QFile::link(outside.filePath(u"keep"_s), folder.filePath(u"link"_s)));
    QDir(folder.path()).mkpath(u"new/deep"_s);

    git.fileChanges = {untrackedAt(u"link"_s), untrackedAt(u"new"_s)};
    model->discardFile(untrackedAt(u"link"_s));
    model->discardFile(untrackedAt(u"new"_s));
    settle(2);
    EXPECT_FALSE(QFileInfo(folder.filePath(u"link"_s)).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(u"new"_s)));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(u"keep/file.txt"_s)));
    EXPECT_TRUE(toasts.toasts().isEmpty());
}

TEST_F(ChangesPaneFilesTest, AnUntrackedDiscardThatCannotDeleteReportsADiscardFailure)
{
    git.fileChanges = {untrackedAt(u"../outside.txt"_s)};
    model->discardFile(untrackedAt(u"../outside.txt"_s));
    settle(1);
    ASSERT_EQ(toasts.toasts().size(), 1);
    EXPECT_TRUE(toasts.toasts()[0].message.startsWith(u"Discard failed: "_s));
    EXPECT_EQ(log.lines(u"staging"_s, Log::Level::error).size(), 1);
}

TEST_F(ChangesPaneFilesTest, DeleteRemovesTheFileAndEveryEntryOfItsPath)
{
    QFile file(folder.filePath(u"a"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    model->deleteFile(model->unstagedFiles()[0]);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(u"a"_s)));
    EXPECT_EQ(ids(model->unstagedFiles()), (QStringList{u"u"_s, u"x"_s}));
    EXPECT_EQ(ids(model->stagedFiles()), QStringList{u"staged:y"_s});
    settle(1);
    EXPECT_TRUE(log.lines(u"staging"_s, Log::Level::error).isEmpty());
    EXPECT_TRUE(usageSignalTexts(*usage).isEmpty());
}

TEST_F(ChangesPaneFilesTest, AFailedDeleteLeavesTheListsAndDoesNotRefresh)
{
    model->deleteFile(model->unstagedFiles()[0]); // no such file on disk
    EXPECT_EQ(ids(model->unstagedFiles()), (QStringList{u"a"_s, u"u"_s, u"x"_s}));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(git.statusCallCount, 0);
    ASSERT_EQ(toastTexts(toasts).size(), 1);
    EXPECT_TRUE(toastTexts(toasts)[0].startsWith(u"warning: Failed to delete file: "_s));
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"delete.file {result=error}"_s});
    EXPECT_EQ(log.lines(u"staging"_s, Log::Level::error).size(), 1);
}

TEST_F(ChangesPaneFilesTest, ToastsLastTheirKindsDuration)
{
    git.shouldThrowOnStage = true;
    model->stageFile(model->unstagedFiles()[0]);
    settle(1);
    ASSERT_EQ(toasts.toasts().size(), 1);
    scheduler.advance(3999);
    EXPECT_EQ(toasts.toasts().size(), 1);
    scheduler.advance(1);
    EXPECT_TRUE(toasts.toasts().isEmpty());
}

TEST_F(ChangesPaneFilesTest, WithoutAToastManagerFailuresAreOnlyLogged)
{
    model->setToastManager(nullptr);
    git.shouldThrowOnStage = true;
    model->stageFile(model->unstagedFiles()[0]);
    settle(1);
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_EQ(log.lines(u"staging"_s, Log::Level::error).size(), 1);
}

} // namespace
