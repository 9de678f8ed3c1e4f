#pragma once

#include "Models/RemoteEntry.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>

#include <memory>
#include <optional>

class ManageRemotesSheetModel;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class TButton;
class TInlineBanner;
class TovikTextField;

// The window that lists a repository's remotes, copies their URLs, adds one and removes one
// after a confirmation. Its model reads and changes the remotes and tells remotesChanged when
// the set of remotes changed. Done and Escape close it.
//
// The window starts its model's first load, which is dropped with the window; an add or a
// removal, once started, finishes even after the window has gone and its model still tells.
class ManageRemotesSheet final : public QDialog
{
    Q_OBJECT

public:
    enum class ContentState { loading, error, list, empty };

    explicit ManageRemotesSheet(std::shared_ptr<ManageRemotesSheetModel> model, QWidget *parent = nullptr);
    ~ManageRemotesSheet() override;

    static constexpr int sheetWidth = 520;
    static constexpr int sheetHeight = 400;
    static constexpr int nameFieldWidth = 120;

    ManageRemotesSheetModel &model() const { return *m_model; }
    const QList<RemoteEntry> &remotes() const;
    bool isLoading() const;
    const std::optional<QString> &loadError() const;
    ContentState contentState() const;
    bool isAddingRemote() const;
    const std::optional<QString> &addError() const;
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

    void beginAddRemote();
    void submitNewRemote();
    void cancelAddRemote();
    // Opens the removal confirmation for the remote.
    void requestRemoval(const RemoteEntry &remote);
    void confirmRemoveRemote();
    void copyToClipboard(const QString &url);
    // The row's context menu, as it would open.
    QMenu *makeContextMenu(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void clearFields();
    void updateContent();
    void updateAddSection();
    void updatePending();
    void applyTheme();

    std::shared_ptr<ManageRemotesSheetModel> m_model;
    std::optional<RemoteEntry> m_remoteToDelete;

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
    // The adds and removals still waiting or running, beside the title.
    QWidget *m_pending;
    QLabel *m_pendingLabel;
    QPointer<QMessageBox> m_removalAlert;
};
