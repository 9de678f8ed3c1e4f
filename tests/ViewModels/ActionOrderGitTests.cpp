/*
 * Presses pairs of actions on temporary repositories and compares the outcome with what git's
 * commands leave in that order. ActionOrder prepares the repository and a ChangesPaneViewModel
 * whose git runs through SlowGit; a typical test calls open(), presses its actions without waiting
 * in between, then calls finish() and reads status, log and recorded toasts.
 * ActionOrderAcrossModels adds the app and the toolbar's commands, and ActionsUnderTwoSpellings
 * puts two panes on one folder. Changes made to the repository directly need open() or another
 * refresh before the lists show them.
 */
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/DiffPaneModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceTabState.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "support/EventLoop.h"
#include "support/FakeWorkspaceTab.h"
#include "support/ManualScheduler.h"
#include "support/SlowGit.h"
#include "support/TempRepo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Two actions pressed one right after the other, on a git slow enough that the first is still
// running when the second is pressed: the repository ends as git's two commands run in that
// order leave it, and the toasts say what happened.

namespace {

// Starts with two commits, base with a.txt and b.txt and tip with c.txt, then edits a.txt and
// b.txt and adds an untracked newA.txt. The expected strings of the tests below build on this
// state.
class ActionOrder : public testing::Test
{
public:
    ActionOrder()
    {
        // Has to precede the model's first command, so that all of its git is slowed and recorded.
        executor->setGitPath(slowGit.path());
        repo.write(u"a.txt"_s, "a\n");
        repo.write(u"b.txt"_s, "b\n");
        repo.commitAll(u"base"_s);
        repo.write(u"c.txt"_s, "c\n");
        repo.commitAll(u"tip"_s);
        repo.write(u"a.txt"_s, "a2\n");
        repo.write(u"b.txt"_s, "b2\n");
        repo.write(u"newA.txt"_s, "new\n");
        QObject::connect(&toasts, &ToastManager::toastsChanged, [this] {
            const qsizetype count = toasts.toasts().size();
            // A message is recorded when the list grows. Following the count down as well matters:
            // with counts 1, 0, 1 both toasts are recorded, which comparing with the highest count
            // so far would not do.
            if (count > shownToasts)
                shown.append(toasts.toasts().last().message);
            shownToasts = count;
        });
    }
    // Runs before the members are destroyed, so git work still in flight finishes while the model
    // and the service exist.
    ~ActionOrder() override { settleGitWork(); }

    void open()
    {
        // Not done in the constructor, so a test can arrange the repository first. row(),
        // commitWith() and finish() use the model and need this call before them.
        model = std::make_unique<ChangesPaneViewModel>(service, repo.entry());
        model->setToastManager(&toasts);
        QCoro::waitFor(model->refreshStatus());
    }

    // The row of the path in the unstaged or the staged list, as shown now.
    FileChange row(const QString &path, bool staged = false) const
    {
        for (const FileChange &file : staged ? model->stagedFiles() : model->unstagedFiles())
            if (file.path == path)
                return file;
        ADD_FAILURE() << "no row for " << path.toStdString();
        return {};
    }

    void commitWith(const QString &subject)
    {
        model->setCommitSubject(subject);
        model->commit();
    }

    // Lets every action run to its end, its refresh included.
    void finish()
    {
        // Git work is settled before and after waiting for the flags, since an action that ends
        // may start a refresh of its own. The last refresh makes the lists match the repository
        // whatever came before.
        settleGitWork();
        ASSERT_TRUE(serveEventsUntil([this] { return !model->isCommitting() && !model->isDiscardingAll(); }));
        settleGitWork();
        QCoro::waitFor(model->refreshStatus());
    }

    // -uall names each untracked file instead of its folder. The first column is the index and the
    // second the working tree: M followed by a space is staged, a space followed by M is not.
    QString status() const { return repo.git({u"status"_s, u"--porcelain"_s, u"-uall"_s}); }
    // Gives the subject, a blank line, then one status letter and path per file of the last
    // commit, as in tipCommit.
    QString lastCommit() const { return repo.git({u"log"_s, u"-1"_s, u"--name-status"_s, u"--format=%s"_s}); }
    QString subjects() const { return repo.git({u"log"_s, u"--format=%s"_s}); }

    SlowGit slowGit;
    std::shared_ptr<SubprocessExecutor> executor = std::make_shared<SubprocessExecutor>(Preferences::shared());
    std::shared_ptr<NativeGitService> service = std::make_shared<NativeGitService>(executor, Preferences::shared());
    TempRepo repo;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    QStringList shown;
    qsizetype shownToasts = 0;
    // Declared last, so it is destroyed first, while the service and the toast manager it was
    // given still exist.
    std::unique_ptr<ChangesPaneViewModel> model;
};

struct OrderCase
{
    const char *name;
    // Presses the two actions, the second while the first's git still runs.
    std::function<void(ActionOrder &)> press;
    // What git's two commands in order leave.
    QString status;
    QString subjects;
    QString lastCommit;
    // Every toast, in order.
    QStringList toasts;
};

void PrintTo(const OrderCase &row, std::ostream *os) { *os << row.name; }

class ActionsInOrder : public ActionOrder, public testing::WithParamInterface<OrderCase>
{
};

// What remains when no new commit is made: the two commits, and tip adding c.txt.
const QString untouchedHistory = u"tip\nbase\n"_s;
const QString tipCommit = u"tip\n\nA\tc.txt\n"_s;

} // namespace

TEST_P(ActionsInOrder, LeaveWhatGitLeavesForTheTwoInOrder)
{
    const OrderCase &c = GetParam();
    open();
    c.press(*this);
    finish();
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(subjects(), c.subjects);
    EXPECT_EQ(lastCommit(), c.lastCommit);
    EXPECT_EQ(shown, c.toasts);
    // Whatever was pressed, the lists end as git has them.
    EXPECT_EQ(model->stagedFiles().isEmpty() && model->unstagedFiles().isEmpty(), c.status.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ActionsInOrder,
    testing::Values(
        OrderCase{"StageAllThenCommit",
                  [](ActionOrder &t) {
                      // stageAll returns with its git still running, so commit is pressed while
                      // the index may still be empty; it must not judge by that early index.
                      t.model->stageAll();
                      t.commitWith(u"all"_s);
                  },
                  u""_s, u"all\ntip\nbase\n"_s, u"all\n\nM\ta.txt\nM\tb.txt\nA\tnewA.txt\n"_s,
                  {u"Committed successfully"_s}},
        OrderCase{"StageOneFileThenCommit",
                  [](ActionOrder &t) {
                      t.model->stageFile(t.row(u"a.txt"_s));
                      t.commitWith(u"one"_s);
                  },
                  u" M b.txt\n?? newA.txt\n"_s, u"one\ntip\nbase\n"_s, u"one\n\nM\ta.txt\n"_s,
                  {u"Committed successfully"_s}},
        OrderCase{"StageSelectedThenCommit",
                  [](ActionOrder &t) {
                      t.model->stageSelected({t.row(u"a.txt"_s), t.row(u"newA.txt"_s)});
                      t.commitWith(u"two"_s);
                  },
                  u" M b.txt\n"_s, u"two\ntip\nbase\n"_s, u"two\n\nM\ta.txt\nA\tnewA.txt\n"_s,
                  {u"Committed successfully"_s}},
        OrderCase{"StageAllThenAmend",
                  [](ActionOrder &t) {
                      // Amending fills in the subject of the last commit. Waiting for it comes
                      // first, so that the stage and the commit remain the two back-to-back
                      // actions.
                      t.model->setAmend(true);
                      ASSERT_TRUE(serveEventsUntil([&] { return !t.model->commitSubject().isEmpty(); }));
                      t.model->stageAll();
                      t.model->commit();
                  },
                  u""_s, untouchedHistory, u"tip\n\nM\ta.txt\nM\tb.txt\nA\tc.txt\nA\tnewA.txt\n"_s,
                  {u"Committed successfully"_s}},
        OrderCase{"UnstageAllThenCommit",
                  [](ActionOrder &t) {
                      // Staged outside the model, so a refresh is needed before it has anything to
                      // unstage. The commit then has to decide on the emptied index, not on the
                      // files listed when it was pressed.
                      t.repo.git({u"add"_s, u"-A"_s});
                      QCoro::waitFor(t.model->refreshStatus());
                      t.model->unstageAll();
                      t.commitWith(u"none"_s);
                  },
                  u" M a.txt\n M b.txt\n?? newA.txt\n"_s, untouchedHistory, tipCommit,
                  {u"No staged files to commit"_s}},
        OrderCase{"StageAllThenDiscardAll",
                  [](ActionOrder &t) {
                      t.model->stageAll();
                      t.model->discardAll();
                  },
                  u""_s, untouchedHistory, tipCommit, {}},
        OrderCase{"StageAFileThenDiscardIt",
                  [](ActionOrder &t) {
                      // The row is taken before the stage and goes stale: by the time the discard
                      // runs, a.txt has no unstaged changes, so the discard is refused and the
                      // staged edit survives.
                      const FileChange shownRow = t.row(u"a.txt"_s);
                      t.model->stageFile(shownRow);
                      t.model->discardFile(shownRow);
                  },
                  u"M  a.txt\n M b.txt\n?? newA.txt\n"_s, untouchedHistory, tipCommit,
                  {u"Nothing was discarded: “a.txt” has no unstaged changes"_s}},
        // The discard's question was about the file's changes: once the unstage leaves the file
        // in no commit and no index, nothing could bring it back.
        OrderCase{"UnstageANewFileThenDiscardItsChanges",
                  [](ActionOrder &t) {
                      t.repo.git({u"add"_s, u"newA.txt"_s});
                      // The edit after git add puts newA.txt in both lists: "new" in the index,
                      // "edited" on disk. The discard is given the unstaged row, the unstage the
                      // staged one.
                      t.repo.write(u"newA.txt"_s, "edited\n");
                      QCoro::waitFor(t.model->refreshStatus());
                      const FileChange changedRow = t.row(u"newA.txt"_s);
                      t.model->unstageFile(t.row(u"newA.txt"_s, true));
                      t.model->discardFile(changedRow);
                  },
                  u" M a.txt\n M b.txt\n?? newA.txt\n"_s, untouchedHistory, tipCommit,
                  {u"Nothing was discarded: “newA.txt” is not tracked"_s}},
        OrderCase{"StageANewFileThenDeleteIt",
                  [](ActionOrder &t) {
                      const FileChange shownRow = t.row(u"newA.txt"_s);
                      // The delete touches the disk and not the index, which gives AD: added in
                      // the index, deleted in the working tree.
                      t.model->stageFile(shownRow);
                      t.model->deleteFile(shownRow);
                  },
                  u" M a.txt\n M b.txt\nAD newA.txt\n"_s, untouchedHistory, tipCommit, {}}),
    [](const testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

// What the slowed git ran shows the order: the commit's own git runs after the stage's.
TEST_F(ActionOrder, TheCommitsGitRunsAfterTheStagesGit)
{
    open();
    model->stageAll();
    commitWith(u"all"_s);
    finish();
    const QStringList commands = slowGit.commands();
    const qsizetype add = commands.indexOf(u"add"_s);
    const qsizetype commit = commands.indexOf(u"commit"_s);
    // indexOf gives -1 for a command that did not run. Without this check a commit at 0 would pass
    // as coming after an add that never ran.
    ASSERT_GE(add, 0) << commands.join(u' ').toStdString();
    EXPECT_GT(commit, add) << commands.join(u' ').toStdString();
}

// Commit and Push waits for the stage as Commit does, and the remote gets the commit.
TEST_F(ActionOrder, StageAllThenCommitAndPushPublishTheStagedFiles)
{
    QTemporaryDir remoteFolder;
    const QString upstream = remoteFolder.path();
    const QString branch = repo.publishTo(upstream);
    open();
    model->setCommitAndPush(true);
    model->stageAll();
    commitWith(u"pushed"_s);
    // Ends on the toast or as soon as the commit is over, so a failed commit is reported by the
    // checks below and not by a timeout.
    ASSERT_TRUE(serveEventsUntil([this] { return shown.contains(u"Committed and pushed"_s) || !model->isCommitting(); },
                                 std::chrono::seconds(30)));
    finish();
    EXPECT_EQ(status(), u""_s);
    EXPECT_EQ(lastCommit(), u"pushed\n\nM\ta.txt\nM\tb.txt\nA\tnewA.txt\n"_s);
    EXPECT_EQ(TempRepo::runGit({u"log"_s, u"--format=%s"_s, branch}, upstream).out, QByteArray("pushed\ntip\nbase\n"));
    EXPECT_EQ(shown, QStringList{u"Committed and pushed"_s});
}

// A hunk staged from the diff pane, then Commit at once: the commit holds that hunk alone.
TEST_F(ActionOrder, AHunksStageThenACommitCommitTheHunk)
{
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines.append(u"line %1"_s.arg(i));
    repo.write(u"long.txt"_s, (lines.join(u'\n') + u'\n').toUtf8());
    repo.git({u"add"_s, u"long.txt"_s});
    repo.git({u"commit"_s, u"-q"_s, u"-m"_s, u"long"_s});
    QStringList changed = lines;
    changed.first() = u"first changed"_s;
    changed.last() = u"last changed"_s;
    repo.write(u"long.txt"_s, (changed.join(u'\n') + u'\n').toUtf8());

    WorkspaceTabState tab(service->open(repo.path()).result(), service, scheduler);
    DiffPaneModel pane(tab.workspaceViewModel(), tab.diffViewModel());
    tab.loadData();
    ChangesPaneViewModel &changes = *tab.changesPaneViewModel();
    changes.setToastManager(&toasts);
    const auto shownRow = [&]() -> std::optional<FileChange> {
        const QList<FileChange> &files = changes.unstagedFiles();
        const auto found = std::find_if(files.cbegin(), files.cend(), [](const FileChange &f) { return f.path == u"long.txt"_s; });
        return found == files.cend() ? std::nullopt : std::optional(*found);
    };
    ASSERT_TRUE(serveEventsUntil([&] { return shownRow().has_value(); }));
    tab.workspaceViewModel()->showDiff(*shownRow(), std::nullopt, false, false);
    pane.activate();
    ASSERT_TRUE(serveEventsUntil([&] { return pane.shownFile() && pane.shownFile()->hunks.size() == 2; }));

    pane.stageHunk(pane.shownFile()->hunks.first());
    changes.setCommitSubject(u"hunk"_s);
    changes.commit();
    ASSERT_TRUE(serveEventsUntil([&] { return !changes.isCommitting(); }, std::chrono::seconds(30)));
    settleGitWork();

    changed.last() = lines.last();
    EXPECT_EQ(repo.git({u"show"_s, u"HEAD:long.txt"_s}), changed.join(u'\n') + u'\n');
    EXPECT_EQ(subjects(), u"hunk\nlong\ntip\nbase\n"_s);
    EXPECT_EQ(status(), u" M a.txt\n M b.txt\n M long.txt\n?? newA.txt\n"_s);
    EXPECT_EQ(shown, QStringList{u"Committed successfully"_s});
}

namespace {

// The toolbar's stash and pop, and the changes pane, on one repository.
class ActionOrderAcrossModels : public ActionOrder
{
protected:
    ActionOrderAcrossModels()
    {
        app = std::make_unique<AppViewModel>(service, preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
        flows = std::make_unique<RepoCommandFlows>(*app, scheduler, preferences);
        ManualScheduler::settle();
        app->switchRepository(repo.entry());
        app->stopAutoFetch();
        // The app has its own toast manager, which needs its own count, but both feed the same
        // shown list, so messages of the toolbar and the pane can be compared in one order.
        QObject::connect(&app->toastManager(), &ToastManager::toastsChanged, [this] {
            const qsizetype count = app->toastManager().toasts().size();
            if (count > appToasts)
                shown.append(app->toastManager().toasts().last().message);
            appToasts = count;
        });
    }
    ~ActionOrderAcrossModels() override
    {
        // Git work ends first, then flows goes before app, which it was given when built. The base
        // destructor and its members come after.
        settleGitWork();
        flows.reset();
        app.reset();
        ManualScheduler::settle();
    }

    // Starts a command of the toolbar; `done` is set when it has ended.
    static QCoro::Task<> start(std::function<QCoro::Task<>()> command, bool &done)
    {
        // Taking the command by value keeps the callable and its captures alive in this
        // coroutine's frame until the task ends. QCoro tasks start at once and run on when the
        // returned Task is dropped, so callers can ignore it. done is a reference: the caller has
        // to wait for it before the flag goes out of scope, as finishAll does.
        QCoro::Task<> task = command();
        co_await std::move(task);
        done = true;
    }

    void finishAll(const std::function<bool()> &done)
    {
        // The scheduler's time stands still unless moved, so each poll advances it; a command
        // waiting out its message's minimum time would otherwise not end. finish() then uses the
        // model, so open() must have been called.
        ASSERT_TRUE(serveEventsUntil([&] {
            scheduler.advance(100);
            return done();
        }));
        finish();
    }

    QString stashList() const { return repo.git({u"stash"_s, u"list"_s, u"--format=%s"_s}); }

    QTemporaryDir preferencesFolder;
    // Kept in a file of the fixture's own; the folder is declared first because its path is needed
    // here.
    Preferences preferences{preferencesFolder.filePath(u"prefs.ini"_s)};
    std::shared_ptr<TabCallLog> tabCalls = std::make_shared<TabCallLog>();
    std::unique_ptr<AppViewModel> app;
    std::unique_ptr<RepoCommandFlows> flows;
    qsizetype appToasts = 0;
};

} // namespace

TEST_F(ActionOrderAcrossModels, AStashThenAPopGiveTheChangesBackAndLeaveNoStash)
{
    open();
    bool stashed = false;
    bool popped = false;
    // Both start before either has been waited for: the pop is pressed when the stash it is to pop
    // may not exist yet.
    start([this] { return flows->stash(CommandRoute::toolbar, u"named"_s); }, stashed);
    start([this] { return flows->popStash(); }, popped);
    finishAll([&] { return stashed && popped; });
    EXPECT_EQ(status(), u" M a.txt\n M b.txt\n?? newA.txt\n"_s);
    EXPECT_EQ(stashList(), u""_s);
    EXPECT_EQ(shown, (QStringList{u"Changes stashed"_s, u"Stash popped"_s}));
}

TEST_F(ActionOrderAcrossModels, ADiscardAllThenAStashLeaveACleanTreeAndNothingStashed)
{
    open();
    bool stashed = false;
    // The tree may still have changes when stash is pressed. The expected message shows that the
    // stash looked at the tree after the discard had ended.
    model->discardAll();
    start([this] { return flows->stash(CommandRoute::toolbar, u"named"_s); }, stashed);
    finishAll([&] { return stashed; });
    EXPECT_EQ(status(), u""_s);
    EXPECT_EQ(stashList(), u""_s);
    EXPECT_EQ(shown, QStringList{u"Nothing to stash; working tree is clean"_s});
}

// The sidebar's checkout decides on the tree Discard All leaves, not on one it is halfway through.
TEST_F(ActionOrderAcrossModels, ADiscardAllThenACheckoutSwitchOnTheCleanTree)
{
    repo.branch(u"other"_s);
    open();
    SidebarViewModel sidebar(service, scheduler);
    sidebar.loadBranches(repo.entry());
    bool checkedOut = false;
    model->discardAll();
    start([&] { return sidebar.checkoutBranch(u"other"_s, &app->toastManager()); }, checkedOut);
    finishAll([&] { return checkedOut; });
    EXPECT_EQ(status(), u""_s);
    EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}), u"other\n"_s);
    EXPECT_EQ(shown, QStringList{u"Switched to branch 'other'"_s});
}

namespace {

struct ToolbarThenStageCase
{
    const char *name;
    // Readies the repository for the toolbar's command.
    std::function<void(ActionOrderAcrossModels &)> prepare;
    // Receives the flows when the test runs, since the rows are built before the fixture exists.
    std::function<QCoro::Task<>(RepoCommandFlows &)> command;
    // Its message, shown at least its minimum time.
    QString message;
    // The command's git, which runs before the stage's.
    QString gitCommand;
};

void PrintTo(const ToolbarThenStageCase &row, std::ostream *os) { *os << row.name; }

class ToolbarThenStage : public ActionOrderAcrossModels, public testing::WithParamInterface<ToolbarThenStageCase>
{
};

} // namespace

// A toolbar command's message stays its minimum time on screen, but the repository's turn ends
// with its git: a stage pressed right after runs while the message is still shown. Time does not
// move here, so the stage could not wait for the message.
TEST_P(ToolbarThenStage, TheStageRunsWhileTheMessageIsStillShown)
{
    const ToolbarThenStageCase &c = GetParam();
    c.prepare(*this);
    open();
    bool done = false;
    start([&] { return c.command(*flows); }, done);
    model->stageFile(row(u"a.txt"_s));
    // The row counts as waiting from the press itself, before further events are served; the end
    // of the waiting below therefore marks that the stage is over.
    ASSERT_TRUE(model->isWaiting(u"a.txt"_s, false));
    EXPECT_TRUE(serveEventsUntil([this] { return !model->isWaiting(u"a.txt"_s, false); }, std::chrono::seconds(20)));
    const QList<AppViewModel::Activity> &shown = app->activityStack();
    EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [&](const AppViewModel::Activity &a) { return a.message == c.message; }));
    const QStringList commands = slowGit.commands();
    // The last run of each is compared, so earlier uses of the same git command do not count. With
    // no add at all its index is -1 and the check fails.
    EXPECT_LT(commands.lastIndexOf(c.gitCommand), commands.lastIndexOf(u"add"_s)) << commands.join(u' ').toStdString();
    finishAll([&] { return done; });
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ToolbarThenStage,
    testing::Values(
        ToolbarThenStageCase{"Pop", [](ActionOrderAcrossModels &t) {
                                 // Stashes b.txt alone, leaving a.txt changed so that the test has
                                 // a row to stage.
                                 t.repo.git({u"stash"_s, u"push"_s, u"-q"_s, u"--"_s, u"b.txt"_s});
                             },
                             [](RepoCommandFlows &f) { return f.popStash(); }, u"Popping stash…"_s, u"stash"_s},
        ToolbarThenStageCase{"Stash", [](ActionOrderAcrossModels &) {},
                             [](RepoCommandFlows &f) { return f.stash(CommandRoute::toolbar, u"named"_s); },
                             u"Stashing changes…"_s, u"stash"_s},
        ToolbarThenStageCase{"CreateTag", [](ActionOrderAcrossModels &) {},
                             [](RepoCommandFlows &f) {
                                 return f.createTag(CommandRoute::toolbar, u"v1"_s, std::nullopt, std::nullopt);
                             },
                             u"Creating tag 'v1'…"_s, u"tag"_s}),
    [](const testing::TestParamInfo<ToolbarThenStageCase> &info) { return std::string(info.param.name); });

namespace {

// The repository's folder named another way, made in `outside` when it needs a link.
struct SpellingCase
{
    const char *name;
    std::function<QString(const TempRepo &, const QTemporaryDir &outside)> spell;
};

void PrintTo(const SpellingCase &row, std::ostream *os) { *os << row.name; }

class ActionsUnderTwoSpellings : public ActionOrder, public testing::WithParamInterface<SpellingCase>
{
protected:
    // Two panes of the repository, each over the entry its own spelling opens, as two tabs had.
    void openTwice()
    {
        ASSERT_TRUE(outside.isValid());
        const QString spelled = GetParam().spell(repo, outside);
        // Both panes share one service, and each entry comes from opening its own spelling.
        // Ordering across the two therefore rests on both entries being recognised as one
        // repository.
        first = std::make_unique<ChangesPaneViewModel>(service, service->open(repo.path()).result());
        second = std::make_unique<ChangesPaneViewModel>(service, service->open(spelled).result());
        for (ChangesPaneViewModel *pane : {first.get(), second.get()}) {
            pane->setToastManager(&toasts);
            QCoro::waitFor(pane->refreshStatus());
        }
    }

    // Used in place of finish(), which works on model; that pointer stays null here because open()
    // is not called.
    void finishBoth()
    {
        settleGitWork();
        ASSERT_TRUE(serveEventsUntil([this] { return !first->isCommitting() && !second->isCommitting(); }));
        settleGitWork();
    }

    QTemporaryDir outside;
    std::unique_ptr<ChangesPaneViewModel> first;
    std::unique_ptr<ChangesPaneViewModel> second;
};

FileChange rowOf(const ChangesPaneViewModel &pane, const QString &path)
{
    for (const FileChange &file : pane.unstagedFiles())
        if (file.path == path)
            return file;
    ADD_FAILURE() << "no row for " << path.toStdString();
    return {};
}

} // namespace

// Stage All under one spelling, then Commit at once under the other: the commit holds the files.
TEST_P(ActionsUnderTwoSpellings, AStageThenACommitShareOneOrder)
{
    openTwice();
    first->stageAll();
    second->setCommitSubject(u"all"_s);
    second->commit();
    finishBoth();
    EXPECT_EQ(status(), u""_s);
    EXPECT_EQ(lastCommit(), u"all\n\nM\ta.txt\nM\tb.txt\nA\tnewA.txt\n"_s);
    EXPECT_EQ(shown, QStringList{u"Committed successfully"_s});
}

// Commit under one spelling, then Stage under the other: the file staged after stays out of it.
TEST_P(ActionsUnderTwoSpellings, ACommitThenAStageShareOneOrder)
{
    // Staged before the panes open, so the first has something to commit that does not depend on
    // the stage under test.
    repo.git({u"add"_s, u"a.txt"_s});
    openTwice();
    first->setCommitSubject(u"one"_s);
    first->commit();
    second->stageFile(rowOf(*second, u"b.txt"_s));
    finishBoth();
    EXPECT_EQ(lastCommit(), u"one\n\nM\ta.txt\n"_s);
    // b.txt is staged and not committed: had the stage run first, the commit would hold the file
    // and it would not be listed here.
    EXPECT_EQ(status(), u"M  b.txt\n?? newA.txt\n"_s);
    EXPECT_EQ(shown, QStringList{u"Committed successfully"_s});
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, ActionsUnderTwoSpellings,
    testing::Values(SpellingCase{"trailingSlash", [](const TempRepo &r, const QTemporaryDir &) -> QString { return r.path() + u"/"_s; }},
                    SpellingCase{"throughALink",
                                 [](const TempRepo &r, const QTemporaryDir &outside) -> QString {
                                     // The link lives in the other temporary folder, outside the
                                     // repository, so it does not show up in the repository's
                                     // status.
                                     const QString link = outside.filePath(u"link"_s);
                                     EXPECT_TRUE(QFile::link(r.path(), link));
                                     return link;
                                 }}),
    [](const testing::TestParamInfo<SpellingCase> &info) { return std::string(info.param.name); });
