#include "Views/Graph/GitGraphView.h"

#include "Models/ThemeTokens.h"
#include "Services/LocalizationManager.h"
#include "Services/RelativeDateFormatter.h"
#include "ViewModels/GraphRowRole.h"
#include "ViewModels/GraphRowsModel.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Graph/GraphCellPainter.h"
#include "Views/Graph/GraphColumns.h"
#include "Views/Graph/GraphTextDelegate.h"

#include <QtCore/QSet>
#include <QtGui/QClipboard>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QShowEvent>
#include <QtGui/QHideEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QStyleOptionMenuItem>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

struct ColumnLimits
{
    // 0: the column takes the remaining width.
    int width;
    int minimum;
    // 0: no maximum.
    int maximum;
};

constexpr ColumnLimits kColumns[GraphRowsModel::columnCount_] = {
    {180, 40, 600}, {140, 60, 300}, {0, 150, 0}, {100, 60, 0}, {75, 50, 0}, {90, 60, 0},
};

constexpr const char *kDestructive = "tovikDestructive";

// Sized to their content, within these widths: an uncommonly long author name is cut rather than
// taking the message's room.
constexpr int kFittedColumns[] = {GraphRowsModel::authorColumn, GraphRowsModel::hashColumn, GraphRowsModel::dateColumn};
constexpr int kFittedMaximum = 220;
// A long author name is cut to about this before the lanes give way.
constexpr int kAuthorComfort = 110;
// The message column keeps room for this many characters while other columns can give way.
constexpr int kMessageCharacters = 30;
constexpr int kTextInset = 6;

// Draws the menu items marked destructive in the deletion colour; QMenu has no colour per item.
class DestructiveItemStyle final : public QProxyStyle
{
public:
    DestructiveItemStyle(const QColor &color) : QProxyStyle(QApplication::style()->name()), m_color(color) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *menu = qobject_cast<const QMenu *>(widget);
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element == CE_MenuItem && menu && item && isDestructive(menu, item->rect)) {
            QStyleOptionMenuItem colored = *item;
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                colored.palette.setColor(role, m_color);
            QProxyStyle::drawControl(element, &colored, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    static bool isDestructive(const QMenu *menu, const QRect &rect)
    {
        const QList<QAction *> actions = menu->actions();
        return std::any_of(actions.cbegin(), actions.cend(), [&](QAction *action) {
            return action->property(kDestructive).toBool() && menu->actionGeometry(action) == rect;
        });
    }

    QColor m_color;
};

} // namespace

GitGraphView::GitGraphView(RepoGraphPaneViewModel *graph, QWidget *parent)
    : QTableView(parent), m_graph(graph), m_rows(new GraphRowsModel(graph, this))
{
    setObjectName(u"graph.table"_s);
    setModel(m_rows);
    m_columns = new GraphColumns(this, GraphRowsModel::graphColumn, GraphRowsModel::refsColumn);
    connect(m_columns, &GraphColumns::graphScrollBarShown, this, &GitGraphView::updateGeometries);
    setItemDelegateForColumn(GraphRowsModel::messageColumn,
                             new GraphTextDelegate(GraphTextDelegate::Kind::message, this));
    setItemDelegateForColumn(GraphRowsModel::authorColumn,
                             new GraphTextDelegate(GraphTextDelegate::Kind::author, this));
    setItemDelegateForColumn(GraphRowsModel::hashColumn,
                             new GraphTextDelegate(GraphTextDelegate::Kind::hash, this));
    setItemDelegateForColumn(GraphRowsModel::dateColumn,
                             new GraphTextDelegate(GraphTextDelegate::Kind::date, this));

    setShowGrid(false);
    setAlternatingRowColors(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves between the panes; the arrows move within the table.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    setUpColumns();

    // A rebuild of the rows keeps the commits in view that were in view.
    connect(m_rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_placeBeforeReset = currentPlace(); });
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] {
        if (const auto place = std::exchange(m_placeBeforeReset, std::nullopt))
            restorePlace(*place);
    });
    connect(graph, &RepoGraphPaneViewModel::selectedHashChanged, this, &GitGraphView::applySelectedHash);
    // After the rows model has taken the new rows (it connected first).
    connect(graph, &RepoGraphPaneViewModel::rowsChanged, this, &GitGraphView::applySelectedHash);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &GitGraphView::selectionMoved);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = indexAt(position);
        if (!index.isValid())
            return;
        // Popped up, never exec(): a tab switch while it is open deletes this table, and the
        // menu (its child) with it.
        if (QMenu *menu = contextMenuForRow(index.row()).release()) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(viewport()->mapToGlobal(position));
        }
    });
    // The tab's table built again (another tab was shown meanwhile) opens where the last one was
    // left, unless the selection has moved since.
    if (const auto &place = graph->tablePlace(); place && place->shownSelection == graph->selectedHash()) {
        m_lastAppliedHash = graph->selectedHash();
        m_pendingPlace = *place;
    }
    applySelectedHash();

    // Relative dates move on while the table is shown, each time one of them would read
    // differently.
    connect(&m_dateTimer, &QTimer::timeout, this, [this] {
        if (m_graph)
            m_graph->refreshDates();
        scheduleDateRefresh();
    });
    connect(graph, &RepoGraphPaneViewModel::rowsChanged, this, &GitGraphView::scheduleDateRefresh);
}

void GitGraphView::scheduleDateRefresh()
{
    RelativeDateFormatter::scheduleRefresh(m_dateTimer, m_graph && isVisible() ? m_graph->msecsUntilDatesChange()
                                                                                : std::nullopt);
}

void GitGraphView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    m_shown = true;
    if (const auto place = std::exchange(m_pendingPlace, std::nullopt))
        restorePlace(*place);
    // Hidden (another tab), the dates stood still.
    if (m_graph)
        m_graph->refreshDates();
    scheduleDateRefresh();
}

void GitGraphView::hideEvent(QHideEvent *event)
{
    QTableView::hideEvent(event);
    m_dateTimer.stop();
    rememberPlace();
}

GitGraphView::~GitGraphView()
{
    rememberPlace();
}

RepoGraphPaneViewModel::TablePlace GitGraphView::currentPlace() const
{
    RepoGraphPaneViewModel::TablePlace place;
    if (m_pendingPlace) {
        place = *m_pendingPlace;
    } else {
        place.scrollValue = verticalScrollBar()->value();
        const int row = place.scrollValue > 0 ? verticalHeader()->logicalIndexAt(0) : -1;
        if (row >= 0 && row < m_rows->rowCount()) {
            place.topHash = m_rows->rows().at(row).hash;
            place.topOffset = -verticalHeader()->sectionViewportPosition(row);
        }
    }
    place.shownSelection = m_lastAppliedHash;
    return place;
}

void GitGraphView::restorePlace(const RepoGraphPaneViewModel::TablePlace &place)
{
    if (!m_shown) {
        m_pendingPlace = place;
        return;
    }
    executeDelayedItemsLayout();
    // A top row that is gone (amended, or the working changes committed) leaves the scroll value.
    int value = place.scrollValue;
    if (const int row = place.topHash ? m_rows->rowOfHash(*place.topHash) : -1; row >= 0)
        value = verticalHeader()->sectionPosition(row) + place.topOffset;
    verticalScrollBar()->setValue(value);
}

void GitGraphView::rememberPlace()
{
    if (m_graph && (m_shown || m_pendingPlace))
        m_graph->setTablePlace(currentPlace());
}

void GitGraphView::setUpColumns()
{
    static_assert(std::tuple_size_v<decltype(m_wantedWidths)> == GraphRowsModel::columnCount_);
    QHeaderView *header = horizontalHeader();
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsMovable(false);
    header->setMinimumSectionSize(kColumns[GraphRowsModel::graphColumn].minimum);
    for (int column = 0; column < GraphRowsModel::columnCount_; ++column) {
        m_wantedWidths[size_t(column)] = kColumns[column].width;
        // The message takes the rest, set by the table itself.
        header->setSectionResizeMode(column, kColumns[column].width == 0 ? QHeaderView::Fixed : QHeaderView::Interactive);
        if (kColumns[column].width != 0)
            header->resizeSection(column, kColumns[column].width);
    }
    connect(header, &QHeaderView::sectionResized, this, [this](int logicalIndex, int, int newSize) {
        if (m_fittingColumns || logicalIndex < 0 || logicalIndex >= GraphRowsModel::columnCount_
            || kColumns[logicalIndex].width == 0)
            return;
        // The user's width, within the column's limits, stays through later loads and window
        // sizes: the fitting never takes it back.
        const ColumnLimits &limits = kColumns[logicalIndex];
        const int maximum = limits.maximum > 0 ? limits.maximum : std::numeric_limits<int>::max();
        m_userSizedColumns.insert(logicalIndex);
        m_wantedWidths[size_t(logicalIndex)] = std::clamp(newSize, limits.minimum, maximum);
        layoutColumns();
    });
    // The widths follow the rows: a new load may bring longer names or dates.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &GitGraphView::fitTextColumns);
    connect(m_rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // Dimming for a search changes no text.
                if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole))
                    return;
                // Dates moving on change only their own column.
                if (topLeft.column() == GraphRowsModel::dateColumn && bottomRight.column() == GraphRowsModel::dateColumn) {
                    fitTextColumn(GraphRowsModel::dateColumn);
                    layoutColumns();
                    return;
                }
                fitTextColumns();
            });
    fitTextColumns();
}

int GitGraphView::titleWidth(int column) const
{
    const QHeaderView *header = horizontalHeader();
    const QString title = m_rows->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return QFontMetrics(header->font()).horizontalAdvance(title)
           + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
}

int GitGraphView::messageRoom() const
{
    auto *delegate = qobject_cast<GraphTextDelegate *>(itemDelegateForColumn(GraphRowsModel::messageColumn));
    const QFont font = delegate ? delegate->font(false) : this->font();
    const int text = int(std::ceil(QFontMetricsF(font).averageCharWidth() * kMessageCharacters)) + 2 * kTextInset;
    return std::max(text, titleWidth(GraphRowsModel::messageColumn));
}

void GitGraphView::fitTextColumns()
{
    const int rows = m_rows->rowCount();
    // The lanes take the room their widest row needs, up to the usual width; more lanes scroll
    // sideways in the column.
    if (!m_userSizedColumns.contains(GraphRowsModel::graphColumn)) {
        int widestLane = 0;
        for (const CommitRow &row : m_rows->rows()) {
            for (const GraphLane &lane : row.lanes)
                widestLane = std::max(widestLane, lane.index);
        }
        const ColumnLimits &limits = kColumns[GraphRowsModel::graphColumn];
        const int lanes = rows > 0 ? int(std::ceil(GraphCellPainter::contentWidth(widestLane))) : 0;
        m_wantedWidths[GraphRowsModel::graphColumn] = std::clamp(lanes, limits.minimum, limits.width);
    }
    for (const int column : kFittedColumns)
        fitTextColumn(column);
    layoutColumns();
}

void GitGraphView::fitTextColumn(int column)
{
    if (m_userSizedColumns.contains(column))
        return;
    const int rows = m_rows->rowCount();
    auto *delegate = qobject_cast<GraphTextDelegate *>(itemDelegateForColumn(column));
    // The title stays readable too.
    int width = titleWidth(column);
    if (delegate) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QFont rowFont = delegate->font(false);
        const QFontMetricsF metrics(rowFont);
        // In a fixed-pitch font every ASCII text of one length is as wide (the short hashes).
        const bool fixedPitch = QFontInfo(rowFont).fixedPitch();
        // Authors and dates repeat down a long history: each distinct text is measured once.
        QSet<QString> measured;
        QSet<qsizetype> measuredLengths;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = m_rows->index(row, column);
            // The working changes' row has a font of its own.
            if (RepoGraphPaneViewModel::isWorkingChangesHash(index.data(GraphRowRole::Hash).toString())) {
                width = std::max(width, delegate->sizeHint(option, index).width());
                continue;
            }
            const QString text = index.data(Qt::DisplayRole).toString();
            const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
            if (fixedPitch && ascii) {
                if (measuredLengths.contains(text.size()))
                    continue;
                measuredLengths.insert(text.size());
            } else {
                if (measured.contains(text))
                    continue;
                measured.insert(text);
            }
            width = std::max(width, GraphTextDelegate::cellWidth(metrics, text));
        }
    }
    m_wantedWidths[size_t(column)] =
        std::clamp(width, kColumns[column].minimum, std::max(kColumns[column].minimum, kFittedMaximum));
}

void GitGraphView::layoutColumns()
{
    std::array<int, GraphRowsModel::columnCount_> widths = m_wantedWidths;
    std::array<int, GraphRowsModel::columnCount_> least{};
    for (int column = 0; column < GraphRowsModel::columnCount_; ++column) {
        // A width the user chose is kept as it is; a fitted one shows its title whole.
        if (m_userSizedColumns.contains(column))
            continue;
        least[size_t(column)] = std::max(kColumns[column].minimum, titleWidth(column));
        widths[size_t(column)] = std::max(widths[size_t(column)], least[size_t(column)]);
    }
    const auto othersWidth = [&] {
        int others = 0;
        for (int column = 0; column < GraphRowsModel::columnCount_; ++column) {
            if (column != GraphRowsModel::messageColumn)
                others += widths[size_t(column)];
        }
        return others;
    };
    // What is missing for the message to keep its room. Only fitted columns give way, the hash
    // and the date never.
    int missing = othersWidth() + messageRoom() - viewport()->width();
    const std::pair<int, int> givingWay[] = {
        {GraphRowsModel::authorColumn, std::max(least[GraphRowsModel::authorColumn], kAuthorComfort)},
        {GraphRowsModel::graphColumn, least[GraphRowsModel::graphColumn]},
        {GraphRowsModel::refsColumn, least[GraphRowsModel::refsColumn]},
        {GraphRowsModel::authorColumn, least[GraphRowsModel::authorColumn]},
    };
    for (const auto &[column, floor] : givingWay) {
        if (missing <= 0)
            break;
        if (m_userSizedColumns.contains(column))
            continue;
        const int given = std::clamp(widths[size_t(column)] - floor, 0, missing);
        widths[size_t(column)] -= given;
        missing -= given;
    }
    // The message takes the rest, never less than its least width: beyond that the table is wider
    // than its view and scrolls sideways.
    widths[GraphRowsModel::messageColumn] = std::max(viewport()->width() - othersWidth(),
                                                     std::max(kColumns[GraphRowsModel::messageColumn].minimum,
                                                              titleWidth(GraphRowsModel::messageColumn)));

    QHeaderView *header = horizontalHeader();
    m_fittingColumns = true;
    for (int column = 0; column < GraphRowsModel::columnCount_; ++column) {
        if (header->sectionSize(column) != widths[size_t(column)])
            header->resizeSection(column, widths[size_t(column)]);
    }
    m_fittingColumns = false;
}

void GitGraphView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    layoutColumns();
}

void GitGraphView::updateGeometries()
{
    QTableView::updateGeometries();
    // The lanes' scroll bar lies over the foot of the viewport: the last row can scroll clear of it.
    if (const int bar = m_columns ? m_columns->graphScrollBarHeight() : 0) {
        QScrollBar *vertical = verticalScrollBar();
        vertical->setMaximum(std::max(vertical->maximum(), verticalHeader()->length() + bar - viewport()->height()));
    }
}

void GitGraphView::setHighlightedHashes(const std::optional<QSet<QString>> &hashes)
{
    m_rows->setHighlightedHashes(hashes);
}

void GitGraphView::applySelectedHash()
{
    if (!m_graph)
        return;
    const std::optional<QString> hash = m_graph->selectedHash();
    const bool unchanged = hash == m_lastAppliedHash;
    m_lastAppliedHash = hash;
    // A new selection is scrolled to, rather than a place kept from before.
    if (!unchanged)
        m_pendingPlace.reset();
    m_suppressSelectionEvents = true;
    const int row = hash ? m_rows->rowOfHash(*hash) : -1;
    if (row >= 0) {
        const QModelIndex index = m_rows->index(row, 0);
        const QModelIndexList selected = selectionModel()->selectedRows();
        if (selected.size() != 1 || selected.first().row() != row) {
            // Qt scrolls to a new current row by itself (at once, or when the table is next
            // shown): the same selection set again after a rebuild must not move the table.
            const bool autoScrolls = hasAutoScroll();
            setAutoScroll(autoScrolls && !unchanged);
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            setAutoScroll(autoScrolls);
        }
        // Only a new selection scrolls: a refresh never pulls the user back to it.
        if (!unchanged)
            scrollTo(index);
    } else if (selectionModel()->hasSelection()) {
        selectionModel()->clearSelection();
    }
    m_suppressSelectionEvents = false;
}

void GitGraphView::selectionMoved()
{
    if (m_suppressSelectionEvents || !m_graph)
        return;
    const QModelIndexList selected = selectionModel()->selectedRows();
    std::optional<QString> hash;
    if (!selected.isEmpty() && selected.first().row() < m_rows->rowCount())
        hash = m_rows->rows().at(selected.first().row()).hash;
    if (hash == m_graph->selectedHash())
        return;
    if (hash && m_onUserSelect)
        m_onUserSelect(*hash);
    m_graph->setSelectedHash(hash);
}

void GitGraphView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // The rows' dates are worded once per load; a new language words them again.
    if (event->type() == QEvent::LanguageChange && m_graph)
        m_graph->rewordRows();
}

void GitGraphView::mousePressEvent(QMouseEvent *event)
{
    // A click below the last row clears the selection, which QTableView keeps otherwise.
    if (event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    QTableView::mousePressEvent(event);
}

std::unique_ptr<QMenu> GitGraphView::contextMenuForRow(int row)
{
    if (row < 0 || row >= m_rows->rowCount())
        return nullptr;
    const CommitRow &commit = m_rows->rows().at(row);
    if (GraphRowsModel::isWorkingChangesRow(commit))
        return nullptr;
    const QString hash = commit.hash;
    const QString shortened = shortHash(hash);

    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(u"graph.context-menu"_s);
    auto add = [this](QMenu *into, const QString &title, const GraphContextMenuAction &action) {
        QAction *item = into->addAction(title);
        connect(item, &QAction::triggered, this, [this, action] { perform(action); });
        return item;
    };
    add(menu.get(), localized(u"Copy Commit Hash"_s), GraphContextMenuAction::copyHash(hash));
    add(menu.get(), localized(u"Copy Commit Message"_s), GraphContextMenuAction::copyMessage(commit.message));
    menu->addSeparator();
    // The key belongs to the application's action; the menu only shows it.
    add(menu.get(), localized(u"Search Git History…"_s) + u'\t' + m_searchShortcut.toString(QKeySequence::NativeText),
        GraphContextMenuAction::searchHistory());
    menu->addSeparator();
    add(menu.get(), localized(u"Create Branch from Here..."_s), GraphContextMenuAction::createBranch(hash));
    add(menu.get(), localized(u"Create Tag Here..."_s), GraphContextMenuAction::createTag(hash));
    menu->addSeparator();
    add(menu.get(), localizedFormat(u"Cherry-pick %@"_s, {shortened}), GraphContextMenuAction::cherryPick(hash));
    add(menu.get(), localizedFormat(u"Revert %@"_s, {shortened}), GraphContextMenuAction::revert(hash));
    menu->addSeparator();
    QMenu *reset = menu->addMenu(localizedFormat(u"Reset to %@..."_s, {shortened}));
    reset->setObjectName(u"graph.context-menu.reset"_s);
    add(reset, localized(u"Soft: keep all changes staged"_s), GraphContextMenuAction::resetSoft(hash));
    add(reset, localized(u"Mixed: keep changes unstaged"_s), GraphContextMenuAction::resetMixed(hash));
    QAction *hard = add(reset, localized(u"Hard: discard all changes"_s), GraphContextMenuAction::resetHard(hash));
    hard->setProperty(kDestructive, true);
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    auto *style = new DestructiveItemStyle(tokens.del);
    style->setParent(reset);
    reset->setStyle(style);
    return menu;
}

void GitGraphView::perform(const GraphContextMenuAction &action)
{
    switch (action.kind) {
    case GraphContextMenuAction::Kind::copyHash:
    case GraphContextMenuAction::Kind::copyMessage:
        QGuiApplication::clipboard()->setText(action.payload);
        return;
    default:
        if (m_onContextMenuAction)
            m_onContextMenuAction(action);
    }
}
