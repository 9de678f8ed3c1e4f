#include "ViewModels/ContentViewModel.h"

#include "Models/GitServiceError.h"
#include "Models/StatusResult.h"
#include "Support/LogRedaction.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/FakeGitServiceFixture.h"
#include "support/RecordingLogSink.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

FileChange changed(const QString &path)
{
    FileChange change;
    change.id = path;
    change.path = path;
    change.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
    return change;
}

StatusResult statusOf(const QStringList &paths)
{
    StatusResult result;
    for (const QString &path : paths)
        result.files.append(changed(path));
    return result;
}

QStringList paths(const QList<FileChange> &files)
{
    QStringList out;
    for (const FileChange &file : files)
        out.append(file.path);
    return out;
}

const GitServiceError boom = GitServiceError::commandFailed(u"git status"_s, u"fatal: boom"_s);

class ContentViewModelTest : public testing::Test
{
protected:
    ContentViewModelTest() { git->hold(u"status"_s); }

    // Starts a refresh whose end the test can see.
    void startRefresh()
    {
        [](ContentViewModel &model, bool &ended) -> QCoro::Task<> {
            co_await model.refreshStatus(repoAt(u"/r"_s));
            ended = true;
        }(model, refreshEnded);
    }

    QStringList errors() const { return log.lines(u"ui"_s, Log::Level::error); }

    ShowPrivateData showPrivate;
    RecordingLogSink log;
    std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
    ContentViewModel model{git};
    bool refreshEnded = false;
};

TEST_F(ContentViewModelTest, LoadAppliesTheStatusAndLogs)
{
    model.loadData(repoAt(u"/r"_s));
    EXPECT_EQ(model.refreshGeneration(), 1u);
    ASSERT_EQ(git->heldCount(u"status"_s), 1);
    EXPECT_EQ(git->heldCall(u"status"_s, 0).arguments, QStringList{u"/r"_s});

    git->finish(u"status"_s, 0, statusOf({u"b.txt"_s, u"a.txt"_s}));
    ASSERT_TRUE(serveEventsUntil([&] { return !model.fileChanges().isEmpty(); }));
    EXPECT_EQ(paths(model.fileChanges()), (QStringList{u"b.txt"_s, u"a.txt"_s})) << "in the status's order";
    EXPECT_EQ(log.lines(u"ui"_s), (QStringList{u"Loading content data for /r"_s, u"Content loaded: 2 files"_s}));
}

TEST_F(ContentViewModelTest, OnlyTheLastStartedRunApplies)
{
    // Both orders of the answers: the load's result is stale either way.
    for (const bool loadAnsweredFirst : {true, false}) {
        SCOPED_TRACE(loadAnsweredFirst);
        const qsizetype first = git->heldCount(u"status"_s);
        log.clear();
        refreshEnded = false;
        model.loadData(repoAt(u"/r"_s));
        startRefresh();
        const auto answerLoad = [&] { git->finish(u"status"_s, first, statusOf({u"load.txt"_s})); };
        const auto answerRefresh = [&] { git->finish(u"status"_s, first + 1, statusOf({u"refresh.txt"_s})); };
        if (loadAnsweredFirst) {
            answerLoad();
            answerRefresh();
            ASSERT_TRUE(serveEventsUntil([&] { return refreshEnded; }));
        } else {
            answerRefresh();
            ASSERT_TRUE(serveEventsUntil([&] { return refreshEnded; }));
            answerLoad();
            ASSERT_TRUE(serveEventsUntil([&] { return git->pendingCount() == 0; }));
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(paths(model.fileChanges()), QStringList{u"refresh.txt"_s});
        EXPECT_FALSE(log.lines(u"ui"_s).contains(u"Content loaded: 1 files"_s));
    }
}

TEST_F(ContentViewModelTest, CurrentFailuresLogAndKeepTheFiles)
{
    model.loadData(repoAt(u"/r"_s));
    git->finish(u"status"_s, 0, statusOf({u"kept.txt"_s}));
    ASSERT_TRUE(serveEventsUntil([&] { return !model.fileChanges().isEmpty(); }));

    model.loadData(repoAt(u"/r"_s));
    git->fail(u"status"_s, 1, boom);
    ASSERT_TRUE(serveEventsUntil([&] { return errors().size() == 1; }));
    startRefresh();
    git->fail(u"status"_s, 2, boom);
    ASSERT_TRUE(serveEventsUntil([&] { return refreshEnded; }));

    const QString reason = logSafeDescription(boom);
    EXPECT_EQ(errors(), (QStringList{u"op=content.loadData reason="_s + reason,
                                     u"op=content.refreshStatus reason="_s + reason}));
    EXPECT_EQ(paths(model.fileChanges()), QStringList{u"kept.txt"_s});
}

TEST_F(ContentViewModelTest, StaleFailuresAreDroppedSilently)
{
    model.loadData(repoAt(u"/r"_s));
    startRefresh();
    bool secondEnded = false;
    [](ContentViewModel &model, bool &ended) -> QCoro::Task<> {
        co_await model.refreshStatus(repoAt(u"/r"_s));
        ended = true;
    }(model, secondEnded);

    git->fail(u"status"_s, 0, boom);
    git->fail(u"status"_s, 1, boom);
    ASSERT_TRUE(serveEventsUntil([&] { return refreshEnded; })) << "a dropped run still ends";
    git->finish(u"status"_s, 2, StatusResult{});
    ASSERT_TRUE(serveEventsUntil([&] { return secondEnded; }));
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(ContentViewModelTest, AnEmptyStatusEmptiesTheList)
{
    ContentViewModel seeded(git, {changed(u"old.txt"_s)});
    int signals = 0;
    QObject::connect(&seeded, &ContentViewModel::fileChangesChanged, [&] { ++signals; });
    bool ended = false;
    [](ContentViewModel &model, bool &ended) -> QCoro::Task<> {
        co_await model.refreshStatus(repoAt(u"/r"_s));
        ended = true;
    }(seeded, ended);
    git->finish(u"status"_s, 0, StatusResult{});
    ASSERT_TRUE(serveEventsUntil([&] { return ended; }));
    EXPECT_TRUE(seeded.fileChanges().isEmpty());
    EXPECT_EQ(signals, 1);
}

TEST(ContentViewModel, ShowsItsInitialFilesWithoutAStatusRun)
{
    auto git = std::make_shared<FakeGitService>();
    git->fileChanges = {changed(u"a.txt"_s), changed(u"b.txt"_s)};
    ContentViewModel preview(git, git->fileChanges);
    ContentViewModel plain(git);
    QCoreApplication::processEvents();
    EXPECT_EQ(paths(preview.fileChanges()), (QStringList{u"a.txt"_s, u"b.txt"_s}));
    EXPECT_TRUE(plain.fileChanges().isEmpty());
    EXPECT_EQ(git->statusCallCount, 0);
    EXPECT_EQ(preview.refreshGeneration(), 0u);
}

TEST(ContentViewModel, AnswerAfterTheModelIsGoneIsIgnored)
{
    auto git = std::make_shared<FakeGitService>();
    git->hold(u"status"_s);
    auto model = std::make_unique<ContentViewModel>(git);
    model->loadData(repoAt(u"/r"_s));
    ASSERT_EQ(git->heldCount(u"status"_s), 1);
    model.reset();
    git->finish(u"status"_s, 0, statusOf({u"a.txt"_s}));
    QCoreApplication::processEvents();
    // Nothing touched the destroyed model (the sanitizers watch), and its answer asked nothing more.
    EXPECT_EQ(git->heldCount(u"status"_s), 1);
    EXPECT_EQ(git->pendingCount(), 0);
}

} // namespace
