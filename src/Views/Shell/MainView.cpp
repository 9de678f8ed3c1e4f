/*
 * Assembles the main window from a toolbar, a sidebar and a detail area, and swaps their contents
 * as the application model changes. A change of mode rebuilds the three areas, while a change of
 * active tab in working mode replaces just the sidebar and the workspace container, leaving the
 * toolbar and tab bar in place. Most contents come from the factories in m_parts and sit in
 * guarded slots that replace() empties before refilling. The title and the upstream counts are
 * derived again from the active tab on both paths.
 */
#include "Views/Shell/MainView.h"

#include "Models/LastPathComponent.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/Credentials/CredentialPromptPresenter.h"
#include "Views/Credentials/CredentialPromptView.h"
#include "Views/DesignSystem/AppearanceToggleButton.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/ToastOverlay.h"
#include "Views/Shell/WorkspaceTabBar.h"
#include "Views/Sidebar/WorkspaceSidebar.h"
#include "Views/Welcome/FolderDrop.h"
#include "Views/Welcome/WelcomePreviewView.h"
#include "Views/Workspace/GitToolbar.h"
#include "Views/Workspace/GitToolbarButton.h"

#include <QtGui/QDropEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>

using namespace Qt::StringLiterals;

namespace {

// The repository sidebar's ideal width, at which its texts show whole in the default font.
constexpr int initialSidebarWidth = WorkspaceSidebar::idealSidebarWidth;

// Installs the layout on the widget, which must not have one yet. rebuildWorkspaceContainer relies
// on the QVBoxLayout type made here.
QVBoxLayout *column(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// The splitter, its two columns and their layouts have to exist before the closing modeChanged()
// call, which puts the first contents into them.
MainView::MainView(Context context, MainViewParts parts, QWidget *parent)
    : QMainWindow(parent), m_context(std::move(context)), m_parts(parts.completed())
{
    setObjectName(u"main-window"_s);
    setMinimumSize(minimumWidth, minimumHeight);
    // Drops are enabled for the window's whole life; the drag handlers below turn them away
    // outside welcome mode.
    setAcceptDrops(true);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(u"main.toolbar"_s);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    // Together with the disabled toggle action and createPopupMenu, this closes the ways to hide
    // the toolbar: a right click on it neither opens a menu nor passes on to the window.
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolBar->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    auto *central = new QWidget(this);
    central->setObjectName(u"main.content"_s);
    auto *centralLayout = column(central);
    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(u"main.split"_s);
    m_splitter->setChildrenCollapsible(false);
    m_sidebarColumn = new QWidget(m_splitter);
    m_sidebarColumn->setObjectName(u"main.sidebar"_s);
    m_sidebarLayout = column(m_sidebarColumn);
    m_detailColumn = new QWidget(m_splitter);
    m_detailColumn->setObjectName(u"main.detail"_s);
    m_detailLayout = column(m_detailColumn);
    m_splitter->addWidget(m_sidebarColumn);
    m_splitter->addWidget(m_detailColumn);
    // Extra width goes to the detail column, so the sidebar keeps its width when the window grows.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({initialSidebarWidth, minimumWidth});
    centralLayout->addWidget(m_splitter);
    setCentralWidget(central);

    // Over the whole content, the toolbar excluded, as the toasts hang from the content's top.
    m_overlay = new ToastOverlay(&m_context.model.toastManager(), central);
    m_overlay->setObjectName(u"main.toasts"_s);
    if (m_context.credentials)
        new CredentialPromptPresenter(this, m_context.credentials, m_context.credentialHost);

    AppViewModel *model = &m_context.model;
    connect(model, &AppViewModel::modeChanged, this, &MainView::modeChanged);
    connect(model, &AppViewModel::activeTabIDChanged, this, &MainView::activeTabChanged);
    connect(model, &AppViewModel::openTabsChanged, this, &MainView::updateTitle);
    // Selecting a first repository builds a preview, selecting a second one reuses it through
    // setRepoPath, and clearing the selection falls through to rebuildDetail, which brings the
    // plain welcome view back. In working mode the detail area does not depend on this selection.
    connect(model, &AppViewModel::selectedRecentRepoPathChanged, this, [this](const std::optional<QString> &path) {
        if (m_context.model.mode() != AppMode::welcome)
            return;
        // Another repository keeps the preview: it reloads and keeps its README until the new one is read.
        if (auto *preview = qobject_cast<WelcomePreviewView *>(m_detailContent.data()); preview && path) {
            preview->setRepoPath(*path);
            return;
        }
        rebuildDetail();
    });
    modeChanged();
}

MainView::~MainView() = default;

QMenu *MainView::createPopupMenu()
{
    // The toolbar cannot be hidden, so the window offers no menu to hide it.
    return nullptr;
}

// Qt sends move events only after the enter event was accepted, so the enter event is answered by
// the same rule.
void MainView::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void MainView::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_context.model.mode() == AppMode::welcome)
        FolderDrop::acceptFolder(event);
    else
        event->ignore();
}

// The mode is checked again at the drop itself. A drop from which takeFolder yields no folder
// opens nothing.
void MainView::dropEvent(QDropEvent *event)
{
    if (m_context.model.mode() != AppMode::welcome) {
        event->ignore();
        return;
    }
    if (const std::optional<QString> folder = FolderDrop::takeFolder(event))
        m_context.model.openRepository(*folder);
}

// Serves both as the slot for a new mode and as the constructor's first fill.
void MainView::modeChanged()
{
    rebuildToolbar();
    rebuildSidebar();
    rebuildDetail();
    updateUpstream();
    updateTitle();
}

void MainView::activeTabChanged()
{
    // The counts follow the branch list of whichever tab is active.
    disconnect(m_branchesConnection);
    // With no active tab the connection stays cut until the next change of tab.
    if (WorkspaceTabState *tab = m_context.model.activeTab())
        m_branchesConnection = connect(tab, &WorkspaceTabState::localBranchesChanged, this, &MainView::updateUpstream);
    // In welcome mode neither the sidebar nor the detail area depends on the active tab, so both
    // are left alone.
    if (m_context.model.mode() == AppMode::working) {
        rebuildSidebar();
        rebuildWorkspaceContainer();
    }
    updateUpstream();
    updateTitle();
}

// Deletes the old widget and puts the new one in its slot; a null widget just leaves the slot
// empty. The slots are QPointers, so one whose widget has already gone with its parent reads null
// and is not deleted twice: replacing the detail content, for instance, also clears the workspace
// container inside it.
void MainView::replace(QPointer<QWidget> &slot, QWidget *widget, QVBoxLayout *layout)
{
    delete slot.data();
    slot = widget;
    if (widget)
        layout->addWidget(widget);
}

void MainView::rebuildToolbar()
{
    // A new toolbar on every change of mode: the Git toolbar's state starts afresh each time.
    if (m_toolbarAction) {
        // The action is the toolbar's entry for the content widget, so it is taken out before the
        // widget is deleted.
        m_toolBar->removeAction(m_toolbarAction);
        m_toolbarAction = nullptr;
    }
    delete m_toolbarContent.data();

    auto *content = new QWidget(m_toolBar);
    content->setObjectName(u"main.toolbar.content"_s);
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setHorizontalSpacing(8);
    // Equal stretch on the outer columns keeps the centre in the middle: with 600 pixels to share
    // and 200 used by the centre, both sides get 200, as long as their contents fit.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    // Makes an empty box in the given grid column and returns its row layout for the caller to
    // fill.
    const auto area = [&](const QString &name, int column, Qt::Alignment alignment) {
        auto *box = new QWidget(content);
        box->setObjectName(name);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        grid->addWidget(box, 0, column, alignment | Qt::AlignVCenter);
        return row;
    };
    QHBoxLayout *leading = area(u"main.toolbar.leading"_s, 0, Qt::AlignLeft);
    QHBoxLayout *centre = area(u"main.toolbar.centre"_s, 1, Qt::AlignHCenter);
    QHBoxLayout *trailing = area(u"main.toolbar.trailing"_s, 2, Qt::AlignRight);

    if (m_context.model.mode() == AppMode::working) {
        leading->addWidget(m_parts.toolbarStatus(*this, content));
        m_gitToolbar = new GitToolbar(m_context.model, m_context.flows, content);
        centre->addWidget(m_gitToolbar);
        // The button's task may run when the window is already gone, so it holds a guarded pointer
        // instead of a bare this. Without an openSettings callback the click does nothing.
        const QPointer<MainView> self(this);
        auto *settings = new GitToolbarButton(u"gearshape"_s, localized(u"Settings"_s), 0, false,
                                              [self]() -> QCoro::Task<> {
                                                  if (self && self->m_context.openSettings)
                                                      self->m_context.openSettings();
                                                  // Nothing is awaited here, but the co_return is what
                                                  // makes the lambda a coroutine, as its QCoro::Task
                                                  // return type needs.
                                                  co_return;
                                              },
                                              content);
        settings->setObjectName(u"main.settings"_s);
        trailing->addWidget(settings);
    } else {
        // The former Git toolbar was a child of the content deleted above, so the pointer must not
        // keep its address.
        m_gitToolbar = nullptr;
        auto *title = new QLabel(localized(u"Tovik"_s), content);
        title->setObjectName(u"main.title"_s);
        title->setFont(ThemePainting::designFont(13, u"medium"_s));
        title->setForegroundRole(QPalette::WindowText);
        title->setAccessibleName(title->text());
        centre->addWidget(title);
        auto *toggle = new AppearanceToggleButton(m_context.preferences, m_context.appearance, content);
        toggle->setObjectName(u"main.appearance-toggle"_s);
        trailing->addWidget(toggle);
    }
    m_toolbarContent = content;
    // The content has to take the toolbar's full width, or the stretched columns would have no
    // spare space to share.
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbarAction = m_toolBar->addWidget(content);
}

// In working mode without an active tab there is no content, and replace() then just empties the
// sidebar.
void MainView::rebuildSidebar()
{
    QWidget *content = nullptr;
    if (m_context.model.mode() == AppMode::welcome) {
        content = m_parts.welcomeSidebar(m_context.model, m_sidebarColumn);
    } else if (WorkspaceTabState *tab = m_context.model.activeTab()) {
        content = m_parts.workspaceSidebar(*tab, m_sidebarColumn);
    }
    replace(m_sidebarContent, content, m_sidebarLayout);
}

void MainView::rebuildDetail()
{
    QWidget *content = nullptr;
    if (m_context.model.mode() == AppMode::welcome) {
        if (const auto &path = m_context.model.selectedRecentRepoPath())
            content = m_parts.welcomePreview(m_context.model, *path, m_detailColumn);
        else
            content = m_parts.welcomeDetail(m_context.model, m_detailColumn);
        replace(m_detailContent, content, m_detailLayout);
        return;
    }
    auto *working = new QWidget(m_detailColumn);
    working->setObjectName(u"main.workspace"_s);
    column(working);
    m_tabBar = new WorkspaceTabBar(&m_context.model, tabBarHeight, m_context.desktop, working);
    m_tabBar->setObjectName(u"main.tab-bar"_s);
    working->layout()->addWidget(m_tabBar);
    // The new content must be in its slot before the container is rebuilt, since
    // rebuildWorkspaceContainer takes both the parent and the layout from m_detailContent.
    replace(m_detailContent, working, m_detailLayout);
    rebuildWorkspaceContainer();
}

void MainView::rebuildWorkspaceContainer()
{
    if (!m_detailContent || !m_tabBar)
        return;
    // The cast holds because rebuildDetail gave the working content its layout through column(),
    // and the callers get here in working mode only.
    auto *layout = static_cast<QVBoxLayout *>(m_detailContent->layout());
    QWidget *container = nullptr;
    if (WorkspaceTabState *tab = m_context.model.activeTab())
        container = m_parts.workspaceContainer(*tab, m_detailContent);
    replace(m_workspaceContainer, container, layout);
    // Without a tab the bar stays at the top and nothing fills the rest.
    layout->setAlignment(m_tabBar, container ? Qt::Alignment() : Qt::AlignTop);
}

// Emits upstreamChanged only when the pair differs from the last one sent, so switching between
// two tabs that are both 2 ahead and 0 behind stays silent.
void MainView::updateUpstream()
{
    WorkspaceTabState *tab = m_context.model.activeTab();
    const UpstreamBadges counts = RepoCommandFlows::badges(tab ? tab->localBranches() : QList<BranchEntry>());
    // The signal carries int, so the counts are limited as 64-bit values before the cast: -1
    // becomes 0, and anything above INT_MAX becomes INT_MAX instead of wrapping.
    const int ahead = int(qBound<qint64>(qint64(0), counts.ahead, qint64(INT_MAX)));
    const int behind = int(qBound<qint64>(qint64(0), counts.behind, qint64(INT_MAX)));
    if (ahead == m_upstreamAhead && behind == m_upstreamBehind)
        return;
    // Stored before the signal goes out, so a slot that leads back here finds equal values and the
    // call ends.
    m_upstreamAhead = ahead;
    m_upstreamBehind = behind;
    Q_EMIT upstreamChanged(ahead, behind);
}

// The active tab decides, not the mode: its repository's name comes before the application's,
// which stands alone without a tab.
void MainView::updateTitle()
{
    // The window manager's task bar and window list show this title.
    const QString app = u"Tovik"_s;
    if (WorkspaceTabState *tab = m_context.model.activeTab())
        setWindowTitle(lastPathComponent(tab->repo().path) + u" — "_s + app);
    else
        setWindowTitle(app);
}
