#pragma once

#include "Models/FileChange.h"
#include "ViewModels/StageRowAction.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One file row of the changes lists, as a value: what it shows and what its clicks ask for. The
// rows are painted from it; nothing here touches a widget.
struct StageFileRowView
{
    // The design token a part of the row is coloured with.
    enum class Tint { fg3, add, del, mod, info };

    struct StatusIcon
    {
        QString symbol;
        Tint tint = Tint::fg3;
        bool operator==(const StatusIcon &) const = default;
    };

    struct StageButton
    {
        QString title;
        Tint tint = Tint::add;
        StageRowAction action = StageRowAction::stage;
        bool operator==(const StageButton &) const = default;
    };

    // One entry of the context menu; a divider has no title and no action.
    struct MenuEntry
    {
        QString title;
        std::optional<StageRowAction> action;
        bool enabled = true;
        bool destructive = false;
        bool isDivider() const { return !action.has_value(); }
        bool operator==(const MenuEntry &) const = default;
    };

    FileChange file;
    bool isStaged = false;
    // The name the list shows instead of the last path component (a disambiguated name, or a
    // tree node's name).
    std::optional<QString> displayName;
    // The diff pane shows this path.
    bool isShowingDiff = false;
    // How many files are selected in the row's list, and whether this row is one of them.
    int selectedCount = 0;
    bool isInSelection = false;
    // A rebase is under way: "ours" is then the branch being rebased onto, not the user's own.
    bool isRebasing = false;
    // An unmerged file the merge editor can open as text.
    bool canOpenMergeEditor = true;
    // Its stage or unstage is asked for and git has not done it yet: the row stays where git
    // has it, marked, and offers no stage button meanwhile.
    bool isWaiting = false;

    // A selection of two or more that holds this row: the row's actions then act on all of it.
    bool actsOnSelection() const { return selectedCount >= 2 && isInSelection; }
    QString shownName() const;
    // The earlier file name with " →" for a rename or copy whose earlier path is known.
    std::optional<QString> originalNameLine() const;
    QString toolTip() const;
    // "Staging…" or "Unstaging…" while the row waits; none otherwise.
    std::optional<QString> waitingText() const;
    StatusIcon statusIcon() const;
    StageButton stageButton() const;
    QList<MenuEntry> menuEntries() const;
};
