/*
 * Builds the rows of the sidebar tree and swaps them when the data or the search changes.
 * makeSection() gives a bare heading, fillSection() or resultSections() hangs rows below it, and
 * the rows point into a Records object that their section owns. That object has to live as long as
 * the rows, and a vector of rows must not be resized once pointers to its elements exist. After
 * the first build, new rows are made aside, announced with the begin call, moved in and closed
 * with the end call, because Qt wants the row range beforehand.
 */
#include "ViewModels/SidebarTreeModel.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/SidebarTreeModelItem.h"
#include "ViewModels/SidebarViewModel.h"

using namespace Qt::StringLiterals;

namespace {

using Item = SidebarTreeModel::Item;
using RowKind = SidebarTreeModel::RowKind;

// The count matters for TAGS and STASHES, where 3 gives "TAGS (3)"; the other sections ignore it.
QString sectionTitle(SidebarTreeModel::Section section, qsizetype count)
{
    switch (section) {
    case SidebarTreeModel::Section::currentBranch:
        return localized(u"CURRENT BRANCH"_s);
    case SidebarTreeModel::Section::search:
        return {};
    case SidebarTreeModel::Section::local:
        return localized(u"LOCAL"_s);
    case SidebarTreeModel::Section::remote:
        return localized(u"REMOTE"_s);
    case SidebarTreeModel::Section::tags:
        // Only the word is looked up; the count is appended after.
        return localized(u"TAGS"_s) + u" ("_s + QString::number(count) + u')';
    case SidebarTreeModel::Section::stashes:
        return localized(u"STASHES"_s) + u" ("_s + QString::number(count) + u')';
    // Results carry no counts.
    case SidebarTreeModel::Section::matchedLocal:
        return localized(u"LOCAL"_s);
    case SidebarTreeModel::Section::matchedRemote:
        return localized(u"REMOTE"_s);
    case SidebarTreeModel::Section::matchedTags:
        return localized(u"TAGS"_s);
    case SidebarTreeModel::Section::matchedStashes:
        return localized(u"STASHES"_s);
    case SidebarTreeModel::Section::noMatches:
        return localized(u"No matches"_s);
    }
    return {};
}

// One row per record of `list`, each pointing at its record.
template <class T, class Point>
void fillLeaves(Item &parent, const QList<T> &list, RowKind kind, bool isLocal, Point point)
{
    // Sized before the loop because indexes and child rows point at these elements. `list` has to
    // be the copy held in the section's records: each row keeps a pointer to an element, which a
    // temporary list would leave dangling.
    parent.children.resize(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        Item &row = parent.children[size_t(i)];
        row.kind = kind;
        row.section = parent.section;
        row.isLocal = isLocal;
        row.parent = &parent;
        point(row, list[i]);
    }
}

// A row per node; a node that is a branch is one row, whatever lies below it is not shown. Each
// level is sized before its rows' own children are made, so no row moves once made.
void appendNodes(Item &parent, const QList<BranchTreeNode> &nodes, bool isLocal)
{
    parent.children.resize(size_t(nodes.size()));
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const BranchTreeNode &node = nodes[i];
        Item &item = parent.children[size_t(i)];
        item.kind = node.branch ? RowKind::branch : RowKind::folder;
        item.section = parent.section;
        item.isLocal = isLocal;
        item.parent = &parent;
        item.node = &node;
        item.branch = node.branch ? &*node.branch : nullptr;
    }
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        // A folder feature holding the branch login becomes two nested rows; the recursion ends at
        // branches and at folders without children.
        if (!nodes[i].branch)
            appendNodes(parent.children[size_t(i)], nodes[i].children, isLocal);
    }
}

} // namespace

// Counts records in the model and not child rows: with no stashes the section still has one child,
// the "No stashes" row, while its title reads "STASHES (0)".
qsizetype SidebarTreeModel::countOf(Section section) const
{
    if (section == Section::tags)
        return m_model->localTags().size();
    if (section == Section::stashes)
        return m_model->stashEntries().size();
    return 0;
}

std::unique_ptr<SidebarTreeModel::Item> SidebarTreeModel::makeSection(Section section) const
{
    auto item = std::make_unique<Item>();
    // The search bar and the no-matches row are top-level rows too, but kinds of their own let
    // data() tell them from headings.
    item->kind = section == Section::search      ? RowKind::searchBar
                 : section == Section::noMatches ? RowKind::noMatches
                                                 : RowKind::section;
    item->section = section;
    item->id = sectionId(section);
    item->title = sectionTitle(section, countOf(section));
    return item;
}

void SidebarTreeModel::rebuildAll()
{
    beginResetModel();
    m_sections.clear();
    for (Section section : {Section::currentBranch, Section::search}) {
        std::unique_ptr<Item> item = makeSection(section);
        fillSection(*item);
        m_sections.push_back(std::move(item));
    }
    // m_results decides which set follows the first two rows, so a rebuild during a search keeps
    // the results.
    for (auto &section : m_results ? resultSections() : refSections())
        m_sections.push_back(std::move(section));
    endResetModel();
}

// Returns the sections unattached, so setSearchResults() knows their number before it announces
// them. STASHES has to stay last: syncTagsSection() takes its insert position from that.
std::vector<std::unique_ptr<SidebarTreeModel::Item>> SidebarTreeModel::refSections() const
{
    std::vector<std::unique_ptr<Item>> sections;
    for (Section section : {Section::local, Section::remote, Section::tags, Section::stashes}) {
        if (section == Section::tags && m_model->localTags().isEmpty())
            continue;
        std::unique_ptr<Item> item = makeSection(section);
        fillSection(*item);
        sections.push_back(std::move(item));
    }
    return sections;
}

std::vector<std::unique_ptr<SidebarTreeModel::Item>> SidebarTreeModel::resultSections() const
{
    std::vector<std::unique_ptr<Item>> sections;
    // Must be called with m_results set; the optional is read without a check.
    const SidebarSearchResults &results = *m_results;
    const auto section = [this, &sections](Section kind) -> Item & {
        // The vector may reallocate as sections are added, but each Item has its own allocation,
        // so the reference returned here stays good.
        sections.push_back(makeSection(kind));
        sections.back()->records = std::make_unique<Records>();
        return *sections.back();
    };
    // Leaf rows with whole names: the folder trees are not shown while results are.
    const auto branchRows = [&section](Section kind, const QList<BranchEntry> &branches, bool isLocal) {
        if (branches.isEmpty())
            return;
        Item &parent = section(kind);
        // The rows point into this copy and not into m_results, since setSearchResults()
        // overwrites m_results while the old rows are still in the tree. QList shares its data, so
        // no record is copied.
        parent.records->branches = branches;
        fillLeaves(parent, std::as_const(parent.records->branches), RowKind::branch, isLocal,
                   [](Item &row, const BranchEntry &branch) { row.branch = &branch; });
    };
    branchRows(Section::matchedLocal, results.localBranches, true);
    branchRows(Section::matchedRemote, results.remoteBranches, false);
    if (!results.tags.isEmpty()) {
        Item &parent = section(Section::matchedTags);
        parent.records->tags = results.tags;
        fillLeaves(parent, std::as_const(parent.records->tags), RowKind::tag, true,
                   [](Item &row, const TagEntry &tag) { row.tag = &tag; });
    }
    if (!results.stashes.isEmpty()) {
        Item &parent = section(Section::matchedStashes);
        parent.records->stashes = results.stashes;
        fillLeaves(parent, std::as_const(parent.records->stashes), RowKind::stash, true,
                   [](Item &row, const StashEntry &stash) { row.stash = &stash; });
    }
    // A search that found nothing still gives one row, so the returned list is never empty.
    if (sections.empty())
        sections.push_back(makeSection(Section::noMatches));
    return sections;
}

void SidebarTreeModel::setSearchResults(const std::optional<SidebarSearchResults> &results)
{
    // Results with four empty lists differ from no results: the first show the no-matches row, the
    // second the ref sections.
    if (results == m_results)
        return;
    m_results = results;
    // Everything after the search bar's row goes; the bar's row and what stands above it stay.
    const Item *search = sectionItem(Section::search);
    // With CURRENT BRANCH, search, LOCAL, REMOTE and STASHES, the bar is row 1, so first is 2 and
    // count is 5: rows 2 to 4 are removed. Qt takes the last row inclusive, hence count - 1.
    const int first = search ? sectionRow(search) + 1 : 0;
    const int count = int(m_sections.size());
    if (count > first) {
        beginRemoveRows({}, first, count - 1);
        m_sections.erase(m_sections.begin() + first, m_sections.end());
        endRemoveRows();
    }
    // Built before beginInsertRows() because the last row number depends on how many there are:
    // three sections from row 2 give 2 to 4.
    std::vector<std::unique_ptr<Item>> sections = m_results ? resultSections() : refSections();
    if (sections.empty())
        return;
    beginInsertRows({}, first, first + int(sections.size()) - 1);
    for (auto &section : sections)
        m_sections.push_back(std::move(section));
    endInsertRows();
}

// Expects a section without children and reads nothing from it but its section value, which lets
// replaceChildren() pass a bare Item. Matched sections are left alone, as resultSections() fills
// them.
void SidebarTreeModel::fillSection(Item &section) const
{
    switch (section.section) {
    case Section::search:
    case Section::matchedLocal:
    case Section::matchedRemote:
    case Section::matchedTags:
    case Section::matchedStashes:
    case Section::noMatches:
        break;
    case Section::currentBranch:
        if (std::optional<BranchEntry> current = m_model->currentBranch()) {
            section.records = std::make_unique<Records>();
            // Moved into the records first; the row's pointer is then taken from its final place.
            section.records->current = std::move(current);
            section.children.resize(1);
            Item &row = section.children.front();
            row.kind = RowKind::branch;
            row.section = section.section;
            row.parent = &section;
            row.branch = &*section.records->current;
        }
        break;
    case Section::local:
        section.records = std::make_unique<Records>();
        section.records->localTree = m_model->localTree();
        appendNodes(section, std::as_const(section.records->localTree), true);
        break;
    case Section::remote: {
        section.records = std::make_unique<Records>();
        section.records->remoteTrees = m_model->remoteGroupedTreeNodes();
        const QList<RemoteBranchTree> &trees = std::as_const(section.records->remoteTrees);
        section.children.resize(size_t(trees.size()));
        for (qsizetype i = 0; i < trees.size(); ++i) {
            Item &group = section.children[size_t(i)];
            group.kind = RowKind::remoteGroup;
            group.section = section.section;
            group.parent = &section;
            // A group has no node to read from, so it keeps its own texts; a remote origin gets
            // the id remote.origin. A tree without nodes still gets its group row.
            group.id = u"remote."_s + trees[i].remote;
            group.title = trees[i].remote;
            group.isLocal = false;
        }
        for (qsizetype i = 0; i < trees.size(); ++i)
            appendNodes(section.children[size_t(i)], trees[i].nodes, false);
        break;
    }
    case Section::tags:
        section.records = std::make_unique<Records>();
        section.records->tags = m_model->localTags();
        fillLeaves(section, std::as_const(section.records->tags), RowKind::tag, true,
                   [](Item &row, const TagEntry &tag) { row.tag = &tag; });
        break;
    case Section::stashes:
        section.records = std::make_unique<Records>();
        section.records->stashes = m_model->stashEntries();
        if (section.records->stashes.isEmpty()) {
            section.children.resize(1);
            Item &row = section.children.front();
            row.kind = RowKind::emptyStashes;
            row.section = section.section;
            row.parent = &section;
            row.id = u"stash.none"_s;
            row.title = localized(u"No stashes"_s);
            // Leaves before fillLeaves(), whose resize to zero would drop the row just made.
            break;
        }
        fillLeaves(section, std::as_const(section.records->stashes), RowKind::stash, true,
                   [](Item &row, const StashEntry &stash) { row.stash = &stash; });
        break;
    }
}

void SidebarTreeModel::replaceChildren(Section section)
{
    Item *item = sectionItem(section);
    if (!item)
        return;
    const QModelIndex parentIndex = indexOf(item);
    if (!item->children.empty()) {
        // The old rows and records are still whole during this call, so views can read them;
        // afterwards the rows go before the records they point into.
        beginRemoveRows(parentIndex, 0, int(item->children.size()) - 1);
        item->children.clear();
        item->records.reset();
        endRemoveRows();
    }
    // Filled aside so the number of rows is known before beginInsertRows(); with none, that call
    // would announce a range from 0 to -1.
    Item filled;
    filled.section = section;
    fillSection(filled);
    if (filled.children.empty())
        return;
    beginInsertRows(parentIndex, 0, int(filled.children.size()) - 1);
    // The rows move with their buffer: only the top ones need their new parent.
    item->children = std::move(filled.children);
    // Moving the unique_ptr leaves the Records object where it is, so the rows' record pointers
    // hold, the one into `current` included.
    item->records = std::move(filled.records);
    // `filled` ends with this method; a child still pointing at it would send parent() to a dead
    // object.
    for (Item &child : item->children)
        child.parent = item;
    endInsertRows();
}

void SidebarTreeModel::syncTagsSection()
{
    // While results are shown there is no TAGS section; it comes back with the ref sections.
    if (m_results)
        return;
    const bool wanted = !m_model->localTags().isEmpty();
    Item *tags = sectionItem(Section::tags);
    if (wanted && !tags) {
        // TAGS stands before STASHES.
        const int row = int(m_sections.size()) - 1;
        // With five top-level rows, size - 1 is 4: TAGS takes row 4 and STASHES moves to 5.
        std::unique_ptr<Item> item = makeSection(Section::tags);
        fillSection(*item);
        beginInsertRows({}, row, row);
        m_sections.insert(m_sections.begin() + row, std::move(item));
        endInsertRows();
    } else if (!wanted && tags) {
        const int row = sectionRow(tags);
        beginRemoveRows({}, row, row);
        m_sections.erase(m_sections.begin() + row);
        endRemoveRows();
    } else if (tags) {
        // The heading's row stays, so indexes to it remain valid while its children are swapped.
        replaceChildren(Section::tags);
        refreshSectionTitle(Section::tags);
    }
}

void SidebarTreeModel::retitleSections()
{
    for (const std::unique_ptr<Item> &item : m_sections)
        refreshSectionTitle(item->section);
}

void SidebarTreeModel::refreshSectionTitle(Section section)
{
    Item *item = sectionItem(section);
    if (!item)
        return;
    item->title = sectionTitle(section, countOf(section));
    const QModelIndex index = indexOf(item);
    Q_EMIT dataChanged(index, index);
}

// Names on one side alone have changed state: {a, b} against {b, c} gives {a, c}, and b needs no
// repaint.
QSet<QString> SidebarTreeModel::changedNames(const QSet<QString> &before, const QSet<QString> &after)
{
    QSet<QString> names;
    for (const QString &name : before) {
        if (!after.contains(name))
            names.insert(name);
    }
    for (const QString &name : after) {
        if (!before.contains(name))
            names.insert(name);
    }
    return names;
}

void SidebarTreeModel::repaintRowsNamed(const QSet<QString> &names)
{
    if (names.isEmpty())
        return;
    std::vector<const Item *> stack;
    for (const auto &section : m_sections)
        stack.push_back(section.get());
    while (!stack.empty()) {
        const Item *item = stack.back();
        stack.pop_back();
        const QString *name = item->branch ? &item->branch->name : item->tag ? &item->tag->name : nullptr;
        // The walk does not stop at the first hit, since one name can have several rows, such as
        // the current branch and its row under LOCAL.
        if (name && names.contains(*name)) {
            const QModelIndex index = indexOf(item);
            Q_EMIT dataChanged(index, index);
        }
        for (const Item &child : item->children)
            stack.push_back(&child);
    }
}
