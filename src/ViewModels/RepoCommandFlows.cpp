#include "ViewModels/RepoCommandFlows.h"

#include "Services/FetchSettings.h"
#include "Services/GitServiceProtocol.h"
#include "ViewModels/WorkspaceTabState.h"

RepoCommandFlows::RepoCommandFlows(AppViewModel &model, Scheduler &scheduler, Preferences &preferences,
                                   QObject *parent)
    : QObject(parent), m_model(model), m_scheduler(scheduler), m_preferences(preferences)
{
}

QCoro::Task<> RepoCommandFlows::withActivity(QString message, std::function<QCoro::Task<>()> operation)
{
    // The operation lives in the wrapper's copy of the function while the wrapper awaits it. The
    // task is named before it is awaited: g++ 12 destroys a lambda written inside a co_await
    // expression twice.
    std::function<QCoro::Task<bool>()> asValue = [operation = std::move(operation)]() -> QCoro::Task<bool> {
        co_await operation();
        co_return true;
    };
    QCoro::Task<bool> wrapped = withActivity<bool>(std::move(message), std::move(asValue));
    co_await std::move(wrapped);
}

QCoro::Task<> RepoCommandFlows::waitOutMinimum(qint64 start)
{
    const qint64 remaining = minimumActivityMilliseconds - (m_scheduler.now() - start);
    if (remaining <= 0)
        co_return;
    // A cancelled wait ends early; the activity is popped all the same.
    QFuture<void> wait = m_scheduler.delay(remaining);
    co_await wait;
}

void RepoCommandFlows::refreshActiveTab()
{
    WorkspaceTabState *tab = m_model.activeTab();
    if (!tab)
        return;
    tab->refresh();
    refreshAgainLater();
}

QCoro::Task<> RepoCommandFlows::refreshAgainLater()
{
    const QPointer<AppViewModel> model(&m_model);
    QFuture<void> wait = m_scheduler.delay(secondRefreshMilliseconds);
    co_await wait;
    if (!model)
        co_return;
    if (WorkspaceTabState *tab = model->activeTab())
        tab->refresh();
}

QCoro::Task<> RepoCommandFlows::fetchRemote(RepoEntry repo, QString remote)
{
    QFuture<void> fetched = m_model.service()->fetch(repo, remote, FetchSettings::autoPruneEnabled(m_preferences));
    co_await fetched;
    fetched.waitForFinished(); // rethrows the fetch's error
}

UpstreamBadges RepoCommandFlows::badges(const QList<BranchEntry> &localBranches)
{
    for (const BranchEntry &branch : localBranches) {
        if (!branch.isCurrent)
            continue;
        if (!branch.upstream)
            return {};
        return {branch.upstream->behind, branch.upstream->ahead};
    }
    return {};
}
