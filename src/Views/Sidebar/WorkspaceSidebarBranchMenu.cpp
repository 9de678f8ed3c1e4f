/*
 * Builds the context menu of a branch row, runs the entry chosen from it and carries the inline
 * rename from opening the field to handing the new name to the model. makeBranchMenu copies into
 * each entry what the action needs, and runBranchAction passes that on to the model, a sheet or
 * beginRename. m_isRenaming guards the rename: beginRename sets it, a commit or cancel clears it,
 * and a commit arriving after that does nothing. startInteractiveRebase is a coroutine that leaves
 * its result on the model as a context.
 */
#include "Views/Sidebar/WorkspaceSidebar.h"

#include "Models/BranchNameValidator.h"
#include "Models/TextTrimming.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/BranchRowMenu.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/ToastType.h"
#include "Views/Sidebar/SidebarOutlineView.h"
#include "Views/Sidebar/SidebarRowDelegate.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

using namespace Qt::StringLiterals;

QString WorkspaceSidebar::currentBranchName() const
{
    const std::optional<BranchEntry> current = m_model.currentBranch();
    return current ? current->name : QString();
}

QMenu *WorkspaceSidebar::makeBranchMenu(const QModelIndex &index, QWidget *parent)
{
    SidebarTreeModel *tree = m_outline->treeModel();
    const std::optional<BranchEntry> branch = tree->branchAt(index);
    // A row that holds no branch gives a null menu, which the caller must check for.
    if (!branch)
        return nullptr;
    const bool isLocal = index.data(SidebarTreeModel::IsLocalRole).toBool();
    const QString rowId = index.data(SidebarTreeModel::IdRole).toString();
    auto *menu = new QMenu(parent);
    menu->setObjectName((isLocal ? u"branch-"_s : u"remote-branch-"_s) + branch->name + u".menu"_s);
    // Read once while the menu is built, because HEAD can move while the menu is open. The entries
    // then carry the branch the user saw as current, not the one current at the click.
    const std::optional<QString> shownHead = m_model.shownHead().branch;
    for (const BranchRowMenu::Entry &entry : BranchRowMenu::entries(*branch, isLocal, currentBranchName())) {
        if (entry.action == BranchRowMenu::Action::separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(entry.title);
        action->setObjectName(entry.objectName);
        action->setEnabled(entry.enabled);
        // The entry acts on the record as the row held it, never on the row.
        connect(action, &QAction::triggered, this,
                [this, kind = int(entry.action), record = *branch, isLocal, rowId, shownHead] {
                    runBranchAction(kind, record, isLocal, rowId, shownHead);
                });
    }
    return menu;
}

void WorkspaceSidebar::runBranchAction(int action, const BranchEntry &branch, bool isLocal, const QString &rowId,
                                       const std::optional<QString> &shownHead)
{
    using Action = BranchRowMenu::Action;
    const QString ref = BranchRowMenu::refArgument(branch, isLocal);
    // The action travels as an int because the class header does not include BranchRowMenu, so the
    // enum is restored here.
    switch (Action(action)) {
    case Action::separator:
        break;
    case Action::checkout:
        if (isLocal)
            m_model.checkoutBranch(branch.name, m_toasts);
        else
            m_model.checkoutRemoteBranch(branch, m_toasts);
        break;
    case Action::fastForward:
        m_model.fastForward(branch, m_toasts, SidebarViewModel::AskedHead{shownHead});
        break;
    case Action::push:
        m_model.pushBranch(branch, m_toasts);
        break;
    case Action::pull:
        m_model.pullBranch(branch, m_toasts);
        break;
    case Action::merge:
        m_model.merge(ref, m_toasts, SidebarViewModel::AskedHead{shownHead});
        break;
    case Action::rebase:
        m_model.rebase(ref, m_toasts, SidebarViewModel::AskedHead{shownHead});
        break;
    case Action::interactiveRebase:
        // A QCoro task starts at once and keeps running after its Task object is gone, so the
        // result need not be held.
        startInteractiveRebase(ref);
        break;
    case Action::newBranch:
        showNewBranchSheet();
        break;
    case Action::newTag:
        showNewTagSheet();
        break;
    case Action::rename:
        // The row is looked up again by its id, since an index taken when the menu opened may be
        // stale by now. beginRename ignores an index that yields no branch.
        beginRename(m_outline->treeModel()->indexOfId(rowId));
        break;
    case Action::remove:
        // A local delete asks nothing: an unmerged branch comes back as the force-delete question.
        if (isLocal)
            m_model.deleteBranch(branch, m_toasts);
        else
            m_model.setPendingRemoteDeleteBranch(branch);
        break;
    case Action::copyName:
        copyBranchName(branch.name);
        break;
    }
}

// The ref is taken by value because the coroutine still uses it after the await, when a caller's
// string could be gone.
QCoro::Task<> WorkspaceSidebar::startInteractiveRebase(QString onto)
{
    // The sidebar can be destroyed while the listing loads. After the await, self is checked
    // before anything else is used, and the rest works on these local copies.
    const QPointer<WorkspaceSidebar> self(this);
    const QPointer<ToastManager> toasts = m_toasts;
    SidebarViewModel *model = &m_model;
    QCoro::Task<RebaseListing> load = m_model.loadRebaseTodo(onto, m_toasts);
    const RebaseListing listing = co_await std::move(load);
    if (!self)
        co_return;
    if (listing.entries.isEmpty()) {
        // Also after a failure the model has already reported.
        if (toasts)
            toasts->show(u"No commits to rebase"_s, ToastType::notice, toastDuration(ToastType::notice));
        co_return;
    }
    // Without a basis (a listing that could not tell where it stood) the plan runs as listed.
    std::optional<RebaseBasis> basis;
    if (!listing.basis.tip.isEmpty())
        basis = listing.basis;
    // The fresh id tells this context apart from an earlier one, even for the same ref and the
    // same commits. syncRebaseSheet listens for the model's context change.
    model->setInteractiveRebaseContext(InteractiveRebaseContext{QUuid::createUuid(), onto, listing.entries, basis});
}

void WorkspaceSidebar::copyBranchName(const QString &name)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Clearing first makes the check below meaningful: if the clipboard already held this name, a
    // setText that failed would otherwise look like a success.
    clipboard->clear();
    clipboard->setText(name);
    // setText reports no result, so reading the text back is how a failure is noticed.
    if (clipboard->text() != name && m_toasts)
        m_toasts->show(localized(u"Could not copy to clipboard"_s), ToastType::warning,
                       toastDuration(ToastType::warning));
}

void WorkspaceSidebar::beginRename(const QModelIndex &index)
{
    const std::optional<BranchEntry> branch = m_outline->treeModel()->branchAt(index);
    if (!branch)
        return;
    // The full name, also where the row shows only its leaf.
    m_renameBranch = branch;
    m_renameText = branch->name;
    m_isRenaming = true;
    // The text must be set before edit is called, because the field is created and filled within
    // that call.
    m_outline->rowDelegate()->setRenameText(m_renameText);
    m_outline->scrollTo(index);
    m_outline->edit(index);
    // The field is null when the view did not open an editor.
    if (QLineEdit *field = m_outline->rowDelegate()->renameEditor()) {
        field->selectAll();
        field->setFocus(Qt::OtherFocusReason);
    }
}

void WorkspaceSidebar::commitRename(const QString &text)
{
    // The focus loss that follows Return or Escape finds the rename over.
    if (!m_isRenaming || !m_renameBranch)
        return;
    m_renameText = text;
    const QString trimmed = trimSpacesAndTabs(text);
    // Cleared before the model or a toast is reached, so that a focus loss they cause finds the
    // rename already over.
    m_isRenaming = false;
    const BranchEntry branch = *m_renameBranch;
    // Renaming "main" to " main " trims back to "main" and ends quietly, as does a field left
    // blank.
    if (trimmed.isEmpty() || trimmed == branch.name)
        return;
    // A refused name does not reopen the field. The reasons are joined into one message, and the
    // user has to start the rename again.
    const QList<BranchNameValidator::ValidationError> errors = BranchNameValidator::validate(trimmed);
    if (errors.isEmpty()) {
        m_model.renameBranch(branch, trimmed, m_toasts);
        return;
    }
    QStringList reasons;
    for (const BranchNameValidator::ValidationError &error : errors)
        reasons.append(error.toString());
    if (m_toasts)
        m_toasts->show(u"Invalid branch name: "_s + reasons.join(u", "_s), ToastType::error,
                       toastDuration(ToastType::error));
}

void WorkspaceSidebar::cancelRename()
{
    // Clearing the flag is what stops the commit that a later focus loss would bring.
    // m_renameBranch may keep its old value, since commitRename checks the flag as well.
    m_isRenaming = false;
    m_renameText.clear();
}
