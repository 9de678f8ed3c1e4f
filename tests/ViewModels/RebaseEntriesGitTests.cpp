#include "ViewModels/RebaseEntriesModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/TempRepo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Four commits on main; the last three are listed for the rebase. No editor can start.
class RebaseEntriesWithGit : public testing::Test
{
protected:
    RebaseEntriesWithGit()
    {
        repo.git({u"config"_s, u"core.editor"_s, u"false"_s});
        for (const QString &name : {u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s}) {
            repo.write(name + u".txt"_s, name.toUtf8() + '\n');
            repo.commitAll(name);
        }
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
