#pragma once

#include "Models/RemoteEntry.h"
#include "Models/RepoEntry.h"

#include "ViewModels/OperationFailure.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFuture>
#include <QtCore/QStringList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

class GitServiceProtocol;
class RemoteListModel;
class ToastManager;

// The remotes of one repository as the remotes sheet shows them: lists them, adds one after
// checking the typed name and URL, and removes one. It tells remotesChanged after an add or a
// removal has ended well and the list has been read again.
//
// Made with std::make_shared: an add or a removal, once started, holds the model until it has
// ended, so it still tells after the window has gone. Once its window has gone (windowClosed), a
// load's answer is dropped and an add or removal that ends well tells without reading the list
// again. GUI thread; the toast manager may be null.
class ManageRemotesSheetModel final : public QObject, public std::enable_shared_from_this<ManageRemotesSheetModel>
{
    Q_OBJECT

public:
    ManageRemotesSheetModel(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo, ToastManager *toastManager);
    ~ManageRemotesSheetModel() override;

    // One row per remote, in the service's order.
    RemoteListModel *remoteList() const { return m_list; }
    const QList<RemoteEntry> &remotes() const;
    bool isLoading() const { return m_isLoading; }
    // Why the last load failed; a load cancelled without an answer leaves none.
    const std::optional<QString> &loadError() const { return m_loadError; }
    bool isAddingRemote() const { return m_isAddingRemote; }
    // Why the typed remote was refused, by the model or by git.
    const std::optional<QString> &addError() const { return m_addError; }
    ToastManager *toastManager() const { return m_toastManager; }
    // The adds and removals asked for that have not ended, oldest first, each as the sheet says
    // it: a change waits for the fetches and pushes of the repository started before it.
    const QStringList &pendingChanges() const { return m_pendingChanges; }

    QCoro::Task<> loadRemotes();
    void beginAddRemote();
    void cancelAddRemote();
    // Adds the remote of the typed texts, trimmed of spaces and tabs. Nothing happens while either
    // is blank; a name already listed is refused before git is asked.
    void submitNewRemote(const QString &typedName, const QString &typedURL);
    // Removes the remote; with `shownURL` (its fetch URL as the sheet listed it) only while it
    // still has that URL, else nothing is removed and a notice says so.
    void removeRemote(const QString &name, const std::optional<QString> &shownURL = std::nullopt);
    void windowClosed();

Q_SIGNALS:
    // Loading, the load's error or the list changed.
    void contentChanged();
    // The add form opened or closed, or its error changed.
    void addSectionChanged();
    // An add ended well: the form's fields are emptied.
    void remoteAdded();
    void remotesChanged();
    void pendingChangesChanged();

private:
    QCoro::Task<> performAddRemote(QString name, QString url);
    QCoro::Task<> performRemoveRemote(QString name, std::optional<QString> shownURL);
    void setAddError(const std::optional<QString> &error);
    // Hands the change to the service in a turn of the repository that ends at once, and waits
    // for it outside the turn, shown among the pending changes while it waits.
    QCoro::Task<ServiceAnswer<ServiceDone>> runChange(QString shown, std::function<QFuture<void>()> start,
                                                      bool *dropped);

    std::shared_ptr<GitServiceProtocol> m_service;
    RepoEntry m_repo;
    QPointer<ToastManager> m_toastManager;
    RemoteListModel *m_list;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    bool m_isAddingRemote = false;
    std::optional<QString> m_addError;
    bool m_windowClosed = false;
    QStringList m_pendingChanges;
};
