#include "ViewModels/ChangesPaneViewModel.h"

#include "Models/BranchEntry.h"
#include "Models/GitServiceError.h"
#include "Services/FetchSettings.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"
#include "Support/LogRedaction.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/RunningCall.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroFuture>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString flag(bool value) { return value ? u"true"_s : u"false"_s; }

// A stopped merge, cherry-pick or revert is concluded by a commit even when its conflicts were all
// resolved to the current side and nothing is left staged.
bool commitConcludes(RepositoryState state)
{
    return state == RepositoryState::merging || state == RepositoryState::cherryPicking
        || state == RepositoryState::reverting;
}

// The branches, or none when they cannot be listed.
QCoro::Task<QList<BranchEntry>> branchesOrNone(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo)
{
    QFuture<QList<BranchEntry>> listing = service->branches(repo);
    const std::optional<OperationFailure> failure = co_await failureOf(QFuture<void>(listing));
    if (failure || listing.resultCount() == 0)
        co_return QList<BranchEntry>();
    co_return listing.result();
}

// Whether the commit at the tip of the current branch has reached its upstream: the branch
// tracks one that still exists and has nothing the upstream lacks.
bool tipIsPublished(const QList<BranchEntry> &branches)
{
    for (const BranchEntry &branch : branches) {
        if (!branch.isCurrent || branch.isRemote)
            continue;
        return branch.upstream && !branch.upstream->isGone && branch.upstream->ahead == 0;
    }
    return false;
}

// The fetch after a push, apart from the commit run: it brings the remote-tracking branches up
// to date and ends on its own, or with the tab.
QCoro::Task<> reportFetchAfterPush(QFuture<void> fetching)
{
    const std::optional<OperationFailure> failure = co_await failureOf(fetching);
    if (failure)
        Log::ui().error("op=commit.push.fetch result=error");
}

// Why an amend replaced nothing, when its base was no longer HEAD; none for any other end.
std::optional<QString> amendRefusal(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const AmendBaseMovedError &moved) {
        const std::optional<QString> &asked = moved.asked().branch;
        const std::optional<QString> &now = moved.now().branch;
        if (asked && now != asked)
            return localizedFormat(u"Nothing was committed: “%@” is no longer checked out"_s, {*asked});
        if (!asked && now)
            return localizedFormat(u"Nothing was committed: “%@” has been checked out since Amend was ticked"_s,
                                   {*now});
        if (asked)
            return localizedFormat(u"Nothing was committed: the last commit of “%@” has changed since Amend was ticked"_s,
                                   {*asked});
        return localized(u"Nothing was committed: HEAD has moved since Amend was ticked"_s);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

void ChangesPaneViewModel::setActivity(quint64 run, const std::optional<QString> &message, bool cancellable)
{
    Q_EMIT activityChanged(run, message, cancellable);
}

void ChangesPaneViewModel::setRecordingRun(quint64 run)
{
    const bool was = isRecordingCommit();
    m_recordingRun = run;
    if (was != isRecordingCommit())
        Q_EMIT isRecordingCommitChanged(isRecordingCommit());
}

void ChangesPaneViewModel::setPendingAmendPushConfirmation(bool pending)
{
    m_pendingAmendPushConfirmation = pending;
    Q_EMIT pendingAmendPushConfirmationChanged(pending);
}

void ChangesPaneViewModel::commit()
{
    const QString subject = m_commitSubject.trimmed();
    if (subject.isEmpty())
        return;
    // A second click would commit again ("nothing to commit") or push twice.
    if (isRecordingCommit())
        return;
    const QString description = m_commitDescription.trimmed();
    const QString message = description.isEmpty() ? subject : subject + u"\n\n"_s + description;
    const bool amend = m_isAmend;
    const bool push = m_isCommitAndPush;
    const quint64 run = ++m_lastCommitRun;
    m_commitTask = run;
    setRecordingRun(run);
    if (++m_runningCommits == 1)
        Q_EMIT isCommittingChanged(true);
    runCommit(run, message, FormTexts{m_commitSubject, m_commitDescription}, amend ? m_amendBase : AmendBaseRead(),
              amend, push);
}

void ChangesPaneViewModel::clearCommittedTexts(const FormTexts &committed)
{
    // A slow hook leaves time to type: what was typed while the commit ran is in no commit, so
    // it stays for the next one.
    if (m_commitSubject == committed.subject)
        setCommitSubject(QString());
    if (m_commitDescription == committed.description)
        setCommitDescription(QString());
}

QCoro::Task<> ChangesPaneViewModel::runCommit(quint64 run, QString message, FormTexts form, AmendBaseRead amendBase,
                                              bool amend, bool push)
{
    QPointer self(this);
    co_await commitSteps(run, message, std::move(form), std::move(amendBase), amend, push);
    if (!self)
        co_return;
    // However the run ended, its activity goes and the form is free.
    setActivity(run, std::nullopt);
    m_pushes.remove(run);
    if (m_recordingRun == run)
        setRecordingRun(0);
    if (--m_runningCommits == 0)
        Q_EMIT isCommittingChanged(false);
}

QCoro::Task<> ChangesPaneViewModel::commitSteps(quint64 run, QString message, FormTexts form, AmendBaseRead amendBase,
                                                bool amend, bool push)
{
    QPointer self(this);
    setActivity(run, amend ? localized(u"Amending commit…"_s) : localized(u"Committing…"_s));
    // The commit is made also when the tab closes before its turn: it was asked for, and an action
    // pressed after it must not run on what it should have changed. A model gone loses only the
    // toast, the refresh and the push.
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const RepoEntry repo = m_repo;
    const RepositoryState stateAtPress = m_repoState;
    const qint64 stagedAtPress = m_stagedFiles.size();
    // The commit waits for every action asked for before it (a stage still running) and decides
    // on what git has then, not on the rows shown at the press. A push is only handed on in the
    // turn: the remote lane orders it from there.
    RepoActionQueue::Turn turn = co_await m_actions->turn();

    qint64 count = self ? m_stagedFiles.size() : stagedAtPress;
    if (!amend && !commitConcludes(self ? m_repoState : stateAtPress)) {
        const ServiceAnswer<StatusResult> status = co_await answerOf(service->status(repo));
        // A status that cannot be read does not stop the commit: git itself says what is wrong.
        if (status.value) {
            count = splitStatus(status.value->files).staged.size();
            if (count == 0) {
                if (self)
                    showToast(localized(u"No staged files to commit"_s), ToastType::warning);
                co_return;
            }
        }
    }
    if (amend)
        Log::staging().info("op=commit.amend count=%ld push=%{bool}d", count, push);
    else
        Log::staging().info("op=commit.create count=%ld push=%{bool}d", count, push);
    sendUsageSignal(amend ? u"commit.amend"_s : u"commit.create"_s,
                    {{u"count"_s, QString::number(count)}, {u"push"_s, flag(push)}});

    // Whether the amend replaces a published commit can only be told before it: afterwards the
    // branch is "behind" its upstream also when a colleague pushed meanwhile.
    bool replacesPublishedCommit = false;
    // The remote tip the question about the force push counts against: the push goes only over it.
    std::optional<ForcePushLease> lease;
    if (amend && push && self) {
        const QList<BranchEntry> before = co_await branchesOrNone(service, repo);
        replacesPublishedCommit = tipIsPublished(before);
        lease = RepoCommandFlows::forcePushLease(before, before);
    }

    // The push sends the branch the commit goes to. Read in the same turn as the commit is asked
    // for, nothing can come between them; a checkout asked for once the commit is made then
    // changes nothing of what is pushed.
    QFuture<std::optional<QString>> branchRead;
    if (push && self)
        branchRead = service->currentBranch(repo);
    std::optional<AmendBase> base;
    if (amend) {
        // The commit Amend was ticked on, read before this turn (a model gone leaves no answer).
        co_await QFuture<void>(amendBase);
        if (amendBase.resultCount() > 0)
            base = amendBase.result();
        if (!base) {
            Log::staging().info("op=commit.amend status=baseUnknown");
            if (self)
                showToast(localized(u"Nothing was committed: the last commit could not be read when Amend was ticked"_s),
                          ToastType::warning);
            co_return;
        }
    }
    QFuture<CommitEntry> committing = amend ? service->amendCommit(repo, message, base) : service->commit(repo, message);
    const ServiceAnswer<CommitEntry> answer = co_await answerOf(committing);
    const std::optional<OperationFailure> &failure = answer.failure;
    turn.release();
    if (!self)
        co_return;
    if (const std::optional<QString> refusal = amendRefusal(answer.error)) {
        Log::staging().info("op=commit.amend status=headMoved");
        showToast(*refusal, ToastType::warning);
        co_return;
    }
    if (failure) {
        Log::staging().error("op=commit.create reason=%{public}s", failure->logSafeDescription);
        sendUsageSignal(u"commit.create"_s, {{u"result"_s, u"error"_s}});
        showToast(localizedFormat(u"Commit failed: %@"_s, {removeUserInfo(failure->description)}), ToastType::warning);
        co_return;
    }

    clearCommittedTexts(form);
    m_filledMessage.reset();
    // As the texts: Amend ticked while this commit ran is the user's choice for the next one.
    if (amend)
        setAmend(false);
    Q_EMIT commitSucceeded();
    co_await refreshStatus();
    if (!self)
        co_return;
    // The commit is made and the lists show it: the form takes the next one while this run
    // publishes.
    if (m_recordingRun == run)
        setRecordingRun(0);
    sendUsageSignal(u"commit.created"_s, {{u"amend"_s, flag(amend)}, {u"pushed"_s, u"false"_s}});

    if (!push) {
        showToast(localized(u"Committed successfully"_s), ToastType::notice);
        co_return;
    }

    // Committed on a detached HEAD, or where it went cannot be told: what is checked out by the
    // push's turn is not what was committed, so nothing is pushed.
    const ServiceAnswer<std::optional<QString>> read = co_await answerOf(branchRead);
    if (!self)
        co_return;
    if (!read.value || !*read.value) {
        const QString why = read.failure ? read.failure->description : GitServiceError::detachedHead().errorDescription();
        Log::staging().error("op=commit.push reason=noBranch");
        sendUsageSignal(u"commit.push"_s, {{u"result"_s, u"error"_s}});
        showToast(localizedFormat(u"Push failed; your commit was saved locally: %@"_s, {removeUserInfo(why)}),
                  ToastType::warning);
        co_return;
    }
    const QString committedBranch = **read.value;

    bool force = false;
    if (amend) {
        const QList<BranchEntry> after = co_await branchesOrNone(m_service, m_repo);
        if (!self)
            co_return;
        if (m_cancelledCommitRun == run)
            co_return;
        Q_UNUSED(after);
        if (replacesPublishedCommit) {
            QFuture<bool> answer = askToForcePush(run);
            co_await QFuture<void>(answer);
            if (!self)
                co_return;
            if (answer.resultCount() == 0 || !answer.result())
                co_return;
            force = true;
        }
    }
    co_await publish(run, amend, force, committedBranch, lease);
}

void ChangesPaneViewModel::stopPush(quint64 run)
{
    if (const std::shared_ptr<RunningCall> running = m_pushes.value(run))
        running->cancel();
}

QCoro::Task<> ChangesPaneViewModel::publish(quint64 run, bool amend, bool force, QString branch,
                                            std::optional<ForcePushLease> lease)
{
    QPointer self(this);
    // The tab has closed: nothing is pushed for it any more.
    if (m_remoteCalls.isCancelled())
        co_return;
    // A remote may never answer: the user can stop the push, as any other, from its activity.
    const auto running = std::make_shared<RunningCall>();
    m_pushes.insert(run, running);
    m_remoteCalls.add(running);
    setActivity(run, localized(u"Pushing…"_s), true);
    // After the pulls asked for before it have merged: it publishes what they brought.
    co_await RepoActionQueue::of(m_repo.path)->afterPulls();
    if (!self || m_remoteCalls.isCancelled())
        co_return;
    const QList<BranchEntry> branches = co_await branchesOrNone(m_service, m_repo);
    if (!self || m_remoteCalls.isCancelled())
        co_return;
    if (running->isCancelled()) {
        showToast(localized(u"Push cancelled"_s), ToastType::notice);
        co_return;
    }
    const QString remote = remoteNameForBranch(branch, branches);
    QFuture<void> pushing =
        force ? m_service->forcePushBranch(m_repo, branch, remote, lease) : m_service->pushBranch(m_repo, branch, remote);
    running->hold(pushing);
    const std::optional<OperationFailure> failure = co_await failureOf(pushing);
    // Ended with its tab: nobody is left to tell.
    if (!self || m_remoteCalls.isCancelled())
        co_return;
    if (failure) {
        Log::staging().error("op=commit.push reason=%{public}s", failure->logSafeDescription);
        sendUsageSignal(u"commit.push"_s, {{u"result"_s, u"error"_s}});
        showToast(localizedFormat(u"Push failed; your commit was saved locally: %@"_s,
                                  {removeUserInfo(failure->description)}),
                  ToastType::warning);
        co_return;
    }
    // Ended without an error and without completing: stopped, which is no failure; the commit
    // stays. (A failed call reads as cancelled too, so the failure goes first.)
    if (pushing.isCanceled()) {
        showToast(localized(u"Push cancelled"_s), ToastType::notice);
        co_return;
    }
    QFuture<void> fetching = m_service->fetch(m_repo, remote, FetchSettings::autoPruneEnabled(Preferences::shared()));
    m_remoteCalls.add(fetching);
    reportFetchAfterPush(fetching);
    Log::staging().info("op=commit.created amend=%{bool}d pushed=true", amend);
    sendUsageSignal(u"commit.created"_s, {{u"amend"_s, flag(amend)}, {u"pushed"_s, u"true"_s}});
    showToast(localized(u"Committed and pushed"_s), ToastType::notice);
    Q_EMIT commitSucceeded();
}

QFuture<bool> ChangesPaneViewModel::askToForcePush(quint64 run)
{
    if (m_cancelledCommitRun == run) {
        QPromise<bool> stop;
        stop.start();
        stop.addResult(false);
        stop.finish();
        return stop.future();
    }
    // A newer run asks now: the older one stops without a push.
    if (m_pendingAmendPushContinuation)
        answerAmendPush(false);
    QPromise<bool> promise;
    promise.start();
    QFuture<bool> answer = promise.future();
    m_pendingAmendPushContinuation.emplace(std::move(promise));
    setPendingAmendPushConfirmation(true);
    return answer;
}

void ChangesPaneViewModel::answerAmendPush(bool publish)
{
    // Moved out first, so no path can answer the same question twice.
    std::optional<QPromise<bool>> continuation = std::exchange(m_pendingAmendPushContinuation, std::nullopt);
    if (!continuation)
        return;
    continuation->addResult(publish);
    continuation->finish();
}

void ChangesPaneViewModel::confirmAmendPush()
{
    const bool waiting = m_pendingAmendPushContinuation.has_value();
    std::optional<QPromise<bool>> continuation = std::exchange(m_pendingAmendPushContinuation, std::nullopt);
    setPendingAmendPushConfirmation(false);
    if (!waiting)
        return;
    continuation->addResult(true);
    continuation->finish();
}

void ChangesPaneViewModel::cancelAmendPush()
{
    const bool waiting = m_pendingAmendPushContinuation.has_value();
    std::optional<QPromise<bool>> continuation = std::exchange(m_pendingAmendPushContinuation, std::nullopt);
    setPendingAmendPushConfirmation(false);
    if (!waiting)
        return;
    continuation->addResult(false);
    continuation->finish();
    showToast(localized(u"Amend-push cancelled; your amended commit is saved locally and requires a force push to "
                        u"publish"_s),
              ToastType::notice);
}

void ChangesPaneViewModel::cancelPendingWork()
{
    if (m_pendingAmendPushContinuation) {
        // Answered before the flag falls: a view that answers "no" whenever the question goes
        // away finds nothing left to answer, so the tab closes without a toast.
        answerAmendPush(false);
        setPendingAmendPushConfirmation(false);
    }
    if (m_commitTask != 0) {
        m_cancelledCommitRun = m_commitTask;
        m_commitTask = 0;
    }
    // Its pushes and fetches end with it, as on quitting; the commits they publish stay.
    if (const qsizetype ended = m_remoteCalls.cancel(); ended > 0)
        Log::staging().info("op=changes.close endedRemoteCalls=%ld", qint64(ended));
}

bool ChangesPaneViewModel::startControl()
{
    // A second click would carry a rebase past the stop the first one reached.
    if (m_isRunningControl)
        return false;
    m_isRunningControl = true;
    Q_EMIT isRunningControlChanged(true);
    return true;
}

void ChangesPaneViewModel::abortMerge()
{
    if (startControl())
        runAbort(&GitServiceProtocol::abortMerge, "merge.abort", u"Merge aborted"_s, u"Abort merge failed: %@"_s);
}

void ChangesPaneViewModel::abortRebase()
{
    if (startControl())
        runAbort(&GitServiceProtocol::abortRebase, "rebase.abort", u"Rebase aborted"_s, u"Abort rebase failed: %@"_s);
}

void ChangesPaneViewModel::abortCherryPick()
{
    if (startControl())
        runAbort(&GitServiceProtocol::abortCherryPick, "cherryPick.abort", u"Cherry-pick aborted"_s,
                 u"Abort cherry-pick failed: %@"_s);
}

void ChangesPaneViewModel::abortRevert()
{
    if (startControl())
        runAbort(&GitServiceProtocol::abortRevert, "revert.abort", u"Revert aborted"_s, u"Abort revert failed: %@"_s);
}

void ChangesPaneViewModel::continueRebase()
{
    if (startControl())
        runRebaseStep([service = m_service, repo = m_repo] { return service->rebaseContinue(repo); }, true);
}

void ChangesPaneViewModel::skipRebase()
{
    if (startControl())
        runRebaseStep([service = m_service, repo = m_repo] { return service->rebaseSkip(repo); }, false);
}

QCoro::Task<> ChangesPaneViewModel::runAbort(AbortCall abort, const char *name, QString success, QString failureFormat)
{
    QPointer self(this);
    std::function<QFuture<void>()> start = [service = m_service, repo = m_repo, abort] {
        return ((*service).*abort)(repo);
    };
    QCoro::Task<std::optional<OperationFailure>> step = m_actions->runStep(std::move(start));
    const std::optional<OperationFailure> failure = co_await std::move(step);
    if (!self)
        co_return;
    if (failure) {
        // The name is one of the controls' fixed words, never outside text.
        const QByteArray line = "op=" + QByteArray(name) + " reason=%{public}s";
        Log::ops().error(line.constData(), failure->logSafeDescription);
        sendUsageSignal(QString::fromLatin1(name), {{u"result"_s, u"error"_s}});
        showToast(localizedFormat(failureFormat, {removeUserInfo(failure->description)}), ToastType::error);
    } else {
        showToast(localized(success), ToastType::notice);
        co_await refreshStatus();
        if (!self)
            co_return;
        if (qstrcmp(name, "merge.abort") == 0)
            sendUsageSignal(u"merge.abort"_s, {{u"result"_s, u"success"_s}});
        Q_EMIT commitSucceeded();
    }
    m_isRunningControl = false;
    Q_EMIT isRunningControlChanged(false);
}

QCoro::Task<> ChangesPaneViewModel::runRebaseStep(std::function<QFuture<InteractiveRebaseResult>()> start,
                                                  bool isContinue)
{
    QPointer self(this);
    QFuture<InteractiveRebaseResult> work;
    std::optional<OperationFailure> failure;
    {
        RepoActionQueue::Turn turn = co_await m_actions->turn();
        work = start();
        failure = co_await failureOf(QFuture<void>(work));
    }
    if (!self)
        co_return;
    if (failure) {
        if (isContinue)
            Log::ops().error("op=rebase.continue reason=%{public}s", failure->logSafeDescription);
        else
            Log::ops().error("op=rebase.skip reason=%{public}s", failure->logSafeDescription);
        sendUsageSignal(isContinue ? u"rebase.continue"_s : u"rebase.skip"_s, {{u"result"_s, u"error"_s}});
        showToast(localizedFormat(isContinue ? u"Continue failed: %@"_s : u"Skip failed: %@"_s,
                                  {removeUserInfo(failure->description)}),
                  ToastType::error);
    } else if (work.resultCount() > 0) {
        const InteractiveRebaseResult result = work.result();
        bool completed = false;
        if (const auto *conflict = std::get_if<InteractiveRebaseResult::Conflict>(&result)) {
            showToast(localizedFormat(u"Conflict at step %d/%d in %d file(s)"_s,
                                      {conflict->currentStep, conflict->totalSteps, int(conflict->files.size())}),
                      ToastType::error);
        } else if (const auto *stop = std::get_if<InteractiveRebaseResult::EditStop>(&result)) {
            if (isContinue)
                showToast(localizedFormat(u"Paused at step %d/%d; amend and continue"_s,
                                          {stop->currentStep, stop->totalSteps}),
                          ToastType::notice);
            else
                showToast(localized(u"Rebase paused; amend and continue"_s), ToastType::notice);
        } else {
            completed = true;
            showToast(localized(u"Rebase completed"_s), ToastType::notice);
        }
        co_await refreshStatus();
        if (!self)
            co_return;
        if (completed)
            Q_EMIT commitSucceeded();
    }
    m_isRunningControl = false;
    Q_EMIT isRunningControlChanged(false);
}
