/*
 * Builds the container's widgets and keeps them in step with the tab's models. The constructor
 * lays out the panes, connects the model signals to the update methods, then applies the state the
 * models already have. User input goes to the models first, and the widgets follow from their
 * signals: selecting a commit can set the active tab, whose change signal brings showLeftPane() to
 * swap the pane. Models are reached after construction through QPointers, and a method whose model
 * is gone returns early.
 */
#include "Views/Workspace/WorkspaceContainerView.h"

#include "Models/CommitRow.h"
#include "Models/ThemeTokens.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/GraphContextMenuAction.h"
#include "ViewModels/GraphSearch.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/WorkspaceTabState.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/ChangesPane.h"
#include "Views/Common/ConfirmationBinding.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/DiffPane.h"
#include "Views/Graph/GitGraphView.h"
#include "Views/Graph/GraphSearchBar.h"
#include "Views/Workspace/RepositoryUnreadableNotice.h"
#include "Views/Workspace/WorkspaceFooterView.h"

#include <utility>

#include <QtGui/QShortcut>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QStackedWidget>

using namespace Qt::StringLiterals;

WorkspaceContainerView::Context WorkspaceContainerView::contextOf(WorkspaceTabState &tab, ToastManager &toasts,
                                                                   Preferences &preferences)
{
    // The values fill Context by position, so they must keep the order of its fields. The last two
    // are the motion query and the command flows, which a caller has to set itself.
    return Context{*tab.workspaceViewModel(),
                   *tab.changesPaneViewModel(),
                   *tab.contentViewModel(),
                   *tab.diffViewModel(),
                   *tab.repoGraphPaneViewModel(),
                   toasts,
                   preferences,
                   {},
                   nullptr};
}

// The model pointers are taken from m_context and not from the parameter, which has been moved
// from. This works because m_context is declared before them and so is initialized first.
WorkspaceContainerView::WorkspaceContainerView(Context context, Panes panes, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_panes(std::move(panes)), m_workspace(&m_context.workspace),
      m_graph(&m_context.graph), m_changes(&m_context.changes)
{
    setObjectName(u"workspace.container"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(u"workspace.split"_s);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);

    m_left = new QStackedWidget(m_splitter);
    m_left->setObjectName(u"workspace.left"_s);
    m_left->setMinimumWidth(leftMinimumWidth);
    m_left->setMaximumWidth(leftMaximumWidth);

    m_graphColumn = new QWidget(m_splitter);
    m_graphColumn->setObjectName(u"workspace.graph-column"_s);
    m_graphColumn->setMinimumWidth(graphMinimumWidth);
    auto *graphLayout = new QVBoxLayout(m_graphColumn);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    graphLayout->setSpacing(0);
    m_searchBar = new GraphSearchBar(&m_context.graph, m_graphColumn);
    m_searchBar->setObjectName(u"workspace.search-bar"_s);
    m_searchBar->hide();
    graphLayout->addWidget(m_searchBar);

    // The diff pane lies over the graph, which stays alive underneath with its rows, selection
    // and scroll position.
    m_layers = new QWidget(m_graphColumn);
    m_layers->setObjectName(u"workspace.graph-layers"_s);
    m_layerStack = new QStackedLayout(m_layers);
    // StackAll lets the pages show together, one above the other, so what covers the graph is
    // decided by raise() and by hiding pages, not by a current page.
    m_layerStack->setStackingMode(QStackedLayout::StackAll);
    m_graphView = new GitGraphView(&m_context.graph, m_layers);
    m_graphView->setObjectName(u"workspace.graph"_s);
    m_layerStack->addWidget(m_graphView);
    m_diffPane = m_panes.diffPane ? m_panes.diffPane(m_layers)
                                  : new DiffPane(&m_context.workspace, &m_context.diff, m_layers);
    m_diffPane->setObjectName(u"workspace.diff-pane"_s);
    m_layerStack->addWidget(m_diffPane);
    m_diffPane->hide();
    m_unreadable = new RepositoryUnreadableNotice(&m_context.graph, m_layers);
    m_layerStack->addWidget(m_unreadable);
    graphLayout->addWidget(m_layers, 1);

    m_splitter->addWidget(m_left);
    m_splitter->addWidget(m_graphColumn);
    // With stretch 0 against 1, a wider window gives its extra width to the graph column and the
    // left pane keeps its own.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({leftIdealWidth, 100000});
    column->addWidget(m_splitter, 1);

    m_footer = new WorkspaceFooterView(&m_context.workspace, m_context.preferences, this);
    column->addWidget(m_footer);

    // The index is the Confirmation value, the same one that selects the slots in m_targets and
    // m_askedHeads.
    for (int kind = 0; kind < int(m_confirmations.size()); ++kind)
        m_confirmations[kind] = new ConfirmationBinding(confirmationSetup(Confirmation(kind)), this);

    // Escape belongs to the container only while the search is open; elsewhere it keeps its meaning.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut works only while the focus is in the container or one of its children.
    m_escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_escape, &QShortcut::activated, this, &WorkspaceContainerView::closeSearchOnEscape);

    const QPointer<RepoGraphPaneViewModel> graph(&m_context.graph);
    // The flag marks the selection as the user's own. selectedCommitChanged() reads it to decide
    // whether the left pane may switch, then takes it back.
    m_graphView->setOnUserSelect([graph](const QString &) {
        if (graph)
            graph->setUserDrivenSelection(true);
    });
    m_graphView->setOnContextMenuAction([this](const GraphContextMenuAction &action) { perform(action); });

    connect(&m_context.workspace, &WorkspaceViewModel::activeTabChanged, this, &WorkspaceContainerView::showLeftPane);
    connect(&m_context.workspace, &WorkspaceViewModel::isDiffPaneVisibleChanged, this,
            &WorkspaceContainerView::updateDiffPane);
    // Both updates are needed: closing the search must take away the highlights as well as the
    // bar, even while the query still has text.
    connect(m_context.graph.search(), &GraphSearch::isSearchVisibleChanged, this, [this] {
        updateSearchBar();
        updateHighlight();
    });
    connect(m_context.graph.search(), &GraphSearch::searchQueryChanged, this,
            &WorkspaceContainerView::updateHighlight);
    connect(m_context.graph.search(), &GraphSearch::matchingHashesChanged, this,
            &WorkspaceContainerView::updateHighlight);
    connect(&m_context.graph, &RepoGraphPaneViewModel::selectedCommitChanged, this,
            &WorkspaceContainerView::selectedCommitChanged);

    // The selection the view first sees is not a change.
    if (const auto &selected = m_context.graph.selectedCommit())
        m_lastSelectedHash = selected->hash;
    // The signals connected above report later changes only, so the opening state is read from the
    // models once here, without animation.
    showLeftPane();
    m_searchBar->setVisible(m_context.graph.search()->isSearchVisible());
    m_escape->setEnabled(m_context.graph.search()->isSearchVisible());
    updateHighlight();
    m_diffPane->setVisible(m_context.workspace.isDiffPaneVisible());
    // isVisible() would be false here because the window is not shown yet; isVisibleTo() tells
    // whether the pane will show once m_layers does.
    if (m_diffPane->isVisibleTo(m_layers))
        m_diffPane->raise();
    m_unreadable->followGraph();
    ThemePainting::fillBackground(this, &ThemeTokens::window);
}

WorkspaceContainerView::~WorkspaceContainerView() = default;

QWidget *WorkspaceContainerView::leftPane() const
{
    return m_left->currentWidget();
}

// Looks only at the confirmation bindings, in the order of Confirmation, and returns the first
// open dialog. The discard question is not among them; discardAlert() returns that one.
QMessageBox *WorkspaceContainerView::openConfirmation() const
{
    for (const ConfirmationBinding *binding : m_confirmations) {
        if (QMessageBox *dialog = binding->dialog())
            return dialog;
    }
    return nullptr;
}

// Makes each left pane the first time its tab is active and keeps it in the stack afterwards, so
// switching back finds the same widget. If a pane has been deleted, its QPointer is null and the
// next visit makes a new one.
void WorkspaceContainerView::showLeftPane()
{
    if (!m_workspace)
        return;
    QPointer<QWidget> &slot = m_workspace->activeTab() == WorkspaceTab::repoHistory ? m_historyPane : m_changesPane;
    if (!slot) {
        // slot is a reference to one of the two members, so its address tells which pane has to be
        // made.
        if (&slot == &m_historyPane) {
            if (m_panes.historyPane) {
                slot = m_panes.historyPane(m_left);
            } else {
                // Stands in until the history pane exists.
                slot = new QWidget(m_left);
                slot->setObjectName(u"RepoHistoryPane"_s);
            }
        } else {
            slot = m_panes.changesPane ? m_panes.changesPane(m_left)
                                       : new ChangesPane(&m_context.changes, &m_context.workspace, m_left,
                                                         m_context.reduceMotion);
        }
        m_left->addWidget(slot);
    }
    m_left->setCurrentWidget(slot);
}

void WorkspaceContainerView::updateSearchBar()
{
    if (!m_graph)
        return;
    const bool visible = m_graph->search()->isSearchVisible();
    m_escape->setEnabled(visible);
    slideSearchBar(visible);
}

void WorkspaceContainerView::updateHighlight()
{
    if (!m_graph)
        return;
    // The query is not trimmed: a query of spaces highlights whatever it matched.
    if (m_graph->search()->isSearchVisible() && !m_graph->search()->searchQuery().isEmpty())
        m_graphView->setHighlightedHashes(m_graph->search()->matchingHashes());
    else
        m_graphView->setHighlightedHashes(std::nullopt);
}

void WorkspaceContainerView::updateDiffPane()
{
    if (m_workspace)
        fadeDiffPane(m_workspace->isDiffPaneVisible());
}

// Follows a change of the selected commit. A lost selection closes the diff only under the
// conditions below; another commit closes whatever diff is open. The left pane switches only when
// the user made the selection, so one made by the program leaves the active tab alone.
void WorkspaceContainerView::selectedCommitChanged()
{
    if (!m_graph || !m_workspace)
        return;
    std::optional<QString> hash;
    if (const auto &selected = m_graph->selectedCommit())
        hash = selected->hash;
    // The signal can come again for the same commit, for example with new data under the same
    // hash; an open diff must survive that.
    if (hash == m_lastSelectedHash)
        return;
    // The new hash is stored before closeDiffPane() or setActiveTab() can send signals, so code
    // they reach already sees the current selection. The old hash is still needed to recognize the
    // diff that belonged to it.
    const std::optional<QString> previous = std::exchange(m_lastSelectedHash, hash);
    if (!hash) {
        // A commit that a reload no longer lists takes its open diff along; after a failed load
        // (no rows at all) the pane stays as it was.
        if (previous && m_workspace->isDiffPaneVisible() && m_workspace->diffSourceCommitHash() == previous &&
            !m_graph->commits().isEmpty() && !m_graph->commitsByHash().contains(*previous))
            m_workspace->closeDiffPane();
        return;
    }
    if (m_workspace->isDiffPaneVisible())
        m_workspace->closeDiffPane();
    if (m_graph->isUserDrivenSelection()) {
        // The flag counts for one selection. Left set, it would make the next selection by the
        // program switch the pane too.
        m_graph->setUserDrivenSelection(false);
        // Selecting the row with wipHash leads to the changes pane, any other commit to the
        // history pane.
        m_workspace->setActiveTab(*hash == RepoGraphPaneViewModel::wipHash ? WorkspaceTab::changes
                                                                           : WorkspaceTab::repoHistory);
    }
}

void WorkspaceContainerView::toggleSearch()
{
    if (!m_graph)
        return;
    // The model is toggled first and then asked for its state, so the query is cleared only on
    // closing. The bar and the highlights are not touched here; they follow from the model's
    // signals.
    m_graph->search()->toggleSearch();
    if (!m_graph->search()->isSearchVisible())
        m_graph->search()->clearSearch();
}

void WorkspaceContainerView::closeSearchOnEscape()
{
    // The check keeps Escape from opening the search, since toggleSearch() works in both
    // directions.
    if (m_graph && m_graph->search()->isSearchVisible())
        toggleSearch();
}
