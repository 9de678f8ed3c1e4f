#include "ViewModels/DiffDetailViewModel.h"

DiffDetailViewModel::DiffDetailViewModel(std::shared_ptr<GitServiceProtocol> service, QObject *parent)
    : QObject(parent), m_service(std::move(service))
{
}

void DiffDetailViewModel::setRepo(const std::optional<RepoEntry> &repo)
{
    if (m_repo == repo)
        return;
    m_repo = repo;
    Q_EMIT repoChanged();
}
