#include "Models/FileTreeNode.h"

#include <algorithm>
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

// The pieces are views into the change's path, which outlives the build.
void insert(FileTreeDirectory &root, const FileChange &change)
{
    const QStringView path(change.path);
    FileTreeDirectory *level = &root;
    QStringView pending;
    qsizetype start = 0;
    while (start <= path.size()) {
        qsizetype slash = path.indexOf(u'/', start);
        if (slash < 0)
            slash = path.size();
        const QStringView piece = path.sliced(start, slash - start);
        start = slash + 1;
        if (piece.isEmpty())
            continue;
        if (!pending.isEmpty()) {
            FileTreeEntry &entry = (*level)[pending];
            // A file of this name gives way to the folder.
            if (!std::holds_alternative<FileTreeDirectory>(entry.value))
                entry.value = FileTreeDirectory();
            level = &std::get<FileTreeDirectory>(entry.value);
        }
        pending = piece;
    }
    if (!pending.isEmpty())
        (*level)[pending].value = change;
}

// The intermediate tree is the build's own, so its changes are moved into the nodes.
QList<FileTreeNode> nodesOf(FileTreeDirectory &directory, const QString &parentPath)
{
    struct Keyed
    {
        bool isFile;
        // The name itself, or its NFC form (held in `normalized`) when that may differ.
        QStringView key;
        QString normalized;
        QStringView name;
        FileTreeEntry *entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(directory.size());
    bool ascii = true;
    for (auto &[name, entry] : directory) {
        Keyed k{!std::holds_alternative<FileTreeDirectory>(entry.value), name, {}, name, &entry};
        if (!isAscii(name)) {
            ascii = false;
            k.normalized = name.toString().normalized(QString::NormalizationForm_C);
        }
        keyed.push_back(std::move(k));
    }
    for (Keyed &k : keyed) {
        if (!k.normalized.isNull())
            k.key = k.normalized;
    }
    // The map gives the names in code unit order, which for ASCII names is code point order
    // already, and names equal after normalisation keep that fixed order.
    if (ascii) {
        std::stable_partition(keyed.begin(), keyed.end(), [](const Keyed &k) { return !k.isFile; });
    } else {
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
            if (a.isFile != b.isFile)
                return !a.isFile;
            return codePointLess(a.key, b.key);
        });
    }

    QList<FileTreeNode> nodes;
    nodes.reserve(qsizetype(keyed.size()));
    for (const Keyed &k : keyed) {
        FileTreeNode &node = nodes.emplaceBack();
        node.name = k.name.toString();
        const qsizetype idLength = parentPath.isEmpty() ? k.name.size() : parentPath.size() + 1 + k.name.size();
        if (auto *folder = std::get_if<FileTreeDirectory>(&k.entry->value)) {
            node.id = parentPath.isEmpty() ? node.name : parentPath + u'/' + node.name;
            node.children = nodesOf(*folder, node.id);
        } else {
            FileChange &change = std::get<FileChange>(k.entry->value);
            // A path without stray "/" is its own id, shared rather than built again.
            if (change.path.size() == idLength)
                node.id = change.path;
            else
                node.id = parentPath.isEmpty() ? node.name : parentPath + u'/' + node.name;
            node.file = std::move(change);
        }
    }
    return nodes;
}

} // namespace

QList<FileTreeNode> FileTreeNode::buildTree(const QList<FileChange> &changes)
{
    FileTreeDirectory root;
    for (const FileChange &change : changes)
        insert(root, change);
    return nodesOf(root, QString());
}
