#pragma once

#include "Models/CommitRow.h"
#include "Models/GraphCommit.h"
#include "ViewModels/RepoGraphPaneViewModel.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <optional>

// The rows of the graph table, adapted from a graph pane model at each of its rebuilds. Every cell
// answers the GraphRowRole roles of its row; the text columns also answer Qt::DisplayRole. A new
// row count or first row resets the model; any other rebuild announces every row as changed, so a
// new tag, the HEAD pill or new working-change counts show at once.
class GraphRowsModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { graphColumn, refsColumn, messageColumn, authorColumn, hashColumn, dateColumn, columnCount_ };

    // Strength of a row outside the highlighted hashes.
    static constexpr double dimmedOpacity = 0.3;

    explicit GraphRowsModel(RepoGraphPaneViewModel *graph, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<CommitRow> &rows() const { return m_rows; }
    // The row of a hash, or -1.
    int rowOfHash(const QString &hash) const { return m_rowOfHash.value(hash, -1); }

    // Rows outside the set are dimmed, except the working-changes row; none dims nothing.
    const std::optional<QSet<QString>> &highlightedHashes() const { return m_highlightedHashes; }
    void setHighlightedHashes(const std::optional<QSet<QString>> &hashes);

    static bool isWorkingChangesRow(const CommitRow &row) { return row.hash == RepoGraphPaneViewModel::wipHash; }

private:
    void takeRows();
    double rowOpacity(const CommitRow &row) const;

    QPointer<RepoGraphPaneViewModel> m_graph;
    QList<CommitRow> m_rows;
    QHash<QString, GraphCommit> m_commitsByHash;
    RepoGraphPaneViewModel::RefsByRow m_refsByRow;
    RepoGraphPaneViewModel::RefOpacitiesByRow m_refOpacitiesByRow;
    QHash<QString, int> m_rowOfHash;
    std::optional<QSet<QString>> m_highlightedHashes;
};
