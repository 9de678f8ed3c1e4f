#include "Models/FileTreeNode.h"

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>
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

// The path each change is filed under: its path, or for a name that is not UTF-8 its id of the
// name's bytes, whose pieces differ from any valid piece that shows alike.
class TreePaths
{
public:
    explicit TreePaths(const QList<FileChange> &changes) : m_changes(changes)
    {
        for (qsizetype i = 0; i < changes.size(); ++i)
            if (!changes[i].pathBytes.isEmpty())
                m_undecodable.emplace(i, FileChange::undecodableId(changes[i].pathBytes));
    }

    const QString &of(qsizetype i) const
    {
        if (m_undecodable.empty() || m_changes[i].pathBytes.isEmpty())
            return m_changes[i].path;
        return m_undecodable.at(i);
    }

private:
    const QList<FileChange> &m_changes;
    std::unordered_map<qsizetype, QString> m_undecodable;
};

// The name a piece shows: a piece that is not UTF-8 carries its bytes after a NUL.
QStringView shownName(QStringView piece)
{
    const qsizetype nul = piece.indexOf(QChar(u'\0'));
    return nul < 0 ? piece : piece.first(nul);
}

// A path piece and the hash of the path up to and with it, which names its node before the
// folder above it is looked up.
struct Piece
{
    QStringView name;
    size_t hash;
};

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
        // The change shown here, if this is a file of the tree.
        qint32 change = noNode;
        // A change lies below: this is a folder of the tree (and may be a file of it too).
        bool folder = false;
        bool ascii = true;
        // The change's path has no stray "/", so it is the node's id as it stands.
        bool pathIsId = false;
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

    void prefetch(const Piece &piece) const { __builtin_prefetch(&m_slots[slotOf(piece.hash)]); }

    // The child of `parent` for `piece`, made if it is new; `made` tells which.
    qint32 findOrAdd(qint32 parent, const Piece &piece, bool &made)
    {
        const auto hash = quint32(piece.hash);
        size_t at = slotOf(hash);
        for (;; at = (at + 1) & m_mask) {
            const Slot &slot = m_slots[at];
            if (slot.node == noNode)
                break;
            if (slot.hash == hash && slot.parent == parent && sameText(m_nodes[size_t(slot.node)].name, piece.name)) {
                made = false;
                return slot.node;
            }
        }
        made = true;
        const qint32 index = qint32(m_nodes.size());
        Node &node = m_nodes.emplace_back();
        node.name = piece.name;
        node.parent = parent;
        node.ascii = isAscii(piece.name);
        m_slots[at] = Slot{index, parent, hash};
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

    size_t slotOf(size_t hash) const { return quint32(hash) & m_mask; }

    void grow(size_t capacity)
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(capacity));
        m_mask = capacity - 1;
        for (const Slot &slot : old) {
            if (slot.node == noNode)
                continue;
            size_t at = slotOf(slot.hash);
            while (m_slots[at].node != noNode)
                at = (at + 1) & m_mask;
            m_slots[at] = slot;
        }
    }

    std::vector<Node> m_nodes;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// Appends the non-empty pieces of a path.
void splitPath(QStringView path, std::vector<Piece> &pieces)
{
    size_t hash = 0;
    qsizetype start = 0;
    while (start < path.size()) {
        qsizetype slash = path.indexOf(u'/', start);
        if (slash < 0)
            slash = path.size();
        if (slash > start) {
            const QStringView name = path.sliced(start, slash - start);
            hash = qHash(name, hash);
            pieces.push_back(Piece{name, hash});
        }
        start = slash + 1;
    }
}

// Inserts one change's path; the changes come latest first. A change is shown unless a later
// one names the same path. A file and a folder of one name are both shown: a deleted file and
// the untracked folder now in its place are two changes.
void insert(PieceTrie &trie, qint32 change, qsizetype pathSize, const Piece *first, const Piece *last)
{
    qint32 level = 0;
    bool made = false;
    qsizetype idSize = last - first - 1;
    for (const Piece *piece = first; piece + 1 != last; ++piece) {
        idSize += piece->name.size();
        level = trie.findOrAdd(level, *piece, made);
    }
    idSize += (last - 1)->name.size();
    PieceTrie::Node &node = trie[trie.findOrAdd(level, *(last - 1), made)];
    if (node.change != noNode)
        return;
    node.change = change;
    node.pathIsId = pathSize == idSize;
}

void insertAll(PieceTrie &trie, const QList<FileChange> &changes, const TreePaths &paths)
{
    // A file's node lies anywhere in the table: split a few paths ahead and ask for their places
    // before the first is looked up.
    constexpr qsizetype batch = 16;
    std::vector<Piece> pieces;
    std::vector<size_t> ends;
    for (qsizetype top = changes.size(); top > 0; top -= batch) {
        const qsizetype bottom = std::max<qsizetype>(0, top - batch);
        pieces.clear();
        ends.clear();
        for (qsizetype i = top - 1; i >= bottom; --i) {
            const size_t begin = pieces.size();
            splitPath(paths.of(i), pieces);
            if (pieces.size() != begin)
                trie.prefetch(pieces.back());
            ends.push_back(pieces.size());
        }
        size_t begin = 0;
        for (qsizetype i = top - 1; i >= bottom; --i) {
            const size_t end = ends[size_t(top - 1 - i)];
            if (end != begin)
                insert(trie, qint32(i), paths.of(i).size(), pieces.data() + begin, pieces.data() + end);
            begin = end;
        }
    }
}

// Turns the shown part of a filled table into nodes.
class TreeWriter
{
public:
    TreeWriter(const QList<FileChange> &changes, const TreePaths &paths) : m_changes(changes), m_paths(paths)
    {
        m_fileNodes.assign(size_t(changes.size()), nullptr);
    }

    // Takes what it needs of the table, which can go before the nodes are made.
    void gather(PieceTrie &trie)
    {
        markFolders(trie);
        gatherEntries(trie);
    }

    QList<FileTreeNode> write()
    {
        QList<FileTreeNode> top = nodesOf(0, QString());
        // The changes are copied in their own order, not the tree's: far fewer cache misses on a
        // large status. The nodes stay where they are: each level's list was made at full size.
        for (qsizetype i = 0; i < m_changes.size(); ++i) {
            FileTreeNode *node = m_fileNodes[size_t(i)];
            if (node == nullptr)
                continue;
            const FileChange &change = m_changes[i];
            // A path without stray "/" is its own id, shared rather than built again.
            if (node->id.isNull())
                node->id = m_paths.of(i);
            node->file = change;
        }
        return top;
    }

private:
    struct Entry
    {
        QStringView name;
        qint32 node;
        qint32 change;
        bool ascii;
        bool pathIsId;

        bool isFile() const { return change != noNode; }
    };

    static void markFolders(PieceTrie &trie)
    {
        for (qint32 at = 1; at < trie.size(); ++at) {
            if (trie[at].change == noNode)
                continue;
            for (qint32 up = trie[at].parent; up != noNode && !trie[up].folder; up = trie[up].parent)
                trie[up].folder = true;
        }
    }

    // The entries a node gives its folder: a folder, a file, or both.
    static int entryCount(const PieceTrie::Node &node) { return int(node.folder) + int(node.change != noNode); }

    // Each folder's entries side by side, in the order of the changes: git lists paths sorted,
    // so they are often in order already.
    void gatherEntries(const PieceTrie &trie)
    {
        m_begin.assign(size_t(trie.size()) + 1, 0);
        for (qint32 at = 1; at < trie.size(); ++at)
            m_begin[size_t(trie[at].parent) + 1] += entryCount(trie[at]);
        for (size_t at = 1; at < m_begin.size(); ++at)
            m_begin[at] += m_begin[at - 1];
        m_entries.resize(size_t(m_begin.back()));
        // Later changes made their nodes first: fill each folder from its end.
        std::vector<qint32> end(m_begin.begin() + 1, m_begin.end());
        for (qint32 at = 1; at < trie.size(); ++at) {
            const PieceTrie::Node &node = trie[at];
            if (node.change != noNode)
                m_entries[size_t(--end[size_t(node.parent)])] = Entry{node.name, at, node.change, node.ascii,
                                                                      node.pathIsId};
            if (node.folder)
                m_entries[size_t(--end[size_t(node.parent)])] = Entry{node.name, at, noNode, node.ascii, false};
        }
    }

    // Folders, then files; by code point after NFC, and names equal after NFC by code unit.
    // For ASCII names the three orders are one.
    static void sortEntries(Entry *first, Entry *last)
    {
        if (std::all_of(first, last, [](const Entry &e) { return e.ascii; })) {
            const auto before = [](const Entry &a, const Entry &b) {
                if (a.isFile() != b.isFile())
                    return !a.isFile();
                return codePointLess(a.name, b.name);
            };
            if (!std::is_sorted(first, last, before))
                std::sort(first, last, before);
            return;
        }
        struct Keyed
        {
            Entry entry;
            // The NFC form, when that may differ from the name.
            QString normalized;
            QStringView key() const { return entry.ascii ? entry.name : QStringView(normalized); }
        };
        std::vector<Keyed> keyed;
        keyed.reserve(size_t(last - first));
        for (const Entry *e = first; e != last; ++e)
            keyed.push_back(Keyed{*e, e->ascii ? QString() : e->name.toString().normalized(QString::NormalizationForm_C)});
        std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
            if (a.entry.isFile() != b.entry.isFile())
                return !a.entry.isFile();
            if (codePointLess(a.key(), b.key()))
                return true;
            if (codePointLess(b.key(), a.key()))
                return false;
            return a.entry.name < b.entry.name;
        });
        std::transform(keyed.begin(), keyed.end(), first, [](const Keyed &k) { return k.entry; });
    }

    QList<FileTreeNode> nodesOf(qint32 folder, const QString &parentPath)
    {
        Entry *const first = m_entries.data() + m_begin[size_t(folder)];
        Entry *const last = m_entries.data() + m_begin[size_t(folder) + 1];
        sortEntries(first, last);
        QList<FileTreeNode> nodes;
        nodes.reserve(last - first);
        for (const Entry *e = first; e != last; ++e) {
            FileTreeNode &node = nodes.emplaceBack();
            node.name = shownName(e->name).toString();
            if (!e->isFile() || !e->pathIsId)
                node.id = parentPath.isEmpty() ? e->name.toString() : parentPath + u'/' + e->name.toString();
            if (e->isFile())
                m_fileNodes[size_t(e->change)] = &node;
            else
                node.children = nodesOf(e->node, node.id);
        }
        return nodes;
    }

    const QList<FileChange> &m_changes;
    const TreePaths &m_paths;
    // Where each node's entries begin in m_entries; one more for the end of the last.
    std::vector<qint32> m_begin;
    std::vector<Entry> m_entries;
    // The node of each shown change.
    std::vector<FileTreeNode *> m_fileNodes;
};

} // namespace

QList<FileTreeNode> FileTreeNode::buildTree(const QList<FileChange> &changes)
{
    if (changes.isEmpty())
        return {};
    // Most paths of a large status are files a few folders deep.
    const TreePaths paths(changes);
    TreeWriter writer(changes, paths);
    {
        PieceTrie trie(changes.size() + changes.size() / 4);
        insertAll(trie, changes, paths);
        writer.gather(trie);
    }
    return writer.write();
}
