#pragma once

#include "Models/BranchEntry.h"
#include "Models/BranchTreeNode.h"
#include "Models/StashEntry.h"
#include "Models/TagEntry.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <memory>
#include <optional>
#include <vector>

#include "ViewModels/SidebarSearch.h"
#include "ViewModels/SidebarViewModel.h"

// The sidebar as one outline: CURRENT BRANCH, LOCAL, REMOTE (one group per remote), TAGS while
// there are tags, and STASHES. Each tree, tag or stash change of the model replaces only the
// rows of its own section; a change of selection, details, loading or pushed tags only repaints,
// so the view's selection, scroll and expansion survive a refresh. Rows are known by a stable id.
class SidebarTreeModel final : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum class RowKind { section, remoteGroup, folder, branch, tag, stash, emptyStashes, searchBar, noMatches };
    // The search bar's row stands alone, between the current branch and the ref sections. While
    // a search is active the matched sections (or the one "No matches" row) replace the ref sections.
    enum class Section {
        currentBranch,
        search,
        local,
        remote,
        tags,
        stashes,
        matchedLocal,
        matchedRemote,
        matchedTags,
        matchedStashes,
        noMatches,
    };

    enum Role {
        KindRole = Qt::UserRole + 1,
        // Stable across rebuilds: what expansion is remembered by.
        IdRole,
        // "branch-main", "folder-feature", "tag-beta", "stash-row.3", "section-remote".
        IdentifierRole,
        DefaultExpandedRole,
        IsLocalRole,
        IsSelectedRole,
        // The model's flag, on every row; its changes are announced on the selected rows, the
        // only rows that show it.
        IsNavigatingRole,
        IsCurrentRole,
        IsMainRole,
        IsMergedRole,
        AheadRole,
        BehindRole,
        // Section headers of REMOTE, TAGS and STASHES while the details load.
        IsLoadingRole,
        IsOnRemoteRole,
        // A tag the remote is known not to have: it offers its push.
        IsLocalOnlyRole,
        // A stash's branch name; the empty-stash row's second line.
        DetailRole,
        DateRole,
    };

    explicit SidebarTreeModel(SidebarViewModel &model, QObject *parent = nullptr);
    ~SidebarTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    SidebarViewModel *sidebar() const { return m_model; }

    RowKind kind(const QModelIndex &index) const;
    // The records behind a row. A remote group's branches carry names without their remote.
    std::optional<BranchEntry> branchAt(const QModelIndex &index) const;
    std::optional<TagEntry> tagAt(const QModelIndex &index) const;
    std::optional<StashEntry> stashAt(const QModelIndex &index) const;
    // The top-level row of a section; invalid for TAGS while there are none.
    QModelIndex sectionIndex(Section section) const;
    // The row with that id, searched depth first; invalid when there is none.
    QModelIndex indexOfId(const QString &id) const;

    static QString sectionId(Section section);

    // Search results in place of the ref sections; none brings the ref sections back. Only the
    // rows after the search bar change, so the bar's own row (and its widget) stays.
    void setSearchResults(const std::optional<SidebarSearchResults> &results);
    bool isShowingResults() const { return m_results.has_value(); }
    // Looks every section's heading up again, after a switch of language.
    void retitleSections();

    // One row and its children, and the lists a section's rows point into; defined in the source file.
    struct Item;
    struct Records;

private:
    Item *itemAt(const QModelIndex &index) const;
    QModelIndex indexOf(const Item *item) const;
    void rebuildAll();
    std::vector<std::unique_ptr<Item>> refSections() const;
    std::vector<std::unique_ptr<Item>> resultSections() const;
    void replaceChildren(Section section);
    void syncTagsSection();
    void fillSection(Item &section) const;
    void refreshSectionTitle(Section section);
    // Each row named so (a branch's or a tag's name) gets its own dataChanged.
    void repaintRowsNamed(const QSet<QString> &names);
    // The names in one set and not the other.
    static QSet<QString> changedNames(const QSet<QString> &before, const QSet<QString> &after);
    Item *sectionItem(Section section) const;
    int sectionRow(const Item *section) const;
    std::unique_ptr<Item> makeSection(Section section) const;
    // The count a section's title shows.
    qsizetype countOf(Section section) const;

    QPointer<SidebarViewModel> m_model;
    // The top-level rows; each section's rows hang below it.
    std::vector<std::unique_ptr<Item>> m_sections;
    std::optional<SidebarSearchResults> m_results;
    // The model's state as the rows last showed it.
    std::optional<QString> m_shownSelection;
    std::optional<QString> m_shownMain;
    QSet<QString> m_shownMerged;
    QSet<QString> m_shownRemoteTags;
    bool m_shownRemoteTagsKnown = false;
};
