// Creating a branch from the sheet, with what happens to the uncommitted changes.

#include "ViewModels/RepoCommandFlows.h"

#include "Models/BranchEntry.h"
#include "Models/BranchNameValidator.h"
#include "Models/NothingStashedError.h"
#include "Models/OperationCancelledError.h"
#include "Models/OperationResults.h"
#include "Models/ResetMode.h"
#include "Models/StashEntry.h"
#include "Models/StatusResult.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "Support/ToastErrorText.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/WorkspaceTabState.h"

#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A failed step of a branch creation, after its first toast has been shown.
struct BranchStepFailed
{
    RepoCommandFlows::BranchStep step;
};

// The entry a stash push added: the newest one that was not listed before it, preferring one
// with the push's own message, so that a stash made meanwhile elsewhere is not taken for it.
QString savedStashHash(const QList<StashEntry> &before, const QList<StashEntry> &after, const QString &message)
{
    QSet<QString> known;
    for (const StashEntry &stash : before)
        known.insert(stash.hash);
    QString fallback;
    for (const StashEntry &stash : after) {
        if (known.contains(stash.hash))
            continue;
        if (stash.message.endsWith(u": "_s + message))
            return stash.hash;
        if (fallback.isEmpty())
            fallback = stash.hash;
    }
    return fallback;
}

// The paths of the changes a hard reset to HEAD throws away: every listed one but the untracked.
QStringList discardedPathsOf(const StatusResult &status)
{
    QStringList paths;
    for (const FileChange &file : status.files)
        if (!std::holds_alternative<FileStatusKind::Untracked>(file.status))
            paths.append(file.path);
    return paths;
}

// The local branch that keeps git from creating `name`: one of that name, or one whose name
// takes `name` as a folder or lies in a folder named `name`; `name` itself when it breaks a rule
// of ref names. None when git would create it.
std::optional<QString> clashingBranch(const QList<BranchEntry> &branches, const QString &name)
{
    if (!BranchNameValidator::validate(name).isEmpty())
        return name;
    for (const BranchEntry &branch : branches)
        if (!branch.isRemote
            && (branch.name == name || branch.name.startsWith(name + u'/') || name.startsWith(branch.name + u'/')))
            return branch.name;
    return std::nullopt;
}

// Why a branch creation that would stash or discard the changes first does neither.
QString refusedCreationText(const QString &name, const QString &clash, LocalChangesOption option)
{
    if (clash == name && !BranchNameValidator::validate(name).isEmpty())
        return option == LocalChangesOption::stashAndReapply
                   ? localizedFormat(u"Nothing was stashed and branch '%@' was not created: it is not a valid "
                                     u"branch name"_s,
                                     {name})
                   : localizedFormat(u"Nothing was discarded and branch '%@' was not created: it is not a valid "
                                     u"branch name"_s,
                                     {name});
    return option == LocalChangesOption::stashAndReapply
               ? localizedFormat(u"Nothing was stashed and branch '%@' was not created: a branch named '%@' already "
                                 u"exists"_s,
                                 {name, clash})
               : localizedFormat(u"Nothing was discarded and branch '%@' was not created: a branch named '%@' "
                                 u"already exists"_s,
                                 {name, clash});
}

} // namespace

QCoro::Task<std::optional<QString>> RepoCommandFlows::refusedCreation(RepoEntry repo, QString name,
                                                                     LocalChangesOption option)
{
    const ServiceAnswer<QList<BranchEntry>> branches = co_await answerOf(m_model.service()->branches(repo));
    branches.rethrow();
    const std::optional<QString> clash = clashingBranch(branches.value.value_or(QList<BranchEntry>()), name);
    if (!clash)
        co_return std::nullopt;
    co_return refusedCreationText(name, *clash, option);
}

QCoro::Task<std::optional<PendingBranchCreation>>
RepoCommandFlows::requestCreateBranch(CommandRoute route, QString name, bool checkout, LocalChangesOption option,
                                      std::optional<QString> startPoint)
{
    const std::optional<RepoEntry> repo = m_model.activeRepository();
    if (!repo && route == CommandRoute::toolbar)
        co_return std::nullopt;
    if (option != LocalChangesOption::discard) {
        QCoro::Task<> run = runCreateBranch(route, name, checkout, option, startPoint);
        co_await std::move(run);
        co_return std::nullopt;
    }
    PendingBranchCreation pending{name, checkout, option, 0, {}};
    if (repo) {
        // A name git would refuse is said before the question: the user is asked about the
        // changes only for a branch that can be made. A listing that fails leaves it to the turn.
        std::optional<QString> refused;
        try {
            QCoro::Task<std::optional<QString>> check = refusedCreation(*repo, name, option);
            refused = co_await std::move(check);
        } catch (const std::exception &) {
        }
        if (refused) {
            Log::app().info("op=createBranch status=nameTaken phase=question");
            m_model.toastManager().show(*refused, ToastType::warning, 5);
            co_return std::nullopt;
        }
        // A status that fails counts nothing; the user is still asked.
        try {
            const ServiceAnswer<StatusResult> status = co_await answerOf(m_model.service()->status(*repo));
            status.rethrow();
            if (status.value) {
                pending.fileCount = int(status.value->files.size());
                pending.discardedPaths = discardedPathsOf(*status.value);
            }
        } catch (const std::exception &) {
        }
    }
    co_return pending;
}

QCoro::Task<> RepoCommandFlows::runCreateBranch(CommandRoute route, QString name, bool checkout,
                                                LocalChangesOption option, std::optional<QString> startPoint)
{
    return runCreateBranch(route, PendingBranchCreation{std::move(name), checkout, option, 0, {}},
                           std::move(startPoint));
}

QCoro::Task<> RepoCommandFlows::runCreateBranch(CommandRoute route, PendingBranchCreation confirmed,
                                                std::optional<QString> startPoint)
{
    if (!m_model.activeRepository())
        co_return;
    const RepoEntry repo = *m_model.activeRepository();
    const QString name = confirmed.name;
    const bool checkout = confirmed.checkout;
    const LocalChangesOption option = confirmed.localChanges;
    const QString activity = localizedFormat(u"Creating branch '%@'…"_s, {name});
    const QPointer<RepoCommandFlows> self(this);
    const QPointer<AppViewModel> model(&m_model);
    auto run = std::make_shared<BranchRun>();
    run->askedCount = confirmed.fileCount;
    run->askedPaths = confirmed.discardedPaths;
    std::optional<BranchStep> failed;

    if (route == CommandRoute::menu) {
        const QUuid id = m_model.pushActivity(activity);
        try {
            QCoro::Task<> steps = createBranchSteps(route, repo, name, checkout, option, startPoint, run);
            co_await std::move(steps);
        } catch (const BranchStepFailed &failure) {
            failed = failure.step;
        }
        if (!model)
            co_return;
        ToastManager &toasts = model->toastManager();
        if (failed == BranchStep::create && run->didStash)
            toasts.show(localized(u"Your changes were auto-stashed before the failed operation. Reapply from the Stash "
                                  u"section to recover them."_s),
                        ToastType::warning, 4);
        if (failed == BranchStep::checkout && run->didStash)
            toasts.show(localizedFormat(u"Branch '%@' was created, but checkout failed. Your changes are on the stash "
                                        u"stack; reapply from the Stash section."_s,
                                        {name}),
                        ToastType::warning, 4);
        // Once the branch exists the tab shows it, even when a later step failed.
        if (!failed || failed == BranchStep::checkout) {
            if (WorkspaceTabState *tab = model->activeTab())
                tab->refresh();
        }
        model->popActivity(id);
        co_return;
    }

    try {
        QCoro::Task<> steps = withActivity(activity, [this, route, repo, name, checkout, option, startPoint, run]() {
            return createBranchSteps(route, repo, name, checkout, option, startPoint, run);
        });
        co_await std::move(steps);
    } catch (const BranchStepFailed &failure) {
        failed = failure.step;
    }
    if (!model || !self)
        co_return;
    if (failed && run->stashOutstanding)
        model->toastManager().show(localized(u"Your changes were auto-stashed before the failed operation. Reapply "
                                             u"from the Stash section to recover them."_s),
                                   ToastType::warning, 4);
    refreshActiveTab();
}

QCoro::Task<> RepoCommandFlows::createBranchSteps(CommandRoute route, RepoEntry repo, QString name, bool checkout,
                                                  LocalChangesOption option, std::optional<QString> startPoint,
                                                  std::shared_ptr<BranchRun> run)
{
    // Every step (stash, create, checkout, pop) in one turn: nothing asked for meanwhile lands
    // between them.
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo.path)->turn();
    const QPointer<AppViewModel> model(&m_model);
    const std::shared_ptr<GitServiceProtocol> service = m_model.service();
    const bool menu = route == CommandRoute::menu;
    // Shows the step's first toast (and in the menu its log line and signal), then ends the run.
    const auto fail = [&](BranchStep step, const std::exception &error) {
        if (!model)
            throw BranchStepFailed{step};
        const QString reason = logSafeDescription(error);
        const QString shown = toastErrorText(error);
        const QString phase = branchStepName(step);
        QString format;
        switch (step) {
        case BranchStep::stash:
            if (menu)
                Log::app().error("op=menu.createBranch.stash reason=%{public}s", reason);
            format = u"Stash failed: %@"_s;
            break;
        case BranchStep::discard:
            if (menu)
                Log::app().error("op=menu.createBranch.discard reason=%{public}s", reason);
            format = u"Discard failed: %@"_s;
            break;
        case BranchStep::create:
            if (menu)
                Log::app().error("op=menu.createBranch reason=%{public}s", reason);
            format = u"Create branch failed: %@"_s;
            break;
        case BranchStep::checkout:
            if (menu)
                Log::app().error("op=menu.createBranch.checkout reason=%{public}s", reason);
            format = u"Checkout failed: %@"_s;
            break;
        case BranchStep::stashPop:
            break;
        }
        if (menu) {
            QMap<QString, QString> parameters{{u"result"_s, u"error"_s}};
            if (step != BranchStep::create)
                parameters.insert(u"phase"_s, phase);
            sendUsageSignal(u"menu.createBranch"_s, parameters);
        }
        model->toastManager().show(localizedFormat(format, {shown}), ToastType::error, 5);
        throw BranchStepFailed{step};
    };

    if (option != LocalChangesOption::dontChange) {
        // Checked at this turn, before any stash or discard: a branch made meanwhile, in a
        // terminal too, would leave the changes stashed or gone and no branch made.
        std::optional<QString> refused;
        try {
            QCoro::Task<std::optional<QString>> check = refusedCreation(repo, name, option);
            refused = co_await std::move(check);
        } catch (const std::exception &error) {
            fail(BranchStep::create, error);
        }
        if (refused) {
            Log::app().info("op=createBranch status=nameTaken");
            if (model)
                model->toastManager().show(*refused, ToastType::warning, 5);
            throw BranchStepFailed{BranchStep::create};
        }
    }

    if (option == LocalChangesOption::stashAndReapply) {
        const QString message = u"Auto-stash before creating branch '"_s + name + u"'"_s;
        QList<StashEntry> listedBefore;
        try {
            const ServiceAnswer<QList<StashEntry>> before = co_await answerOf(service->stashList(repo));
            listedBefore = before.valueOrThrow();
            QFuture<void> saved = service->stashSave(repo, message);
            co_await saved;
            saved.waitForFinished();
        } catch (const NothingStashedError &) {
            // Nothing to carry: the list read below finds no entry of this run's.
        } catch (const std::exception &error) {
            fail(BranchStep::stash, error);
        }
        // git saves nothing from a clean tree (or from changes inside submodules only): only a new
        // entry is this run's to reapply, and it is reapplied by its hash, wherever it sits then.
        try {
            const ServiceAnswer<QList<StashEntry>> after = co_await answerOf(service->stashList(repo));
            run->stashHash = savedStashHash(listedBefore, after.valueOrThrow(), message);
            run->didStash = !run->stashHash.isEmpty();
        } catch (const std::exception &) {
            // The save succeeded: assume it saved, so nothing is lost silently. Not knowing which
            // entry it is, the run reapplies none and says the changes wait on the stash stack.
            run->didStash = true;
        }
        run->stashOutstanding = run->didStash;
    } else if (option == LocalChangesOption::discard) {
        // Decided on git's changes at this turn, within what the question counted.
        bool grown = false;
        try {
            const ServiceAnswer<StatusResult> status = co_await answerOf(service->status(repo));
            const StatusResult &now = status.valueOrThrow();
            const QStringList discarded = discardedPathsOf(now);
            grown = now.files.size() > run->askedCount
                    || std::any_of(discarded.cbegin(), discarded.cend(),
                                   [&](const QString &path) { return !run->askedPaths.contains(path); });
        } catch (const std::exception &error) {
            fail(BranchStep::discard, error);
        }
        if (grown) {
            Log::app().info("op=createBranch.discard status=changesGrew");
            if (model)
                model->toastManager().show(
                    localizedFormat(u"Nothing was discarded and branch '%@' was not created: more files have "
                                    u"uncommitted changes than when you were asked. Create the branch again to be "
                                    u"asked about them."_s,
                                    {name}),
                    ToastType::warning, 5);
            throw BranchStepFailed{BranchStep::discard};
        }
        try {
            QFuture<void> reset = service->reset(repo, u"HEAD"_s, ResetMode::hard);
            co_await reset;
            reset.waitForFinished();
        } catch (const std::exception &error) {
            fail(BranchStep::discard, error);
        }
    }

    try {
        QFuture<void> created = service->createBranch(repo, name, startPoint);
        co_await created;
        created.waitForFinished();
    } catch (const std::exception &error) {
        fail(BranchStep::create, error);
    }

    if (checkout) {
        try {
            QFuture<void> checkedOut = service->checkoutBranch(repo, name);
            co_await checkedOut;
            checkedOut.waitForFinished();
        } catch (const std::exception &error) {
            fail(BranchStep::checkout, error);
        }
    }
    if (!model)
        co_return;
    model->toastManager().show(checkout ? localizedFormat(u"Created and checked out '%@'"_s, {name})
                                        : localizedFormat(u"Created branch '%@'"_s, {name}),
                               ToastType::notice, 3);

    if (!run->didStash)
        co_return;
    std::optional<OperationResult> reapplied;
    std::optional<QString> reason;
    std::optional<QString> shown;
    try {
        const ServiceAnswer<OperationResult> popped =
            co_await answerOf(service->stashPopByHash(repo, run->stashHash));
        reapplied = popped.valueOrThrow();
    } catch (const std::exception &error) {
        reason = logSafeDescription(error);
        shown = toastErrorText(error);
    }
    if (!model)
        co_return;
    if (!reapplied) {
        // The branch is there; the changes wait on the stash stack. The run still counts as done.
        if (menu) {
            Log::app().error("op=menu.createBranch.stashPop reason=%{public}s", *reason);
            sendUsageSignal(u"menu.createBranch"_s, {{u"result"_s, u"error"_s}, {u"phase"_s, u"stashPop"_s}});
        }
        model->toastManager().show(localizedFormat(u"Branch created, but your changes are still on the stash stack. "
                                                   u"Reapply from the Stash section. (%@)"_s,
                                                   {*shown}),
                                   ToastType::warning, 4);
        co_return;
    }
    run->stashOutstanding = false;
    if (const auto *conflict = std::get_if<OperationResult::Conflict>(&reapplied->base())) {
        const qint64 files = conflict->files.size();
        if (menu) {
            Log::app().error("op=menu.createBranch.stashPop result=conflict files=%{public}ld", files);
            sendUsageSignal(u"menu.createBranch"_s, {{u"result"_s, u"stashConflict"_s}});
        }
        model->toastManager().show(
            localizedFormat(u"Stash reapplied with conflicts in %d file(s). Resolve before continuing."_s, {files}),
            ToastType::warning, 4);
        if (!menu)
            reloadAfterStash();
    }
}

QString RepoCommandFlows::branchStepName(BranchStep step)
{
    switch (step) {
    case BranchStep::stash:
        return u"stash"_s;
    case BranchStep::discard:
        return u"discard"_s;
    case BranchStep::create:
        return u"create"_s;
    case BranchStep::checkout:
        return u"checkout"_s;
    case BranchStep::stashPop:
        return u"stashPop"_s;
    }
    return {};
}

void RepoCommandFlows::reloadAfterStash()
{
    if (WorkspaceTabState *tab = m_model.activeTab())
        tab->reloadAfterStash();
}
