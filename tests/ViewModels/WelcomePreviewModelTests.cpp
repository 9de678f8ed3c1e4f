/*
 * Checks the preview of a repository: its entry, readme, branches and latest commits, loaded
 * together and announced by one loaded signal. The first test reads a real temporary repository
 * and checks the limits on readme lines and commits. The second holds one call of the fake service
 * at a time and ends it with an error or a cancellation, to show that the load still finishes.
 * Until then the commits and branches are unset, which differs from the empty lists a finished
 * load may leave.
 */
#include "ViewModels/WelcomePreviewModel.h"

#include "AppViewModelFixture.h"

#include "Models/GitServiceError.h"
#include "Services/NativeGitService.h"
#include "Services/SubprocessExecutor.h"

#include "support/BranchSamples.h"
#include "support/TempRepo.h"

#include <QtCore/QFile>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class WelcomePreviewModelTest : public AppViewModelTest
{
protected:
    void SetUp() override
    {
        AppViewModelTest::SetUp();
        app = makeModel();
        // Comes after makeModel(), so that the records start empty for the test itself.
        clearRecords();
    }

    void TearDown() override
    {
        // Ends the calls still held and lets whatever waits on them run, while the members of the
        // base fixture still exist.
        git.failPending();
        ManualScheduler::settle();
        AppViewModelTest::TearDown();
    }

    // Starts a load and counts its endings.
    void load(WelcomePreviewModel &model)
    {
        // Connected before load() starts, so that no ending is missed. Call this once for each
        // model: a second connection would count every ending twice.
        QObject::connect(&model, &WelcomePreviewModel::loaded, [this] { ++loads; });
        model.load();
        EXPECT_EQ(model.recentCommits(), std::nullopt);
        EXPECT_EQ(model.branches(), std::nullopt);
    }

    std::unique_ptr<AppViewModel> app;
    int loads = 0;
};

// Marks the current branch with a star, so "main" becomes "*main".
QStringList namesOf(const QList<BranchEntry> &branches)
{
    QStringList names;
    for (const BranchEntry &branch : branches)
        names.append(branch.isCurrent ? u"*"_s + branch.name : branch.name);
    return names;
}

} // namespace

TEST_F(WelcomePreviewModelTest, ReadsTheEntryReadmeBranchesAndLatestCommitsWithGit)
{
    TempRepo repo;
    QByteArray readme;
    // More than the 1500 lines the preview keeps, so the text has to be cut.
    for (int line = 1; line <= 1600; ++line)
        readme += "line " + QByteArray::number(line) + '\n';
    repo.write(u"README.md"_s, readme);
    // Two commits more than the ten the preview lists. The file changes each time, because git
    // refuses a commit without changes.
    for (int n = 1; n <= 12; ++n) {
        repo.write(u"a.txt"_s, QByteArray::number(n));
        repo.commitAll(u"commit %1"_s.arg(n));
    }
    repo.branch(u"topic"_s);
    auto native = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                     Preferences::shared());
    // This test needs real git, so it builds its own AppViewModel in place of the fixture's app.
    const auto overGit =
        std::make_unique<AppViewModel>(native, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));

    WelcomePreviewModel model(*overGit, repo.path());
    load(model);
    ASSERT_TRUE(serveEventsUntil([&] { return loads == 1; }));
    ASSERT_TRUE(model.repoEntry().has_value());
    // Git is asked for the name, as the first branch of a new repository depends on its
    // configuration.
    EXPECT_EQ(model.repoEntry()->currentBranch, repo.git({u"branch"_s, u"--show-current"_s}).trimmed());
    ASSERT_TRUE(model.readmeContent().has_value());
    EXPECT_TRUE(model.readmeTruncated());
    EXPECT_EQ(model.readmeContent()->count(u'\n'), 1499);
    EXPECT_TRUE(model.readmeContent()->endsWith(u"line 1500"_s));
    // Newest first, so commits 12 down to 3 remain.
    ASSERT_EQ(model.recentCommits()->size(), 10);
    EXPECT_EQ(model.recentCommits()->first().subject, u"commit 12"_s);
    EXPECT_EQ(model.recentCommits()->last().subject, u"commit 3"_s);
    const QStringList branches = namesOf(*model.branches());
    EXPECT_EQ(branches.size(), 2);
    EXPECT_TRUE(branches.contains(u"topic"_s));
    EXPECT_TRUE(branches.contains(u"*"_s + *model.repoEntry()->currentBranch));
}

// However a call of the load ends without a value, the load ends: the parts it could not read
// come back empty, with the reason when the call failed, and nothing is logged.
TEST_F(WelcomePreviewModelTest, AFailedOrCancelledCallLeavesItsPartsEmptyAndEndsTheLoad)
{
    struct Case
    {
        const char *name;
        QString operation;
        std::function<void(FakeGitService &, const QString &)> end;
        // False when the open itself does not succeed: then there is no entry and no branches to
        // list.
        bool listsBranches;
        // Unset for a cancelled call, which leaves its part empty but gives no reason.
        std::optional<QString> commitsFailure;
        std::optional<QString> branchesFailure;
    };
    const auto failing = [](FakeGitService &git, const QString &operation) {
        // The index of the latest held call, the one made by the current row's model.
        git.fail(operation, git.heldCount(operation) - 1,
                 GitServiceError::commandFailed(u"git"_s, u"fatal: not a git repository"_s));
    };
    const auto cancelling = [](FakeGitService &git, const QString &operation) {
        git.cancel(operation, git.heldCount(operation) - 1);
    };
    const QString unreadable = u"Could not read the repository: git git failed: fatal: not a git repository"_s;
    const QList<Case> cases{
        {"open fails", u"open"_s, failing, false, unreadable, unreadable},
        {"open cancelled", u"open"_s, cancelling, false, std::nullopt, std::nullopt},
        {"commits fail", u"commitHistory"_s, failing, true,
         u"Could not read the commits: git git failed: fatal: not a git repository"_s, std::nullopt},
        {"commits cancelled", u"commitHistory"_s, cancelling, true, std::nullopt, std::nullopt},
    };
    const QString path = folder(u"orbit"_s);
    git.branchEntries = {localBranch(u"main"_s)};
    git.branchEntries.first().isCurrent = true;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        loads = 0;
        // Two rows share an operation, so the wait below looks for a call beyond those already
        // counted.
        const qsizetype before = git.heldCount(row.operation);
        git.hold(row.operation);
        WelcomePreviewModel model(*app, path);
        load(model);
        ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(row.operation) > before; }));
        row.end(git, row.operation);
        ASSERT_TRUE(serveEventsUntil([&] { return loads == 1; }));
        // The commitHistory rows need open to go through, so a hold must not last into the next
        // row.
        git.stopHolding(row.operation);
        // An empty list and not an unset one: the load has ended.
        EXPECT_EQ(model.recentCommits(), QList<CommitEntry>());
        EXPECT_EQ(model.repoEntry().has_value(), row.listsBranches);
        EXPECT_EQ(model.branches()->size(), row.listsBranches ? 1 : 0);
        EXPECT_EQ(model.readmeContent(), std::nullopt);
        EXPECT_EQ(model.commitsFailure(), row.commitsFailure);
        EXPECT_EQ(model.branchesFailure(), row.branchesFailure);
    }
    EXPECT_TRUE(sink.records().isEmpty()) << "the preview logs nothing";
}
