/*
 * Drives branch creation as started from the menu and from the toolbar, first over a test git
 * service whose calls wait for an answer, then over real repositories. Held calls let a test
 * decide how each step ends and compare the exact order of toasts, refreshes and activity
 * messages. Real git shows what is left in the working tree, the branches and the stash. A discard
 * takes two calls: requestCreateBranch returns a question with the counted files, and
 * runCreateBranch acts once it is confirmed. The other choices go straight to runCreateBranch.
 */
#include "CommandFlowsFixture.h"

#include "Models/OperationResults.h"
#include "Models/StashEntry.h"
#include "Models/StatusResult.h"
#include "Services/GitExecutorProtocol.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/FileChangeSamples.h"
#include "support/Submodules.h"

#include <QtCore/QFile>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

using FileChangeSamples::modifiedAt;
using FileChangeSamples::untrackedAt;

// The index is 0 for every entry made here, so the hash is what tells two entries apart.
StashEntry stashEntry(const QString &hash)
{
    StashEntry entry;
    entry.index = 0;
    entry.hash = hash;
    return entry;
}

// The branch flows, with the git steps of a branch creation held.
class CreateBranchTest : public CommandFlowsTest
{
protected:
    // A held step waits until the test answers it or makes it fail, so a test can stop the flow
    // between any two of these steps.
    void holdAll()
    {
        hold({u"status"_s, u"stashList"_s, u"stashSave"_s, u"reset"_s, u"createBranch"_s, u"checkoutBranch"_s,
              u"stashPop"_s, u"stashPopByHash"_s});
    }

    // The stash step with a new entry saved.
    void stashSaved()
    {
        // The stashes are listed before and after the save, and "new" is the hash found only in
        // the second list. The three answers have to come in this order because the flow waits for
        // each one before it goes on.
        answer(u"stashList"_s, QList<StashEntry>{stashEntry(u"old"_s)});
        answer(u"stashSave"_s);
        answer(u"stashList"_s, QList<StashEntry>{stashEntry(u"new"_s), stashEntry(u"old"_s)});
    }
};

// Each test of this class runs twice, once for each route. Where the routes differ, the test
// branches on the parameter.
class CreateBranchRoutes : public CreateBranchTest, public testing::WithParamInterface<CommandRoute>
{
};

TEST_P(CreateBranchRoutes, ACheckoutFailureAfterAStashNamesTheStashAndKeepsIt)
{
    const CommandRoute route = GetParam();
    openTab(u"/r/a"_s);
    holdAll();
    clearRecords();
    // Drops what opening the tab recorded, so the exact comparisons below see this run alone.
    events.clear();
    flows->runCreateBranch(route, u"feature-x"_s, true, LocalChangesOption::stashAndReapply);
    stashSaved();
    EXPECT_EQ(git.heldCall(u"stashSave"_s, 0).arguments,
              (QStringList{u"/r/a"_s, u"Auto-stash before creating branch 'feature-x'"_s, u"1"_s}));
    answer(u"createBranch"_s);
    EXPECT_EQ(git.heldCall(u"createBranch"_s, 0).arguments, (QStringList{u"/r/a"_s, u"feature-x"_s, QString()}));
    failNext(u"checkoutBranch"_s, u"error: would be overwritten"_s);
    // Moves the clock past both the shortest time the activity message is shown and the delayed
    // second refresh, so that the list of events is complete before it is compared.
    advance(RepoCommandFlows::minimumActivityMilliseconds + RepoCommandFlows::secondRefreshMilliseconds);

    const QString failed = u"toast Checkout failed: git checkoutBranch failed: error: would be overwritten"_s;
    // The routes tell the same failure differently. The menu refreshes once before it clears the
    // activity message, and it writes a log line and a signal. The toolbar clears the message
    // first, refreshes twice, and leaves both the log and the signals empty.
    if (route == CommandRoute::menu) {
        EXPECT_EQ(events, (QStringList{u"activity Creating branch 'feature-x'…"_s, failed,
                                       u"toast Branch 'feature-x' was created, but checkout failed. Your changes are "
                                       u"on the stash stack; reapply from the Stash section."_s,
                                       u"refresh"_s, u"activity none"_s}));
        ASSERT_EQ(sink.lines(u"app"_s, Log::Level::error).size(), 1);
        // Only the start of the line is compared, so the wording of the reason after it is free.
        EXPECT_TRUE(sink.lines(u"app"_s, Log::Level::error).first().startsWith(
            u"op=menu.createBranch.checkout reason="_s));
        EXPECT_EQ(signalTexts(), QStringList{u"menu.createBranch {phase=checkout, result=error}"_s});
    } else {
        EXPECT_EQ(events, (QStringList{u"activity Creating branch 'feature-x'…"_s, failed, u"activity none"_s,
                                       u"toast Your changes were auto-stashed before the failed operation. Reapply "
                                       u"from the Stash section to recover them."_s,
                                       u"refresh"_s, u"refresh"_s}));
        EXPECT_TRUE(sink.lines(u"app"_s).isEmpty());
        EXPECT_TRUE(signalTexts().isEmpty());
    }
    EXPECT_EQ(git.heldCount(u"stashPop"_s), 0) << "nothing is reapplied after a failed checkout";
    EXPECT_EQ(git.heldCount(u"stashPopByHash"_s), 0) << "nothing is reapplied after a failed checkout";
}

TEST_P(CreateBranchRoutes, AFailedReapplyWarnsAndCountsAsDone)
{
    const CommandRoute route = GetParam();
    openTab(u"/r/a"_s);
    holdAll();
    clearRecords();
    events.clear();
    flows->runCreateBranch(route, u"feature-x"_s, true, LocalChangesOption::stashAndReapply);
    stashSaved();
    answer(u"createBranch"_s);
    answer(u"checkoutBranch"_s);
    // This is a pop that fails outright, not one that ends in conflicts. The branch is already
    // created and checked out by then, so the success toast comes first and the warning tells
    // where the changes are.
    failNext(u"stashPopByHash"_s, u"error: could not restore untracked files"_s);
    advance(RepoCommandFlows::minimumActivityMilliseconds + RepoCommandFlows::secondRefreshMilliseconds);

    const QStringList toasts{u"toast Created and checked out 'feature-x'"_s,
                             u"toast Branch created, but your changes are still on the stash stack. Reapply from the "
                             u"Stash section. (git stashPopByHash failed: error: could not restore untracked files)"_s};
    // Both routes show the same two toasts. They differ in whether the refresh comes before or
    // after the activity message is cleared, and in how many refreshes there are.
    if (route == CommandRoute::menu) {
        EXPECT_EQ(events, (QStringList{u"activity Creating branch 'feature-x'…"_s} + toasts +
                              QStringList{u"refresh"_s, u"activity none"_s}));
        EXPECT_EQ(signalTexts(), QStringList{u"menu.createBranch {phase=stashPop, result=error}"_s});
    } else {
        EXPECT_EQ(events, (QStringList{u"activity Creating branch 'feature-x'…"_s} + toasts +
                              QStringList{u"activity none"_s, u"refresh"_s, u"refresh"_s}));
    }
    // A warning and not an error, because the branch the user asked for does exist.
    EXPECT_EQ(model->toastManager().toasts().last().type, ToastType::warning);
}

TEST_P(CreateBranchRoutes, AReapplyConflictFollowsTheSuccessToast)
{
    const CommandRoute route = GetParam();
    openTab(u"/r/a"_s);
    holdAll();
    clearRecords();
    events.clear();
    // Without a checkout the flow goes from createBranch straight to the reapply, so there is no
    // checkoutBranch call to answer.
    flows->runCreateBranch(route, u"feature-x"_s, false, LocalChangesOption::stashAndReapply);
    stashSaved();
    answer(u"createBranch"_s);
    // The entries can be empty because only their number is used: three of them give "3 file(s)"
    // in the toast and files=3 in the log.
    answer(u"stashPopByHash"_s, OperationResult::conflict({ConflictEntry{}, ConflictEntry{}, ConflictEntry{}}));
    // The stash is popped by the hash of the entry this run saved, not by its place on the stack.
    EXPECT_EQ(git.heldCall(u"stashPopByHash"_s, 0).arguments, (QStringList{u"/r/a"_s, u"new"_s}));
    EXPECT_EQ(git.heldCount(u"stashPop"_s), 0);
    advance(RepoCommandFlows::minimumActivityMilliseconds + RepoCommandFlows::secondRefreshMilliseconds);

    EXPECT_EQ(git.heldCount(u"checkoutBranch"_s), 0);
    const QStringList toasts{
        u"toast Created branch 'feature-x'"_s,
        u"toast Stash reapplied with conflicts in 3 file(s). Resolve before continuing."_s};
    if (route == CommandRoute::menu) {
        EXPECT_EQ(events, (QStringList{u"activity Creating branch 'feature-x'…"_s} + toasts +
                              QStringList{u"refresh"_s, u"activity none"_s}));
        EXPECT_EQ(sink.lines(u"app"_s, Log::Level::error),
                  QStringList{u"op=menu.createBranch.stashPop result=conflict files=3"_s});
        EXPECT_EQ(signalTexts(), QStringList{u"menu.createBranch {result=stashConflict}"_s});
    } else {
        // Unlike the menu, the toolbar also reloads after the stash, and it does so before the
        // activity message is cleared.
        EXPECT_EQ(events, (QStringList{u"activity Creating branch 'feature-x'…"_s} + toasts +
                              QStringList{u"reloadAfterStash"_s, u"activity none"_s, u"refresh"_s, u"refresh"_s}));
        EXPECT_TRUE(sink.lines(u"app"_s).isEmpty());
    }
}

TEST_P(CreateBranchRoutes, TheReappliedStashIsTheOneThisRunSaved)
{
    struct Case
    {
        const char *name;
        // The stash list as it reads after the save, newest first.
        QList<StashEntry> after;
        QString popped;
    };
    const auto entry = [](const QString &hash, const QString &message) {
        StashEntry stash = stashEntry(hash);
        stash.message = message;
        return stash;
    };
    // git puts "On main: " in front of the message it is given, so this is how the saved entry
    // appears in the list.
    const QString ours = u"On main: Auto-stash before creating branch 'feature-x'"_s;
    // In the second case the newest entry is "other", so popping the top of the stack would bring
    // back a stranger's changes. In the third the message does not match, but "new" is the one
    // hash that was not listed before the save.
    const Case cases[] = {
        {"alone on top", {entry(u"new"_s, ours), entry(u"old"_s, u"On main: old"_s)}, u"new"_s},
        {"another stash made right after it",
         {entry(u"other"_s, u"On main: from a terminal"_s), entry(u"new"_s, ours), entry(u"old"_s, u"On main: old"_s)},
         u"new"_s},
        {"another stash, ours without its message", {entry(u"new"_s, u"WIP on main: 1a2b3c4 x"_s),
                                                     entry(u"old"_s, u"On main: old"_s)},
         u"new"_s},
    };
    openTab(u"/r/a"_s);
    holdAll();
    // The held calls of earlier cases stay recorded, so the number of finished runs is the index
    // of the current case's pop.
    qsizetype runs = 0;
    for (const Case &c : cases) {
        flows->runCreateBranch(GetParam(), u"feature-x"_s, false, LocalChangesOption::stashAndReapply);
        answer(u"stashList"_s, QList<StashEntry>{entry(u"old"_s, u"On main: old"_s)});
        answer(u"stashSave"_s);
        answer(u"stashList"_s, c.after);
        answer(u"createBranch"_s);
        answer(u"stashPopByHash"_s, OperationResult::success());
        // Lets the delayed parts of this run finish before the next case starts.
        advance(RepoCommandFlows::minimumActivityMilliseconds + RepoCommandFlows::secondRefreshMilliseconds);
        EXPECT_EQ(git.heldCall(u"stashPopByHash"_s, runs).arguments, (QStringList{u"/r/a"_s, c.popped})) << c.name;
        EXPECT_EQ(git.heldCount(u"stashPop"_s), 0) << c.name;
        ++runs;
    }
}

TEST_P(CreateBranchRoutes, APercentInTheNameIsNeverAFormat)
{
    openTab(u"/r/a"_s);
    holdAll();
    events.clear();
    // The name holds sequences that a formatting function would replace. They have to come out
    // unchanged in both the activity message and the toast.
    flows->runCreateBranch(GetParam(), u"50%d%@"_s, true, LocalChangesOption::dontChange);
    EXPECT_EQ(model->activityMessage(), u"Creating branch '50%d%@'…"_s);
    answer(u"createBranch"_s);
    answer(u"checkoutBranch"_s);
    EXPECT_TRUE(events.contains(u"toast Created and checked out '50%d%@'"_s)) << events.join(u"\n"_s).toStdString();
    // With dontChange the flow neither looks at the stash nor resets the tree.
    EXPECT_EQ(git.heldCount(u"stashList"_s), 0);
    EXPECT_EQ(git.heldCount(u"reset"_s), 0);
}

TEST_P(CreateBranchRoutes, DiscardAsksWithTheCountOfEveryListedFile)
{
    openTab(u"/r/a"_s);
    holdAll();
    // The outer optional tells whether the request has finished, the inner one is its answer. One
    // level could not tell "still waiting" from "finished with no question".
    std::optional<std::optional<PendingBranchCreation>> asked;
    // The lambda is kept in a local variable because its captures live in the lambda object and
    // not in the coroutine frame. The call returns while the status is still awaited, so a
    // temporary lambda would be gone when the coroutine resumes.
    auto request = [&]() -> QCoro::Task<> {
        QCoro::Task<std::optional<PendingBranchCreation>> task =
            flows->requestCreateBranch(GetParam(), u"b"_s, false, LocalChangesOption::discard);
        asked = co_await std::move(task);
    };
    request();
    StatusResult status;
    status.files = {modifiedAt(u"a"_s), untrackedAt(u"u"_s), modifiedAt(u"m"_s)};
    answer(u"status"_s, status);
    ASSERT_TRUE(asked.has_value());
    ASSERT_TRUE(asked->has_value());
    // The untracked file is counted, but the discard leaves it.
    EXPECT_EQ(**asked, (PendingBranchCreation{u"b"_s, false, LocalChangesOption::discard, 3, {u"a"_s, u"m"_s}}));
    EXPECT_EQ(git.heldCount(u"reset"_s), 0) << "nothing runs before the user confirms";

    // A failing status still asks, with 0.
    asked.reset();
    request();
    failNext(u"status"_s, u"fatal: index locked"_s);
    ASSERT_TRUE(asked.has_value());
    ASSERT_TRUE(asked->has_value());
    EXPECT_EQ((*asked)->fileCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Twins, CreateBranchRoutes, testing::Values(CommandRoute::menu, CommandRoute::toolbar),
                         [](const auto &info) { return routeName(info.param).toStdString(); });

TEST_F(CreateBranchTest, TheToolbarKeepsItsMessageForOneAndAHalfSeconds)
{
    openTab(u"/r/a"_s);
    holdAll();
    events.clear();
    flows->runCreateBranch(CommandRoute::toolbar, u"b"_s, false, LocalChangesOption::dontChange);
    // git finishes 200 ms after the start, well before the message may go. The next step stops one
    // millisecond short of the minimum, where the message must still be shown, and one more
    // millisecond clears it.
    advance(200);
    answer(u"createBranch"_s);
    advance(RepoCommandFlows::minimumActivityMilliseconds - 200 - 1);
    EXPECT_EQ(model->activityMessage(), u"Creating branch 'b'…"_s);
    advance(1);
    EXPECT_EQ(model->activityMessage(), std::nullopt);
}

TEST_F(CreateBranchTest, WithoutARepositoryTheMenuAsksWithZeroAndTheToolbarDoesNothing)
{
    holdAll();
    std::optional<PendingBranchCreation> menuPending;
    // Starts with a value, so finding it empty later proves that the request finished and answered
    // with nothing. An empty start would look the same if the request had not run.
    std::optional<PendingBranchCreation> toolbarPending{PendingBranchCreation{}};
    auto ask = [&](CommandRoute route, std::optional<PendingBranchCreation> &out) -> QCoro::Task<> {
        QCoro::Task<std::optional<PendingBranchCreation>> task =
            flows->requestCreateBranch(route, u"b"_s, true, LocalChangesOption::discard);
        out = co_await std::move(task);
    };
    ask(CommandRoute::menu, menuPending);
    ask(CommandRoute::toolbar, toolbarPending);
    ManualScheduler::settle();
    ASSERT_TRUE(menuPending.has_value());
    EXPECT_EQ(menuPending->fileCount, 0);
    EXPECT_FALSE(toolbarPending.has_value());

    // Confirming then runs nothing.
    flows->runCreateBranch(CommandRoute::menu, menuPending->name, menuPending->checkout, menuPending->localChanges);
    ManualScheduler::settle();
    // No tab is open, so the confirmed creation has no repository to work on: no git call is
    // waiting and no event was recorded.
    EXPECT_EQ(git.pendingCount(), 0);
    EXPECT_TRUE(events.isEmpty());
}

// The branch flows over real git.
class CreateBranchRealGit : public CommandFlowsRealGit
{
protected:
    // Runs the flow to its end before returning, so a test can look at the repository right after
    // the call.
    void run(CommandRoute route, const QString &name, bool checkout, LocalChangesOption option,
             const std::optional<QString> &startPoint = std::nullopt)
    {
        runToEnd([&] { return realFlows->runCreateBranch(route, name, checkout, option, startPoint); });
    }

    // The discard's question, as the sheet asks it; nothing runs until it is confirmed.
    PendingBranchCreation ask(CommandRoute route, const QString &name, bool checkout)
    {
        std::optional<PendingBranchCreation> pending;
        // Kept apart from the answer because a request may also finish with no question. Waiting
        // for the answer itself would then go on until the wait gives up.
        bool asked = false;
        auto request = [&]() -> QCoro::Task<> {
            QCoro::Task<std::optional<PendingBranchCreation>> task =
                realFlows->requestCreateBranch(route, name, checkout, LocalChangesOption::discard);
            pending = co_await std::move(task);
            asked = true;
        };
        request();
        EXPECT_TRUE(serveEventsUntil([&] { return asked; }));
        EXPECT_TRUE(pending.has_value());
        // If no question came, the expectation above has already failed the test, and an empty one
        // is returned so that no empty optional is read.
        return pending.value_or(PendingBranchCreation{});
    }

    // The question's answer.
    void confirm(CommandRoute route, const PendingBranchCreation &pending)
    {
        // Hands back the whole question, including the paths that were counted, so the flow can
        // compare them with what has changed by now.
        runToEnd([&] { return realFlows->runCreateBranch(route, pending); });
    }

    // With -uall git lists each untracked file by its own path instead of naming just the folder
    // that holds it.
    QString status() const { return repo.git({u"status"_s, u"--porcelain"_s, u"-uall"_s}); }
};

TEST_F(CreateBranchRealGit, StashAndReapplyCarriesTheChangesOntoTheNewBranch)
{
    repo.write(u"a.txt"_s, "changed\n");
    // An untracked file is included because a plain git stash would leave it out.
    repo.write(u"new.txt"_s, "untracked\n");
    run(CommandRoute::menu, u"feature-x"_s, true, LocalChangesOption::stashAndReapply);
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s}).trimmed(), u"feature-x"_s);
    EXPECT_EQ(repo.read(u"a.txt"_s), "changed\n");
    EXPECT_EQ(repo.read(u"new.txt"_s), "untracked\n");
    // The entry has to be gone after the reapply, otherwise the same changes would exist twice.
    EXPECT_TRUE(stashList().trimmed().isEmpty());
    EXPECT_EQ(toasts(), QStringList{u"Created and checked out 'feature-x'"_s});
}

TEST_F(CreateBranchRealGit, AClearTreeNeverReappliesAnOlderStash)
{
    repo.write(u"a.txt"_s, "kept aside\n");
    // The push puts a.txt back to its committed text, so the tree is clean and the stack holds one
    // older entry. The run then has nothing of its own to save.
    repo.git({u"stash"_s, u"push"_s, u"-m"_s, u"keep me"_s});
    run(CommandRoute::toolbar, u"feature-x"_s, true, LocalChangesOption::stashAndReapply);
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s}).trimmed(), u"feature-x"_s);
    EXPECT_EQ(stashList().count(u"keep me"_s), 1) << stashList().toStdString();
    // Popping the top of the stack without checking whose entry it is would have put "kept aside"
    // here.
    EXPECT_EQ(repo.read(u"a.txt"_s), "a\n");
    EXPECT_EQ(toasts(), QStringList{u"Created and checked out 'feature-x'"_s});
}

TEST_F(CreateBranchRealGit, AChangedSubmoduleAloneIsCarriedWithoutAStash)
{
    TempRepo source;
    // git stash does not save a changed submodule, so a tree with no other change gives no stash
    // entry. The flow has to go on without one and report plain success.
    Submodules::addCloned(repo, source, u"sub"_s);
    run(CommandRoute::menu, u"feature-x"_s, true, LocalChangesOption::stashAndReapply);
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s}).trimmed(), u"feature-x"_s);
    // The space before the M means changed but not staged. The submodule's change is simply still
    // there on the new branch.
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), u" M sub\n"_s);
    EXPECT_TRUE(stashList().trimmed().isEmpty());
    EXPECT_EQ(toasts(), QStringList{u"Created and checked out 'feature-x'"_s});
}

// Real git, with a stash pushed from outside right after the checkout, as from a terminal.
class CreateBranchWithAStashMadeMeanwhile : public CreateBranchRealGit
{
protected:
    // Passes every call on to a real executor. After a call with text output or with input it also
    // hands the arguments to the callback; runRaw just passes its call on.
    class InterleavingExecutor : public GitExecutorProtocol
    {
    public:
        explicit InterleavingExecutor(std::function<void(const QStringList &)> after) : m_after(std::move(after)) {}
        QString run(const QStringList &args, const QString &repoPath) override
        {
            QString output = m_git.run(args, repoPath);
            // The callback runs after git has returned, so whatever it does to the repository
            // comes after the command it reacts to.
            m_after(args);
            return output;
        }
        QString run(const QStringList &args, const QString &repoPath,
                    const std::map<QString, QString> &environment) override
        {
            QString output = m_git.run(args, repoPath, environment);
            m_after(args);
            return output;
        }
        QByteArray runRaw(const QStringList &args, const QString &repoPath) override
        {
            return m_git.runRaw(args, repoPath);
        }
        QString runWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) override
        {
            QString output = m_git.runWithInput(args, repoPath, input);
            m_after(args);
            return output;
        }
        QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) override
        {
            QByteArray output = m_git.runRawWithInput(args, repoPath, input);
            m_after(args);
            return output;
        }
        QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                                   const std::map<QString, QString> &environment) override
        {
            QByteArray output = m_git.runRawWithInput(args, repoPath, input, environment);
            m_after(args);
            return output;
        }
        QString gitPath() override { return m_git.gitPath(); }
        QString gitVersion() override { return m_git.gitVersion(); }
        void setGitPath(const std::optional<QString> &path) override { m_git.setGitPath(path); }

    private:
        SubprocessExecutor m_git{Preferences::shared()};
        std::function<void(const QStringList &)> m_after;
    };

    CreateBranchWithAStashMadeMeanwhile()
    {
        realGit = std::make_shared<NativeGitService>(
            std::make_shared<InterleavingExecutor>([this](const QStringList &args) {
                // The checkout test comes first, so other commands leave the flag alone. The
                // exchange then lets just the first checkout through, and later ones find the flag
                // already set.
                if (!args.contains(u"checkout"_s) || madeMeanwhile.exchange(true))
                    return;
                repo.write(u"elsewhere.txt"_s, "elsewhere\n");
                // The run's own changes are on the stash at this point and elsewhere.txt is
                // untracked, so without --include-untracked there would be nothing to save.
                repo.git({u"stash"_s, u"push"_s, u"--include-untracked"_s, u"-m"_s, u"made elsewhere"_s});
            }),
            Preferences::shared());
    }

    // Atomic so that testing and setting it is one step, even if git commands run on different
    // threads.
    std::atomic_bool madeMeanwhile = false;
};

TEST_F(CreateBranchWithAStashMadeMeanwhile, ReappliesItsOwnStashAndLeavesTheOther)
{
    repo.write(u"a.txt"_s, "changed\n");
    run(CommandRoute::toolbar, u"feature-x"_s, true, LocalChangesOption::stashAndReapply);
    // Proves that the other stash was really pushed in between. Without that, the checks below
    // would say nothing about telling the two apart.
    ASSERT_TRUE(madeMeanwhile);
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s}).trimmed(), u"feature-x"_s);
    EXPECT_EQ(repo.read(u"a.txt"_s), "changed\n") << "this run's changes came back";
    EXPECT_FALSE(QFile::exists(repo.path() + u"/elsewhere.txt"_s)) << "the other stash stays where it is";
    // The entry is marked with feature-x because it was pushed after the checkout.
    EXPECT_EQ(stashList().trimmed(), u"On feature-x: made elsewhere"_s) << "the other stash alone is left";
    EXPECT_EQ(toasts(), QStringList{u"Created and checked out 'feature-x'"_s});
}

TEST_F(CreateBranchRealGit, DiscardCountsUntrackedFilesAndKeepsThem)
{
    repo.write(u"a.txt"_s, "changed\n");
    repo.write(u"b.txt"_s, "changed\n");
    repo.write(u"new.txt"_s, "untracked\n");
    const PendingBranchCreation pending = ask(CommandRoute::menu, u"clean-start"_s, false);
    // Two edited files and one untracked file. The question counts all three, although the discard
    // will leave new.txt alone.
    EXPECT_EQ(pending.fileCount, 3);
    EXPECT_EQ(repo.read(u"a.txt"_s), "changed\n") << "asking changes nothing";

    confirm(CommandRoute::menu, pending);
    EXPECT_EQ(repo.read(u"a.txt"_s), "a\n");
    EXPECT_EQ(repo.read(u"b.txt"_s), "b\n");
    EXPECT_EQ(repo.read(u"new.txt"_s), "untracked\n");
    // The branch is looked up by name because this run was asked not to check it out.
    EXPECT_FALSE(repo.git({u"branch"_s, u"--list"_s, u"clean-start"_s}).trimmed().isEmpty());
    EXPECT_EQ(toasts(), QStringList{u"Created branch 'clean-start'"_s});
}

TEST_F(CreateBranchRealGit, AStartPointCreatesTheBranchThereAndChecksItOut)
{
    const QString base = repo.git({u"rev-parse"_s, u"HEAD"_s}).trimmed();
    repo.write(u"a.txt"_s, "second\n");
    repo.commitAll(u"second"_s);
    // b.txt is the same in both commits, so its edit can be stashed on the second one and
    // reapplied on the first without a conflict.
    repo.write(u"b.txt"_s, "changed\n");
    run(CommandRoute::menu, u"from-base"_s, true, LocalChangesOption::stashAndReapply, base);
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s}).trimmed(), u"from-base"_s);
    // The new branch stands at the start point, not at the second commit that was checked out when
    // the run began.
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"HEAD"_s}).trimmed(), base);
    EXPECT_EQ(repo.read(u"a.txt"_s), "a\n");
    EXPECT_EQ(repo.read(u"b.txt"_s), "changed\n") << "the changes came along";
    EXPECT_EQ(toasts(), QStringList{u"Created and checked out 'from-base'"_s});
}

// A branch creation that git would refuse for its name: the name made before the sheet opened
// or while the discard's question was open, by plain git.
struct TakenCase
{
    const char *name;
    CommandRoute route;
    LocalChangesOption option;
    // The branch that is in the way of "feat".
    QString taken;
    // True when the blocking branch appears between the question and its confirmation, false when
    // it exists before anything is asked.
    bool madeWhileAsked;
    QString toast;
};

void PrintTo(const TakenCase &row, std::ostream *os) { *os << row.name; }

class CreateBranchNameTaken : public CreateBranchRealGit, public testing::WithParamInterface<TakenCase>
{
protected:
    // Unlike ask(), this accepts a request that ends without a question, which is what a name
    // already taken should give.
    std::optional<PendingBranchCreation> request(CommandRoute route, const QString &name)
    {
        std::optional<PendingBranchCreation> pending;
        runToEnd([&]() -> QCoro::Task<> {
            QCoro::Task<std::optional<PendingBranchCreation>> task =
                realFlows->requestCreateBranch(route, name, true, LocalChangesOption::discard);
            pending = co_await std::move(task);
        });
        return pending;
    }
};

TEST_P(CreateBranchNameTaken, StashesAndDiscardsNothingAndSaysWhy)
{
    const TakenCase &c = GetParam();
    repo.write(u"a.txt"_s, "changed\n");
    repo.write(u"new.txt"_s, "untracked\n");
    // Taken before the run, so the check afterwards covers the edited and the untracked file
    // together.
    const QString changes = status();
    if (!c.madeWhileAsked)
        repo.branch(c.taken);
    if (c.option == LocalChangesOption::discard) {
        const std::optional<PendingBranchCreation> pending = request(c.route, u"feat"_s);
        // When the branch is made after the question, the name was still free at that time, so the
        // confirmed run has to check it again before it discards. When the branch was there first,
        // the user must not be asked at all.
        if (c.madeWhileAsked) {
            ASSERT_TRUE(pending.has_value());
            repo.branch(c.taken);
            confirm(c.route, *pending);
        } else {
            EXPECT_FALSE(pending.has_value()) << "the changes were asked about for a name git refuses";
        }
    } else {
        run(c.route, u"feat"_s, true, c.option);
    }
    EXPECT_EQ(status(), changes);
    EXPECT_EQ(repo.read(u"a.txt"_s), "changed\n");
    EXPECT_TRUE(stashList().trimmed().isEmpty()) << stashList().toStdString();
    EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}).trimmed(), u"main"_s);
    // The refs come sorted by name, and both "feat" and "feat/x" sort before "main". Comparing the
    // whole list also shows that no other branch was made.
    EXPECT_EQ(repo.git({u"for-each-ref"_s, u"--format=%(refname:short)"_s, u"refs/heads"_s}),
              c.taken + u"\nmain\n"_s);
    EXPECT_EQ(toasts(), QStringList{c.toast});
}

// For the cases where "feat" itself is taken. The folder case spells out its own text because it
// names "feat/x".
const QString discardRefused =
    u"Nothing was discarded and branch 'feat' was not created: a branch named 'feat' already exists"_s;
const QString stashRefused =
    u"Nothing was stashed and branch 'feat' was not created: a branch named 'feat' already exists"_s;

// In the folder case the names differ but still collide: a branch "feat/x" needs "feat" as a
// folder under refs/heads, so git cannot also have a branch "feat" there.
INSTANTIATE_TEST_SUITE_P(
    Names, CreateBranchNameTaken,
    testing::Values(
        TakenCase{"DiscardMadeWhileAskedMenu", CommandRoute::menu, LocalChangesOption::discard, u"feat"_s, true,
                  discardRefused},
        TakenCase{"DiscardMadeWhileAskedToolbar", CommandRoute::toolbar, LocalChangesOption::discard, u"feat"_s, true,
                  discardRefused},
        TakenCase{"DiscardAFolderMadeWhileAsked", CommandRoute::toolbar, LocalChangesOption::discard, u"feat/x"_s,
                  true,
                  u"Nothing was discarded and branch 'feat' was not created: a branch named 'feat/x' already exists"_s},
        TakenCase{"DiscardTakenBeforeTheSheet", CommandRoute::toolbar, LocalChangesOption::discard, u"feat"_s, false,
                  discardRefused},
        TakenCase{"StashTakenBeforeMenu", CommandRoute::menu, LocalChangesOption::stashAndReapply, u"feat"_s, false,
                  stashRefused},
        TakenCase{"StashTakenBeforeToolbar", CommandRoute::toolbar, LocalChangesOption::stashAndReapply, u"feat"_s,
                  false, stashRefused}),
    [](const testing::TestParamInfo<TakenCase> &info) { return std::string(info.param.name); });

// A Discard and Create Branch confirmed after more files changed than its question counted.
struct GrownCase
{
    const char *name;
    CommandRoute route;
    // Made while the question is open, as in a terminal.
    std::function<void(const TempRepo &)> change;
    // The porcelain status expected after the refused discard, which is the state the change left
    // behind.
    QString status;
};

void PrintTo(const GrownCase &row, std::ostream *os) { *os << row.name; }

class CreateBranchDiscardAfterAChange : public CreateBranchRealGit, public testing::WithParamInterface<GrownCase>
{
};

TEST_P(CreateBranchDiscardAfterAChange, DiscardsNothingCreatesNoBranchAndSaysSo)
{
    const GrownCase &c = GetParam();
    repo.write(u"a.txt"_s, "changed\n");
    const PendingBranchCreation pending = ask(c.route, u"feat"_s, true);
    // Only a.txt has changed when the question is asked, so the user agreed to lose the edits of
    // that one file.
    ASSERT_EQ(pending.fileCount, 1);
    c.change(repo);

    confirm(c.route, pending);
    EXPECT_EQ(status(), c.status);
    // The file is staged but in no commit, so a hard reset would have removed it with nothing to
    // restore it from.
    EXPECT_EQ(repo.read(u"n.txt"_s), "in no commit\n");
    EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}).trimmed(), u"main"_s);
    EXPECT_TRUE(repo.git({u"branch"_s, u"--list"_s, u"feat"_s}).trimmed().isEmpty());
    // The same sentence is given when the number of files is equal but one of them was not
    // counted.
    EXPECT_EQ(toasts(), QStringList{u"Nothing was discarded and branch 'feat' was not created: more files have "
                                    u"uncommitted changes than when you were asked. Create the branch again to be "
                                    u"asked about them."_s});
}

// With a.txt still edited this makes three changed files, two of which the question did not
// mention.
void editBAndStageANewFile(const TempRepo &repo)
{
    repo.write(u"b.txt"_s, "edited\n");
    repo.write(u"n.txt"_s, "in no commit\n");
    repo.git({u"add"_s, u"n.txt"_s});
}

// As many changes as were counted, but one of them was never counted.
void restoreAAndStageANewFile(const TempRepo &repo)
{
    // Takes back the counted change to a.txt. With the new file staged there is again one change,
    // so comparing numbers alone, 1 with 1, would let the discard run.
    repo.git({u"checkout"_s, u"--"_s, u"a.txt"_s});
    repo.write(u"n.txt"_s, "in no commit\n");
    repo.git({u"add"_s, u"n.txt"_s});
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CreateBranchDiscardAfterAChange,
    testing::Values(GrownCase{"GrownMenu", CommandRoute::menu, editBAndStageANewFile,
                              u" M a.txt\n M b.txt\nA  n.txt\n"_s},
                    GrownCase{"GrownToolbar", CommandRoute::toolbar, editBAndStageANewFile,
                              u" M a.txt\n M b.txt\nA  n.txt\n"_s},
                    GrownCase{"SameCountAnotherFile", CommandRoute::toolbar, restoreAAndStageANewFile,
                              u"A  n.txt\n"_s}),
    [](const testing::TestParamInfo<GrownCase> &info) { return std::string(info.param.name); });

// Changes that were counted may change again: the discard still runs on what git has.
TEST_F(CreateBranchRealGit, ADiscardOfTheCountedFilesEditedAgainRuns)
{
    repo.write(u"a.txt"_s, "changed\n");
    const PendingBranchCreation pending = ask(CommandRoute::toolbar, u"feat"_s, true);
    // The path is the one the user was asked about, so the answer still covers it although the
    // text is newer.
    repo.write(u"a.txt"_s, "changed again\n");
    confirm(CommandRoute::toolbar, pending);
    // The second edit is gone as well, so the discard worked on the file as it was at the
    // confirmation.
    EXPECT_EQ(status(), u""_s);
    EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}).trimmed(), u"feat"_s);
    EXPECT_EQ(toasts(), QStringList{u"Created and checked out 'feat'"_s});
}

} // namespace
