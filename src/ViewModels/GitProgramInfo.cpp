/*
 * Runs git on the git thread pool to learn its path and version, and hands the answer back through
 * a future watcher on this object's thread.
 */
#include "ViewModels/GitProgramInfo.h"

#include "Services/GitThreadPool.h"
#include "Services/SubprocessExecutor.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>

#include <exception>
#include <memory>

GitProgramInfo::GitProgramInfo(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{
}

void GitProgramInfo::query()
{
    const quint64 query = ++m_query;
    auto executor = std::make_shared<SubprocessExecutor>(m_preferences);
    auto *watcher = new QFutureWatcher<Answer>(this);
    connect(watcher, &QFutureWatcher<Answer>::finished, this, [this, watcher, query] {
        watcher->deleteLater();
        // With two queries open, the first holds 1 against a counter of 2 and is dropped. Without
        // a result, result() must not be called.
        if (query != m_query || watcher->future().resultCount() == 0)
            return;
        m_answer = watcher->future().result();
        Q_EMIT answered();
    });
    watcher->setFuture(QtConcurrent::run(gitThreadPool(), [executor] {
        Answer answer{executor->gitPath(), std::nullopt};
        try {
            // A failure here still leaves the path in the answer.
            answer.versionOutput = executor->gitVersion();
        } catch (const std::exception &) {
        }
        return answer;
    }));
}
