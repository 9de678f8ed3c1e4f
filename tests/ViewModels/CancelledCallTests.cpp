// Every model's main action over a service whose call ends cancelled and without a value, as a
// call does when its service goes away: the action ends without a crash and without an error.
// The command flows report it as they report any cancelled step; the other models say nothing.

#include "CommandFlowsFixture.h"

#include "ViewModels/BranchesViewModel.h"
#include "ViewModels/CloneSheetModel.h"
#include "ViewModels/CommitPickerModel.h"
#include "ViewModels/ConflictResolutionViewModel.h"
#include "ViewModels/CreateTagSheetModel.h"
#include "ViewModels/InitSheetModel.h"
#include "ViewModels/ManageRemotesSheetModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/TagsViewModel.h"
#include "ViewModels/WelcomePreviewModel.h"

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Adds only a helper to the command flows fixture. The fake git, the app model, the flows and the
// clock come from the base class and are shared by the rows of the one test below, so what a row
// leaves in them is there for the next row.
class CancelledCallTest : public CommandFlowsTest
{
protected:
    RepoEntry repoAt(const QString &path)
    {
        RepoEntry repo;
        repo.path = path;
        return repo;
    }
};

// What a case left running: the objects it made, and what must hold once its call is cancelled.
struct Started
{
    // Keeps the model under test alive until its cancelled call has been handled and checked. It
    // is null for rows that act on the fixture's own model or flows, which outlive the loop.
    std::shared_ptr<QObject> owner;
    std::function<void()> check;
};

struct CancelCase
{
    const char *action;
    // Name of the service call to hold. The action must really reach this call: the loop waits for
    // it to arrive, and a name the action never calls fails that wait.
    QString operation;
    // Called after the hold is in place. It starts the action and returns without waiting for it,
    // handing back what to check later.
    std::function<Started()> start;
    // Whether the cancelled action must leave a toast. False means that there must be none.
    bool reports = false;
};

} // namespace

// Each row holds one service call, starts the action that makes it, cancels the call without a
// value and then runs the row's checks. One loop drives all rows on one fixture, so the steps
// around the action also clear what the previous row left behind.
TEST_F(CancelledCallTest, EachMainActionEndsCleanlyWhenItsCallIsCancelledWithoutAValue)
{
    const QString folder = this->folder(u"work"_s);
    const QList<CancelCase> cases{
        {"open a repository", u"open"_s,
         [&]() {
             this->model->openRepository(folder);
             return Started{nullptr, [this] {
                                // This holds because the row comes first: later rows open tabs on
                                // the same model.
                                EXPECT_EQ(this->model->activeRepository(), std::nullopt);
                                EXPECT_EQ(this->model->mode(), AppMode::welcome);
                            }};
         }},
        {"open a repository and pull", u"pull"_s,
         [&]() {
             // Only the pull is held, so the opening before it runs through and the cancel hits
             // the second half of the action.
             this->model->openRepositoryWithPull(folder);
             return Started{nullptr, [this] { EXPECT_EQ(this->model->activityMessage(), std::nullopt); }};
         },
         // A pull that ends cancelled says so, as one stopped from the toolbar does.
         true},
        {"pull", u"pull"_s,
         [&]() {
             this->openTab(folder);
             this->flows->pull(CommandRoute::toolbar, PullStrategy::merge);
             // There is no state of its own to check: the toast expected by the loop is this row's
             // whole result.
             return Started{nullptr, [] {}};
         },
         true},
        {"pop the newest stash", u"stashPop"_s,
         [&]() {
             this->openTab(folder);
             this->flows->popStash();
             return Started{nullptr, [] {}};
         },
         true},
        {"create a branch discarding changes", u"status"_s,
         [&]() {
             this->openTab(folder);
             // Shared because the coroutine writes its result after this function has returned;
             // the check holds the other reference.
             auto pending = std::make_shared<std::optional<PendingBranchCreation>>();
             // The lambda captures nothing and takes what it needs as parameters. Parameters are
             // copied into the coroutine frame, while captures would die with this temporary
             // lambda at the first suspension. The flows go in by reference, as the fixture
             // outlives the coroutine.
             [](RepoCommandFlows &flows, auto pending) -> QCoro::Task<> {
                 *pending = co_await flows.requestCreateBranch(CommandRoute::toolbar, u"topic"_s, false,
                                                                LocalChangesOption::discard, std::nullopt);
             }(*flows, pending);
             return Started{nullptr, [pending] {
                                // A value is here only once the coroutine has resumed after the
                                // cancel and stored its result. A status call without a value
                                // gives no files, hence the count of 0.
                                ASSERT_TRUE(pending->has_value());
                                EXPECT_EQ((*pending)->fileCount, 0);
                            }};
         }},
        {"list branches", u"branches"_s,
         [&]() {
             auto branches = std::make_shared<BranchesViewModel>(this->git);
             branches->load(this->repoAt(folder));
             return Started{branches, [branches] {
                                EXPECT_FALSE(branches->isLoading());
                                EXPECT_EQ(branches->errorMessage(), std::nullopt);
                            }};
         }},
        {"list tags", u"listTags"_s,
         [&]() {
             auto tags = std::make_shared<TagsViewModel>(this->git);
             tags->load(this->repoAt(folder));
             return Started{tags, [tags] {
                                EXPECT_FALSE(tags->isLoading());
                                EXPECT_EQ(tags->errorMessage(), std::nullopt);
                            }};
         }},
        {"clone", u"cloneRepository"_s,
         [&]() {
             auto clone = std::make_shared<CloneSheetModel>(
                 this->git, *this->preferences, this->scheduler, [](const QString &) {}, folder);
             clone->setUrlText(u"https://example.org/team/widgets.git"_s);
             clone->startClone();
             return Started{clone, [clone] {
                                EXPECT_FALSE(clone->isCloning());
                                EXPECT_EQ(clone->errorMessage(), std::nullopt);
                                // A cancelled clone has no result, which must not be taken for a
                                // clone of an empty repository.
                                EXPECT_FALSE(clone->showEmptyRepoPrompt());
                            }};
         }},
        {"create a repository", u"initRepository"_s,
         [&]() {
             auto init = std::make_shared<InitSheetModel>(this->git, [](const QString &) {}, folder);
             // A subfolder of its own, as the other rows use the folder itself.
             init->setDirectoryPath(folder + u"/fresh"_s);
             init->create();
             return Started{init, [init] {
                                EXPECT_FALSE(init->isCreating());
                                EXPECT_EQ(init->errorMessage(), std::nullopt);
                            }};
         }},
        {"load the sidebar's branches", u"branches"_s,
         [&]() {
             auto sidebar = std::make_shared<SidebarViewModel>(this->gitService, this->scheduler);
             sidebar->loadBranches(this->repoAt(folder));
             return Started{sidebar, [sidebar] {
                                EXPECT_FALSE(sidebar->isLoading());
                                EXPECT_EQ(sidebar->loadError(), std::nullopt);
                            }};
         }},
        {"load the sidebar's details", u"listTags"_s,
         [&]() {
             auto sidebar = std::make_shared<SidebarViewModel>(this->gitService, this->scheduler);
             // The same call as in the row before, but here the tags are held. The branch listing
             // runs through and the loading of the details is what gets cancelled.
             sidebar->loadBranches(this->repoAt(folder));
             return Started{sidebar, [sidebar] {
                                EXPECT_FALSE(sidebar->isLoadingDetails());
                                EXPECT_TRUE(sidebar->localTags().isEmpty());
                            }};
         }},
        {"load the sidebar's stashes", u"stashList"_s,
         [&]() {
             auto sidebar = std::make_shared<SidebarViewModel>(this->gitService, this->scheduler);
             sidebar->loadStashes(this->repoAt(folder));
             return Started{sidebar, [sidebar] { EXPECT_TRUE(sidebar->stashEntries().isEmpty()); }};
         }},
        {"open the merge editor", u"readBlob"_s,
         [&]() {
             ConflictEntry conflict;
             conflict.path = u"a.txt"_s;
             // Only our side names a blob, and reading a blob is the call this row holds.
             conflict.oursHash = u"1111111111111111111111111111111111111111"_s;
             auto editor = std::make_shared<ConflictResolutionViewModel>(this->repoAt(folder), conflict, this->gitService);
             editor->load();
             return Started{editor, [editor] {
                                EXPECT_FALSE(editor->isLoading());
                                EXPECT_EQ(editor->loadError(), std::nullopt);
                            }};
         }},
        {"list the remotes", u"listRemotes"_s,
         [&]() {
             auto remotes = std::make_shared<ManageRemotesSheetModel>(this->gitService, this->repoAt(folder), nullptr);
             remotes->loadRemotes();
             return Started{remotes, [remotes] {
                                EXPECT_FALSE(remotes->isLoading());
                                EXPECT_EQ(remotes->loadError(), std::nullopt);
                            }};
         }},
        {"list the commits to tag", u"commitHistory"_s,
         [&]() {
             auto tagging = std::make_shared<CreateTagSheetModel>(this->gitService, this->repoAt(folder));
             tagging->loadCommits();
             return Started{tagging, [tagging] {
                                EXPECT_FALSE(tagging->isLoadingCommits());
                                // The picker has one row even though no commit was loaded, so a
                                // count of 1 means an empty history.
                                EXPECT_EQ(tagging->commitPicker()->rowCount(), 1);
                            }};
         }},
        {"preview a recent repository", u"open"_s,
         [&]() {
             auto preview = std::make_shared<WelcomePreviewModel>(*this->model, folder);
             preview->load();
             return Started{preview, [preview] {
                                EXPECT_EQ(preview->repoEntry(), std::nullopt);
                                EXPECT_EQ(preview->recentCommits(), QList<CommitEntry>());
                                EXPECT_EQ(preview->branches(), QList<BranchEntry>());
                            }};
         }},
    };

    for (const CancelCase &row : cases) {
        SCOPED_TRACE(row.action);
        // Several rows hold the same operation, so the count need not start at 0. If it stands at
        // 1 here, this row's call gets index 1, the wait below ends when the count reaches 2, and
        // index 1 is what is cancelled.
        const qsizetype index = git.heldCount(row.operation);
        // Held before the action starts, or the call could finish before there is anything to
        // cancel.
        git.hold(row.operation);
        // Toasts of the previous row would spoil the check at the end of this one. Each removal
        // changes the list, so the first is taken anew until none is left.
        while (!model->toastManager().toasts().isEmpty())
            model->toastManager().remove(model->toastManager().toasts().first());
        Started started = row.start();
        // Cancelling makes sense only once the call has arrived. A failure here ends the whole
        // test, not just this row.
        ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(row.operation) > index; }));
        git.cancel(row.operation, index);
        // The hold must not outlive its row: the first row holds the opening of a repository, and
        // the second has to open one before it can pull.
        git.stopHolding(row.operation);
        ManualScheduler::settle();
        // The activity display has a minimum time on the manual clock. Moving the clock past it
        // lets the display end before the checks read it.
        advance(RepoCommandFlows::minimumActivityMilliseconds);
        started.check();
        EXPECT_EQ(model->toastManager().toasts().isEmpty(), !row.reports);
    }
}
