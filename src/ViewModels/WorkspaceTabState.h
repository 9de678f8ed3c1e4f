#pragma once

#include "Models/BranchEntry.h"
#include "Models/RepoEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

class ChangesPaneViewModel;
class ContentViewModel;
class DiffDetailViewModel;
class FileSystemWatcher;
class GitServiceProtocol;
class RepoGraphPaneViewModel;
class Scheduler;
class SidebarViewModel;
class WorkspaceViewModel;

// One open repository's tab: its identity, its repository and the models of its panes, which it
// owns for its whole life and builds on one shared git service. It wires the panes to each other,
// loads them once, keeps the current branch and its line counts against the default branch,
// watches the repository and refreshes every pane after a change. GUI thread only.
class WorkspaceTabState : public QObject
{
    Q_OBJECT

public:
    // Makes a watcher over the paths that calls back, on its own thread, once per settled burst.
    using WatcherFactory = std::function<std::unique_ptr<FileSystemWatcher>(
        const QStringList &paths, double debounceInterval, std::function<void()> callback)>;

    static constexpr double watchDebounceInterval = 0.5;

    // Makes and wires the pane models; loads nothing and runs no git yet. Without a factory the
    // tab watches with inotify. The scheduler must outlive the tab.
    WorkspaceTabState(const RepoEntry &repo, std::shared_ptr<GitServiceProtocol> service, Scheduler &scheduler,
                      WatcherFactory watcherFactory = {}, QObject *parent = nullptr);
    ~WorkspaceTabState() override;

    const QUuid &id() const { return m_id; }
    const RepoEntry &repo() const { return m_repo; }
    const std::shared_ptr<GitServiceProtocol> &service() const { return m_service; }
    // The current local branch of the latest listing; none before it and on a detached HEAD.
    const std::optional<QString> &currentBranchName() const { return m_currentBranchName; }

    WorkspaceViewModel *workspaceViewModel() const { return m_workspaceViewModel.get(); }
    ChangesPaneViewModel *changesPaneViewModel() const { return m_changesPaneViewModel.get(); }
    ContentViewModel *contentViewModel() const { return m_contentViewModel.get(); }
    DiffDetailViewModel *diffViewModel() const { return m_diffViewModel.get(); }
    RepoGraphPaneViewModel *repoGraphPaneViewModel() const { return m_repoGraphPaneViewModel.get(); }
    SidebarViewModel *sidebarViewModel() const { return m_sidebarViewModel.get(); }

    // None until the tab starts watching, and again once the tab is closed.
    FileSystemWatcher *fileWatcher() const { return m_fileWatcher.get(); }
    void setFileWatcher(std::unique_ptr<FileSystemWatcher> watcher);

    // Raised by every refresh: a refresh whose number is no longer current leaves the graph's
    // working-changes counts alone.
    quint64 refreshGeneration() const { return m_refreshGeneration; }

    // Starts the tab's loads and returns at once; the panes report their failures themselves.
    // A second call reloads everything and keeps the running watcher.
    virtual void loadData();
    // Reloads every pane; the status runs of the changes and content panes overlap. Nothing
    // debounces it: a second call soon after supersedes the first's counts.
    virtual void refresh();
    // Abandons the tab's running work and ends the remote git its panes started (pushes, fetches);
    // returns at once. The watcher is the shell's to stop.
    virtual void close();

    // Steps of the load, also taken after a checkout or a commit. Each replaces its previous run.
    void loadCurrentBranch();
    void loadBranchDiffStat();
    // Replaces any running watcher by one over the working tree and the git directory.
    void startWatching();

    // The git directory the tab watches: git's own answer when the repository has one (a linked
    // worktree's lies elsewhere), else ".git" inside the working tree.
    static QString gitDirectoryPath(const RepoEntry &repo);
    // The name of the first current branch that is not a remote-tracking one.
    static std::optional<QString> currentLocalBranchName(const QList<BranchEntry> &branches);

    // How long a tab whose repository cannot be read waits before it tries again.
    static constexpr qint64 unreadableRetryMilliseconds = 2000;
    // The last graph load failed (the folder moved or deleted, the repository broken); the graph
    // is loaded again every little while until it succeeds, and then the whole tab is.
    bool isRepositoryUnreadable() const { return m_repositoryUnreadable; }

    // The local branches of the sidebar's latest listing; empty before it.
    virtual QList<BranchEntry> localBranches() const;
    // The remote-tracking branches of the same listing.
    virtual QList<BranchEntry> remoteBranches() const;
    // Reloads the sidebar's branches and the commit graph from `repo`, after a fetch of it.
    virtual void reloadBranchesAndGraph(const RepoEntry &repo);
    // Reloads the sidebar's stash list from `repo`.
    virtual void loadStashes(const RepoEntry &repo);
    // After a stash or a pop: the changes pane's status, the graph and the stash list, all of the
    // tab's own repository.
    virtual void reloadAfterStash();

Q_SIGNALS:
    void currentBranchNameChanged(const std::optional<QString> &name);
    void fileWatcherChanged();
    // After every new listing of localBranches().
    void localBranchesChanged();

protected:
    struct Unwired
    {
    };
    // For doubles: the same models on the service, not connected to the tab, and without the
    // opened and closed reports.
    WorkspaceTabState(const RepoEntry &repo, std::shared_ptr<GitServiceProtocol> service, Scheduler &scheduler,
                      Unwired, QObject *parent = nullptr);

    void setCurrentBranchName(const std::optional<QString> &name);

private:
    void connectModels();
    void abandonTasks();
    void graphLoadFailed();
    void graphLoaded();
    // At the end of this turn, once a change of the lists, of the repository's state, of the
    // graph's rows or selection or of the left pane is complete (a status refresh writes the two
    // lists one after the other): the shown file, the working-changes row and the graph's
    // selection follow it.
    void queueFollowUp();
    void followUp();
    // A working-tree file shown from one side that left it (staged, unstaged, committed) shows
    // what it has on the other side, or the pane closes when it has nothing left.
    void followShownFile();
    // The working-changes row counts the changes pane's lists.
    void followChanges();
    // While the changes pane is shown the graph highlights the working-changes row, or nothing
    // when there is none: never a commit whose history the left pane does not show.
    void followLeftPane();
    QCoro::Task<> retryGraphLater(quint64 run);
    QCoro::Task<> runLoad(quint64 run);
    QCoro::Task<> runLoadCurrentBranch(quint64 run);
    QCoro::Task<> runBranchDiffStat(quint64 run);
    QCoro::Task<> runRefresh(quint64 run, quint64 generation);

    const QUuid m_id = QUuid::createUuid();
    const RepoEntry m_repo;
    const std::shared_ptr<GitServiceProtocol> m_service;
    Scheduler &m_scheduler;
    // Set by the public constructor: the models are connected and the tab reports itself.
    bool m_isWired = false;
    WatcherFactory m_watcherFactory;
    std::optional<QString> m_currentBranchName;
    std::unique_ptr<WorkspaceViewModel> m_workspaceViewModel;
    std::unique_ptr<ChangesPaneViewModel> m_changesPaneViewModel;
    std::unique_ptr<ContentViewModel> m_contentViewModel;
    std::unique_ptr<DiffDetailViewModel> m_diffViewModel;
    std::unique_ptr<RepoGraphPaneViewModel> m_repoGraphPaneViewModel;
    std::unique_ptr<SidebarViewModel> m_sidebarViewModel;
    std::unique_ptr<FileSystemWatcher> m_fileWatcher;

    // The run numbers of the tab's four tasks: abandoning a task raises its number, and a run
    // that finds its number changed applies nothing more.
    quint64 m_loadRun = 0;
    quint64 m_currentBranchRun = 0;
    quint64 m_branchDiffStatRun = 0;
    quint64 m_refreshRun = 0;
    quint64 m_refreshGeneration = 0;
    bool m_repositoryUnreadable = false;
    bool m_closed = false;
    quint64 m_unreadableRetryRun = 0;
    bool m_unreadableRetryPending = false;
    bool m_followUpQueued = false;
};
