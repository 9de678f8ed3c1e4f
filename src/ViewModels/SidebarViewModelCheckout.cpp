// The sidebar's checkouts of a branch, a remote branch or a tag, and its pushes of a branch or a
// tag. A checkout pressed is made also when the tab closes before its turn: it was asked for, and
// what is pressed after it must not run on the branch it should have left. Without the model only
// its refresh is lost; the toasts go to the window's manager.

#include "ViewModels/SidebarViewModel.h"

#include "Models/GitServiceError.h"
#include "Models/StatusResult.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Support/Log.h"
#include "ViewModels/OperationReport.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/SidebarViewModelOperations.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/ToastType.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <algorithm>
#include <variant>

using namespace Qt::StringLiterals;
using SidebarOperations::remoteShortRef;

namespace {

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
const QString kStatusFailed = u"Failed to check status: "_s;

// A checkout killed halfway leaves index.lock behind and a working tree that differs from the
// index: the lock, not the user's changes, stands in the way then.
std::optional<QString> heldIndexLock(const RepoEntry &repo)
{
    if (!repo.gitDirPath || repo.gitDirPath->isEmpty())
        return std::nullopt;
    const QString lock = QDir::cleanPath(QDir(*repo.gitDirPath).filePath(u"index.lock"_s));
    return QFileInfo::exists(lock) ? std::optional(lock) : std::nullopt;
}

// Why changes in the working tree refuse a checkout, and the reason's log word.
std::pair<QString, QString> changesRefusal(const RepoEntry &repo)
{
    if (const std::optional<QString> lock = heldIndexLock(repo))
        return {u"Cannot checkout: "_s + GitServiceError::heldLockAdvice(*lock), u"indexLocked"_s};
    return {kUncommittedChanges, u"uncommittedChanges"_s};
}

} // namespace

QCoro::Task<> SidebarViewModel::checkoutBranch(QString name, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const OperationReport report(Log::refs(), u"branch.checkout"_s, toasts, u"Checkout failed: "_s);
    Log::refs().debug("op=branch.checkout");

    // A failing read, or a detached HEAD, goes on to the checkout.
    QFuture<std::optional<QString>> headRead = service->currentBranch(*repo);
    const ServiceAnswer<std::optional<QString>> head = co_await answerOf(headRead);
    if (!head.value && !head.failure)
        co_return;
    if (head.value && *head.value == name) {
        report.done({{u"result"_s, u"alreadyOn"_s}}, u"Already on branch '"_s + name + u"'"_s, ToastType::notice,
                    {{u"verified"_s, u"head"_s}});
        if (self)
            self->loadBranches(*repo);
        co_return;
    }

    QFuture<StatusResult> statusRead = service->status(*repo);
    const ServiceAnswer<StatusResult> status = co_await answerOf(statusRead);
    if (!report.passed(status, kStatusFailed))
        co_return;
    if (hasUncommittedChanges(*status.value)) {
        const auto [refusal, reason] = changesRefusal(*repo);
        report.refused({{u"blocked"_s, u"true"_s}, {u"reason"_s, reason}}, refusal);
        co_return;
    }

    QFuture<void> checkout = service->checkoutBranch(*repo, name);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(checkout);
    if (!report.passed(done))
        co_return;
    report.done({});

    // git said yes; HEAD says where it really is.
    QFuture<std::optional<QString>> verifyRead = service->currentBranch(*repo);
    const ServiceAnswer<std::optional<QString>> verified = co_await answerOf(verifyRead);
    const std::optional<QString> landed = verified.value ? *verified.value : std::nullopt;
    if (landed == name) {
        report.toast(u"Switched to branch '"_s + name + u"'"_s);
    } else {
        report.toast(u"Checkout did not land on '"_s + name + u"' (HEAD is '"_s + landed.value_or(u"detached"_s)
                         + u"'). Resolve in terminal."_s,
                     ToastType::warning);
    }
    SidebarOperations::headChanged(self, *repo);
}

QCoro::Task<> SidebarViewModel::checkoutRemoteBranch(BranchEntry branch, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    // Read again at the turn while the list is there: a branch made meanwhile is then known.
    QList<BranchEntry> localBranches = m_localBranches;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const OperationReport::Field remoteScope{u"scope"_s, u"remote"_s};
    const OperationReport report(Log::refs(), u"branch.checkout"_s, toasts, u"Checkout failed: "_s, {remoteScope});
    Log::refs().debug("op=branch.checkout scope=remote");

    QFuture<StatusResult> statusRead = service->status(*repo);
    const ServiceAnswer<StatusResult> status = co_await answerOf(statusRead);
    if (!report.passed(status, kStatusFailed))
        co_return;
    if (hasUncommittedChanges(*status.value)) {
        const auto [refusal, reason] = changesRefusal(*repo);
        report.refused({remoteScope, {u"blocked"_s, u"true"_s}, {u"reason"_s, reason}}, refusal);
        co_return;
    }

    if (!branch.fullRefName.startsWith(u"refs/remotes/"_s)) {
        report.toast(u"Not a remote branch: "_s + branch.name, ToastType::error);
        co_return;
    }
    const QString shortRef = remoteShortRef(branch.fullRefName);
    const QStringList pieces = shortRef.split(u'/', Qt::SkipEmptyParts);
    const qsizetype cut = shortRef.indexOf(u'/', shortRef.indexOf(pieces.value(0)));
    QString localName = pieces.size() >= 2 ? shortRef.mid(cut + 1) : QString();
    if (pieces.size() < 2 || localName.isEmpty()) {
        report.toast(u"Invalid remote branch ref: "_s + branch.fullRefName, ToastType::error);
        co_return;
    }
    // A remote's name may hold a slash ("team/upstream"): the longest configured name that
    // begins the ref is its remote, as for a delete or a pull. Without one, the first piece.
    const ServiceAnswer<RemoteBranchRef> target = co_await SidebarOperations::resolveRemoteBranch(service, *repo, branch);
    if (target.value && !target.value->branch.isEmpty())
        localName = target.value->branch;

    if (self)
        localBranches = self->m_localBranches;
    const bool localExists = std::any_of(localBranches.cbegin(), localBranches.cend(),
                                         [&](const BranchEntry &entry) { return entry.name == localName; });
    QFuture<void> checkout = localExists ? service->checkoutBranch(*repo, localName)
                                         : service->checkoutNewBranch(*repo, localName, branch.fullRefName);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(checkout);
    if (!report.passed(done))
        co_return;
    if (localExists) {
        report.done({remoteScope, {u"localExists"_s, u"true"_s}}, u"Switched to local branch '"_s + localName + u"'"_s);
    } else {
        report.done({remoteScope, {u"localExists"_s, u"false"_s}},
                    u"Created and switched to '"_s + localName + u"' tracking '"_s + shortRef + u"'"_s);
    }
    SidebarOperations::headChanged(self, *repo);
}

QCoro::Task<> SidebarViewModel::checkoutTag(TagEntry tag, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const OperationReport report(Log::refs(), u"tag.checkout"_s, toasts, u"Checkout failed: "_s);

    QFuture<StatusResult> statusRead = service->status(*repo);
    const ServiceAnswer<StatusResult> status = co_await answerOf(statusRead);
    if (!report.passed(status, kStatusFailed))
        co_return;
    if (hasUncommittedChanges(*status.value)) {
        report.toast(changesRefusal(*repo).first, ToastType::error);
        co_return;
    }

    QFuture<void> checkout = service->checkoutTag(*repo, tag.name);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(checkout);
    if (!report.passed(done))
        co_return;
    report.done({}, u"Checked out tag '"_s + tag.name + u"' (detached HEAD)"_s);
    SidebarOperations::headChanged(self, *repo);
}

QCoro::Task<> SidebarViewModel::pushTag(TagEntry tag, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const OperationReport report(Log::refs(), u"tag.push"_s, toasts, u"Push tag failed: "_s);
    const QString remote = pushRemoteForCurrentBranch(m_localBranches);

    // After the pulls asked for before it have merged: it publishes what they brought.
    co_await RepoActionQueue::of(repo->path)->afterPulls();
    if (!self)
        co_return;
    QFuture<void> push = m_service->pushTag(*repo, tag.name, remote);
    const ServiceAnswer<ServiceDone> done = co_await shownRemoteCall(push, localized(u"Pushing…"_s));
    if (!self || !report.passed(done)) {
        if (self && done.cancelled() && !self->m_remoteCalls.isCancelled())
            report.toast(localized(u"Push cancelled"_s));
        co_return;
    }
    report.done({}, u"Pushed tag '"_s + tag.name + u"' to "_s + remote);
    self->insertRemoteTagName(tag.name);
    SidebarOperations::headChanged(self, std::nullopt);
}

QCoro::Task<> SidebarViewModel::pushBranch(BranchEntry branch, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const OperationReport report(Log::refs(), u"branch.push"_s, toasts, u"Push failed: "_s);
    const QString remote = remoteNameForBranch(branch.name, m_localBranches);

    // After the pulls asked for before it have merged: it publishes what they brought.
    co_await RepoActionQueue::of(repo->path)->afterPulls();
    if (!self)
        co_return;
    QFuture<void> push = m_service->pushBranch(*repo, branch.name, remote);
    const ServiceAnswer<ServiceDone> done = co_await shownRemoteCall(push, localized(u"Pushing…"_s));
    if (!self || !report.passed(done)) {
        if (self && done.cancelled() && !self->m_remoteCalls.isCancelled())
            report.toast(localized(u"Push cancelled"_s));
        co_return;
    }
    report.done({}, u"Pushed '"_s + branch.name + u"' to "_s + remote);
    SidebarOperations::headChanged(self, *repo);
}
