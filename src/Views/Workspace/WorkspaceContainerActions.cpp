/*
 * Turns a choice from the graph's context menu into an action on the graph model. perform() is the
 * entry: a reset asks first, a cherry-pick or revert asks only when the tree has changes, and
 * branches and tags go through a window whose signal starts the work. A question keeps its commit
 * in m_targets and the HEAD it was asked about in m_askedHeads, both indexed by Confirmation, and
 * confirm() reads the two back. The work runs in detached coroutines, so code that resumes after
 * an await first checks through a QPointer that the view still exists.
 */
#include "Views/Workspace/WorkspaceContainerView.h"

#include "Models/CommitRow.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/GraphCommitActions.h"
#include "ViewModels/GraphContextMenuAction.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "Views/Common/ConfirmationBinding.h"
#include "Views/Workspace/CommandSheets.h"

#include <utility>

#include <QtWidgets/QMessageBox>

// The graph's commit actions: the confirmations before resets and before cherry-picks and
// reverts onto a dirty tree, and the create-branch and create-tag windows.

using namespace Qt::StringLiterals;

namespace {

// Starts a task that nobody awaits; it runs to its end on the GUI thread.
void startDetached(QCoro::Task<> task)
{
    // QCoro starts a coroutine at the call and keeps its frame until it finishes, so letting the
    // Task go here does not cancel it.
    Q_UNUSED(task);
}

} // namespace

void WorkspaceContainerView::perform(const GraphContextMenuAction &action)
{
    using Kind = GraphContextMenuAction::Kind;
    switch (action.kind) {
    case Kind::copyHash:
    case Kind::copyMessage:
        // The table writes the clipboard itself.
        return;
    case Kind::createBranch:
        // The window openers take their commit from this member, so it must be set before the
        // call.
        m_contextMenuTargetHash = action.payload;
        openCreateBranchSheet();
        return;
    case Kind::createTag:
        m_contextMenuTargetHash = action.payload;
        openCreateTagSheet();
        return;
    case Kind::resetSoft:
        requestConfirmation(Confirmation::resetSoft, action.payload);
        return;
    case Kind::resetMixed:
        requestConfirmation(Confirmation::resetMixed, action.payload);
        return;
    case Kind::resetHard:
        requestConfirmation(Confirmation::resetHard, action.payload);
        return;
    case Kind::cherryPick:
        startDetached(cherryPickOrRevert(false, action.payload));
        return;
    case Kind::revert:
        startDetached(cherryPickOrRevert(true, action.payload));
        return;
    case Kind::searchHistory:
        toggleSearch();
        return;
    }
}

// Describes one question to its ConfirmationBinding. The message, read and clear closures all
// refer to the same slot of m_targets, so a hash stored there is what the binding finds at its
// next sync(). The slot is held by reference and the last closure holds this, so the setup must
// not be used once the view is gone.
ConfirmationSetup WorkspaceContainerView::confirmationSetup(Confirmation kind)
{
    struct Texts
    {
        const char16_t *objectName;
        const char16_t *title;
        const char16_t *message;
        const char16_t *confirmText;
    };
    // The rows follow the order of Confirmation, whose value is the index: cherryPick is 3 and
    // takes the fourth row. A kind added to or moved in the enum needs the same change here, and
    // the arrays of 5 in the header must keep the same length.
    static constexpr Texts texts[] = {
        {u"workspace.reset-hard-confirmation", u"Hard Reset",
         u"Reset to %@? This will move HEAD to that commit and discard any uncommitted changes plus any commits "
         u"that are not reachable from another branch. This cannot be undone.",
         u"Reset"},
        {u"workspace.reset-soft-confirmation", u"Soft Reset",
         u"Soft reset to %@? HEAD will move to that commit and any commits in between will be squashed into staged "
         u"changes. Uncommitted changes are preserved.",
         u"Reset"},
        {u"workspace.reset-mixed-confirmation", u"Mixed Reset",
         u"Mixed reset to %@? HEAD will move to that commit and any commits in between will be unstaged. "
         u"Uncommitted changes are preserved.",
         u"Reset"},
        {u"workspace.cherry-pick-confirmation", u"Cherry-pick onto Dirty Working Tree",
         u"Cherry-pick %@ onto a working tree with uncommitted changes? Conflicts are possible.", u"Apply"},
        {u"workspace.revert-confirmation", u"Revert onto Dirty Working Tree",
         u"Revert %@ onto a working tree with uncommitted changes? Conflicts are possible.", u"Revert"},
    };
    const Texts &text = texts[int(kind)];
    std::optional<QString> &target = m_targets[int(kind)];
    // The button text is localized once, when the setup is built; title and message are localized
    // each time their closures run. The message closure dereferences the target to fill in %@, so
    // it may run only while the slot holds a hash.
    ConfirmationSetup setup{QString::fromUtf16(text.objectName),
                          localized(QString::fromUtf16(text.confirmText)),
                          [text] { return localized(QString::fromUtf16(text.title)); },
                          [text, &target] {
                              return localizedFormat(QString::fromUtf16(text.message), {shortHash(*target)});
                          },
                          [&target] { return target; },
                          [&target] { target.reset(); },
                          [this, kind] { confirm(kind); }};
    // A second request while the question is open asks about the newer commit.
    setup.reopensOnNewTarget = false;
    return setup;
}

// Stores the target and the HEAD before sync(), because the binding sees the target only through
// the closures over m_targets. cherryPickOrRevert passes its own askedOn: its check for changes
// runs between the menu press and this call, and the shown HEAD may have moved meanwhile.
void WorkspaceContainerView::requestConfirmation(Confirmation kind, const QString &hash,
                                                 std::optional<GraphCommitActions::AskedHead> askedOn)
{
    m_targets[int(kind)] = hash;
    if (askedOn)
        m_askedHeads[int(kind)] = *askedOn;
    else if (m_graph)
        m_askedHeads[int(kind)] = m_graph->actions()->shownHead();
    m_confirmations[int(kind)]->sync();
}

// Starts the action with copies of the hash and the HEAD, so a later clearing of the slot cannot
// change what was agreed to. An empty slot or a deleted graph model makes the call do nothing.
void WorkspaceContainerView::confirm(Confirmation kind)
{
    // The target as it is at the press.
    const std::optional<QString> hash = m_targets[int(kind)];
    if (!hash || !m_graph)
        return;
    ToastManager &toasts = m_context.toasts;
    const GraphCommitActions::AskedHead askedOn = m_askedHeads[int(kind)];
    switch (kind) {
    case Confirmation::resetHard:
        startDetached(m_graph->actions()->reset(*hash, ResetMode::hard, toasts, askedOn));
        return;
    case Confirmation::resetSoft:
        startDetached(m_graph->actions()->reset(*hash, ResetMode::soft, toasts, askedOn));
        return;
    case Confirmation::resetMixed:
        startDetached(m_graph->actions()->reset(*hash, ResetMode::mixed, toasts, askedOn));
        return;
    case Confirmation::cherryPick:
        startDetached(m_graph->actions()->cherryPick(*hash, toasts, askedOn));
        return;
    case Confirmation::revert:
        startDetached(m_graph->actions()->revert(*hash, toasts, askedOn));
        return;
    }
}

// The hash comes by value because the coroutine outlives the call that started it; a reference
// into the menu's action could dangle after the first suspension.
QCoro::Task<> WorkspaceContainerView::cherryPickOrRevert(bool revert, QString hash)
{
    // The view and the graph model can both be deleted while the check is awaited, so what is
    // needed afterwards is held in locals and not reached through this.
    const QPointer<WorkspaceContainerView> self(this);
    const QPointer<RepoGraphPaneViewModel> graph = m_graph;
    ToastManager *toasts = &m_context.toasts;
    if (!graph)
        co_return;
    // The branch the graph showed checked out when the menu was pressed is the one the commit
    // lands on.
    const GraphCommitActions::AskedHead askedOn = graph->actions()->shownHead();
    QCoro::Task<bool> check = graph->actions()->hasUncommittedChanges();
    const bool dirty = co_await std::move(check);
    if (!self || !graph)
        co_return;
    if (dirty) {
        // Nothing has been applied yet. If the user agrees, confirm() starts the action with the
        // HEAD taken before the check.
        self->requestConfirmation(revert ? Confirmation::revert : Confirmation::cherryPick, hash, askedOn);
        co_return;
    }
    QCoro::Task<> run = revert ? graph->actions()->revert(hash, *toasts, askedOn)
                               : graph->actions()->cherryPick(hash, *toasts, askedOn);
    co_await std::move(run);
}

CreateBranchSheet *WorkspaceContainerView::createBranchSheet() const
{
    // A closed window can exist for a while before it is deleted, so a non-null pointer alone does
    // not mean that it is open.
    return m_branchSheet && m_branchSheet->isVisible() ? m_branchSheet.get() : nullptr;
}

CreateTagSheet *WorkspaceContainerView::createTagSheet() const
{
    return m_tagSheet && m_tagSheet->isVisible() ? m_tagSheet.get() : nullptr;
}

void WorkspaceContainerView::openCreateBranchSheet()
{
    if (!m_contextMenuTargetHash)
        return;
    // A newer request asks about the newer commit.
    if (m_branchSheet)
        m_branchSheet->close();
    // The handler below keeps this copy, so a later menu choice that overwrites
    // m_contextMenuTargetHash does not redirect a window that is already open.
    const QString hash = *m_contextMenuTargetHash;
    m_branchSheet = CommandSheets::openCreateBranch(this, u"workspace.create-branch-sheet"_s, shortHash(hash));
    connect(m_branchSheet, &CreateBranchSheet::createRequested, this,
            [this, hash](const QString &name, bool checkout, LocalChangesOption option) {
                createBranch(name, checkout, option, hash);
            });
}

void WorkspaceContainerView::createBranch(const QString &name, bool checkout, LocalChangesOption option,
                                          const QString &hash)
{
    if (!m_graph)
        return;
    // Checking out moves the user's changes, which the command flow knows how to carry or drop.
    if (checkout && m_context.flows) {
        startDetached(requestBranchWithCheckout(name, option, hash));
        return;
    }
    startDetached(m_graph->actions()->createBranch(name, hash, m_context.toasts));
}

QCoro::Task<> WorkspaceContainerView::requestBranchWithCheckout(QString name, LocalChangesOption option, QString hash)
{
    const QPointer<WorkspaceContainerView> self(this);
    RepoCommandFlows *flows = m_context.flows;
    QCoro::Task<std::optional<PendingBranchCreation>> request =
        flows->requestCreateBranch(CommandRoute::menu, name, true, option, hash);
    const std::optional<PendingBranchCreation> pending = co_await std::move(request);
    // No value ends the request here. A value means there is still a discard question to put, and
    // it is carried along so that runCreateBranch can go on from it.
    if (!self || !pending)
        co_return;
    self->showDiscardAlert(*pending, hash);
}

void WorkspaceContainerView::showDiscardAlert(const PendingBranchCreation &pending, const QString &hash)
{
    if (m_discardAlert)
        m_discardAlert->close();
    RepoCommandFlows *flows = m_context.flows;
    const QPointer<WorkspaceContainerView> self(this);
    // The handler runs after this call has returned, so it copies pending and hash, whose
    // originals end with the calling coroutine, and checks again that the view exists.
    m_discardAlert = CommandSheets::openDiscardAlert(
        this, u"workspace.discard-alert"_s, pending.fileCount, [self, flows, pending, hash] {
            if (self)
                startDetached(flows->runCreateBranch(CommandRoute::menu, pending, hash));
        });
}

void WorkspaceContainerView::openCreateTagSheet()
{
    if (!m_contextMenuTargetHash || !m_graph)
        return;
    if (m_tagSheet)
        m_tagSheet->close();
    // The window opens on the row the menu was opened on; what the user picks there is tagged,
    // "Current HEAD" included.
    const QString hash = *m_contextMenuTargetHash;
    // A hash that is not among the loaded commits still gets a target, with the shortened hash and
    // no subject. For a loaded commit the graph's own abbreviation replaces the shortened one.
    CommitEntry target;
    target.hash = hash;
    target.abbreviatedHash = shortHash(hash);
    if (const auto found = m_graph->commitsByHash().constFind(hash); found != m_graph->commitsByHash().cend()) {
        target.abbreviatedHash = found->abbreviatedHash;
        target.subject = found->subject;
    }
    m_tagSheet = CommandSheets::openCreateTag(this, u"workspace.create-tag-sheet"_s, m_graph->service(),
                                              m_graph->repo(), target);
    // Without a window there is no sender to connect to.
    if (!m_tagSheet)
        return;
    // The handler passes on picked and not the hash the window opened with, since the user may
    // have chosen another commit there. It checks the graph again because the model may have gone
    // while the window was open.
    connect(m_tagSheet, &CreateTagSheet::createRequested, this,
            [this](const QString &name, const std::optional<QString> &picked, const std::optional<QString> &message) {
                if (m_graph)
                    startDetached(m_graph->actions()->createTag(name, picked, message, m_context.toasts));
            });
}
