#include "Models/BranchTreeNode.h"

#include <QtCore/QCollator>
#include <QtCore/QHash>
#include <QtCore/QLocale>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QCollator siblingCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // "release-10" before "release-2": digits are compared one by one.
    collator.setNumericMode(false);
    return collator;
}

// Each sort key is made once per node: comparing keys is far cheaper than collating the names on
// every comparison of a large folder.
void sortByKeys(QList<BranchTreeNode> &nodes, const QCollator &collator)
{
    if (nodes.size() < 2)
        return;
    struct Keyed
    {
        bool isBranch;
        QCollatorSortKey key;
        qsizetype index;
    };
    // The C locale's collator compares code units and ignores its case setting; folding the
    // case keeps "alpha" before "Zeta" there too.
    const bool plain = collator.locale().language() == QLocale::C;
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(nodes.size()));
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const QString &name = nodes[i].name;
        keyed.push_back({nodes[i].branch.has_value(),
                         collator.sortKey(plain ? name.toCaseFolded() : name), i});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.isBranch != b.isBranch)
            return !a.isBranch;
        return a.key.compare(b.key) < 0;
    });
    QList<BranchTreeNode> sorted;
    sorted.reserve(nodes.size());
    for (const Keyed &k : keyed)
        sorted.append(std::move(nodes[k.index]));
    nodes = std::move(sorted);
}

// The tree while it is built: nodes live in one array and refer to their children by index, so a
// level is looked up by name in constant time and sorted only once, at the end.
struct DraftNode
{
    QString id;
    QString name;
    std::optional<BranchEntry> branch;
    // In order of arrival, so names that collate alike keep it.
    QList<qsizetype> children;
    QHash<QString, qsizetype> childByName;
};

class TreeDraft
{
public:
    TreeDraft() { m_nodes.emplace_back(); }

    void insert(const BranchEntry &branch, const QList<QStringView> &pieces, const QString &idPrefix)
    {
        qsizetype level = 0;
        QString path = idPrefix;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const QString name = pieces[i].toString();
            path = path.isEmpty() ? name : path + u'/' + name;
            const bool isLeaf = i + 1 == pieces.size();
            const auto found = m_nodes[size_t(level)].childByName.constFind(name);
            if (found == m_nodes[size_t(level)].childByName.cend()) {
                const qsizetype added = addNode(isLeaf ? branch.fullRefName : path, name);
                DraftNode &parent = m_nodes[size_t(level)];
                parent.children.append(added);
                parent.childByName.insert(name, added);
                level = added;
            } else if (isLeaf && m_nodes[size_t(*found)].branch) {
                // A second branch of the same name: a fresh node replaces the earlier one and
                // everything below it, in the earlier one's place.
                const qsizetype earlier = *found;
                const qsizetype added = addNode(branch.fullRefName, name);
                DraftNode &parent = m_nodes[size_t(level)];
                parent.childByName[name] = added;
                parent.children[parent.children.indexOf(earlier)] = added;
                level = added;
            } else {
                level = *found;
                if (isLeaf)
                    m_nodes[size_t(level)].id = branch.fullRefName;
            }
            if (isLeaf)
                m_nodes[size_t(level)].branch = branch;
        }
    }

    QList<BranchTreeNode> take(const QCollator &collator) { return takeChildren(0, collator); }

private:
    qsizetype addNode(const QString &id, const QString &name)
    {
        m_nodes.push_back(DraftNode{id, name, std::nullopt, {}, {}});
        return qsizetype(m_nodes.size()) - 1;
    }

    QList<BranchTreeNode> takeChildren(qsizetype index, const QCollator &collator)
    {
        const QList<qsizetype> children = std::move(m_nodes[size_t(index)].children);
        QList<BranchTreeNode> out;
        out.reserve(children.size());
        for (const qsizetype child : children) {
            DraftNode &draft = m_nodes[size_t(child)];
            BranchTreeNode node{std::move(draft.id), std::move(draft.name), {},
                                std::move(draft.branch)};
            node.children = takeChildren(child, collator);
            out.append(std::move(node));
        }
        sortByKeys(out, collator);
        return out;
    }

    std::vector<DraftNode> m_nodes;
};

// The text before the first "/" that ends a non-empty piece, when a non-empty rest follows it.
QStringView remoteOf(QStringView name)
{
    qsizetype start = 0;
    while (start < name.size() && name[start] == u'/')
        ++start;
    const qsizetype cut = name.indexOf(u'/', start);
    if (cut < 0 || cut + 1 == name.size())
        return {};
    return name.sliced(start, cut - start);
}

} // namespace

QList<BranchTreeNode> BranchTreeNode::buildTree(const QList<BranchEntry> &branches,
                                                const QString &idPrefix)
{
    TreeDraft draft;
    for (const BranchEntry &branch : branches) {
        const QList<QStringView> pieces =
            QStringView(branch.name).split(u'/', Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            draft.insert(branch, pieces, idPrefix);
    }
    return draft.take(siblingCollator());
}

void BranchTreeNode::sortSiblings(QList<BranchTreeNode> &nodes)
{
    sortByKeys(nodes, siblingCollator());
}

QList<RemoteBranchGroup> BranchTreeNode::groupByRemote(const QList<BranchEntry> &branches)
{
    QList<RemoteBranchGroup> groups;
    QHash<QString, qsizetype> groupByName;
    for (const BranchEntry &branch : branches) {
        const QStringView remotePart = remoteOf(branch.name);
        const QString remote = remotePart.isEmpty() ? u"origin"_s : remotePart.toString();
        auto found = groupByName.constFind(remote);
        if (found == groupByName.cend()) {
            found = groupByName.insert(remote, groups.size());
            groups.append({remote, {}});
        }
        groups[*found].branches.append(branch);
    }

    // Code point order of the normalised names; comparing UTF-16 units would put characters
    // beyond the first plane before some of the plane's own.
    struct Keyed
    {
        QList<uint> key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(groups.size()));
    for (qsizetype i = 0; i < groups.size(); ++i)
        keyed.push_back({groups[i].remote.normalized(QString::NormalizationForm_C).toUcs4(), i});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
    QList<RemoteBranchGroup> sorted;
    sorted.reserve(groups.size());
    for (const Keyed &k : keyed)
        sorted.append(std::move(groups[k.index]));
    return sorted;
}
