#include "ViewModels/SidebarViewModel.h"

#include "Models/GitServiceError.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

// A checkout or merge killed halfway leaves index.lock behind, and a working tree that differs from
// the index. The next try says that the lock stands in the way and how to clear it; it never
// blames the user's changes.

namespace {

class HeldLockOperations : public testing::Test
{
protected:
    HeldLockOperations()
    {
        repo.write(u"a.txt"_s, "main\n");
        repo.commitAll(u"base"_s);
        repo.branch(u"other"_s);
        repo.checkout(u"other"_s);
        repo.write(u"a.txt"_s, "other\n");
        repo.commitAll(u"other"_s);
        repo.checkout(u"main"_s);
        model.loadBranches(repo.entry());
        EXPECT_TRUE(serveEventsUntil([&] { return !model.isLoading() && !model.isLoadingDetails(); }));
        // What a checkout of "other" killed after writing the files leaves.
        repo.write(u"a.txt"_s, "other\n");
        repo.write(u".git/index.lock"_s, {});
    }

    QString advice() const
    {
        return GitServiceError::heldLockAdvice(QDir::cleanPath(repo.filePath(u".git/index.lock"_s)));
    }

    TempRepo repo;
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    SidebarViewModel model{git, scheduler};
};

TEST_F(HeldLockOperations, ACheckoutRetriedAfterAKilledOneNamesTheLock)
{
    QCoro::waitFor(model.checkoutBranch(u"other"_s, &toasts));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Cannot checkout: "_s + advice()});
    EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}).trimmed(), u"main"_s);
}

TEST_F(HeldLockOperations, AMergeNamesTheLock)
{
    repo.write(u"a.txt"_s, "main\n");
    QCoro::waitFor(model.merge(u"other"_s, &toasts));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Merge failed: git merge failed: "_s + advice()});
}

} // namespace
