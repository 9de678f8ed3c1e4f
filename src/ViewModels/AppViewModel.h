#pragma once

#include "Models/RepoEntry.h"
#include "ViewModels/AppMode.h"
#include "ViewModels/ToastManager.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

class GitServiceProtocol;
class Preferences;
class Scheduler;

// The application model: which screen the main window shows, the activity messages of the
// toolbar, the recent repositories and the toast queue of the main window. One lives for the
// whole run, on the GUI thread.
class AppViewModel : public QObject
{
    Q_OBJECT

public:
    // An operation that runs now, shown in the toolbar while it is the newest.
    struct Activity
    {
        QUuid id;
        QString message;
        bool operator==(const Activity &) const = default;
    };

    static constexpr qsizetype maxRecentRepositories = 30;
    static inline const QString recentsKey = QStringLiteral("recentRepositoryPaths");

    // Loads the recent list from the preferences and checks it on a later turn of the event loop.
    // The service, the preferences and the scheduler must outlive the model.
    AppViewModel(GitServiceProtocol &service, Preferences &preferences, Scheduler &scheduler,
                 QObject *parent = nullptr);

    AppMode mode() const { return m_mode; }
    ToastManager &toastManager() { return m_toastManager; }

    const QList<Activity> &activityStack() const { return m_activityStack; }
    // The message of the newest activity still running.
    const std::optional<QString> &activityMessage() const { return m_activityMessage; }
    // Returns the id under which the caller pops the activity when its operation ends.
    QUuid pushActivity(const QString &message);
    // Removes the activity wherever it stands; an id not on the stack changes nothing.
    void popActivity(const QUuid &id);

    const QList<RepoEntry> &recentRepositories() const { return m_recentRepositories; }
    const std::optional<QString> &selectedRecentRepoPath() const { return m_selectedRecentRepoPath; }
    void setSelectedRecentRepoPath(const std::optional<QString> &path);

    // Checks every recent entry once: a path that is gone, or a folder git answers is no
    // repository, is removed, with a toast naming the folders.
    QCoro::Task<> validateRecents();
    void saveRecents();
    // Puts the entry first (dropping every entry of that path) and keeps the newest 30.
    void addToRecents(const QString &path, const RepoEntry &entry);
    void removeRecent(const QString &path);

Q_SIGNALS:
    void modeChanged(AppMode mode);
    void activityMessageChanged(const std::optional<QString> &message);
    void recentRepositoriesChanged();
    void selectedRecentRepoPathChanged(const std::optional<QString> &path);

private:
    void loadRecents();
    void setActivityMessage(const std::optional<QString> &message);
    void setRecentRepositories(QList<RepoEntry> entries);

    GitServiceProtocol &m_service;
    Preferences &m_preferences;
    AppMode m_mode = AppMode::welcome;
    QList<RepoEntry> m_recentRepositories;
    std::optional<QString> m_selectedRecentRepoPath;
    ToastManager m_toastManager;
    std::optional<QString> m_activityMessage;
    QList<Activity> m_activityStack;
};
