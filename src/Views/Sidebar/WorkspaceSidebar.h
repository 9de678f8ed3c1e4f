#pragma once

#include "Models/BranchEntry.h"
#include "Models/LocalChangesOption.h"
#include "Models/PendingBranchCreation.h"
#include "Models/RebasePlan.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <array>
#include <optional>

class ConfirmationBinding;
class CreateBranchSheet;
class CreateTagSheet;
class InteractiveRebaseSheet;
class ManageRemotesSheet;
class QLabel;
class QMenu;
class QModelIndex;
class QMessageBox;
class QStackedLayout;
class RepoCommandFlows;
class Scheduler;
class SidebarSearch;
class SidebarSearchBar;
class SidebarOutlineView;
class SidebarViewModel;
class TButton;
class TEmptyState;
class TLoadingState;
class ToastManager;
struct ConfirmationSetup;

// The sidebar column of a workspace tab: while the first load runs a spinner, after a failed
// first load the error with Retry, an empty repository's notice, and otherwise the outline of
// the tab's refs. It owns the sidebar's modal surfaces: the four confirmations of destructive
// operations, each open exactly while its pending field on the model is set, the
// interactive-rebase sheet, open while the model holds a rebase context, and the remotes sheet.
// It keeps no repository data of its own and never loads on its own.
class WorkspaceSidebar final : public QWidget
{
    Q_OBJECT

public:
    enum class ContentState { loading, error, list, empty };
    enum class Confirmation { forceDeleteBranch, remoteDeleteBranch, deleteTag, dropStash };

    static constexpr int minimumSidebarWidth = 220;
    static constexpr int idealSidebarWidth = 280;
    static constexpr int maximumSidebarWidth = 420;

    // The model, the scheduler, the toast manager and the flows must outlive the view; the toast
    // manager and the flows may be null (no toasts, no branch flow). The scheduler times the
    // search's debounce.
    WorkspaceSidebar(SidebarViewModel &model, Scheduler &scheduler, ToastManager *toasts, RepoCommandFlows *flows,
                     QWidget *parent = nullptr);
    ~WorkspaceSidebar() override;

    SidebarViewModel &model() const { return m_model; }
    ContentState contentState() const { return m_state; }
    SidebarOutlineView *outline() const { return m_outline; }
    SidebarSearch *search() const { return m_search; }
    SidebarSearchBar *searchBar() const;
    TButton *retryButton() const { return m_retry; }
    QLabel *errorLabel() const { return m_errorText; }
    // The open confirmation of that kind, if any.
    QMessageBox *confirmation(Confirmation kind) const;
    InteractiveRebaseSheet *rebaseSheet() const;
    ManageRemotesSheet *remotesSheet() const;

    // The title and message of a confirmation for a target's name; looked up after they are built.
    static QString confirmationTitle(Confirmation kind, const QString &name);
    static QString confirmationMessage(Confirmation kind, const std::optional<QString> &name);

    // Opens the remotes sheet over the model's repository; nothing without one.
    void showManageRemotes();

    // The context menu of the branch row at the index; the caller owns it.
    QMenu *makeBranchMenu(const QModelIndex &index, QWidget *parent);
    // The name of the current local branch; empty on a detached HEAD.
    QString currentBranchName() const;
    // Loads the commits a rebase onto the ref would replay and opens the rebase sheet for them.
    QCoro::Task<> startInteractiveRebase(QString onto);
    void copyBranchName(const QString &name);

    // The inline rename of a branch row: a field over the row's name with its full name.
    void beginRename(const QModelIndex &index);
    // Return and the loss of focus; only the first of them acts.
    void commitRename(const QString &text);
    // Escape.
    void cancelRename();
    bool isRenaming() const { return m_isRenaming; }

    // The sheets of a row's New Branch... and New Tag... entries; while one is open, asking again
    // opens no second. The accessors give the open sheet, null once it has closed.
    void showNewBranchSheet();
    void showNewTagSheet();
    CreateBranchSheet *newBranchSheet() const;
    CreateTagSheet *newTagSheet() const;
    // The question before a new branch discards the uncommitted changes.
    QMessageBox *discardAlert() const;

    QSize sizeHint() const override;

private:
    void updateContent();
    void installConfirmations();
    ConfirmationSetup confirmationSetup(Confirmation kind);
    void syncConfirmations();
    void syncRebaseSheet();
    void applyTheme();
    void installSearchBar();
    void showSearchResults();
    // `shownHead`: the branch the menu named as current (none on a detached HEAD); a merge or
    // rebase acts on that one or on none.
    void runBranchAction(int action, const BranchEntry &branch, bool isLocal, const QString &rowId,
                         const std::optional<QString> &shownHead);
    QCoro::Task<> createBranchWithCheckout(QString name, LocalChangesOption option);
    void showDiscardAlert(const PendingBranchCreation &pending);

    SidebarViewModel &m_model;
    QPointer<ToastManager> m_toasts;
    QPointer<RepoCommandFlows> m_flows;
    ContentState m_state = ContentState::empty;

    QStackedLayout *m_stack = nullptr;
    TLoadingState *m_loading = nullptr;
    QWidget *m_errorPage = nullptr;
    QWidget *m_errorSymbol = nullptr;
    QLabel *m_errorText = nullptr;
    TButton *m_retry = nullptr;
    SidebarOutlineView *m_outline = nullptr;
    SidebarSearch *m_search = nullptr;
    QPointer<SidebarSearchBar> m_searchBar;
    TEmptyState *m_empty = nullptr;

    std::array<ConfirmationBinding *, 4> m_confirmations{};
    QPointer<InteractiveRebaseSheet> m_rebaseSheet;
    std::optional<QUuid> m_rebaseSheetId;
    QPointer<ManageRemotesSheet> m_remotesSheet;

    bool m_isRenaming = false;
    QString m_renameText;
    std::optional<BranchEntry> m_renameBranch;
    QPointer<CreateBranchSheet> m_newBranchSheet;
    QPointer<CreateTagSheet> m_newTagSheet;
    QPointer<QMessageBox> m_discardAlert;
};
