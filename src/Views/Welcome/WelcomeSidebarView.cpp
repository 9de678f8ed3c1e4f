/*
 * Builds a column of action rows above a list of recent repositories and turns clicks into calls
 * on the app model or on the sheet callbacks. The selection is kept in step both ways: a new
 * selected path in the app model reaches the list through showSelection, and a choice in the list
 * goes back through selectionChangedInList, with m_showingSelection keeping the two from feeding
 * each other. The app model is held by a guarded pointer that is tested before use, since it may
 * be destroyed before the view.
 */
#include "Views/Welcome/WelcomeSidebarView.h"

#include "Services/KeybindingStore.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/RecentRepositoriesModel.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Welcome/OpenPathSheet.h"
#include "Views/Welcome/RecentRepoRowDelegate.h"
#include "Views/Welcome/WelcomeActionRow.h"
#include "Views/Welcome/WelcomeKeyHint.h"
#include "Views/Welcome/WelcomeSectionHeader.h"

#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

WelcomeSidebarView::WelcomeSidebarView(AppViewModel &app, WelcomeSheets sheets, QWidget *parent)
    : QWidget(parent), m_app(&app), m_sheets(std::move(sheets))
{
    setObjectName(u"WelcomeSidebarView"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_actionHeader = new WelcomeSectionHeader(localized(u"Action"_s), 10, this);
    m_actionHeader->setObjectName(u"welcome.header.action"_s);
    column->addWidget(m_actionHeader);

    // Only opening has a shortcut of its own (Open Repository…); the other rows show no key.
    WelcomeActionRow *open = addAction(u"arrow.right"_s, localized(u"Open..."_s), QString(), u"welcome-action-open"_s);
    m_openRow = open;
    WelcomeActionRow *openPath =
        addAction(u"arrow.right"_s, localized(u"Open Path..."_s), QString(), u"open-path-button"_s);
    WelcomeActionRow *clone = addAction(u"plus"_s, localized(u"Clone..."_s), QString(), u"clone-button"_s);
    WelcomeActionRow *init = addAction(u"doc"_s, localized(u"Init..."_s), QString(), u"init-button"_s);

    m_recentHeader = new WelcomeSectionHeader(localized(u"Recent"_s), 16, this);
    m_recentHeader->setObjectName(u"welcome.header.recent"_s);
    column->addWidget(m_recentHeader);

    m_model = new RecentRepositoriesModel(&app, this);
    m_list = new QListView(this);
    m_list->setObjectName(u"welcome.recent-list"_s);
    // The model must be set before selectionModel() is used below: setModel installs a new
    // selection model, and a connection made to an earlier one would no longer hear the list.
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RecentRepoRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the list measure one row and reuse its size, so the delegate has to give every row the
    // same height.
    m_list->setUniformItemSizes(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The sidebar's own colour shows through.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setStyleSheet(u"QListView { background: transparent; }"_s);
    // The stretch of 1 gives the list all the height that the headers and action rows leave over.
    column->addWidget(m_list, 1);

    connect(open, &QAbstractButton::clicked, this, [this] {
        logAction(u"open"_s);
        if (m_app)
            m_app->showOpenPanel();
    });
    connect(openPath, &QAbstractButton::clicked, this, [this] {
        // A typed path is reported under the same action name as the open panel.
        logAction(u"open"_s);
        presentPathSheet();
    });
    connect(clone, &QAbstractButton::clicked, this, [this] {
        logAction(u"clone"_s);
        if (m_sheets.presentClone)
            m_sheets.presentClone(this);
    });
    connect(init, &QAbstractButton::clicked, this, [this] {
        logAction(u"init"_s);
        if (m_sheets.presentInit)
            m_sheets.presentInit(this);
    });

    // Qt reports the second press of a double click as a double click and a third as a plain
    // press, so a triple click opens once.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const QString path = m_model->pathAt(index.row());
        if (m_app && !path.isEmpty())
            m_app->openRepository(path);
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        // For a scroll area this position is in viewport coordinates, so it fits indexAt as it is
        // and is mapped to the screen through the viewport. A click below the last row gives an
        // invalid index and no menu.
        const QModelIndex index = m_list->indexAt(position);
        if (!index.isValid())
            return;
        QMenu *menu = makeRecentMenu(m_model->pathAt(index.row()), this);
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(position));
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WelcomeSidebarView::selectionChangedInList);
    // A model reset clears the list's selection without emitting selectionChanged, so the app
    // model still holds the selected path and showSelection can find its row again, even if it
    // moved.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        showRecentCount();
        showSelection();
    });
    connect(&app, &AppViewModel::selectedRecentRepoPathChanged, this, &WelcomeSidebarView::showSelection);

    showRecentCount();
    showSelection();
    showKeyHints();
    new ThemeObserver(this, [this] { update(); });
    ThemePainting::fillBackground(this, &ThemeTokens::panel);
}

void WelcomeSidebarView::setKeyBindings(KeybindingStore *bindings)
{
    // Drops the old store's connections to this view, so it no longer updates the hints, and
    // setting the same store twice does not connect it twice. A null store is accepted and still
    // refreshes the hints.
    if (m_bindings)
        disconnect(m_bindings, nullptr, this, nullptr);
    m_bindings = bindings;
    if (bindings)
        connect(bindings, &KeybindingStore::bindingsChanged, this, &WelcomeSidebarView::showKeyHints);
    showKeyHints();
}

void WelcomeSidebarView::showKeyHints()
{
    m_openRow->setHint(welcomeOpenKeyHint(m_bindings));
}

WelcomeActionRow *WelcomeSidebarView::addAction(const QString &symbol, const QString &title, const QString &hint,
                                                const QString &objectName)
{
    auto *row = new WelcomeActionRow(symbol, title, hint, this);
    row->setObjectName(objectName);
    // The cast relies on the constructor having installed a QVBoxLayout first. Rows are appended,
    // so the order of the calls is the order on screen.
    static_cast<QVBoxLayout *>(layout())->addWidget(row);
    return row;
}

QMenu *WelcomeSidebarView::makeRecentMenu(const QString &path, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(u"welcome.recent-menu"_s);
    // The actions capture a guarded pointer and a copy of the path rather than this view, because
    // the caller chooses the menu's parent and the menu may outlive the view.
    QPointer<AppViewModel> app = m_app;
    // The items log nothing: the model's operations do.
    menu->addAction(localized(u"Open"_s), menu, [app, path] {
        if (app)
            app->openRepository(path);
    });
    menu->addAction(localized(u"Remove from Recent"_s), menu, [app, path] {
        if (app)
            app->removeRecent(path);
    });
    menu->addSeparator();
    menu->addAction(localized(u"Fetch and Open"_s), menu, [app, path] {
        if (app)
            app->openRepositoryWithFetch(path);
    });
    menu->addAction(localized(u"Pull and Open"_s), menu, [app, path] {
        if (app)
            app->openRepositoryWithPull(path);
    });
    return menu;
}

void WelcomeSidebarView::logAction(const QString &action)
{
    Log::ui().info("op=welcome.action action=%{public}s", action);
    sendUsageSignal(u"welcome.action"_s, {{u"action"_s, action}});
}

void WelcomeSidebarView::presentPathSheet()
{
    // Allows one path sheet at a time. The sheet deletes itself on closing, which resets the
    // guarded pointer, so the next click creates a new one.
    if (m_pathSheet)
        return;
    auto *sheet = new OpenPathSheet(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_pathSheet = sheet;
    QPointer<AppViewModel> app = m_app;
    connect(sheet, &OpenPathSheet::pathSubmitted, this, [app](const QString &path) {
        if (app)
            app->openRepository(path);
    });
    sheet->open();
}

void WelcomeSidebarView::showRecentCount() { m_recentHeader->setCount(m_model->rowCount()); }

void WelcomeSidebarView::showSelection()
{
    if (!m_app)
        return;
    const std::optional<QString> &path = m_app->selectedRecentRepoPath();
    // Without a selected path the row is -1, and a negative row leaves the list with nothing
    // selected.
    const int row = path ? m_model->rowOfPath(*path) : -1;
    QItemSelectionModel *selection = m_list->selectionModel();
    const QModelIndex current = row >= 0 ? m_model->index(row) : QModelIndex();
    // Stops when the list already shows the right row, as after a click, where the list changed
    // first and the app model followed.
    if (selection->selectedIndexes() == (current.isValid() ? QModelIndexList{current} : QModelIndexList{}))
        return;
    // The selection calls below emit selectionChanged before they return. Without the flag,
    // selectionChangedInList would log them as a user's choice, and clearing the list for a path
    // that has no row would also erase that path from the app model.
    m_showingSelection = true;
    if (current.isValid())
        selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    else
        selection->clearSelection();
    m_showingSelection = false;
}

void WelcomeSidebarView::selectionChangedInList()
{
    if (m_showingSelection || !m_app)
        return;
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        m_app->setSelectedRecentRepoPath(std::nullopt);
        return;
    }
    const QString path = m_model->pathAt(selected.front().row());
    // The position counts from 1 in the app model's own order, not by list row: a path at index 2
    // reports 3, and one that is not found reports 0. The log and the usage signal get this
    // number, not the path.
    qsizetype position = 0;
    const QList<RepoEntry> &recents = m_app->recentRepositories();
    for (qsizetype i = 0; i < recents.size(); ++i) {
        if (recents.at(i).path == path) {
            position = i + 1;
            break;
        }
    }
    Log::ui().info("op=welcome.recent.selected count=%ld", position);
    sendUsageSignal(u"welcome.recent.selected"_s, {{u"count"_s, QString::number(position)}});
    m_app->setSelectedRecentRepoPath(path);
}

void WelcomeSidebarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimised window is
    // restored, and are not logged as a new showing.
    if (!event->spontaneous())
        Log::ui().info("op=welcome.shown");
}
