#pragma once

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/TempRepo.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A sidebar model over real git, on a clone of a bare upstream that holds its main branch (one
// commit, "base").
class SidebarGitFixture : public testing::Test
{
protected:
    SidebarGitFixture()
    {
        repo.write(QStringLiteral("a.txt"), "1\n");
        repo.commitAll(QStringLiteral("base"));
        mainBranch = repo.publishTo(upstream.path());
    }

    void load()
    {
        model.loadBranches(repo.entry());
        ASSERT_TRUE(serveEventsUntil([&] { return !model.isLoading() && !model.isLoadingDetails(); }));
    }

    // git in the upstream, its output trimmed.
    QString upstreamGit(const QStringList &args) const
    {
        return QString::fromUtf8(
            TempRepo::runGit(QStringList{QStringLiteral("--git-dir"), upstream.path()} + args, upstream.path())
                .out.trimmed());
    }

    QTemporaryDir upstream;
    TempRepo repo;
    QString mainBranch;
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    SidebarViewModel model{git, scheduler};
};
