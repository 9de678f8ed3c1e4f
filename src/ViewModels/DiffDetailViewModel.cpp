/*
 * Holds the repository and the toast manager for the diff pane, and signals a repository only when
 * it differs from the current one.
 */
#include "ViewModels/DiffDetailViewModel.h"

#include "ViewModels/ToastManager.h"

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

void DiffDetailViewModel::setToastManager(ToastManager *manager) { m_toastManager = manager; }

void DiffDetailViewModel::showNotice(const QString &message)
{
    // The QPointer becomes null once the manager is destroyed, so a late notice is dropped.
    if (m_toastManager)
        m_toastManager->show(message, ToastType::notice, toastDuration(ToastType::notice));
}
