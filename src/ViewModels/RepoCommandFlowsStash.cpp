// Stashing and popping the uncommitted changes, and creating tags, from either route.

#include "ViewModels/RepoCommandFlows.h"

#include "Models/NothingStashedError.h"
#include "Models/OperationCancelledError.h"
#include "Models/OperationResults.h"
#include "Models/StashNaming.h"
#include "Models/StatusResult.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/WorkspaceTabState.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// Runs the step and ends the repository's turn with it, however it ends: the message that then
// stays its minimum time on screen holds up nothing asked for after it.
QCoro::Task<> stepThenRelease(std::function<QCoro::Task<>()> step, RepoActionQueue::Turn &turn)
{
    try {
        // A lambda coroutine reads its captures from the closure object, so step is held by value
        // in this frame and outlives the task it returns.
        QCoro::Task<> running = step();
        co_await std::move(running);
    } catch (...) {
        turn.release();
        throw;
    }
    turn.release();
}

} // namespace

QString RepoCommandFlows::defaultStashName() const
{
    // With no active tab the name is made without a branch, from the local time and the random
    // generator alone.
    const WorkspaceTabState *tab = m_model.activeTab();
    return makeDefaultStashName(tab ? tab->currentBranchName() : std::nullopt, QDateTime::currentDateTime(),
                                *QRandomGenerator::system());
}

QCoro::Task<> RepoCommandFlows::confirmStashPrompt()
{
    // The message is worked out before the draft is cleared, because it is read from that draft.
    const QString message = resolvedStashMessage(m_model.stashPromptDraft(), m_model.stashPromptPlaceholder());
    m_model.setStashPromptDraft(QString());
    QCoro::Task<> run = stash(CommandRoute::menu, message);
    co_await std::move(run);
}

// Both routes share the turn, the status check and the save. The menu route also logs, sends usage
// signals and pops its own activity at the end; the other route leaves the activity to
// withActivity and reloads through reloadAfterStash.
QCoro::Task<> RepoCommandFlows::stash(CommandRoute route, QString message)
{
    if (!m_model.activeRepository())
        co_return;
    // Repository and service are copied, and this and the model guarded, before the first wait:
    // while the coroutine is suspended the user can switch tabs or the objects can be destroyed.
    const RepoEntry repo = *m_model.activeRepository();
    const bool menu = route == CommandRoute::menu;
    const QPointer<RepoCommandFlows> self(this);
    const QPointer<AppViewModel> model(&m_model);
    const std::shared_ptr<GitServiceProtocol> service = m_model.service();
    // Whether there is anything to stash is asked of git once the actions asked for before have
    // ended; a pop asked for after the stash waits for it.
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo.path)->turn();

    // A status that cannot be read does not stop the stash: git itself knows what there is.
    try {
        // An error of the status call comes out at valueOrThrow, inside this try, and the code
        // then goes on to the save.
        const ServiceAnswer<StatusResult> status = co_await answerOf(service->status(repo));
        if (status.valueOrThrow().files.isEmpty()) {
            if (model)
                model->toastManager().show(localized(u"Nothing to stash; working tree is clean"_s), ToastType::notice, 3);
            co_return;
        }
    } catch (const std::exception &error) {
        if (menu)
            Log::staging().error("op=stash.status reason=%{public}s", logSafeDescription(error));
    }
    // Both are needed from here on: runRoutedStep is a member of this object and works through its
    // model.
    if (!model || !self)
        co_return;

    const QString activity = localized(u"Stashing changes…"_s);
    // Changes git does not stash (a submodule's) pass the status check above and make no entry.
    const auto nothingSaved = std::make_shared<bool>(false);
    // NothingStashedError is swallowed, so the step counts as done and no failure is returned; the
    // flag tells this ending from a real save. It is shared because std::function copies the
    // closure, and each copy has to write to the same bool.
    const std::function<QCoro::Task<>()> save = [service, repo, message, nothingSaved]() -> QCoro::Task<> {
        QFuture<void> saved = service->stashSave(repo, message);
        try {
            co_await saved;
            saved.waitForFinished(); // rethrows the save's error
        } catch (const NothingStashedError &) {
            *nothingSaved = true;
        }
    };
    // Filled by runRoutedStep on the menu route and left empty on the other, so it is dereferenced
    // below under menu alone.
    std::optional<QUuid> activityID;
    // The step refers to turn in this coroutine's frame, which stays alive because the task is
    // awaited right below.
    QCoro::Task<std::optional<OperationFailure>> saving = runRoutedStep(
        menu, activity, [save, &turn] { return stepThenRelease(save, turn); }, activityID);
    const std::optional<OperationFailure> failure = co_await std::move(saving);
    // Covers a step that was never reached, for instance when showing the activity threw.
    // Otherwise stepThenRelease has already released the turn, so release() has to bear a second
    // call.
    turn.release();
    if (!model)
        co_return;
    ToastManager &toasts = model->toastManager();
    // Tested before the routes part: failure is empty here too, and the code below would report
    // "Changes stashed".
    if (!failure && *nothingSaved) {
        if (menu) {
            Log::staging().info("op=stash.save status=nothingSaved");
            model->popActivity(*activityID);
        }
        toasts.show(localized(u"No local changes to save"_s), ToastType::notice, 3);
        co_return;
    }

    if (!menu) {
        if (failure) {
            toasts.show(localizedFormat(u"Stash failed: %@"_s, {failure->toastText}), ToastType::error, 5);
            co_return;
        }
        toasts.show(localized(u"Changes stashed"_s), ToastType::notice, 3);
        if (self)
            reloadAfterStash();
        co_return;
    }

    if (failure) {
        model->popActivity(*activityID);
        Log::staging().error("op=stash.save reason=%{public}s", failure->logSafeDescription);
        sendUsageSignal(u"stash"_s, {{u"result"_s, u"error"_s}, {u"phase"_s, u"save"_s}});
        toasts.show(localizedFormat(u"Stash failed: %@"_s, {failure->toastText}), ToastType::error, 5);
        co_return;
    }
    Log::staging().info("op=stash.save status=success");
    sendUsageSignal(u"stash.save"_s, {{u"status"_s, u"success"_s}});
    toasts.show(localized(u"Changes stashed"_s), ToastType::notice, 3);
    // The active tab is looked up afresh, since it may have changed while git ran and need not be
    // the stashed repository's.
    if (WorkspaceTabState *tab = model->activeTab())
        tab->refresh();
    // Only the stashed repository's own tab may list its stashes: another tab's stash actions
    // would act on that tab's repository by the listed index.
    if (WorkspaceTabState *stashed = model->tabForPath(repo.path))
        stashed->loadStashes(repo);
    // Popped last, so the menu's message is still up while the refresh and the stash list are
    // being started.
    model->popActivity(*activityID);
}

// A pop has three endings: an exception becomes failure, a conflict comes back as an ordinary
// result, and anything else counts as popped.
QCoro::Task<> RepoCommandFlows::popStash()
{
    if (!m_model.activeRepository())
        co_return;
    const RepoEntry repo = *m_model.activeRepository();
    const QPointer<RepoCommandFlows> self(this);
    const QPointer<AppViewModel> model(&m_model);
    const std::shared_ptr<GitServiceProtocol> service = m_model.service();
    std::optional<OperationResult> result;
    std::optional<OperationFailure> failure;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo.path)->turn();
    try {
        QCoro::Task<OperationResult> popping = withActivity<OperationResult>(
            localized(u"Popping stash…"_s), [service, repo, &turn]() -> QCoro::Task<OperationResult> {
                // valueOrThrow throws after the release, so a failed pop gives up its turn as
                // early as a successful one.
                const ServiceAnswer<OperationResult> popped = co_await answerOf(service->stashPop(repo));
                // The turn ends with git; the message stays its minimum time without it.
                turn.release();
                co_return popped.valueOrThrow();
            });
        result = co_await std::move(popping);
    } catch (const std::exception &error) {
        failure = OperationFailure::from(error);
    }
    // For the case that withActivity ended before its step got as far as releasing the turn.
    turn.release();
    if (!model)
        co_return;
    ToastManager &toasts = model->toastManager();
    if (failure) {
        toasts.show(localizedFormat(u"Stash pop failed: %@"_s, {failure->toastText}), ToastType::error, 5);
        co_return;
    }
    // result has a value here, because the try block either assigned it or left a failure, which
    // has returned above. With two conflicted files the toast counts 2.
    if (const auto *conflict = std::get_if<OperationResult::Conflict>(&result->base()))
        toasts.show(localizedFormat(u"Stash pop conflict in %d file(s)"_s, {qint64(conflict->files.size())}),
                    ToastType::error, 5);
    else
        toasts.show(localized(u"Stash popped"_s), ToastType::notice, 3);
    // Also after a conflict: the panes then show the conflicted state.
    if (self)
        reloadAfterStash();
}

QCoro::Task<> RepoCommandFlows::createTag(CommandRoute route, QString name, std::optional<QString> hash,
                                          std::optional<QString> message)
{
    if (!m_model.activeRepository())
        co_return;
    const RepoEntry repo = *m_model.activeRepository();
    const bool menu = route == CommandRoute::menu;
    const QPointer<RepoCommandFlows> self(this);
    const QPointer<AppViewModel> model(&m_model);
    const std::shared_ptr<GitServiceProtocol> service = m_model.service();
    const QString activity = localizedFormat(u"Creating tag '%@'…"_s, {name});
    // As in stash, the step owns copies of what it needs, so it does not depend on this object
    // while git works.
    const std::function<QCoro::Task<>()> create = [service, repo, name, hash, message]() -> QCoro::Task<> {
        QFuture<void> created = service->createTag(repo, name, hash, message);
        co_await created;
        created.waitForFinished(); // rethrows the tag's error
    };
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo.path)->turn();
    std::optional<QUuid> activityID;
    // turn is captured by reference, which holds because this frame awaits the task before it
    // ends.
    QCoro::Task<std::optional<OperationFailure>> creating = runRoutedStep(
        menu, activity, [create, &turn] { return stepThenRelease(create, turn); }, activityID);
    const std::optional<OperationFailure> failure = co_await std::move(creating);
    turn.release();
    if (!model)
        co_return;
    ToastManager &toasts = model->toastManager();
    if (failure) {
        if (menu) {
            Log::app().error("op=menu.createTag reason=%{public}s", failure->logSafeDescription);
            sendUsageSignal(u"menu.createTag"_s, {{u"result"_s, u"error"_s}});
        }
        toasts.show(localizedFormat(u"Tag creation failed: %@"_s, {failure->toastText}), ToastType::error, 5);
    } else {
        toasts.show(localizedFormat(u"Created tag '%@'"_s, {name}), ToastType::notice, 3);
        // The menu route refreshes through the model and needs no self; refreshActiveTab is a
        // member, so the other route tests self first.
        if (menu) {
            if (WorkspaceTabState *tab = model->activeTab())
                tab->refresh();
        } else if (self) {
            refreshActiveTab();
        }
    }
    // The menu's message stays until the command has said how it ended.
    if (activityID)
        model->popActivity(*activityID);
}

// Runs the step under an activity message and turns a std::exception into a returned failure;
// nullopt means success. On the menu route the message is left up for the caller to pop by
// activityID, which must therefore outlive this coroutine.
QCoro::Task<std::optional<OperationFailure>> RepoCommandFlows::runRoutedStep(bool menu, QString activity,
                                                                             std::function<QCoro::Task<>()> step,
                                                                             std::optional<QUuid> &activityID)
{
    try {
        if (menu) {
            // Assigned before the step starts, so the caller can take the message down even when
            // the step throws.
            activityID = m_model.pushActivity(activity);
            QCoro::Task<> running = step();
            co_await std::move(running);
        } else {
            QCoro::Task<> running = withActivity(activity, step);
            co_await std::move(running);
        }
    } catch (const std::exception &error) {
        co_return OperationFailure::from(error);
    }
    co_return std::nullopt;
}
