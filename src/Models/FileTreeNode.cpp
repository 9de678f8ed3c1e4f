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
        qint32 firstChild = noNode;
        qint32 nextSibling = noNode;
        // The change shown here, if this is a file of the tree.
        qint32 change = noNode;
        // Some change ends here, shown or replaced.
        bool ended = false;
        // A shown change lies here or below.
        bool shown = false;
        bool ascii = true;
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
        Node &folder = m_nodes[size_t(parent)];
        node.nextSibling = folder.firstChild;
        folder.firstChild = index;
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
// one names the same path, a folder above it (a file there replaces the folder) or a path below
// it (the file gives way to the folder): exactly the changes that survive inserting them all in
// order.
void insert(PieceTrie &trie, qint32 change, const Piece *first, const Piece *last)
{
    qint32 level = 0;
    bool made = false;
    for (const Piece *piece = first; piece + 1 != last; ++piece) {
        level = trie.findOrAdd(level, *piece, made);
        // A later file here replaced the folder holding this change, and so everything an
        // earlier change could still share with this one.
        if (trie[level].ended)
            return;
    }
    PieceTrie::Node &node = trie[trie.findOrAdd(level, *(last - 1), made)];
    // An existing node means a later change of this path or below it: this one is replaced, but
    // it still replaces the earlier changes below it.
    node.ended = true;
    if (made)
        node.change = change;
}

void insertAll(PieceTrie &trie, const QList<FileChange> &changes)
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
            splitPath(changes[i].path, pieces);
            if (pieces.size() != begin)
                trie.prefetch(pieces.back());
            ends.push_back(pieces.size());
        }
        size_t begin = 0;
        for (qsizetype i = top - 1; i >= bottom; --i) {
            const size_t end = ends[size_t(top - 1 - i)];
            if (end != begin)
                insert(trie, qint32(i), pieces.data() + begin, pieces.data() + end);
            begin = end;
        }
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
        // The names and changes lie all over memory: ask for them all before the first is read.
        __builtin_prefetch(node.name.data());
        if (node.change != noNode) {
            const auto *change = reinterpret_cast<const char *>(changes.constData() + node.change);
            for (size_t line = 0; line < sizeof(FileChange); line += 64)
                __builtin_prefetch(change + line);
        }
        Keyed k{node.change != noNode, node.name, {}, child};
        if (!node.ascii) {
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
    // For ASCII names all three orders are one. Sorted output of git arrives in order already.
    if (ascii) {
        const auto before = [](const Keyed &a, const Keyed &b) {
            if (a.isFile != b.isFile)
                return !a.isFile;
            return codePointLess(a.key, b.key);
        };
        if (!std::is_sorted(keyed.begin(), keyed.end(), before))
            std::sort(keyed.begin(), keyed.end(), before);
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
