/*
 * Replaces a tab's loading with entries in a log shared by the tabs and their watchers. The
 * factory hands the same log to each tab it makes, and a tab passes it on to its watcher, so the
 * entries of several tabs keep one common order.
 */
#include "support/FakeWorkspaceTab.h"

#include "Services/FileSystemWatcher.h"

using namespace Qt::StringLiterals;

namespace {

class RecordingFileWatcher : public FileSystemWatcher
{
public:
    RecordingFileWatcher(QUuid tab, QString path, std::shared_ptr<TabCallLog> log)
        : m_tab(tab), m_path(std::move(path)), m_log(std::move(log))
    {
    }

    void stop() override { m_log->record(m_tab, u"watcher.stop"_s, m_path); }

private:
    QUuid m_tab;
    QString m_path;
    std::shared_ptr<TabCallLog> m_log;
};

} // namespace

void TabCallLog::record(const QUuid &tab, const QString &operation, const QString &path)
{
    // Appended before the observer runs, so the observer already finds the call in calls(). Its
    // argument refers into the list and must not be used after another record or a clear.
    m_calls.append({tab, operation, path});
    if (m_observer)
        m_observer(m_calls.last());
}

QStringList TabCallLog::texts() const
{
    QStringList out;
    for (const Call &call : m_calls)
        out.append(call.operation + u' ' + call.path);
    return out;
}

FakeWorkspaceTab::FakeWorkspaceTab(const RepoEntry &repo, std::shared_ptr<GitServiceProtocol> git,
                                   Scheduler &scheduler, std::shared_ptr<TabCallLog> log)
    : WorkspaceTabState(repo, std::move(git), scheduler, Unwired{}), m_log(std::move(log))
{
}

void FakeWorkspaceTab::loadData()
{
    m_log->record(id(), u"loadData"_s, repo().path);
    // A second loadData is logged but keeps the first watcher, so no replacement shows up as a
    // stop.
    if (!fileWatcher())
        setFileWatcher(std::make_unique<RecordingFileWatcher>(id(), repo().path, m_log));
}

void FakeWorkspaceTab::refresh()
{
    m_log->record(id(), u"refresh"_s, repo().path);
}

void FakeWorkspaceTab::close()
{
    m_log->record(id(), u"close"_s, repo().path);
}

void FakeWorkspaceTab::reloadBranchesAndGraph(const RepoEntry &repo)
{
    // Uses the path of the repo passed in, not the tab's own: for /r the texts are "loadBranches
    // /r", then "load /r".
    m_log->record(id(), u"loadBranches"_s, repo.path);
    m_log->record(id(), u"load"_s, repo.path);
}

void FakeWorkspaceTab::loadStashes(const RepoEntry &repo)
{
    m_log->record(id(), u"loadStashes"_s, repo.path);
}

void FakeWorkspaceTab::reloadAfterStash()
{
    m_log->record(id(), u"reloadAfterStash"_s, repo().path);
}

AppViewModel::TabFactory FakeWorkspaceTab::factory(std::shared_ptr<TabCallLog> log)
{
    // Captures the log by shared pointer, so it lives as long as the factory or a tab needs it.
    return [log](const RepoEntry &repo, std::shared_ptr<GitServiceProtocol> git,
                 Scheduler &scheduler) -> std::unique_ptr<WorkspaceTabState> {
        return std::make_unique<FakeWorkspaceTab>(repo, std::move(git), scheduler, log);
    };
}
