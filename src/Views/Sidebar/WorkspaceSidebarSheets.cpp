/*
 * Opens the sidebar's sheets and passes their answers on. The rebase sheet follows the model's
 * context through syncRebaseSheet, while the remotes, branch and tag sheets open on request, at
 * most one visible of each. Most answers go straight to the model; a new branch with checkout goes
 * through the command flows, and a pending result from there brings up the discard alert, which
 * resumes the creation. Callbacks and coroutine steps that may outlive their target hold it in a
 * QPointer and test it.
 */
#include "Views/Sidebar/WorkspaceSidebar.h"

#include "ViewModels/CommandRoute.h"
#include "ViewModels/ManageRemotesSheetModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/SidebarViewModel.h"
#include "Views/Rebase/InteractiveRebaseSheet.h"
#include "Views/Rebase/RewordMessageDialog.h"
#include "Views/Sidebar/CreateBranchSheet.h"
#include "Views/Sidebar/CreateTagSheet.h"
#include "Views/Sidebar/ManageRemotesSheet.h"
#include "Views/Workspace/CommandSheets.h"

#include <QtWidgets/QMessageBox>

#include <memory>

using namespace Qt::StringLiterals;

InteractiveRebaseSheet *WorkspaceSidebar::rebaseSheet() const
{
    return m_rebaseSheet;
}

ManageRemotesSheet *WorkspaceSidebar::remotesSheet() const
{
    return m_remotesSheet;
}

// A closed sheet can linger until it is deleted, so the pointer alone does not prove that one is
// open. Returning null for a hidden sheet lets showNewBranchSheet open a fresh one.
CreateBranchSheet *WorkspaceSidebar::newBranchSheet() const
{
    return m_newBranchSheet && m_newBranchSheet->isVisible() ? m_newBranchSheet.get() : nullptr;
}

CreateTagSheet *WorkspaceSidebar::newTagSheet() const
{
    return m_newTagSheet && m_newTagSheet->isVisible() ? m_newTagSheet.get() : nullptr;
}

QMessageBox *WorkspaceSidebar::discardAlert() const
{
    return m_discardAlert;
}

// Brings the sheet in line with the model's context and can be called repeatedly: the same id
// keeps the open sheet, another id replaces it, and no context closes it.
void WorkspaceSidebar::syncRebaseSheet()
{
    const std::optional<InteractiveRebaseContext> &context = m_model.interactiveRebaseContext();
    // Rebuilding for an unchanged id would throw away what the user has already arranged in the
    // sheet.
    if (m_rebaseSheet && context && m_rebaseSheetId == context->id)
        return;
    // The member is emptied before dismiss, so code re-entered from the dismissal does not find
    // the old sheet. Deletion is deferred because the sheet's own callbacks clear the context, and
    // the sheet may still be on the call stack.
    if (const QPointer<InteractiveRebaseSheet> old = std::exchange(m_rebaseSheet, nullptr)) {
        old->dismiss();
        old->deleteLater();
    }
    m_rebaseSheetId.reset();
    if (!context)
        return;
    const QPointer<WorkspaceSidebar> self(this);
    // The basis is copied into the callback, because the context it comes from is cleared before
    // the plan is run.
    m_rebaseSheet = new InteractiveRebaseSheet(
        context->ontoBranch, context->entries,
        [self, basis = context->basis](const RebasePlan &plan) {
            if (!self)
                return;
            // The plan runs only where the sheet's listing stood.
            RebasePlan listed = plan;
            // This works on a local copy, which stays valid whatever happens to the sheet and its
            // plan once the context is cleared.
            listed.basis = basis;
            // The sheet closes before the rebase starts.
            self->m_model.setInteractiveRebaseContext(std::nullopt);
            self->m_model.runInteractiveRebase(listed, self->m_toasts);
        },
        [self] {
            if (self)
                self->m_model.setInteractiveRebaseContext(std::nullopt);
        },
        this);
    m_rebaseSheet->setObjectName(u"sidebar.rebase-sheet"_s);
    m_rebaseSheet->setWindowModality(Qt::WindowModal);
    m_rebaseSheetId = context->id;
    m_rebaseSheet->open();
}

void WorkspaceSidebar::showManageRemotes()
{
    // A copy, also kept by the callback below: branches are reloaded for the repository the sheet
    // was opened on, even if the model has moved to another since.
    const std::optional<RepoEntry> repo = m_model.repo();
    if (!repo || !m_model.service())
        return;
    // A closed sheet may still wait for its deletion.
    if (m_remotesSheet && m_remotesSheet->isVisible()) {
        m_remotesSheet->raise();
        return;
    }
    const QPointer<WorkspaceSidebar> self(this);
    auto remotes = std::make_shared<ManageRemotesSheetModel>(m_model.service(), *repo, m_toasts);
    // Connected while remotes still holds the model; the pointer is moved into the sheet
    // afterwards.
    connect(remotes.get(), &ManageRemotesSheetModel::remotesChanged, this, [self, repo] {
        if (self)
            self->m_model.loadBranches(*repo);
    });
    m_remotesSheet = new ManageRemotesSheet(std::move(remotes), this);
    CommandSheets::openSheet(m_remotesSheet, u"sidebar.remotes-sheet"_s);
}

void WorkspaceSidebar::showNewBranchSheet()
{
    if (newBranchSheet())
        return;
    m_newBranchSheet = CommandSheets::openCreateBranch(this, u"sidebar.new-branch-sheet"_s, currentBranchName());
    connect(m_newBranchSheet, &CreateBranchSheet::createRequested, this,
            [this](const QString &name, bool checkout, LocalChangesOption option) {
                // Only a creation with checkout has local changes to deal with, so otherwise the
                // name alone goes to the model.
                if (checkout && m_flows)
                    createBranchWithCheckout(name, option);
                else
                    m_model.createBranch(name, m_toasts);
            });
}

// The arguments are taken by value because references from the signal could dangle once the
// coroutine is suspended.
QCoro::Task<> WorkspaceSidebar::createBranchWithCheckout(QString name, LocalChangesOption option)
{
    // The create-branch flow stashes or discards as asked and checks out only a created branch.
    const QPointer<WorkspaceSidebar> self(this);
    QCoro::Task<std::optional<PendingBranchCreation>> request =
        m_flows->requestCreateBranch(CommandRoute::menu, name, true, option);
    const std::optional<PendingBranchCreation> pending = co_await std::move(request);
    // The sidebar may have been destroyed during the wait, so self is tested before any member is
    // touched. An empty result means there is nothing to ask.
    if (!self || !pending)
        co_return;
    self->showDiscardAlert(*pending);
}

void WorkspaceSidebar::showDiscardAlert(const PendingBranchCreation &pending)
{
    // An earlier alert is closed as rejected first, so that two alerts for different branches
    // never stand side by side.
    if (m_discardAlert)
        m_discardAlert->done(QDialog::Rejected);
    // The closure copies both the guarded flows pointer and pending, since the reference passed in
    // ends with the calling coroutine while the alert is still open.
    const QPointer<RepoCommandFlows> flows = m_flows;
    m_discardAlert =
        CommandSheets::openDiscardAlert(this, u"sidebar.discard-alert"_s, pending.fileCount, [flows, pending] {
            if (flows)
                flows->runCreateBranch(CommandRoute::menu, pending);
        });
}

void WorkspaceSidebar::showNewTagSheet()
{
    if (newTagSheet())
        return;
    m_newTagSheet = CommandSheets::openCreateTag(this, u"sidebar.new-tag-sheet"_s, m_model.service(), m_model.repo());
    // The opener can come back without a sheet, and then there is nothing to connect.
    if (!m_newTagSheet)
        return;
    connect(m_newTagSheet, &CreateTagSheet::createRequested, this,
            [this](const QString &name, const std::optional<QString> &hash, const std::optional<QString> &message) {
                m_model.createTag(name, hash, message, m_toasts);
            });
}
