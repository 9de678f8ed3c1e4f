/*
 * Drives the changes pane's commit, amend, push and abort actions on real git repositories and
 * checks the result in the repository, the remote, the form and the toasts. An action only starts
 * work; a test then serves the event loop until a flag such as isCommitting() drops, and reads
 * results after that. Where something has to happen halfway, a remote program that answers late or
 * a hook waiting at a gate stops git at a known point. Git work that no flag covers, such as the
 * fetch after a push, is settled or waited for separately.
 */
#include "ViewModels/ChangesPaneViewModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ToastManager.h"

#include "support/DivergedBranches.h"
#include "support/EventLoop.h"
#include "support/LateRemote.h"
#include "support/ManualScheduler.h"
#include "support/ProcessGate.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"
#include "support/WaitForResult.h"

#include <QCoro/QCoroTask>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// A clone of a bare upstream, its branch tracking the upstream's.
class ChangesPaneCommitGit : public testing::Test
{
protected:
    ChangesPaneCommitGit()
    {
        // The preferences are shared by the whole process. Removing the key makes the tests run
        // with its default, and the prune test below needs that default to prune.
        Preferences::shared().remove(u"autoPrune"_s);
        repo.write(u"a.txt"_s, "1\n");
        repo.commitAll(u"base"_s);
        // The branch name is taken from the repository, not assumed; the lookups in the upstream
        // go by it.
        branch = repo.publishTo(upstream.path());
    }

    // The fetch after a push runs on after the commit: it must end before its remote is removed.
    ~ChangesPaneCommitGit() override { settleGitWork(); }

    // Each model made here reports to the same toasts. After more than one commit the list holds
    // the earlier messages too, which is why such tests look at the last toast.
    std::unique_ptr<ChangesPaneViewModel> makeModel()
    {
        auto model = std::make_unique<ChangesPaneViewModel>(gitService, repo.entry());
        model->setToastManager(&toasts);
        return model;
    }

    // Stages a change and commits it through the model with the given flags.
    void commitThrough(ChangesPaneViewModel &model, const QString &subject, bool amend, bool push)
    {
        // The subject doubles as the file's content, so a new subject is also a new change to
        // stage: "Second" writes "Second\n" over the "1\n" of the base commit.
        repo.write(u"a.txt"_s, subject.toUtf8() + "\n");
        repo.git({u"add"_s, u"a.txt"_s});
        // Awaited, so the model has seen the staged change before commit() is called.
        QCoro::waitFor(model.refreshStatus());
        model.setCommitSubject(subject);
        // Set after the subject: Amend on an empty form would fill in the last commit's message,
        // while a form with text is left alone.
        model.setAmend(amend);
        model.setCommitAndPush(push);
        // Only starts the commit. The caller waits for isCommitting() to drop, or for the force
        // push question.
        model.commit();
    }

    // Asks the bare upstream itself. The clone's own origin refs only tell what it last heard from
    // the remote.
    QString upstreamHead() const
    {
        return QString::fromUtf8(
            TempRepo::runGit({u"--git-dir"_s, upstream.path(), u"rev-parse"_s, branch}, upstream.path()).out.trimmed());
    }

    // Members are destroyed in reverse order, so the repository goes before the upstream it points
    // to, and the toasts before the scheduler they use.
    QTemporaryDir upstream;
    TempRepo repo;
    QString branch;
    std::shared_ptr<NativeGitService> gitService =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    // The same service as the models get, so a checkout or push that a test makes itself goes
    // through the object the pane works with.
    NativeGitService &git = *gitService;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
};

// Shows that a branch gone from the remote also goes from the clone after Commit and Push.
TEST_F(ChangesPaneCommitGit, PushesAndThenPrunesGoneRemoteBranches)
{
    // The push leaves origin/old-feature in the clone. Deleting the branch inside the upstream
    // then makes that ref stale without the clone noticing, as the assertion below confirms.
    repo.git({u"push"_s, u"-q"_s, u"origin"_s, u"HEAD:refs/heads/old-feature"_s});
    TempRepo::runGit({u"--git-dir"_s, upstream.path(), u"branch"_s, u"-D"_s, u"old-feature"_s}, upstream.path());
    ASSERT_TRUE(repo.git({u"branch"_s, u"-r"_s}).contains(u"origin/old-feature"_s));

    const auto model = makeModel();
    commitThrough(*model, u"Second"_s, false, true);
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Committed and pushed"_s});
    EXPECT_EQ(upstreamHead(), repo.head());
    // The commit counts as finished before the fetch that prunes, so the ref's removal needs a
    // wait of its own.
    ASSERT_TRUE(serveEventsUntil([&] { return !repo.git({u"branch"_s, u"-r"_s}).contains(u"old-feature"_s); }));
}

// The first commit is published, so its amend replaces a commit the remote already has. That takes
// a force push, and the model asks before it makes one.
TEST_F(ChangesPaneCommitGit, AmendingAPushedCommitAsksAndContinueForcePushes)
{
    const auto model = makeModel();
    commitThrough(*model, u"Second"_s, false, true);
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));
    const QString published = upstreamHead();

    commitThrough(*model, u"Second, reworded"_s, true, true);
    ASSERT_TRUE(serveEventsUntil([&] { return model->pendingAmendPushConfirmation(); }));
    // While the question is open the upstream still has the old commit: asking comes before
    // pushing.
    EXPECT_EQ(upstreamHead(), published);
    model->confirmAmendPush();
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));
    EXPECT_NE(repo.head(), published);
    EXPECT_EQ(upstreamHead(), repo.head());
    EXPECT_EQ(toastMessages(toasts).last(), u"Committed and pushed"_s);
}

// A branch made from the upstream's branch tracks it, as git sets it up; "Commit and Push" and then
// "Amend and Push" publish it under its own name and never move the branch it was made from.
TEST_F(ChangesPaneCommitGit, ABranchMadeFromTheUpstreamIsPublishedUnderItsOwnName)
{
    const QString before = upstreamHead();
    // The new branch's upstream is now the branch it was made from, so a push that followed the
    // tracking setting would move that branch.
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"fix"_s, u"--track"_s, u"origin/"_s + branch});
    // With -q and --verify git prints nothing for a missing ref. Before the branch is published
    // this gives an empty string, which equals no commit.
    const auto remoteFix = [&] {
        return QString::fromUtf8(TempRepo::runGit({u"--git-dir"_s, upstream.path(), u"rev-parse"_s, u"-q"_s,
                                                   u"--verify"_s, u"refs/heads/fix"_s},
                                                  upstream.path())
                                     .out.trimmed());
    };
    const auto model = makeModel();

    commitThrough(*model, u"Fix"_s, false, true);
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));
    EXPECT_EQ(toastMessages(toasts).last(), u"Committed and pushed"_s);
    EXPECT_EQ(remoteFix(), repo.head());
    EXPECT_EQ(upstreamHead(), before);

    // The amend has to force push, which would do the most harm if it went to the tracked branch;
    // the same two checks are repeated after it.
    commitThrough(*model, u"Fix, reworded"_s, true, true);
    ASSERT_TRUE(serveEventsUntil([&] { return model->pendingAmendPushConfirmation(); }));
    model->confirmAmendPush();
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));
    EXPECT_EQ(toastMessages(toasts).last(), u"Committed and pushed"_s);
    EXPECT_EQ(remoteFix(), repo.head());
    EXPECT_EQ(upstreamHead(), before);
}

// Commit and Push, and while the remote has not answered the push, another branch is checked out:
// the committed branch is what reaches the remote.
TEST_F(ChangesPaneCommitGit, CommitAndPushSendsTheCommittedBranchWhenAnotherIsCheckedOutMeanwhile)
{
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"other"_s});
    repo.write(u"y.txt"_s, "y\n");
    const QString other = repo.commitAll(u"Y on other"_s);
    repo.git({u"checkout"_s, u"-q"_s, branch});
    // Git runs the configured receive-pack on the remote's side of a push. This one reports that
    // it has started and answers only when told to, which keeps the push open for as long as the
    // test needs.
    const LateRemoteProgram receivePack(u"receive-pack"_s);
    repo.git({u"config"_s, u"remote.origin.receivepack"_s, receivePack.path()});
    const auto model = makeModel();

    commitThrough(*model, u"Second"_s, false, true);
    ASSERT_TRUE(serveEventsUntil([&] { return receivePack.started(); }));
    // Read before the checkout, since HEAD belongs to the other branch afterwards. The push is
    // already running, so the commit has been made.
    const QString committed = repo.head();
    waitForResult(git.checkoutBranch(repo.entry(), u"other"_s));
    receivePack.answer();
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));

    EXPECT_EQ(toastMessages(toasts).last(), u"Committed and pushed"_s);
    EXPECT_EQ(upstreamHead(), committed);
    // The name holds the commit made on the other branch. The listing shows the commit of each
    // upstream ref, so its absence means that no upstream branch was moved to it.
    EXPECT_FALSE(TempRepo::runGit({u"--git-dir"_s, upstream.path(), u"for-each-ref"_s}, upstream.path())
                     .out.contains(other.toUtf8()));
}

// The tab closes while the fetch after a push waits for its remote: that fetch's git ends, the
// pushed commit stays, and the repository's next push goes out at once instead of behind it.
TEST_F(ChangesPaneCommitGit, ClosingTheTabEndsTheFetchThatFollowsThePush)
{
    // Upload-pack serves fetches and receive-pack serves pushes. Delaying only this one lets the
    // push through and stops the fetch that follows it.
    const LateRemoteProgram uploadPack(u"upload-pack"_s);
    repo.git({u"config"_s, u"remote.origin.uploadpack"_s, uploadPack.path()});
    const auto model = makeModel();
    commitThrough(*model, u"Second"_s, false, true);
    ASSERT_TRUE(serveEventsUntil([&] { return uploadPack.started(); }));
    EXPECT_EQ(upstreamHead(), repo.head());

    model->cancelPendingWork();
    repo.write(u"b.txt"_s, "b\n");
    const QString third = repo.commitAll(u"Third"_s);
    // Sent while the delayed program has still not answered. If the fetch kept its place, this
    // push would wait behind it and the limit below would run out.
    QFuture<void> pushed = git.push(repo.entry(), u"origin"_s);
    EXPECT_TRUE(serveEventsUntil([&] { return pushed.isFinished(); }, std::chrono::seconds(30)));
    EXPECT_EQ(upstreamHead(), third);
    EXPECT_EQ(repo.git({u"log"_s, u"-3"_s, u"--format=%s"_s}), u"Third\nSecond\nbase\n"_s);
    // Released only after the push was checked, so the push cannot owe its success to the fetch
    // having ended by itself.
    uploadPack.answer();
}

// Another branch is checked out the moment the commit is made, before Commit and Push's push has
// read anything (and, for an amend of a published commit, while the force push is still asked
// about): the branch the commit went to is what reaches the remote.
class CommitAndPushThenCheckout : public ChangesPaneCommitGit, public testing::WithParamInterface<bool>
{
};

// The checkout is started from the model's own success signal, the earliest moment after the
// commit. The push that follows must therefore go by the branch the commit went to and not by what
// HEAD names when its turn comes.
TEST_P(CommitAndPushThenCheckout, SendsTheCommittedBranch)
{
    const bool amend = GetParam();
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"other"_s});
    repo.write(u"y.txt"_s, "y\n");
    repo.commitAll(u"Y on other"_s);
    repo.git({u"checkout"_s, u"-q"_s, branch});
    const auto model = makeModel();
    if (amend) {
        // Publishes the commit that the amend below will replace. Without this there would be
        // nothing to force push over, and no question to confirm.
        commitThrough(*model, u"Second"_s, false, true);
        ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));
    }
    std::optional<QFuture<void>> checkout;
    // Connected after the preparing commit, so that one does not set off the checkout. The check
    // for an earlier checkout keeps a further signal from starting a second one.
    QObject::connect(model.get(), &ChangesPaneViewModel::commitSucceeded, model.get(), [&] {
        if (!checkout)
            checkout = git.checkoutBranch(repo.entry(), u"other"_s);
    });

    commitThrough(*model, amend ? u"Second, reworded"_s : u"Second"_s, amend, true);
    if (amend) {
        ASSERT_TRUE(serveEventsUntil([&] { return model->pendingAmendPushConfirmation(); }));
        model->confirmAmendPush();
    }
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));
    ASSERT_TRUE(checkout.has_value());
    // The commit can be finished before the checkout is, and the current branch is read next.
    waitForResult(*checkout);

    ASSERT_EQ(repo.git({u"branch"_s, u"--show-current"_s}).trimmed(), u"other"_s);
    EXPECT_EQ(toastMessages(toasts).last(), u"Committed and pushed"_s);
    // Looked up by branch name, since HEAD is on the other branch by now.
    const QString committed = repo.git({u"rev-parse"_s, u"refs/heads/"_s + branch}).trimmed();
    // The complete list of upstream refs is compared, not just one of them. A push of the other
    // branch, under whatever name, would add a line and fail the test.
    EXPECT_EQ(QString::fromUtf8(TempRepo::runGit({u"--git-dir"_s, upstream.path(), u"for-each-ref"_s,
                                                  u"--format=%(refname) %(objectname)"_s},
                                                 upstream.path())
                                    .out),
              QString(u"refs/heads/"_s + branch + u' ' + committed + u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Runs, CommitAndPushThenCheckout, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "AmendOfAPublishedCommit" : "NewCommit");
                         });

// The counterpart of the amend that asks: the first commit stayed local, so rewording it rewrites
// nothing the remote has and a plain push is enough.
TEST_F(ChangesPaneCommitGit, AmendingAnUnpushedCommitPushesWithoutAsking)
{
    const auto model = makeModel();
    commitThrough(*model, u"Local"_s, false, false);
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));
    commitThrough(*model, u"Local, reworded"_s, true, true);
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));
    EXPECT_FALSE(model->pendingAmendPushConfirmation());
    EXPECT_EQ(upstreamHead(), repo.head());
    EXPECT_EQ(toastMessages(toasts).last(), u"Committed and pushed"_s);
}

// One row describes the form at three moments: when Commit is clicked, while the hook runs, and
// after the commit.
struct TypedWhileCommittingCase
{
    const char *name;
    bool amend;
    bool push;
    // The form when Commit is clicked.
    QString subject;
    QString description;
    // A field as the user leaves it while the pre-commit hook runs; none: not touched.
    std::optional<QString> typedSubject;
    // No value leaves the field untouched; an empty string is a user who cleared it.
    std::optional<QString> typedDescription;
    // The form once the commit is made.
    QString keptSubject;
    QString keptDescription;
    // Amend as the user leaves it while the hook runs; none: not touched.
    std::optional<bool> tickedAmend = std::nullopt;
    // When true, the test also commits a second time, to show that the kept tick amends the commit
    // just made.
    bool keptAmend = false;
};

std::ostream &operator<<(std::ostream &os, const TypedWhileCommittingCase &c)
{
    return os << c.name;
}

class ChangesPaneTypedWhileCommittingGit : public ChangesPaneCommitGit,
                                           public testing::WithParamInterface<TypedWhileCommittingCase>
{
protected:
    // The base class has made its commit by now, so that one does not run into the hook. Git runs
    // a pre-commit hook for an amend as well, so the amend rows stop here too. Reading from the
    // gate blocks the hook until a line arrives, one line for each commit.
    ChangesPaneTypedWhileCommittingGit()
    {
        // The hook says it started, then waits until the test lets it go on.
        repo.write(u".git/hooks/pre-commit"_s, "#!/bin/sh\n: > '" + QFile::encodeName(started) + "'\nread line < '"
                                                  + QFile::encodeName(gate.path()) + "'\n");
        // Git skips a hook that is not executable, and then the wait for its start would fail.
        QFile::setPermissions(repo.filePath(u".git/hooks/pre-commit"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Declared first because the two members below take their paths from it. A directory of its
    // own keeps these files out of the repository's status.
    QTemporaryDir hookDir;
    QString started = hookDir.filePath(u"started"_s);
    ProcessGate gate{hookDir.filePath(u"gate"_s)};
};

// A slow pre-commit hook leaves time to type: the commit holds the message of the click, and what
// was typed meanwhile is still in the form afterwards; a field left alone is emptied.
TEST_P(ChangesPaneTypedWhileCommittingGit, KeepsWhatWasTypedAndCommitsTheClickedMessage)
{
    const TypedWhileCommittingCase &c = GetParam();
    const auto model = makeModel();
    repo.write(u"a.txt"_s, "2\n");
    repo.git({u"add"_s, u"a.txt"_s});
    QCoro::waitFor(model->refreshStatus());
    model->setCommitSubject(c.subject);
    model->setCommitDescription(c.description);
    model->setAmend(c.amend);
    model->setCommitAndPush(c.push);
    // The message git should end up with: the subject, a blank line and the description, or the
    // subject alone.
    const QString message = c.description.isEmpty() ? c.subject : c.subject + u"\n\n"_s + c.description;

    model->commit();
    // Once this file exists git is inside the commit and waits at the gate. What is set on the
    // form from here on comes after the click and must not reach this commit's message.
    ASSERT_TRUE(serveEventsUntil([&] { return QFile::exists(started); }));
    EXPECT_TRUE(model->isRecordingCommit());
    if (c.typedSubject)
        model->setCommitSubject(*c.typedSubject);
    if (c.typedDescription)
        model->setCommitDescription(*c.typedDescription);
    if (c.tickedAmend)
        model->setAmend(*c.tickedAmend);
    // With the tick kept, a second commit follows: its hook's line goes in now.
    gate.release(c.keptAmend ? 2 : 1);
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));

    ASSERT_EQ(toastMessages(toasts).last(), c.push ? u"Committed and pushed"_s : u"Committed successfully"_s);
    EXPECT_EQ(repo.git({u"log"_s, u"-1"_s, u"--format=%B"_s}).trimmed(), message);
    // The repository starts with one commit. A new commit makes 2, an amend replaces that one and
    // leaves 1.
    EXPECT_EQ(repo.git({u"rev-list"_s, u"--count"_s, u"HEAD"_s}).trimmed(), c.amend ? u"1"_s : u"2"_s);
    if (c.push) {
        EXPECT_EQ(upstreamHead(), repo.head());
    }
    EXPECT_EQ(model->commitSubject(), c.keptSubject);
    EXPECT_EQ(model->commitDescription(), c.keptDescription);
    EXPECT_EQ(model->isAmend(), c.keptAmend);
    if (c.keptAmend) {
        // The next press amends the commit just made with the text typed meanwhile.
        const QString commits = repo.git({u"rev-list"_s, u"--count"_s, u"HEAD"_s});
        model->commit();
        ASSERT_TRUE(serveEventsUntil([&] { return !model->isCommitting(); }));
        // An unchanged count shows that the second press replaced the commit instead of adding
        // one.
        EXPECT_EQ(repo.git({u"rev-list"_s, u"--count"_s, u"HEAD"_s}), commits);
        // Compared with the subject alone, which is enough because the row that keeps the tick
        // expects no description.
        EXPECT_EQ(repo.git({u"log"_s, u"-1"_s, u"--format=%B"_s}).trimmed(), c.keptSubject);
    }
}

// What stays in the form goes by its text and not by whether it was touched. In
// TypedBackToTheCommittedText the subject is set again to "Fix the parser", the text being
// committed, so it counts as used up and the field ends empty. SubjectRetyped sets "Add the tests"
// instead, which is kept, while its untouched description is emptied.
INSTANTIATE_TEST_SUITE_P(
    Forms, ChangesPaneTypedWhileCommittingGit,
    testing::Values(
        TypedWhileCommittingCase{"NothingTyped", false, false, u"Fix the parser"_s, u"It read too far."_s,
                                 std::nullopt, std::nullopt, QString(), QString()},
        TypedWhileCommittingCase{"DescriptionStartedForTheNextCommit", false, false, u"Fix the parser"_s, QString(),
                                 std::nullopt, u"Next: the tests"_s, QString(), u"Next: the tests"_s},
        TypedWhileCommittingCase{"DescriptionAddedTo", false, false, u"Fix the parser"_s, u"It read too far."_s,
                                 std::nullopt, u"It read too far.\nNow it stops."_s, QString(),
                                 u"It read too far.\nNow it stops."_s},
        TypedWhileCommittingCase{"SubjectRetyped", false, false, u"Fix the parser"_s, u"It read too far."_s,
                                 u"Add the tests"_s, std::nullopt, u"Add the tests"_s, QString()},
        TypedWhileCommittingCase{"BothRetyped", false, false, u"Fix the parser"_s, QString(), u"Add the tests"_s,
                                 u"For the parser."_s, u"Add the tests"_s, u"For the parser."_s},
        TypedWhileCommittingCase{"TypedBackToTheCommittedText", false, false, u"Fix the parser"_s, QString(),
                                 u"Fix the parser"_s, QString(), QString(), QString()},
        TypedWhileCommittingCase{"Amend", true, false, u"Base, reworded"_s, QString(), std::nullopt,
                                 u"Next: the tests"_s, QString(), u"Next: the tests"_s},
        TypedWhileCommittingCase{"CommitAndPush", false, true, u"Fix the parser"_s, QString(), u"Add the tests"_s,
                                 std::nullopt, u"Add the tests"_s, QString()},
        // The tick is the user's choice for the next commit, as the text is.
        TypedWhileCommittingCase{"AmendTickedForTheNextCommit", false, false, u"Fix the parser"_s, QString(),
                                 u"Fix the parser, with its tests"_s, std::nullopt, u"Fix the parser, with its tests"_s,
                                 QString(), true, true},
        TypedWhileCommittingCase{"AmendUntickedWhileAmending", true, false, u"Base, reworded"_s, QString(),
                                 std::nullopt, std::nullopt, QString(), QString(), false, false}),
    [](const testing::TestParamInfo<TypedWhileCommittingCase> &info) { return std::string(info.param.name); });

// An abort must bring back the branch's own content, leave no conflict behind and tell listeners
// about it once.
TEST(ChangesPaneControlsGit, AbortsAStoppedCherryPick)
{
    TempRepo repo;
    repo.write(u"c.txt"_s, "base\n");
    repo.commitAll(u"base"_s);
    // Remembered by name, so the test does not depend on how the first branch is called.
    const QString start = repo.git({u"branch"_s, u"--show-current"_s}).trimmed();
    repo.branch(u"other"_s);
    repo.checkout(u"other"_s);
    repo.write(u"c.txt"_s, "theirs\n");
    const QString theirs = repo.commitAll(u"theirs"_s);
    repo.checkout(start);
    repo.write(u"c.txt"_s, "ours\n");
    repo.commitAll(u"ours"_s);
    // Both branches changed the same line of the base, so the cherry-pick has to stop. Had it gone
    // through there would be nothing to abort.
    ASSERT_NE(repo.gitResult({u"cherry-pick"_s, theirs}).exitCode, 0);

    auto git =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    RepoEntry entry = repo.entry();
    // Set by hand because the status is not refreshed before the abort; the model learns from the
    // entry that a cherry-pick is under way.
    entry.state = RepositoryState::cherryPicking;
    ChangesPaneViewModel model(git, entry);
    ManualScheduler scheduler;
    ToastManager toasts(scheduler);
    model.setToastManager(&toasts);
    int successes = 0;
    QObject::connect(&model, &ChangesPaneViewModel::commitSucceeded, [&] { ++successes; });
    model.abortCherryPick();
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isRunningControl(); }));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Cherry-pick aborted"_s});
    EXPECT_EQ(model.repoState(), RepositoryState::clean);
    EXPECT_TRUE(model.unstagedFiles().isEmpty());
    EXPECT_EQ(repo.read(u"c.txt"_s), "ours\n");
    // The signal for a successful commit is used for a finished abort as well, and must come
    // exactly once.
    EXPECT_EQ(successes, 1);
}

// Amend on an empty form starts from the commit being amended; a form with text is left alone.
TEST_F(ChangesPaneCommitGit, AmendOnAnEmptyFormTakesTheLastCommitsMessage)
{
    repo.write(u"a.txt"_s, "2\n");
    // The message has a subject and two lines of body, to show that the line break inside the
    // description survives the split.
    repo.git({u"commit"_s, u"-q"_s, u"-a"_s, u"-m"_s, u"Fix the parser\n\nIt read one byte too far.\nNow it stops."_s});
    const auto model = makeModel();

    model->setAmend(true);
    ASSERT_TRUE(serveEventsUntil([&] { return !model->commitSubject().isEmpty(); }));
    EXPECT_EQ(model->commitSubject(), u"Fix the parser"_s);
    EXPECT_EQ(model->commitDescription(), u"It read one byte too far.\nNow it stops."_s);

    // A second model on the same repository, this time with text in the form before Amend is
    // ticked.
    const auto typed = makeModel();
    typed->setCommitSubject(u"My own words"_s);
    typed->setAmend(true);
    // Nothing is expected to happen, so there is no condition to wait for. Git work is settled and
    // queued events are served first, so a late filling of the form would show in the checks
    // below.
    settleGitWork();
    QCoreApplication::processEvents();
    EXPECT_EQ(typed->commitSubject(), u"My own words"_s);
    EXPECT_EQ(typed->commitDescription(), QString());
}

struct PreparedCase
{
    const char *name;
    // Stops the operation on a conflict.
    QStringList command;
    QString subject;
    // What the description begins with; git's "#" lines never reach the form.
    QString description;
};

std::ostream &operator<<(std::ostream &os, const PreparedCase &c)
{
    return os << c.name;
}

// Two tests use these rows: one checks the message filled in, the other that the stopped operation
// can be concluded.
class ChangesPanePreparedMessageGit : public testing::TestWithParam<PreparedCase>
{
};

// A merge, cherry-pick or revert that stopped on a conflict fills the form with git's message.
TEST_P(ChangesPanePreparedMessageGit, FillsTheEmptyFormWithGitsMessage)
{
    TempRepo repo;
    repo.write(u"c.txt"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.branch(u"other"_s);
    repo.checkout(u"other"_s);
    repo.write(u"c.txt"_s, "theirs\n");
    repo.commitAll(u"Use their line"_s);
    repo.checkout(u"main"_s);
    repo.write(u"c.txt"_s, "ours\n");
    repo.commitAll(u"Use our line"_s);
    // A second change of the same line. Reverting the commit before it (HEAD~1) now conflicts,
    // while a revert of the last commit would simply go through.
    repo.write(u"c.txt"_s, "ours again\n");
    repo.commitAll(u"Use our line again"_s);
    ASSERT_NE(repo.gitResult(GetParam().command).exitCode, 0);

    auto git =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ChangesPaneViewModel model(git, repo.entry());
    QCoro::waitFor(model.refreshStatus());
    // The message can arrive after the refresh has ended, hence a wait of its own.
    ASSERT_TRUE(serveEventsUntil([&] { return !model.commitSubject().isEmpty(); }));
    EXPECT_EQ(model.commitSubject(), GetParam().subject);
    // Only the beginning is compared, since git goes on with the hash of the reverted commit,
    // which differs from run to run.
    EXPECT_TRUE(model.commitDescription().startsWith(GetParam().description)) << model.commitDescription().toStdString();
    EXPECT_FALSE(model.commitDescription().contains(u'#')) << model.commitDescription().toStdString();

    // Emptied by the user, the form stays empty through later refreshes.
    model.setCommitSubject(QString());
    model.setCommitDescription(QString());
    // The operation is still stopped and git still has its message, so this refresh has the same
    // reason to fill the form as the first one had.
    QCoro::waitFor(model.refreshStatus());
    settleGitWork();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.commitSubject(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ChangesPanePreparedMessageGit,
    testing::Values(PreparedCase{"Merge", {u"merge"_s, u"other"_s}, u"Merge branch 'other'"_s, QString()},
                    PreparedCase{"CherryPick", {u"cherry-pick"_s, u"other"_s}, u"Use their line"_s, QString()},
                    PreparedCase{"Revert", {u"revert"_s, u"--no-edit"_s, u"HEAD~1"_s},
                                 u"Revert \"Use our line\""_s, u"This reverts commit "_s}),
    [](const testing::TestParamInfo<PreparedCase> &info) { return std::string(info.param.name); });

// How the reason for a filled message ends: git's operation is aborted, or Amend is unticked.
enum class FillEnd { abortMerge, abortCherryPick, abortRevert, untickAmend };

struct FilledMessageCase
{
    const char *name;
    // Stops an operation on a conflict; none for Amend.
    QStringList command;
    // Has to fit the command, as each abort is for one kind of operation. A row without a command
    // uses the untick.
    FillEnd end;
    // The user changes the filled message before its reason ends.
    bool edited;
};

std::ostream &operator<<(std::ostream &os, const FilledMessageCase &c)
{
    return os << c.name;
}

class ChangesPaneFilledMessageGit : public testing::TestWithParam<FilledMessageCase>
{
};

// A message the program filled in goes again when git no longer asks for it; the user's edit of
// it stays.
TEST_P(ChangesPaneFilledMessageGit, LeavesWithItsReasonUnlessEdited)
{
    const FilledMessageCase &c = GetParam();
    TempRepo repo;
    repo.write(u"c.txt"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.branch(u"other"_s);
    repo.checkout(u"other"_s);
    repo.write(u"c.txt"_s, "theirs\n");
    repo.commitAll(u"side edit"_s);
    repo.checkout(u"main"_s);
    repo.write(u"c.txt"_s, "ours\n");
    repo.commitAll(u"Use our line"_s);
    repo.write(u"c.txt"_s, "ours again\n");
    repo.commitAll(u"Use our line again"_s);
    // Amend needs no stopped operation: its message comes from the last commit.
    if (!c.command.isEmpty()) {
        ASSERT_NE(repo.gitResult(c.command).exitCode, 0);
    }

    auto git =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ChangesPaneViewModel model(git, repo.entry());
    ManualScheduler scheduler;
    ToastManager toasts(scheduler);
    model.setToastManager(&toasts);
    QCoro::waitFor(model.refreshStatus());
    // Ticked after the refresh on a form that is still empty, which is the condition for Amend to
    // fill it.
    if (c.end == FillEnd::untickAmend)
        model.setAmend(true);
    ASSERT_TRUE(serveEventsUntil([&] { return !model.commitSubject().isEmpty(); }));
    // Kept for the edited rows, which expect this very text with the addition. The other rows only
    // need the form to have been filled at all.
    const QString filled = model.commitSubject();
    if (c.edited)
        model.setCommitSubject(filled + u" (checked)"_s);

    switch (c.end) {
    case FillEnd::abortMerge:
        model.abortMerge();
        break;
    case FillEnd::abortCherryPick:
        model.abortCherryPick();
        break;
    case FillEnd::abortRevert:
        model.abortRevert();
        break;
    case FillEnd::untickAmend:
        model.setAmend(false);
        break;
    }
    // Passes at once for the unticked Amend, which runs no command. The settling after it is what
    // gives late work the time to touch the form.
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isRunningControl(); }));
    settleGitWork();
    QCoreApplication::processEvents();
    // An abort may report its success, so only messages of failure are ruled out. A failed abort
    // would leave the message in place for the wrong reason.
    ASSERT_EQ(toastMessages(toasts).filter(u"failed"_s), QStringList());
    ASSERT_EQ(model.repoState(), RepositoryState::clean);
    if (c.edited) {
        EXPECT_EQ(model.commitSubject(), filled + u" (checked)"_s);
    } else {
        EXPECT_EQ(model.commitSubject(), QString());
        EXPECT_EQ(model.commitDescription(), QString());
    }
}

// Each reason comes twice, once with the message untouched and once edited. The pairs differ only
// in the last value, so a difference in the outcome comes from the edit.
INSTANTIATE_TEST_SUITE_P(
    Reasons, ChangesPaneFilledMessageGit,
    testing::Values(
        FilledMessageCase{"AbortedMerge", {u"merge"_s, u"other"_s}, FillEnd::abortMerge, false},
        FilledMessageCase{"AbortedMergeEdited", {u"merge"_s, u"other"_s}, FillEnd::abortMerge, true},
        FilledMessageCase{"AbortedCherryPick", {u"cherry-pick"_s, u"other"_s}, FillEnd::abortCherryPick, false},
        FilledMessageCase{"AbortedCherryPickEdited", {u"cherry-pick"_s, u"other"_s}, FillEnd::abortCherryPick, true},
        FilledMessageCase{"AbortedRevert", {u"revert"_s, u"--no-edit"_s, u"HEAD~1"_s}, FillEnd::abortRevert, false},
        FilledMessageCase{"AbortedRevertEdited", {u"revert"_s, u"--no-edit"_s, u"HEAD~1"_s}, FillEnd::abortRevert, true},
        FilledMessageCase{"UntickedAmend", {}, FillEnd::untickAmend, false},
        FilledMessageCase{"UntickedAmendEdited", {}, FillEnd::untickAmend, true}),
    [](const testing::TestParamInfo<FilledMessageCase> &info) { return std::string(info.param.name); });

// Every conflict resolved to the current side leaves nothing staged; Commit still concludes the
// stopped operation, as git's own commit does.
TEST_P(ChangesPanePreparedMessageGit, CommitWithNothingStagedConcludesTheOperation)
{
    TempRepo repo;
    // Both files change on both sides, which gives two conflicts. The further commit on top makes
    // the revert of HEAD~1 conflict as well, as in the test above.
    divergeBranches(repo, {{u"c.txt"_s, "base\n", "ours\n", "theirs\n"}, {u"d.txt"_s, "base\n", "ours\n", "theirs\n"}});
    repo.write(u"c.txt"_s, "ours again\n");
    repo.write(u"d.txt"_s, "ours again\n");
    repo.commitAll(u"Use our lines again"_s);
    ASSERT_NE(repo.gitResult(GetParam().command).exitCode, 0);

    auto git =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ChangesPaneViewModel model(git, repo.entry());
    ManualScheduler scheduler;
    ToastManager toasts(scheduler);
    model.setToastManager(&toasts);
    QCoro::waitFor(model.refreshStatus());
    ASSERT_EQ(model.unstagedFiles().size(), 2);
    // Goes through a copy, since resolving a file can change the model's own list during the loop.
    for (const FileChange &file : QList<FileChange>(model.unstagedFiles()))
        model.resolveOurs(file);
    // Lists the index entries that are still unmerged; an empty list means both files are
    // resolved.
    ASSERT_TRUE(serveEventsUntil([&] { return repo.git({u"ls-files"_s, u"-u"_s}).isEmpty(); }));
    settleGitWork();
    QCoro::waitFor(model.refreshStatus());
    // Our side is what HEAD already has, so the resolved files differ from it in nothing and
    // neither list shows them. The operation is still open, and that alone has to be enough for
    // Commit to go ahead.
    ASSERT_TRUE(model.stagedFiles().isEmpty());
    ASSERT_TRUE(model.unstagedFiles().isEmpty());
    ASSERT_NE(model.repoState(), RepositoryState::clean);
    // The form's filling with git's message has ended: it cannot replace the subject below.
    settleGitWork();
    QCoreApplication::processEvents();

    const QString before = repo.head();
    model.setCommitSubject(u"Conclude"_s);
    model.commit();
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isCommitting(); }));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Committed successfully"_s});
    EXPECT_EQ(model.repoState(), RepositoryState::clean);
    // A new head shows that a commit was really made, although it has no changes of its own to
    // record.
    EXPECT_NE(repo.head(), before);
    EXPECT_EQ(repo.git({u"log"_s, u"-1"_s, u"--format=%s"_s}).trimmed(), u"Conclude"_s);
    // A merge commit has both parents.
    EXPECT_EQ(repo.git({u"rev-list"_s, u"--parents"_s, u"-n1"_s, u"HEAD"_s}).trimmed().split(u' ').size() - 1,
              GetParam().command.first() == u"merge"_s ? 2 : 1);
    EXPECT_EQ(repo.read(u"c.txt"_s), "ours again\n");
}

// Checks the split on its own, without a repository. The first line left becomes the subject and
// the rest the description, with the blank lines around it gone.
TEST(ChangesPaneFormTexts, SplitsSubjectAndDescriptionWithoutCommentLines)
{
    using Texts = std::pair<QString, QString>;
    // Git's list of conflicts consists of comment lines only. Once they are dropped nothing
    // follows the subject, so the description is empty.
    EXPECT_EQ(ChangesPaneViewModel::formTexts(u"Merge branch 'x'\n\n# Conflicts:\n#\tc.txt\n"_s),
              Texts(u"Merge branch 'x'"_s, QString()));
    // A comment between two lines goes together with its line break: "First" and "Second" end up
    // next to each other, with no blank line between them.
    EXPECT_EQ(ChangesPaneViewModel::formTexts(u"Subject\n\nFirst\n# note\nSecond\n"_s),
              Texts(u"Subject"_s, u"First\nSecond"_s));
    EXPECT_EQ(ChangesPaneViewModel::formTexts(u"# only comments\n"_s), Texts(QString(), QString()));
}

} // namespace
