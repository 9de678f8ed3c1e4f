#include "ViewModels/AppViewModel.h"

#include "Models/GitServiceError.h"
#include "Models/LastPathComponent.h"
#include "Models/RealFolder.h"
#include "Services/FileSystemWatcher.h"
#include "Services/GitServiceProtocol.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "Support/ToastErrorText.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/WorkspaceTabState.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

AppViewModel::AppViewModel(std::shared_ptr<GitServiceProtocol> service, Preferences &preferences,
                           Scheduler &scheduler, TabFactory tabFactory, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_preferences(preferences), m_scheduler(scheduler),
      m_tabFactory(std::move(tabFactory)),
      m_toastManager(scheduler)
{
    if (!m_tabFactory) {
        m_tabFactory = [](const RepoEntry &repo, std::shared_ptr<GitServiceProtocol> git, Scheduler &tabScheduler) {
            return std::make_unique<WorkspaceTabState>(repo, std::move(git), tabScheduler);
        };
    }
    loadRecents();
    QTimer::singleShot(0, this, [this] { validateRecents(); });
    autoOpen();
}


WorkspaceTabState *AppViewModel::activeTab() const
{
    if (!m_activeTabID)
        return nullptr;
    for (WorkspaceTabState *tab : m_openTabs) {
        if (tab->id() == *m_activeTabID)
            return tab;
    }
    return nullptr;
}

void AppViewModel::setMode(AppMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}

void AppViewModel::setActiveRepository(const std::optional<RepoEntry> &repo)
{
    if (m_activeRepository == repo)
        return;
    m_activeRepository = repo;
    Q_EMIT activeRepositoryChanged(repo);
}

void AppViewModel::setActiveTabID(const std::optional<QUuid> &id)
{
    if (m_activeTabID == id)
        return;
    m_activeTabID = id;
    Q_EMIT activeTabIDChanged(id);
}

void AppViewModel::setStashPromptPlaceholder(const QString &text)
{
    if (m_stashPromptPlaceholder == text)
        return;
    m_stashPromptPlaceholder = text;
    Q_EMIT stashPromptPlaceholderChanged(text);
}

void AppViewModel::setStashPromptDraft(const QString &text)
{
    if (m_stashPromptDraft == text)
        return;
    m_stashPromptDraft = text;
    Q_EMIT stashPromptDraftChanged(text);
}

void AppViewModel::autoOpen()
{
    if (!qEnvironmentVariableIsSet(autoOpenVariable))
        return;
    const QString path = qEnvironmentVariable(autoOpenVariable).trimmed();
    // A worktree or a submodule has a ".git" file, not a folder: both count.
    if (path.isEmpty() || !QFileInfo::exists(path + u"/.git"_s)) {
        Log::app().error("TOVIK_AUTOTEST_OPEN_REPO is set but path is invalid or not a git repo");
        return;
    }
    QTimer::singleShot(0, this, [this, path] { openRepository(path); });
}

void AppViewModel::openRepository(const QString &path)
{
    Log::repo().info("op=repo.open");
    sendUsageSignal(u"repo.open"_s);
    runOpen(path, ++m_openGeneration);
}

QCoro::Task<> AppViewModel::runOpen(QString path, quint64 generation)
{
    QPointer self(this);
    std::optional<RepoEntry> opened;
    std::optional<QString> reason;
    std::optional<QString> shownError;
    try {
        const ServiceAnswer<RepoEntry> answer = co_await answerOf(m_service->open(path));
        if (!self)
            co_return;
        answer.rethrow();
        if (!answer.value)
            co_return; // cancelled without an answer: the service is going away
        opened = *answer.value;
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        reason = logSafeDescription(error);
        shownError = toastErrorText(error);
    }
    const bool superseded = generation != m_openGeneration;
    if (opened) {
        // A superseded open still counts as a recently opened repository.
        addToRecents(path, *opened);
        if (superseded)
            co_return;
        setActiveRepository(*opened);
        openTab(*opened);
        setMode(AppMode::working);
        Log::repo().info("op=repo.open status=success");
        sendUsageSignal(u"repo.open"_s, {{u"status"_s, u"success"_s}});
        co_return;
    }
    if (superseded)
        co_return;
    Log::repo().error("op=repo.open reason=%{public}s", *reason);
    sendUsageSignal(u"repo.open"_s, {{u"result"_s, u"error"_s}});
    m_toastManager.show(u"Failed to open repository: "_s + *shownError, ToastType::error, 5);
}

void AppViewModel::switchRepository(const RepoEntry &repo)
{
    Log::repo().info("op=repo.switch");
    sendUsageSignal(u"repo.switch"_s);
    setActiveRepository(repo);
    addToRecents(repo.path, repo);
    openTab(repo);
    setMode(AppMode::working);
}

void AppViewModel::openTab(const RepoEntry &repo)
{
    for (WorkspaceTabState *tab : std::as_const(m_openTabs)) {
        if (tab->repo().path == repo.path) {
            Log::app().info("op=tab.switch existing=true");
            sendUsageSignal(u"tab.switch"_s, {{u"existing"_s, u"true"_s}});
            setActiveTabID(tab->id());
            return;
        }
    }
    Log::app().info("op=tab.open tabCount=%ld", qint64(m_openTabs.size() + 1));
    sendUsageSignal(u"tab.open"_s);
    WorkspaceTabState *tab = m_tabFactory(repo, m_service, m_scheduler).release();
    tab->setParent(this);
    tab->changesPaneViewModel()->setToastManager(&m_toastManager);
    tab->diffViewModel()->setToastManager(&m_toastManager);
    wireActivityReports(*tab);
    tab->loadData();
    m_openTabs.append(tab);
    Q_EMIT openTabsChanged();
    setActiveTabID(tab->id());
    startAutoFetch();
}

namespace {

// Shows the runs that one model of a tab reports on the model's activity stack: one entry per
// run, a new report of a run replacing its previous one, so a push that waits keeps its place
// (and its cancel) beside the next commit. `stop` ends a run the user cancels.
template <class Reporter>
void showActivities(AppViewModel &model, Reporter *reporter,
                    void (Reporter::*reported)(quint64, const std::optional<QString> &, bool),
                    std::function<void(quint64)> stop)
{
    auto entries = std::make_shared<QHash<quint64, QUuid>>();
    QObject::connect(reporter, reported, &model,
                     [&model, entries, stop](quint64 run, const std::optional<QString> &message, bool cancellable) {
                         if (entries->contains(run))
                             model.popActivity(entries->take(run));
                         if (!message)
                             return;
                         std::function<void()> cancel;
                         if (cancellable)
                             cancel = [stop, run] { stop(run); };
                         entries->insert(run, model.pushActivity(*message, std::move(cancel)));
                     });
    // A closed tab's runs report no end: their messages go with the model.
    QObject::connect(reporter, &QObject::destroyed, &model, [&model, entries] {
        for (const QUuid &id : std::exchange(*entries, {}))
            model.popActivity(id);
    });
}

} // namespace

void AppViewModel::wireActivityReports(WorkspaceTabState &tab)
{
    ChangesPaneViewModel *pane = tab.changesPaneViewModel();
    showActivities(*this, pane, &ChangesPaneViewModel::activityChanged, [pane = QPointer(pane)](quint64 run) {
        if (pane)
            pane->stopPush(run);
    });
    if (SidebarViewModel *sidebar = tab.sidebarViewModel()) {
        showActivities(*this, sidebar, &SidebarViewModel::activityChanged,
                       [sidebar = QPointer(sidebar)](quint64 run) {
                           if (sidebar)
                               sidebar->stopRemoteWork(run);
                       });
    }
}

void AppViewModel::closeTab(const QUuid &id)
{
    Log::app().info("op=tab.close");
    sendUsageSignal(u"tab.close"_s);
    const auto found = std::find_if(m_openTabs.cbegin(), m_openTabs.cend(),
                                    [&](const WorkspaceTabState *tab) { return tab->id() == id; });
    if (found == m_openTabs.cend())
        return;
    WorkspaceTabState *closing = *found;
    if (FileSystemWatcher *watcher = closing->fileWatcher())
        watcher->stop();
    closing->setFileWatcher(nullptr);
    closing->close();
    m_openTabs.removeIf([&](const WorkspaceTabState *tab) { return tab->id() == id; });
    endCallsOfClosedRepository(closing->repo().path);
    // Views may still hold the tab while this turn of the event loop ends.
    closing->deleteLater();
    Q_EMIT openTabsChanged();
    if (m_activeTabID != id)
        return;
    // The rightmost tab, not a neighbour of the closed one.
    setActiveTabID(m_openTabs.isEmpty() ? std::nullopt : std::optional<QUuid>(m_openTabs.last()->id()));
    WorkspaceTabState *active = activeTab();
    setActiveRepository(active ? std::optional<RepoEntry>(active->repo()) : std::nullopt);
    if (!m_openTabs.isEmpty())
        return;
    Log::app().info("op=tab.close allClosed=true");
    sendUsageSignal(u"tab.close"_s, {{u"allClosed"_s, u"true"_s}});
    stopAutoFetch();
    setMode(AppMode::welcome);
}

void AppViewModel::tieToRepository(const QString &path, const std::shared_ptr<RunningCall> &call)
{
    m_repositoryCalls[path].add(call);
}

void AppViewModel::endCallsOfClosedRepository(const QString &path)
{
    if (m_repositoryCalls.isEmpty())
        return;
    const QString folder = folderIdentity(path);
    for (const WorkspaceTabState *tab : std::as_const(m_openTabs)) {
        if (tab->repo().path == path || folderIdentity(tab->repo().path) == folder)
            return; // still shown there, with its activity and its cancel
    }
    QList<RunningCalls> ending;
    for (auto it = m_repositoryCalls.begin(); it != m_repositoryCalls.end();) {
        if (it.key() == path || folderIdentity(it.key()) == folder) {
            ending.append(std::move(it.value()));
            it = m_repositoryCalls.erase(it);
        } else {
            ++it;
        }
    }
    qsizetype ended = 0;
    for (RunningCalls &calls : ending)
        ended += calls.cancel();
    if (ended > 0)
        Log::git().info("op=tab.close endedRemoteCalls=%ld", qint64(ended));
}

void AppViewModel::showOpenPanel()
{
    // The chooser runs its own event loop: a second one asked for meanwhile would stack on it.
    if (!m_folderChooser || m_isChoosingFolder)
        return;
    m_isChoosingFolder = true;
    const QPointer self(this);
    const std::optional<QString> folder = m_folderChooser();
    if (!self)
        return;
    m_isChoosingFolder = false;
    if (folder && !folder->isEmpty())
        openRepository(*folder);
}

QUuid AppViewModel::pushActivity(const QString &message, std::function<void()> cancel)
{
    const QUuid id = QUuid::createUuid();
    const bool cancellable = bool(cancel);
    if (cancel)
        m_activityCancels.insert(id, std::move(cancel));
    m_activityStack.append({id, message, cancellable});
    setActivityMessage(message);
    Q_EMIT canCancelActivityChanged(canCancelActivity());
    Q_EMIT olderCancellableActivitiesChanged();
    return id;
}

QUuid AppViewModel::pushActivity(const QString &message, const std::shared_ptr<RunningCall> &running)
{
    const QUuid id = pushActivity(message, [running] { running->cancel(); });
    running->whenUnstoppable([self = QPointer(this), id] {
        if (!self)
            return;
        const auto found = std::find_if(self->m_activityStack.begin(), self->m_activityStack.end(),
                                        [&](const Activity &activity) { return activity.id == id; });
        if (found == self->m_activityStack.end())
            return;
        found->cancellable = false;
        self->m_activityCancels.remove(id);
        Q_EMIT self->canCancelActivityChanged(self->canCancelActivity());
        Q_EMIT self->olderCancellableActivitiesChanged();
    });
    return id;
}

void AppViewModel::popActivity(const QUuid &id)
{
    m_activityStack.removeIf([&](const Activity &activity) { return activity.id == id; });
    m_activityCancels.remove(id);
    setActivityMessage(m_activityStack.isEmpty() ? std::nullopt
                                                 : std::optional<QString>(m_activityStack.last().message));
    Q_EMIT canCancelActivityChanged(canCancelActivity());
    Q_EMIT olderCancellableActivitiesChanged();
}

bool AppViewModel::canCancelActivity() const
{
    return !m_activityStack.isEmpty() && m_activityStack.last().cancellable;
}

void AppViewModel::cancelActivity()
{
    if (canCancelActivity())
        cancelActivity(m_activityStack.last().id);
}

QList<AppViewModel::Activity> AppViewModel::olderCancellableActivities() const
{
    QList<Activity> older;
    for (qsizetype i = m_activityStack.size() - 2; i >= 0; --i) {
        if (m_activityStack.at(i).cancellable)
            older.append(m_activityStack.at(i));
    }
    return older;
}

void AppViewModel::cancelActivity(const QUuid &id)
{
    const auto found = std::find_if(m_activityStack.begin(), m_activityStack.end(),
                                    [&](const Activity &activity) { return activity.id == id; });
    if (found == m_activityStack.end() || !found->cancellable)
        return;
    found->cancellable = false;
    // Taken out first: the cancel may end the operation, which pops its activity.
    const std::function<void()> cancel = m_activityCancels.take(id);
    Q_EMIT canCancelActivityChanged(canCancelActivity());
    Q_EMIT olderCancellableActivitiesChanged();
    if (cancel)
        cancel();
}

void AppViewModel::setActivityMessage(const std::optional<QString> &message)
{
    m_activityMessage = message;
    Q_EMIT activityMessageChanged(m_activityMessage);
}

void AppViewModel::setSelectedRecentRepoPath(const std::optional<QString> &path)
{
    if (m_selectedRecentRepoPath == path)
        return;
    m_selectedRecentRepoPath = path;
    Q_EMIT selectedRecentRepoPathChanged(path);
}

void AppViewModel::setRecentRepositories(QList<RepoEntry> entries)
{
    m_recentRepositories = std::move(entries);
    Q_EMIT recentRepositoriesChanged();
}

void AppViewModel::loadRecents()
{
    // Entries carry only their path until they are opened; the list is taken as stored, but a
    // folder that exists and is stored under several spellings (a link, a trailing slash) is one
    // row, its first.
    const QStringList paths = m_preferences.stringList(recentsKey).value_or(QStringList());
    QList<RepoEntry> entries;
    entries.reserve(paths.size());
    QSet<QString> folders;
    for (const QString &path : paths) {
        const std::optional<QString> folder = resolvedFolder(path);
        if (folder && folders.contains(*folder))
            continue;
        if (folder)
            folders.insert(*folder);
        RepoEntry entry;
        entry.path = path;
        entries.append(entry);
    }
    setRecentRepositories(std::move(entries));
    Log::app().info("op=recents.loaded count=%ld", qint64(paths.size()));
}

void AppViewModel::saveRecents()
{
    QStringList paths;
    paths.reserve(m_recentRepositories.size());
    for (const RepoEntry &entry : m_recentRepositories)
        paths.append(entry.path);
    m_preferences.setValue(recentsKey, paths);
    Log::app().info("op=recents.saved count=%ld", qint64(paths.size()));
}

void AppViewModel::addToRecents(const QString &path, const RepoEntry &entry)
{
    QList<RepoEntry> entries = m_recentRepositories;
    // A repository opens as its real top folder: the entry goes in under that path, so an
    // earlier entry under the path asked for, under the top folder's, or under any other
    // spelling of that folder (a link, a trailing slash) is the same repository.
    const QString folder = folderIdentity(entry.path);
    entries.removeIf([&](const RepoEntry &recent) {
        return recent.path == path || recent.path == entry.path || folderIdentity(recent.path) == folder;
    });
    entries.prepend(entry);
    if (entries.size() > maxRecentRepositories)
        entries.resize(maxRecentRepositories);
    setRecentRepositories(std::move(entries));
    saveRecents();
}

void AppViewModel::removeRecent(const QString &path)
{
    QList<RepoEntry> entries = m_recentRepositories;
    entries.removeIf([&](const RepoEntry &recent) { return recent.path == path; });
    setRecentRepositories(std::move(entries));
    if (m_selectedRecentRepoPath == path)
        setSelectedRecentRepoPath(std::nullopt);
    saveRecents();
}

QCoro::Task<> AppViewModel::validateRecents()
{
    QPointer self(this);
    const QList<RepoEntry> entries = m_recentRepositories;
    QStringList invalidPaths;
    QStringList invalidNames;
    for (const RepoEntry &entry : entries) {
        bool invalid = !QFileInfo::exists(entry.path);
        if (!invalid) {
            try {
                const ServiceAnswer<RepoEntry> opened = co_await answerOf(m_service->open(entry.path));
                if (!self)
                    co_return;
                if (opened.cancelled())
                    co_return; // the service is going away: nothing is judged
                opened.rethrow();
            } catch (const GitServiceError &error) {
                if (!self)
                    co_return;
                Log::repo().error("op=recents.validate reason=%{public}s", logSafeDescription(error));
                invalid = true;
            } catch (const std::exception &error) {
                // Only git's answer condemns a folder: when git cannot even start, every entry
                // would fail and the whole list would go.
                if (!self)
                    co_return;
                Log::repo().error("op=recents.validate reason=%{public}s", logSafeDescription(error));
            }
        }
        if (invalid) {
            invalidPaths.append(entry.path);
            invalidNames.append(lastPathComponent(entry.path));
        }
    }
    if (!self || invalidPaths.isEmpty())
        co_return;
    const QSet<QString> gone(invalidPaths.cbegin(), invalidPaths.cend());
    QList<RepoEntry> current = m_recentRepositories;
    current.removeIf([&](const RepoEntry &recent) { return gone.contains(recent.path); });
    setRecentRepositories(std::move(current));
    Log::app().info("op=recents.pruned count=%ld", qint64(invalidPaths.size()));
    saveRecents();
    m_toastManager.show(u"Removed invalid repos: "_s + invalidNames.join(u", "_s), ToastType::warning, 4);
}
