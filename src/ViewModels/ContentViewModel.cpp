#include "ViewModels/ContentViewModel.h"

#include "Models/StatusResult.h"
#include "Services/GitServiceProtocol.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

#include <exception>
#include <optional>

ContentViewModel::ContentViewModel(std::shared_ptr<GitServiceProtocol> service,
                                   QList<FileChange> initialFileChanges, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_fileChanges(std::move(initialFileChanges))
{
}

QCoro::Task<> ContentViewModel::refreshStatus(RepoEntry repo)
{
    const quint64 generation = ++m_refreshGeneration;
    co_await runStatus(std::move(repo), generation, Run::refresh);
}

void ContentViewModel::loadData(const RepoEntry &repo)
{
    const quint64 generation = ++m_refreshGeneration;
    Log::ui().debug("Loading content data for %s", repo.path);
    runStatus(repo, generation, Run::load);
}

QCoro::Task<> ContentViewModel::runStatus(RepoEntry repo, quint64 generation, Run run)
{
    QPointer self(this);
    QFuture<StatusResult> status = m_service->status(repo);
    std::optional<QString> failure;
    std::optional<StatusResult> result;
    // Awaited as a void future: that rethrows a failure, and a call cancelled without an
    // answer ends without one.
    QFuture<void> finished(status);
    try {
        co_await finished;
        if (status.resultCount() > 0)
            result = status.result();
    } catch (const std::exception &error) {
        failure = logSafeDescription(error);
    }
    // A newer load or refresh has started: its result is the one that counts.
    if (!self || generation != m_refreshGeneration)
        co_return;
    if (failure) {
        if (run == Run::load)
            Log::ui().error("op=content.loadData reason=%{public}s", *failure);
        else
            Log::ui().error("op=content.refreshStatus reason=%{public}s", *failure);
        co_return;
    }
    if (!result) // cancelled without an answer
        co_return;
    setFileChanges(std::move(result->files));
    if (run == Run::load)
        Log::ui().debug("Content loaded: %ld files", m_fileChanges.size());
}

void ContentViewModel::setFileChanges(QList<FileChange> files)
{
    if (m_fileChanges == files)
        return;
    m_fileChanges = std::move(files);
    Q_EMIT fileChangesChanged();
}
