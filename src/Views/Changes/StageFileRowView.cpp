/*
 * Derives from one file's state the texts, icon, button and context menu of its row. Everything is
 * computed on each call from the public fields, so whoever builds the value fills them in first.
 * Two questions steer the actions: whether the row is on the staged side, and whether it belongs
 * to a selection of two or more; the button and the first menu entry answer them alike.
 */
#include "Views/Changes/StageFileRowView.h"

#include "Models/LastPathComponent.h"
#include "Models/ShownPath.h"
#include "Services/LocalizationManager.h"

using namespace Qt::StringLiterals;

QString StageFileRowView::shownName() const { return shownPath(displayName.value_or(lastPathComponent(file.path))); }

// A known earlier path is not enough, the status must also be a rename or copy. For "src/old.cpp"
// the line is built from "old.cpp" and the arrow.
std::optional<QString> StageFileRowView::originalNameLine() const
{
    if (!file.originalPath || !file.isRenameOrCopy())
        return std::nullopt;
    return shownPath(lastPathComponent(*file.originalPath)) + u" \u2192"_s;
}

QString StageFileRowView::toolTip() const
{
    if (!originalNameLine())
        return shownPath(file.path);
    // Reading originalPath unchecked is sound here, because originalNameLine() has a value only
    // when the path is set.
    return shownPath(*file.originalPath) + u" \u2192 "_s + shownPath(file.path);
}

std::optional<QString> StageFileRowView::waitingText() const
{
    if (!isWaiting)
        return std::nullopt;
    // isStaged tells where the row is now, so a staged row that waits is on its way out.
    return isStaged ? localized(u"Unstaging\u2026"_s) : localized(u"Staging\u2026"_s);
}

StageFileRowView::StatusIcon StageFileRowView::statusIcon() const
{
    const QString symbol = file.statusSymbol();
    if (std::holds_alternative<FileStatusKind::Unmerged>(file.status)
        || std::holds_alternative<FileStatusKind::Untracked>(file.status))
        return {symbol, Tint::del};
    if (std::holds_alternative<FileStatusKind::Ignored>(file.status))
        return {symbol, Tint::fg3};
    // Unmerged, untracked and ignored files have returned by now. The remaining kinds must have a
    // shown status, as it is read without a check.
    switch (*file.shownStatus()) {
    case TrackedStatus::unmodified:
        return {symbol, Tint::fg3};
    case TrackedStatus::modified:
    case TrackedStatus::typeChanged:
        return {symbol, Tint::mod};
    case TrackedStatus::added:
        return {symbol, Tint::add};
    case TrackedStatus::deleted:
        return {symbol, Tint::del};
    case TrackedStatus::renamed:
    case TrackedStatus::copied:
        return {symbol, Tint::info};
    }
    return {symbol, Tint::fg3};
}

StageFileRowView::StageButton StageFileRowView::stageButton() const
{
    if (isStaged) {
        if (actsOnSelection())
            return {localizedFormat(u"Unstage %d"_s, {selectedCount}), Tint::mod, StageRowAction::unstageSelected};
        return {localized(u"Unstage"_s), Tint::mod, StageRowAction::unstage};
    }
    // With three files selected, a row among them offers "Stage 3" for all of them, while a row
    // outside the selection offers plain "Stage" for itself.
    if (actsOnSelection())
        return {localizedFormat(u"Stage %d"_s, {selectedCount}), Tint::add, StageRowAction::stageSelected};
    return {localized(u"Stage"_s), Tint::add, StageRowAction::stage};
}

QList<StageFileRowView::MenuEntry> StageFileRowView::menuEntries() const
{
    // A default entry has no action, which is what makes it a divider.
    const MenuEntry divider;
    QList<MenuEntry> entries;
    if (isStaged && actsOnSelection())
        entries.append({localizedFormat(u"Unstage Selected (%d)"_s, {selectedCount}), StageRowAction::unstageSelected});
    else if (isStaged)
        entries.append({localized(u"Unstage"_s), StageRowAction::unstage});
    else if (actsOnSelection())
        entries.append({localizedFormat(u"Stage Selected (%d)"_s, {selectedCount}), StageRowAction::stageSelected});
    else
        entries.append({localized(u"Stage"_s), StageRowAction::stage});
    entries.append({localized(u"Ignore This File"_s), StageRowAction::ignore});
    // Present in both lists so the menu keeps its shape; only the working tree's side can be
    // discarded or stashed.
    entries.append({localized(u"Discard Changes"_s), StageRowAction::discard, !isStaged, true});
    entries.append({localized(u"Stash This File"_s), StageRowAction::stashFile, !isStaged});
    if (std::holds_alternative<FileStatusKind::Unmerged>(file.status)) {
        entries.append(divider);
        // Every conflicted text file, not only the banner's first one, can be opened from its row.
        entries.append({localized(u"Open Merge Editor"_s), StageRowAction::openMergeEditor, canOpenMergeEditor});
        // Only the wording depends on the rebase; the actions are the same in both branches.
        if (isRebasing) {
            entries.append({localized(u"Accept Ours (Branch Rebased Onto)"_s), StageRowAction::resolveOurs});
            entries.append({localized(u"Accept Theirs (Commit Being Replayed)"_s), StageRowAction::resolveTheirs});
        } else {
            entries.append({localized(u"Accept Ours (Current Branch)"_s), StageRowAction::resolveOurs});
            entries.append({localized(u"Accept Theirs (Incoming)"_s), StageRowAction::resolveTheirs});
        }
    }
    entries.append(divider);
    entries.append({localized(u"Blame This File"_s), StageRowAction::blame});
    entries.append({localized(u"History of This File"_s), StageRowAction::history});
    entries.append({localized(u"Copy Path"_s), StageRowAction::copyPath});
    entries.append({localized(u"Show in File Manager"_s), StageRowAction::revealInFileManager});
    entries.append({localized(u"Open in Default Editor"_s), StageRowAction::openInDefaultEditor});
    entries.append(divider);
    // The two flags are enabled and destructive; a divider keeps this entry apart from the
    // harmless ones above.
    entries.append({localized(u"Delete This File"_s), StageRowAction::deleteFile, true, true});
    return entries;
}
