/*
 * Runs the actions offered on a commit of the graph: reset, cherry-pick, revert, create branch and
 * create tag. Each one copies the repository and the service from the model, waits for its turn in
 * the queue of that repository's path, calls the service, then reports the outcome to the log, the
 * usage signals and a toast. Reset and the two replaying actions can first compare HEAD with the
 * one shownHead() reported when the user was asked, and refuse when it has moved. They emit
 * resetCompleted once git has done its part; branch and tag creation do not.
 */
#include "ViewModels/GraphCommitActions.h"

#include "Models/CommitEntry.h"
#include "Models/CommitRow.h"
#include "Models/StatusResult.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/ToastManager.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QMap>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

// The model is kept by reference and must outlive the calls made on this object. The coroutines
// read it only before their first suspension and work on copies afterwards.
GraphCommitActions::GraphCommitActions(RepoGraphPaneViewModel &model, QObject *parent)
    : QObject(parent), m_model(model)
{
}

GraphCommitActions::~GraphCommitActions() = default;

// Without a repository the answer is false, so there is nothing to ask the user about.
QCoro::Task<bool> GraphCommitActions::hasUncommittedChanges()
{
    const std::optional<RepoEntry> repo = m_model.repo();
    if (!repo)
        co_return false;
    QFuture<StatusResult> request = m_model.service()->status(*repo);
    const ServiceAnswer<StatusResult> status = co_await answerOf(request);
    // A status that cannot be read may hide changes: the user is asked, as for a dirty tree.
    co_return !status.value || !status.value->files.isEmpty();
}

// Gives what the user sees as HEAD, to be handed back later as askedOn. Three results are
// possible: branch and tip, tip alone, or nothing when no loaded commit is marked as HEAD.
GraphCommitActions::AskedHead GraphCommitActions::shownHead() const
{
    for (const GraphCommit &commit : m_model.commitsByHash()) {
        if (!commit.isHead)
            continue;
        for (const GraphRef &ref : commit.refs)
            if (ref.isCurrent && ref.type == GraphRefType::localBranch)
                return {ref.name, commit.hash};
        // HEAD's commit carries no current local branch, as with a detached HEAD; the missing
        // branch is itself compared later.
        return {std::nullopt, commit.hash};
    }
    return {};
}

// Returns a copy, which a coroutine can hold across its suspensions even if the model moves to
// another repository. An empty result has already been reported, so callers just return.
std::optional<RepoEntry> GraphCommitActions::actionRepo(ToastManager &toasts) const
{
    const std::optional<RepoEntry> &repo = m_model.repo();
    if (!repo)
        toasts.show(u"No repository loaded"_s, ToastType::error, 5);
    return repo;
}

namespace {

// The texts of the two actions that replay a commit, which differ only in their words.
struct ReplayTexts
{
    // These four are log formats, and their placeholders must fit the calls in replay():
    // conflictLine takes the file count, failedLine the failure description, the other two
    // nothing.
    const char *doneLine;
    const char *conflictLine;
    const char *failedLine;
    const char *headMovedLine;
    // Sent for a plain success only; conflicts and failures go out under `signal` with a "result"
    // parameter.
    QString doneSignal;
    QString signal;
    QString donePrefix;
    QString conflictPrefix;
    QString failedPrefix;
    // Also the key into movedWords(), so it must match an entry there exactly.
    QString nothingDone;
};

// The tables are function statics, so the reference replay() holds stays valid across its
// suspensions.
const ReplayTexts &replayTexts(bool revert)
{
    // Filled by position: the values must follow the field order, and swapping two of the same
    // type would still compile.
    static const ReplayTexts cherryPick{
        "op=commit.cherryPicked", "op=commit.cherryPick result=conflict conflictCount=%ld",
        "op=commit.cherryPick reason=%{public}s", "op=commit.cherryPick status=headMoved", u"commit.cherryPicked"_s,
        u"commit.cherryPick"_s, u"Cherry-picked "_s, u"Cherry-pick conflict in "_s, u"Cherry-pick failed: "_s,
        u"Nothing was cherry-picked"_s};
    static const ReplayTexts reverting{
        "op=commit.reverted", "op=commit.revert result=conflict conflictCount=%ld",
        "op=commit.revert reason=%{public}s", "op=commit.revert status=headMoved", u"commit.reverted"_s,
        u"commit.revert"_s, u"Reverted "_s, u"Revert conflict in "_s, u"Revert failed: "_s, u"Nothing was reverted"_s};
    return revert ? reverting : cherryPick;
}

const QMap<QString, QString> kErrorParameters{{u"result"_s, u"error"_s}};

// The whole words of each refusal, as the translations hold them: the branch is no longer checked
// out, another one has been checked out, the branch has new commits, HEAD has moved.
QString movedWords(const QString &nothingDone, int reason)
{
    // The position in each list is the reason number. Only the reset has reasons 2 and 3, because
    // only it asks for the tip to be compared.
    static const QMap<QString, QStringList> words{
        {u"Nothing was reset"_s,
         {u"Nothing was reset: “%@” is no longer checked out"_s,
          u"Nothing was reset: “%@” has been checked out since you were asked"_s,
          u"Nothing was reset: “%@” has new commits since you were asked"_s,
          u"Nothing was reset: HEAD has moved since you were asked"_s}},
        {u"Nothing was cherry-picked"_s,
         {u"Nothing was cherry-picked: “%@” is no longer checked out"_s,
          u"Nothing was cherry-picked: “%@” has been checked out since you were asked"_s}},
        {u"Nothing was reverted"_s,
         {u"Nothing was reverted: “%@” is no longer checked out"_s,
          u"Nothing was reverted: “%@” has been checked out since you were asked"_s}},
    };
    // An unknown key or a reason past the end of the list gives an empty string, not a crash. For
    // example, "Nothing was reverted" with reason 1 gives the text about a branch checked out
    // since.
    return words.value(nothingDone).value(reason);
}

// Why an action asked on one HEAD must not run on the HEAD git has now; none when they agree.
// `nothingDone` opens the words ("Nothing was reset"). With `sameTip` the branch must also be
// where it was: a reset moves it from whatever tip it has, and one that moved since the question
// would lose commits the user never saw.
QCoro::Task<std::optional<QString>> headMovedText(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo,
                                                  GraphCommitActions::AskedHead asked, QString nothingDone,
                                                  bool sameTip)
{
    // The service, repository and asked HEAD are parameters by value, so they live in the
    // coroutine's frame while it waits for git.
    const ServiceAnswer<std::optional<QString>> now = co_await answerOf(service->currentBranch(repo));
    // Two optionals are nested here: the outer is empty when the read failed, the inner when no
    // branch is checked out. A failed read counts as moved. Asked on "main" with "topic" now
    // checked out, the text names "main" (reason 0); asked on a detached HEAD, it names "topic"
    // (reason 1).
    if (!now.value || *now.value != asked.branch) {
        if (asked.branch)
            co_return localizedFormat(movedWords(nothingDone, 0), {*asked.branch});
        // The word "HEAD" is used only when the read failed: a successful read without a branch
        // would have matched the asked HEAD.
        co_return localizedFormat(movedWords(nothingDone, 1), {now.value && *now.value ? **now.value : u"HEAD"_s});
    }
    if (!sameTip || asked.tip.isEmpty())
        co_return std::nullopt;
    // One entry is enough, since only the newest commit is compared. A failed or empty answer
    // falls through to the refusal.
    const ServiceAnswer<QList<CommitEntry>> head = co_await answerOf(service->commitHistory(repo, 1));
    if (head.value && !head.value->isEmpty() && head.value->first().hash == asked.tip)
        co_return std::nullopt;
    if (asked.branch)
        co_return localizedFormat(movedWords(nothingDone, 2), {*asked.branch});
    co_return localized(movedWords(nothingDone, 3));
}

} // namespace

// The toast manager comes by reference and may be destroyed during a wait, so after the first
// suspension it is used only once toastGuard has been tested.
QCoro::Task<> GraphCommitActions::reset(QString hash, ResetMode mode, ToastManager &toasts,
                                        std::optional<AskedHead> askedOn)
{
    const std::optional<RepoEntry> repo = actionRepo(toasts);
    if (!repo)
        co_return;
    QPointer self(this);
    QPointer<ToastManager> toastGuard(&toasts);
    const std::shared_ptr<GitServiceProtocol> service = m_model.service();
    // The turn is a local that lives until the coroutine ends, so the HEAD check and the reset
    // happen within the same turn. Checking before waiting would miss what an earlier queued
    // action did to HEAD.
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    if (askedOn) {
        // Every mode moves the branch HEAD is on: another branch than the one asked about, or
        // commits made on it since, are never moved back.
        const std::optional<QString> moved =
            co_await headMovedText(service, *repo, *askedOn, u"Nothing was reset"_s, true);
        if (moved) {
            // The refusal is logged even when the toast manager is gone; no usage signal is sent
            // for it.
            Log::ops().info("op=commit.reset status=headMoved");
            if (toastGuard)
                toasts.show(*moved, ToastType::warning, 4);
            co_return;
        }
    }
    std::optional<OperationFailure> failure = co_await failureOf(service->reset(*repo, hash, mode));
    // Without a toast manager the coroutine ends here, before the log line, the usage signal and
    // resetCompleted.
    if (!toastGuard)
        co_return;
    const QString modeName = rawValue(mode);
    if (failure) {
        // A failure carries two texts: the log gets logSafeDescription, the user sees toastText.
        Log::ops().error("op=commit.reset reason=%{public}s", failure->logSafeDescription);
        sendUsageSignal(u"commit.reset"_s, kErrorParameters);
        toasts.show(u"Reset failed: "_s + failure->toastText, ToastType::error, 5);
        co_return;
    }
    Log::ops().info("op=commit.reset mode=%s", modeName);
    sendUsageSignal(u"commit.reset"_s, {{u"mode"_s, modeName}});
    toasts.show(u"Reset "_s + modeName + u" to "_s + shortHash(hash), ToastType::notice, 3);
    // This object and the toast manager can go away independently during the waits, hence a guard
    // of its own.
    if (self)
        Q_EMIT resetCompleted();
}

QCoro::Task<> GraphCommitActions::cherryPick(QString hash, ToastManager &toasts, std::optional<AskedHead> askedOn)
{
    // Not a coroutine itself: it hands its arguments to replay(), whose frame then owns the hash
    // and the asked HEAD.
    return replay(false, std::move(hash), toasts, std::move(askedOn));
}

QCoro::Task<> GraphCommitActions::revert(QString hash, ToastManager &toasts, std::optional<AskedHead> askedOn)
{
    return replay(true, std::move(hash), toasts, std::move(askedOn));
}

// The common path of cherry-pick and revert; `revert` picks the texts and the service call. It can
// end in a failure, a conflict or a completed replay.
QCoro::Task<> GraphCommitActions::replay(bool revert, QString hash, ToastManager &toasts,
                                         std::optional<AskedHead> askedOn)
{
    const std::optional<RepoEntry> repo = actionRepo(toasts);
    if (!repo)
        co_return;
    QPointer self(this);
    QPointer<ToastManager> toastGuard(&toasts);
    const std::shared_ptr<GitServiceProtocol> service = m_model.service();
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const ReplayTexts &texts = replayTexts(revert);
    // The tip is not compared: a replay adds a commit on top, so commits made on the same branch
    // since the question do not stop it.
    if (askedOn) {
        // The commit lands on the branch the graph showed checked out, or nowhere.
        const std::optional<QString> moved =
            co_await headMovedText(service, *repo, *askedOn, texts.nothingDone, false);
        if (moved) {
            Log::ops().info(texts.headMovedLine);
            if (toastGuard)
                toasts.show(*moved, ToastType::warning, 4);
            co_return;
        }
    }
    QFuture<OperationResult> request = revert ? service->revert(*repo, hash) : service->cherryPick(*repo, hash);
    const ServiceAnswer<OperationResult> answer = co_await answerOf(request);
    const std::optional<OperationResult> &result = answer.value;
    const std::optional<OperationFailure> &failure = answer.failure;
    // A cancelled answer ends silently. This test and the failure test below must stay ahead of
    // the code that dereferences the result.
    if (!toastGuard || answer.cancelled())
        co_return;
    if (failure) {
        Log::ops().error(texts.failedLine, failure->logSafeDescription);
        sendUsageSignal(texts.signal, kErrorParameters);
        toasts.show(texts.failedPrefix + failure->toastText, ToastType::error, 5);
        co_return;
    }
    // A conflict arrives as a result, not as a failure, and is shown as a warning. With three
    // files the toast reads "Cherry-pick conflict in 3 file(s). Resolve conflicts and commit."
    if (const auto *conflict = std::get_if<OperationResult::Conflict>(&result->base())) {
        const qint64 count = conflict->files.size();
        Log::ops().info(texts.conflictLine, count);
        sendUsageSignal(texts.signal, {{u"result"_s, u"conflict"_s}, {u"conflictCount"_s, QString::number(count)}});
        toasts.show(texts.conflictPrefix + QString::number(count) + u" file(s). Resolve conflicts and commit."_s,
                    ToastType::warning, 4);
    } else {
        // Any result other than a conflict counts as done.
        Log::ops().info(texts.doneLine);
        sendUsageSignal(texts.doneSignal);
        toasts.show(texts.donePrefix + shortHash(hash), ToastType::notice, 3);
    }
    // Reached after a conflict as well as after a success; a failure has returned earlier.
    if (self)
        Q_EMIT resetCompleted();
}

// Takes no asked HEAD, because the start commit is given by its hash. The branch name appears in
// the success toast but not in the success log line or usage signal.
QCoro::Task<> GraphCommitActions::createBranch(QString name, QString hash, ToastManager &toasts)
{
    const std::optional<RepoEntry> repo = actionRepo(toasts);
    if (!repo)
        co_return;
    QPointer self(this);
    QPointer<ToastManager> toastGuard(&toasts);
    const std::shared_ptr<GitServiceProtocol> service = m_model.service();
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    std::optional<OperationFailure> failure =
        co_await failureOf(service->createBranch(*repo, name, std::optional<QString>(hash)));
    if (!toastGuard)
        co_return;
    if (failure) {
        Log::refs().error("op=branch.createAtCommit reason=%{public}s", failure->logSafeDescription);
        sendUsageSignal(u"branch.createAtCommit"_s, kErrorParameters);
        toasts.show(u"Create branch failed: "_s + failure->toastText, ToastType::error, 5);
        co_return;
    }
    Log::refs().info("op=branch.createAtCommit");
    sendUsageSignal(u"branch.createAtCommit"_s);
    toasts.show(u"Created branch '"_s + name + u"' at "_s + shortHash(hash), ToastType::notice, 3);
}

// Without a hash the service receives none, and the success toast names HEAD as the place of the
// tag.
QCoro::Task<> GraphCommitActions::createTag(QString name, std::optional<QString> hash, std::optional<QString> message,
                                            ToastManager &toasts)
{
    const std::optional<RepoEntry> repo = actionRepo(toasts);
    if (!repo)
        co_return;
    QPointer self(this);
    QPointer<ToastManager> toastGuard(&toasts);
    const std::shared_ptr<GitServiceProtocol> service = m_model.service();
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    // A message, even an empty one, makes an annotated tag.
    const bool annotated = message.has_value();
    std::optional<OperationFailure> failure =
        co_await failureOf(service->createTag(*repo, name, hash, message));
    if (!toastGuard)
        co_return;
    if (failure) {
        Log::refs().error("op=tag.createAtCommit reason=%{public}s", failure->logSafeDescription);
        sendUsageSignal(u"tag.createAtCommit"_s, kErrorParameters);
        toasts.show(u"Create tag failed: "_s + failure->toastText, ToastType::error, 5);
        co_return;
    }
    Log::refs().info("op=tag.createAtCommit annotated=%{bool}d", annotated);
    sendUsageSignal(u"tag.createAtCommit"_s, {{u"annotated"_s, annotated ? u"true"_s : u"false"_s}});
    toasts.show(u"Created tag '"_s + name + u"' at "_s + (hash ? shortHash(*hash) : u"HEAD"_s), ToastType::notice, 3);
}
