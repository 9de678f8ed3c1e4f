/*
 * Presents the commit graph as a flat table for Qt views, working from its own shared copies of
 * the graph's rows, commits and refs. takeRows refills those copies at construction and on each
 * rowsChanged, and data answers from them without asking the graph again. The constructor's
 * handlers decide how much to announce: a full reset, a change of every cell, or the date texts
 * alone. The highlighted hashes are kept apart from the copies, so a rebuild leaves the dimming in
 * force.
 */
#include "ViewModels/GraphRowsModel.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/GraphRowRole.h"

using namespace Qt::StringLiterals;

GraphRowsModel::GraphRowsModel(RepoGraphPaneViewModel *graph, QObject *parent)
    : QAbstractTableModel(parent), m_graph(graph)
{
    takeRows();
    connect(graph, &RepoGraphPaneViewModel::rowsChanged, this, [this] {
        const QList<CommitRow> &next = m_graph->commits();
        // m_rows still holds the old rows here, so the comparison has to come before takeRows. 200
        // rows replaced by 200 with the same top hash are announced as changed in place; 201 rows,
        // or another top hash, go through the reset.
        const bool sameShape = next.size() == m_rows.size()
                               && (next.isEmpty() || next.first().hash == m_rows.first().hash);
        if (sameShape) {
            takeRows();
            if (!m_rows.isEmpty())
                Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount_ - 1));
        } else {
            // Views must see the old row count until beginResetModel has been called, so the
            // copies are replaced between the two calls.
            beginResetModel();
            takeRows();
            endResetModel();
        }
    });
    connect(graph, &RepoGraphPaneViewModel::rowDatesChanged, this, [this](int first, int last) {
        // Only texts changed: the same rows, shared again.
        m_rows = m_graph->commits();
        // A range that does not fit the rows is not announced, because index() would give an
        // invalid corner: with 5 rows, a last of 5 is already outside.
        if (first >= 0 && last < m_rows.size())
            Q_EMIT dataChanged(index(first, dateColumn), index(last, dateColumn), {Qt::DisplayRole});
    });
}

void GraphRowsModel::takeRows()
{
    // Shared copies: the model stays whole while the graph pane model rebuilds.
    m_rows = m_graph->commits();
    m_commitsByHash = m_graph->commitsByHash();
    m_refsByRow = m_graph->refsByRow();
    m_refOpacitiesByRow = m_graph->refOpacitiesByRow();
    // Row numbers shift when commits come in on top, so the map is rebuilt whole. If a hash
    // occurred twice, the later row would win.
    m_rowOfHash.clear();
    m_rowOfHash.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        m_rowOfHash.insert(m_rows.at(row).hash, row);
}

int GraphRowsModel::rowCount(const QModelIndex &parent) const
{
    // Cells of a table have no children, so a valid parent has to answer 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GraphRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

double GraphRowsModel::rowOpacity(const CommitRow &row) const
{
    // No set at all leaves the rows at full strength, while an empty set dims every row but the
    // working-changes one. With the set {a}, row a gives 1.0 and row b gives 0.3.
    if (!m_highlightedHashes || isWorkingChangesRow(row) || m_highlightedHashes->contains(row.hash))
        return 1.0;
    return dimmedOpacity;
}

QVariant GraphRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CommitRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case messageColumn:
            return row.message;
        case authorColumn:
            return row.author;
        case hashColumn:
            return isWorkingChangesRow(row) ? QString() : row.shortHash;
        case dateColumn:
            return row.date;
        default:
            return {};
        }
    case Qt::ToolTipRole:
        return index.column() == messageColumn ? QVariant(row.message) : QVariant();
    case GraphRowRole::Hash:
        return row.hash;
    case GraphRowRole::Lanes:
        return QVariant::fromValue(row.lanes);
    case GraphRowRole::ActiveLane:
        return row.activeLane;
    case GraphRowRole::Refs: {
        // An entry for this row number takes precedence over the commit's own refs. A row with
        // neither answers an empty list, so a delegate still gets a value of the expected type.
        const auto refs = m_refsByRow.constFind(index.row());
        if (refs != m_refsByRow.cend())
            return QVariant::fromValue(*refs);
        const auto commit = m_commitsByHash.constFind(row.hash);
        return QVariant::fromValue(commit != m_commitsByHash.cend() ? commit->refs : QList<GraphRef>());
    }
    case GraphRowRole::IsHead: {
        const auto commit = m_commitsByHash.constFind(row.hash);
        return commit != m_commitsByHash.cend() && commit->isHead;
    }
    case GraphRowRole::RefOpacities:
        return QVariant::fromValue(m_refOpacitiesByRow.value(index.row()).toHash());
    case GraphRowRole::Opacity:
        return rowOpacity(row);
    default:
        return {};
    }
}

QVariant GraphRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case graphColumn:
        return localized(u"Graph"_s);
    case refsColumn:
        return localized(u"Branch / Tag"_s);
    case messageColumn:
        return localized(u"Commit Message"_s);
    case authorColumn:
        return localized(u"Author"_s);
    case hashColumn:
        return localized(u"Hash"_s);
    case dateColumn:
        return localized(u"Date"_s);
    default:
        return {};
    }
}

void GraphRowsModel::setHighlightedHashes(const std::optional<QSet<QString>> &hashes)
{
    // An absent set and an empty one compare as different, so going from one to the other is
    // announced.
    if (hashes == m_highlightedHashes)
        return;
    m_highlightedHashes = hashes;
    // Only the strength changes: no reset, so the selection and scroll position stay.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount_ - 1), {GraphRowRole::Opacity});
}
