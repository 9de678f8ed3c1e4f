/*
 * Fills the landing page from two service calls that are requested together and awaited in turn,
 * commits before branches. Every wait gives control back to the event loop, so the model may be
 * gone when the coroutine resumes, and no member is touched until that has been checked. Both
 * failure paths share one helper, while load() itself decides when the loading flag falls. The
 * flag, the error message and the readme signal only on a real change.
 */
#include "ViewModels/RepoLandingViewModel.h"

#include "Services/GitServiceProtocol.h"
#include "Support/Log.h"
#include "ViewModels/ServiceAnswer.h"

#include <QtCore/QPointer>

RepoLandingViewModel::RepoLandingViewModel(std::shared_ptr<GitServiceProtocol> service, QObject *parent)
    : QObject(parent), m_service(std::move(service))
{
}

QCoro::Task<> RepoLandingViewModel::load(RepoEntry repo)
{
    // Becomes null if the model is deleted during a wait; the coroutine's frame lives on and must
    // then leave without using this.
    const QPointer<RepoLandingViewModel> self(this);
    // The calls keep the service alive even if the model goes while they run.
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    m_repo = repo;
    Q_EMIT repoChanged();
    setLoading(true);
    setErrorMessage(std::nullopt);

    // Both requests go out before the first wait, so the branches are not held back until the
    // commits have answered.
    QFuture<QList<CommitEntry>> commits = service->commitHistory(repo, commitLimit);
    QFuture<QList<BranchEntry>> branches = service->branches(repo);

    QCoro::Task<ServiceAnswer<QList<CommitEntry>>> commitsTask = answerOf(commits);
    const ServiceAnswer<QList<CommitEntry>> commitsAnswer = co_await std::move(commitsTask);
    if (!self)
        co_return;
    if (commitsAnswer.failure) {
        fail(*commitsAnswer.failure);
        // The branches are still awaited, and dropped.
        QCoro::Task<ServiceAnswer<QList<BranchEntry>>> dropped = answerOf(branches);
        co_await std::move(dropped);
        // The error already shows, but loading ends only here, once neither call is outstanding.
        if (self)
            setLoading(false);
        co_return;
    }
    // A call cancelled without a value carries no failure either, so it gets here and leaves an
    // empty list.
    m_recentCommits = commitsAnswer.value.value_or(QList<CommitEntry>());
    // Whatever the service hands back, the page shows the newest few.
    if (m_recentCommits.size() > commitLimit)
        m_recentCommits.resize(commitLimit);
    Q_EMIT recentCommitsChanged();

    QCoro::Task<ServiceAnswer<QList<BranchEntry>>> branchesTask = answerOf(branches);
    const ServiceAnswer<QList<BranchEntry>> branchesAnswer = co_await std::move(branchesTask);
    if (!self)
        co_return;
    if (branchesAnswer.failure) {
        fail(*branchesAnswer.failure);
        setLoading(false);
        co_return;
    }
    m_branches = branchesAnswer.value.value_or(QList<BranchEntry>());
    Q_EMIT branchesChanged();
    Log::ui().info("op=welcome.recent.selected count=%ld", qint64(m_recentCommits.size()));
    clearReadme();
    setLoading(false);
}

// The page gets the description, the log only logSafeDescription. The loading flag is left to the
// caller.
void RepoLandingViewModel::fail(const OperationFailure &failure)
{
    setErrorMessage(failure.description);
    Log::ui().error("op=welcome.recent.loadFailed reason=%{public}s", failure.logSafeDescription);
    clearReadme();
}

void RepoLandingViewModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void RepoLandingViewModel::setErrorMessage(const std::optional<QString> &message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void RepoLandingViewModel::clearReadme()
{
    if (!m_readmeContent)
        return;
    m_readmeContent.reset();
    Q_EMIT readmeContentChanged();
}
