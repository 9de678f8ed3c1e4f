#include "ViewModels/SidebarTreeModel.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/SidebarViewModel.h"

using namespace Qt::StringLiterals;

struct SidebarTreeModel::Item
{
    RowKind kind = RowKind::section;
    Section section = Section::local;
    QString id;
    QString title;
    bool isLocal = true;
    std::optional<BranchEntry> branch;
    std::optional<TagEntry> tag;
    std::optional<StashEntry> stash;
    Item *parent = nullptr;
    std::vector<std::unique_ptr<Item>> children;

    Item *append(std::unique_ptr<Item> child)
    {
        child->parent = this;
        children.push_back(std::move(child));
        return children.back().get();
    }
    int row() const
    {
        if (!parent)
            return 0;
        for (size_t i = 0; i < parent->children.size(); ++i) {
            if (parent->children[i].get() == this)
                return int(i);
        }
        return 0;
    }
};

namespace {

using Item = std::unique_ptr<SidebarTreeModel::Item>;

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

} // namespace

SidebarTreeModel::SidebarTreeModel(SidebarViewModel &model, QObject *parent)
    : QAbstractItemModel(parent), m_model(&model), m_root(std::make_unique<Item>())
{
    rebuildAll();
    connect(&model, &SidebarViewModel::treesChanged, this, [this] {
        replaceChildren(Section::local);
        replaceChildren(Section::remote);
    });
    connect(&model, &SidebarViewModel::branchesChanged, this, [this] {
        const Item *current = sectionItem(Section::currentBranch);
        const std::optional<BranchEntry> shown =
            current && !current->children.empty() ? current->children.front()->branch : std::nullopt;
        if (shown != m_model->currentBranch())
            replaceChildren(Section::currentBranch);
    });
    connect(&model, &SidebarViewModel::tagsChanged, this, [this] { syncTagsSection(); });
    connect(&model, &SidebarViewModel::stashesChanged, this, [this] {
        replaceChildren(Section::stashes);
        refreshSectionTitle(Section::stashes);
    });
    for (auto signal : {&SidebarViewModel::detailsChanged, &SidebarViewModel::selectionChanged,
                        &SidebarViewModel::remoteTagNamesChanged, &SidebarViewModel::loadingChanged})
        connect(&model, signal, this, [this] { repaintAll(); });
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

void SidebarTreeModel::rebuildAll()
{
    beginResetModel();
    m_root->children.clear();
    for (Section section : {Section::currentBranch, Section::search}) {
        auto item = std::make_unique<Item>();
        item->kind = section == Section::search ? RowKind::searchBar : RowKind::section;
        item->section = section;
        item->id = sectionId(section);
        item->title = sectionTitle(section, 0);
        fillSection(*item);
        m_root->append(std::move(item));
    }
    for (auto &section : m_results ? resultSections() : refSections())
        m_root->append(std::move(section));
    endResetModel();
}

std::vector<std::unique_ptr<SidebarTreeModel::Item>> SidebarTreeModel::refSections() const
{
    std::vector<std::unique_ptr<Item>> sections;
    for (Section section : {Section::local, Section::remote, Section::tags, Section::stashes}) {
        if (section == Section::tags && m_model->localTags().isEmpty())
            continue;
        auto item = std::make_unique<Item>();
        item->kind = RowKind::section;
        item->section = section;
        item->id = sectionId(section);
        fillSection(*item);
        const qsizetype count = section == Section::tags      ? m_model->localTags().size()
                                : section == Section::stashes ? m_model->stashEntries().size()
                                                              : 0;
        item->title = sectionTitle(section, count);
        sections.push_back(std::move(item));
    }
    return sections;
}

std::vector<std::unique_ptr<SidebarTreeModel::Item>> SidebarTreeModel::resultSections() const
{
    std::vector<std::unique_ptr<Item>> sections;
    const SidebarSearchResults &results = *m_results;
    const auto section = [&sections](Section kind) {
        auto item = std::make_unique<Item>();
        item->kind = RowKind::section;
        item->section = kind;
        item->id = sectionId(kind);
        item->title = sectionTitle(kind, 0);
        sections.push_back(std::move(item));
        return sections.back().get();
    };
    // Leaf rows with whole names: the folder trees are not shown while results are.
    const auto branchRows = [&section](Section kind, const QList<BranchEntry> &branches, bool isLocal) {
        if (branches.isEmpty())
            return;
        Item *parent = section(kind);
        for (const BranchEntry &branch : branches) {
            auto row = std::make_unique<Item>();
            row->kind = RowKind::branch;
            row->id = u"match."_s + branch.fullRefName;
            row->title = branch.name;
            row->isLocal = isLocal;
            row->branch = branch;
            parent->append(std::move(row));
        }
    };
    branchRows(Section::matchedLocal, results.localBranches, true);
    branchRows(Section::matchedRemote, results.remoteBranches, false);
    if (!results.tags.isEmpty()) {
        Item *parent = section(Section::matchedTags);
        for (const TagEntry &tag : results.tags) {
            auto row = std::make_unique<Item>();
            row->kind = RowKind::tag;
            row->id = u"match.tag."_s + tag.id();
            row->title = tag.name;
            row->tag = tag;
            parent->append(std::move(row));
        }
    }
    if (!results.stashes.isEmpty()) {
        Item *parent = section(Section::matchedStashes);
        for (const StashEntry &stash : results.stashes) {
            auto row = std::make_unique<Item>();
            row->kind = RowKind::stash;
            row->id = u"match.stash."_s + stash.hash;
            row->title = stash.message;
            row->stash = stash;
            parent->append(std::move(row));
        }
    }
    if (sections.empty()) {
        auto item = std::make_unique<Item>();
        item->kind = RowKind::noMatches;
        item->section = Section::noMatches;
        item->id = sectionId(Section::noMatches);
        item->title = sectionTitle(Section::noMatches, 0);
        sections.push_back(std::move(item));
    }
    return sections;
}

void SidebarTreeModel::setSearchResults(const std::optional<SidebarSearchResults> &results)
{
    if (results == m_results)
        return;
    m_results = results;
    // Everything after the search bar's row goes; the bar's row and what stands above it stay.
    const Item *search = sectionItem(Section::search);
    const int first = search ? search->row() + 1 : 0;
    const int count = int(m_root->children.size());
    if (count > first) {
        beginRemoveRows({}, first, count - 1);
        m_root->children.erase(m_root->children.begin() + first, m_root->children.end());
        endRemoveRows();
    }
    std::vector<std::unique_ptr<Item>> sections = m_results ? resultSections() : refSections();
    if (sections.empty())
        return;
    beginInsertRows({}, first, first + int(sections.size()) - 1);
    for (auto &section : sections)
        m_root->append(std::move(section));
    endInsertRows();
}

namespace {

void appendNodes(SidebarTreeModel::Item &parent, const QList<BranchTreeNode> &nodes, bool isLocal);

} // namespace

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
        if (const std::optional<BranchEntry> current = m_model->currentBranch()) {
            auto row = std::make_unique<Item>();
            row->kind = RowKind::branch;
            row->id = current->fullRefName;
            row->title = current->name;
            row->branch = current;
            section.append(std::move(row));
        }
        break;
    case Section::local:
        appendNodes(section, m_model->localTree(), true);
        break;
    case Section::remote:
        for (const RemoteBranchTree &tree : m_model->remoteGroupedTreeNodes()) {
            auto group = std::make_unique<Item>();
            group->kind = RowKind::remoteGroup;
            group->id = u"remote."_s + tree.remote;
            group->title = tree.remote;
            group->isLocal = false;
            Item *added = section.append(std::move(group));
            appendNodes(*added, tree.nodes, false);
        }
        break;
    case Section::tags:
        for (const TagEntry &tag : m_model->localTags()) {
            auto row = std::make_unique<Item>();
            row->kind = RowKind::tag;
            row->id = u"tag."_s + tag.id();
            row->title = tag.name;
            row->tag = tag;
            section.append(std::move(row));
        }
        break;
    case Section::stashes:
        if (m_model->stashEntries().isEmpty()) {
            auto row = std::make_unique<Item>();
            row->kind = RowKind::emptyStashes;
            row->id = u"stash.none"_s;
            row->title = localized(u"No stashes"_s);
            section.append(std::move(row));
        }
        for (const StashEntry &stash : m_model->stashEntries()) {
            auto row = std::make_unique<Item>();
            row->kind = RowKind::stash;
            row->id = u"stash."_s + stash.hash;
            row->title = stash.message;
            row->stash = stash;
            section.append(std::move(row));
        }
        break;
    }
}

namespace {

void appendNodes(SidebarTreeModel::Item &parent, const QList<BranchTreeNode> &nodes, bool isLocal)
{
    for (const BranchTreeNode &node : nodes) {
        auto item = std::make_unique<SidebarTreeModel::Item>();
        item->id = node.id;
        item->title = node.name;
        item->isLocal = isLocal;
        item->branch = node.branch;
        // A node that is a branch is one row: whatever lies below it is not shown.
        item->kind = node.branch ? SidebarTreeModel::RowKind::branch : SidebarTreeModel::RowKind::folder;
        SidebarTreeModel::Item *added = parent.append(std::move(item));
        if (!node.branch)
            appendNodes(*added, node.children, isLocal);
    }
}

} // namespace

SidebarTreeModel::Item *SidebarTreeModel::sectionItem(Section section) const
{
    for (const auto &item : m_root->children) {
        if (item->section == section)
            return item.get();
    }
    return nullptr;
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
        endRemoveRows();
    }
    auto filled = std::make_unique<Item>();
    filled->section = section;
    fillSection(*filled);
    if (filled->children.empty())
        return;
    beginInsertRows(parentIndex, 0, int(filled->children.size()) - 1);
    for (auto &child : filled->children)
        item->append(std::move(child));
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
        const int row = int(m_root->children.size()) - 1;
        auto item = std::make_unique<Item>();
        item->kind = RowKind::section;
        item->section = Section::tags;
        item->id = sectionId(Section::tags);
        item->title = sectionTitle(Section::tags, m_model->localTags().size());
        fillSection(*item);
        item->parent = m_root.get();
        beginInsertRows({}, row, row);
        m_root->children.insert(m_root->children.begin() + row, std::move(item));
        endInsertRows();
    } else if (!wanted && tags) {
        const int row = tags->row();
        beginRemoveRows({}, row, row);
        m_root->children.erase(m_root->children.begin() + row);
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
    const qsizetype count = section == Section::tags ? m_model->localTags().size() : m_model->stashEntries().size();
    item->title = sectionTitle(section, count);
    const QModelIndex index = indexOf(item);
    Q_EMIT dataChanged(index, index);
}

void SidebarTreeModel::repaintAll()
{
    if (m_root->children.empty())
        return;
    Q_EMIT dataChanged(index(0, 0), index(int(m_root->children.size()) - 1, 0));
    repaintChildren(*m_root);
}

void SidebarTreeModel::repaintChildren(const Item &parent)
{
    for (const auto &child : parent.children) {
        if (child->children.empty())
            continue;
        const QModelIndex parentIndex = indexOf(child.get());
        Q_EMIT dataChanged(index(0, 0, parentIndex), index(int(child->children.size()) - 1, 0, parentIndex));
        repaintChildren(*child);
    }
}

SidebarTreeModel::Item *SidebarTreeModel::itemAt(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Item *>(index.internalPointer()) : m_root.get();
}

QModelIndex SidebarTreeModel::indexOf(const Item *item) const
{
    if (!item || item == m_root.get())
        return {};
    return createIndex(item->row(), 0, const_cast<Item *>(item));
}

QModelIndex SidebarTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Item *item = itemAt(parent);
    if (column != 0 || row < 0 || size_t(row) >= item->children.size())
        return {};
    return createIndex(row, 0, item->children[size_t(row)].get());
}

QModelIndex SidebarTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(itemAt(child)->parent);
}

int SidebarTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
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

SidebarTreeModel::RowKind SidebarTreeModel::kind(const QModelIndex &index) const { return itemAt(index)->kind; }

std::optional<BranchEntry> SidebarTreeModel::branchAt(const QModelIndex &index) const
{
    return index.isValid() ? itemAt(index)->branch : std::nullopt;
}

std::optional<TagEntry> SidebarTreeModel::tagAt(const QModelIndex &index) const
{
    return index.isValid() ? itemAt(index)->tag : std::nullopt;
}

std::optional<StashEntry> SidebarTreeModel::stashAt(const QModelIndex &index) const
{
    return index.isValid() ? itemAt(index)->stash : std::nullopt;
}

QModelIndex SidebarTreeModel::indexOfId(const QString &id) const
{
    std::vector<const Item *> stack{m_root.get()};
    while (!stack.empty()) {
        const Item *item = stack.back();
        stack.pop_back();
        if (item != m_root.get() && item->id == id)
            return indexOf(item);
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
            stack.push_back(it->get());
    }
    return {};
}

QVariant SidebarTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_model)
        return {};
    const Item &item = *itemAt(index);
    const SidebarViewModel &model = *m_model;
    const std::optional<BranchEntry> &branch = item.branch;
    switch (role) {
    case Qt::DisplayRole:
        return item.title;
    case KindRole:
        return int(item.kind);
    case IdRole:
        return item.id;
    case IdentifierRole:
        switch (item.kind) {
        case RowKind::branch:
            return QString(u"branch-"_s + branch->name);
        case RowKind::folder:
            return QString(u"folder-"_s + item.title);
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
