#pragma once

#include "Models/RepoEntry.h"

#include <QtCore/QObject>

#include <memory>
#include <optional>

class GitServiceProtocol;

// Carries the git service and the tab's repository to the diff pane, which runs its hunk actions
// through them.
class DiffDetailViewModel : public QObject
{
    Q_OBJECT

public:
    explicit DiffDetailViewModel(std::shared_ptr<GitServiceProtocol> service, QObject *parent = nullptr);

    const std::shared_ptr<GitServiceProtocol> &service() const { return m_service; }
    // None until the tab's load sets it.
    const std::optional<RepoEntry> &repo() const { return m_repo; }
    void setRepo(const std::optional<RepoEntry> &repo);

Q_SIGNALS:
    void repoChanged();

private:
    std::shared_ptr<GitServiceProtocol> m_service;
    std::optional<RepoEntry> m_repo;
};
