/*
 * Keeps all rows, flat or nested, in one array and answers Qt's model calls by position in it. An
 * index carries its row's position in m_items as internal id, and the stored parent and child
 * links are positions too, so moving between rows is a lookup. setFlat and setTree rebuild
 * everything inside a model reset, after which earlier indexes no longer hold. A hash from file id
 * to position serves indexOfFile and selectionOf.
 */
#include "Views/Changes/StageListModel.h"

#include "Models/LastPathComponent.h"
#include "Models/ShownPath.h"
#include "Views/Changes/StageFileRowView.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

StageListModel::StageListModel(QObject *parent) : QAbstractItemModel(parent) {}

void StageListModel::setFlat(const QList<FileChange> &files, const QHash<QString, QString> &displayNames)
{
    beginResetModel();
    m_items.clear();
    m_roots.clear();
    m_itemOfFile.clear();
    m_isTree = false;
    m_items.reserve(files.size());
    m_roots.reserve(files.size());
    for (const FileChange &file : files) {
        Item item;
        item.file = file;
        item.id = file.id;
        const auto name = displayNames.constFind(file.id);
        if (name != displayNames.cend())
            item.displayName = *name;
        item.name = item.displayName.value_or(lastPathComponent(file.path));
        item.shownName = shownPath(item.name);
        item.row = int(m_roots.size());
        // Taken before the append, so the size is the position the item is about to get. insert
        // replaces an earlier entry: of two files with the same id, both are shown but only the
        // later is found by id.
        m_itemOfFile.insert(file.id, int(m_items.size()));
        m_roots.append(int(m_items.size()));
        m_items.append(std::move(item));
    }
    endResetModel();
}

// Appends the node, then its subtree depth first, and returns the node's position. A first root
// folder with two files takes position 0 and the files 1 and 2; both files get parent 0, with rows
// 0 and 1.
int StageListModel::addTreeNode(const FileTreeNode &node, int parent, int row)
{
    const int at = int(m_items.size());
    Item item;
    item.file = node.file;
    item.id = node.file ? node.file->id : node.id;
    item.name = node.name;
    item.shownName = shownPath(node.name);
    if (node.file)
        item.displayName = node.name;
    item.parent = parent;
    item.row = row;
    m_items.append(std::move(item));
    if (node.file)
        m_itemOfFile.insert(node.file->id, at);
    QList<int> children;
    children.reserve(node.children.size());
    for (qsizetype i = 0; i < node.children.size(); ++i)
        children.append(addTreeNode(node.children.at(i), at, int(i)));
    // Reached through its position, not a reference kept from above: the recursive calls append to
    // m_items and may move its storage.
    m_items[at].children = std::move(children);
    return at;
}

void StageListModel::setTree(const QList<FileTreeNode> &nodes)
{
    beginResetModel();
    m_items.clear();
    m_roots.clear();
    m_itemOfFile.clear();
    m_isTree = true;
    for (qsizetype i = 0; i < nodes.size(); ++i)
        m_roots.append(addTreeNode(nodes.at(i), -1, int(i)));
    endResetModel();
}

QModelIndex StageListModel::indexOfFile(const QString &id) const
{
    const auto found = m_itemOfFile.constFind(id);
    if (found == m_itemOfFile.cend())
        return {};
    // Row, column and internal id must match what index() builds for the same row, or the two
    // indexes would not compare equal.
    return createIndex(m_items.at(*found).row, 0, quintptr(*found));
}

QItemSelection StageListModel::selectionOf(const QSet<QString> &ids) const
{
    // (parent item, row) of every shown file: sorted, a run is consecutive rows of one parent.
    std::vector<std::pair<int, int>> rows;
    rows.reserve(size_t(std::min(ids.size(), qsizetype(m_itemOfFile.size()))));
    for (const QString &id : ids) {
        const auto found = m_itemOfFile.constFind(id);
        if (found != m_itemOfFile.cend())
            rows.emplace_back(m_items.at(*found).parent, m_items.at(*found).row);
    }
    // Pairs sort by parent, then by row; top-level rows have parent -1 and come first.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QItemSelection selection;
    const auto indexAt = [this](int parent, int row) {
        const QList<int> &siblings = parent < 0 ? m_roots : m_items.at(parent).children;
        return createIndex(row, 0, quintptr(siblings.at(row)));
    };
    // Each pass grows one run while the parent stays the same and the row goes up by one.
    // Top-level rows 0, 1, 2 and 5 give two ranges, 0 to 2 and 5 alone. A new parent also ends a
    // run, since a range's two corners must share a parent.
    for (size_t first = 0; first < rows.size();) {
        size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1].first == rows[first].first
               && rows[last + 1].second == rows[last].second + 1)
            ++last;
        selection.append(QItemSelectionRange(indexAt(rows[first].first, rows[first].second),
                                             indexAt(rows[last].first, rows[last].second)));
        first = last + 1;
    }
    return selection;
}

// The pointer leads into m_items, so it is good only until the next setFlat or setTree. It is null
// for a folder, an invalid index or an index of another model, whose internal id would mean
// nothing here.
const FileChange *StageListModel::fileAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const Item &item = m_items.at(int(index.internalId()));
    return item.file ? &*item.file : nullptr;
}

QModelIndex StageListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const QList<int> &rows = parent.isValid() ? m_items.at(int(parent.internalId())).children : m_roots;
    if (row >= rows.size())
        return {};
    return createIndex(row, 0, quintptr(rows.at(row)));
}

QModelIndex StageListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const int parent = m_items.at(int(child.internalId())).parent;
    if (parent < 0)
        return {};
    // An index needs the parent's row among its own siblings, which is why every item stores its
    // row.
    return createIndex(m_items.at(parent).row, 0, quintptr(parent));
}

int StageListModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? m_items.at(int(parent.internalId())).children.size() : m_roots.size());
}

int StageListModel::columnCount(const QModelIndex &) const { return 1; }

QVariant StageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Item &item = m_items.at(int(index.internalId()));
    switch (role) {
    case Qt::DisplayRole:
        return item.shownName;
    case Qt::ToolTipRole: {
        if (!item.file)
            return {};
        StageFileRowView row;
        row.file = *item.file;
        return row.toolTip();
    }
    case FileRole:
        return item.file ? QVariant::fromValue(*item.file) : QVariant();
    case IdRole:
        return item.id;
    case IsFolderRole:
        return !item.file.has_value();
    case IdentifierRole:
        if (m_isTree || !item.file)
            return {};
        return QString(u"changes-pane.file."_s + item.file->path);
    case DisplayNameRole:
        return item.displayName ? QVariant(*item.displayName) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags StageListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Folders only open and close; a selection is made of files.
    if (!m_items.at(int(index.internalId())).file)
        return Qt::ItemIsEnabled;
    // ItemNeverHasChildren tells the view that a file row need not be asked for children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
