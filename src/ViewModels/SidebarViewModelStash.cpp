// The sidebar's stash operations. Each finds its stash by its commit in a fresh listing: a
// stash made meanwhile moves every index. Each runs also when the tab closes before its turn: it
// was asked for. Without the model only its refresh is lost; the toasts go to the window's manager.

#include "ViewModels/SidebarViewModel.h"

#include "Services/GitServiceProtocol.h"
#include "Support/Log.h"
#include "ViewModels/OperationReport.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/SidebarViewModelOperations.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/ToastType.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

#include <variant>

using namespace Qt::StringLiterals;

namespace {

// The current index of the stash with the record's commit, from a fresh listing: an absent
// index when it is no longer listed. Neither a value nor a failure: cancelled.
QCoro::Task<ServiceAnswer<std::optional<int>>> currentStashIndex(std::shared_ptr<GitServiceProtocol> service,
                                                                 RepoEntry repo, StashEntry stash)
{
    // Two levels of optional: the outer one says whether the listing succeeded, the inner one
    // whether the stash is in it.
    ServiceAnswer<std::optional<int>> found;
    QFuture<QList<StashEntry>> listing = service->stashList(repo);
    const ServiceAnswer<QList<StashEntry>> stashes = co_await answerOf(listing);
    found.failure = stashes.failure;
    if (stashes.value) {
        // Set before the search, so a listing without the stash still counts as an answer. With
        // commits a at 0 and b at 1, a record of b gives 1 whatever index it was shown with, and a
        // record of c gives the empty inner value.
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

// The user is told which stash by its message; the log text leaves the message out.
OperationFailure stashGone(const StashEntry &stash)
{
    return SidebarOperations::ownFailure(u"stash '"_s + stash.message + u"' is no longer in the stash list"_s,
                                         u"stash no longer listed"_s);
}

// The stash's index now; none, with the failure reported and the list reloaded, when it is gone.
QCoro::Task<std::optional<int>> findStash(QPointer<SidebarViewModel> self, std::shared_ptr<GitServiceProtocol> service,
                                          RepoEntry repo, StashEntry stash, OperationReport report)
{
    const ServiceAnswer<std::optional<int>> index = co_await currentStashIndex(service, repo, stash);
    // Once passed, the outer value is there, and `*index.value` below may be read.
    if (!report.passed(index))
        co_return std::nullopt;
    if (!*index.value) {
        // The listing itself succeeded, so passed() had nothing to report; the missing stash is
        // made a failure here. The reload then takes the outdated row out of the sidebar.
        report.failed(stashGone(stash));
        if (self)
            self->loadStashes(repo);
    }
    co_return *index.value;
}

} // namespace

// Applies the stash and leaves it in the list. A conflict counts as a finished apply with an error
// toast, not as a failure of the call.
QCoro::Task<> SidebarViewModel::applyStash(StashEntry stash, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const OperationReport report(Log::staging(), u"stash.apply"_s, toasts, u"Apply stash failed: "_s, {},
                                 OperationReport::FailureSignal::phase);

    // Looked up after the turn has come, since actions that ran before it may have shifted the
    // stashes.
    const std::optional<int> index = co_await findStash(self, service, *repo, stash, report);
    if (!index)
        co_return;
    // The commit goes along with the index, so the request names the stash meant as well as its
    // position.
    QFuture<OperationResult> request = service->stashApply(*repo, *index, stash.hash);
    const ServiceAnswer<OperationResult> answer = co_await answerOf(request);
    if (!report.passed(answer))
        co_return;
    // Conflicts arrive inside a successful answer, which is why passed() lets them through and
    // they are told apart here.
    if (const auto *conflict = std::get_if<OperationResult::Conflict>(&answer.value->base())) {
        const QString files = QString::number(conflict->files.size());
        report.done({{u"result"_s, u"conflict"_s}, {u"conflictCount"_s, files}},
                    u"Stash apply conflict in "_s + files + u" file(s)"_s, ToastType::error);
    } else {
        report.done({{u"result"_s, u"success"_s}}, u"Applied stash: "_s + stash.message);
    }
    // Runs after a conflict too, since files may have changed then as well. No repository is given
    // because applying a stash moves no branch: the tab is notified, but the branches are not
    // reloaded.
    SidebarOperations::headChanged(self, std::nullopt);
}

// Applies, then drops only after a clean apply. One turn is held over both steps.
QCoro::Task<> SidebarViewModel::applyAndDropStash(StashEntry stash, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const QString key = u"stash.applyAndDrop"_s;
    const OperationReport applying(Log::staging(), key, toasts, u"Apply stash failed: "_s, {},
                                   OperationReport::FailureSignal::phase);
    // Shares its key with `applying`, but a failure from here on must tell the user that the
    // changes are already in the working tree and only the drop is left undone.
    const OperationReport dropping(Log::staging(), key, toasts, u"Applied OK but drop failed: "_s,
                                   {{u"dropResult"_s, u"failed"_s}});

    const std::optional<int> index = co_await findStash(self, service, *repo, stash, applying);
    if (!index)
        co_return;
    QFuture<OperationResult> request = service->stashApply(*repo, *index, stash.hash);
    const ServiceAnswer<OperationResult> answer = co_await answerOf(request);
    if (!applying.passed(answer))
        co_return;
    // A conflicted stash is kept, as `git stash pop` does: dropping it would lose the source of a
    // merge that is still unresolved.
    if (const auto *conflict = std::get_if<OperationResult::Conflict>(&answer.value->base())) {
        const QString files = QString::number(conflict->files.size());
        applying.done({{u"applyResult"_s, u"conflict"_s}, {u"conflictCount"_s, files}},
                      u"Stash apply conflict in "_s + files + u" file(s) \u2014 stash kept"_s, ToastType::error);
        SidebarOperations::headChanged(self, std::nullopt);
        co_return;
    }
    applying.done({{u"applyResult"_s, u"success"_s}}, u"Applied stash: "_s + stash.message);
    // Sent before the drop, so the tab hears of the changed files even if the drop then fails.
    SidebarOperations::headChanged(self, std::nullopt);

    // The apply took time: look the stash up again before dropping it.
    const std::optional<int> again = co_await findStash(self, service, *repo, stash, dropping);
    if (!again)
        co_return;
    QFuture<void> drop = service->stashDrop(*repo, *again, stash.hash);
    const ServiceAnswer<ServiceDone> dropped = co_await answerOf(drop);
    if (!dropping.passed(dropped))
        co_return;
    dropping.done({{u"dropResult"_s, u"success"_s}}, u"Dropped stash: "_s + stash.message);
    // Only now has the list changed; the apply alone left it as it was.
    if (self)
        self->loadStashes(*repo);
}

// Only records which stash the question is about; confirmDropStash() does the work. Without a
// repository the user gets the toast and no question is raised.
void SidebarViewModel::requestDropStash(const StashEntry &stash, ToastManager *toasts)
{
    if (!operationRepo(toasts))
        return;
    setPendingDropStash(stash);
}

QCoro::Task<> SidebarViewModel::confirmDropStash(ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    // Copied before the setter clears the member, and cleared before the first wait, so confirming
    // twice cannot drop two stashes.
    const std::optional<StashEntry> stash = m_pendingDropStash;
    setPendingDropStash(std::nullopt);
    // Ends without a toast: requestDropStash() has already announced a missing repository when the
    // drop was asked for.
    if (!stash || !m_repo)
        co_return;
    const RepoEntry repo = *m_repo;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo.path)->turn();
    const OperationReport report(Log::staging(), u"stash.drop"_s, toasts, u"Drop stash failed: "_s, {},
                                 OperationReport::FailureSignal::phase);

    // A drop cannot be undone: it must hit the stash the user confirmed, wherever it now stands.
    const std::optional<int> index = co_await findStash(self, service, repo, *stash, report);
    if (!index)
        co_return;
    QFuture<void> request = service->stashDrop(repo, *index, stash->hash);
    const ServiceAnswer<ServiceDone> done = co_await answerOf(request);
    if (!report.passed(done))
        co_return;
    report.done({}, u"Dropped stash: "_s + stash->message);
    if (self)
        self->loadStashes(repo);
}
