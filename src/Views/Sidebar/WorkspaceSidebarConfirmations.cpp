/*
 * Asks the user before the sidebar deletes a branch or tag or drops a stash, with the view model's
 * pending items as the single source of what is being asked. installConfirmations makes one
 * binding per kind from confirmationSetup, whose closures read, clear or carry out the matching
 * pending item. After that, a pendingChanged signal runs syncConfirmations over the bindings.
 * installConfirmations has to run before confirmation or syncConfirmations, because both call
 * through the stored pointers without a test.
 */
#include "Views/Sidebar/WorkspaceSidebar.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/BranchRowMenu.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "Views/Common/ConfirmationBinding.h"

#include <QtWidgets/QMessageBox>

using namespace Qt::StringLiterals;

void WorkspaceSidebar::installConfirmations()
{
    // The enumerator's value is the slot in m_confirmations, so a new kind needs a place in this
    // list and an array large enough to hold its index.
    for (Confirmation kind : {Confirmation::forceDeleteBranch, Confirmation::remoteDeleteBranch,
                              Confirmation::deleteTag, Confirmation::dropStash})
        m_confirmations[size_t(kind)] = new ConfirmationBinding(confirmationSetup(kind), this);
    // Connected after the loop, because the slot calls through the whole array and would meet
    // unfilled entries before it.
    connect(&m_model, &SidebarViewModel::pendingChanged, this, &WorkspaceSidebar::syncConfirmations);
}

// Uses no member, so the closures in confirmationSetup can call it without capturing the sidebar.
// With deleteTag and "v1" the key looked up is "Delete tag '%@'?" and the name goes in afterwards;
// dropStash ignores the name.
QString WorkspaceSidebar::confirmationTitle(Confirmation kind, const QString &name)
{
    // The format is the key, so a title holding a name still finds its translation.
    switch (kind) {
    case Confirmation::forceDeleteBranch:
        return localizedFormat(u"Branch '%@' is not fully merged"_s, {name});
    case Confirmation::remoteDeleteBranch:
        return localizedFormat(u"Delete remote branch '%@'?"_s, {name});
    case Confirmation::deleteTag:
        return localizedFormat(u"Delete tag '%@'?"_s, {name});
    case Confirmation::dropStash:
        return localized(u"Drop stash?"_s);
    }
    // The switch has no default label, so a compiler that checks enum switches can point out a
    // kind without a case.
    return {};
}

QString WorkspaceSidebar::confirmationMessage(Confirmation kind, const std::optional<QString> &name)
{
    switch (kind) {
    case Confirmation::forceDeleteBranch:
        return localized(u"This branch has commits that have not been merged. Force deleting will permanently "
                         "discard those commits once the reflog expires. This cannot be undone."_s);
    case Confirmation::remoteDeleteBranch:
        return localized(u"This will delete the branch on the remote. This action cannot be undone locally."_s);
    case Confirmation::deleteTag:
        return localized(u"Tags do not have a reflog; this action cannot be undone locally. The remote tag (if any) "
                         "is not affected."_s);
    case Confirmation::dropStash:
        // An absent message picks the plain sentence. A message that is present but empty would
        // still be quoted, as ''.
        if (name)
            return localizedFormat(u"'%@' will be permanently discarded. Stash drops cannot be undone."_s, {*name});
        return localized(u"Stash drops cannot be undone."_s);
    }
    return {};
}

// The closures for a title with a name, and the one for the stash message, dereference the pending
// item without a test, so they may run only while it is set. The closure returning an optional is
// the one that copes with no pending item: it yields nullopt then, and otherwise a string that
// identifies the item.
ConfirmationSetup WorkspaceSidebar::confirmationSetup(Confirmation kind)
{
    // Capturing this reference binds the closures to the model object, not to the local, so they
    // stay usable after the return for as long as the model lives.
    SidebarViewModel &model = m_model;
    // Evaluated when the user confirms, not when the setup is built, so the closures use whatever
    // m_toasts holds at that moment.
    const auto toasts = [this] { return m_toasts.data(); };
    switch (kind) {
    case Confirmation::forceDeleteBranch:
        return {u"sidebar.force-delete-alert"_s, localized(u"Force Delete"_s),
                [&model, kind] { return confirmationTitle(kind, model.pendingForceDeleteBranch()->name); },
                [kind] { return confirmationMessage(kind, std::nullopt); },
                [&model]() -> std::optional<QString> {
                    // Git allows no newline in a ref name, so the two parts cannot run together:
                    // "refs/heads/fix" and "fix" give one unambiguous two-line string.
                    if (const auto &branch = model.pendingForceDeleteBranch())
                        return branch->fullRefName + u'\n' + branch->name;
                    return std::nullopt;
                },
                [&model] { model.setPendingForceDeleteBranch(std::nullopt); },
                [&model, toasts] { model.confirmForceDeleteBranch(toasts()); }};
    case Confirmation::remoteDeleteBranch:
        // "origin/feature": the tree's "feature" does not say where the delete happens.
        return {u"sidebar.remote-delete-alert"_s, localized(u"Delete on Remote"_s),
                [&model, kind] {
                    return confirmationTitle(kind, BranchRowMenu::remoteShortName(*model.pendingRemoteDeleteBranch()));
                },
                [kind] { return confirmationMessage(kind, std::nullopt); },
                [&model]() -> std::optional<QString> {
                    if (const auto &branch = model.pendingRemoteDeleteBranch())
                        return branch->fullRefName;
                    return std::nullopt;
                },
                [&model] { model.setPendingRemoteDeleteBranch(std::nullopt); },
                [&model, toasts] { model.confirmDeleteRemoteBranch(toasts()); }};
    case Confirmation::deleteTag:
        return {u"sidebar.delete-tag-alert"_s, localized(u"Delete Tag"_s),
                [&model, kind] { return confirmationTitle(kind, model.pendingDeleteTag()->name); },
                [kind] { return confirmationMessage(kind, std::nullopt); },
                [&model]() -> std::optional<QString> {
                    if (const auto &tag = model.pendingDeleteTag())
                        return tag->id();
                    return std::nullopt;
                },
                [&model] { model.setPendingDeleteTag(std::nullopt); },
                [&model, toasts] { model.confirmDeleteTag(toasts()); }};
    case Confirmation::dropStash:
        // Leaves the switch for the return below it, which gives every path through the function a
        // result.
        break;
    }
    // The stash title carries no name, hence the empty string; the stash's text appears in the
    // message instead.
    return {u"sidebar.drop-stash-alert"_s, localized(u"Drop"_s),
            [kind] { return confirmationTitle(kind, QString()); },
            [&model, kind] { return confirmationMessage(kind, model.pendingDropStash()->message); },
            [&model]() -> std::optional<QString> {
                // Two stashes can share a message, so the hash is part of the identity and tells
                // them apart.
                if (const auto &stash = model.pendingDropStash())
                    return stash->hash + u'\n' + stash->message;
                return std::nullopt;
            },
            [&model] { model.setPendingDropStash(std::nullopt); },
            [&model, toasts] { model.confirmDropStash(toasts()); }};
}

QMessageBox *WorkspaceSidebar::confirmation(Confirmation kind) const
{
    return m_confirmations[size_t(kind)]->dialog();
}

// The slot is not told which pending item changed, so it goes through all the bindings.
void WorkspaceSidebar::syncConfirmations()
{
    for (ConfirmationBinding *binding : m_confirmations)
        binding->sync();
}
