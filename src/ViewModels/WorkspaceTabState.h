#pragma once

#include "Models/BranchEntry.h"
#include "Models/RepoEntry.h"

#include <QtCore/QList>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

class ChangesPaneViewModel;
class FileSystemWatcher;
class GitServiceProtocol;

// One open repository's tab: its identity, its repository and the models of its panes, which it
// owns for its whole life. GUI thread only.
class WorkspaceTabState : public QObject
{
    Q_OBJECT

public:
    // Makes the pane models, which share the service; loads nothing yet.
    WorkspaceTabState(const RepoEntry &repo, std::shared_ptr<GitServiceProtocol> service, QObject *parent = nullptr);
    ~WorkspaceTabState() override;

    const QUuid &id() const { return m_id; }
    const RepoEntry &repo() const { return m_repo; }
    // The current local branch of the latest listing; none before it and on a detached HEAD.
    const std::optional<QString> &currentBranchName() const { return m_currentBranchName; }
    ChangesPaneViewModel *changesPaneViewModel() const { return m_changesPaneViewModel.get(); }

    // None until the tab starts watching, and again once the tab is closed.
    FileSystemWatcher *fileWatcher() const { return m_fileWatcher.get(); }
    void setFileWatcher(std::unique_ptr<FileSystemWatcher> watcher);

    // Starts the tab's loads and returns at once; the tab reports their failures itself.
    virtual void loadData();
    // Reloads what the user sees; a second call soon after supersedes the first.
    virtual void refresh();
    // Abandons the tab's running work; returns at once.
    virtual void close();

    // The local branches of the sidebar's latest listing; empty before it.
    virtual QList<BranchEntry> localBranches() const;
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
    WorkspaceTabState(const RepoEntry &repo, std::unique_ptr<ChangesPaneViewModel> changesPaneViewModel,
                      QObject *parent);

    void setCurrentBranchName(const std::optional<QString> &name);

private:
    const QUuid m_id = QUuid::createUuid();
    const RepoEntry m_repo;
    std::optional<QString> m_currentBranchName;
    std::unique_ptr<ChangesPaneViewModel> m_changesPaneViewModel;
    std::unique_ptr<FileSystemWatcher> m_fileWatcher;
};
