#include "ViewModels/RebaseEntriesModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/TempRepo.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Four commits on main; the last three are listed for the rebase. No editor can start.
class RebaseEntriesWithGit : public testing::Test
{
protected:
    RebaseEntriesWithGit()
    {
        // The command false exits with an error, so a step that opened an editor would fail at
        // once instead of waiting for input.
        repo.git({u"config"_s, u"core.editor"_s, u"false"_s});
        for (const QString &name : {u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s}) {
            repo.write(name + u".txt"_s, name.toUtf8() + '\n');
            repo.commitAll(name);
        }
        // HEAD~3 is c1 and is left out of the list, so rows 0, 1 and 2 are c2, c3 and c4.
        model.fillIfEmpty(git.rebaseTodoList(repo.entry(), u"HEAD~3"_s).result());
    }

    QStringList subjects() const
    {
        return repo.git({u"log"_s, u"--reverse"_s, u"--format=%s"_s}).split(u'\n', Qt::SkipEmptyParts);
    }

    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    TempRepo repo;
    RebaseEntriesModel model;
};

} // namespace

// Exec chosen on a commit runs its command after that commit and loses no commit.
TEST_F(RebaseEntriesWithGit, ExecOnACommitRunsAfterItAndKeepsEveryCommit)
{
    ASSERT_EQ(model.rowCount(), 3);
    // Row 1 is c3. The exec step goes in at row 2, so the pick stays at row 1 and c4 moves down to
    // row 3.
    model.setAction(1, RebaseAction::exec);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.entries().at(1).action, RebaseAction::pick);
    // The command records the commit it ran after, in a file git does not track.
    model.setExecCommand(2, u"git log -1 --format=%s > .git/ran-after"_s);
    ASSERT_TRUE(model.canStart());

    const InteractiveRebaseResult result = git.interactiveRebase(repo.entry(), model.plan(u"HEAD~3"_s)).result();

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(result))
        << result.description().toStdString();
    EXPECT_EQ(subjects(), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s}));
    EXPECT_EQ(repo.read(u".git/ran-after"_s), "c3\n");
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), QString());
}

struct GitAgreesCase
{
    const char *name;
    bool execFirst;
    QList<RebaseAction> actions;
    bool starts;
};

void PrintTo(const GitAgreesCase &c, std::ostream *os) { *os << c.name; }

class RebaseEntriesStartWithGit : public RebaseEntriesWithGit, public testing::WithParamInterface<GitAgreesCase> {};

// Start is offered for exactly the plans git itself begins: its own rebase, fed the same todo list.
TEST_P(RebaseEntriesStartWithGit, IsOfferedForThePlansGitBegins)
{
    const GitAgreesCase &c = GetParam();
    ASSERT_EQ(model.rowCount(), c.actions.size());
    for (int row = 0; row < c.actions.size(); ++row)
        model.setAction(row, c.actions.at(row));
    if (c.execFirst) {
        model.appendExec();
        // A newly appended step has an empty command, which would itself block Start.
        model.setExecCommand(model.rowCount() - 1, u"true"_s);
        // The step is appended as row 3 and moved before row 0, which gives exec, squash, pick,
        // pick.
        ASSERT_TRUE(model.moveRows({}, model.rowCount() - 1, 1, {}, 0));
    }
    repo.write(u".git/planned-todo"_s, RebasePlan::todoText(model.entries()).toUtf8());

    const TempRepo::Result run = repo.gitResult({u"-c"_s, u"core.editor=:"_s, u"-c"_s,
                                                 u"sequence.editor=cp '"_s + repo.filePath(u".git/planned-todo"_s) + u"'"_s,
                                                 u"rebase"_s, u"-i"_s, u"HEAD~3"_s});
    // A rebase that stops partway leaves .git/rebase-merge behind, so both conditions are needed.
    const bool gitBegan = run.exitCode == 0 && !QFileInfo::exists(repo.filePath(u".git/rebase-merge"_s));

    EXPECT_EQ(gitBegan, c.starts) << run.err.toStdString();
    EXPECT_EQ(model.canStart(), c.starts);
    EXPECT_EQ(model.startRefusal().isEmpty(), c.starts);
    if (!gitBegan) {
        // The failure must come from the missing earlier commit, not from some unrelated error.
        EXPECT_TRUE(run.err.contains("without a previous commit")) << run.err.toStdString();
    }
}

using A = RebaseAction;

INSTANTIATE_TEST_SUITE_P(
    Cases, RebaseEntriesStartWithGit,
    testing::Values(GitAgreesCase{"first_squash", false, {A::squash, A::pick, A::pick}, false},
                    GitAgreesCase{"first_fixup", false, {A::fixup, A::pick, A::pick}, false},
                    GitAgreesCase{"drop_then_squash", false, {A::drop, A::squash, A::pick}, false},
                    GitAgreesCase{"drops_then_fixup", false, {A::drop, A::drop, A::fixup}, false},
                    GitAgreesCase{"pick_then_squash_and_fixup", false, {A::pick, A::squash, A::fixup}, true},
                    GitAgreesCase{"exec_then_squash", true, {A::squash, A::pick, A::pick}, true}),
    [](const auto &info) { return std::string(info.param.name); });
