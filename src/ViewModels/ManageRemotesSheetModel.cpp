/*
 * Lists, adds and removes the remotes of one repository through the service and keeps the state a
 * sheet shows meanwhile. Both kinds of change go through runChange, which waits for the
 * repository's turn, starts the call and tells a dropped call from a failed one. The callers then
 * turn the answer into an inline error, a toast or a reload by loadRemotes, and emit
 * remotesChanged last. After each wait m_windowClosed decides whether the sheet's own state is
 * still worth updating.
 */
#include "ViewModels/ManageRemotesSheetModel.h"

#include "Models/StaleRefError.h"
#include "Models/TextTrimming.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Support/LogRedaction.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/RemoteListModel.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/ToastManager.h"

using namespace Qt::StringLiterals;

ManageRemotesSheetModel::ManageRemotesSheetModel(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo,
                                                 ToastManager *toastManager)
    : m_service(std::move(service)), m_repo(std::move(repo)), m_toastManager(toastManager),
      m_list(new RemoteListModel(this))
{
}

ManageRemotesSheetModel::~ManageRemotesSheetModel() = default;

const QList<RemoteEntry> &ManageRemotesSheetModel::remotes() const { return m_list->remotes(); }

QCoro::Task<> ManageRemotesSheetModel::loadRemotes()
{
    // A plain load does not keep the model alive as a change does, so it must look at this guard
    // before touching a member after the wait.
    const QPointer<ManageRemotesSheetModel> self(this);
    m_isLoading = true;
    m_loadError.reset();
    Q_EMIT contentChanged();
    const ServiceAnswer<QList<RemoteEntry>> listing = co_await answerOf(m_service->listRemotes(m_repo));
    if (!self || m_windowClosed)
        co_return;
    // A call cancelled without an answer has neither value nor failure: the old list stays, no
    // error is set and loading still ends.
    if (listing.value)
        m_list->setRemotes(*listing.value);
    else if (listing.failure)
        m_loadError = listing.failure->toastText;
    m_isLoading = false;
    Q_EMIT contentChanged();
}

void ManageRemotesSheetModel::beginAddRemote()
{
    m_isAddingRemote = true;
    Q_EMIT addSectionChanged();
}

void ManageRemotesSheetModel::cancelAddRemote()
{
    m_isAddingRemote = false;
    // Dropped with the form, so that reopening it does not show an old refusal.
    m_addError.reset();
    Q_EMIT addSectionChanged();
}

void ManageRemotesSheetModel::submitNewRemote(const QString &typedName, const QString &typedURL)
{
    const QString name = trimSpacesAndTabs(typedName);
    const QString url = trimSpacesAndTabs(typedURL);
    if (name.isEmpty() || url.isEmpty())
        return;
    // An exact, case-sensitive comparison with the list as last loaded. A clash it cannot see,
    // such as a remote added elsewhere since, comes back as the service's failure and lands in the
    // same error text.
    for (const RemoteEntry &remote : remotes()) {
        if (remote.name == name) {
            setAddError(localizedFormat(u"A remote named '%@' already exists."_s, {name}));
            return;
        }
    }
    performAddRemote(name, url);
}

// The texts are taken by value because the coroutine runs on after submitNewRemote has returned
// and its strings are gone.
QCoro::Task<> ManageRemotesSheetModel::performAddRemote(QString name, QString url)
{
    // The closure below captures a bare this and members are used after each wait, so the model
    // has to be held until the end.
    const std::shared_ptr<ManageRemotesSheetModel> keep = shared_from_this();
    bool dropped = false;
    const QString shown = localizedFormat(u"Adding remote '%@'…"_s, {name});
    // Only wrapped here; runChange calls it once the repository's turn has come.
    std::function<QFuture<void>()> adding = [this, name, url] { return m_service->addRemote(m_repo, name, url); };
    const std::optional<OperationFailure> failure = (co_await runChange(shown, std::move(adding), &dropped)).failure;
    // A call the service dropped (it is shutting down) neither failed nor added anything.
    if (dropped)
        co_return;
    if (failure) {
        // Git's text may quote the remote's URL, so any user name or password in it is taken out
        // before it is shown. The form stays open for another try.
        setAddError(removeUserInfo(failure->description));
        co_return;
    }
    if (!m_windowClosed) {
        // The form is closed before the list is read again, so it does not wait for the reload.
        m_addError.reset();
        m_isAddingRemote = false;
        Q_EMIT remoteAdded();
        Q_EMIT addSectionChanged();
        co_await loadRemotes();
    }
    // Comes after the reload, so receivers that look at remotes() find the result of that reading,
    // and is emitted for a closed window too.
    Q_EMIT remotesChanged();
}

void ManageRemotesSheetModel::removeRemote(const QString &name, const std::optional<QString> &shownURL)
{
    performRemoveRemote(name, shownURL);
}

QCoro::Task<> ManageRemotesSheetModel::performRemoveRemote(QString name, std::optional<QString> shownURL)
{
    const std::shared_ptr<ManageRemotesSheetModel> keep = shared_from_this();
    bool dropped = false;
    const QString shown = localizedFormat(u"Removing remote '%@'…"_s, {name});
    std::function<QFuture<void>()> removing = [this, name, shownURL] {
        return m_service->removeRemote(m_repo, name, shownURL);
    };
    const ServiceAnswer<ServiceDone> answer = co_await runChange(shown, std::move(removing), &dropped);
    const std::optional<OperationFailure> &failure = answer.failure;
    if (dropped)
        co_return;
    // Checked ahead of the general failure, so a changed URL gives a warning and not the error
    // toast.
    if (staleRefOf(answer.error)) {
        // Pointed elsewhere since the sheet listed it: not the remote the user chose.
        if (m_toastManager)
            m_toastManager->show(
                localizedFormat(u"Nothing was removed: “%@” has another URL since you were asked"_s, {name}),
                ToastType::warning, toastDuration(ToastType::warning));
        // Reads the list again to show the URL the remote has now. remotesChanged is left out
        // because this removal changed nothing.
        if (!m_windowClosed)
            co_await loadRemotes();
        co_return;
    }
    if (failure) {
        if (m_toastManager)
            m_toastManager->show(localizedFormat(u"Remove remote failed: %@"_s, {removeUserInfo(failure->description)}),
                                 ToastType::error, 5);
        co_return;
    }
    if (!m_windowClosed)
        co_await loadRemotes();
    Q_EMIT remotesChanged();
}

void ManageRemotesSheetModel::windowClosed() { m_windowClosed = true; }

// `dropped` is written after the waits, so it must point to something that lives until this task
// ends, as the callers' own coroutine locals do.
QCoro::Task<ServiceAnswer<ServiceDone>>
ManageRemotesSheetModel::runChange(QString shown, std::function<QFuture<void>()> start, bool *dropped)
{
    m_pendingChanges.append(shown);
    Q_EMIT pendingChangesChanged();
    // After what was asked of the repository before; the service's remote lane orders it from
    // there, behind a fetch or push still waiting for its remote, while local work goes on.
    RepoActionQueue::Turn handOn = co_await RepoActionQueue::of(m_repo.path)->turn();
    QFuture<void> changing = start();
    // Released as soon as the call is started and before its answer is awaited; holding it longer
    // would keep later work of the repository waiting for the network.
    handOn.release();
    // A future that ended with an exception also reports itself as cancelled, so the flag set next
    // has to rule out a failure as well.
    const ServiceAnswer<ServiceDone> answer = co_await answerOf(changing);
    *dropped = changing.isCanceled() && !answer.failure;
    // Removes one entry only: two waiting changes with the same text are interchangeable, and the
    // other stays listed.
    m_pendingChanges.removeOne(shown);
    Q_EMIT pendingChangesChanged();
    co_return answer;
}

void ManageRemotesSheetModel::setAddError(const std::optional<QString> &error)
{
    m_addError = error;
    Q_EMIT addSectionChanged();
}
