/*
 * Serves the sidebar's sections as a one-column tree to Qt views. Each index carries a pointer to
 * its row, and data() reads texts and state through it, from the row's record and from the live
 * SidebarViewModel. The constructor builds the rows, then turns the view model's signals into
 * replaced rows or into repaints. To find what to repaint, it compares the names kept in the
 * m_shown members with the new ones and then overwrites them. Because indexes hold raw pointers,
 * rows may come and go just between the matching begin and end calls of QAbstractItemModel.
 */
#include "ViewModels/SidebarTreeModel.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/SidebarTreeModelItem.h"
#include "ViewModels/SidebarViewModel.h"

using namespace Qt::StringLiterals;

// Rows are built before any signal is connected, so the handlers below find a full tree. `this` is
// the context object of each connection, which Qt drops when the tree model is destroyed.
SidebarTreeModel::SidebarTreeModel(SidebarViewModel &model, QObject *parent)
    : QAbstractItemModel(parent), m_model(&model)
{
    rebuildAll();
    connect(&model, &SidebarViewModel::treesChanged, this, [this] {
        replaceChildren(Section::local);
        replaceChildren(Section::remote);
    });
    // Replaces the row just when the branch differs from the one shown. An empty optional is
    // unequal to a record, so losing the current branch removes the row; with no row shown, a
    // branch has to exist for anything to happen.
    connect(&model, &SidebarViewModel::branchesChanged, this, [this] {
        const Item *section = sectionItem(Section::currentBranch);
        const BranchEntry *shown = section && !section->children.empty() ? section->children.front().branch : nullptr;
        const std::optional<BranchEntry> current = m_model->currentBranch();
        if (shown ? current != *shown : current.has_value())
            replaceChildren(Section::currentBranch);
    });
    connect(&model, &SidebarViewModel::tagsChanged, this, [this] { syncTagsSection(); });
    connect(&model, &SidebarViewModel::stashesChanged, this, [this] {
        replaceChildren(Section::stashes);
        refreshSectionTitle(Section::stashes);
    });
    // A repaint names only the rows it changes: a view measures every row a change spans again,
    // so a range over a section of thousands of rows would cost a click that much.
    m_shownSelection = model.selectedBranchName();
    m_shownMain = model.mainBranchName();
    m_shownMerged = model.mergedBranchNames();
    m_shownRemoteTags = model.remoteTagNames();
    m_shownRemoteTagsKnown = model.areRemoteTagNamesKnown();
    connect(&model, &SidebarViewModel::selectionChanged, this, [this] {
        // The navigating flag shows only on the selected rows, so those are the rows to repaint.
        QSet<QString> names;
        // The old name goes in before the snapshot is overwritten and the new one after: a move
        // from main to dev repaints both. If the name stays the same, the set still holds it, so a
        // change of the flag alone gets its repaint.
        if (m_shownSelection)
            names.insert(*m_shownSelection);
        m_shownSelection = m_model->selectedBranchName();
        if (m_shownSelection)
            names.insert(*m_shownSelection);
        repaintRowsNamed(names);
    });
    connect(&model, &SidebarViewModel::detailsChanged, this, [this] {
        QSet<QString> names = changedNames(m_shownMerged, m_model->mergedBranchNames());
        // When the main branch moves from main to trunk, both rows change their mark, so both
        // names are repainted; an unset side adds none.
        if (m_shownMain != m_model->mainBranchName()) {
            for (const std::optional<QString> &main : {m_shownMain, m_model->mainBranchName()}) {
                if (main)
                    names.insert(*main);
            }
        }
        m_shownMain = m_model->mainBranchName();
        m_shownMerged = m_model->mergedBranchNames();
        repaintRowsNamed(names);
    });
    connect(&model, &SidebarViewModel::remoteTagNamesChanged, this, [this] {
        QSet<QString> names = changedNames(m_shownRemoteTags, m_model->remoteTagNames());
        if (m_shownRemoteTagsKnown != m_model->areRemoteTagNamesKnown()) {
            // Every tag row gains or loses its push state.
            for (const TagEntry &tag : m_model->localTags())
                names.insert(tag.name);
        }
        m_shownRemoteTags = m_model->remoteTagNames();
        m_shownRemoteTagsKnown = m_model->areRemoteTagNamesKnown();
        repaintRowsNamed(names);
    });
    connect(&model, &SidebarViewModel::loadingChanged, this, [this] {
        for (Section section : {Section::remote, Section::tags, Section::stashes}) {
            // Sections that are not in the tree, as these three while search results stand in
            // their place, give an invalid index and are passed over.
            const QModelIndex index = sectionIndex(section);
            if (index.isValid())
                Q_EMIT dataChanged(index, index);
        }
    });
}

SidebarTreeModel::~SidebarTreeModel() = default;

QString SidebarTreeModel::sectionId(Section section)
{
    switch (section) {
    case Section::currentBranch:
        return u"section.current"_s;
    case Section::search:
        return u"section.search"_s;
    case Section::local:
        return u"section.local"_s;
    case Section::remote:
        return u"section.remote"_s;
    case Section::tags:
        return u"section.tags"_s;
    case Section::stashes:
        return u"section.stashes"_s;
    case Section::matchedLocal:
        return u"section.match.local"_s;
    case Section::matchedRemote:
        return u"section.match.remote"_s;
    case Section::matchedTags:
        return u"section.match.tags"_s;
    case Section::matchedStashes:
        return u"section.match.stashes"_s;
    case Section::noMatches:
        return u"section.no-matches"_s;
    }
    return {};
}

// Null when the section has no row at the moment, such as TAGS without tags or LOCAL during a
// search, so callers have to check.
SidebarTreeModel::Item *SidebarTreeModel::sectionItem(Section section) const
{
    for (const auto &item : m_sections) {
        if (item->section == section)
            return item.get();
    }
    return nullptr;
}

int SidebarTreeModel::sectionRow(const Item *section) const
{
    for (size_t row = 0; row < m_sections.size(); ++row) {
        if (m_sections[row].get() == section)
            return int(row);
    }
    return -1;
}

QModelIndex SidebarTreeModel::sectionIndex(Section section) const
{
    return indexOf(sectionItem(section));
}

// The index must be valid and made by this model: the pointer that index() or indexOf() stored in
// it is followed without a check.
SidebarTreeModel::Item *SidebarTreeModel::itemAt(const QModelIndex &index) const
{
    return static_cast<Item *>(index.internalPointer());
}

// A top-level row has no parent and sits in its own allocation, so its number is searched for in
// m_sections; a child gets its number from its offset in the parent's vector. Null gives the
// invalid index, which Qt reads as the root.
QModelIndex SidebarTreeModel::indexOf(const Item *item) const
{
    if (!item)
        return {};
    return createIndex(item->parent ? item->row() : sectionRow(item), 0, const_cast<Item *>(item));
}

QModelIndex SidebarTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Negative rows have to go before the casts to size_t, which would turn them into huge
    // numbers.
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid()) {
        if (size_t(row) >= m_sections.size())
            return {};
        return createIndex(row, 0, m_sections[size_t(row)].get());
    }
    const Item *item = itemAt(parent);
    if (size_t(row) >= item->children.size())
        return {};
    return createIndex(row, 0, &item->children[size_t(row)]);
}

QModelIndex SidebarTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(itemAt(child)->parent);
}

int SidebarTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_sections.size());
    if (parent.column() != 0)
        return 0;
    return int(itemAt(parent)->children.size());
}

int SidebarTreeModel::columnCount(const QModelIndex &) const { return 1; }

Qt::ItemFlags SidebarTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A branch row can take the inline rename field; the view opens it only from the menu.
    if (itemAt(index)->kind == RowKind::branch)
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

SidebarTreeModel::RowKind SidebarTreeModel::kind(const QModelIndex &index) const
{
    return index.isValid() ? itemAt(index)->kind : RowKind::section;
}

// Hands out a copy, so the result outlives a replacement of the rows. Rows without a branch
// record, such as folders and remote groups, give nullopt.
std::optional<BranchEntry> SidebarTreeModel::branchAt(const QModelIndex &index) const
{
    const Item *item = index.isValid() ? itemAt(index) : nullptr;
    return item && item->branch ? std::optional<BranchEntry>(*item->branch) : std::nullopt;
}

std::optional<TagEntry> SidebarTreeModel::tagAt(const QModelIndex &index) const
{
    const Item *item = index.isValid() ? itemAt(index) : nullptr;
    return item && item->tag ? std::optional<TagEntry>(*item->tag) : std::nullopt;
}

std::optional<StashEntry> SidebarTreeModel::stashAt(const QModelIndex &index) const
{
    const Item *item = index.isValid() ? itemAt(index) : nullptr;
    return item && item->stash ? std::optional<StashEntry>(*item->stash) : std::nullopt;
}

QModelIndex SidebarTreeModel::indexOfId(const QString &id) const
{
    std::vector<const Item *> stack;
    // Pushed back to front so that the stack pops the sections in the order they are shown; with
    // equal ids the upper row wins.
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const Item *item = stack.back();
        stack.pop_back();
        if (item->hasId(id))
            return indexOf(item);
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
            stack.push_back(&*it);
    }
    return {};
}

QVariant SidebarTreeModel::data(const QModelIndex &index, int role) const
{
    // The view model may be destroyed first; the QPointer is then null and every role answers with
    // an empty value.
    if (!index.isValid() || !m_model)
        return {};
    const Item &item = *itemAt(index);
    const SidebarViewModel &model = *m_model;
    const BranchEntry *branch = item.branch;
    switch (role) {
    case Qt::DisplayRole:
        return item.titleText();
    case KindRole:
        return int(item.kind);
    case IdRole:
        return item.idText();
    case IdentifierRole:
        // Branch and tag identifiers come from names, not from ids, so rows of one kind that share
        // a name share an identifier. Branch, tag and stash kinds are set together with their
        // record, which is why the pointers are followed unchecked.
        switch (item.kind) {
        case RowKind::branch:
            return QString(u"branch-"_s + branch->name);
        case RowKind::folder:
            return QString(u"folder-"_s + item.titleText());
        case RowKind::tag:
            return QString(u"tag-"_s + item.tag->name);
        case RowKind::stash:
            return QString(u"stash-row."_s + QString::number(item.stash->index));
        case RowKind::emptyStashes:
            return u"stash-empty"_s;
        case RowKind::remoteGroup:
            return QString(u"remote-group-"_s + item.title);
        case RowKind::section:
            // The id is copied because replace() works in place: section.match.local becomes
            // section-match-local.
            return QString(item.id).replace(u'.', u'-');
        case RowKind::searchBar:
            return u"sidebar-search"_s;
        case RowKind::noMatches:
            return u"sidebar-no-matches"_s;
        }
        return {};
    case DefaultExpandedRole:
        // REMOTE, TAGS and STASHES start closed. Other rows start open, the matched sections among
        // them, since they have section values of their own.
        return !(item.kind == RowKind::section
                 && (item.section == Section::remote || item.section == Section::tags
                     || item.section == Section::stashes));
    case IsLocalRole:
        return item.isLocal;
    case IsSelectedRole:
        if (branch)
            return model.selectedBranchName() == branch->name;
        if (item.tag)
            return model.selectedBranchName() == item.tag->name;
        return false;
    case IsNavigatingRole:
        return model.isNavigatingToCommit();
    case IsCurrentRole:
        return branch && branch->isCurrent;
    case IsMainRole:
        return branch && model.mainBranchName() == branch->name;
    case IsMergedRole:
        return branch && model.mergedBranchNames().contains(branch->name);
    case AheadRole:
        // No upstream reads as zero, the same as a branch that is level with its upstream.
        return branch && branch->upstream ? branch->upstream->ahead : 0;
    case BehindRole:
        return branch && branch->upstream ? branch->upstream->behind : 0;
    case IsLoadingRole:
        return item.kind == RowKind::section
               && (item.section == Section::remote || item.section == Section::tags
                   || item.section == Section::stashes)
               && model.isLoadingDetails();
    case IsOnRemoteRole:
        return item.tag && model.remoteTagNames().contains(item.tag->name);
    case IsLocalOnlyRole:
        // Needs the remote's names to be known: a tag v1 missing from the set reads true once they
        // are, and false before, when its absence proves nothing.
        return item.tag && model.areRemoteTagNamesKnown() && !model.remoteTagNames().contains(item.tag->name);
    case DetailRole:
        if (item.kind == RowKind::emptyStashes)
            return localized(u"Stash changes to save work in progress without committing."_s);
        if (item.kind == RowKind::noMatches)
            return localized(u"No branches, tags, or stashes match your query."_s);
        if (item.stash)
            return item.stash->branchName.value_or(QString());
        return {};
    case DateRole:
        return item.stash ? QVariant(item.stash->date) : QVariant();
    default:
        return {};
    }
}
