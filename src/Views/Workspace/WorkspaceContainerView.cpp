#include "Views/Workspace/WorkspaceContainerView.h"

#include "Models/CommitRow.h"
#include "Models/ThemeTokens.h"
#include "Services/LocalizationManager.h"
#include "Services/ThemeEngine.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/GraphCommitActions.h"
#include "ViewModels/GraphContextMenuAction.h"
#include "ViewModels/GraphSearch.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/WorkspaceTabState.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/ChangesPane.h"
#include "Views/Common/ConfirmationBinding.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/DiffPane.h"
#include "Views/Graph/GitGraphView.h"
#include "Views/Graph/GraphSearchBar.h"
#include "Views/Workspace/CommandSheets.h"
#include "Views/Workspace/WorkspaceFooterView.h"

#include <utility>

#include <QtCore/QPropertyAnimation>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QStackedWidget>

using namespace Qt::StringLiterals;

namespace {

// Starts a task that nobody awaits; it runs to its end on the GUI thread.
void startDetached(QCoro::Task<> task)
{
    Q_UNUSED(task);
}

} // namespace

WorkspaceContainerView::Context WorkspaceContainerView::contextOf(WorkspaceTabState &tab, ToastManager &toasts,
                                                                   Preferences &preferences)
{
    return Context{*tab.workspaceViewModel(),
                   *tab.changesPaneViewModel(),
                   *tab.contentViewModel(),
                   *tab.diffViewModel(),
                   *tab.repoGraphPaneViewModel(),
                   toasts,
                   preferences,
                   nullptr,
                   {},
                   nullptr};
}

WorkspaceContainerView::WorkspaceContainerView(Context context, Panes panes, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_panes(std::move(panes)), m_workspace(&m_context.workspace),
      m_graph(&m_context.graph), m_changes(&m_context.changes)
{
    setObjectName(u"workspace.container"_s);
    ThemeEngine *engine = m_context.engine;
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
    m_layerStack->setStackingMode(QStackedLayout::StackAll);
    m_graphView = new GitGraphView(&m_context.graph, m_layers);
    m_graphView->setObjectName(u"workspace.graph"_s);
    m_layerStack->addWidget(m_graphView);
    m_diffPane = m_panes.diffPane ? m_panes.diffPane(m_layers)
                                  : new DiffPane(&m_context.workspace, &m_context.diff, engine, m_layers);
    m_diffPane->setObjectName(u"workspace.diff-pane"_s);
    m_layerStack->addWidget(m_diffPane);
    m_diffPane->hide();
    graphLayout->addWidget(m_layers, 1);

    m_splitter->addWidget(m_left);
    m_splitter->addWidget(m_graphColumn);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({leftIdealWidth, 100000});
    column->addWidget(m_splitter, 1);

    m_footer = new WorkspaceFooterView(&m_context.workspace, m_context.preferences, engine, this);
    column->addWidget(m_footer);

    for (int kind = 0; kind < int(m_confirmations.size()); ++kind)
        m_confirmations[kind] = new ConfirmationBinding(confirmationSetup(Confirmation(kind)), this);

    // Escape belongs to the container only while the search is open; elsewhere it keeps its meaning.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_escape, &QShortcut::activated, this, &WorkspaceContainerView::closeSearchOnEscape);

    const QPointer<RepoGraphPaneViewModel> graph(&m_context.graph);
    m_graphView->setOnUserSelect([graph](const QString &) {
        if (graph)
            graph->setUserDrivenSelection(true);
    });
    m_graphView->setOnContextMenuAction([this](const GraphContextMenuAction &action) { perform(action); });

    connect(&m_context.workspace, &WorkspaceViewModel::activeTabChanged, this, &WorkspaceContainerView::showLeftPane);
    connect(&m_context.workspace, &WorkspaceViewModel::isDiffPaneVisibleChanged, this,
            &WorkspaceContainerView::updateDiffPane);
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
    showLeftPane();
    m_searchBar->setVisible(m_context.graph.search()->isSearchVisible());
    m_escape->setEnabled(m_context.graph.search()->isSearchVisible());
    updateHighlight();
    m_diffPane->setVisible(m_context.workspace.isDiffPaneVisible());
    if (m_diffPane->isVisibleTo(m_layers))
        m_diffPane->raise();
    ThemePainting::fillBackground(this, m_context.engine, &ThemeTokens::window);
}

WorkspaceContainerView::~WorkspaceContainerView() = default;

QWidget *WorkspaceContainerView::leftPane() const
{
    return m_left->currentWidget();
}

QMessageBox *WorkspaceContainerView::openConfirmation() const
{
    for (const ConfirmationBinding *binding : m_confirmations) {
        if (QMessageBox *dialog = binding->dialog())
            return dialog;
    }
    return nullptr;
}

bool WorkspaceContainerView::reducesMotion() const
{
    return m_context.reduceMotion && m_context.reduceMotion();
}

void WorkspaceContainerView::showLeftPane()
{
    if (!m_workspace)
        return;
    QPointer<QWidget> &slot = m_workspace->activeTab() == WorkspaceTab::repoHistory ? m_historyPane : m_changesPane;
    if (!slot) {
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
                                       : new ChangesPane(&m_context.changes, &m_context.workspace, m_context.engine,
                                                         m_left, m_context.reduceMotion);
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

void WorkspaceContainerView::selectedCommitChanged()
{
    if (!m_graph || !m_workspace)
        return;
    std::optional<QString> hash;
    if (const auto &selected = m_graph->selectedCommit())
        hash = selected->hash;
    if (hash == m_lastSelectedHash)
        return;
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
        m_graph->setUserDrivenSelection(false);
        m_workspace->setActiveTab(*hash == RepoGraphPaneViewModel::wipHash ? WorkspaceTab::changes
                                                                           : WorkspaceTab::repoHistory);
    }
}

void WorkspaceContainerView::toggleSearch()
{
    if (!m_graph)
        return;
    m_graph->search()->toggleSearch();
    if (!m_graph->search()->isSearchVisible())
        m_graph->search()->clearSearch();
}

void WorkspaceContainerView::closeSearchOnEscape()
{
    if (m_graph && m_graph->search()->isSearchVisible())
        toggleSearch();
}

void WorkspaceContainerView::perform(const GraphContextMenuAction &action)
{
    using Kind = GraphContextMenuAction::Kind;
    switch (action.kind) {
    case Kind::copyHash:
    case Kind::copyMessage:
        // The table writes the clipboard itself.
        return;
    case Kind::createBranch:
        m_contextMenuTargetHash = action.payload;
        openCreateBranchSheet();
        return;
    case Kind::createTag:
        m_contextMenuTargetHash = action.payload;
        openCreateTagSheet();
        return;
    case Kind::resetSoft:
        requestConfirmation(Confirmation::resetSoft, action.payload);
        return;
    case Kind::resetMixed:
        requestConfirmation(Confirmation::resetMixed, action.payload);
        return;
    case Kind::resetHard:
        requestConfirmation(Confirmation::resetHard, action.payload);
        return;
    case Kind::cherryPick:
        startDetached(cherryPickOrRevert(false, action.payload));
        return;
    case Kind::revert:
        startDetached(cherryPickOrRevert(true, action.payload));
        return;
    case Kind::searchHistory:
        toggleSearch();
        return;
    }
}

ConfirmationSetup WorkspaceContainerView::confirmationSetup(Confirmation kind)
{
    struct Texts
    {
        const char16_t *objectName;
        const char16_t *title;
        const char16_t *message;
        const char16_t *confirmText;
    };
    static constexpr Texts texts[] = {
        {u"workspace.reset-hard-confirmation", u"Hard Reset",
         u"Reset to %@? This will move HEAD to that commit and discard any uncommitted changes plus any commits "
         u"that are not reachable from another branch. This cannot be undone.",
         u"Reset"},
        {u"workspace.reset-soft-confirmation", u"Soft Reset",
         u"Soft reset to %@? HEAD will move to that commit and any commits in between will be squashed into staged "
         u"changes. Uncommitted changes are preserved.",
         u"Reset"},
        {u"workspace.reset-mixed-confirmation", u"Mixed Reset",
         u"Mixed reset to %@? HEAD will move to that commit and any commits in between will be unstaged. "
         u"Uncommitted changes are preserved.",
         u"Reset"},
        {u"workspace.cherry-pick-confirmation", u"Cherry-pick onto Dirty Working Tree",
         u"Cherry-pick %@ onto a working tree with uncommitted changes? Conflicts are possible.", u"Apply"},
        {u"workspace.revert-confirmation", u"Revert onto Dirty Working Tree",
         u"Revert %@ onto a working tree with uncommitted changes? Conflicts are possible.", u"Revert"},
    };
    const Texts &text = texts[int(kind)];
    std::optional<QString> &target = m_targets[int(kind)];
    ConfirmationSetup setup{QString::fromUtf16(text.objectName),
                          localized(QString::fromUtf16(text.confirmText)),
                          [text] { return localized(QString::fromUtf16(text.title)); },
                          [text, &target] {
                              return localizedFormat(QString::fromUtf16(text.message), {shortHash(*target)});
                          },
                          [&target] { return target; },
                          [&target] { target.reset(); },
                          [this, kind] { confirm(kind); }};
    // A second request while the question is open asks about the newer commit.
    setup.reopensOnNewTarget = false;
    return setup;
}

void WorkspaceContainerView::requestConfirmation(Confirmation kind, const QString &hash)
{
    m_targets[int(kind)] = hash;
    m_confirmations[int(kind)]->sync();
}

void WorkspaceContainerView::confirm(Confirmation kind)
{
    // The target as it is at the press.
    const std::optional<QString> hash = m_targets[int(kind)];
    if (!hash || !m_graph)
        return;
    ToastManager &toasts = m_context.toasts;
    switch (kind) {
    case Confirmation::resetHard:
        startDetached(m_graph->actions()->reset(*hash, ResetMode::hard, toasts));
        return;
    case Confirmation::resetSoft:
        startDetached(m_graph->actions()->reset(*hash, ResetMode::soft, toasts));
        return;
    case Confirmation::resetMixed:
        startDetached(m_graph->actions()->reset(*hash, ResetMode::mixed, toasts));
        return;
    case Confirmation::cherryPick:
        startDetached(m_graph->actions()->cherryPick(*hash, toasts));
        return;
    case Confirmation::revert:
        startDetached(m_graph->actions()->revert(*hash, toasts));
        return;
    }
}

QCoro::Task<> WorkspaceContainerView::cherryPickOrRevert(bool revert, QString hash)
{
    const QPointer<WorkspaceContainerView> self(this);
    const QPointer<RepoGraphPaneViewModel> graph = m_graph;
    ToastManager *toasts = &m_context.toasts;
    if (!graph)
        co_return;
    QCoro::Task<bool> check = graph->actions()->hasUncommittedChanges();
    const bool dirty = co_await std::move(check);
    if (!self || !graph)
        co_return;
    if (dirty) {
        self->requestConfirmation(revert ? Confirmation::revert : Confirmation::cherryPick, hash);
        co_return;
    }
    QCoro::Task<> run = revert ? graph->actions()->revert(hash, *toasts) : graph->actions()->cherryPick(hash, *toasts);
    co_await std::move(run);
}

CreateBranchSheet *WorkspaceContainerView::createBranchSheet() const
{
    return m_branchSheet && m_branchSheet->isVisible() ? m_branchSheet.get() : nullptr;
}

CreateTagSheet *WorkspaceContainerView::createTagSheet() const
{
    return m_tagSheet && m_tagSheet->isVisible() ? m_tagSheet.get() : nullptr;
}

void WorkspaceContainerView::openCreateBranchSheet()
{
    if (!m_contextMenuTargetHash)
        return;
    // A newer request asks about the newer commit.
    if (m_branchSheet)
        m_branchSheet->close();
    const QString hash = *m_contextMenuTargetHash;
    m_branchSheet = CommandSheets::openCreateBranch(this, u"workspace.create-branch-sheet"_s, shortHash(hash));
    connect(m_branchSheet, &CreateBranchSheet::createRequested, this,
            [this, hash](const QString &name, bool checkout, LocalChangesOption option) {
                createBranch(name, checkout, option, hash);
            });
}

void WorkspaceContainerView::createBranch(const QString &name, bool checkout, LocalChangesOption option,
                                          const QString &hash)
{
    if (!m_graph)
        return;
    // Checking out moves the user's changes, which the command flow knows how to carry or drop.
    if (checkout && m_context.flows) {
        startDetached(requestBranchWithCheckout(name, option, hash));
        return;
    }
    startDetached(m_graph->actions()->createBranch(name, hash, m_context.toasts));
}

QCoro::Task<> WorkspaceContainerView::requestBranchWithCheckout(QString name, LocalChangesOption option, QString hash)
{
    const QPointer<WorkspaceContainerView> self(this);
    RepoCommandFlows *flows = m_context.flows;
    QCoro::Task<std::optional<PendingBranchCreation>> request =
        flows->requestCreateBranch(CommandRoute::menu, name, true, option, hash);
    const std::optional<PendingBranchCreation> pending = co_await std::move(request);
    if (!self || !pending)
        co_return;
    self->showDiscardAlert(*pending, hash);
}

void WorkspaceContainerView::showDiscardAlert(const PendingBranchCreation &pending, const QString &hash)
{
    if (m_discardAlert)
        m_discardAlert->close();
    RepoCommandFlows *flows = m_context.flows;
    const QPointer<WorkspaceContainerView> self(this);
    m_discardAlert = CommandSheets::openDiscardAlert(
        this, u"workspace.discard-alert"_s, pending.fileCount, [self, flows, pending, hash] {
            if (self)
                startDetached(
                    flows->runCreateBranch(CommandRoute::menu, pending.name, true, pending.localChanges, hash));
        });
}

void WorkspaceContainerView::openCreateTagSheet()
{
    if (!m_contextMenuTargetHash || !m_graph)
        return;
    if (m_tagSheet)
        m_tagSheet->close();
    const QString hash = *m_contextMenuTargetHash;
    m_tagSheet = CommandSheets::openCreateTag(this, u"workspace.create-tag-sheet"_s, m_graph->service(),
                                              m_graph->repo());
    if (!m_tagSheet)
        return;
    connect(m_tagSheet, &CreateTagSheet::createRequested, this,
            [this, hash](const QString &name, const std::optional<QString> &picked,
                         const std::optional<QString> &message) {
                // A commit chosen in the window's own list wins over the row the menu was opened on.
                if (m_graph)
                    startDetached(m_graph->actions()->createTag(name, picked.value_or(hash), message, m_context.toasts));
            });
}

void WorkspaceContainerView::slideSearchBar(bool in)
{
    if (m_searchSlide)
        m_searchSlide->stop();
    if (reducesMotion() || !isVisible()) {
        m_searchBar->setMaximumHeight(QWIDGETSIZE_MAX);
        m_searchBar->setVisible(in);
        return;
    }
    const int full = m_searchBar->sizeHint().height();
    const int from = m_searchBar->isVisible() ? m_searchBar->height() : 0;
    m_searchBar->setMaximumHeight(from);
    m_searchBar->show();
    auto *slide = new QPropertyAnimation(m_searchBar, "maximumHeight", this);
    slide->setDuration(searchSlideMilliseconds);
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    slide->setStartValue(from);
    slide->setEndValue(in ? full : 0);
    const QPointer<RepoGraphPaneViewModel> graph = m_graph;
    connect(slide, &QPropertyAnimation::finished, this, [this, graph] {
        m_searchBar->setMaximumHeight(QWIDGETSIZE_MAX);
        m_searchBar->setVisible(graph && graph->search()->isSearchVisible());
    });
    m_searchSlide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void WorkspaceContainerView::fadeDiffPane(bool in)
{
    if (m_diffFade)
        m_diffFade->stop();
    m_diffPane->setGraphicsEffect(nullptr);
    if (in)
        m_diffPane->raise();
    if (reducesMotion() || !isVisible()) {
        m_diffPane->setVisible(in);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(m_diffPane);
    effect->setOpacity(in ? 0.0 : 1.0);
    m_diffPane->setGraphicsEffect(effect);
    m_diffPane->show();
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(diffFadeMilliseconds);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(in ? 0.0 : 1.0);
    fade->setEndValue(in ? 1.0 : 0.0);
    const QPointer<WorkspaceViewModel> workspace = m_workspace;
    connect(fade, &QPropertyAnimation::finished, this, [this, workspace] {
        m_diffPane->setGraphicsEffect(nullptr);
        m_diffPane->setVisible(workspace && workspace->isDiffPaneVisible());
    });
    m_diffFade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
