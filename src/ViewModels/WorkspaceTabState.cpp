#include "ViewModels/WorkspaceTabState.h"

#include "Models/DiffContext.h"
#include "Models/DiffResult.h"
#include "Services/FileSystemWatcher.h"
#include "Services/GitServiceProtocol.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ContentViewModel.h"
#include "ViewModels/DiffDetailViewModel.h"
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

int clampedCount(qint64 count)
{
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

} // namespace

WorkspaceTabState::WorkspaceTabState(const RepoEntry &repo, std::shared_ptr<GitServiceProtocol> service,
                                     Scheduler &scheduler, WatcherFactory watcherFactory, QObject *parent)
    : WorkspaceTabState(repo, std::move(service), scheduler, Unwired{}, parent)
{
    if (watcherFactory)
        m_watcherFactory = std::move(watcherFactory);
    m_isWired = true;
    installCallbacks();
    Log::ui().info("op=repo.tab.opened count=1");
    sendUsageSignal(u"repo.tab.opened"_s);
}

WorkspaceTabState::WorkspaceTabState(const RepoEntry &repo, std::shared_ptr<GitServiceProtocol> service,
                                     Scheduler &scheduler, Unwired, QObject *parent)
    : QObject(parent), m_repo(repo), m_service(std::move(service)),
      m_watcherFactory([](const QStringList &paths, double interval, std::function<void()> callback) {
          return std::make_unique<FileSystemWatcher>(paths, interval, std::move(callback));
      }),
      m_workspaceViewModel(std::make_unique<WorkspaceViewModel>()),
      m_changesPaneViewModel(std::make_unique<ChangesPaneViewModel>(m_service, repo)),
      m_contentViewModel(std::make_unique<ContentViewModel>(m_service)),
      m_diffViewModel(std::make_unique<DiffDetailViewModel>(m_service)),
      m_repoGraphPaneViewModel(std::make_unique<RepoGraphPaneViewModel>(m_service, scheduler)),
      m_sidebarViewModel(std::make_unique<SidebarViewModel>(m_service, scheduler))
{
}

WorkspaceTabState::~WorkspaceTabState()
{
    // The models go after this body; none of them may reach the tab meanwhile.
    m_sidebarViewModel->onBranchesLoaded = nullptr;
    m_sidebarViewModel->onCheckoutComplete = nullptr;
    m_sidebarViewModel->onSelectBranch = nullptr;
    m_changesPaneViewModel->setOnCommitSuccess(nullptr);
    m_changesPaneViewModel->setOnStashComplete(nullptr);
    m_repoGraphPaneViewModel->setOnResetComplete(nullptr);

    abandonTasks();
    if (m_fileWatcher)
        m_fileWatcher->stop();
    m_changesPaneViewModel->cancelPendingWork();
    if (m_isWired) {
        Log::ui().info("op=repo.tab.closed count=1");
        sendUsageSignal(u"repo.tab.closed"_s);
    }
}

void WorkspaceTabState::installCallbacks()
{
    connect(m_sidebarViewModel.get(), &SidebarViewModel::branchesChanged, this,
            &WorkspaceTabState::localBranchesChanged);
    const QPointer<WorkspaceTabState> tab(this);
    m_sidebarViewModel->onBranchesLoaded = [tab](const QList<BranchEntry> &branches) {
        if (tab)
            tab->setCurrentBranchName(currentLocalBranchName(branches));
    };
    // Follows every sidebar operation that can move HEAD or the branch under it: checkouts,
    // merges, rebases, pulls and stash applies among them.
    m_sidebarViewModel->onCheckoutComplete = [tab] {
        if (!tab)
            return;
        Log::ui().info("op=tab.checkoutComplete");
        tab->m_repoGraphPaneViewModel->load(tab->m_repo);
        tab->loadCurrentBranch();
        QCoro::Task<> status = tab->m_changesPaneViewModel->refreshStatus();
        // The footer's numbers belong to the branch now checked out.
        tab->loadBranchDiffStat();
    };
    m_sidebarViewModel->onSelectBranch = [tab](const BranchEntry &branch) {
        if (!tab)
            return;
        tab->m_repoGraphPaneViewModel->selectCommit(branch.hash);
        tab->m_workspaceViewModel->setActiveTab(WorkspaceTab::repoHistory);
        tab->m_sidebarViewModel->acknowledgeNavigation();
    };
    // Also follows the abort of a stopped operation and a finished rebase.
    m_changesPaneViewModel->setOnCommitSuccess([tab] {
        if (!tab)
            return;
        tab->m_repoGraphPaneViewModel->load(tab->m_repo);
        tab->loadCurrentBranch();
        tab->m_sidebarViewModel->loadBranches(tab->m_repo);
        tab->loadBranchDiffStat();
    });
    m_changesPaneViewModel->setOnStashComplete([tab] {
        if (!tab)
            return;
        Log::ui().info("op=tab.stashComplete");
        tab->m_sidebarViewModel->loadBranches(tab->m_repo);
    });
    // Also follows a cherry-pick and a revert.
    m_repoGraphPaneViewModel->setOnResetComplete([tab] {
        if (tab)
            tab->refresh();
    });
}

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

std::optional<QString> WorkspaceTabState::currentLocalBranchName(const QList<BranchEntry> &branches)
{
    for (const BranchEntry &branch : branches) {
        if (branch.isCurrent && !branch.isRemote)
            return branch.name;
    }
    return std::nullopt;
}

QString WorkspaceTabState::gitDirectoryPath(const RepoEntry &repo)
{
    if (repo.gitDirPath && !repo.gitDirPath->isEmpty())
        return *repo.gitDirPath;
    QString path = repo.path;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.endsWith(u'/') ? path + u".git"_s : path + u"/.git"_s;
}

void WorkspaceTabState::abandonTasks()
{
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
    // The status and then the graph go first in the repository's queue: the history is the
    // first screen, and the sidebar's and footer's loads wait behind it.
    runLoad(m_loadRun);
    m_repoGraphPaneViewModel->load(m_repo);
    m_contentViewModel->loadData(m_repo);
    m_diffViewModel->setRepo(m_repo);
    loadCurrentBranch();
    loadBranchDiffStat();
    m_sidebarViewModel->loadBranches(m_repo);
    if (!m_fileWatcher)
        startWatching();
}

QCoro::Task<> WorkspaceTabState::runLoad(quint64 run)
{
    QPointer self(this);
    QCoro::Task<> status = m_changesPaneViewModel->refreshStatus();
    co_await std::move(status);
    if (!self || run != m_loadRun)
        co_return;
    // The graph's answer comes after the status's, so its rows are built with these counts.
    m_repoGraphPaneViewModel->setWIPCounts(int(m_changesPaneViewModel->unstagedFiles().size()),
                                           int(m_changesPaneViewModel->stagedFiles().size()));
}

void WorkspaceTabState::loadCurrentBranch()
{
    runLoadCurrentBranch(++m_currentBranchRun);
}

QCoro::Task<> WorkspaceTabState::runLoadCurrentBranch(quint64 run)
{
    QPointer self(this);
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

QCoro::Task<> WorkspaceTabState::runBranchDiffStat(quint64 run)
{
    QPointer self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const RepoEntry repo = m_repo;
    QFuture<std::optional<QString>> asked = service->defaultBranch(repo);
    const std::optional<OperationFailure> askFailure = co_await failureOf(QFuture<void>(asked));
    if (!self || run != m_branchDiffStatRun)
        co_return;
    QString base = u"main"_s;
    if (!askFailure && asked.resultCount() > 0 && asked.result() && !asked.result()->isEmpty())
        base = *asked.result();

    QFuture<DiffResult> diffing = service->diff(repo, DiffContext::commitRange(base, u"HEAD"_s));
    const std::optional<OperationFailure> failure = co_await failureOf(QFuture<void>(diffing));
    if (!self || run != m_branchDiffStatRun)
        co_return;
    qint64 additions = 0;
    qint64 deletions = 0;
    if (failure) {
        Log::ui().error("op=loadBranchDiffStat reason=%{public}s", failure->logSafeDescription);
    } else if (diffing.resultCount() == 0) {
        co_return; // cancelled without an answer: the service is going away
    } else {
        for (const FileDiff &file : diffing.result().files) {
            additions += file.additions;
            deletions += file.deletions;
        }
    }
    m_workspaceViewModel->setBranchAdditions(clampedCount(additions));
    m_workspaceViewModel->setBranchDeletions(clampedCount(deletions));
}

void WorkspaceTabState::startWatching()
{
    if (m_fileWatcher) {
        m_fileWatcher->stop();
        setFileWatcher(nullptr);
    }
    const QPointer<WorkspaceTabState> tab(this);
    // Runs on the watcher's thread: only the hop to the GUI thread happens there.
    auto callback = [tab] {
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
    runRefresh(++m_refreshRun, generation);
    m_repoGraphPaneViewModel->load(m_repo);
    m_sidebarViewModel->loadBranches(m_repo);
    // A pull, a reset or a commit made in a terminal moves the branch the footer counts.
    loadBranchDiffStat();
}

QCoro::Task<> WorkspaceTabState::runRefresh(quint64 run, quint64 generation)
{
    QPointer self(this);
    // Both status runs start before either is awaited.
    QCoro::Task<> changes = m_changesPaneViewModel->refreshStatus();
    QCoro::Task<> content = m_contentViewModel->refreshStatus(m_repo);
    co_await std::move(changes);
    if (!self)
        co_return;
    co_await std::move(content);
    if (!self || run != m_refreshRun || generation != m_refreshGeneration)
        co_return;
    m_repoGraphPaneViewModel->setWIPCounts(int(m_changesPaneViewModel->unstagedFiles().size()),
                                           int(m_changesPaneViewModel->stagedFiles().size()));
}

void WorkspaceTabState::close()
{
    abandonTasks();
    m_changesPaneViewModel->cancelPendingWork();
}

QList<BranchEntry> WorkspaceTabState::localBranches() const
{
    return m_sidebarViewModel->localBranches();
}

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
