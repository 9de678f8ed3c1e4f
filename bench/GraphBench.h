#pragma once

// What the graph pane's benchmarks share: the git service on the large repository, made once
// before any timing, and a wait for the graph pane model's load.

#include "GitBench.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/Scheduler.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/RepoGraphPaneViewModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <string>

namespace GraphBench {

struct BigRepo
{
    QTemporaryDir folder;
    std::unique_ptr<Preferences> preferences;
    std::shared_ptr<SubprocessExecutor> executor;
    std::shared_ptr<NativeGitService> service;
    Scheduler scheduler;
    RepoEntry repo;

    BigRepo()
    {
        preferences = std::make_unique<Preferences>(folder.filePath(QStringLiteral("preferences.json")));
        executor = std::make_shared<SubprocessExecutor>(*preferences);
        service = std::make_shared<NativeGitService>(executor, *preferences);
        repo = service->open(GitBench::bigRepo()).result();
        // The remote names are read once per repository; later loads run the log alone.
        service->commitGraph(repo, 1).waitForFinished();
    }

    // Call only after needsBigRepo.
    static BigRepo &shared()
    {
        static BigRepo instance;
        return instance;
    }
};

// Turns the event loop until the model has applied its newest load; false when it has not after
// two minutes.
inline bool waitForLoad(RepoGraphPaneViewModel &model)
{
    QDeadlineTimer limit(std::chrono::minutes(2));
    while (model.commits().isEmpty() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return !model.commits().isEmpty();
}

} // namespace GraphBench
