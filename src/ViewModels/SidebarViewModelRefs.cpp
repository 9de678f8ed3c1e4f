// The sidebar's creation, renaming and deletion of branches and tags, and its tag details. Each
// change runs also when the tab closes before its turn: it was asked for. Without the model only
// its refresh is lost; the toasts go to the window's manager.

#include "ViewModels/SidebarViewModel.h"

#include "Services/GitServiceProtocol.h"
#include "Support/Log.h"
#include "ViewModels/OperationReport.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/SidebarViewModelOperations.h"
#include "ViewModels/ToastManager.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

using Field = OperationReport::Field;

// Fields shared by the reports below, so the same wording is used for each scope and confirmation.
const Field kLocal{u"scope"_s, u"local"_s};
const Field kConfirmed{u"confirmed"_s, u"true"_s};

// Each delete acts only on the tip or object the user saw when asking.
const QString kBranchMoved = u"Nothing was deleted: “%@” has new commits since you were asked"_s;
const QString kRemoteBranchMoved = u"Nothing was deleted: “%@” has changed on the remote since it was last fetched"_s;
const QString kTagMoved = u"Nothing was deleted: “%@” has moved since you were asked"_s;

} // namespace

// The repository and the service are copied before the first wait: the branch is created in the
// repository that was open when the user asked, and the request needs nothing from a model that
// may be gone by then.
QCoro::Task<> SidebarViewModel::createBranch(QString name, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    // Tracks the model across the waits. After a co_await, members may be reached only through
    // this pointer once it has been checked.
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    // Not read again, but it must stay a named local: it lives until the coroutine returns, so the
    // turn spans the request and its report.
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const OperationReport report(Log::refs(), u"branch.created"_s, toasts, u"Create branch failed: "_s);

    QFuture<void> request = service->createBranch(*repo, name, std::nullopt);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (!report.passed(done))
        co_return;
    report.done({}, u"Created branch '"_s + name + u"'"_s);
    if (self)
        self->loadBranches(*repo);
}

// `branch` and `newName` are taken by value, because the coroutine still needs them after its
// waits. Only the names go to the service: unlike the deletes, a rename carries no expected tip,
// so new commits on the branch are no reason given here to refuse it.
QCoro::Task<> SidebarViewModel::renameBranch(BranchEntry branch, QString newName, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const OperationReport report(Log::refs(), u"branch.renamed"_s, toasts, u"Rename failed: "_s);

    QFuture<void> request = service->renameBranch(*repo, branch.name, newName);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (!report.passed(done))
        co_return;
    report.done({}, u"Renamed '"_s + branch.name + u"' to '"_s + newName + u"'"_s);
    if (self)
        self->loadBranches(*repo);
}

// First half of a two-step delete. It asks for an unforced delete; when git refuses because the
// branch is unmerged, the branch is stored as pending and confirmForceDeleteBranch() carries on
// once the user agrees.
QCoro::Task<> SidebarViewModel::deleteBranch(BranchEntry branch, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const OperationReport report(Log::refs(), u"branch.deleted"_s, toasts, u"Delete failed: "_s, {kLocal});

    // `false` asks for no force. The hash ties the delete to the tip the user saw.
    QFuture<void> request = service->deleteBranch(*repo, branch.name, false, SidebarOperations::shown(branch.hash));
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    // Comes before the look at done.failure, so a moved tip is told as a warning and neither
    // raises the force question nor shows "Delete failed".
    if (SidebarOperations::reportedStale(report, done.error, kBranchMoved))
        co_return;
    if (done.failure) {
        // git runs untranslated, so its refusal of an unmerged branch reads the same everywhere.
        // Without the model nobody can be asked to force it: the refusal is said instead.
        if (self && done.failure->description.contains(u"not fully merged"_s))
            self->setPendingForceDeleteBranch(branch);
        else
            report.failed(*done.failure);
        // Reached after both outcomes above: a branch now waiting for confirmation still exists,
        // so there is no success to report and nothing to reload.
        co_return;
    }
    // Neither a failure nor a value: the call was cancelled, and it ends without a toast.
    if (!done.value)
        co_return;
    report.done({kLocal, {u"force"_s, u"false"_s}}, u"Deleted branch '"_s + branch.name + u"'"_s);
    if (self)
        self->loadBranches(*repo);
}

// Second half of the delete that deleteBranch() began, run once the user has agreed to force it.
QCoro::Task<> SidebarViewModel::confirmForceDeleteBranch(ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    // Copied before the setter clears the member. Clearing comes ahead of the first wait, so a
    // second confirmation finds nothing pending and cannot send the delete twice.
    const std::optional<BranchEntry> branch = m_pendingForceDeleteBranch;
    setPendingForceDeleteBranch(std::nullopt);
    // With nothing pending or no repository this ends without a toast, unlike the operations that
    // go through operationRepo().
    if (!branch || !m_repo)
        co_return;
    const RepoEntry repo = *m_repo;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo.path)->turn();
    // Given both to the report and to done(), so a failure and a success are recorded with the
    // same scope and force.
    const OperationReport::Fields forced{kLocal, {u"force"_s, u"true"_s}};
    const OperationReport report(Log::refs(), u"branch.deleted"_s, toasts, u"Force delete failed: "_s, forced);

    // The tip the question was asked about: the one the refused delete found.
    QFuture<void> request = service->deleteBranch(repo, branch->name, true, SidebarOperations::shown(branch->hash));
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    // The order matters: a stale tip is reported as a warning first, and the short circuit keeps
    // passed() from reporting the same error again as a failure.
    if (SidebarOperations::reportedStale(report, done.error, kBranchMoved) || !report.passed(done))
        co_return;
    report.done(forced, u"Force deleted branch '"_s + branch->name + u"'"_s, ToastType::notice, {kConfirmed});
    if (self)
        self->loadBranches(repo);
}

// Differs from the local deletes: it takes no turn in the RepoActionQueue, and it ends quietly
// when the model goes away, whether before the request is sent or before its answer is reported.
QCoro::Task<> SidebarViewModel::confirmDeleteRemoteBranch(ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    // Taken and cleared before any wait, as in confirmForceDeleteBranch(), so one question leads
    // to at most one delete.
    const std::optional<BranchEntry> branch = m_pendingRemoteDeleteBranch;
    setPendingRemoteDeleteBranch(std::nullopt);
    if (!branch || !m_repo)
        co_return;
    const RepoEntry repo = *m_repo;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const Field remoteScope{u"scope"_s, u"remote"_s};
    const OperationReport report(Log::refs(), u"branch.deleted"_s, toasts, u"Delete remote branch failed: "_s,
                                 {remoteScope});

    // A remote delete cannot be undone: the remote must be one that is configured.
    const ServiceAnswer<RemoteBranchRef> target = co_await SidebarOperations::resolveRemoteBranch(service, repo, *branch);
    // The model is checked first because m_remoteCalls below belongs to it. A passed answer is
    // also what makes it valid to dereference target.value.
    if (!self || !report.passed(target))
        co_return;
    // Held to the tip as last fetched, which the row showed.
    QFuture<void> request = service->deleteRemoteBranch(repo, target.value->remote, target.value->branch,
                                                        SidebarOperations::shown(branch->hash));
    // Added before the wait, while the call is still running; after the co_await it would already
    // be finished.
    m_remoteCalls.add(request);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    // The model may have gone during the network call, so it is tested again before the reload at
    // the end can use it.
    if (!self || SidebarOperations::reportedStale(report, done.error, kRemoteBranchMoved) || !report.passed(done))
        co_return;
    report.done({remoteScope},
                u"Deleted remote branch '"_s + target.value->remote + u'/' + target.value->branch + u"'"_s,
                ToastType::notice, {kConfirmed});
    self->loadBranches(repo);
}

// Creates the tag and then refreshes the tag list itself with a fresh listing. The two steps are
// reported apart: success is announced as soon as the tag exists, whatever the listing brings.
QCoro::Task<> SidebarViewModel::createTag(QString name, std::optional<QString> hash, std::optional<QString> message,
                                          ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const OperationReport report(Log::refs(), u"tag.created"_s, toasts, u"Create tag failed: "_s);
    // A message, even an empty one, makes an annotated tag.
    const bool annotated = message.has_value();

    QFuture<void> request = service->createTag(*repo, name, hash, message);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (!report.passed(done))
        co_return;
    report.done({{u"annotated"_s, annotated ? u"true"_s : u"false"_s}}, u"Created tag '"_s + name + u"'"_s);

    // Without the model there is no list to refresh, so the listing is not even started.
    if (!self)
        co_return;
    // The tag exists; a failing listing only leaves the list as it was.
    QFuture<QList<TagEntry>> listing = service->listTags(*repo);
    const ServiceAnswer<QList<TagEntry>> tags = co_await answerOf(listing);
    // The listing is a further wait, so the earlier check of the model no longer holds. A failed
    // or cancelled listing has no value and leaves the list alone.
    if (self && tags.value)
        self->setLocalTags(*tags.value);
}

// Takes and clears the pending tag before the first wait, so a repeated confirmation does nothing.
// The tag's hash goes along, and a tag that was moved since the question is reported as a warning,
// not deleted.
QCoro::Task<> SidebarViewModel::confirmDeleteTag(ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<TagEntry> tag = m_pendingDeleteTag;
    setPendingDeleteTag(std::nullopt);
    if (!tag || !m_repo)
        co_return;
    const RepoEntry repo = *m_repo;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo.path)->turn();
    const OperationReport report(Log::refs(), u"tag.deleted"_s, toasts, u"Delete tag failed: "_s);

    QFuture<void> request = service->deleteTag(repo, tag->name, SidebarOperations::shown(tag->hash));
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (SidebarOperations::reportedStale(report, done.error, kTagMoved) || !report.passed(done))
        co_return;
    report.done({}, u"Deleted tag '"_s + tag->name + u"'"_s);
    if (!self)
        co_return;
    // Drops the tag from the list as it stands now, read after the waits, so tags added meanwhile
    // are kept. With v1 and v2 listed, deleting v1 leaves v2 without asking git again.
    // setLocalTags() signals only if the list really changed.
    QList<TagEntry> remaining = self->m_localTags;
    remaining.removeIf([&](const TagEntry &entry) { return entry.name == tag->name; });
    self->setLocalTags(remaining);
}

// Only reads, so it takes no turn in the queue. The service is called before the first wait, while
// the model is certain to live, and no member is touched afterwards; that is why no guarded
// pointer to the model is needed.
QCoro::Task<std::optional<QString>> SidebarViewModel::tagDetail(TagEntry tag, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return std::nullopt;
    const OperationReport report(Log::refs(), u"tag.detail"_s, toasts, u"Failed to get tag detail: "_s, {},
                                 OperationReport::FailureSignal::phase);
    QFuture<QString> request = m_service->tagDetail(*repo, tag.name);
    const ServiceAnswer<QString> answer = co_await answerOf(request);
    // Called for its reporting alone. On a failure or a cancelled call answer.value is empty, so
    // the caller receives nothing.
    report.passed(answer);
    co_return answer.value;
}
