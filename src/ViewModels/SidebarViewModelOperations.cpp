#include "ViewModels/SidebarViewModel.h"

#include "Models/StatusResult.h"
#include "Services/GitServiceProtocol.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/ToastType.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QMap>
#include <QtCore/QPointer>

#include <variant>

using namespace Qt::StringLiterals;

namespace {

using Parameters = QMap<QString, QString>;

void show(const QPointer<ToastManager> &toasts, const QString &text, ToastType type)
{
    if (toasts)
        toasts->show(text, type, toastDuration(type));
}

void notice(const QPointer<ToastManager> &toasts, const QString &text) { show(toasts, text, ToastType::notice); }

// How one operation reports a failed step: its reason line, its failure signal and the prefix
// of its error toast. A failure reloads nothing and changes no field.
struct Frame
{
    const Log::Logger &log;
    const char *reasonLine;
    QString signal;
    Parameters failureParameters;
    QString prefix;

    void fail(const OperationFailure &failure, const QPointer<ToastManager> &toasts) const
    {
        fail(failure, toasts, prefix);
    }
    void fail(const OperationFailure &failure, const QPointer<ToastManager> &toasts, const QString &toastPrefix) const
    {
        log.error(reasonLine, failure.logSafeDescription);
        sendUsageSignal(signal, failureParameters);
        show(toasts, toastPrefix + failure.toastText, ToastType::error);
    }
    // True when the call gave a value; a failure is reported, a cancelled call ends silently.
    template <class T>
    bool passed(const ServiceAnswer<T> &answer, const QPointer<ToastManager> &toasts, const QString &toastPrefix = {}) const
    {
        if (answer.failure)
            fail(*answer.failure, toasts, toastPrefix.isEmpty() ? prefix : toastPrefix);
        return answer.value.has_value();
    }
};

// A failure found by the operation itself rather than by git.
OperationFailure ownFailure(const QString &description, const QString &logSafe)
{
    return OperationFailure{description, logSafe, description};
}

const Parameters kError{{u"result"_s, u"error"_s}};

// Tracked changes, staged or not, and unmerged paths block a checkout; untracked and ignored
// files never do.
bool hasUncommittedChanges(const StatusResult &status)
{
    for (const FileChange &file : status.files) {
        if (std::holds_alternative<FileStatusKind::Tracked>(file.status.base())
            || std::holds_alternative<FileStatusKind::Unmerged>(file.status.base()))
            return true;
    }
    return false;
}

const QString kUncommittedChanges = u"Cannot checkout: you have uncommitted changes. Commit or stash them first."_s;

QString count(qsizetype n) { return QString::number(n); }

QString remoteShortRef(const QString &fullRefName)
{
    static const QString prefix = u"refs/remotes/"_s;
    return fullRefName.startsWith(prefix) ? fullRefName.mid(prefix.size()) : QString();
}

QStringList remoteNames(const QList<RemoteEntry> &remotes)
{
    QStringList names;
    for (const RemoteEntry &remote : remotes)
        names.append(remote.name);
    return names;
}

// The remote of a remote-tracking branch, from the configured remotes; a failure when there is
// none or the listing failed. Neither: cancelled.
QCoro::Task<ServiceAnswer<SidebarViewModel::RemoteBranchRef>> resolveRemoteBranch(std::shared_ptr<GitServiceProtocol> service,
                                                                          RepoEntry repo, BranchEntry branch)
{
    ServiceAnswer<SidebarViewModel::RemoteBranchRef> resolved;
    QFuture<QList<RemoteEntry>> listing = service->listRemotes(repo);
    const ServiceAnswer<QList<RemoteEntry>> remotes = co_await answerOf(listing);
    if (remotes.failure) {
        resolved.failure = remotes.failure;
    } else if (remotes.value) {
        resolved.value = SidebarViewModel::remoteBranchRef(branch.fullRefName, remoteNames(*remotes.value));
        if (!resolved.value) {
            const QString shortRef = remoteShortRef(branch.fullRefName);
            resolved.failure = ownFailure(u"no remote found for '"_s + (shortRef.isEmpty() ? branch.name : shortRef) + u"'"_s,
                                          u"no remote found"_s);
        }
    }
    co_return resolved;
}

// The current index of the stash with the record's commit, from a fresh listing: an absent
// index when it is no longer listed. Neither a value nor a failure: cancelled.
QCoro::Task<ServiceAnswer<std::optional<int>>> currentStashIndex(std::shared_ptr<GitServiceProtocol> service,
                                                          RepoEntry repo, StashEntry stash)
{
    ServiceAnswer<std::optional<int>> found;
    QFuture<QList<StashEntry>> listing = service->stashList(repo);
    const ServiceAnswer<QList<StashEntry>> stashes = co_await answerOf(listing);
    found.failure = stashes.failure;
    if (stashes.value) {
        found.value = std::optional<int>();
        for (const StashEntry &entry : *stashes.value) {
            if (entry.hash == stash.hash) {
                found.value = int(entry.index);
                break;
            }
        }
    }
    co_return found;
}

OperationFailure stashGone(const StashEntry &stash)
{
    return ownFailure(u"stash '"_s + stash.message + u"' is no longer in the stash list"_s, u"stash no longer listed"_s);
}

// The conflict count of a merge-like result, when it stopped on conflicts.
std::optional<qsizetype> conflictCount(const MergeResult &result)
{
    if (const auto *conflict = std::get_if<MergeResult::Conflict>(&result.base()))
        return conflict->files.size();
    return std::nullopt;
}

} // namespace

std::optional<SidebarViewModel::RemoteBranchRef> SidebarViewModel::remoteBranchRef(const QString &fullRefName,
                                                                                   const QStringList &remotes)
{
    const QString shortRef = remoteShortRef(fullRefName);
    std::optional<RemoteBranchRef> best;
    for (const QString &remote : remotes) {
        if (remote.isEmpty() || shortRef.size() <= remote.size() + 1 || !shortRef.startsWith(remote + u'/'))
            continue;
        if (!best || remote.size() > best->remote.size())
            best = RemoteBranchRef{remote, shortRef.mid(remote.size() + 1)};
    }
    return best;
}

std::optional<RepoEntry> SidebarViewModel::operationRepo(ToastManager *toasts) const
{
    if (!m_repo)
        show(QPointer<ToastManager>(toasts), u"No repository loaded"_s, ToastType::error);
    return m_repo;
}

void SidebarViewModel::setLocalTags(const QList<TagEntry> &tags)
{
    if (tags == m_localTags)
        return;
    m_localTags = tags;
    Q_EMIT tagsChanged();
}

// --- Checkout and push

QCoro::Task<> SidebarViewModel::checkoutBranch(QString name, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const Frame frame{Log::refs(), "op=branch.checkout reason=%{public}s", u"branch.checkout"_s, kError,
                      u"Checkout failed: "_s};
    Log::refs().debug("op=branch.checkout");

    // A failing read, or a detached HEAD, goes on to the checkout.
    QFuture<std::optional<QString>> headRead = service->currentBranch(*repo);
    const ServiceAnswer<std::optional<QString>> head = co_await answerOf(headRead);
    if (!self || (!head.value && !head.failure))
        co_return;
    if (head.value && *head.value == name) {
        Log::refs().info("op=branch.checkout result=alreadyOn verified=head");
        sendUsageSignal(u"branch.checkout"_s, {{u"result"_s, u"alreadyOn"_s}});
        notice(toasts, u"Already on branch '"_s + name + u"'"_s);
        self->loadBranches(*repo);
        co_return;
    }

    QFuture<StatusResult> statusRead = service->status(*repo);
    const ServiceAnswer<StatusResult> status = co_await answerOf(statusRead);
    if (!self || !frame.passed(status, toasts, u"Failed to check status: "_s))
        co_return;
    if (hasUncommittedChanges(*status.value)) {
        Log::refs().debug("op=branch.checkout blocked=true reason=uncommittedChanges");
        show(toasts, kUncommittedChanges, ToastType::error);
        co_return;
    }

    QFuture<void> checkout = service->checkoutBranch(*repo, name);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(checkout);
    if (!self || !frame.passed(done, toasts))
        co_return;
    Log::refs().info("op=branch.checkout");
    sendUsageSignal(u"branch.checkout"_s);

    // git said yes; HEAD says where it really is.
    QFuture<std::optional<QString>> verifyRead = service->currentBranch(*repo);
    const ServiceAnswer<std::optional<QString>> verified = co_await answerOf(verifyRead);
    if (!self)
        co_return;
    const std::optional<QString> landed = verified.value ? *verified.value : std::nullopt;
    if (landed == name) {
        notice(toasts, u"Switched to branch '"_s + name + u"'"_s);
    } else {
        show(toasts,
             u"Checkout did not land on '"_s + name + u"' (HEAD is '"_s + landed.value_or(u"detached"_s)
                 + u"'). Resolve in terminal."_s,
             ToastType::warning);
    }
    self->loadBranches(*repo);
    Q_EMIT self->checkoutCompleted();
}

QCoro::Task<> SidebarViewModel::checkoutRemoteBranch(BranchEntry branch, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const Frame frame{Log::refs(), "op=branch.checkout scope=remote reason=%{public}s", u"branch.checkout"_s,
                      {{u"result"_s, u"error"_s}, {u"scope"_s, u"remote"_s}}, u"Checkout failed: "_s};
    Log::refs().debug("op=branch.checkout scope=remote");

    QFuture<StatusResult> statusRead = service->status(*repo);
    const ServiceAnswer<StatusResult> status = co_await answerOf(statusRead);
    if (!self || !frame.passed(status, toasts, u"Failed to check status: "_s))
        co_return;
    if (hasUncommittedChanges(*status.value)) {
        Log::refs().debug("op=branch.checkout scope=remote blocked=true reason=uncommittedChanges");
        show(toasts, kUncommittedChanges, ToastType::error);
        co_return;
    }

    if (!branch.fullRefName.startsWith(u"refs/remotes/"_s)) {
        show(toasts, u"Not a remote branch: "_s + branch.name, ToastType::error);
        co_return;
    }
    const QString shortRef = remoteShortRef(branch.fullRefName);
    const QStringList pieces = shortRef.split(u'/', Qt::SkipEmptyParts);
    const qsizetype cut = shortRef.indexOf(u'/', shortRef.indexOf(pieces.value(0)));
    QString localName = pieces.size() >= 2 ? shortRef.mid(cut + 1) : QString();
    if (pieces.size() < 2 || localName.isEmpty()) {
        show(toasts, u"Invalid remote branch ref: "_s + branch.fullRefName, ToastType::error);
        co_return;
    }
    // A remote's name may hold a slash ("team/upstream"): the longest configured name that
    // begins the ref is its remote, as for a delete or a pull. Without one, the first piece.
    const ServiceAnswer<RemoteBranchRef> target = co_await resolveRemoteBranch(service, *repo, branch);
    if (!self)
        co_return;
    if (target.value && !target.value->branch.isEmpty())
        localName = target.value->branch;

    const bool localExists = std::any_of(m_localBranches.cbegin(), m_localBranches.cend(),
                                         [&](const BranchEntry &entry) { return entry.name == localName; });
    QFuture<void> checkout = localExists ? service->checkoutBranch(*repo, localName)
                                         : service->checkoutNewBranch(*repo, localName, shortRef);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(checkout);
    if (!self || !frame.passed(done, toasts))
        co_return;
    if (localExists) {
        Log::refs().info("op=branch.checkout scope=remote localExists=true");
        sendUsageSignal(u"branch.checkout"_s, {{u"scope"_s, u"remote"_s}, {u"localExists"_s, u"true"_s}});
        notice(toasts, u"Switched to local branch '"_s + localName + u"'"_s);
    } else {
        Log::refs().info("op=branch.checkout scope=remote localExists=false");
        sendUsageSignal(u"branch.checkout"_s, {{u"scope"_s, u"remote"_s}, {u"localExists"_s, u"false"_s}});
        notice(toasts, u"Created and switched to '"_s + localName + u"' tracking '"_s + shortRef + u"'"_s);
    }
    self->loadBranches(*repo);
    Q_EMIT self->checkoutCompleted();
}

QCoro::Task<> SidebarViewModel::checkoutTag(TagEntry tag, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const Frame frame{Log::refs(), "op=tag.checkout reason=%{public}s", u"tag.checkout"_s, kError,
                      u"Checkout failed: "_s};

    QFuture<StatusResult> statusRead = service->status(*repo);
    const ServiceAnswer<StatusResult> status = co_await answerOf(statusRead);
    if (!self || !frame.passed(status, toasts, u"Failed to check status: "_s))
        co_return;
    if (hasUncommittedChanges(*status.value)) {
        show(toasts, kUncommittedChanges, ToastType::error);
        co_return;
    }

    QFuture<void> checkout = service->checkoutTag(*repo, tag.name);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(checkout);
    if (!self || !frame.passed(done, toasts))
        co_return;
    Log::refs().info("op=tag.checkout");
    sendUsageSignal(u"tag.checkout"_s);
    notice(toasts, u"Checked out tag '"_s + tag.name + u"' (detached HEAD)"_s);
    self->loadBranches(*repo);
    Q_EMIT self->checkoutCompleted();
}

QCoro::Task<> SidebarViewModel::pushTag(TagEntry tag, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const Frame frame{Log::refs(), "op=tag.push reason=%{public}s", u"tag.push"_s, kError, u"Push tag failed: "_s};
    const QString remote = remoteNameForCurrentBranch(m_localBranches);

    QFuture<void> push = m_service->pushTag(*repo, tag.name, remote);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(push);
    if (!self || !frame.passed(done, toasts))
        co_return;
    Log::refs().info("op=tag.push");
    sendUsageSignal(u"tag.push"_s);
    notice(toasts, u"Pushed tag '"_s + tag.name + u"' to "_s + remote);
    self->insertRemoteTagName(tag.name);
    Q_EMIT self->checkoutCompleted();
}

QCoro::Task<> SidebarViewModel::pushBranch(BranchEntry branch, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const Frame frame{Log::refs(), "op=branch.push reason=%{public}s", u"branch.push"_s, kError, u"Push failed: "_s};
    const QString remote = remoteNameForBranch(branch.name, m_localBranches);

    QFuture<void> push = m_service->pushBranch(*repo, branch.name, remote);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(push);
    if (!self || !frame.passed(done, toasts))
        co_return;
    Log::refs().info("op=branch.push");
    sendUsageSignal(u"branch.push"_s);
    notice(toasts, u"Pushed '"_s + branch.name + u"' to "_s + remote);
    self->loadBranches(*repo);
    Q_EMIT self->checkoutCompleted();
}

// --- Merge, fast-forward and rebase

QCoro::Task<> SidebarViewModel::fastForward(BranchEntry branch, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const QString name = branch.name;

    QFuture<MergeResult> request = m_service->fastForwardMerge(*repo, name);
    const ServiceAnswer<MergeResult> answer = co_await answerOf(request);
    if (!self)
        co_return;
    if (answer.failure) {
        // git's own reason: the branches may have diverged, or local changes stand in the way.
        Log::ops().error("op=branch.fastforward reason=%{public}s", answer.failure->logSafeDescription);
        sendUsageSignal(u"branch.fastforward"_s, kError);
        show(toasts, u"Cannot fast-forward: "_s + answer.failure->toastText, ToastType::error);
        co_return;
    }
    if (!answer.value)
        co_return;
    if (std::holds_alternative<MergeResult::AlreadyUpToDate>(answer.value->base())) {
        Log::ops().info("op=branch.fastforward result=alreadyUpToDate");
        sendUsageSignal(u"branch.fastforward"_s, {{u"result"_s, u"alreadyUpToDate"_s}});
        notice(toasts, u"Already up to date with '"_s + name + u"'"_s);
        co_return;
    }
    if (std::holds_alternative<MergeResult::FastForward>(answer.value->base())) {
        Log::ops().info("op=branch.fastforward result=fastForward");
        sendUsageSignal(u"branch.fastforward"_s, {{u"result"_s, u"fastForward"_s}});
        notice(toasts, u"Fast-forwarded to '"_s + name + u"'"_s);
    } else {
        Log::ops().info("op=branch.fastforward result=merged");
        sendUsageSignal(u"branch.fastforward"_s, {{u"result"_s, u"merged"_s}});
        notice(toasts, u"Merged '"_s + name + u"'"_s);
    }
    self->loadBranches(*repo);
    Q_EMIT self->checkoutCompleted();
}

QCoro::Task<> SidebarViewModel::merge(QString name, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const Frame frame{Log::ops(), "op=merge reason=%{public}s", u"merge"_s, kError, u"Merge failed: "_s};

    QFuture<MergeResult> request = m_service->merge(*repo, name);
    const ServiceAnswer<MergeResult> answer = co_await answerOf(request);
    if (!self || !frame.passed(answer, toasts))
        co_return;
    const MergeResult &result = *answer.value;
    if (const std::optional<qsizetype> conflicts = conflictCount(result)) {
        Log::ops().info("op=merge result=conflict conflictCount=%ld", qint64(*conflicts));
        sendUsageSignal(u"merge"_s, {{u"result"_s, u"conflict"_s}, {u"conflictCount"_s, count(*conflicts)}});
        show(toasts, u"Merge conflict in "_s + count(*conflicts) + u" file(s)"_s, ToastType::error);
        Q_EMIT self->checkoutCompleted();
        co_return;
    }
    if (std::holds_alternative<MergeResult::AlreadyUpToDate>(result.base())) {
        Log::ops().info("op=merge result=alreadyUpToDate");
        sendUsageSignal(u"merge"_s, {{u"result"_s, u"alreadyUpToDate"_s}});
        notice(toasts, u"Already up to date"_s);
        co_return;
    }
    if (std::holds_alternative<MergeResult::FastForward>(result.base())) {
        Log::ops().info("op=merge result=fastForward");
        sendUsageSignal(u"merge"_s, {{u"result"_s, u"fastForward"_s}});
        notice(toasts, u"Fast-forward merged '"_s + name + u"'"_s);
    } else {
        Log::ops().info("op=merge result=merged");
        sendUsageSignal(u"merge"_s, {{u"result"_s, u"merged"_s}});
        notice(toasts, u"Merged '"_s + name + u"'"_s);
    }
    self->loadBranches(*repo);
    Q_EMIT self->checkoutCompleted();
}

QCoro::Task<> SidebarViewModel::rebase(QString onto, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const Frame frame{Log::ops(), "op=rebase reason=%{public}s", u"rebase"_s, kError, u"Rebase failed: "_s};

    QFuture<RebaseResult> request = m_service->rebase(*repo, onto);
    const ServiceAnswer<RebaseResult> answer = co_await answerOf(request);
    if (!self || !frame.passed(answer, toasts))
        co_return;
    const RebaseResult &result = *answer.value;
    if (const auto *conflict = std::get_if<RebaseResult::Conflict>(&result.base())) {
        const qsizetype n = conflict->files.size();
        Log::ops().info("op=rebase result=conflict conflictCount=%ld", qint64(n));
        sendUsageSignal(u"rebase"_s, {{u"result"_s, u"conflict"_s}, {u"conflictCount"_s, count(n)}});
        show(toasts, u"Rebase conflict in "_s + count(n) + u" file(s) \u2014 resolve and continue"_s, ToastType::error);
        Q_EMIT self->checkoutCompleted();
        co_return;
    }
    if (std::holds_alternative<RebaseResult::AlreadyUpToDate>(result.base())) {
        Log::ops().info("op=rebase result=alreadyUpToDate");
        sendUsageSignal(u"rebase"_s, {{u"result"_s, u"alreadyUpToDate"_s}});
        notice(toasts, u"Already up to date"_s);
        co_return;
    }
    Log::ops().info("op=rebase result=success");
    sendUsageSignal(u"rebase"_s, {{u"result"_s, u"success"_s}});
    notice(toasts, u"Rebased onto '"_s + onto + u"'"_s);
    self->loadBranches(*repo);
    Q_EMIT self->checkoutCompleted();
}

QCoro::Task<QList<RebaseTodoEntry>> SidebarViewModel::loadRebaseTodo(QString onto, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    if (!m_repo)
        co_return QList<RebaseTodoEntry>();
    const RepoEntry repo = *m_repo;
    QFuture<QList<RebaseTodoEntry>> request = m_service->rebaseTodoList(repo, onto);
    const ServiceAnswer<QList<RebaseTodoEntry>> answer = co_await answerOf(request);
    if (answer.failure) {
        Log::ops().error("op=rebase.loadTodo reason=%{public}s", answer.failure->logSafeDescription);
        sendUsageSignal(u"rebase"_s, {{u"result"_s, u"error"_s}, {u"phase"_s, u"loadTodo"_s}});
        show(toasts, u"Load rebase todo failed: "_s + answer.failure->toastText, ToastType::error);
        co_return QList<RebaseTodoEntry>();
    }
    co_return answer.value.value_or(QList<RebaseTodoEntry>());
}

QCoro::Task<> SidebarViewModel::runInteractiveRebase(RebasePlan plan, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const Frame frame{Log::ops(), "op=rebase.interactive reason=%{public}s", u"rebase"_s,
                      {{u"result"_s, u"error"_s}, {u"phase"_s, u"interactive"_s}}, u"Interactive rebase failed: "_s};

    QFuture<InteractiveRebaseResult> request = m_service->interactiveRebase(*repo, plan);
    const ServiceAnswer<InteractiveRebaseResult> answer = co_await answerOf(request);
    if (!self || !frame.passed(answer, toasts))
        co_return;
    const InteractiveRebaseResult &result = *answer.value;
    if (const auto *stop = std::get_if<InteractiveRebaseResult::EditStop>(&result.base())) {
        Log::ops().info("op=rebase.interactive result=editStop step=%ld total=%ld", stop->currentStep,
                        stop->totalSteps);
        sendUsageSignal(u"rebase.interactive"_s, {{u"result"_s, u"editStop"_s},
                                                  {u"step"_s, count(stop->currentStep)},
                                                  {u"total"_s, count(stop->totalSteps)}});
        notice(toasts, u"Rebase paused at step "_s + count(stop->currentStep) + u"/"_s + count(stop->totalSteps)
                           + u" \u2014 amend and continue"_s);
        Q_EMIT self->checkoutCompleted();
        co_return;
    }
    if (const auto *conflict = std::get_if<InteractiveRebaseResult::Conflict>(&result.base())) {
        const qsizetype n = conflict->files.size();
        Log::ops().info("op=rebase.interactive result=conflict step=%ld total=%ld conflictCount=%ld",
                        conflict->currentStep, conflict->totalSteps, qint64(n));
        sendUsageSignal(u"rebase.interactive"_s, {{u"result"_s, u"conflict"_s},
                                                  {u"step"_s, count(conflict->currentStep)},
                                                  {u"total"_s, count(conflict->totalSteps)},
                                                  {u"conflictCount"_s, count(n)}});
        show(toasts,
             u"Rebase conflict at step "_s + count(conflict->currentStep) + u"/"_s + count(conflict->totalSteps)
                 + u" in "_s + count(n) + u" file(s) \u2014 resolve and continue"_s,
             ToastType::error);
        Q_EMIT self->checkoutCompleted();
        co_return;
    }
    Log::ops().info("op=rebase.interactive result=success");
    sendUsageSignal(u"rebase.interactive"_s, {{u"result"_s, u"success"_s}});
    notice(toasts, u"Interactive rebase completed"_s);
    self->loadBranches(*repo);
    Q_EMIT self->checkoutCompleted();
}

// --- Branches

QCoro::Task<> SidebarViewModel::createBranch(QString name, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const Frame frame{Log::refs(), "op=branch.created reason=%{public}s", u"branch.created"_s, kError,
                      u"Create branch failed: "_s};

    QFuture<void> request = m_service->createBranch(*repo, name, std::nullopt);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (!self || !frame.passed(done, toasts))
        co_return;
    Log::refs().info("op=branch.created");
    sendUsageSignal(u"branch.created"_s);
    notice(toasts, u"Created branch '"_s + name + u"'"_s);
    self->loadBranches(*repo);
}

QCoro::Task<> SidebarViewModel::renameBranch(BranchEntry branch, QString newName, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const Frame frame{Log::refs(), "op=branch.renamed reason=%{public}s", u"branch.renamed"_s, kError,
                      u"Rename failed: "_s};

    QFuture<void> request = m_service->renameBranch(*repo, branch.name, newName);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (!self || !frame.passed(done, toasts))
        co_return;
    Log::refs().info("op=branch.renamed");
    sendUsageSignal(u"branch.renamed"_s);
    notice(toasts, u"Renamed '"_s + branch.name + u"' to '"_s + newName + u"'"_s);
    self->loadBranches(*repo);
}

QCoro::Task<> SidebarViewModel::deleteBranch(BranchEntry branch, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const Frame frame{Log::refs(), "op=branch.deleted scope=local reason=%{public}s", u"branch.deleted"_s,
                      {{u"result"_s, u"error"_s}, {u"scope"_s, u"local"_s}}, u"Delete failed: "_s};

    QFuture<void> request = m_service->deleteBranch(*repo, branch.name, false);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (!self)
        co_return;
    if (done.failure) {
        // git runs untranslated, so its refusal of an unmerged branch reads the same everywhere.
        if (done.failure->description.contains(u"not fully merged"_s))
            self->setPendingForceDeleteBranch(branch);
        else
            frame.fail(*done.failure, toasts);
        co_return;
    }
    if (!done.value)
        co_return;
    Log::refs().info("op=branch.deleted scope=local force=false");
    sendUsageSignal(u"branch.deleted"_s, {{u"scope"_s, u"local"_s}, {u"force"_s, u"false"_s}});
    notice(toasts, u"Deleted branch '"_s + branch.name + u"'"_s);
    self->loadBranches(*repo);
}

QCoro::Task<> SidebarViewModel::confirmForceDeleteBranch(ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<BranchEntry> branch = m_pendingForceDeleteBranch;
    setPendingForceDeleteBranch(std::nullopt);
    if (!branch || !m_repo)
        co_return;
    const RepoEntry repo = *m_repo;
    const QPointer<SidebarViewModel> self(this);
    const Frame frame{Log::refs(), "op=branch.deleted scope=local force=true reason=%{public}s", u"branch.deleted"_s,
                      {{u"result"_s, u"error"_s}, {u"scope"_s, u"local"_s}, {u"force"_s, u"true"_s}},
                      u"Force delete failed: "_s};

    QFuture<void> request = m_service->deleteBranch(repo, branch->name, true);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (!self || !frame.passed(done, toasts))
        co_return;
    Log::refs().info("op=branch.deleted scope=local force=true confirmed=true");
    sendUsageSignal(u"branch.deleted"_s, {{u"scope"_s, u"local"_s}, {u"force"_s, u"true"_s}});
    notice(toasts, u"Force deleted branch '"_s + branch->name + u"'"_s);
    self->loadBranches(repo);
}

QCoro::Task<> SidebarViewModel::confirmDeleteRemoteBranch(ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<BranchEntry> branch = m_pendingRemoteDeleteBranch;
    setPendingRemoteDeleteBranch(std::nullopt);
    if (!branch || !m_repo)
        co_return;
    const RepoEntry repo = *m_repo;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const Frame frame{Log::refs(), "op=branch.deleted scope=remote reason=%{public}s", u"branch.deleted"_s,
                      {{u"result"_s, u"error"_s}, {u"scope"_s, u"remote"_s}}, u"Delete remote branch failed: "_s};

    // A remote delete cannot be undone: the remote must be one that is configured.
    const ServiceAnswer<RemoteBranchRef> target = co_await resolveRemoteBranch(service, repo, *branch);
    if (!self || !frame.passed(target, toasts))
        co_return;
    QFuture<void> request = service->deleteRemoteBranch(repo, target.value->remote, target.value->branch);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (!self || !frame.passed(done, toasts))
        co_return;
    Log::refs().info("op=branch.deleted scope=remote confirmed=true");
    sendUsageSignal(u"branch.deleted"_s, {{u"scope"_s, u"remote"_s}});
    notice(toasts, u"Deleted remote branch '"_s + target.value->remote + u'/' + target.value->branch + u"'"_s);
    self->loadBranches(repo);
}

QCoro::Task<> SidebarViewModel::pullBranch(BranchEntry branch, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const Frame frame{Log::refs(), "op=branch.pull reason=%{public}s", u"branch.pull"_s, kError, u"Pull failed: "_s};

    const ServiceAnswer<RemoteBranchRef> target = co_await resolveRemoteBranch(service, *repo, branch);
    if (!self || !frame.passed(target, toasts))
        co_return;
    // A pull of the bare remote would merge the current branch's own upstream: fetch the remote,
    // then merge the very branch the row shows.
    const QString shortRef = target.value->remote + u'/' + target.value->branch;
    QFuture<void> fetching = service->fetch(*repo, target.value->remote, false);
    const ServiceAnswer<ServiceDone> fetched = co_await answerOf(fetching);
    if (!self || !frame.passed(fetched, toasts))
        co_return;
    QFuture<MergeResult> merging = service->merge(*repo, shortRef);
    const ServiceAnswer<MergeResult> answer = co_await answerOf(merging);
    if (!self || !frame.passed(answer, toasts))
        co_return;
    const MergeResult &result = *answer.value;
    if (const std::optional<qsizetype> conflicts = conflictCount(result)) {
        Log::refs().info("op=branch.pull result=conflict conflictCount=%ld", qint64(*conflicts));
        sendUsageSignal(u"branch.pull"_s, {{u"result"_s, u"conflict"_s}, {u"conflictCount"_s, count(*conflicts)}});
        show(toasts, u"Pull conflict in "_s + count(*conflicts) + u" file(s)"_s, ToastType::error);
    } else if (std::holds_alternative<MergeResult::AlreadyUpToDate>(result.base())) {
        Log::refs().info("op=branch.pull result=alreadyUpToDate");
        sendUsageSignal(u"branch.pull"_s, {{u"result"_s, u"alreadyUpToDate"_s}});
        notice(toasts, u"Already up to date"_s);
    } else if (std::holds_alternative<MergeResult::FastForward>(result.base())) {
        Log::refs().info("op=branch.pull result=fastForward");
        sendUsageSignal(u"branch.pull"_s, {{u"result"_s, u"fastForward"_s}});
        notice(toasts, u"Pulled '"_s + shortRef + u"' (fast-forward)"_s);
    } else {
        Log::refs().info("op=branch.pull result=merged");
        sendUsageSignal(u"branch.pull"_s, {{u"result"_s, u"merged"_s}});
        notice(toasts, u"Pulled '"_s + shortRef + u"'"_s);
    }
    self->loadBranches(*repo);
    Q_EMIT self->checkoutCompleted();
}

// --- Tags

QCoro::Task<> SidebarViewModel::createTag(QString name, std::optional<QString> hash, std::optional<QString> message,
                                          ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const Frame frame{Log::refs(), "op=tag.created reason=%{public}s", u"tag.created"_s, kError,
                      u"Create tag failed: "_s};
    // A message, even an empty one, makes an annotated tag.
    const bool annotated = message.has_value();

    QFuture<void> request = service->createTag(*repo, name, hash, message);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (!self || !frame.passed(done, toasts))
        co_return;
    Log::refs().info("op=tag.created annotated=%{bool}d", annotated);
    sendUsageSignal(u"tag.created"_s, {{u"annotated"_s, annotated ? u"true"_s : u"false"_s}});
    notice(toasts, u"Created tag '"_s + name + u"'"_s);

    // The tag exists; a failing listing only leaves the list as it was.
    QFuture<QList<TagEntry>> listing = service->listTags(*repo);
    const ServiceAnswer<QList<TagEntry>> tags = co_await answerOf(listing);
    if (self && tags.value)
        self->setLocalTags(*tags.value);
}

QCoro::Task<> SidebarViewModel::confirmDeleteTag(ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<TagEntry> tag = m_pendingDeleteTag;
    setPendingDeleteTag(std::nullopt);
    if (!tag || !m_repo)
        co_return;
    const RepoEntry repo = *m_repo;
    const QPointer<SidebarViewModel> self(this);
    const Frame frame{Log::refs(), "op=tag.deleted reason=%{public}s", u"tag.deleted"_s, kError,
                      u"Delete tag failed: "_s};

    QFuture<void> request = m_service->deleteTag(repo, tag->name);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (!self || !frame.passed(done, toasts))
        co_return;
    Log::refs().info("op=tag.deleted");
    sendUsageSignal(u"tag.deleted"_s);
    notice(toasts, u"Deleted tag '"_s + tag->name + u"'"_s);
    QList<TagEntry> remaining = self->m_localTags;
    remaining.removeIf([&](const TagEntry &entry) { return entry.name == tag->name; });
    self->setLocalTags(remaining);
}

QCoro::Task<std::optional<QString>> SidebarViewModel::tagDetail(TagEntry tag, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return std::nullopt;
    const Frame frame{Log::refs(), "op=tag.detail reason=%{public}s", u"tag"_s,
                      {{u"result"_s, u"error"_s}, {u"phase"_s, u"detail"_s}}, u"Failed to get tag detail: "_s};
    QFuture<QString> request = m_service->tagDetail(*repo, tag.name);
    const ServiceAnswer<QString> answer = co_await answerOf(request);
    if (answer.failure) {
        frame.fail(*answer.failure, toasts);
        co_return std::nullopt;
    }
    co_return answer.value;
}

// --- Stashes

QCoro::Task<> SidebarViewModel::applyStash(StashEntry stash, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const Frame frame{Log::staging(), "op=stash.apply reason=%{public}s", u"stash"_s,
                      {{u"result"_s, u"error"_s}, {u"phase"_s, u"apply"_s}}, u"Apply stash failed: "_s};

    const ServiceAnswer<std::optional<int>> index = co_await currentStashIndex(service, *repo, stash);
    if (!self || !frame.passed(index, toasts))
        co_return;
    if (!*index.value) {
        frame.fail(stashGone(stash), toasts);
        self->loadStashes(*repo);
        co_return;
    }
    QFuture<OperationResult> request = service->stashApply(*repo, **index.value, stash.hash);
    const ServiceAnswer<OperationResult> answer = co_await answerOf(request);
    if (!self || !frame.passed(answer, toasts))
        co_return;
    if (const auto *conflict = std::get_if<OperationResult::Conflict>(&answer.value->base())) {
        const qsizetype n = conflict->files.size();
        Log::staging().info("op=stash.apply result=conflict conflictCount=%ld", qint64(n));
        sendUsageSignal(u"stash.apply"_s, {{u"result"_s, u"conflict"_s}, {u"conflictCount"_s, count(n)}});
        show(toasts, u"Stash apply conflict in "_s + count(n) + u" file(s)"_s, ToastType::error);
    } else {
        Log::staging().info("op=stash.apply result=success");
        sendUsageSignal(u"stash.apply"_s, {{u"result"_s, u"success"_s}});
        notice(toasts, u"Applied stash: "_s + stash.message);
    }
    Q_EMIT self->checkoutCompleted();
}

QCoro::Task<> SidebarViewModel::applyAndDropStash(StashEntry stash, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const Frame frame{Log::staging(), "op=stash.applyAndDrop reason=%{public}s", u"stash"_s,
                      {{u"result"_s, u"error"_s}, {u"phase"_s, u"applyAndDrop"_s}}, u"Apply stash failed: "_s};
    const Frame dropFrame{Log::staging(), "op=stash.applyAndDrop dropResult=failed reason=%{public}s",
                          u"stash.applyAndDrop"_s, {{u"result"_s, u"error"_s}, {u"dropResult"_s, u"failed"_s}},
                          u"Applied OK but drop failed: "_s};

    const ServiceAnswer<std::optional<int>> index = co_await currentStashIndex(service, *repo, stash);
    if (!self || !frame.passed(index, toasts))
        co_return;
    if (!*index.value) {
        frame.fail(stashGone(stash), toasts);
        self->loadStashes(*repo);
        co_return;
    }
    QFuture<OperationResult> request = service->stashApply(*repo, **index.value, stash.hash);
    const ServiceAnswer<OperationResult> answer = co_await answerOf(request);
    if (!self || !frame.passed(answer, toasts))
        co_return;
    if (const auto *conflict = std::get_if<OperationResult::Conflict>(&answer.value->base())) {
        const qsizetype n = conflict->files.size();
        Log::staging().info("op=stash.applyAndDrop applyResult=conflict conflictCount=%ld", qint64(n));
        sendUsageSignal(u"stash.applyAndDrop"_s, {{u"applyResult"_s, u"conflict"_s}, {u"conflictCount"_s, count(n)}});
        show(toasts, u"Stash apply conflict in "_s + count(n) + u" file(s) \u2014 stash kept"_s, ToastType::error);
        Q_EMIT self->checkoutCompleted();
        co_return;
    }
    Log::staging().info("op=stash.applyAndDrop applyResult=success");
    sendUsageSignal(u"stash.applyAndDrop"_s, {{u"applyResult"_s, u"success"_s}});
    notice(toasts, u"Applied stash: "_s + stash.message);
    Q_EMIT self->checkoutCompleted();
    if (!self)
        co_return;

    // The apply took time: look the stash up again before dropping it.
    const ServiceAnswer<std::optional<int>> again = co_await currentStashIndex(service, *repo, stash);
    if (!self || !dropFrame.passed(again, toasts))
        co_return;
    if (!*again.value) {
        dropFrame.fail(stashGone(stash), toasts);
        self->loadStashes(*repo);
        co_return;
    }
    QFuture<void> dropping = service->stashDrop(*repo, **again.value, stash.hash);
    const ServiceAnswer<ServiceDone> dropped = co_await answerOf(dropping);
    if (!self || !dropFrame.passed(dropped, toasts))
        co_return;
    Log::staging().info("op=stash.applyAndDrop dropResult=success");
    sendUsageSignal(u"stash.applyAndDrop"_s, {{u"dropResult"_s, u"success"_s}});
    notice(toasts, u"Dropped stash: "_s + stash.message);
    self->loadStashes(*repo);
}

void SidebarViewModel::requestDropStash(const StashEntry &stash, ToastManager *toasts)
{
    if (!operationRepo(toasts))
        return;
    setPendingDropStash(stash);
}

QCoro::Task<> SidebarViewModel::confirmDropStash(ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<StashEntry> stash = m_pendingDropStash;
    setPendingDropStash(std::nullopt);
    if (!stash || !m_repo)
        co_return;
    const RepoEntry repo = *m_repo;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const Frame frame{Log::staging(), "op=stash.drop reason=%{public}s", u"stash"_s,
                      {{u"result"_s, u"error"_s}, {u"phase"_s, u"drop"_s}}, u"Drop stash failed: "_s};

    // A drop cannot be undone: it must hit the stash the user confirmed, wherever it now stands.
    const ServiceAnswer<std::optional<int>> index = co_await currentStashIndex(service, repo, *stash);
    if (!self || !frame.passed(index, toasts))
        co_return;
    if (!*index.value) {
        frame.fail(stashGone(*stash), toasts);
        self->loadStashes(repo);
        co_return;
    }
    QFuture<void> request = service->stashDrop(repo, **index.value, stash->hash);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (!self || !frame.passed(done, toasts))
        co_return;
    Log::staging().info("op=stash.drop");
    sendUsageSignal(u"stash.drop"_s);
    notice(toasts, u"Dropped stash: "_s + stash->message);
    self->loadStashes(repo);
}
