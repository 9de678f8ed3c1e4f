#pragma once

#include "Models/BranchEntry.h"
#include "Models/ForcePushLease.h"
#include "Models/LocalChangesOption.h"
#include "Models/PendingBranchCreation.h"
#include "Models/PullStrategy.h"
#include "Models/RepoEntry.h"
#include "Services/Scheduler.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/CommandRoute.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/RunningCall.h"
#include "ViewModels/ToastType.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

struct MergeResult;
class Preferences;
class WorkspaceTabState;

// How far the current branch is from its upstream, for the toolbar's badges.
struct UpstreamBadges
{
    qint64 behind = 0;
    qint64 ahead = 0;
    friend bool operator==(const UpstreamBadges &, const UpstreamBadges &) = default;
};

// The routines the repository commands of the toolbar and the menu share. It lives beside the
// application model for the whole run, so a command finishes (pops its activity, refreshes) even
// when the toolbar that started it is gone.
class RepoCommandFlows : public QObject
{
    Q_OBJECT

public:
    // A message stays at least this long, so a quick command is still seen.
    static constexpr qint64 minimumActivityMilliseconds = 1500;
    // The tab is refreshed again after this, when git's own writes have settled.
    static constexpr qint64 secondRefreshMilliseconds = 800;

    // The model, the scheduler and the preferences must outlive the flows.
    RepoCommandFlows(AppViewModel &model, Scheduler &scheduler, Preferences &preferences, QObject *parent = nullptr);

    // Shows the message while the operation runs, and on success for at least 1.5 s after it was
    // shown; a failure removes it at once and is rethrown unchanged. With `cancel`, the user may
    // stop the operation from the toolbar while it runs, until it becomes unstoppable.
    QCoro::Task<> withActivity(QString message, std::function<QCoro::Task<>()> operation);
    template <class T>
    QCoro::Task<T> withActivity(QString message, std::function<QCoro::Task<T>()> operation,
                                std::shared_ptr<RunningCall> running = nullptr);

    // Refreshes the active tab now and whichever tab is active 0.8 s later.
    void refreshActiveTab();
    // Fetches with the prune setting as it is now; errors reach the caller unchanged.
    QCoro::Task<> fetchRemote(RepoEntry repo, QString remote);

    // From the first current branch of a tab's local branches; none gives 0 and 0.
    static UpstreamBadges badges(const QList<BranchEntry> &localBranches);

    // A toast as a command ends: its text, kind and seconds on screen.
    struct Toast
    {
        QString text;
        ToastType type = ToastType::notice;
        int seconds = 3;
    };

    // The remote commands of the active repository, from the menu or the toolbar. Without an active
    // repository nothing happens; every error ends in a toast. The repository and the remote are
    // read when the command starts. The menu always pulls with merge and never force-pushes.
    QCoro::Task<> fetch(CommandRoute route);
    QCoro::Task<> pull(CommandRoute route, PullStrategy strategy);
    // A force push replaces the remote's branch only while it holds the lease's tip, when given.
    QCoro::Task<> push(CommandRoute route, bool force, std::optional<ForcePushLease> lease = std::nullopt);

    // The steps of a branch creation, as its failures name them.
    enum class BranchStep { stash, discard, create, checkout, stashPop };

    // What the create-branch sheet hands over. Discarding asks first: the result is then the
    // request for the host to confirm, with the number of files that would be lost, and the host
    // passes the start point on to runCreateBranch; the other options run at once. The toolbar does nothing without an active repository.
    QCoro::Task<std::optional<PendingBranchCreation>> requestCreateBranch(CommandRoute route, QString name,
                                                                         bool checkout, LocalChangesOption option,
                                                                         std::optional<QString> startPoint = {});
    // Creates the branch at the start point (HEAD without one) of the active repository, first
    // stashing or discarding the uncommitted changes as asked, then checks it out when asked and
    // reapplies what this run stashed. Every outcome ends in toasts.
    // A discard throws away no more than its question counted: called this way it names nothing.
    QCoro::Task<> runCreateBranch(CommandRoute route, QString name, bool checkout, LocalChangesOption option,
                                  std::optional<QString> startPoint = {});
    // The creation the user confirmed. When git lists more changes at its turn than the question
    // counted, or one it did not count, nothing is discarded, no branch is created, and a toast
    // says so: the question can be asked again.
    QCoro::Task<> runCreateBranch(CommandRoute route, PendingBranchCreation confirmed,
                                  std::optional<QString> startPoint = {});
    // After a change of the stash: the active tab's status, graph and stash list.
    void reloadAfterStash();

    // A fresh default stash name for the active tab's current branch, now.
    QString defaultStashName() const;
    // The stash prompt's Stash button: saves under the typed name (or the proposed one when
    // nothing was typed) and clears what was typed; the proposed name stays.
    QCoro::Task<> confirmStashPrompt();
    // Saves every uncommitted change of the active repository, untracked files included, as a new
    // stash; a clean tree only says so. The menu also logs and, on success, reloads the stash list
    // of the stashed repository's own tab.
    QCoro::Task<> stash(CommandRoute route, QString message);
    // The toolbar's Pop: reapplies and drops the newest stash.
    QCoro::Task<> popStash();
    // Tags HEAD, or the commit of the hash, in the active repository; annotated when a message is
    // given. Every outcome ends in a toast.
    QCoro::Task<> createTag(CommandRoute route, QString name, std::optional<QString> hash,
                            std::optional<QString> message);

    // The upstream remote of the active tab's current branch, or for a push its push remote;
    // "origin" without one.
    QString activeRemote(bool forPush = false) const;
    static Toast pullResultToast(const MergeResult &result);
    // The warning of the force-push confirmation; it names the commits the upstream would lose
    // when the current branch is behind it.
    static QString forcePushMessage(const QList<BranchEntry> &localBranches);
    // What the force-push confirmation counts against: the current branch's upstream and its tip
    // in the same listing; nothing without an upstream that the listing holds.
    static std::optional<ForcePushLease> forcePushLease(const QList<BranchEntry> &localBranches,
                                                        const QList<BranchEntry> &remoteBranches);

private:
    // Why git would refuse to create the branch `name` in the repository now (a branch of that name,
    // or a clash with one, or a name against git's rules), in the words of a creation that stashes
    // or discards nothing for it; none when git would create it. Throws when the branches cannot
    // be read.
    QCoro::Task<std::optional<QString>> refusedCreation(RepoEntry repo, QString name, LocalChangesOption option);
    // Runs one git step under the route's activity message and returns its failure, if any. The
    // toolbar's message ends with the step; the menu's is left in `activityID` for the caller to
    // remove once it has shown the outcome.
    QCoro::Task<std::optional<OperationFailure>> runRoutedStep(bool menu, QString activity,
                                                             std::function<QCoro::Task<>()> step,
                                                             std::optional<QUuid> &activityID);

    enum class RemoteKind { fetch, pull, push };
    struct RemoteCommand
    {
        RemoteKind kind;
        // The repository it works on: closing the last tab that shows it ends the call.
        QString repoPath;
        QString activity;
        QString failureFormat;
        // Hands its service call to the RunningCall, so that the user can stop it.
        std::function<QCoro::Task<Toast>(std::shared_ptr<RunningCall>)> call;
    };

    // What one branch creation did to the stash, for its recovery texts.
    struct BranchRun
    {
        bool didStash = false;
        // The stash commit this run saved; empty when the list could not say which it was.
        QString stashHash;
        // Saved by this run and not reapplied yet.
        bool stashOutstanding = false;
        // What a discard's question counted.
        int askedCount = 0;
        QStringList askedPaths;
    };

    QCoro::Task<> runRemoteCommand(CommandRoute route, RemoteCommand command);
    static QString cancelledText(RemoteKind kind);
    QCoro::Task<> createBranchSteps(CommandRoute route, RepoEntry repo, QString name, bool checkout,
                                    LocalChangesOption option, std::optional<QString> startPoint,
                                    std::shared_ptr<BranchRun> run);
    static QString branchStepName(BranchStep step);
    QCoro::Task<> refreshAgainLater();
    QCoro::Task<> waitOutMinimum(qint64 start);

    AppViewModel &m_model;
    Scheduler &m_scheduler;
    Preferences &m_preferences;
};

template <class T>
QCoro::Task<T> RepoCommandFlows::withActivity(QString message, std::function<QCoro::Task<T>()> operation,
                                              std::shared_ptr<RunningCall> running)
{
    const QPointer<RepoCommandFlows> self(this);
    const QPointer<AppViewModel> model(&m_model);
    const QUuid id = running ? m_model.pushActivity(message, running) : m_model.pushActivity(message);
    const qint64 start = m_scheduler.now();
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value = co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (model)
            model->popActivity(id);
        std::rethrow_exception(failure);
    }
    if (self)
        co_await waitOutMinimum(start);
    if (model)
        model->popActivity(id);
    co_return std::move(*value);
}
