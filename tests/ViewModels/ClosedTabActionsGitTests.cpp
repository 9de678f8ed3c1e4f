/*
 * Presses view-model actions in a repository tab, closes the tab while they are still waiting, and
 * compares what real git reports afterwards. The fixture builds a temporary repository with one
 * commit and opens it in an AppViewModel; one test queues a whole chain of actions, the table
 * below checks them one at a time. In the table test the repository's RepoActionQueue is held, so
 * the press, the closing and the release come in a fixed order. A repository has to be prepared
 * and changedFiles set before open(), because open() waits for exactly that many rows.
 */
#include "Models/BranchEntry.h"
#include "Models/StashEntry.h"
#include "Models/TagEntry.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/GraphCommitActions.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceTabState.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/SlowGit.h"
#include "support/TempRepo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Actions pressed in a tab that is closed before their turn comes: each is carried out as if the
// tab were still open, so an action pressed after it never runs on what it should have changed.

namespace {

class ClosedTab : public testing::Test
{
public:
    // The accessors up to stashHash() are public because the table's press functions get a plain
    // ClosedTab reference and cannot reach protected members.
    const QString &base() const { return baseHash; }
    QString tipOf(const QString &ref) const { return repo.git({u"rev-parse"_s, ref}).trimmed(); }
    QString stashHash() const { return tipOf(u"stash@{0}"_s); }

protected:
    ClosedTab()
    {
        // The service is built on this same executor, so the git commands it runs through it go to
        // SlowGit's program. This has to be set before open() starts loading the panes.
        executor->setGitPath(slowGit.path());
        repo.write(u"a.txt"_s, "a\n");
        repo.write(u"b.txt"_s, "b\n");
        repo.write(u"c.txt"_s, "c\n");
        // All three files are tracked from the start, so a later write shows up as a modification.
        // Untracked files would be left out by a plain git stash.
        baseHash = repo.commitAll(u"base"_s);
    }
    ~ClosedTab() override
    {
        // Git work still under way may come back to the models, so it is waited for while they
        // exist. The flows were built on *app and therefore go before it.
        settleGitWork();
        flows.reset();
        app.reset();
        ManualScheduler::settle();
    }

    // The repository in a tab of the window, its panes loaded.
    void open()
    {
        // The flows keep working on this model, so it is created first and both share the manual
        // scheduler.
        app = std::make_unique<AppViewModel>(service, preferences, scheduler);
        flows = std::make_unique<RepoCommandFlows>(*app, scheduler, preferences);
        ManualScheduler::settle();
        app->switchRepository(repo.entry());
        // A background fetch would add git work that no test asked for.
        app->stopAutoFetch();
        tab = app->activeTab();
        ASSERT_NE(tab, nullptr);
        // The panes load on their own, so each needs its own sign of being ready. Staged and
        // unstaged rows are added up: the Commit row below stages its only file and still counts 0
        // + 1 = 1.
        ASSERT_TRUE(serveEventsUntil([this] {
            return tab->sidebarViewModel()->repo() && !tab->sidebarViewModel()->localBranches().isEmpty()
                && tab->repoGraphPaneViewModel()->repo() && !tab->repoGraphPaneViewModel()->commits().isEmpty()
                && tab->changesPaneViewModel()->unstagedFiles().size() + tab->changesPaneViewModel()->stagedFiles().size()
                       == changedFiles;
        }));
    }

    // Closes the tab as its close button does, and lets the window delete it.
    void closeTab()
    {
        // The QPointer turns null when the tab object is destroyed, which is how the last line can
        // tell deletion from mere removal. The plain member would dangle, so it is cleared.
        const QPointer<WorkspaceTabState> closing(tab);
        app->closeTab(closing->id());
        tab = nullptr;
        // Qt delivers deferred deletes only from an event loop at the right level; sending them
        // here destroys the tab before the test goes on. The null receiver means the events of
        // every object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(closing.isNull());
    }

    // Looks only among the unstaged files. A missing path marks the test as failed but still
    // returns an empty FileChange, since a fatal assertion cannot be used in a function that
    // returns a value.
    FileChange row(const QString &path) const
    {
        for (const FileChange &file : tab->changesPaneViewModel()->unstagedFiles())
            if (file.path == path)
                return file;
        ADD_FAILURE() << "no row for " << path.toStdString();
        return {};
    }

    // Runs the command as a detached coroutine and reports its end through done. The function
    // object is taken by value so that it lives in the coroutine frame across suspensions; done is
    // a reference and has to outlive the command.
    static QCoro::Task<> start(std::function<QCoro::Task<>()> command, bool &done)
    {
        QCoro::Task<> task = command();
        co_await std::move(task);
        done = true;
    }

    QString git(const QStringList &args) const { return repo.git(args); }

    SlowGit slowGit;
    std::shared_ptr<SubprocessExecutor> executor = std::make_shared<SubprocessExecutor>(Preferences::shared());
    // Initialized from executor, so it has to stay declared after it.
    std::shared_ptr<NativeGitService> service = std::make_shared<NativeGitService>(executor, Preferences::shared());
    TempRepo repo;
    QString baseHash;
    // Number of staged plus unstaged rows open() waits for; zero stands for a clean working tree.
    qsizetype changedFiles = 0;
    ManualScheduler scheduler;
    QTemporaryDir preferencesFolder;
    // Settings for the model and the flows live in a temporary folder, which has to be declared
    // first because the path is taken from it. The executor and the service use
    // Preferences::shared() instead.
    Preferences preferences{preferencesFolder.filePath(u"prefs.ini"_s)};
    std::unique_ptr<AppViewModel> app;
    std::unique_ptr<RepoCommandFlows> flows;
    // Not owned: set by open() and null again after closeTab(), so anything needed from the tab is
    // read before closing.
    WorkspaceTabState *tab = nullptr;
};

} // namespace

// Stage, Stage, Commit and the toolbar's Stash, and the tab closed at once: git makes the commit
// of the two staged files, and the stash takes only what is left.
TEST_F(ClosedTab, StageStageCommitStashThenCloseCommitTheTwoAndStashTheRest)
{
    repo.write(u"a.txt"_s, "a2\n");
    repo.write(u"b.txt"_s, "b2\n");
    repo.write(u"c.txt"_s, "c2\n");
    // Three tracked files were modified and none staged, so the pane has to list three rows before
    // row() can find them.
    changedFiles = 3;
    open();
    ChangesPaneViewModel &changes = *tab->changesPaneViewModel();
    changes.stageFile(row(u"a.txt"_s));
    changes.stageFile(row(u"b.txt"_s));
    changes.setCommitSubject(u"both"_s);
    // The commit is pressed without waiting for either stage to finish. Its content is right only
    // if both stages run before it and the stash after it.
    changes.commit();
    bool stashed = false;
    // The lambda calls a flow that belongs to the window rather than the tab, so it can be resumed
    // once the tab is gone.
    start([this] { return flows->stash(CommandRoute::toolbar, u"rest"_s); }, stashed);
    closeTab();

    ASSERT_TRUE(serveEventsUntil([&] {
        // The manual clock stands still unless it is moved, so each poll advances it to let the
        // toolbar route's timed waits run out.
        scheduler.advance(100);
        return stashed;
    }));
    settleGitWork();
    EXPECT_EQ(git({u"log"_s, u"--format=%s"_s}), u"both\nbase\n"_s);
    // Exactly two M lines show that c.txt stayed out of the commit.
    EXPECT_EQ(git({u"log"_s, u"-1"_s, u"--name-status"_s, u"--format=%s"_s}), u"both\n\nM\ta.txt\nM\tb.txt\n"_s);
    // Each stash prints one line, so counting line feeds counts stashes.
    EXPECT_EQ(git({u"stash"_s, u"list"_s, u"--format=%gs"_s}).count(u'\n'), 1);
    // A stash is a merge commit whose parents include HEAD and the index, and git show lists for a
    // merge the files that differ from every parent. c.txt was changed only in the working tree,
    // so it is listed.
    EXPECT_EQ(git({u"show"_s, u"--name-only"_s, u"--format="_s, u"stash@{0}"_s}), u"c.txt\n"_s);
    // Empty output means nothing was left behind, neither staged nor unstaged.
    EXPECT_EQ(git({u"status"_s, u"--porcelain"_s}), u""_s);
}

namespace {

// One row of the table: a repository state, a press, and the git command whose output proves the
// effect. Rows are filled by position, so the order of the fields matters.
struct CarriedCase
{
    // Also used as the test's name suffix, so it has to be unique and made of letters, digits or
    // underscores.
    const char *name;
    // Puts the repository in the state the action needs, before the tab opens.
    std::function<void(TempRepo &)> prepare;
    // The files the changes pane shows once prepared.
    qsizetype changedFiles;
    // Presses the action in the open tab; it waits for its turn.
    std::function<void(ClosedTab &, WorkspaceTabState &, ToastManager &)> press;
    // What git shows once it has run.
    QStringList observed;
    // Compared as exact text, including the line feed git prints after the last line.
    QString expected;
};

// GoogleTest finds this overload by argument type and prints the row's name in messages instead of
// the raw bytes of the struct.
void PrintTo(const CarriedCase &row, std::ostream *os) { *os << row.name; }

class ClosedTabActions : public ClosedTab, public testing::WithParamInterface<CarriedCase>
{
};

// Puts one commit on a new branch that starts at the current HEAD, then goes back. The file's
// content is the subject plus a line feed, and the starting branch does not move.
void commitOn(TempRepo &repo, const QString &branch, const QString &file, const QString &subject)
{
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, branch});
    repo.write(file, subject.toUtf8() + '\n');
    repo.commitAll(subject);
    // The dash is git's name for the previously checked out branch, so the default branch's name
    // need not be known.
    repo.git({u"checkout"_s, u"-q"_s, u"-"_s});
}

// Fills in just the short name and the full ref, "old" giving refs/heads/old; the other fields
// keep their defaults.
BranchEntry local(const QString &name)
{
    BranchEntry branch;
    branch.name = name;
    branch.fullRefName = u"refs/heads/"_s + name;
    return branch;
}

TagEntry tagNamed(const QString &name)
{
    TagEntry tag;
    tag.name = name;
    return tag;
}

// The sidebar's and the graph's actions, started as their menus start them: nobody awaits them.
void sidebar(WorkspaceTabState &tab, ToastManager &toasts,
             const std::function<QCoro::Task<>(SidebarViewModel &, ToastManager *)> &action)
{
    // A QCoro task starts as soon as it is called, and dropping the returned Task detaches the
    // coroutine without cancelling it. It gets as far as waiting for its turn before this returns.
    action(*tab.sidebarViewModel(), &toasts);
}

void graph(WorkspaceTabState &tab, ToastManager &toasts,
           const std::function<QCoro::Task<>(GraphCommitActions &, ToastManager &)> &action)
{
    action(*tab.repoGraphPaneViewModel()->actions(), toasts);
}

// Needs a loaded graph, because first() requires a non-empty list; open() has waited for that. In
// GraphRevert the first row is the "tip" commit.
QString headHash(WorkspaceTabState &tab) { return tab.repoGraphPaneViewModel()->commits().first().hash; }

} // namespace

TEST_P(ClosedTabActions, RunWhenTheTabClosedBeforeTheirTurn)
{
    const CarriedCase &c = GetParam();
    c.prepare(repo);
    changedFiles = c.changedFiles;
    open();
    const QStringList before = slowGit.commands();
    // An action asked for before still runs: the pressed one waits for its turn.
    const std::shared_ptr<RepoActionQueue> actions = RepoActionQueue::of(tab->repo().path);
    // Takes the queue's turn and keeps it. The test holds the queue through a shared pointer, so
    // it can still ask about it after the tab is deleted.
    RepoActionQueue::Turn earlier = QCoro::waitFor(actions->turn());
    c.press(*this, *tab, app->toastManager());
    // Closing has to come before the release. The other way round the action could run while the
    // tab is still open, and the row would prove nothing.
    closeTab();
    earlier.release();
    // An idle queue means the pressed action has given its turn back. The git work that may follow
    // it is settled separately, before the output is read.
    ASSERT_TRUE(serveEventsUntil([&] { return !actions->isBusy(); }));
    settleGitWork();
    EXPECT_EQ(git(c.observed), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClosedTabActions,
    testing::Values(
        CarriedCase{"Commit",
                    [](TempRepo &r) {
                        r.write(u"a.txt"_s, "a2\n");
                        // Staged here, so the row tests the commit alone, without a stage action
                        // ahead of it.
                        r.git({u"add"_s, u"a.txt"_s});
                    },
                    1,
                    [](ClosedTab &, WorkspaceTabState &tab, ToastManager &) {
                        tab.changesPaneViewModel()->setCommitSubject(u"carried"_s);
                        tab.changesPaneViewModel()->commit();
                    },
                    {u"log"_s, u"--name-status"_s, u"--format=%s"_s, u"-1"_s}, u"carried\n\nM\ta.txt\n"_s},
        CarriedCase{"SidebarCheckout", [](TempRepo &r) { r.branch(u"other"_s); }, 0,
                    [](ClosedTab &, WorkspaceTabState &tab, ToastManager &toasts) {
                        // The branch was made without being checked out, so "other" can become
                        // current only through this action.
                        sidebar(tab, toasts, [](SidebarViewModel &m, ToastManager *t) {
                            return m.checkoutBranch(u"other"_s, t);
                        });
                    },
                    {u"branch"_s, u"--show-current"_s}, u"other\n"_s},
        CarriedCase{"SidebarCheckoutTag", [](TempRepo &r) { r.git({u"tag"_s, u"v0"_s}); }, 0,
                    [](ClosedTab &, WorkspaceTabState &tab, ToastManager &toasts) {
                        // Checking out a tag detaches HEAD, and git branch --show-current then
                        // prints nothing.
                        sidebar(tab, toasts, [](SidebarViewModel &m, ToastManager *t) {
                            return m.checkoutTag(tagNamed(u"v0"_s), t);
                        });
                    },
                    {u"branch"_s, u"--show-current"_s}, u""_s},
        CarriedCase{"SidebarMerge", [](TempRepo &r) { commitOn(r, u"topic"_s, u"t.txt"_s, u"topic work"_s); }, 0,
                    [](ClosedTab &, WorkspaceTabState &tab, ToastManager &toasts) {
                        // The current branch has not moved since topic left it, so the merge is a
                        // fast-forward and the log shows no merge commit.
                        sidebar(tab, toasts,
                                [](SidebarViewModel &m, ToastManager *t) { return m.merge(u"topic"_s, t); });
                    },
                    {u"log"_s, u"--format=%s"_s}, u"topic work\nbase\n"_s},
        CarriedCase{"SidebarRebase",
                    [](TempRepo &r) {
                        // Both sides get a commit, so the histories diverge. Rebasing replays
                        // "main work" on top of "topic work", which gives the expected order,
                        // newest first.
                        commitOn(r, u"topic"_s, u"t.txt"_s, u"topic work"_s);
                        r.write(u"m.txt"_s, "m\n");
                        r.commitAll(u"main work"_s);
                    },
                    0,
                    [](ClosedTab &, WorkspaceTabState &tab, ToastManager &toasts) {
                        sidebar(tab, toasts,
                                [](SidebarViewModel &m, ToastManager *t) { return m.rebase(u"topic"_s, t); });
                    },
                    {u"log"_s, u"--format=%s"_s}, u"main work\ntopic work\nbase\n"_s},
        CarriedCase{"SidebarCreateBranch", [](TempRepo &) {}, 0,
                    [](ClosedTab &, WorkspaceTabState &tab, ToastManager &toasts) {
                        sidebar(tab, toasts,
                                [](SidebarViewModel &m, ToastManager *t) { return m.createBranch(u"made"_s, t); });
                    },
                    {u"branch"_s, u"--list"_s, u"made"_s, u"--format=%(refname:short)"_s}, u"made\n"_s},
        CarriedCase{"SidebarDeleteBranch", [](TempRepo &r) { r.branch(u"old"_s); }, 0,
                    [](ClosedTab &, WorkspaceTabState &tab, ToastManager &toasts) {
                        // The branch points at the same commit as HEAD, so it counts as merged and
                        // git has no unmerged work to refuse over.
                        sidebar(tab, toasts, [](SidebarViewModel &m, ToastManager *t) {
                            return m.deleteBranch(local(u"old"_s), t);
                        });
                    },
                    {u"branch"_s, u"--list"_s, u"old"_s}, u""_s},
        CarriedCase{"SidebarCreateTag", [](TempRepo &) {}, 0,
                    [](ClosedTab &, WorkspaceTabState &tab, ToastManager &toasts) {
                        sidebar(tab, toasts, [](SidebarViewModel &m, ToastManager *t) {
                            return m.createTag(u"v1"_s, std::nullopt, std::nullopt, t);
                        });
                    },
                    {u"tag"_s, u"--list"_s}, u"v1\n"_s},
        CarriedCase{"SidebarApplyStash",
                    [](TempRepo &r) {
                        r.write(u"a.txt"_s, "kept\n");
                        // Stashing puts a.txt back to its committed text, which is why this row
                        // expects zero changed files on opening.
                        r.git({u"stash"_s, u"-q"_s});
                    },
                    0,
                    [](ClosedTab &t, WorkspaceTabState &tab, ToastManager &toasts) {
                        StashEntry stash;
                        // The hash is looked up at the press, while the stash is the only one.
                        // Once applied, a.txt shows as " M": the blank first column means the
                        // change is not staged.
                        stash.hash = t.stashHash();
                        sidebar(tab, toasts, [stash](SidebarViewModel &m, ToastManager *toastManager) {
                            return m.applyStash(stash, toastManager);
                        });
                    },
                    {u"status"_s, u"--porcelain"_s}, u" M a.txt\n"_s},
        CarriedCase{"GraphReset",
                    [](TempRepo &r) {
                        // Gives the hard reset a commit to drop: the log goes from tip and base to
                        // base alone.
                        r.write(u"a.txt"_s, "tip\n");
                        r.commitAll(u"tip"_s);
                    },
                    0,
                    [](ClosedTab &t, WorkspaceTabState &tab, ToastManager &toasts) {
                        graph(tab, toasts, [base = t.base()](GraphCommitActions &a, ToastManager &toastManager) {
                            return a.reset(base, ResetMode::hard, toastManager);
                        });
                    },
                    {u"log"_s, u"--format=%s"_s}, u"base\n"_s},
        CarriedCase{"GraphCherryPick", [](TempRepo &r) { commitOn(r, u"topic"_s, u"t.txt"_s, u"topic work"_s); }, 0,
                    [](ClosedTab &t, WorkspaceTabState &tab, ToastManager &toasts) {
                        // The hash is captured by value at the press, so the action does not
                        // depend on the tab for it later.
                        graph(tab, toasts, [hash = t.tipOf(u"topic"_s)](GraphCommitActions &a, ToastManager &m) {
                            return a.cherryPick(hash, m);
                        });
                    },
                    {u"log"_s, u"--format=%s"_s}, u"topic work\nbase\n"_s},
        CarriedCase{"GraphRevert",
                    [](TempRepo &r) {
                        r.write(u"a.txt"_s, "tip\n");
                        r.commitAll(u"tip"_s);
                    },
                    0,
                    [](ClosedTab &, WorkspaceTabState &tab, ToastManager &toasts) {
                        // Reverting adds a commit and keeps the old one. Git builds its subject by
                        // quoting the reverted one, hence three log lines.
                        graph(tab, toasts, [hash = headHash(tab)](GraphCommitActions &a, ToastManager &m) {
                            return a.revert(hash, m);
                        });
                    },
                    {u"log"_s, u"--format=%s"_s}, u"Revert \"tip\"\ntip\nbase\n"_s},
        CarriedCase{"GraphCreateBranch", [](TempRepo &) {}, 0,
                    [](ClosedTab &, WorkspaceTabState &tab, ToastManager &toasts) {
                        // The hash is read from the graph while the tab still exists, and only the
                        // copy goes into the action.
                        graph(tab, toasts, [hash = headHash(tab)](GraphCommitActions &a, ToastManager &m) {
                            return a.createBranch(u"at-commit"_s, hash, m);
                        });
                    },
                    {u"branch"_s, u"--list"_s, u"at-commit"_s, u"--format=%(refname:short)"_s}, u"at-commit\n"_s},
        CarriedCase{"GraphCreateTag", [](TempRepo &) {}, 0,
                    [](ClosedTab &, WorkspaceTabState &tab, ToastManager &toasts) {
                        graph(tab, toasts, [hash = headHash(tab)](GraphCommitActions &a, ToastManager &m) {
                            return a.createTag(u"graph-tag"_s, hash, std::nullopt, m);
                        });
                    },
                    {u"tag"_s, u"--list"_s}, u"graph-tag\n"_s}),
    [](const testing::TestParamInfo<CarriedCase> &info) { return std::string(info.param.name); });
