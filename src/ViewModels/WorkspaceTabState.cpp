/*
 * Ties the panes of one repository tab together: it passes signals between the pane models, starts
 * their loads and drops answers that come too late. loadData fills the panes and starts the
 * watcher; refresh, run by the watcher or after a reset, reads them again. Each coroutine here
 * carries a run number and, after a wait, gives up once its counter has moved on. Changes of
 * lists, rows, selection and left pane gather into one queued follow-up that realigns the shown
 * diff, the working-changes row and the graph's selection. A failed graph load starts timed
 * retries that end when a load succeeds or the tab closes.
 */
#include "ViewModels/WorkspaceTabState.h"

#include "Models/DiffContext.h"
#include "Models/DiffResult.h"
#include "Services/FileSystemWatcher.h"
#include "Services/GitServiceProtocol.h"
#include "Services/Scheduler.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ContentViewModel.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/GraphCommitActions.h"
#include "ViewModels/GraphSearch.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Narrows a 64-bit line count to the int the workspace model takes. A count above the int range
// sticks at its maximum instead of wrapping to a negative number: 3000000000 becomes 2147483647,
// while 120 stays 120.
int clampedCount(qint64 count)
{
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

} // namespace

// Builds the models through the protected constructor, then adds what a double goes without: the
// connections between the panes and the opened and closed reports.
WorkspaceTabState::WorkspaceTabState(const RepoEntry &repo, std::shared_ptr<GitServiceProtocol> service,
                                     Scheduler &scheduler, WatcherFactory watcherFactory, QObject *parent)
    : WorkspaceTabState(repo, std::move(service), scheduler, Unwired{}, parent)
{
    // An empty factory leaves the FileSystemWatcher one that the delegated constructor has already
    // put in place.
    if (watcherFactory)
        m_watcherFactory = std::move(watcherFactory);
    // The destructor reads this flag, so that a tab reports its closing only when it has reported
    // its opening.
    m_isWired = true;
    // Without a commit the history has nothing to show: a new repository starts where its first
    // commit is made.
    if (!m_repo.headHash && !m_repo.isBare)
        m_workspaceViewModel->setActiveTab(WorkspaceTab::changes);
    connectModels();
    Log::ui().info("op=repo.tab.opened count=1");
    sendUsageSignal(u"repo.tab.opened"_s);
}

// The panes are built from m_service, since the service parameter has been moved from by then.
// This relies on m_service being declared before them in the class: members are initialised in the
// order of declaration, not in the order of this list.
WorkspaceTabState::WorkspaceTabState(const RepoEntry &repo, std::shared_ptr<GitServiceProtocol> service,
                                     Scheduler &scheduler, Unwired, QObject *parent)
    : QObject(parent), m_repo(repo), m_service(std::move(service)), m_scheduler(scheduler),
      m_watcherFactory([](const QStringList &paths, double interval, std::function<void()> callback) {
          return std::make_unique<FileSystemWatcher>(paths, interval, std::move(callback));
      }),
      m_workspaceViewModel(std::make_unique<WorkspaceViewModel>()),
      m_changesPaneViewModel(std::make_unique<ChangesPaneViewModel>(m_service, repo)),
      m_contentViewModel(std::make_unique<ContentViewModel>()),
      m_diffViewModel(std::make_unique<DiffDetailViewModel>(m_service)),
      m_repoGraphPaneViewModel(std::make_unique<RepoGraphPaneViewModel>(m_service, scheduler)),
      m_sidebarViewModel(std::make_unique<SidebarViewModel>(m_service, scheduler))
{
    // The history's banner counts the same working tree: it takes the changes pane's status
    // rather than running its own beside it.
    connect(m_changesPaneViewModel.get(), &ChangesPaneViewModel::statusRead, m_contentViewModel.get(),
            &ContentViewModel::setFileChanges);
}

// Leaves nothing running that could still reach the tab while its members go. The run numbers are
// raised first because a QPointer to the tab is cleared only in QObject's own destructor, which
// runs after the pane models are gone, so the pointer alone would not hold back a coroutine that
// resumes in between.
WorkspaceTabState::~WorkspaceTabState()
{
    abandonTasks();
    if (m_fileWatcher)
        m_fileWatcher->stop();
    m_changesPaneViewModel->cancelPendingWork();
    if (m_isWired) {
        Log::ui().info("op=repo.tab.closed count=1");
        sendUsageSignal(u"repo.tab.closed"_s);
    }
}

// Makes the connections between the panes. It must run once per tab, as the public constructor
// does: a second run would connect each signal twice and double every reload.
void WorkspaceTabState::connectModels()
{
    connect(m_sidebarViewModel.get(), &SidebarViewModel::branchesChanged, this,
            &WorkspaceTabState::localBranchesChanged);
    // The name follows each listing the sidebar loads, besides the tab's own loadCurrentBranch.
    // Both go through setCurrentBranchName, so two equal answers announce one change.
    connect(m_sidebarViewModel.get(), &SidebarViewModel::branchesLoaded, this,
            [this](const QList<BranchEntry> &branches) { setCurrentBranchName(currentLocalBranchName(branches)); });
    connect(m_sidebarViewModel.get(), &SidebarViewModel::checkoutCompleted, this, [this] {
        Log::ui().info("op=tab.checkoutComplete");
        m_repoGraphPaneViewModel->load(m_repo);
        loadCurrentBranch();
        // Dropping the task does not cancel the read: a QCoro task starts when it is called and
        // runs on without its handle. The lists announce their changes through their own signals.
        QCoro::Task<> status = m_changesPaneViewModel->refreshStatus();
        // The footer's numbers belong to the branch now checked out.
        loadBranchDiffStat();
    });
    // The commit is selected and the left pane switched within one turn, before the queued
    // follow-up can run. With the changes pane still active, followLeftPane could move the
    // selection back to the working-changes row.
    connect(m_sidebarViewModel.get(), &SidebarViewModel::branchSelected, this, [this](const BranchEntry &branch) {
        m_repoGraphPaneViewModel->selectCommit(branch.hash);
        m_workspaceViewModel->setActiveTab(WorkspaceTab::repoHistory);
        m_sidebarViewModel->acknowledgeNavigation();
    });
    connect(m_changesPaneViewModel.get(), &ChangesPaneViewModel::commitSucceeded, this, [this] {
        m_repoGraphPaneViewModel->load(m_repo);
        loadCurrentBranch();
        m_sidebarViewModel->loadBranches(m_repo);
        loadBranchDiffStat();
    });
    connect(m_changesPaneViewModel.get(), &ChangesPaneViewModel::stashCompleted, this, [this] {
        Log::ui().info("op=tab.stashComplete");
        m_sidebarViewModel->loadBranches(m_repo);
    });
    // The open diff follows its file: a change of the lists may be a change of the shown file.
    for (auto listChanged : {&ChangesPaneViewModel::unstagedFilesChanged, &ChangesPaneViewModel::stagedFilesChanged}) {
        // The reload is asked for at once, on the side the diff is shown from. Whether the file
        // has left that side is settled later by the follow-up, when both lists are complete.
        connect(m_changesPaneViewModel.get(), listChanged, m_workspaceViewModel.get(), &WorkspaceViewModel::reloadDiff);
        connect(m_changesPaneViewModel.get(), listChanged, this, &WorkspaceTabState::queueFollowUp);
    }
    connect(m_changesPaneViewModel.get(), &ChangesPaneViewModel::repoStateChanged, this,
            &WorkspaceTabState::queueFollowUp);
    connect(m_workspaceViewModel.get(), &WorkspaceViewModel::activeTabChanged, this, &WorkspaceTabState::queueFollowUp);
    connect(m_repoGraphPaneViewModel.get(), &RepoGraphPaneViewModel::rowsChanged, this,
            &WorkspaceTabState::queueFollowUp);
    connect(m_repoGraphPaneViewModel.get(), &RepoGraphPaneViewModel::selectedHashChanged, this,
            &WorkspaceTabState::queueFollowUp);
    connect(m_diffViewModel.get(), &DiffDetailViewModel::needsStatusRefresh, this,
            [this] { QCoro::Task<> status = m_changesPaneViewModel->refreshStatus(); });
    // A reset can move the branch and alter the working tree and the index together, so the whole
    // tab is read again.
    connect(m_repoGraphPaneViewModel->actions(), &GraphCommitActions::resetCompleted, this,
            &WorkspaceTabState::refresh);
    connect(m_repoGraphPaneViewModel.get(), &RepoGraphPaneViewModel::loadFailed, this,
            &WorkspaceTabState::graphLoadFailed);
    connect(m_repoGraphPaneViewModel.get(), &RepoGraphPaneViewModel::commitsLoaded, this,
            &WorkspaceTabState::graphLoaded);
    // A diff or a left pane chosen during a search stays when git's matches arrive.
    GraphSearch *search = m_repoGraphPaneViewModel->search();
    connect(m_workspaceViewModel.get(), &WorkspaceViewModel::selectedDiffFileChanged, search,
            &GraphSearch::noteUserChoice);
    connect(m_workspaceViewModel.get(), &WorkspaceViewModel::isDiffPaneVisibleChanged, search,
            &GraphSearch::noteUserChoice);
    connect(m_workspaceViewModel.get(), &WorkspaceViewModel::activeTabChanged, search,
            &GraphSearch::noteUserChoice);
}

// Folds the signals of one turn into a single followUp. If a status writes the unstaged list and
// then the staged one, the first signal queues the call and the second finds the flag set. Acting
// on the first would see a file just staged in neither list and close its diff.
void WorkspaceTabState::queueFollowUp()
{
    if (m_followUpQueued)
        return;
    m_followUpQueued = true;
    // The tab is the receiver, so Qt discards the queued call if the tab is destroyed before it
    // runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so that a change set off by followUp itself can queue
            // another pass.
            m_followUpQueued = false;
            followUp();
        },
        Qt::QueuedConnection);
}

// The working-changes row gets its counts before followLeftPane looks that row up in the graph;
// the other way round, the selection would be judged on the row's previous state.
void WorkspaceTabState::followUp()
{
    // A closed tab's late answers change nothing the shell could still show.
    if (m_closed)
        return;
    followShownFile();
    followChanges();
    followLeftPane();
}

// Keeps a working-tree diff on the side where its file now is. A diff taken from a commit is left
// alone, since staging or unstaging does not change it. A file present on both sides stays on the
// side the user is looking at.
void WorkspaceTabState::followShownFile()
{
    const std::optional<FileChange> &shown = m_workspaceViewModel->selectedDiffFile();
    if (!m_workspaceViewModel->isDiffPaneVisible() || !shown || m_workspaceViewModel->diffSourceCommitHash())
        return;
    const bool staged = m_workspaceViewModel->diffSourceIsStaged();
    const auto samePath = [&shown](const FileChange &file) { return file.isSameFile(*shown); };
    const QList<FileChange> &side = staged ? m_changesPaneViewModel->stagedFiles() : m_changesPaneViewModel->unstagedFiles();
    if (std::any_of(side.cbegin(), side.cend(), samePath))
        return;
    const QList<FileChange> &other = staged ? m_changesPaneViewModel->unstagedFiles() : m_changesPaneViewModel->stagedFiles();
    const auto moved = std::find_if(other.cbegin(), other.cend(), samePath);
    if (moved == other.cend()) {
        m_workspaceViewModel->closeDiffPane();
        return;
    }
    // For example, a file shown unstaged (staged is false) and then staged is missing from the
    // unstaged list and found in the staged one, so it is shown again with the staged flag true.
    // The entry comes from the other list, because the old one describes the side it left.
    m_workspaceViewModel->showDiff(*moved, std::nullopt, false, !staged);
}

// Hands the graph both list sizes and whether an operation stands stopped, all read now rather
// than carried by the signal. That is why a change of the repository state queues a follow-up too.
void WorkspaceTabState::followChanges()
{
    m_repoGraphPaneViewModel->setWorkingChanges(int(m_changesPaneViewModel->unstagedFiles().size()),
                                                int(m_changesPaneViewModel->stagedFiles().size()),
                                                hasStoppedOperation(m_changesPaneViewModel->repoState()));
}

void WorkspaceTabState::followLeftPane()
{
    RepoGraphPaneViewModel &graph = *m_repoGraphPaneViewModel;
    // A row the user just picked switches the left pane itself.
    if (m_workspaceViewModel->activeTab() != WorkspaceTab::changes || graph.isUserDrivenSelection())
        return;
    const std::optional<QString> wanted =
        graph.commitsByHash().contains(RepoGraphPaneViewModel::wipHash) ? std::optional(RepoGraphPaneViewModel::wipHash)
                                                                        : std::nullopt;
    graph.setSelectedHash(wanted);
}

// Runs after each failed graph load, including those the retry started. The error is logged only
// when the tab turns unreadable, so three failures in a row give one line. A wait already pending
// is kept, so that failures close together do not pile up retries.
void WorkspaceTabState::graphLoadFailed()
{
    if (m_closed)
        return;
    if (!m_repositoryUnreadable) {
        m_repositoryUnreadable = true;
        Log::ui().error("op=repo.unreadable");
    }
    // Nothing tells a folder that comes back (moved back, restored) to the watcher, which
    // watched the old one: the graph asks again.
    if (!m_unreadableRetryPending)
        retryGraphLater(++m_unreadableRetryRun);
}

// Waits once and loads the graph once. If that load fails as well, graphLoadFailed starts the next
// wait, so the retries form a chain and not a loop in here.
QCoro::Task<> WorkspaceTabState::retryGraphLater(quint64 run)
{
    QPointer self(this);
    m_unreadableRetryPending = true;
    QFuture<void> wait = m_scheduler.delay(unreadableRetryMilliseconds);
    co_await wait;
    // A superseded run leaves the pending flag as it is: whoever raised the number has already
    // reset it, and it may by now belong to a newer wait.
    if (!self || run != m_unreadableRetryRun)
        co_return;
    // Lowered before the load, or a renewed failure would find a wait pending and the chain would
    // stop.
    m_unreadableRetryPending = false;
    if (m_repositoryUnreadable && !m_closed)
        m_repoGraphPaneViewModel->load(m_repo);
}

// Acts only on the first good load after a failure. The unreadable flag is lowered before refresh,
// which loads the graph again: that load ends here too and must return early, or each recovery
// would set off another.
void WorkspaceTabState::graphLoaded()
{
    if (!m_repositoryUnreadable)
        return;
    m_repositoryUnreadable = false;
    ++m_unreadableRetryRun;
    m_unreadableRetryPending = false;
    Log::ui().info("op=repo.readable");
    // The folder may be another one than the watcher saw go: it is watched afresh, and every
    // pane read again.
    if (m_fileWatcher)
        startWatching();
    refresh();
}

// Takes ownership and destroys the watcher held before. Replacing none by none is silent; any
// other call is announced, even when one watcher takes the place of another.
void WorkspaceTabState::setFileWatcher(std::unique_ptr<FileSystemWatcher> watcher)
{
    if (!watcher && !m_fileWatcher)
        return;
    m_fileWatcher = std::move(watcher);
    Q_EMIT fileWatcherChanged();
}

void WorkspaceTabState::setCurrentBranchName(const std::optional<QString> &name)
{
    if (m_currentBranchName == name)
        return;
    m_currentBranchName = name;
    Q_EMIT currentBranchNameChanged(name);
}

// Both flags count: with a remote-tracking entry marked current ahead of a local "topic" marked
// current, the first is passed over and "topic" is returned. A listing without such an entry, as
// on a detached HEAD, gives none.
std::optional<QString> WorkspaceTabState::currentLocalBranchName(const QList<BranchEntry> &branches)
{
    for (const BranchEntry &branch : branches) {
        if (branch.isCurrent && !branch.isRemote)
            return branch.name;
    }
    return std::nullopt;
}

// Trailing slashes are cut before ".git" is added, so "/work/app//" gives "/work/app/.git". The
// loop stops at one character to keep the root, for which "/" gives "/.git".
QString WorkspaceTabState::gitDirectoryPath(const RepoEntry &repo)
{
    if (repo.gitDirPath && !repo.gitDirPath->isEmpty())
        return *repo.gitDirPath;
    QString path = repo.path;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.endsWith(u'/') ? path + u".git"_s : path + u"/.git"_s;
}

// Turns the waiting coroutines into stale ones without stopping the git calls they wait for: their
// answers still come and are ignored. The pending flag is reset as well, since the abandoned wait
// will no longer do it.
void WorkspaceTabState::abandonTasks()
{
    ++m_unreadableRetryRun;
    m_unreadableRetryPending = false;
    ++m_loadRun;
    ++m_currentBranchRun;
    ++m_branchDiffStatRun;
    ++m_refreshRun;
}

void WorkspaceTabState::loadData()
{
    ++m_loadRun;
    ++m_currentBranchRun;
    ++m_branchDiffStatRun;
    // The graph goes first in the repository's queue: the history is the first screen, and a
    // status of a large working tree can take longer than the log itself. The working changes'
    // row takes its counts when the status answers, whichever of the two answers first.
    m_repoGraphPaneViewModel->load(m_repo);
    // Starts at once and runs up to its first wait, so the status is requested here, behind the
    // graph's load.
    runLoad(m_loadRun);
    m_diffViewModel->setRepo(m_repo);
    loadCurrentBranch();
    loadBranchDiffStat();
    m_sidebarViewModel->loadBranches(m_repo);
    if (!m_fileWatcher)
        startWatching();
}

// Waits for the status and then reads the lists as they stand at that moment, so a load that
// overlaps a refresh does not write counts remembered from before.
QCoro::Task<> WorkspaceTabState::runLoad(quint64 run)
{
    QPointer self(this);
    QCoro::Task<> status = m_changesPaneViewModel->refreshStatus();
    co_await std::move(status);
    if (!self || run != m_loadRun)
        co_return;
    m_repoGraphPaneViewModel->setWIPCounts(int(m_changesPaneViewModel->unstagedFiles().size()),
                                           int(m_changesPaneViewModel->stagedFiles().size()));
}

void WorkspaceTabState::loadCurrentBranch()
{
    runLoadCurrentBranch(++m_currentBranchRun);
}

// A failed or cancelled listing keeps the name known so far; only a listing that was read can
// clear it.
QCoro::Task<> WorkspaceTabState::runLoadCurrentBranch(quint64 run)
{
    QPointer self(this);
    // The QFuture<void> made from it below shares its state, so waiting on that one waits for this
    // listing. result() is reached only after the failure and the result count are checked, as a
    // future without a result has nothing to return.
    QFuture<QList<BranchEntry>> listing = m_service->branches(m_repo);
    const std::optional<OperationFailure> failure = co_await failureOf(QFuture<void>(listing));
    if (!self || run != m_currentBranchRun || failure || listing.resultCount() == 0)
        co_return;
    setCurrentBranchName(currentLocalBranchName(listing.result()));
}

void WorkspaceTabState::loadBranchDiffStat()
{
    runBranchDiffStat(++m_branchDiffStatRun);
}

// Asks for the default branch, then counts the lines of HEAD against it. The run number is checked
// after both waits, because a checkout may start a newer count during either.
QCoro::Task<> WorkspaceTabState::runBranchDiffStat(quint64 run)
{
    QPointer self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const RepoEntry repo = m_repo;
    QFuture<std::optional<QString>> asked = service->defaultBranch(repo);
    const std::optional<OperationFailure> askFailure = co_await failureOf(QFuture<void>(asked));
    if (!self || run != m_branchDiffStatRun)
        co_return;
    // Stands in when the question fails, is cancelled or yields no name; an answer such as
    // "develop" replaces it.
    QString base = u"main"_s;
    if (!askFailure && asked.resultCount() > 0 && asked.result() && !asked.result()->isEmpty())
        base = *asked.result();

    // Against the merge-base: what the default branch gained since counts for nothing.
    QFuture<DiffLineStat> counting = service->branchLineStat(repo, base, u"HEAD"_s);
    const std::optional<OperationFailure> failure = co_await failureOf(QFuture<void>(counting));
    if (!self || run != m_branchDiffStatRun)
        co_return;
    qint64 additions = 0;
    qint64 deletions = 0;
    // A failed count puts zeros in the footer, so the numbers of the previous branch do not linger
    // there. A count cancelled without a result leaves the footer as it was.
    if (failure) {
        Log::ui().error("op=loadBranchDiffStat reason=%{public}s", failure->logSafeDescription);
    } else if (counting.resultCount() == 0) {
        co_return; // cancelled without an answer: the service is going away
    } else {
        additions = counting.result().additions;
        deletions = counting.result().deletions;
    }
    m_workspaceViewModel->setBranchAdditions(clampedCount(additions));
    m_workspaceViewModel->setBranchDeletions(clampedCount(deletions));
}

// The old watcher is stopped and dropped before the new one is made, so two never watch the same
// folder for this tab.
void WorkspaceTabState::startWatching()
{
    if (m_fileWatcher) {
        m_fileWatcher->stop();
        setFileWatcher(nullptr);
    }
    const QPointer<WorkspaceTabState> tab(this);
    // Runs on the watcher's thread: only the hop to the GUI thread happens there.
    auto callback = [tab] {
        // Posted to the application object, which does not depend on this tab's life. The tab's
        // pointer is tested only inside the posted call, on the GUI thread where the tab is
        // destroyed, so it cannot vanish between the test and the refresh.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [tab] {
                Log::ui().info("op=sidebar.refreshRequested reason=watcher");
                if (tab)
                    tab->refresh();
            },
            Qt::QueuedConnection);
    };
    setFileWatcher(
        m_watcherFactory({m_repo.path, gitDirectoryPath(m_repo)}, watchDebounceInterval, std::move(callback)));
}

void WorkspaceTabState::refresh()
{
    Log::ui().info("op=sidebar.refreshRequested reason=user");
    const quint64 generation = ++m_refreshGeneration;
    // Runs up to its first wait before returning, so the status is asked for ahead of the graph
    // here, unlike in loadData.
    runRefresh(++m_refreshRun, generation);
    // Lines written to the shown file change no list; its diff is read again all the same.
    m_workspaceViewModel->reloadDiff();
    m_repoGraphPaneViewModel->load(m_repo);
    m_sidebarViewModel->loadBranches(m_repo);
    // A pull, a reset or a commit made in a terminal moves the branch the footer counts.
    loadBranchDiffStat();
}

// Of two refreshes in quick succession, say generations 4 and 5, the first finds 5 after its wait
// and leaves the counts to the second. Closing the tab raises only the run number, which is why
// both are compared.
QCoro::Task<> WorkspaceTabState::runRefresh(quint64 run, quint64 generation)
{
    QPointer self(this);
    QCoro::Task<> changes = m_changesPaneViewModel->refreshStatus();
    co_await std::move(changes);
    if (!self || run != m_refreshRun || generation != m_refreshGeneration)
        co_return;
    m_repoGraphPaneViewModel->setWIPCounts(int(m_changesPaneViewModel->unstagedFiles().size()),
                                           int(m_changesPaneViewModel->stagedFiles().size()));
}

// The closed flag goes up first, so whatever the calls below set off already finds the tab closed.
// Nothing lowers it again: a closed tab does not come back.
void WorkspaceTabState::close()
{
    m_closed = true;
    abandonTasks();
    m_changesPaneViewModel->cancelPendingWork();
    m_sidebarViewModel->endRemoteWork();
    // No other tab shows this search: its git ends now.
    m_repoGraphPaneViewModel->search()->stopSearch();
}

QList<BranchEntry> WorkspaceTabState::localBranches() const
{
    return m_sidebarViewModel->localBranches();
}

QList<BranchEntry> WorkspaceTabState::remoteBranches() const
{
    return m_sidebarViewModel->remoteBranches();
}

// Works on the entry it is given, not on the tab's own, and leaves the working-tree status unread.
void WorkspaceTabState::reloadBranchesAndGraph(const RepoEntry &repo)
{
    m_sidebarViewModel->loadBranches(repo);
    m_repoGraphPaneViewModel->load(repo);
}

void WorkspaceTabState::loadStashes(const RepoEntry &repo)
{
    m_sidebarViewModel->loadStashes(repo);
}

void WorkspaceTabState::reloadAfterStash()
{
    QCoro::Task<> status = m_changesPaneViewModel->refreshStatus();
    m_repoGraphPaneViewModel->load(m_repo);
    m_sidebarViewModel->loadStashes(m_repo);
}
