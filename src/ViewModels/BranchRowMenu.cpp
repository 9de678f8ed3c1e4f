/*
 * Builds the context menu of a branch row as a plain list of entries, and works out the names and
 * refs that go with it. The list builder takes one of two separate paths, for local rows or for
 * remote-tracking rows, and writes each entry through a small local helper, so order in the code
 * is order in the menu. Nothing is kept between calls: the result depends on the arguments and on
 * the localized texts.
 */
#include "ViewModels/BranchRowMenu.h"

#include "Services/LocalizationManager.h"

using namespace Qt::StringLiterals;

namespace BranchRowMenu {

QString remoteShortName(const BranchEntry &branch)
{
    static const QString prefix = u"refs/remotes/"_s;
    // Cutting the 13 characters of the prefix turns "refs/remotes/origin/feature" into
    // "origin/feature". An empty or differently rooted full name fails the test and the entry's
    // own name is used.
    return branch.fullRefName.startsWith(prefix) ? branch.fullRefName.mid(prefix.size()) : branch.name;
}

QString refArgument(const BranchEntry &branch, bool isLocal)
{
    // The full name: a bare "v2" would be the tag v2 when there is one, and a remote tree's entry
    // lacks its remote.
    if (!branch.fullRefName.isEmpty())
        return branch.fullRefName;
    return isLocal ? branch.name : remoteShortName(branch);
}

QList<Entry> entries(const BranchEntry &branch, bool isLocal, const QString &currentBranchName)
{
    // A default Entry already has the separator action and empty texts, so this one value is
    // copied in wherever a divider belongs.
    const Entry separator;
    QList<Entry> menu;
    const auto add = [&menu](Action action, const QString &title, const QString &objectName, bool enabled = true,
                             bool destructive = false) {
        menu.append(Entry{action, title, objectName, enabled, destructive});
    };
    const QString name = branch.name;
    if (isLocal) {
        const QString base = u"branch-"_s + name;
        // The current branch can be neither checked out nor deleted; both entries stay in its menu
        // but are disabled, so the menu keeps its shape.
        const bool notCurrent = !branch.isCurrent;
        add(Action::checkout, localizedFormat(u"Checkout '%@'"_s, {name}), base + u".checkout"_s, notCurrent);
        menu.append(separator);
        add(Action::fastForward, localizedFormat(u"Fast-forward to '%@'"_s, {name}), base + u".ff"_s);
        add(Action::push, localizedFormat(u"Push '%@' to '%@'"_s, {name, pushRemoteOf(branch)}), base + u".push"_s);
        menu.append(separator);
        // The merge title names the branch that receives the merge, while the rebase titles name
        // the row's branch as the new base.
        add(Action::merge, localizedFormat(u"Merge into '%@'"_s, {currentBranchName}), base + u".merge"_s);
        add(Action::rebase, localizedFormat(u"Rebase on '%@'"_s, {name}), base + u".rebase"_s);
        add(Action::interactiveRebase, localizedFormat(u"Interactively Rebase on '%@'"_s, {name}),
            base + u".interactive-rebase"_s);
        menu.append(separator);
        add(Action::newBranch, localized(u"New Branch..."_s), base + u".new-branch"_s);
        add(Action::newTag, localized(u"New Tag..."_s), base + u".new-tag"_s);
        menu.append(separator);
        add(Action::rename, localizedFormat(u"Rename '%@'..."_s, {name}), base + u".rename"_s);
        add(Action::remove, localizedFormat(u"Delete '%@'"_s, {name}), base + u".delete"_s, notCurrent, true);
        menu.append(separator);
        add(Action::copyName, localized(u"Copy Branch Name"_s), base + u".copy-name"_s);
        return menu;
    }
    // The prefix of its own keeps identifiers apart when a local and a remote row share a name:
    // "branch-feature.merge" and "remote-branch-feature.merge".
    const QString base = u"remote-branch-"_s + name;
    const QString shortName = remoteShortName(branch);
    add(Action::checkout, localizedFormat(u"Checkout '%@'"_s, {name}), base + u".checkout"_s);
    menu.append(separator);
    add(Action::pull, localizedFormat(u"Pull '%@'"_s, {shortName}), base + u".pull"_s);
    add(Action::merge, localizedFormat(u"Merge into '%@'"_s, {currentBranchName}), base + u".merge"_s);
    add(Action::rebase, localizedFormat(u"Rebase on '%@'"_s, {shortName}), base + u".rebase"_s);
    add(Action::interactiveRebase, localizedFormat(u"Interactively Rebase on '%@'"_s, {shortName}),
        base + u".interactive-rebase"_s);
    menu.append(separator);
    add(Action::newBranch, localized(u"New Branch..."_s), base + u".new-branch"_s);
    add(Action::newTag, localized(u"New Tag..."_s), base + u".new-tag"_s);
    menu.append(separator);
    // The first true is the default for enabled, spelled out only to reach the destructive flag
    // after it.
    add(Action::remove, localizedFormat(u"Delete '%@'"_s, {shortName}), base + u".delete"_s, true, true);
    return menu;
}

} // namespace BranchRowMenu
