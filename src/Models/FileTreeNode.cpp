#include "Models/FileTreeNode.h"

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// UTF-16 code units compare like code points once the surrogates are moved above U+FFFF.
char16_t codePointRank(char16_t unit)
{
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    if (unit >= 0xD800)
        return char16_t(unit + 0x2000);
    return unit;
}

bool codePointLess(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointRank(x) < codePointRank(y);
    }
    return a.size() < b.size();
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool sameText(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size()) * sizeof(char16_t)) == 0;
}

constexpr qint32 noNode = -1;

// Every path piece ever named while building, keyed by its folder and name. Nodes are never
// removed: a path that a later one replaces only leaves its node unshown.
class PieceTrie
{
public:
    struct Node
    {
        // A view into the path of a change that the build reads, which outlives the build.
        QStringView name;
        qint32 parent = noNode;
        qint32 firstChild = noNode;
        qint32 nextSibling = noNode;
        // The change shown here, if this is a file of the tree.
        qint32 change = noNode;
        // Some change ends here, shown or replaced.
        bool ended = false;
        // A shown change lies here or below.
        bool shown = false;
    };

    explicit PieceTrie(qsizetype expectedNodes)
    {
        m_nodes.reserve(size_t(expectedNodes) + 1);
        m_nodes.emplace_back(); // the root
        grow(std::bit_ceil(size_t(std::max<qsizetype>(expectedNodes, 8)) * 2));
    }

    Node &operator[](qint32 index) { return m_nodes[size_t(index)]; }
    const Node &operator[](qint32 index) const { return m_nodes[size_t(index)]; }
    qint32 size() const { return qint32(m_nodes.size()); }

    // The child of `parent` called `name`, or noNode.
    qint32 find(qint32 parent, QStringView name) const
    {
        const size_t hash = hashOf(parent, name);
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const Slot &slot = m_slots[at];
            if (slot.node == noNode)
                return noNode;
            if (slot.hash == quint32(hash) && slot.parent == parent && sameText(m_nodes[size_t(slot.node)].name, name))
                return slot.node;
        }
    }

    // The child of `parent` called `name`, made if it is new; `made` tells which.
    qint32 findOrAdd(qint32 parent, QStringView name, bool &made)
    {
        const size_t hash = hashOf(parent, name);
        size_t at = hash & m_mask;
        for (;; at = (at + 1) & m_mask) {
            const Slot &slot = m_slots[at];
            if (slot.node == noNode)
                break;
            if (slot.hash == quint32(hash) && slot.parent == parent
                && sameText(m_nodes[size_t(slot.node)].name, name)) {
                made = false;
                return slot.node;
            }
        }
        made = true;
        const qint32 index = qint32(m_nodes.size());
        Node &node = m_nodes.emplace_back();
        node.name = name;
        node.parent = parent;
        Node &folder = m_nodes[size_t(parent)];
        node.nextSibling = folder.firstChild;
        folder.firstChild = index;
        m_slots[at] = Slot{index, parent, quint32(hash)};
        // Half full at most keeps the probes short.
        if (m_nodes.size() * 2 > m_slots.size())
            grow(m_slots.size() * 2);
        return index;
    }

private:
    struct Slot
    {
        qint32 node = noNode;
        qint32 parent = noNode;
        quint32 hash = 0;
    };

    static size_t hashOf(qint32 parent, QStringView name) { return qHash(name, size_t(parent) * 0x9E3779B97F4A7C15u); }

    void grow(size_t capacity)
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(capacity));
        m_mask = capacity - 1;
        for (const Slot &slot : old) {
            if (slot.node == noNode)
                continue;
            size_t at = hashOf(slot.parent, m_nodes[size_t(slot.node)].name) & m_mask;
            while (m_slots[at].node != noNode)
                at = (at + 1) & m_mask;
            m_slots[at] = slot;
        }
    }

    std::vector<Node> m_nodes;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// Splits a path into its non-empty pieces.
void splitPath(QStringView path, std::vector<QStringView> &pieces)
{
    pieces.clear();
    qsizetype start = 0;
    while (start < path.size()) {
        qsizetype slash = path.indexOf(u'/', start);
        if (slash < 0)
            slash = path.size();
        if (slash > start)
            pieces.push_back(path.sliced(start, slash - start));
        start = slash + 1;
    }
}

// Files are inserted latest first. A change is shown unless a later one names the same path,
// a folder above it (a file there replaces the folder) or a path below it (the file gives way to
// the folder): exactly the changes that survive inserting them all in order.
void insertAll(PieceTrie &trie, const QList<FileChange> &changes)
{
    std::vector<QStringView> pieces;
    // Status output is sorted by path, so neighbours share their folders: reuse their nodes. Only
    // folders that no later file replaced are kept for reuse.
    std::vector<QStringView> previousPieces;
    std::vector<qint32> previousFolders;
    for (qsizetype i = changes.size() - 1; i >= 0; --i) {
        splitPath(changes[i].path, pieces);
        if (pieces.empty())
            continue;
        qint32 level = 0;
        size_t depth = 0;
        while (depth + 1 < pieces.size() && depth < previousFolders.size()
               && sameText(pieces[depth], previousPieces[depth])) {
            level = previousFolders[depth];
            ++depth;
        }
        previousFolders.resize(depth);
        std::swap(previousPieces, pieces);
        const std::vector<QStringView> &path = previousPieces;
        bool replaced = false;
        for (; depth + 1 < path.size(); ++depth) {
            bool made = false;
            level = trie.findOrAdd(level, path[depth], made);
            // A later file here replaced the folder holding this change, and so everything an
            // earlier change could still share with this one.
            if (trie[level].ended) {
                replaced = true;
                break;
            }
            previousFolders.push_back(level);
        }
        if (replaced)
            continue;
        bool made = false;
        PieceTrie::Node &node = trie[trie.findOrAdd(level, path.back(), made)];
        // An existing node means a later change of this path or below it: this one is replaced,
        // but it still replaces the earlier changes below it.
        node.ended = true;
        if (made)
            node.change = qint32(i);
    }
}

void markShown(PieceTrie &trie)
{
    for (qint32 at = 1; at < trie.size(); ++at) {
        if (trie[at].change == noNode)
            continue;
        for (qint32 up = at; up != noNode && !trie[up].shown; up = trie[up].parent)
            trie[up].shown = true;
    }
}

QList<FileTreeNode> nodesOf(const PieceTrie &trie, qint32 folder, const QString &parentPath,
                            const QList<FileChange> &changes)
{
    struct Keyed
    {
        bool isFile;
        // The name itself, or its NFC form (held in `normalized`) when that may differ.
        QStringView key;
        QString normalized;
        qint32 node;
    };
    std::vector<Keyed> keyed;
    bool ascii = true;
    for (qint32 child = trie[folder].firstChild; child != noNode; child = trie[child].nextSibling) {
        const PieceTrie::Node &node = trie[child];
        if (!node.shown)
            continue;
        Keyed k{node.change != noNode, node.name, {}, child};
        if (!isAscii(node.name)) {
            ascii = false;
            k.normalized = node.name.toString().normalized(QString::NormalizationForm_C);
        }
        keyed.push_back(std::move(k));
    }
    for (Keyed &k : keyed) {
        if (!k.normalized.isNull())
            k.key = k.normalized;
    }
    // Folders, then files; by code point after NFC, and names equal after NFC by code unit.
    // For ASCII names all three orders are one.
    if (ascii) {
        std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
            if (a.isFile != b.isFile)
                return !a.isFile;
            return a.key < b.key;
        });
    } else {
        std::sort(keyed.begin(), keyed.end(), [&trie](const Keyed &a, const Keyed &b) {
            if (a.isFile != b.isFile)
                return !a.isFile;
            if (codePointLess(a.key, b.key))
                return true;
            if (codePointLess(b.key, a.key))
                return false;
            return trie[a.node].name < trie[b.node].name;
        });
    }

    QList<FileTreeNode> nodes;
    nodes.reserve(qsizetype(keyed.size()));
    for (const Keyed &k : keyed) {
        const PieceTrie::Node &piece = trie[k.node];
        FileTreeNode &node = nodes.emplaceBack();
        node.name = piece.name.toString();
        if (!k.isFile) {
            node.id = parentPath.isEmpty() ? node.name : parentPath + u'/' + node.name;
            node.children = nodesOf(trie, k.node, node.id, changes);
            continue;
        }
        const FileChange &change = changes[piece.change];
        const qsizetype idLength = parentPath.isEmpty() ? piece.name.size() : parentPath.size() + 1 + piece.name.size();
        // A path without stray "/" is its own id, shared rather than built again.
        if (change.path.size() == idLength)
            node.id = change.path;
        else
            node.id = parentPath.isEmpty() ? node.name : parentPath + u'/' + node.name;
        node.file = change;
    }
    return nodes;
}

} // namespace

QList<FileTreeNode> FileTreeNode::buildTree(const QList<FileChange> &changes)
{
    if (changes.isEmpty())
        return {};
    // Most paths of a large status are files a few folders deep.
    PieceTrie trie(changes.size() + changes.size() / 4);
    insertAll(trie, changes);
    markShown(trie);
    return nodesOf(trie, 0, QString(), changes);
}
