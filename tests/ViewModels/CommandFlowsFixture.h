/*
 * Provides two fixtures for testing RepoCommandFlows. The first puts the flows over a fake git
 * service whose calls stay pending until the test answers or fails them, so each intermediate step
 * can be observed. The second adds another model and flows over real git in a temporary
 * repository, while keeping the fake tabs and the manual scheduler. Both have to take down their
 * flows before the model these refer to.
 */
#pragma once

#include "AppViewModelFixture.h"

#include "Models/GitServiceError.h"
#include "Services/NativeGitService.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/WorkspaceTabState.h"

#include "support/TempRepo.h"

#include <QtCore/QHash>

#include <functional>

// Any route other than menu comes out as "Toolbar".
inline QString routeName(CommandRoute route)
{
    return route == CommandRoute::menu ? QStringLiteral("Menu") : QStringLiteral("Toolbar");
}

// The command flows over a model of fake tabs and held git calls, recording toasts, activity
// messages and the tabs' refreshes and reloads in one ordered list.
class CommandFlowsTest : public AppViewModelTest
{
protected:
    void SetUp() override
    {
        AppViewModelTest::SetUp();
        model = makeModel();
        flows = std::make_unique<RepoCommandFlows>(*model, scheduler, *preferences);
        QObject::connect(model.get(), &AppViewModel::activityMessageChanged,
                         [this](const std::optional<QString> &message) {
                             events.append(message ? QStringLiteral("activity ") + *message
                                                   : QStringLiteral("activity none"));
                         });
        QObject::connect(&model->toastManager(), &ToastManager::toastsChanged, [this] {
            const qsizetype count = model->toastManager().toasts().size();
            // The signal also comes when toasts go away, so only growth is recorded. Going from 1
            // to 2 logs the last message; going back to 1 just lowers the count, so that the next
            // toast is noticed again.
            if (count > shownToasts)
                events.append(QStringLiteral("toast ") + model->toastManager().toasts().last().message);
            shownToasts = count;
        });
        // Other tab calls are dropped to keep the list readable. loadStashes carries its path,
        // because it matters which repository's stashes were read.
        tabCalls->setObserver([this](const TabCallLog::Call &call) {
            if (call.operation == QLatin1String("refresh") || call.operation == QLatin1String("reloadAfterStash"))
                events.append(call.operation);
            else if (call.operation == QLatin1String("loadStashes"))
                events.append(call.operation + QLatin1Char(' ') + call.path);
        });
    }

    void TearDown() override
    {
        // Failing the calls still held lets the coroutines waiting on them finish while the flows
        // and the model exist.
        git.failPending();
        ManualScheduler::settle();
        flows.reset();
        model.reset();
        ManualScheduler::settle();
        AppViewModelTest::TearDown();
    }

    void openTab(const QString &path)
    {
        RepoEntry repo;
        repo.path = path;
        model->switchRepository(repo);
        model->stopAutoFetch();
    }

    // Waits for the next held call of the operation and answers it.
    template <class T>
    void answer(const QString &operation, T value)
    {
        // Counts the answers per operation, so calls are answered in the order they were made. The
        // first answer for an operation waits until one call is held and finishes index 0; the
        // second waits for two and finishes index 1.
        const qsizetype index = answered[operation]++;
        ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(operation) > index; })) << operation.toStdString();
        git.finish(operation, index, std::move(value));
        ManualScheduler::settle();
    }
    void answer(const QString &operation)
    {
        // Shares its counter with the other overload and failNext(), so successes and failures of
        // one operation can be mixed in order.
        const qsizetype index = answered[operation]++;
        ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(operation) > index; })) << operation.toStdString();
        git.finish(operation, index);
        ManualScheduler::settle();
    }
    void failNext(const QString &operation, const QString &error)
    {
        const qsizetype index = answered[operation]++;
        ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(operation) > index; })) << operation.toStdString();
        git.fail(operation, index, GitServiceError::commandFailed(operation, error));
        ManualScheduler::settle();
    }

    void hold(const QStringList &operations)
    {
        // An operation has to be held before the command makes the call, since answer() waits for
        // a held one.
        for (const QString &operation : operations)
            git.hold(operation);
    }

    void advance(qint64 milliseconds)
    {
        // Moving the clock makes timers due; settling then lets the work they started run before
        // the test looks.
        scheduler.advance(milliseconds);
        ManualScheduler::settle();
    }

    std::unique_ptr<AppViewModel> model;
    std::unique_ptr<RepoCommandFlows> flows;
    QStringList events;
    qsizetype shownToasts = 0;
    QHash<QString, qsizetype> answered;
};

// A repository with one commit (a.txt and b.txt), opened in a second model over real git.
class CommandFlowsRealGit : public CommandFlowsTest
{
protected:
    void SetUp() override
    {
        CommandFlowsTest::SetUp();
        repo.write(QStringLiteral("a.txt"), "a\n");
        repo.write(QStringLiteral("b.txt"), "b\n");
        repo.commitAll(QStringLiteral("base"));
        // These tabs report to the same tabCalls, so the observer set by the base fixture also
        // logs their refreshes in events. Toasts of this model go to shownTexts instead.
        realModel =
            std::make_unique<AppViewModel>(realGit, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
        realFlows = std::make_unique<RepoCommandFlows>(*realModel, scheduler, *preferences);
        ManualScheduler::settle();
        realModel->switchRepository(repo.entry());
        realModel->stopAutoFetch();
        QObject::connect(&realModel->toastManager(), &ToastManager::toastsChanged, [this] {
            const qsizetype count = realModel->toastManager().toasts().size();
            if (count > realShown)
                shownTexts.append(realModel->toastManager().toasts().last().message);
            realShown = count;
        });
    }

    void TearDown() override
    {
        // The second pair is taken down first, because the base class goes on to end the parts it
        // shares.
        realFlows.reset();
        realModel.reset();
        CommandFlowsTest::TearDown();
    }

    // Every toast shown so far, also those that have timed out meanwhile.
    QStringList toasts() const { return shownTexts; }

    // Runs the command to its end, the toolbar's minimum time and second refresh included.
    void runToEnd(const std::function<QCoro::Task<>()> &command)
    {
        bool done = false;
        // The coroutine reaches its captures through the lambda object, so the lambda needs a name
        // that stays in scope until done is set. Calling a temporary would leave the captures
        // dangling at the first suspension.
        auto body = [&]() -> QCoro::Task<> {
            QCoro::Task<> task = command();
            co_await std::move(task);
            done = true;
        };
        body();
        ASSERT_TRUE(serveEventsUntil([&] {
            // Timed waits end only when the manual clock moves, here by 100 ms at each poll.
            scheduler.advance(100);
            return done;
        }));
    }

    QString stashList() const { return repo.git({QStringLiteral("stash"), QStringLiteral("list"), QStringLiteral("--format=%s")}); }

    TempRepo repo;
    std::shared_ptr<NativeGitService> realGit = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    std::unique_ptr<AppViewModel> realModel;
    std::unique_ptr<RepoCommandFlows> realFlows;
    QStringList shownTexts;
    // Toast count at the last signal, the real model's counterpart of shownToasts.
    qsizetype realShown = 0;
};
