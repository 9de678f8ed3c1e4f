/*
 * Shows the files changed by the selected commit and keeps that view in step with the graph model.
 * A newly selected hash queues one load, and the model's signals for the selection, the files and
 * the loading state lead back to rebuild(). That method derives one listing from the model's files
 * plus the filter, order and display mode, then fills the header and the rows from it. The setters
 * for those three store the new value first and then run the same rebuild, so no other path edits
 * the rows. Folders the user opens are remembered by id, because refilling the tree loses its
 * expanded state.
 */
#include "Views/History/RepoHistoryFileChangesSection.h"

#include "Models/Theme.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/StageListModel.h"
#include "Views/Common/Divider.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TLoadingState.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/History/HistoryFileRowDelegate.h"
#include "Views/Common/WindowThemeColors.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>

using namespace Qt::StringLiterals;
using ThemePainting::setTextColor;

namespace {

constexpr int controlSize = 24;
constexpr int controlSymbolSize = 12;

// The values 0 to 2 index the two arrays below, the three member arrays of badge widgets, the
// counts in updateHeader() and the colours in applyTheme(). The loops run from added to deleted,
// so a new kind needs an entry at the same place in each of them.
enum Badge { added, modified, deleted };
constexpr const char16_t *badgeNames[] = {u"added", u"modified", u"deleted"};
constexpr const char16_t *badgeLetters[] = {u"A", u"M", u"D"};

// The buttons take no focus, so clicking one while the user types in the filter leaves the
// keyboard focus where it was.
QToolButton *controlButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(controlSize, controlSize);
    button->setIconSize(QSize(controlSymbolSize, controlSymbolSize));
    return button;
}

// Gives rebuild() an empty list that outlives the call, so it can hold a reference in both cases
// and need not copy the model's list.
const QList<FileChange> &noFiles()
{
    static const QList<FileChange> none;
    return none;
}

} // namespace

// Builds the whole widget tree before anything reads it: applyTheme(), updateControls() and
// followSelection() at the end touch nearly all the members, so they have to stay behind the last
// widget's creation. The outer stack switches between a blank page and the content; the inner one
// switches between loading, empty and list.
RepoHistoryFileChangesSection::RepoHistoryFileChangesSection(RepoGraphPaneViewModel *graph,
                                                             WorkspaceViewModel *workspace, QWidget *parent)
    : QWidget(parent), m_graph(graph), m_workspace(workspace)
{
    setObjectName(u"history.files"_s);
    // Taken directly into the member, since the controls and rows that setDisplayMode() would
    // refresh do not exist yet.
    if (workspace)
        m_displayMode = workspace->historyFilesDisplayMode();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);
    m_blank = new QWidget(m_pages);
    m_blank->setObjectName(u"history.files.no-commit"_s);
    m_pages->addWidget(m_blank);
    m_content = new QWidget(m_pages);
    m_pages->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(m_content);
    header->setObjectName(u"history.files.header"_s);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 6, 8, 6);
    headerRow->setSpacing(12);
    for (int badge = added; badge <= deleted; ++badge) {
        const QString name = u"history.files."_s + QString::fromUtf16(badgeNames[badge]);
        m_badges[badge] = new QWidget(header);
        m_badges[badge]->setObjectName(name);
        auto *pair = new QHBoxLayout(m_badges[badge]);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(3);
        m_badgeLetters[badge] = new QLabel(QString::fromUtf16(badgeLetters[badge]), m_badges[badge]);
        m_badgeLetters[badge]->setObjectName(name + u".letter"_s);
        m_badgeCounts[badge] = new QLabel(m_badges[badge]);
        m_badgeCounts[badge]->setObjectName(name + u".count"_s);
        pair->addWidget(m_badgeLetters[badge]);
        pair->addWidget(m_badgeCounts[badge]);
        headerRow->addWidget(m_badges[badge]);
    }
    headerRow->addStretch(1);
    m_total = new QLabel(header);
    m_total->setObjectName(u"history.files.total"_s);
    headerRow->addWidget(m_total);
    column->addWidget(header);
    column->addWidget(new Divider(m_content));

    auto *controls = new QWidget(m_content);
    controls->setObjectName(u"history.files.controls"_s);
    auto *controlRow = new QHBoxLayout(controls);
    controlRow->setContentsMargins(8, 4, 8, 4);
    controlRow->setSpacing(6);
    m_filter = new TovikTextField(controls);
    m_filter->setObjectName(u"history.files.filter"_s);
    m_filter->setPlaceholderText(localized(u"Filter files…"_s));
    m_filter->setVisible(false);
    controlRow->addWidget(m_filter, 1);
    // While the filter is hidden this spacer takes the free width and keeps the buttons at the
    // right edge; once the filter shows, its stretch of 1 wins over the spacer's 0.
    controlRow->addStretch(0);
    m_search = controlButton(u"history.files.search"_s, controls);
    m_order = controlButton(u"history.files.order"_s, controls);
    m_mode = controlButton(u"history.files.mode"_s, controls);
    controlRow->addWidget(m_search);
    controlRow->addWidget(m_order);
    controlRow->addWidget(m_mode);
    column->addWidget(controls);
    column->addWidget(new Divider(m_content));

    m_files = new QStackedWidget(m_content);
    m_loading = new TLoadingState(localized(u"Loading file changes..."_s), m_files);
    m_loading->setObjectName(u"history.files.loading"_s);
    m_files->addWidget(m_loading);
    m_empty = new QWidget(m_files);
    m_empty->setObjectName(u"history.files.empty"_s);
    m_files->addWidget(m_empty);
    m_rows = new StageListModel(this);
    m_list = new QTreeView(m_files);
    m_list->setObjectName(u"history.files.list"_s);
    m_list->setModel(m_rows);
    m_list->header()->hide();
    // A click opens the file's diff; the list keeps no selection and lights no row.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and use that height for all of them, so the delegate must give
    // every row the same height; rebuild() picks one or two lines for the whole list.
    m_list->setUniformRowHeights(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_delegate = new HistoryFileRowDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    m_files->addWidget(m_list);
    column->addWidget(m_files, 1);

    connect(m_search, &QToolButton::clicked, this, [this] { setSearchActive(!m_isSearchActive); });
    connect(m_order, &QToolButton::clicked, this, [this] {
        setSortOrder(m_sortOrder == FileChangesSortOrder::ascend ? FileChangesSortOrder::descend
                                                                 : FileChangesSortOrder::ascend);
    });
    connect(m_mode, &QToolButton::clicked, this, [this] {
        setDisplayMode(m_displayMode == ChangesDisplayMode::list ? ChangesDisplayMode::tree : ChangesDisplayMode::list);
    });
    // textEdited reports only what the user types, not setText() or clear(), so setSearchText()
    // can write to the field without being called again.
    connect(m_filter, &QLineEdit::textEdited, this, &RepoHistoryFileChangesSection::setSearchText);
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (const FileChange *file = m_rows->fileAt(index))
            openDiff(*file);
    });
    // The two handlers record only what the user does; while rebuild() reopens folders the flag
    // keeps them quiet.
    connect(m_list, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (!m_restoringFolders)
            m_openFolders.insert(index.data(StageListModel::IdRole).toString());
    });
    connect(m_list, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (!m_restoringFolders)
            m_openFolders.remove(index.data(StageListModel::IdRole).toString());
    });

    if (workspace)
        connect(workspace, &WorkspaceViewModel::historyFilesDisplayModeChanged, this,
                &RepoHistoryFileChangesSection::setDisplayMode);
    if (graph) {
        connect(graph, &RepoGraphPaneViewModel::selectedCommitChanged, this,
                &RepoHistoryFileChangesSection::followSelection);
        connect(graph, &RepoGraphPaneViewModel::selectedNodeFileChangesChanged, this,
                &RepoHistoryFileChangesSection::rebuild);
        connect(graph, &RepoGraphPaneViewModel::isLoadingFileChangesChanged, this,
                &RepoHistoryFileChangesSection::rebuild);
    }
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    updateControls();
    followSelection();
}

RepoHistoryFileChangesSection::~RepoHistoryFileChangesSection()
{
    // A load still waiting for the selection to rest sends no request once the section is gone.
    m_loadStop.request_stop();
}

// Asks for a load only when the hash differs from the last one asked for; the same commit
// announced again just rebuilds. With hashes A, B and C selected in one go, three calls are
// queued, but those for A and B find their stop requested and only C is loaded.
void RepoHistoryFileChangesSection::followSelection()
{
    std::optional<QString> key;
    if (m_graph && m_graph->selectedCommit())
        key = m_graph->selectedCommit()->hash;
    // m_hasLoaded tells the first run apart from a later one without a commit: in both, key and
    // m_loadKey are empty and would compare equal.
    if (!m_hasLoaded || key != m_loadKey) {
        m_hasLoaded = true;
        m_loadKey = key;
        m_loadStop.request_stop();
        // A stop request cannot be taken back, so each load needs a new source; the queued call
        // before it still holds a token of the old one.
        m_loadStop = std::stop_source();
        // Started once the selection has settled: the model drops the old commit's files right
        // after it announces the new commit, which would wipe a cached list answered at once.
        // The model also drops answers for a commit no longer selected; the task runs on by itself.
        QMetaObject::invokeMethod(
            this,
            [this, stop = m_loadStop.get_token()] {
                // The graph pointer is checked here again because the model may have gone between
                // queueing and running. Qt drops the queued call itself if the section is
                // destroyed first.
                if (m_graph && !stop.stop_requested())
                    m_graph->loadFileChanges(stop);
            },
            Qt::QueuedConnection);
    }
    rebuild();
}

void RepoHistoryFileChangesSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The total carries its count, and the tooltips name the state; both are composed again.
    if (event->type() == QEvent::LanguageChange) {
        updateHeader();
        updateControls();
    }
}

// Closing the search also drops its text, so the next search starts empty and the full list
// returns.
void RepoHistoryFileChangesSection::setSearchActive(bool active)
{
    if (m_isSearchActive == active)
        return;
    m_isSearchActive = active;
    if (!active) {
        // Both are cleared by hand, as clear() on the field does not emit textEdited and would
        // leave m_searchText as it was.
        m_searchText.clear();
        m_filter->clear();
    }
    m_filter->setVisible(active);
    if (active)
        m_filter->setFocus();
    updateControls();
    rebuild();
}

// Text set while the search is closed is kept but does not filter; it takes effect when
// setSearchActive(true) rebuilds.
void RepoHistoryFileChangesSection::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    // Skipped when the text came from the field itself, since setText() would move the user's
    // cursor to the end.
    if (m_filter->text() != text)
        m_filter->setText(text);
    if (m_isSearchActive)
        rebuild();
}

void RepoHistoryFileChangesSection::setSortOrder(FileChangesSortOrder order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    updateControls();
    rebuild();
}

// Serves both the mode button and the workspace model's signal. If the model signals during the
// call below, the nested call applies the mode first and the outer one then finds it equal and
// returns.
void RepoHistoryFileChangesSection::setDisplayMode(ChangesDisplayMode mode)
{
    if (m_workspace)
        m_workspace->setHistoryFilesDisplayMode(mode);
    if (m_displayMode == mode)
        return;
    m_displayMode = mode;
    updateControls();
    rebuild();
}

// Hands the diff to the workspace together with the commit's hash and whether it is a merge: one
// parent gives false, two give true. Without a selected commit the hash is empty and the flag
// false.
void RepoHistoryFileChangesSection::openDiff(const FileChange &file)
{
    if (!m_workspace)
        return;
    // Held as a copy, so the commit's data stays valid here even if showing the diff changes the
    // selection.
    const std::optional<GraphCommit> commit = m_graph ? m_graph->selectedCommit() : std::nullopt;
    m_workspace->showDiff(file, commit ? std::optional(commit->hash) : std::nullopt,
                          commit && commit->parentHashes.size() > 1, false);
}

// Recomputes everything from the model's present state, so it can be called at any time and in any
// order with the signals. The first test leaves early for no commit, the second for loading or no
// files; only past both are rows filled.
void RepoHistoryFileChangesSection::rebuild()
{
    if (!m_graph || !m_graph->selectedCommit()) {
        // Emptied along with the rows, so listing() does not go on reporting the files of the
        // commit that was selected before.
        m_listing = {};
        m_rows->setFlat({}, {});
        m_pages->setCurrentWidget(m_blank);
        return;
    }
    m_pages->setCurrentWidget(m_content);
    const std::optional<QList<FileChange>> &files = m_graph->selectedNodeFileChanges();
    const QList<FileChange> &all = files ? *files : noFiles();
    const bool tree = m_displayMode == ChangesDisplayMode::tree;
    // The last argument is false for a tree, whose branch below does not use the display names.
    m_listing = HistoryFileListing::derive(all, m_isSearchActive, m_searchText, m_sortOrder, !tree);
    updateHeader();

    // Tests the unfiltered list: a filter that matches nothing still shows the list page, with no
    // rows. The header above is already up to date in either case.
    if (m_graph->isLoadingFileChanges() || all.isEmpty()) {
        m_rows->setFlat({}, {});
        m_files->setCurrentWidget(m_graph->isLoadingFileChanges() ? static_cast<QWidget *>(m_loading) : m_empty);
        return;
    }
    // One renamed or copied file among those left by the filter makes all rows two lines high,
    // because the view uses a single height.
    m_delegate->setTwoLineRows(std::any_of(m_listing.files.cbegin(), m_listing.files.cend(), [](const FileChange &f) {
        return f.originalPath && f.isRenameOrCopy();
    }));
    if (tree) {
        m_rows->setTree(FileTreeNode::buildTree(m_listing.files));
        m_list->setRootIsDecorated(true);
        // expand() emits the same signal as a click on the folder's arrow, so the flag has to be
        // set around the whole walk.
        m_restoringFolders = true;
        reopenFolders({});
        m_restoringFolders = false;
    } else {
        m_rows->setFlat(m_listing.files, m_listing.displayNames);
        m_list->setRootIsDecorated(false);
    }
    m_files->setCurrentWidget(m_list);
}

// Walks down only through folders that it opens. With "src" and "src/ui" remembered and "src" then
// closed by the user, "src/ui" stays in the set but is not reached until a rebuild finds "src"
// open again. Ids absent from this commit are left in the set for later ones.
void RepoHistoryFileChangesSection::reopenFolders(const QModelIndex &parent)
{
    if (m_openFolders.isEmpty())
        return;
    for (int row = 0; row < m_rows->rowCount(parent); ++row) {
        const QModelIndex child = m_rows->index(row, 0, parent);
        if (!child.data(StageListModel::IsFolderRole).toBool())
            continue;
        if (m_openFolders.contains(child.data(StageListModel::IdRole).toString())) {
            m_list->expand(child);
            reopenFolders(child);
        }
    }
}

// A badge with a count of 0 is hidden, so counts of 2, 0 and 1 show only the letters A and D. The
// numbers come from m_listing, which rebuild() must have derived before.
void RepoHistoryFileChangesSection::updateHeader()
{
    const int counts[] = {m_listing.addedCount, m_listing.modifiedCount, m_listing.deletedCount};
    for (int badge = added; badge <= deleted; ++badge) {
        m_badges[badge]->setVisible(counts[badge] >= 1);
        m_badgeCounts[badge]->setText(QString::number(counts[badge]));
    }
    m_total->setText(localizedFormat(u"%d file(s)"_s, {m_listing.totalCount}));
}

// The order and mode icons show the present state, while their tooltips name what a click will do:
// in tree mode the folder icon carries "List view". The icons are tinted from the palette, so this
// also has to run after a theme change.
void RepoHistoryFileChangesSection::updateControls()
{
    const QColor secondary = foregroundStyle(palette(), ForegroundLevel::secondary);
    m_search->setIcon(m_isSearchActive ? Symbols::icon(u"xmark.circle.fill"_s, palette().color(QPalette::Highlight))
                                       : Symbols::icon(u"magnifyingglass"_s, secondary));
    m_search->setToolTip(localized(u"Search"_s));
    const bool descending = m_sortOrder == FileChangesSortOrder::descend;
    m_order->setIcon(Symbols::icon(descending ? u"arrow.up.left.arrow.down.right"_s : u"arrow.down.left.arrow.up.right"_s,
                                   secondary));
    m_order->setToolTip(descending ? localized(u"Sort A→Z"_s) : localized(u"Sort Z→A"_s));
    const bool tree = m_displayMode == ChangesDisplayMode::tree;
    m_mode->setIcon(Symbols::icon(tree ? u"folder"_s : u"list.bullet"_s, secondary));
    m_mode->setToolTip(tree ? localized(u"List view"_s) : localized(u"Tree view"_s));
}

// Sets fonts and colours explicitly on each label, so a label added to the header needs its own
// lines here.
void RepoHistoryFileChangesSection::applyTheme()
{
    const QFont caption = ThemePainting::themeFont(this, &ThemeFonts::caption);
    QFont bold = caption;
    bold.setBold(true);
    const FileStatusColors &status = windowThemeColors(this).fileStatus;
    const QColor letterColors[] = {status.added.color(), status.modified.color(), status.deleted.color()};
    for (int badge = added; badge <= deleted; ++badge) {
        m_badgeLetters[badge]->setFont(bold);
        setTextColor(m_badgeLetters[badge], letterColors[badge]);
        m_badgeCounts[badge]->setFont(caption);
        setTextColor(m_badgeCounts[badge], foregroundStyle(palette(), ForegroundLevel::secondary));
    }
    m_total->setFont(caption);
    setTextColor(m_total, foregroundStyle(palette(), ForegroundLevel::tertiary));
    m_filter->setFont(caption);
    // Looks the label up by object name inside the loading widget; if none has that name, its font
    // simply stays as it is.
    if (auto *text = m_loading->findChild<QLabel *>(u"loading.text"_s))
        text->setFont(caption);
    updateControls();
    // The rows' height follows the theme's fonts.
    m_list->doItemsLayout();
}
