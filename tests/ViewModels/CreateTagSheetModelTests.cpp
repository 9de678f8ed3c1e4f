/*
 * Tests the commit list behind the tag sheet twice over: against a real repository, where the
 * picker's rows are checked, and against a fake service that holds the history call, so that the
 * test chooses how it ends. In both, loadCommits only starts the load. The answer arrives later,
 * so each test lets pending work run before it reads the picker.
 */
#include "ViewModels/CreateTagSheetModel.h"

#include "Models/GitServiceError.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/CommitPickerModel.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/TempRepo.h"

#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList subjectsOf(const QList<CommitEntry> &commits)
{
    QStringList subjects;
    for (const CommitEntry &commit : commits)
        subjects.append(commit.subject);
    return subjects;
}

} // namespace

TEST(CreateTagSheetModelGit, OffersHeadAndTheLatestFiftyCommitsNewestFirst)
{
    TempRepo repo;
    // Two commits more than the load asks for, so "commit 1" and "commit 2" fall off and "commit
    // 3" is the last one offered.
    for (int n = 1; n <= 52; ++n) {
        repo.write(u"a.txt"_s, QByteArray::number(n));
        repo.commitAll(u"commit %1"_s.arg(n));
    }
    auto git = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                  Preferences::shared());
    CreateTagSheetModel model(git, repo.entry());
    CommitPickerModel *picker = model.commitPicker();
    // The tester has to be attached before loadCommits, as it checks the model's signals while the
    // load changes the rows.
    QAbstractItemModelTester tester(picker, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.loadCommits();
    EXPECT_TRUE(model.isLoadingCommits());
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isLoadingCommits(); }));

    // Fifty commits and the HEAD row at index 0. commits() leaves that row out, so its first entry
    // is "commit 52".
    ASSERT_EQ(picker->rowCount(), 51);
    EXPECT_EQ(picker->index(0, 0).data(CommitPickerModel::HashLabelRole).toString(), u"HEAD"_s);
    const QStringList subjects = subjectsOf(picker->commits());
    EXPECT_EQ(subjects.first(), u"commit 52"_s);
    EXPECT_EQ(subjects.last(), u"commit 3"_s);
    EXPECT_EQ(picker->commits().first().hash, repo.head());
}

// A load that fails or is cancelled without a value leaves "Current HEAD" alone and says nothing.
TEST(CreateTagSheetModelHeld, AFailedOrCancelledLoadOffersOnlyHead)
{
    const QList<std::pair<const char *, std::function<void(FakeGitService &)>>> endings{
        {"failed", [](FakeGitService &git) {
             git.fail(u"commitHistory"_s, 0, GitServiceError::commandFailed(u"git log"_s, u"fatal: bad"_s));
         }},
        {"cancelled", [](FakeGitService &git) { git.cancel(u"commitHistory"_s, 0); }},
    };
    for (const auto &[name, end] : endings) {
        SCOPED_TRACE(name);
        FakeGitService git;
        git.hold(u"commitHistory"_s);
        RepoEntry repo;
        repo.path = u"/r"_s;
        // The empty deleter keeps the shared pointer from deleting the stack object; git is
        // declared before model and so outlives it.
        CreateTagSheetModel model(std::shared_ptr<GitServiceProtocol>(&git, [](GitServiceProtocol *) {}), repo);
        model.loadCommits();
        ASSERT_EQ(git.heldCount(u"commitHistory"_s), 1);
        EXPECT_EQ(git.heldCall(u"commitHistory"_s, 0).arguments, (QStringList{u"/r"_s, u"50"_s}));
        end(git);
        ManualScheduler::settle();
        EXPECT_FALSE(model.isLoadingCommits());
        EXPECT_EQ(model.commitPicker()->rowCount(), 1);
        EXPECT_EQ(model.commitPicker()->selectedCommit(), std::nullopt);
    }
}
