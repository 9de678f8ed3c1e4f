#pragma once

#include "Models/LocalChangesOption.h"
#include "Models/PendingBranchCreation.h"
#include "Models/RepoEntry.h"
#include "Models/ResetMode.h"
#include "ViewModels/GraphCommitActions.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QString>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <optional>

class ChangesPaneViewModel;
class ConfirmationBinding;
class CreateBranchSheet;
class CreateTagSheet;
class ContentViewModel;
class DiffDetailViewModel;
class GitGraphView;
class GraphSearchBar;
class Preferences;
class QShortcut;
class RepositoryUnreadableNotice;
class QSplitter;
class QStackedLayout;
class QStackedWidget;
class RepoCommandFlows;
class RepoGraphPaneViewModel;
class ToastManager;
class WorkspaceFooterView;
class WorkspaceTabState;
class WorkspaceViewModel;
struct ConfirmationSetup;
struct GraphContextMenuAction;

// The main area of one repository's tab: the working changes or the selected commit's history on
// the left, the commit search, the graph and the diff pane over it on the right, the footer below.
// It carries out the graph's commit actions (asking before resets, and before cherry-picks and
// reverts onto a working tree with changes), opens the create-branch and create-tag windows at a
// commit, switches the left pane as the user selects commits and closes the search on Escape.
// It owns no model: every action goes through the tab's models.
class WorkspaceContainerView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int leftMinimumWidth = 250;
    static constexpr int leftIdealWidth = 350;
    static constexpr int leftMaximumWidth = 500;
    static constexpr int graphMinimumWidth = 400;
    static constexpr int searchSlideMilliseconds = 150;
    static constexpr int diffFadeMilliseconds = 200;

    // The tab's models, which must outlive the view, and what the main window lends it.
    struct Context
    {
        WorkspaceViewModel &workspace;
        ChangesPaneViewModel &changes;
        ContentViewModel &content;
        DiffDetailViewModel &diff;
        RepoGraphPaneViewModel &graph;
        ToastManager &toasts;
        Preferences &preferences;
        // True when the desktop asks for less motion; none animates.
        std::function<bool()> reduceMotion;
        // Creates and checks out a branch with the user's choice for the local changes. Null:
        // a branch is only created, never checked out.
        RepoCommandFlows *flows = nullptr;
    };

    // The models of a tab, with the rest of the context empty.
    static Context contextOf(WorkspaceTabState &tab, ToastManager &toasts, Preferences &preferences);

    // Makers of the panes; an empty one makes the standard widget. Each makes a child of the
    // given parent.
    struct Panes
    {
        std::function<QWidget *(QWidget *parent)> changesPane;
        std::function<QWidget *(QWidget *parent)> historyPane;
        std::function<QWidget *(QWidget *parent)> diffPane;
    };

    WorkspaceContainerView(Context context, Panes panes = {}, QWidget *parent = nullptr);
    ~WorkspaceContainerView() override;

    // The commit actions' targets; none while nothing waits.
    const std::optional<QString> &contextMenuTargetHash() const { return m_contextMenuTargetHash; }
    const std::optional<QString> &resetHardTargetHash() const { return m_targets[int(Confirmation::resetHard)]; }
    const std::optional<QString> &resetSoftTargetHash() const { return m_targets[int(Confirmation::resetSoft)]; }
    const std::optional<QString> &resetMixedTargetHash() const { return m_targets[int(Confirmation::resetMixed)]; }
    const std::optional<QString> &cherryPickConfirmHash() const { return m_targets[int(Confirmation::cherryPick)]; }
    const std::optional<QString> &revertConfirmHash() const { return m_targets[int(Confirmation::revert)]; }
    bool showsCreateBranchSheet() const { return createBranchSheet() != nullptr; }
    bool showsCreateTagSheet() const { return createTagSheet() != nullptr; }

    // What the graph's context menu asks for.
    void perform(const GraphContextMenuAction &action);
    // Opens the search, or closes it and clears the query.
    void toggleSearch();

    QSplitter *splitter() const { return m_splitter; }
    // The pane on the left now: the changes pane or the history pane.
    QWidget *leftPane() const;
    QWidget *changesPane() const { return m_changesPane; }
    QWidget *historyPane() const { return m_historyPane; }
    GraphSearchBar *searchBar() const { return m_searchBar; }
    GitGraphView *graphView() const { return m_graphView; }
    QWidget *diffPane() const { return m_diffPane; }
    RepositoryUnreadableNotice *unreadableNotice() const { return m_unreadable; }
    WorkspaceFooterView *footer() const { return m_footer; }
    QShortcut *escapeShortcut() const { return m_escape; }
    // The open confirmation, window or discard question; null when none is open.
    QMessageBox *openConfirmation() const;
    // The open create-branch or create-tag window; null once it has closed.
    CreateBranchSheet *createBranchSheet() const;
    CreateTagSheet *createTagSheet() const;
    QMessageBox *discardAlert() const { return m_discardAlert; }

private:
    enum class Confirmation { resetHard, resetSoft, resetMixed, cherryPick, revert };

    void showLeftPane();
    void updateSearchBar();
    void updateHighlight();
    void updateDiffPane();
    void selectedCommitChanged();
    void closeSearchOnEscape();
    ConfirmationSetup confirmationSetup(Confirmation kind);
    // The HEAD the question is about is the graph's now, unless the press saw it earlier.
    void requestConfirmation(Confirmation kind, const QString &hash,
                             std::optional<GraphCommitActions::AskedHead> askedOn = std::nullopt);
    void confirm(Confirmation kind);
    QCoro::Task<> cherryPickOrRevert(bool revert, QString hash);
    void openCreateBranchSheet();
    void openCreateTagSheet();
    void createBranch(const QString &name, bool checkout, LocalChangesOption option, const QString &hash);
    QCoro::Task<> requestBranchWithCheckout(QString name, LocalChangesOption option, QString hash);
    void showDiscardAlert(const PendingBranchCreation &pending, const QString &hash);
    bool reducesMotion() const;
    void slideSearchBar(bool in);
    void fadeDiffPane(bool in);

    Context m_context;
    Panes m_panes;
    QPointer<WorkspaceViewModel> m_workspace;
    QPointer<RepoGraphPaneViewModel> m_graph;
    QPointer<ChangesPaneViewModel> m_changes;

    QSplitter *m_splitter;
    QStackedWidget *m_left;
    QPointer<QWidget> m_changesPane;
    QPointer<QWidget> m_historyPane;
    QWidget *m_graphColumn;
    GraphSearchBar *m_searchBar;
    QWidget *m_layers;
    QStackedLayout *m_layerStack;
    GitGraphView *m_graphView;
    QWidget *m_diffPane;
    // Over the graph and the diff pane while the repository cannot be read.
    RepositoryUnreadableNotice *m_unreadable;
    WorkspaceFooterView *m_footer;
    QShortcut *m_escape;

    std::optional<QString> m_lastSelectedHash;
    std::optional<QString> m_contextMenuTargetHash;
    // What each confirmation asks about; none while nothing waits.
    std::array<std::optional<QString>, 5> m_targets;
    // HEAD as the graph showed it when each question was asked: a reset moves only that branch
    // from that tip, a cherry-pick or revert lands only on that branch.
    std::array<GraphCommitActions::AskedHead, 5> m_askedHeads;
    std::array<ConfirmationBinding *, 5> m_confirmations{};
    QPointer<CreateBranchSheet> m_branchSheet;
    QPointer<CreateTagSheet> m_tagSheet;
    QPointer<QMessageBox> m_discardAlert;
    QPointer<QPropertyAnimation> m_searchSlide;
    QPointer<QPropertyAnimation> m_diffFade;
};
