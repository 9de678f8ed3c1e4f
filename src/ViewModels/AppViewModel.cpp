#include "ViewModels/AppViewModel.h"

#include "Models/GitServiceError.h"
#include "Models/LastPathComponent.h"
#include "Services/GitServiceProtocol.h"
#include "Services/Preferences.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

AppViewModel::AppViewModel(GitServiceProtocol &service, Preferences &preferences, Scheduler &scheduler,
                           QObject *parent)
    : QObject(parent), m_service(service), m_preferences(preferences), m_toastManager(scheduler)
{
    loadRecents();
    QTimer::singleShot(0, this, [this] { validateRecents(); });
}

QUuid AppViewModel::pushActivity(const QString &message)
{
    const QUuid id = QUuid::createUuid();
    m_activityStack.append({id, message});
    setActivityMessage(message);
    return id;
}

void AppViewModel::popActivity(const QUuid &id)
{
    m_activityStack.removeIf([&](const Activity &activity) { return activity.id == id; });
    setActivityMessage(m_activityStack.isEmpty() ? std::nullopt
                                                 : std::optional<QString>(m_activityStack.last().message));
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
    // Entries carry only their path until they are opened; the list is taken as stored.
    const QStringList paths = m_preferences.stringList(recentsKey).value_or(QStringList());
    QList<RepoEntry> entries;
    entries.reserve(paths.size());
    for (const QString &path : paths) {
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
    entries.removeIf([&](const RepoEntry &recent) { return recent.path == path; });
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
                QFuture<RepoEntry> opened = m_service.open(entry.path);
                co_await opened;
                if (!self)
                    co_return;
                opened.result();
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
