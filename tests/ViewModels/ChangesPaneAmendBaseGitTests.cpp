#include "ViewModels/ChangesPaneViewModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"
#include "support/WaitForResult.h"

#include <QCoro/QCoroTask>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// The changes pane of a repository, on real git, with its toasts.
struct Pane
{
    explicit Pane(const TempRepo &repo) : model(git, repo.entry()) { model.setToastManager(&toasts); }

    std::shared_ptr<NativeGitService> git =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    ChangesPaneViewModel model;
};

class ChangesPaneAmendGit
{
public:
    ChangesPaneAmendGit()
    {
        repo.write(u"a.txt"_s, "6\n");
        repo.commitAll(u"c6"_s);
        repo.write(u"a.txt"_s, "7\n");
        c7 = repo.commitAll(u"c7"_s);
    }

    QString messageOf(const QString &rev) const
    {
        return repo.git({u"log"_s, u"-1"_s, u"--format=%B"_s, rev}).trimmed();
    }

    TempRepo repo;
    QString c7;
    Pane pane{repo};
    ChangesPaneViewModel &model = pane.model;
    ToastManager &toasts = pane.toasts;
};

struct AmendCase
{
    const char *name;
    // What happens in a terminal once Amend has filled the form with c7's message.
    std::function<void(const TempRepo &)> meanwhile;
    // The notice, or none when the amend is made.
    std::optional<QString> refusal;
};

std::ostream &operator<<(std::ostream &os, const AmendCase &c)
{
    return os << c.name;
}

class ChangesPaneAmendBaseGit : public ChangesPaneAmendGit, public testing::TestWithParam<AmendCase>
{
};

// An amend replaces the commit whose message the form took when Amend was ticked, or nothing.
TEST_P(ChangesPaneAmendBaseGit, AmendsTheCommitAmendWasTickedOnOrNothing)
{
    const AmendCase &c = GetParam();
    model.setAmend(true);
    ASSERT_TRUE(serveEventsUntil([&] { return model.commitSubject() == u"c7"_s; }));
    model.setCommitSubject(u"c7 amended"_s);
    c.meanwhile(repo);
    const QString headBefore = repo.head();
    const QString branchBefore = repo.git({u"branch"_s, u"--show-current"_s});

    model.commit();
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isCommitting(); }));

    if (c.refusal) {
        EXPECT_EQ(toastMessages(toasts), QStringList{*c.refusal});
        EXPECT_EQ(repo.head(), headBefore);
        EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}), branchBefore);
        EXPECT_EQ(repo.git({u"log"_s, u"--all"_s, u"--format=%s"_s}).count(u"c7 amended"_s), 0);
        EXPECT_EQ(model.commitSubject(), u"c7 amended"_s);
        EXPECT_TRUE(model.isAmend());
    } else {
        EXPECT_EQ(toastMessages(toasts), QStringList{u"Committed successfully"_s});
        EXPECT_EQ(messageOf(u"HEAD"_s), u"c7 amended"_s);
        EXPECT_EQ(repo.git({u"rev-parse"_s, u"HEAD~1"_s}), repo.git({u"rev-parse"_s, c7 + u"~1"_s}));
        EXPECT_EQ(model.commitSubject(), QString());
    }
    // c7 itself is never lost: it is on main or in main's reflog as the amended commit.
    EXPECT_EQ(messageOf(c7), u"c7"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, ChangesPaneAmendBaseGit,
    testing::Values(
        AmendCase{"NothingChanged", [](const TempRepo &) {}, std::nullopt},
        AmendCase{"ACommitMadeInATerminal",
                  [](const TempRepo &repo) {
                      repo.write(u"a.txt"_s, "8\n");
                      repo.commitAll(u"c8"_s);
                  },
                  u"Nothing was committed: the last commit of “main” has changed since Amend was ticked"_s},
        AmendCase{"TheBranchResetBack",
                  [](const TempRepo &repo) { repo.git({u"reset"_s, u"-q"_s, u"--hard"_s, u"HEAD~1"_s}); },
                  u"Nothing was committed: the last commit of “main” has changed since Amend was ticked"_s},
        // The same commit on another branch: amending it would move that branch.
        AmendCase{"AnotherBranchAtTheSameCommit",
                  [](const TempRepo &repo) { repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"other"_s}); },
                  u"Nothing was committed: “main” is no longer checked out"_s},
        AmendCase{"DetachedAtTheSameCommit",
                  [](const TempRepo &repo) { repo.git({u"checkout"_s, u"-q"_s, u"--detach"_s}); },
                  u"Nothing was committed: “main” is no longer checked out"_s}),
    [](const testing::TestParamInfo<AmendCase> &info) { return std::string(info.param.name); });

// Where the commit was made on a detached HEAD, Commit and Push pushes nothing, also when a branch
// is checked out by the push's turn.
TEST(ChangesPaneDetachedCommitAndPushGit, PushesNoBranchCheckedOutAfterTheCommit)
{
    QTemporaryDir upstream;
    TempRepo repo;
    repo.write(u"a.txt"_s, "1\n");
    repo.commitAll(u"base"_s);
    repo.publishTo(upstream.path());
    repo.write(u"a.txt"_s, "2\n");
    const QString localOnly = repo.commitAll(u"not to be published yet"_s);
    repo.git({u"checkout"_s, u"-q"_s, u"--detach"_s, u"HEAD~1"_s});
    repo.write(u"b.txt"_s, "b\n");
    repo.git({u"add"_s, u"b.txt"_s});
    const QString upstreamBefore = QString::fromUtf8(
        TempRepo::runGit({u"--git-dir"_s, upstream.path(), u"rev-parse"_s, u"main"_s}, upstream.path()).out);

    Pane pane(repo);
    ChangesPaneViewModel &model = pane.model;
    ToastManager &toasts = pane.toasts;
    std::optional<QFuture<void>> checkout;
    QObject::connect(&model, &ChangesPaneViewModel::commitSucceeded, &model, [&] {
        if (!checkout)
            checkout = pane.git->checkoutBranch(repo.entry(), u"main"_s);
    });
    QCoro::waitFor(model.refreshStatus());
    model.setCommitSubject(u"On a detached HEAD"_s);
    model.setCommitAndPush(true);
    model.commit();
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isCommitting(); }));
    ASSERT_TRUE(checkout.has_value());
    waitForResult(*checkout);

    ASSERT_EQ(repo.head(), localOnly);
    EXPECT_EQ(QString::fromUtf8(
                  TempRepo::runGit({u"--git-dir"_s, upstream.path(), u"rev-parse"_s, u"main"_s}, upstream.path()).out),
              upstreamBefore);
    EXPECT_EQ(toastMessages(toasts),
              QStringList{u"Push failed; your commit was saved locally: Cannot push: HEAD is detached. Check out a "
                          u"branch first."_s});
}

// The force push that Amend and Push asks about goes only over the remote tip the question was
// asked on: a remote that changed while it was open keeps what it has now.
TEST(ChangesPaneAmendPushGit, ForcePushesOnlyOverTheTipTheQuestionWasAskedOn)
{
    QTemporaryDir upstream;
    TempRepo repo;
    repo.write(u"a.txt"_s, "1\n");
    const QString base = repo.commitAll(u"base"_s);
    repo.publishTo(upstream.path());
    repo.write(u"a.txt"_s, "2\n");
    repo.commitAll(u"published"_s);
    repo.git({u"push"_s, u"-q"_s, u"origin"_s, u"main"_s});
    const auto upstreamMain = [&] {
        return QString::fromUtf8(
            TempRepo::runGit({u"--git-dir"_s, upstream.path(), u"rev-parse"_s, u"main"_s}, upstream.path()).out.trimmed());
    };

    Pane pane(repo);
    ChangesPaneViewModel &model = pane.model;
    ToastManager &toasts = pane.toasts;
    model.setCommitSubject(u"published, reworded"_s);
    model.setAmend(true);
    model.setCommitAndPush(true);
    model.commit();
    ASSERT_TRUE(serveEventsUntil([&] { return model.pendingAmendPushConfirmation(); }));
    // A colleague takes the commit off the remote, and a fetch brings that here.
    TempRepo::runGit({u"--git-dir"_s, upstream.path(), u"update-ref"_s, u"refs/heads/main"_s, base}, upstream.path());
    repo.git({u"fetch"_s, u"-q"_s, u"origin"_s});
    model.confirmAmendPush();
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isCommitting(); }));

    EXPECT_EQ(upstreamMain(), base);
    ASSERT_EQ(toastMessages(toasts).size(), 1);
    EXPECT_TRUE(toastMessages(toasts).first().startsWith(u"Push failed; your commit was saved locally: "_s))
        << toastMessages(toasts).first().toStdString();
    EXPECT_EQ(repo.git({u"log"_s, u"-1"_s, u"--format=%s"_s}).trimmed(), u"published, reworded"_s);
}

} // namespace
