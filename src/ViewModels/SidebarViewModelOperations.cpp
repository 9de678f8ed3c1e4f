/*
 * Steps the sidebar's operations share: finding which configured remote a remote-tracking branch
 * belongs to, turning a refusal of an outdated ref into a warning, and refreshing the model once
 * HEAD may have moved. Answers from the service travel as a ServiceAnswer holding a value, a
 * failure, or neither when the call was cancelled, and the helpers pass that three-way result on.
 * The model's own members at the end match remote names, gate an operation on a loaded repository
 * and replace the tag list.
 */
#include "ViewModels/SidebarViewModelOperations.h"

#include "Models/StaleRefError.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/OperationReport.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/ToastType.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace SidebarOperations {

QString remoteShortRef(const QString &fullRefName)
{
    static const QString prefix = u"refs/remotes/"_s;
    return fullRefName.startsWith(prefix) ? fullRefName.mid(prefix.size()) : QString();
}

OperationFailure ownFailure(const QString &description, const QString &logSafe)
{
    // The description can hold a branch name or a stash message, so callers give the log a
    // separate text without it.
    return OperationFailure{description, logSafe, description};
}

QCoro::Task<ServiceAnswer<SidebarViewModel::RemoteBranchRef>>
resolveRemoteBranch(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo, BranchEntry branch)
{
    // Both members start unset. A cancelled listing enters neither branch below, so the caller
    // gets neither a value nor a failure.
    ServiceAnswer<SidebarViewModel::RemoteBranchRef> resolved;
    QFuture<QList<RemoteEntry>> listing = service->listRemotes(repo);
    const ServiceAnswer<QList<RemoteEntry>> remotes = co_await answerOf(listing);
    if (remotes.failure) {
        resolved.failure = remotes.failure;
    } else if (remotes.value) {
        QStringList names;
        for (const RemoteEntry &remote : *remotes.value)
            names.append(remote.name);
        resolved.value = SidebarViewModel::remoteBranchRef(branch.fullRefName, names);
        if (!resolved.value) {
            // Outside "refs/remotes/" the short form is empty, and the message falls back to the
            // branch's own name.
            const QString shortRef = remoteShortRef(branch.fullRefName);
            resolved.failure = ownFailure(u"no remote found for '"_s + (shortRef.isEmpty() ? branch.name : shortRef) + u"'"_s,
                                          u"no remote found"_s);
        }
    }
    co_return resolved;
}

void headChanged(const QPointer<SidebarViewModel> &self, const std::optional<RepoEntry> &reload)
{
    if (!self)
        return;
    if (reload)
        self->loadBranches(*reload);
    Q_EMIT self->checkoutCompleted();
}

std::optional<QString> shown(const QString &hash)
{
    // An empty hash must not travel as an expected tip; it becomes "no expectation" instead.
    return hash.isEmpty() ? std::nullopt : std::optional(hash);
}

namespace {

const OperationReport::Field kStale{u"result"_s, u"stale"_s};

void reportStale(const OperationReport &report, const QString &format, const QString &name)
{
    report.done({kStale}, localizedFormat(format, {name}), ToastType::warning);
}

} // namespace

bool reportedStale(const OperationReport &report, const std::exception_ptr &error, const QString &format)
{
    // The name shown comes from the error itself. For other outcomes nothing is reported, so the
    // caller must go on to its ordinary failure handling.
    const std::optional<StaleRefError> stale = staleRefOf(error);
    if (stale)
        reportStale(report, format, stale->ref());
    return stale.has_value();
}

// `report` is held by reference across the wait, so the caller must keep it alive until the task
// ends.
QCoro::Task<bool> leftDetachedHead(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo,
                                   std::optional<SidebarViewModel::AskedHead> askedOn, const OperationReport &report,
                                   QString format)
{
    if (!askedOn || askedOn->branch)
        co_return false;
    const ServiceAnswer<std::optional<QString>> now = co_await answerOf(service->currentBranch(repo));
    // A failed or cancelled lookup, like a HEAD that is still detached, lets the operation go
    // ahead.
    if (!now.value || !*now.value)
        co_return false;
    reportStale(report, format, **now.value);
    co_return true;
}

} // namespace SidebarOperations

// The longest matching remote wins, since remote names may contain slashes: with "team" and
// "team/ci" configured, "refs/remotes/team/ci/fix" gives "team/ci" and "fix", not "team" and
// "ci/fix".
std::optional<SidebarViewModel::RemoteBranchRef> SidebarViewModel::remoteBranchRef(const QString &fullRefName,
                                                                                   const QStringList &remotes)
{
    const QString shortRef = SidebarOperations::remoteShortRef(fullRefName);
    std::optional<RemoteBranchRef> best;
    for (const QString &remote : remotes) {
        // At least one character must follow the slash: "origin/" has 7 characters, no more than 6
        // + 1, and is skipped.
        if (remote.isEmpty() || shortRef.size() <= remote.size() + 1 || !shortRef.startsWith(remote + u'/'))
            continue;
        if (!best || remote.size() > best->remote.size())
            best = RemoteBranchRef{remote, shortRef.mid(remote.size() + 1)};
    }
    return best;
}

// Returns a copy, so an operation keeps the repository it began with even if the model moves to
// another while it waits. Without a toast manager a missing repository goes unannounced.
std::optional<RepoEntry> SidebarViewModel::operationRepo(ToastManager *toasts) const
{
    if (!m_repo && toasts)
        toasts->show(u"No repository loaded"_s, ToastType::error, toastDuration(ToastType::error));
    return m_repo;
}

void SidebarViewModel::setLocalTags(const QList<TagEntry> &tags)
{
    if (tags == m_localTags)
        return;
    m_localTags = tags;
    Q_EMIT tagsChanged();
}
