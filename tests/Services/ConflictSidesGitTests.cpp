/*
 * Stops a merge, rebase, cherry-pick or revert on a real conflict and checks which commits
 * NativeGitService::conflictSides names for each side. Every row gets a fresh repository with the
 * same two diverging branches, starts its operation through `stop`, and computes the expected
 * commits afterwards. A last test covers a repository with no operation under way.
 */
#include "Services/NativeGitService.h"

#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/TempRepo.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// main and feature both change f.txt after `base`; feature has two commits. No editor can start.
struct Histories
{
    // Leaves main checked out, which the merge, cherry-pick and revert rows rely on.
    explicit Histories(const TempRepo &repo)
    {
        repo.git({u"config"_s, u"core.editor"_s, u"false"_s});
        repo.write(u"f.txt"_s, "base\n");
        repo.commitAll(u"base"_s);
        repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"feature"_s});
        // The first feature commit leaves f.txt alone, so a rebase replays it without conflict and
        // stops only at the second.
        repo.write(u"g.txt"_s, "g\n");
        featureFirst = repo.commitAll(u"feature first"_s);
        repo.write(u"f.txt"_s, "feature\n");
        featureTip = repo.commitAll(u"feature change"_s);
        repo.checkout(u"main"_s);
        repo.write(u"f.txt"_s, "main\n");
        mainTip = repo.commitAll(u"main change"_s);
    }

    QString featureFirst, featureTip, mainTip;
};

struct SidesCase
{
    const char *name;
    // Starts the operation that stops on f.txt.
    std::function<void(const TempRepo &, const Histories &)> stop;
    RepositoryState operation;
    // Which commits the sides must name.
    std::function<QString(const TempRepo &, const Histories &)> ours;
    std::function<QString(const Histories &)> theirs;
    // Set only for the rebase row: HEAD is detached during a rebase, so the branch name cannot be
    // read from it.
    std::optional<QString> rebasedBranch;
};

// Lets GoogleTest print a row by its name, since the std::function members have no readable form.
std::ostream &operator<<(std::ostream &os, const SidesCase &c)
{
    return os << c.name;
}

class ConflictSidesWithGit : public testing::TestWithParam<SidesCase>
{
protected:
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    TempRepo repo;
    // Must follow `repo`, because members are built in the order of declaration and this one
    // writes its commits there.
    Histories histories{repo};
};

TEST_P(ConflictSidesWithGit, NameTheCommitsOfTheOperationUnderWay)
{
    const SidesCase &c = GetParam();
    // Git exits with an error when it stops on a conflict. The exit code is not looked at here;
    // the next check tells whether the stop happened.
    c.stop(repo, histories);
    // `ls-files -u` lists unmerged entries, so empty output means that nothing conflicted.
    ASSERT_FALSE(repo.git({u"ls-files"_s, u"-u"_s}).isEmpty()) << "the operation stopped on a conflict";

    const ConflictSides sides = git.conflictSides(repo.entry()).result();

    EXPECT_EQ(sides.operation, c.operation);
    // Evaluated after the stop, because a rebase or a revert row has moved HEAD by then.
    EXPECT_EQ(sides.oursCommit, c.ours(repo, histories));
    EXPECT_EQ(sides.theirsCommit, c.theirs(histories));
    EXPECT_EQ(sides.rebasedBranch, c.rebasedBranch);
}

// For rows whose "ours" is a commit that Histories does not know: the copy of a replayed commit,
// or the extra commit of the revert row.
QString head(const TempRepo &repo, const Histories &) { return repo.head(); }

INSTANTIATE_TEST_SUITE_P(
    Operations, ConflictSidesWithGit,
    testing::Values(
        SidesCase{"Merge",
                  [](const TempRepo &r, const Histories &) { r.gitResult({u"merge"_s, u"feature"_s}); },
                  RepositoryState::merging, [](const TempRepo &, const Histories &h) { return h.mainTip; },
                  [](const Histories &h) { return h.featureTip; }, std::nullopt},
        // Ours is main's tip plus the commits replayed so far; theirs the commit being replayed.
        SidesCase{"Rebase",
                  [](const TempRepo &r, const Histories &) {
                      // Replaying "feature first" onto main succeeds and moves HEAD to a new
                      // commit. "feature change" then wants to turn "base" into "feature" but
                      // finds "main", so it is the commit named as theirs.
                      r.checkout(u"feature"_s);
                      r.gitResult({u"rebase"_s, u"main"_s});
                  },
                  RepositoryState::rebasing, head, [](const Histories &h) { return h.featureTip; }, u"feature"_s},
        SidesCase{"CherryPick",
                  [](const TempRepo &r, const Histories &h) { r.gitResult({u"cherry-pick"_s, h.featureTip}); },
                  RepositoryState::cherryPicking, [](const TempRepo &, const Histories &h) { return h.mainTip; },
                  [](const Histories &h) { return h.featureTip; }, std::nullopt},
        SidesCase{"Revert",
                  [](const TempRepo &r, const Histories &) {
                      // Reverting the main change would turn "main" back into "base". With "main
                      // again" in the file that no longer applies, so git stops; without this
                      // commit the revert would go through.
                      r.write(u"f.txt"_s, "main again\n");
                      r.commitAll(u"after main"_s);
                      // HEAD~1 is the main change, now that one commit lies on top of it.
                      r.gitResult({u"revert"_s, u"--no-edit"_s, u"HEAD~1"_s});
                  },
                  RepositoryState::reverting, head, [](const Histories &h) { return h.mainTip; }, std::nullopt}),
    [](const testing::TestParamInfo<SidesCase> &info) { return std::string(info.param.name); });

// With no operation the state is clean, ours is HEAD, and both the other side and the rebased
// branch are absent.
TEST(ConflictSidesWithoutOperation, NameOnlyHead)
{
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\n");
    const QString head = repo.commitAll(u"first"_s);
    const ConflictSides sides = git.conflictSides(repo.entry()).result();
    EXPECT_EQ(sides, (ConflictSides{RepositoryState::clean, head, std::nullopt, std::nullopt}));
}

} // namespace
