#pragma once

#include "ViewModels/SidebarTreeModel.h"

#include <array>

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
