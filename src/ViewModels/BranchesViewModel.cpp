/*
 * Keeps a list of a repository's branches in step with the git service and filters it by a search
 * text on request. A load replaces the whole list; checkout and delete share one path that queues
 * the change behind earlier work on the same repository and then loads again. Every wait may
 * outlast the view model, so each coroutine that touches members after one checks a guarded
 * pointer first. Setters signal only real changes.
 */
#include "ViewModels/BranchesViewModel.h"

#include "Services/GitServiceProtocol.h"
#include "Support/ErrorDescription.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

BranchesViewModel::BranchesViewModel(GitServiceProtocol &service, QObject *parent)
    : QObject(parent), m_service(service)
{
}

void BranchesViewModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
}

QList<BranchEntry> BranchesViewModel::filteredBranches() const
{
    // An empty search returns the list itself; otherwise the matches are worked out afresh on each
    // call, so nothing needs refreshing after a load.
    if (m_searchText.isEmpty())
        return m_branches;
    const QString needle = m_searchText.toLower();
    QList<BranchEntry> matches;
    for (const BranchEntry &branch : m_branches) {
        // With the text "ORIG", a branch "fix" tracking "origin/fix" matches through its upstream.
        // A branch without an upstream is judged by its name alone.
        if (branch.name.toLower().contains(needle)
            || (branch.upstream && branch.upstream->name.toLower().contains(needle)))
            matches.append(branch);
    }
    return matches;
}

QCoro::Task<> BranchesViewModel::load(RepoEntry repo)
{
    const QPointer<BranchesViewModel> self(this);
    setLoading(true);
    setErrorMessage(std::nullopt);
    ServiceAnswer<QList<BranchEntry>> listing = co_await answerOf(m_service.branches(repo));
    if (!self)
        co_return;
    try {
        // A failure thrown here goes to the catch below, so the value is examined only when the
        // service did not fail. The old list survives both a failure and a cancellation.
        listing.rethrow();
        if (!listing.value) {
            setLoading(false); // cancelled without an answer: the list stays as it was
            co_return;
        }
        m_branches = std::move(*listing.value);
        Q_EMIT branchesChanged();
        Log::ui().info("op=ui.branches.loaded count=%ld", qint64(m_branches.size()));
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        setErrorMessage(errorDescription(error));
        Log::ui().error("op=ui.branches.loadFailed reason=%{public}s", logSafeDescription(error));
    }
    setLoading(false);
}

QCoro::Task<> BranchesViewModel::checkout(BranchEntry branch, RepoEntry repo)
{
    GitServiceProtocol &service = m_service;
    // The closure holds the service and copies of its arguments, not this object, because the
    // queue may run it later.
    std::function<QFuture<void>()> change = [&service, repo, name = branch.name] {
        return service.checkoutBranch(repo, name);
    };
    QCoro::Task<> run = changeThenReload(std::move(change), repo, "op=ui.branches.checkoutFailed reason=%{public}s");
    co_await std::move(run);
}

QCoro::Task<> BranchesViewModel::deleteBranch(BranchEntry branch, RepoEntry repo)
{
    GitServiceProtocol &service = m_service;
    // Only the tip the list showed: a branch moved since is not deleted.
    std::function<QFuture<void>()> change = [&service, repo, name = branch.name, tip = branch.hash] {
        // An empty hash is passed as no expected tip at all, rather than as a tip that is the
        // empty string.
        return service.deleteBranch(repo, name, false, tip.isEmpty() ? std::nullopt : std::optional(tip));
    };
    QCoro::Task<> run = changeThenReload(std::move(change), repo, "op=ui.branches.deleteFailed reason=%{public}s");
    co_await std::move(run);
}

QCoro::Task<> BranchesViewModel::changeThenReload(std::function<QFuture<void>()> change, RepoEntry repo,
                                                 const char *failureLine)
{
    const QPointer<BranchesViewModel> self(this);
    // After whatever was asked of the repository before.
    QCoro::Task<std::optional<OperationFailure>> step = RepoActionQueue::of(repo.path)->runStep(std::move(change));
    const std::optional<OperationFailure> failure = co_await std::move(step);
    if (!self)
        co_return;
    // Returning without a reload keeps the message visible: load() begins by clearing it.
    if (failure) {
        setErrorMessage(failure->description);
        // The failure line is used as a format and must have exactly one string placeholder. The
        // log gets the log-safe wording, the property the full description.
        Log::ui().error(failureLine, failure->logSafeDescription);
        co_return;
    }
    co_await load(repo);
}

void BranchesViewModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void BranchesViewModel::setErrorMessage(const std::optional<QString> &message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}
