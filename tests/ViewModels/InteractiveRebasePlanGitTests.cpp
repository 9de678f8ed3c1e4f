/*
 * Runs interactive rebase plans against a real git repository. Each test loads the commits of feat
 * that are not on main, marks the middle one as dropped, and hands the entries back together with
 * the basis that came with them. The parameterized test changes the repository between loading and
 * running, and expects a notice and unmoved branches. The last test changes nothing and expects
 * the rebase to go through.
 */
#include "ViewModels/SidebarViewModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// main: m1..m3; feat from main: f1..f3, checked out. The plan drops f2.
class InteractiveRebasePlanGit : public testing::Test
{
public:
    InteractiveRebasePlanGit()
    {
        repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"main"_s});
        commit(u"m1"_s);
        commit(u"m2"_s);
        commit(u"m3"_s);
        repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"feat"_s});
        commit(u"f1"_s);
        commit(u"f2"_s);
        commit(u"f3"_s);
        model.loadBranches(repo.entry());
        // Loading runs on the event loop, so a test must not start before both flags clear. EXPECT
        // is used because gtest's ASSERT macros cannot return from a constructor.
        EXPECT_TRUE(serveEventsUntil([&] { return !model.isLoading() && !model.isLoadingDetails(); }));
    }

    // Each commit adds a file of its own, so f3 can be replayed without f2 and no conflict arises.
    void commit(const QString &name) const
    {
        repo.write(name + u".txt"_s, name.toUtf8() + '\n');
        repo.commitAll(name);
    }

    // Oldest first, on one line: "f1\nf3\n" becomes "f1 f3".
    QString subjects(const QString &range) const
    {
        return repo.git({u"log"_s, u"--reverse"_s, u"--format=%s"_s, range}).trimmed().replace(u'\n', u' ');
    }

    QString tipOf(const QString &branch) const { return repo.git({u"rev-parse"_s, branch}).trimmed(); }

    TempRepo repo;
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    SidebarViewModel model{git, scheduler};
};

struct MovedCase
{
    // Also becomes the test name's suffix, so it must stay unique and free of spaces.
    const char *name;
    // Done in a terminal while the sheet is open.
    std::function<void(InteractiveRebasePlanGit &)> change;
    QString notice;
};

void PrintTo(const MovedCase &row, std::ostream *os)
{
    *os << row.name;
}

class InteractiveRebaseMoved : public InteractiveRebasePlanGit, public testing::WithParamInterface<MovedCase>
{
};

// After f4 the planned tip is still an ancestor of feat; after the amend it is not, hence the two
// different notices. Moving main to main~2 takes it from m3 back to m1.
const MovedCase movedCases[] = {
    {"aCommitOnTheBranch", [](InteractiveRebasePlanGit &t) { t.commit(u"f4"_s); },
     u"Nothing was rebased: “feat” has new commits since the plan was made"_s},
    {"theTopCommitAmended",
     [](InteractiveRebasePlanGit &t) { t.repo.git({u"commit"_s, u"-q"_s, u"--amend"_s, u"-m"_s, u"f3 amended"_s}); },
     u"Nothing was rebased: “feat” has been rewritten since the plan was made"_s},
    {"theBaseMovedBack", [](InteractiveRebasePlanGit &t) { t.repo.git({u"branch"_s, u"-f"_s, u"main"_s, u"main~2"_s}); },
     u"Nothing was rebased: “main” has moved since the plan was made"_s},
    {"anotherBranchCheckedOut",
     [](InteractiveRebasePlanGit &t) {
         // feat and main stay where they were; only HEAD differs. A rebase acts on the checked-out
         // branch, so going ahead would rewrite o1 and o2.
         t.repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"other"_s, u"main~2"_s});
         t.commit(u"o1"_s);
         t.commit(u"o2"_s);
     },
     u"Nothing was rebased: “feat” is no longer checked out"_s},
};

// Start Rebase after the change: nothing of either branch moves, and the notice says why.
TEST_P(InteractiveRebaseMoved, NothingIsRebasedAndTheNoticeSaysWhatMoved)
{
    RebaseListing listing = QCoro::waitFor(model.loadRebaseTodo(u"refs/heads/main"_s, &toasts));
    // Stops here on a wrong count, since the next line indexes the list. Entry 1 of three is f2
    // whichever end the list starts from.
    ASSERT_EQ(listing.entries.size(), 3);
    listing.entries[1].action = RebaseAction::drop;
    GetParam().change(*this);
    // Read after the change, which may itself move a tip, as the f4 commit does; the comparison
    // then sees only what the rebase call did.
    const QString featBefore = tipOf(u"feat"_s);
    const QString headBefore = tipOf(u"HEAD"_s);

    QCoro::waitFor(model.runInteractiveRebase(RebasePlan{u"refs/heads/main"_s, listing.entries, listing.basis},
                                              &toasts));

    EXPECT_EQ(toastMessages(toasts), QStringList{GetParam().notice});
    EXPECT_EQ(tipOf(u"feat"_s), featBefore);
    EXPECT_EQ(tipOf(u"HEAD"_s), headBefore);
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), QString());
}

INSTANTIATE_TEST_SUITE_P(Plan, InteractiveRebaseMoved, testing::ValuesIn(movedCases),
                         [](const testing::TestParamInfo<MovedCase> &info) { return std::string(info.param.name); });

// Nothing moved: the plan runs onto the base commit it listed, f2 dropped.
TEST_F(InteractiveRebasePlanGit, AnUnchangedRepositoryIsRebasedAsPlanned)
{
    RebaseListing listing = QCoro::waitFor(model.loadRebaseTodo(u"refs/heads/main"_s, &toasts));
    ASSERT_EQ(listing.entries.size(), 3);
    listing.entries[1].action = RebaseAction::drop;

    QCoro::waitFor(model.runInteractiveRebase(RebasePlan{u"refs/heads/main"_s, listing.entries, listing.basis},
                                              &toasts));

    EXPECT_EQ(toastMessages(toasts), QStringList{u"Interactive rebase completed"_s});
    EXPECT_EQ(subjects(u"main..feat"_s), u"f1 f3"_s);
    // With two commits left, feat~2 is the commit they stand on. Had f2 stayed, it would be f1.
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"feat~2"_s}).trimmed(), tipOf(u"main"_s));
    // Git prints nothing here on a detached HEAD, so this also shows that the rebase returned to
    // the branch.
    EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}).trimmed(), u"feat"_s);
}

} // namespace
