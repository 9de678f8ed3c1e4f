#pragma once

#include "Models/RepoEntry.h"
#include "ViewModels/AppMode.h"
#include "ViewModels/RunningCall.h"
#include "ViewModels/ToastManager.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

class GitServiceProtocol;
class Preferences;
class Scheduler;
class WorkspaceTabState;

// The application model: which screen the main window shows, the open repositories as tabs, the
// activity messages of the toolbar, the recent repositories and the toast queue of the main
// window. One lives for the whole run, on the GUI thread.
class AppViewModel : public QObject
{
    Q_OBJECT

public:
    // An operation that runs now, shown in the toolbar while it is the newest.
    struct Activity
    {
        QUuid id;
        QString message;
        // Whether the user may stop it from the toolbar (a fetch, pull or push).
        bool cancellable = false;
        bool operator==(const Activity &) const = default;
    };

    // Makes the tab of a repository that has none yet; the scheduler is the model's own.
    using TabFactory = std::function<std::unique_ptr<WorkspaceTabState>(
        const RepoEntry &, std::shared_ptr<GitServiceProtocol>, Scheduler &)>;
    // Asks the user for one folder; none when the user cancels.
    using FolderChooser = std::function<std::optional<QString>()>;

    static constexpr qsizetype maxRecentRepositories = 30;
    static inline const QString recentsKey = QStringLiteral("recentRepositoryPaths");
    static constexpr int maxConsecutiveAutoFetchFailures = 3;
    // An automatic fetch still running after this long is stopped and counts as a failed cycle:
    // a remote that never answers must not hold the repository for ever.
    static constexpr qint64 autoFetchTimeLimitMilliseconds = 3 * 60'000;
    static constexpr const char *autoOpenVariable = "TOVIK_AUTOTEST_OPEN_REPO";

    // Loads the recent list from the preferences and checks it on a later turn of the event loop,
    // then opens the repository that TOVIK_AUTOTEST_OPEN_REPO names, if any. Tabs come from the
    // factory, by default real ones. The preferences and the scheduler must outlive the model.
    AppViewModel(std::shared_ptr<GitServiceProtocol> service, Preferences &preferences, Scheduler &scheduler,
                 TabFactory tabFactory = {}, QObject *parent = nullptr);
    ~AppViewModel() override;

    // The git command service of every open and fetch of this model, shared with every tab.
    const std::shared_ptr<GitServiceProtocol> &service() const { return m_service; }
    AppMode mode() const { return m_mode; }
    // The repository last opened or switched to; none on the welcome screen.
    const std::optional<RepoEntry> &activeRepository() const { return m_activeRepository; }
    ToastManager &toastManager() { return m_toastManager; }

    // In the order of the tab bar, oldest first. The model owns them.
    const QList<WorkspaceTabState *> &openTabs() const { return m_openTabs; }
    const std::optional<QUuid> &activeTabID() const { return m_activeTabID; }
    WorkspaceTabState *activeTab() const;
    // The open tab of exactly this path, active or not.
    WorkspaceTabState *tabForPath(const QString &path) const;

    const QString &stashPromptPlaceholder() const { return m_stashPromptPlaceholder; }
    void setStashPromptPlaceholder(const QString &text);
    const QString &stashPromptDraft() const { return m_stashPromptDraft; }
    void setStashPromptDraft(const QString &text);

    const QList<Activity> &activityStack() const { return m_activityStack; }
    // The message of the newest activity still running.
    const std::optional<QString> &activityMessage() const { return m_activityMessage; }
    // Returns the id under which the caller pops the activity when its operation ends. With
    // `cancel`, the user may stop the operation while it is the newest: cancelActivity() calls
    // it, once.
    QUuid pushActivity(const QString &message, std::function<void()> cancel = {});
    // The same for a remote call the user may stop: its cancel is offered until the call becomes
    // unstoppable.
    QUuid pushActivity(const QString &message, const std::shared_ptr<RunningCall> &running);
    // Removes the activity wherever it stands; an id not on the stack changes nothing.
    void popActivity(const QUuid &id);
    // Whether the newest activity can be cancelled and has not been yet.
    bool canCancelActivity() const;
    // Cancels the newest activity; does nothing when it cannot be cancelled.
    void cancelActivity();
    // The activities below the newest that can still be cancelled, newest first: a remote
    // operation stays within reach while a later action's message is shown.
    QList<Activity> olderCancellableActivities() const;
    // Cancels the activity of the id, wherever it stands, once; nothing when it cannot be.
    void cancelActivity(const QUuid &id);

    const QList<RepoEntry> &recentRepositories() const { return m_recentRepositories; }
    const std::optional<QString> &selectedRecentRepoPath() const { return m_selectedRecentRepoPath; }
    void setSelectedRecentRepoPath(const std::optional<QString> &path);

    // Checks every recent entry once: a path that is gone, or a folder git answers is no
    // repository, is removed, with a toast naming the folders.
    QCoro::Task<> validateRecents();
    void saveRecents();
    // Puts the entry first, dropping every entry of the path asked for, of the entry's own path
    // and of any other spelling of its folder (a link, a trailing slash), and keeps the newest 30.
    void addToRecents(const QString &path, const RepoEntry &entry);
    void removeRecent(const QString &path);

    // Opens the repository at the path (however spelled) into a tab, or activates its tab. A
    // newer call supersedes one still waiting for git; failures are shown as a toast.
    void openRepository(const QString &path);
    // Makes an opened repository the active one; runs no git command.
    void switchRepository(const RepoEntry &repo);
    // Closes the tab. The calls tied to its repository end with it, unless another open tab shows
    // the same repository (its folder by another path).
    void closeTab(const QUuid &id);
    // Activates the tab of the repository's path, or makes, loads and activates a new one.
    void openTab(const RepoEntry &repo);

    // Lets the user choose a folder and opens it. Without a chooser, or while its chooser is
    // already open (a key pressed inside it), it does nothing.
    void showOpenPanel();
    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }

    // Opens the repository into its tab like a plain open, then fetches (or pulls, merging) the
    // remote of its current branch. Runs beside any other open and is never superseded.
    void openRepositoryWithFetch(const QString &path);
    void openRepositoryWithPull(const QString &path);

    // The periodic fetch of the active repository, every `autoFetchInterval` minutes. The loop's
    // number identifies the latest loop; it stays set when the loop pauses after failures.
    const std::optional<quint64> &autoFetchTask() const { return m_autoFetchTask; }
    int consecutiveAutoFetchFailures() const { return m_consecutiveAutoFetchFailures; }
    bool isAutoFetchBackedOff() const { return m_isAutoFetchBackedOff; }
    // Restarts the loop from zero: the counter and a pause are cleared.
    void startAutoFetch();
    void stopAutoFetch();
    // Restarts a paused loop, with a toast; does nothing while the loop runs.
    void resumeAutoFetch();

    // Right after a fetch, pull or push of `repo` has reached `remote`: starts reading which tags
    // the remote has into the sidebar of the repository's tab, and returns at once. The operation
    // neither waits for the read nor ends it; the read never asks for a credential, and where the
    // remote wants one the tags' marks stay as they are. Without a tab nothing is read.
    void readRemoteTags(const RepoEntry &repo, const QString &remote);

    // Ties a remote call (a fetch, pull or push) to the repository at the path: once no open tab
    // shows that repository any more, the call is cancelled, as on quitting, so that nothing
    // hidden holds the repository's next push. The call is not kept alive by this.
    void tieToRepository(const QString &path, const std::shared_ptr<RunningCall> &call);

Q_SIGNALS:
    void modeChanged(AppMode mode);
    void activeRepositoryChanged(const std::optional<RepoEntry> &repo);
    void openTabsChanged();
    void activeTabIDChanged(const std::optional<QUuid> &id);
    void stashPromptPlaceholderChanged(const QString &text);
    void stashPromptDraftChanged(const QString &text);
    void autoFetchChanged();
    void activityMessageChanged(const std::optional<QString> &message);
    void canCancelActivityChanged(bool cancellable);
    void olderCancellableActivitiesChanged();
    void recentRepositoriesChanged();
    void selectedRecentRepoPathChanged(const std::optional<QString> &path);

private:
    struct AutoFetchLoop;
    enum class FollowUp { fetch, pull };

    void loadRecents();
    void autoOpen();
    QCoro::Task<> runOpen(QString path, quint64 generation);
    QCoro::Task<> runOpenWith(QString path, FollowUp followUp);
    QCoro::Task<> runAutoFetchLoop(std::shared_ptr<AutoFetchLoop> loop);
    // Cancels `call` when `limit` ends first, and notes that in `timedOut`.
    static QCoro::Task<> cancelAtLimit(QFuture<void> limit, QFuture<void> call, std::shared_ptr<bool> timedOut);
    void setMode(AppMode mode);
    void setActiveRepository(const std::optional<RepoEntry> &repo);
    void setActiveTabID(const std::optional<QUuid> &id);
    void setActivityMessage(const std::optional<QString> &message);
    void setRecentRepositories(QList<RepoEntry> entries);
    void wireActivityReports(WorkspaceTabState &tab);
    // After the tab of the path has left openTabs.
    void endCallsOfClosedRepository(const QString &path);

    const std::shared_ptr<GitServiceProtocol> m_service;
    Preferences &m_preferences;
    Scheduler &m_scheduler;
    TabFactory m_tabFactory;
    FolderChooser m_folderChooser;
    bool m_isChoosingFolder = false;
    AppMode m_mode = AppMode::welcome;
    std::optional<RepoEntry> m_activeRepository;
    QList<RepoEntry> m_recentRepositories;
    std::optional<QString> m_selectedRecentRepoPath;
    ToastManager m_toastManager;
    std::optional<QString> m_activityMessage;
    QList<Activity> m_activityStack;
    QHash<QUuid, std::function<void()>> m_activityCancels;
    // The calls tied to each repository, by the path they were started on.
    QHash<QString, RunningCalls> m_repositoryCalls;
    QString m_stashPromptPlaceholder;
    QString m_stashPromptDraft;
    // Raised by every openRepository: an open that finds it changed was superseded.
    quint64 m_openGeneration = 0;
    std::optional<quint64> m_autoFetchTask;
    std::shared_ptr<AutoFetchLoop> m_autoFetchLoop;
    quint64 m_autoFetchLoops = 0;
    int m_consecutiveAutoFetchFailures = 0;
    bool m_isAutoFetchBackedOff = false;
    QList<WorkspaceTabState *> m_openTabs;
    std::optional<QUuid> m_activeTabID;
};
