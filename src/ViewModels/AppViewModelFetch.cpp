// The application model's fetching: the periodic fetch with its back-off, and opening a
// repository followed by a fetch or a pull.

#include "ViewModels/AppViewModel.h"

#include "Models/BranchEntry.h"
#include "Models/CredentialDeclinedError.h"
#include "Models/OperationCancelledError.h"
#include "Models/OperationResults.h"
#include "Models/PullStrategy.h"
#include "Services/FetchSettings.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/Scheduler.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "Support/ToastErrorText.h"
#include "ViewModels/PullInTurns.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/RunningCall.h"
#include "ViewModels/WorkspaceTabState.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

#include <limits>

using namespace Qt::StringLiterals;

// What one loop shares with the model: stopping it sets the flag and ends its wait at once.
struct AppViewModel::AutoFetchLoop
{
    bool stopped = false;
    QFuture<void> wait;
    // Failed cycles of this loop in a row; the model's counter while the loop is the current one.
    int failures = 0;

    void stop()
    {
        stopped = true;
        wait.cancel();
    }
};

namespace {

constexpr qint64 kIdleCheckMilliseconds = 60'000;

qint64 saturatingTimes(qint64 value, qint64 factor)
{
    qint64 product = 0;
    if (qMulOverflow(value, factor, &product))
        return std::numeric_limits<qint64>::max();
    return product;
}

} // namespace

AppViewModel::~AppViewModel()
{
    // The loop holds the model weakly; ending its wait lets it see the model gone and finish.
    if (m_autoFetchLoop)
        m_autoFetchLoop->stop();
}

WorkspaceTabState *AppViewModel::tabForPath(const QString &path) const
{
    for (WorkspaceTabState *tab : m_openTabs) {
        if (tab->repo().path == path)
            return tab;
    }
    return nullptr;
}

void AppViewModel::startAutoFetch()
{
    stopAutoFetch();
    m_consecutiveAutoFetchFailures = 0;
    m_isAutoFetchBackedOff = false;
    Log::git().info("op=fetch.auto.start");
    m_autoFetchTask = ++m_autoFetchLoops;
    m_autoFetchLoop = std::make_shared<AutoFetchLoop>();
    Q_EMIT autoFetchChanged();
    runAutoFetchLoop(m_autoFetchLoop);
}

void AppViewModel::stopAutoFetch()
{
    if (m_autoFetchTask)
        Log::git().info("op=fetch.auto.stop");
    if (m_autoFetchLoop)
        m_autoFetchLoop->stop();
    m_autoFetchLoop.reset();
    m_autoFetchTask.reset();
    m_consecutiveAutoFetchFailures = 0;
    m_isAutoFetchBackedOff = false;
    Q_EMIT autoFetchChanged();
}

void AppViewModel::resumeAutoFetch()
{
    if (!m_isAutoFetchBackedOff)
        return;
    Log::git().info("op=fetch.auto.resume");
    sendUsageSignal(u"fetch.auto.resume"_s);
    m_isAutoFetchBackedOff = false;
    m_consecutiveAutoFetchFailures = 0;
    startAutoFetch();
    m_toastManager.show(u"Auto-fetch resumed."_s, ToastType::notice, 3);
}

void AppViewModel::readRemoteTags(const RepoEntry &repo, const QString &remote)
{
    if (WorkspaceTabState *tab = tabForPath(repo.path))
        tab->sidebarViewModel()->readRemoteTagNames(repo, remote);
}

QCoro::Task<> AppViewModel::runAutoFetchLoop(std::shared_ptr<AutoFetchLoop> loop)
{
    QPointer self(this);
    while (!loop->stopped) {
        // Read at every cycle, so a changed setting counts after the sleep in progress.
        const qint64 minutes = FetchSettings::autoFetchIntervalMinutes(m_preferences);
        qint64 milliseconds = kIdleCheckMilliseconds;
        if (minutes >= 1) {
            const qint64 seconds = saturatingTimes(minutes, 60);
            Log::git().info("op=fetch.auto intervalSeconds=%ld", seconds);
            milliseconds = saturatingTimes(seconds, 1000);
        }
        loop->wait = m_scheduler.delay(milliseconds);
        QFuture<void> wait = loop->wait;
        co_await wait;
        if (loop->stopped || !self)
            co_return;
        if (minutes < 1 || !m_activeRepository)
            continue;

        if (m_consecutiveAutoFetchFailures >= maxConsecutiveAutoFetchFailures) {
            Log::git().error("op=fetch.auto.disabled reason=consecutiveFailures count=%ld",
                             qint64(m_consecutiveAutoFetchFailures));
            m_isAutoFetchBackedOff = true;
            Q_EMIT autoFetchChanged();
            m_toastManager.show(u"Auto-fetch paused after 3 failures. A successful manual fetch will resume it."_s,
                                ToastType::warning, 4);
            co_return; // the handle stays: a resume or a new tab restarts the loop
        }

        const RepoEntry repo = *m_activeRepository;
        const WorkspaceTabState *tab = activeTab();
        const QString remote = remoteNameForCurrentBranch(tab ? tab->localBranches() : QList<BranchEntry>());
        const bool prune = FetchSettings::autoPruneEnabled(m_preferences);
        std::optional<QString> reason;
        bool gaveWay = false;
        // A pull, or a change of the remotes, stops this fetch rather than wait behind it.
        QFuture<void> fetched = m_service->backgroundFetch(repo, remote, prune);
        const auto running = std::make_shared<RunningCall>();
        running->hold(fetched);
        tieToRepository(repo.path, running);
        QFuture<void> limit = m_scheduler.delay(autoFetchTimeLimitMilliseconds);
        const auto timedOut = std::make_shared<bool>(false);
        cancelAtLimit(limit, fetched, timedOut);
        try {
            co_await fetched;
            RunningCall::rethrowOutcome(fetched);
        } catch (const CredentialDeclinedError &error) {
            // The user turned its credential prompt down: a failure, so that three in a row
            // pause the loop and its prompts until the user's own fetch succeeds.
            reason = logSafeDescription(error);
        } catch (const OperationCancelledError &error) {
            gaveWay = true;
            reason = logSafeDescription(error);
        } catch (const std::exception &error) {
            reason = logSafeDescription(error);
        }
        if (*timedOut) {
            gaveWay = false;
            reason = u"timed out after %1 seconds"_s.arg(autoFetchTimeLimitMilliseconds / 1000);
        }
        if (!self) {
            limit.cancel();
            co_return;
        }
        if (gaveWay) {
            // Stopped for the user's pull: neither a success nor a failure; the next cycle
            // tries again.
            limit.cancel();
            continue;
        }

        // A loop stopped during its fetch still reports it, but the counter now belongs to the
        // loop that replaced it.
        const bool current = !loop->stopped;
        if (reason) {
            ++loop->failures;
            if (current) {
                m_consecutiveAutoFetchFailures = loop->failures;
                Q_EMIT autoFetchChanged();
            }
            Log::git().error("op=fetch.auto reason=%{public}s consecutiveFailures=%ld", *reason,
                             qint64(loop->failures));
        } else {
            loop->failures = 0;
            if (current) {
                m_consecutiveAutoFetchFailures = 0;
                Q_EMIT autoFetchChanged();
            }
            Log::git().info("op=fetch.auto status=success prune=%{bool}d", prune);
            // The fetched repository's own tab, which may no longer be the active one.
            if (WorkspaceTabState *fetchedTab = tabForPath(repo.path)) {
                fetchedTab->reloadBranchesAndGraph(repo);
                // The remote has answered: which tags it has is read now, within the same limit.
                QFuture<void> read = fetchedTab->sidebarViewModel()->readRemoteTagNames(repo, remote);
                cancelAtLimit(limit, read, std::make_shared<bool>(false));
                co_await answerOf(read);
            }
        }
        limit.cancel();
        if (!self)
            co_return;
    }
}

QCoro::Task<> AppViewModel::cancelAtLimit(QFuture<void> limit, QFuture<void> call, std::shared_ptr<bool> timedOut)
{
    co_await limit;
    // A wait cut short by the call's end finishes as cancelled.
    if (limit.isCanceled() || call.isFinished())
        co_return;
    *timedOut = true;
    call.cancel();
}

void AppViewModel::openRepositoryWithFetch(const QString &path)
{
    Log::repo().info("op=repo.openWithFetch");
    runOpenWith(path, FollowUp::fetch);
}

void AppViewModel::openRepositoryWithPull(const QString &path)
{
    Log::repo().info("op=repo.openWithPull");
    runOpenWith(path, FollowUp::pull);
}

QCoro::Task<> AppViewModel::runOpenWith(QString path, FollowUp followUp)
{
    const bool pulling = followUp == FollowUp::pull;
    QPointer self(this);
    std::optional<QUuid> activity;
    std::optional<RepoEntry> repo;
    std::optional<MergeResult> pulled;
    QString notMerged;
    std::optional<QString> reason;
    std::optional<QString> shownError;
    bool cancelled = false;
    try {
        const ServiceAnswer<RepoEntry> opening = co_await answerOf(m_service->open(path));
        if (!self)
            co_return;
        opening.rethrow();
        if (!opening.value)
            co_return; // cancelled without an answer: the service is going away
        repo = *opening.value;

        setActiveRepository(*repo);
        addToRecents(path, *repo);
        openTab(*repo);
        setMode(AppMode::working);
        // The branch list as the tab holds it now: a tab opened just now has none yet ("origin").
        const WorkspaceTabState *tab = activeTab();
        const QString remote = remoteNameForCurrentBranch(tab ? tab->localBranches() : QList<BranchEntry>());

        // The user may stop the call from the toolbar: a remote can keep it waiting for ever.
        const auto running = std::make_shared<RunningCall>();
        tieToRepository(repo->path, running);
        activity = pushActivity(pulling ? u"Pulling…"_s : u"Fetching…"_s, running);
        if (pulling) {
            // Its wait for the remote holds up no local work.
            QCoro::Task<PullOutcome> pull = pullInTurns(m_service, *repo, remote, PullStrategy::merge, running);
            const PullOutcome outcome = co_await std::move(pull);
            if (!self)
                co_return;
            pulled = outcome.result;
            notMerged = outcome.notMerged;
        } else {
            QFuture<void> fetch = m_service->fetch(*repo, remote); // never prunes
            running->hold(fetch);
            co_await fetch;
            if (!self)
                co_return;
            RunningCall::rethrowOutcome(fetch);
        }
        readRemoteTags(*repo, remote);
    } catch (const OperationCancelledError &) {
        if (!self)
            co_return;
        cancelled = activity.has_value();
        if (!cancelled) {
            reason = OperationCancelledError().errorDescription();
            shownError = reason;
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        reason = logSafeDescription(error);
        shownError = toastErrorText(error);
    }

    if (cancelled) {
        // Not a failure: the user stopped it.
        popActivity(*activity);
        m_toastManager.show(localized(pulling ? u"Pull cancelled"_s : u"Fetch cancelled"_s), ToastType::notice, 3);
        if (WorkspaceTabState *fetchedTab = tabForPath(repo->path))
            fetchedTab->reloadBranchesAndGraph(*repo);
        co_return;
    }
    if (reason) {
        if (activity)
            popActivity(*activity);
        if (pulling)
            Log::git().error("op=pull.manual reason=%{public}s", *reason);
        else
            Log::git().error("op=fetch.manual reason=%{public}s", *reason);
        m_toastManager.show(u"Failed: "_s + *shownError, ToastType::error, 5);
        co_return;
    }

    const auto *conflict = pulled ? std::get_if<MergeResult::Conflict>(&pulled->base()) : nullptr;
    if (conflict) {
        // The repository is now mid-merge: that is no silent success.
        m_toastManager.show(localizedFormat(u"Pull conflict in %d file(s)"_s, {qint64(conflict->files.size())}),
                            ToastType::error, 5);
    } else if (!notMerged.isEmpty()) {
        Log::git().info("op=pull.manual status=branchMoved");
        m_toastManager.show(notMerged, ToastType::warning, 4);
    } else if (pulling) {
        Log::git().info("op=pull.manual status=success");
    } else {
        Log::git().info("op=fetch.manual status=success");
    }
    if (WorkspaceTabState *fetchedTab = tabForPath(repo->path))
        fetchedTab->reloadBranchesAndGraph(*repo);
    popActivity(*activity);
}
