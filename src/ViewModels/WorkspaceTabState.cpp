#include "ViewModels/WorkspaceTabState.h"

#include "Services/FileSystemWatcher.h"
#include "ViewModels/ChangesPaneViewModel.h"

WorkspaceTabState::WorkspaceTabState(const RepoEntry &repo, std::shared_ptr<GitServiceProtocol> service,
                                     QObject *parent)
    : WorkspaceTabState(repo, std::make_unique<ChangesPaneViewModel>(std::move(service), repo), parent)
{
}

WorkspaceTabState::WorkspaceTabState(const RepoEntry &repo,
                                     std::unique_ptr<ChangesPaneViewModel> changesPaneViewModel, QObject *parent)
    : QObject(parent), m_repo(repo), m_changesPaneViewModel(std::move(changesPaneViewModel))
{
}

WorkspaceTabState::~WorkspaceTabState() = default;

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

void WorkspaceTabState::loadData()
{
}

void WorkspaceTabState::refresh()
{
}

void WorkspaceTabState::close()
{
}

QList<BranchEntry> WorkspaceTabState::localBranches() const
{
    return {};
}

void WorkspaceTabState::reloadBranchesAndGraph(const RepoEntry &)
{
}

void WorkspaceTabState::loadStashes(const RepoEntry &)
{
}

void WorkspaceTabState::reloadAfterStash()
{
}
