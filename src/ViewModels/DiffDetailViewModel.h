#pragma once

#include "Models/RepoEntry.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <optional>

class GitServiceProtocol;
class ToastManager;

// Carries the git service and the tab's repository to the diff pane, which runs its hunk actions
// through them, and carries word of a finished hunk action back to the tab: the action may end
// after the pane is gone, this model lives as long as the tab.
class DiffDetailViewModel : public QObject
{
    Q_OBJECT

public:
    explicit DiffDetailViewModel(std::shared_ptr<GitServiceProtocol> service, QObject *parent = nullptr);

    const std::shared_ptr<GitServiceProtocol> &service() const { return m_service; }
    // None until the tab's load sets it.
    const std::optional<RepoEntry> &repo() const { return m_repo; }
    void setRepo(const std::optional<RepoEntry> &repo);

    // Where a hunk action's notice goes (the window's toasts); none shows nothing.
    void setToastManager(ToastManager *manager);
    // A hunk action did nothing, and says why.
    void showNotice(const QString &message);

Q_SIGNALS:
    void repoChanged();
    // A hunk was staged, unstaged or discarded: the tab's lists are to refresh their status.
    void needsStatusRefresh();

private:
    std::shared_ptr<GitServiceProtocol> m_service;
    std::optional<RepoEntry> m_repo;
    QPointer<ToastManager> m_toastManager;
};
