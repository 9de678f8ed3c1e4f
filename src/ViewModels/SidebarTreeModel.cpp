#include "ViewModels/SidebarTreeModel.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/SidebarViewModel.h"

#include <array>

using namespace Qt::StringLiterals;

// The lists a section's rows point into: shared copies of the model's lists, so the rows copy no
// record and stay valid until the section's rows are replaced, whatever the model does meanwhile.
struct SidebarTreeModel::Records
{
    std::optional<BranchEntry> current;
    QList<BranchTreeNode> localTree;
    QList<RemoteBranchTree> remoteTrees;
    QList<BranchEntry> branches;
    QList<TagEntry> tags;
    QList<StashEntry> stashes;
};

struct SidebarTreeModel::Item
{
    RowKind kind = RowKind::section;
    // The section the row belongs to (a section's own).
    Section section = Section::local;
    bool isLocal = true;
    // Null for a section.
    Item *parent = nullptr;
    // The records behind the row, inside its section's records.
    const BranchTreeNode *node = nullptr;
    const BranchEntry *branch = nullptr;
    const TagEntry *tag = nullptr;
    const StashEntry *stash = nullptr;
    // Only rows that show no record's own id or name keep texts of their own.
    QString id;
    QString title;
    // Sized once before they are filled, so the rows' addresses (the indexes' pointers) hold.
    std::vector<Item> children;
    std::unique_ptr<Records> records;

    int row() const
    {
        return parent ? int(this - parent->children.data()) : 0;
    }

    // The pieces of the id: rows made from records have ids made from theirs, built only when
    // asked for, and looked up without being built.
    std::array<QStringView, 4> idParts() const
    {
        switch (kind) {
        case RowKind::folder:
            return {node->id};
        case RowKind::branch:
            if (node)
                return {node->id};
            if (section == Section::currentBranch)
                return {branch->fullRefName};
            return {u"match.", branch->fullRefName};
        case RowKind::tag:
            return {section == Section::matchedTags ? u"match.tag." : u"tag.", tag->name, u":", tag->hash};
        case RowKind::stash:
            return {section == Section::matchedStashes ? u"match.stash." : u"stash.", stash->hash};
        case RowKind::section:
        case RowKind::remoteGroup:
        case RowKind::emptyStashes:
        case RowKind::searchBar:
        case RowKind::noMatches:
            break;
        }
        return {id};
    }

    QString idText() const
    {
        const std::array<QStringView, 4> parts = idParts();
        QString text;
        qsizetype size = 0;
        for (QStringView part : parts)
            size += part.size();
        text.reserve(size);
        for (QStringView part : parts)
            text.append(part);
        return text;
    }

    bool hasId(QStringView text) const
    {
        for (QStringView part : idParts()) {
            if (!text.startsWith(part))
                return false;
            text = text.sliced(part.size());
        }
        return text.isEmpty();
    }

    QString titleText() const
    {
        switch (kind) {
        case RowKind::folder:
            return node->name;
        case RowKind::branch:
            return node ? node->name : branch->name;
        case RowKind::tag:
            return tag->name;
        case RowKind::stash:
            return stash->message;
        case RowKind::section:
        case RowKind::remoteGroup:
        case RowKind::emptyStashes:
        case RowKind::searchBar:
        case RowKind::noMatches:
            break;
        }
        return title;
    }
};

namespace {

using Item = SidebarTreeModel::Item;
using RowKind = SidebarTreeModel::RowKind;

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
        if (!nodes[i].branch)
            appendNodes(parent.children[size_t(i)], nodes[i].children, isLocal);
    }
}

} // namespace

SidebarTreeModel::SidebarTreeModel(SidebarViewModel &model, QObject *parent)
    : QAbstractItemModel(parent), m_model(&model)
{
    rebuildAll();
    connect(&model, &SidebarViewModel::treesChanged, this, [this] {
        replaceChildren(Section::local);
        replaceChildren(Section::remote);
    });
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
        if (m_shownSelection)
            names.insert(*m_shownSelection);
        m_shownSelection = m_model->selectedBranchName();
        if (m_shownSelection)
            names.insert(*m_shownSelection);
        repaintRowsNamed(names);
    });
    connect(&model, &SidebarViewModel::detailsChanged, this, [this] {
        QSet<QString> names = changedNames(m_shownMerged, m_model->mergedBranchNames());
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
    for (auto &section : m_results ? resultSections() : refSections())
        m_sections.push_back(std::move(section));
    endResetModel();
}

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
    const SidebarSearchResults &results = *m_results;
    const auto section = [this, &sections](Section kind) -> Item & {
        sections.push_back(makeSection(kind));
        sections.back()->records = std::make_unique<Records>();
        return *sections.back();
    };
    // Leaf rows with whole names: the folder trees are not shown while results are.
    const auto branchRows = [&section](Section kind, const QList<BranchEntry> &branches, bool isLocal) {
        if (branches.isEmpty())
            return;
        Item &parent = section(kind);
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
    if (sections.empty())
        sections.push_back(makeSection(Section::noMatches));
    return sections;
}

void SidebarTreeModel::setSearchResults(const std::optional<SidebarSearchResults> &results)
{
    if (results == m_results)
        return;
    m_results = results;
    // Everything after the search bar's row goes; the bar's row and what stands above it stay.
    const Item *search = sectionItem(Section::search);
    const int first = search ? sectionRow(search) + 1 : 0;
    const int count = int(m_sections.size());
    if (count > first) {
        beginRemoveRows({}, first, count - 1);
        m_sections.erase(m_sections.begin() + first, m_sections.end());
        endRemoveRows();
    }
    std::vector<std::unique_ptr<Item>> sections = m_results ? resultSections() : refSections();
    if (sections.empty())
        return;
    beginInsertRows({}, first, first + int(sections.size()) - 1);
    for (auto &section : sections)
        m_sections.push_back(std::move(section));
    endInsertRows();
}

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
            break;
        }
        fillLeaves(section, std::as_const(section.records->stashes), RowKind::stash, true,
                   [](Item &row, const StashEntry &stash) { row.stash = &stash; });
        break;
    }
}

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

void SidebarTreeModel::replaceChildren(Section section)
{
    Item *item = sectionItem(section);
    if (!item)
        return;
    const QModelIndex parentIndex = indexOf(item);
    if (!item->children.empty()) {
        beginRemoveRows(parentIndex, 0, int(item->children.size()) - 1);
        item->children.clear();
        item->records.reset();
        endRemoveRows();
    }
    Item filled;
    filled.section = section;
    fillSection(filled);
    if (filled.children.empty())
        return;
    beginInsertRows(parentIndex, 0, int(filled.children.size()) - 1);
    // The rows move with their buffer: only the top ones need their new parent.
    item->children = std::move(filled.children);
    item->records = std::move(filled.records);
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
        replaceChildren(Section::tags);
        refreshSectionTitle(Section::tags);
    }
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
        if (name && names.contains(*name)) {
            const QModelIndex index = indexOf(item);
            Q_EMIT dataChanged(index, index);
        }
        for (const Item &child : item->children)
            stack.push_back(&child);
    }
}

SidebarTreeModel::Item *SidebarTreeModel::itemAt(const QModelIndex &index) const
{
    return static_cast<Item *>(index.internalPointer());
}

QModelIndex SidebarTreeModel::indexOf(const Item *item) const
{
    if (!item)
        return {};
    return createIndex(item->parent ? item->row() : sectionRow(item), 0, const_cast<Item *>(item));
}

QModelIndex SidebarTreeModel::index(int row, int column, const QModelIndex &parent) const
{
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
            return QString(item.id).replace(u'.', u'-');
        case RowKind::searchBar:
            return u"sidebar-search"_s;
        case RowKind::noMatches:
            return u"sidebar-no-matches"_s;
        }
        return {};
    case DefaultExpandedRole:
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
