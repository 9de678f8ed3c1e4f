/*
 * Pairs a sidebar with a detail pane in a splitter and follows the application model for both its
 * content and its end. A change of the selected path picks the detail view, while a switch to
 * working mode or a grown tab count closes the window. A dropped folder is handed to the model,
 * whose signals may then close the window.
 */
#include "Views/Welcome/OpenRepositoryWindow.h"

#include "Services/KeybindingStore.h"
#include "Support/Log.h"
#include "ViewModels/AppViewModel.h"
#include "Views/Welcome/FolderDrop.h"
#include "Views/Welcome/WelcomeDetailView.h"
#include "Views/Welcome/WelcomePreviewView.h"
#include "Views/Welcome/WelcomeSidebarView.h"

#include <QtGui/QDropEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtGui/QShowEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QSplitter>

using namespace Qt::StringLiterals;

OpenRepositoryWindow::OpenRepositoryWindow(AppViewModel &app, WelcomeSheets sheets, KeybindingStore *bindings,
                                           QWidget *parent)
    : QWidget(parent), m_app(&app), m_sheets(std::move(sheets)), m_bindings(bindings)
{
    setObjectName(u"OpenRepositoryWindow"_s);
    setMinimumSize(minimumWidth, minimumHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(u"open-repository.splitter"_s);
    m_splitter->setChildrenCollapsible(false);
    m_sidebar = new WelcomeSidebarView(app, m_sheets, m_splitter);
    m_sidebar->setKeyBindings(bindings);
    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(sidebarMaximumWidth);
    m_splitter->addWidget(m_sidebar);
    m_splitter->setStretchFactor(0, 0);
    layout->addWidget(m_splitter);
    showDetail();
    // The factor applies to a widget already in the splitter, so it is set after showDetail() has
    // added the first detail. Extra width goes to the detail, as the sidebar has factor 0.
    m_splitter->setStretchFactor(1, 1);

    connect(&app, &AppViewModel::selectedRecentRepoPathChanged, this, &OpenRepositoryWindow::showDetail);
    // Only later changes count: the tabs already open when the window came do not close it.
    connect(&app, &AppViewModel::modeChanged, this, &OpenRepositoryWindow::modeChanged);
    m_tabCount = app.openTabs().size();
    connect(&app, &AppViewModel::openTabsChanged, this, &OpenRepositoryWindow::tabsChanged);

    setAcceptDrops(true);

    // Escape closes the window, as it does a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { window()->close(); });
}

void OpenRepositoryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // is not a new opening.
    if (event->spontaneous())
        return;
    Log::repo().info("op=repo.openPanel.shown");
    // The sidebar starts at its usual width once the window has its size; the user's later
    // dragging is kept while the window lives.
    if (!m_sized) {
        m_sized = true;
        // The layout runs now so that the splitter has the window's width before it is divided: at
        // 800 px it is asked for 240 and 560.
        layout()->activate();
        m_splitter->setSizes({sidebarWidth, qMax(0, width() - sidebarWidth)});
    }
}

void OpenRepositoryWindow::dragEnterEvent(QDragEnterEvent *event)
{
    FolderDrop::acceptFolder(event);
}

// Move events get the same test as the enter event, so the answer does not change while the folder
// crosses the window.
void OpenRepositoryWindow::dragMoveEvent(QDragMoveEvent *event)
{
    FolderDrop::acceptFolder(event);
}

void OpenRepositoryWindow::dropEvent(QDropEvent *event)
{
    if (const std::optional<QString> folder = FolderDrop::takeFolder(event); folder && m_app)
        m_app->openRepository(*folder);
}

// Runs at construction and again when the selection changes. Going from one path to another reuses
// the preview; otherwise a new view is built, the preview for a path and the welcome view for
// none.
void OpenRepositoryWindow::showDetail()
{
    if (!m_app)
        return;
    const std::optional<QString> &path = m_app->selectedRecentRepoPath();
    // Another repository keeps the preview: it reloads and keeps its README until the new one is read.
    if (auto *preview = qobject_cast<WelcomePreviewView *>(m_detail.data()); preview && path) {
        preview->setRepoPath(*path);
        return;
    }
    QWidget *detail = nullptr;
    if (path) {
        detail = new WelcomePreviewView(*m_app, *path, m_splitter);
    } else {
        auto *welcome = new WelcomeDetailView(*m_app, m_sheets, m_splitter);
        welcome->setKeyBindings(m_bindings);
        detail = welcome;
    }
    if (m_detail) {
        m_splitter->replaceWidget(1, detail);
        delete m_detail.data();
    } else {
        m_splitter->addWidget(detail);
    }
    m_detail = detail;
}

void OpenRepositoryWindow::modeChanged()
{
    if (!m_app || m_app->mode() != AppMode::working)
        return;
    repositoryOpened();
}

void OpenRepositoryWindow::tabsChanged()
{
    if (!m_app)
        return;
    const qsizetype count = m_app->openTabs().size();
    const bool added = count > m_tabCount;
    // The count is stored when it falls too: going from 3 tabs to 2 closes nothing, and going back
    // to 3 then counts as an opening.
    m_tabCount = count;
    // A repository opened while others were open adds a tab without changing the mode.
    if (added)
        repositoryOpened();
}

void OpenRepositoryWindow::repositoryOpened()
{
    // Opening a repository can both change the mode and add a tab. The flag lets the first of the
    // two signals close the window and drops the second.
    if (m_closing)
        return;
    m_closing = true;
    Log::repo().info("op=repo.opened");
    window()->close();
}
