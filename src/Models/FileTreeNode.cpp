#include "Models/FileTreeNode.h"

#include <QtCore/QStringView>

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

void insert(FileTreeDirectory &root, const FileChange &change)
{
    const QList<QStringView> pieces = QStringView(change.path).split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return;
    FileTreeDirectory *level = &root;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        FileTreeEntry &entry = (*level)[pieces[i].toString()];
        // A file of this name gives way to the folder.
        if (!std::holds_alternative<FileTreeDirectory>(entry.value))
            entry.value = FileTreeDirectory();
        level = &std::get<FileTreeDirectory>(entry.value);
    }
    (*level)[pieces.last().toString()].value = change;
}

QList<FileTreeNode> nodesOf(const FileTreeDirectory &directory, const QString &parentPath)
{
    struct Keyed
    {
        bool isFile;
        QString key;
        FileTreeNode node;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(directory.size());
    for (const auto &[name, entry] : directory) {
        FileTreeNode node;
        node.id = parentPath.isEmpty() ? name : parentPath + u'/' + name;
        node.name = name;
        if (const auto *folder = std::get_if<FileTreeDirectory>(&entry.value))
            node.children = nodesOf(*folder, node.id);
        else
            node.file = std::get<FileChange>(entry.value);
        keyed.push_back({node.file.has_value(), name.normalized(QString::NormalizationForm_C),
                         std::move(node)});
    }
    // The map gives the names in code unit order, so names equal after normalisation keep a
    // fixed order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.isFile != b.isFile)
            return !a.isFile;
        return codePointLess(a.key, b.key);
    });
    QList<FileTreeNode> nodes;
    nodes.reserve(qsizetype(keyed.size()));
    for (Keyed &k : keyed)
        nodes.append(std::move(k.node));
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
