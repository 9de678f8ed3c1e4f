#pragma once

#include "Models/RemoteEntry.h"
#include "Models/RepoEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <optional>

class GitServiceProtocol;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class RemoteListModel;
class TButton;
class TInlineBanner;
class ThemeEngine;
class ToastManager;
class TovikTextField;

// The window that lists a repository's remotes, copies their URLs, adds one and removes one
// after a confirmation. It talks to the git service itself and tells its presenter through
// onRemotesChanged when the set of remotes changed. It never closes itself: Done and Escape call
// onDismiss, and the presenter closes it.
//
// The first load belongs to the window and is dropped with it; an add or a removal, once
// started, finishes even after the window has gone and still calls the onRemotesChanged it
// started with. The service, the toast manager and the engine must outlive the window (the
// toast manager and the engine may be null).
class ManageRemotesSheet final : public QDialog
{
    Q_OBJECT

public:
    enum class ContentState { loading, error, list, empty };

    ManageRemotesSheet(GitServiceProtocol &service, RepoEntry repo, ToastManager *toastManager,
                       ThemeEngine *engine, std::function<void()> onDismiss,
                       std::function<void()> onRemotesChanged, QWidget *parent = nullptr);

    static constexpr int sheetWidth = 520;
    static constexpr int sheetHeight = 400;
    static constexpr int nameFieldWidth = 120;

    const QList<RemoteEntry> &remotes() const;
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    ContentState contentState() const;
    bool isAddingRemote() const { return m_isAddingRemote; }
    const std::optional<QString> &addError() const { return m_addError; }
    const std::optional<RemoteEntry> &remoteToDelete() const { return m_remoteToDelete; }

    TButton *doneButton() const { return m_done; }
    TButton *addRemoteButton() const { return m_addRemote; }
    TovikTextField *nameField() const { return m_nameField; }
    TovikTextField *urlField() const { return m_urlField; }
    TButton *addButton() const { return m_add; }
    TButton *cancelAddButton() const { return m_cancelAdd; }
    QListView *listView() const { return m_list; }
    // The last removal confirmation while it exists (closed ones are deleted on a later turn).
    QMessageBox *removalAlert() const { return m_removalAlert; }

    QCoro::Task<> loadRemotes();
    void beginAddRemote();
    void submitNewRemote();
    void cancelAddRemote();
    // Opens the removal confirmation for the remote.
    void requestRemoval(const RemoteEntry &remote);
    void confirmRemoveRemote();
    void copyToClipboard(const QString &url);
    // The row's context menu, as it would open.
    QMenu *makeContextMenu(int row);

    // Done and Escape.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> performAddRemote(QString name, QString url);
    QCoro::Task<> performRemoveRemote(QString name);
    void updateContent();
    void updateAddSection();
    void applyTheme();

    GitServiceProtocol &m_service;
    RepoEntry m_repo;
    QPointer<ToastManager> m_toastManager;
    QPointer<ThemeEngine> m_engine;
    std::function<void()> m_onDismiss;
    std::function<void()> m_onRemotesChanged;

    bool m_isLoading = true;
    std::optional<QString> m_loadError;
    bool m_isAddingRemote = false;
    std::optional<QString> m_addError;
    std::optional<RemoteEntry> m_remoteToDelete;

    RemoteListModel *m_model;
    QLabel *m_title;
    TButton *m_done;
    QStackedWidget *m_content;
    QLabel *m_loadingLabel;
    TInlineBanner *m_loadErrorBanner;
    QListView *m_list;
    QLabel *m_emptyTitle;
    QLabel *m_emptySubtitle;
    QWidget *m_divider1;
    QWidget *m_divider2;
    TButton *m_addRemote;
    QWidget *m_form;
    TovikTextField *m_nameField;
    TovikTextField *m_urlField;
    TButton *m_add;
    TButton *m_cancelAdd;
    TInlineBanner *m_addErrorBanner;
    QPointer<QMessageBox> m_removalAlert;
};
