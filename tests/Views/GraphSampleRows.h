/*
 * Builds a fixed commit history in a QStandardItemModel, so that views of the graph table can be
 * shown without a repository. fillSampleHistory passes hand-written nodes and commit texts through
 * layoutCommitGraph, then gives each resulting row to setRow with the refs listed for its hash.
 * setRow stores the row's data under the GraphRowRole roles. The caller must set the model's
 * column count first, because the columns present decide how many items a row gets.
 */
#pragma once

#include "Models/CommitGraphLayout.h"
#include "Models/CommitRow.h"
#include "Models/GraphCommit.h"
#include "ViewModels/GraphRowRole.h"

#include <QtCore/QHash>
#include <QtGui/QStandardItemModel>

#include <vector>

// Rows of the graph table in the shape the painted columns read, in a plain item model.
namespace GraphSampleRows {

struct RowRefs
{
    QList<GraphRef> refs;
    bool isHead = false;
    // Keyed by ref type and name, as in "tag:stable". A ref without an entry simply has no value
    // here.
    QHash<QString, double> opacities;
};

inline GraphRef local(const QString &name, bool current = false)
{
    return GraphRef{name, GraphRefType::localBranch, current};
}
inline GraphRef remote(const QString &name) { return GraphRef{name, GraphRefType::remoteBranch, false}; }
inline GraphRef tag(const QString &name) { return GraphRef{name, GraphRefType::tag, false}; }

// Writes one row's roles into every column of `model`.
inline void setRow(QStandardItemModel &model, int row, const CommitRow &commit, const RowRefs &refs = {})
{
    // Each column gets its own item with the same roles, so the row's data can be read from an
    // index in whichever column is being painted. A model without columns gets no items.
    for (int column = 0; column < model.columnCount(); ++column) {
        auto *item = new QStandardItem;
        item->setEditable(false);
        item->setData(commit.hash, GraphRowRole::Hash);
        item->setData(QVariant::fromValue(commit.lanes), GraphRowRole::Lanes);
        item->setData(commit.activeLane, GraphRowRole::ActiveLane);
        item->setData(QVariant::fromValue(refs.refs), GraphRowRole::Refs);
        item->setData(refs.isHead, GraphRowRole::IsHead);
        item->setData(QVariant::fromValue(refs.opacities), GraphRowRole::RefOpacities);
        if (column == 2)
            item->setData(commit.message, Qt::DisplayRole);
        // The model takes ownership of the item and deletes one it replaces, so writing the same
        // row twice does not leak.
        model.setItem(row, column, item);
    }
}

// A small history with a working-changes row, a merged feature branch, a branch that ends in
// another, an open release branch, tags and remote branches.
inline void fillSampleHistory(QStandardItemModel &model)
{
    using namespace Qt::StringLiterals;
    // Children stand before their parents, as in a log from newest to oldest. c02 and c05 have two
    // parents and so are the merges; c08 has none and ends the history.
    const std::vector<DAGNode> nodes = {
        {u"wip"_s, {u"c01"_s}},
        {u"c01"_s, {u"c02"_s}},
        {u"c02"_s, {u"c03"_s, u"f02"_s}},
        {u"f02"_s, {u"f01"_s}},
        {u"c03"_s, {u"c04"_s}},
        {u"r01"_s, {u"c05"_s}},
        {u"f01"_s, {u"c04"_s}},
        {u"c04"_s, {u"c05"_s}},
        {u"h01"_s, {u"c05"_s}},
        {u"c05"_s, {u"c06"_s, u"d01"_s}},
        {u"d01"_s, {u"c07"_s}},
        {u"c06"_s, {u"c07"_s}},
        {u"c07"_s, {u"c08"_s}},
        {u"c08"_s, {}},
    };
    QHash<QString, CommitInfo> infos = {
        {u"wip"_s, {u"// WIP"_s, {}, u"✎ 3 / 2"_s}},
        {u"c01"_s, {u"Show ref pills in the graph"_s, u"Aigerim"_s, u"2 hours ago"_s}},
        {u"c02"_s, {u"Merge branch 'feature/ui-rework-login'"_s, u"Aigerim"_s, u"3 hours ago"_s}},
        {u"f02"_s, {u"Rework the login form"_s, u"Nurlan"_s, u"yesterday"_s}},
        {u"c03"_s, {u"Fix the lane colours"_s, u"Aigerim"_s, u"yesterday"_s}},
        {u"r01"_s, {u"Prepare release 2.0"_s, u"Dana"_s, u"2 days ago"_s}},
        {u"f01"_s, {u"Start the login rework"_s, u"Nurlan"_s, u"3 days ago"_s}},
        {u"c04"_s, {u"Release 1.2"_s, u"Dana"_s, u"4 days ago"_s}},
        {u"h01"_s, {u"Hotfix for the crash on start"_s, u"Dana"_s, u"5 days ago"_s}},
        {u"c05"_s, {u"Merge branch 'docs'"_s, u"Aigerim"_s, u"6 days ago"_s}},
        {u"d01"_s, {u"Document the settings"_s, u"Nurlan"_s, u"last week"_s}},
        {u"c06"_s, {u"Speed up the log"_s, u"Aigerim"_s, u"last week"_s}},
        {u"c07"_s, {u"Add the theme engine"_s, u"Dana"_s, u"2 weeks ago"_s}},
        {u"c08"_s, {u"Initial commit"_s, u"Dana"_s, u"3 weeks ago"_s}},
    };
    // Only hashes with refs are listed. The two opacities cover a faded tag (0.35) and one that is
    // fully transparent (0.0).
    const QHash<QString, RowRefs> refs = {
        {u"c01"_s, {{local(u"develop"_s), local(u"main"_s, true), remote(u"origin/main"_s), tag(u"release-1"_s)}, true, {}}},
        {u"f02"_s, {{local(u"feature/ui-rework-login"_s), remote(u"origin/feature/ui-rework-login"_s)}, false, {}}},
        {u"r01"_s, {{remote(u"origin/release/2.0"_s), tag(u"v2.0.0-beta.1"_s)}, false, {}}},
        {u"c04"_s, {{tag(u"v1.2.0"_s), tag(u"stable"_s)}, false, {{u"tag:stable"_s, 0.35}}}},
        {u"h01"_s, {{local(u"hotfix/crash-on-start"_s), remote(u"upstream/hotfix/crash-on-start"_s),
                     local(u"a-branch-with-a-long-name"_s), tag(u"hidden"_s)},
                    false, {{u"tag:hidden"_s, 0.0}}}},
        {u"c08"_s, {{tag(u"v0.1"_s)}, false, {}}},
    };

    const QList<CommitRow> rows = layoutCommitGraph(nodes, infos);
    model.setRowCount(int(rows.size()));
    // Refs are found by the hash of the laid-out row and not by position. For a hash without an
    // entry, QHash::value returns a default RowRefs: no refs, not head.
    for (int row = 0; row < rows.size(); ++row)
        setRow(model, row, rows.at(row), refs.value(rows.at(row).hash));
}

} // namespace GraphSampleRows
