/*
 * Turns clicks on a row of git buttons into commands that run in RepoCommandFlows. Fetch, Pull,
 * Push and Pop start their command at once; Branch, Tag, Stash and Force Push raise a show flag,
 * whose change signal opens a window, and the window's answer starts the command. Closing the
 * window lowers the flag again, which lets the next click open a new one. Tasks can outlast the
 * toolbar, so their closures hold a QPointer to it, tested before use, or a pointer to the flows.
 * The badges are read again whenever the active tab or its local branches change.
 */
#include "Views/Workspace/GitToolbar.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/Workspace/GitToolbarButton.h"
#include "Views/Workspace/GitToolbarDivider.h"
#include "Views/Workspace/GitToolbarSplitButton.h"
#include "Models/StashNaming.h"
#include "Views/Common/DestructiveAlert.h"
#include "Views/Workspace/CommandSheets.h"
#include "Views/Workspace/StashNameAlert.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QActionGroup>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

using namespace Qt::StringLiterals;

// Makes the buttons first, then wires the flags to their windows, lays out the row and follows the
// active tab last: followActiveTab writes to the Pull and Push badges, so both buttons must exist
// by then.
GitToolbar::GitToolbar(AppViewModel &model, RepoCommandFlows &flows, QWidget *parent)
    : QWidget(parent), m_model(model), m_flows(flows)
{
    setObjectName(u"git-toolbar"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Turns null when the toolbar is destroyed. The actions below are coroutines whose closures
    // are copied into running tasks, where a captured `this` could dangle but `self` can be
    // tested.
    const QPointer<GitToolbar> self(this);

    m_fetch = new GitToolbarButton(u"arrow.down.circle.dotted"_s, localized(u"Fetch"_s), 0, false, {}, this);
    // The selected strategy already has its in-class initial value, merge, so Pull starts with the
    // merge icon.
    m_pull = new GitToolbarSplitButton(pullStrategyIcon(m_selectedPullStrategy), localized(u"Pull"_s), 0, false, {},
                                       {}, this);
    m_push = new GitToolbarSplitButton(u"arrow.up.to.line"_s, localized(u"Push"_s), 0, true, {}, {}, this);
    m_branch = new GitToolbarButton(u"arrow.trianglehead.branch"_s, localized(u"Branch"_s), 0, false,
                                    [self]() -> QCoro::Task<> {
                                        if (self)
                                            self->setShowCreateBranch(true);
                                        co_return;
                                    },
                                    this);
    m_tag = new GitToolbarButton(u"tag"_s, localized(u"Tag"_s), 0, false,
                                 [self]() -> QCoro::Task<> {
                                     if (self)
                                         self->setShowCreateTag(true);
                                     co_return;
                                 },
                                 this);
    m_stash = new GitToolbarButton(u"tray.and.arrow.down"_s, localized(u"Stash"_s), 0, false,
                                   [self]() -> QCoro::Task<> {
                                       if (!self)
                                           co_return;
                                       // A fresh proposal each time; what was typed stays.
                                       self->setStashPlaceholder(self->m_flows.defaultStashName());
                                       // Comes after the placeholder is stored, because raising
                                       // the flag builds the alert within this very call and the
                                       // alert takes the placeholder in its constructor.
                                       self->setShowStashAlert(true);
                                   },
                                   this);
    m_pop = new GitToolbarButton(u"tray.and.arrow.up"_s, localized(u"Pop"_s), 0, false,
                                 [self]() -> QCoro::Task<> {
                                     if (!self)
                                         co_return;
                                     QCoro::Task<> run = self->popStash();
                                     co_await std::move(run);
                                 },
                                 this);

    // Each click is a command of its own; nothing waits for or blocks another.
    m_fetch->setAction([self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> run = self->fetch();
        co_await std::move(run);
    });
    // The strategy is read when the click runs, so the button pulls with whichever one is selected
    // at that moment.
    m_pull->setAction([self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> run = self->pull(self->selectedPullStrategy());
        co_await std::move(run);
    });
    m_pull->setMenuContent([self](QMenu &menu) {
        if (self)
            self->fillPullStrategyMenu(menu);
    });
    // The main half of Push asks for no force; a forced push starts from the menu entry and its
    // alert.
    m_push->setAction([self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> run = self->push(false);
        co_await std::move(run);
    });
    m_push->setMenuContent([self](QMenu &menu) {
        if (self)
            self->fillPushMenu(menu);
    });
    // The slot runs inside the setter, so the window is requested before the setter returns. The
    // later change to false comes from the window closing and needs no work here. The four
    // connections below follow the same pattern.
    connect(this, &GitToolbar::showForcePushConfirmationChanged, this, [this](bool show) {
        if (show)
            showForcePushAlert();
    });
    connect(this, &GitToolbar::showCreateBranchChanged, this, [this](bool show) {
        if (show)
            showCreateBranchSheet();
    });
    connect(this, &GitToolbar::showDiscardConfirmAlertChanged, this, [this](bool show) {
        if (show)
            showDiscardAlert();
    });
    connect(this, &GitToolbar::showCreateTagChanged, this, [this](bool show) {
        if (show)
            showCreateTagSheet();
    });
    connect(this, &GitToolbar::showStashAlertChanged, this, [this](bool show) {
        if (show)
            showStashNameAlert();
    });

    m_fetch->setObjectName(u"git-toolbar.fetch"_s);
    m_pull->setObjectName(u"git-toolbar.pull"_s);
    m_push->setObjectName(u"git-toolbar.push"_s);
    m_branch->setObjectName(u"git-toolbar.branch"_s);
    m_tag->setObjectName(u"git-toolbar.tag"_s);
    m_stash->setObjectName(u"git-toolbar.stash"_s);
    m_pop->setObjectName(u"git-toolbar.pop"_s);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    int dividers = 0;
    // Counts through a reference, so the three calls below name their dividers
    // git-toolbar.divider1 to git-toolbar.divider3.
    const auto addDivider = [&] {
        auto *divider = new GitToolbarDivider(this);
        divider->setObjectName(u"git-toolbar.divider"_s + QString::number(++dividers));
        row->addWidget(divider, 0, Qt::AlignVCenter);
    };
    row->addWidget(m_fetch, 0, Qt::AlignVCenter);
    addDivider();
    row->addWidget(m_pull, 0, Qt::AlignVCenter);
    row->addWidget(m_push, 0, Qt::AlignVCenter);
    addDivider();
    row->addWidget(m_branch, 0, Qt::AlignVCenter);
    row->addWidget(m_tag, 0, Qt::AlignVCenter);
    addDivider();
    row->addWidget(m_stash, 0, Qt::AlignVCenter);
    row->addWidget(m_pop, 0, Qt::AlignVCenter);

    // The signal reports later changes only, so the direct call after it picks up a tab that is
    // already active.
    connect(&m_model, &AppViewModel::activeTabIDChanged, this, &GitToolbar::followActiveTab);
    followActiveTab();
}

// Serves both the Pull button and the entries of its menu, so the button shows the same icon as
// the chosen entry. A value outside the four cases falls through to the merge icon.
QString GitToolbar::pullStrategyIcon(PullStrategy strategy)
{
    switch (strategy) {
    case PullStrategy::merge:
        return u"arrow.down.to.line"_s;
    case PullStrategy::rebase:
        return u"arrow.down.to.line.square.fill"_s;
    case PullStrategy::fastForwardOnly:
        return u"arrow.down.to.line.circle"_s;
    case PullStrategy::useConfig:
        return u"arrow.down.to.line.compact"_s;
    }
    return u"arrow.down.to.line"_s;
}

// Moves the single branch-list connection to the active tab. The badges are read even when there
// is no tab, so they don't keep the numbers of the previous one.
void GitToolbar::followActiveTab()
{
    // The badges follow the branch list of whichever tab is active.
    disconnect(m_branchesConnection);
    // Without the disconnect above, going from tab A to B and back would connect A twice, and each
    // change of its branches would update the badges twice.
    if (WorkspaceTabState *tab = m_model.activeTab())
        m_branchesConnection = connect(tab, &WorkspaceTabState::localBranchesChanged, this, &GitToolbar::updateBadges);
    updateBadges();
}

// With no active tab the counts are worked out from an empty branch list instead of being skipped.
void GitToolbar::updateBadges()
{
    WorkspaceTabState *tab = m_model.activeTab();
    const UpstreamBadges badges = RepoCommandFlows::badges(tab ? tab->localBranches() : QList<BranchEntry>());
    // Clamped before the qint64 is narrowed to int: -1 becomes 0 and 3000000000 becomes
    // 2147483647, where a bare cast would turn the latter negative.
    m_pull->setBadge(int(qBound<qint64>(qint64(0), badges.behind, qint64(INT_MAX))));
    m_push->setBadge(int(qBound<qint64>(qint64(0), badges.ahead, qint64(INT_MAX))));
}

// Only records the choice and updates the icon; the menu entry that calls this starts the pull
// itself. The signal goes out last, so a listener already reads the new strategy.
void GitToolbar::setSelectedPullStrategy(PullStrategy strategy)
{
    if (m_selectedPullStrategy == strategy)
        return;
    m_selectedPullStrategy = strategy;
    m_pull->setIcon(pullStrategyIcon(strategy));
    Q_EMIT selectedPullStrategyChanged(strategy);
}

// Shared by the five show flags. Setting the value a flag already has emits nothing, so raising it
// while its window is up opens no second one. For the same reason each window must lower its flag
// when it closes, or the next click would do nothing. The flag is stored before the signal,
// because slots run inside the emit and may read it or set it again.
void GitToolbar::setFlag(bool &flag, bool value, void (GitToolbar::*changed)(bool))
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT(this->*changed)(value);
}

void GitToolbar::setShowCreateBranch(bool show)
{
    setFlag(m_showCreateBranch, show, &GitToolbar::showCreateBranchChanged);
}

void GitToolbar::setShowCreateTag(bool show)
{
    setFlag(m_showCreateTag, show, &GitToolbar::showCreateTagChanged);
}

void GitToolbar::setShowStashAlert(bool show)
{
    setFlag(m_showStashAlert, show, &GitToolbar::showStashAlertChanged);
}

void GitToolbar::setShowForcePushConfirmation(bool show)
{
    setFlag(m_showForcePushConfirmation, show, &GitToolbar::showForcePushConfirmationChanged);
}

void GitToolbar::setShowDiscardConfirmAlert(bool show)
{
    setFlag(m_showDiscardConfirmAlert, show, &GitToolbar::showDiscardConfirmAlertChanged);
}

// Like pull and push below, this is a plain function and not a coroutine: it hands on the flows'
// own task, so no coroutine frame here refers to the toolbar while the command runs.
QCoro::Task<> GitToolbar::fetch()
{
    return m_flows.fetch(CommandRoute::toolbar);
}

QCoro::Task<> GitToolbar::pull(PullStrategy strategy)
{
    return m_flows.pull(CommandRoute::toolbar, strategy);
}

// The lease is taken by value and moved on; callers that do not force leave it empty.
QCoro::Task<> GitToolbar::push(bool force, std::optional<ForcePushLease> lease)
{
    return m_flows.push(CommandRoute::toolbar, force, std::move(lease));
}

QString GitToolbar::forcePushMessage() const
{
    const WorkspaceTabState *tab = m_model.activeTab();
    return RepoCommandFlows::forcePushMessage(tab ? tab->localBranches() : QList<BranchEntry>());
}

// Unlike the message, which is built from an empty list when no tab is active, the lease is then
// absent. It needs the remote branches as well as the local ones.
std::optional<ForcePushLease> GitToolbar::forcePushLease() const
{
    const WorkspaceTabState *tab = m_model.activeTab();
    if (!tab)
        return std::nullopt;
    return RepoCommandFlows::forcePushLease(tab->localBranches(), tab->remoteBranches());
}

namespace {

QString pullStrategyLabel(PullStrategy strategy)
{
    switch (strategy) {
    case PullStrategy::merge:
        return localized(u"Pull"_s);
    case PullStrategy::rebase:
        return localized(u"Pull (Rebase)"_s);
    case PullStrategy::fastForwardOnly:
        return localized(u"Pull (FF Only)"_s);
    case PullStrategy::useConfig:
        return localized(u"Pull (Use Config)"_s);
    }
    return localized(u"Pull"_s);
}

} // namespace

// Fills a menu with one checkable entry for each strategy. Choosing an entry selects that strategy
// and pulls with it at once: after Pull (Rebase), the button shows the rebase icon and its next
// plain click rebases too.
void GitToolbar::fillPullStrategyMenu(QMenu &menu)
{
    const QColor color = ThemePainting::tokensOf(this).fg;
    // Parented to the menu, so the group goes away together with the entries it ties.
    auto *group = new QActionGroup(&menu);
    group->setExclusive(true);
    const QPointer<GitToolbar> self(this);
    for (const PullStrategy strategy : allPullStrategies()) {
        QAction *entry = menu.addAction(Symbols::icon(pullStrategyIcon(strategy), color), pullStrategyLabel(strategy));
        entry->setObjectName(u"git-toolbar.pull."_s + rawValue(strategy));
        // The chosen strategy carries the menu's check mark.
        entry->setCheckable(true);
        // Checked before joining the group, which then takes this entry as its current one.
        entry->setChecked(strategy == m_selectedPullStrategy);
        group->addAction(entry);
        // Listens to `triggered`, which reports a user's choice and not a setChecked call. Picking
        // the entry that is already checked triggers it too, and so pulls again.
        connect(entry, &QAction::triggered, this, [self, strategy] {
            if (!self)
                return;
            // The selection changes before the pull starts, and it stays whatever the pull's
            // outcome. The task is given the strategy itself, so a later choice can't alter a
            // running pull.
            self->setSelectedPullStrategy(strategy);
            GitToolbarButton::start([self, strategy]() -> QCoro::Task<> {
                if (!self)
                    co_return;
                QCoro::Task<> run = self->pull(strategy);
                co_await std::move(run);
            });
        });
    }
}

// The plain entry does what a click on the button does. The force entry only raises a flag; the
// push waits for the alert's destructive button.
void GitToolbar::fillPushMenu(QMenu &menu)
{
    const QColor color = ThemePainting::tokensOf(this).fg;
    const QPointer<GitToolbar> self(this);
    QAction *plain = menu.addAction(Symbols::icon(u"arrow.up.to.line"_s, color), localized(u"Push"_s));
    plain->setObjectName(u"git-toolbar.push.plain"_s);
    connect(plain, &QAction::triggered, this, [self] {
        GitToolbarButton::start([self]() -> QCoro::Task<> {
            if (!self)
                co_return;
            QCoro::Task<> run = self->push(false);
            co_await std::move(run);
        });
    });
    menu.addSeparator();
    QAction *force = menu.addAction(Symbols::icon(u"exclamationmark.triangle"_s, color), localized(u"Force Push..."_s));
    force->setObjectName(u"git-toolbar.push.force"_s);
    connect(force, &QAction::triggered, this, [self] {
        if (self)
            self->setShowForcePushConfirmation(true);
    });
}

// Takes the lease and the message one after the other, without returning to the event loop, then
// hands a copy of the lease to the confirm handler. However long the alert stays open, the push
// uses that copy.
void GitToolbar::showForcePushAlert()
{
    const QPointer<GitToolbar> self(this);
    // The push may replace exactly what the message counted, and nothing a later fetch brings.
    const std::optional<ForcePushLease> lease = forcePushLease();
    QMessageBox *alert = openDestructiveAlert(
        this, localized(u"Force Push"_s), forcePushMessage(), localized(u"Force Push"_s),
        [self, lease] {
            // Tested here for the click and once more inside the task, since the closure is kept
            // apart from the toolbar.
            if (!self)
                return;
            GitToolbarButton::start([self, lease]() -> QCoro::Task<> {
                if (!self)
                    co_return;
                QCoro::Task<> run = self->push(true, lease);
                co_await std::move(run);
            });
        },
        [self] {
            if (self)
                self->setShowForcePushConfirmation(false);
        });
    alert->setObjectName(u"git-toolbar.force-push-alert"_s);
}

// The branch name passed here is for the sheet to show. What comes back is the name, the checkout
// choice and the handling of local changes, and only these go on to the flows.
void GitToolbar::showCreateBranchSheet()
{
    CreateBranchSheet *sheet = CommandSheets::openCreateBranch(this, u"git-toolbar.create-branch-sheet"_s,
                                                               CommandSheets::activeBranchName(m_model));
    connect(sheet, &QDialog::finished, this, [this] { setShowCreateBranch(false); });
    connect(sheet, &CreateBranchSheet::createRequested, this,
            [self = QPointer<GitToolbar>(this)](const QString &name, bool checkout, LocalChangesOption option) {
                GitToolbarButton::start([self, name, checkout, option]() -> QCoro::Task<> {
                    if (!self)
                        co_return;
                    QCoro::Task<> run = self->requestCreateBranch(name, checkout, option);
                    co_await std::move(run);
                });
            });
}

// Waits for the flows to answer. An empty answer ends the request here; a pending creation means
// the user must first confirm losing files, so it is kept and the discard alert is raised.
// Parameters are taken by value because they must live across the wait.
QCoro::Task<> GitToolbar::requestCreateBranch(QString name, bool checkout, LocalChangesOption option)
{
    const QPointer<GitToolbar> self(this);
    QCoro::Task<std::optional<PendingBranchCreation>> request =
        m_flows.requestCreateBranch(CommandRoute::toolbar, name, checkout, option);
    const std::optional<PendingBranchCreation> pending = co_await std::move(request);
    // The toolbar may have been destroyed during the wait, so `self` is tested before any member
    // is used.
    if (!self || !pending)
        co_return;
    // Stored before the flag is raised, because the alert opens inside that call and reads its
    // file count from here.
    self->setDiscardConfirmPending(pending);
    self->setShowDiscardConfirmAlert(true);
}

void GitToolbar::showDiscardAlert()
{
    const int count = m_discardConfirmPending ? m_discardConfirmPending->fileCount : 0;
    const QPointer<GitToolbar> self(this);
    CommandSheets::openDiscardAlert(
        this, u"git-toolbar.discard-alert"_s, count,
        [self] {
            if (self)
                self->confirmDiscardAndCreateBranch();
        },
        [self] {
            // Runs after a confirmed close as well. Clearing the pending request then takes
            // nothing from the creation already started, whose task has its own copy.
            if (!self)
                return;
            self->cancelDiscardAndCreateBranch();
            self->setShowDiscardConfirmAlert(false);
        });
}

// Takes the pending request out before starting it, so a second call finds nothing and the same
// branch isn't created twice.
void GitToolbar::confirmDiscardAndCreateBranch()
{
    const std::optional<PendingBranchCreation> pending = m_discardConfirmPending;
    m_discardConfirmPending.reset();
    if (!pending)
        return;
    // The task captures the flows instead of the toolbar, so a confirmed creation goes on even if
    // the toolbar is destroyed. This relies on the flows outliving both.
    RepoCommandFlows *flows = &m_flows;
    GitToolbarButton::start([flows, pending]() -> QCoro::Task<> {
        QCoro::Task<> run = flows->runCreateBranch(CommandRoute::toolbar, *pending);
        co_await std::move(run);
    });
}

void GitToolbar::cancelDiscardAndCreateBranch()
{
    m_discardConfirmPending.reset();
}

void GitToolbar::showCreateTagSheet()
{
    CreateTagSheet *sheet = CommandSheets::openCreateTag(this, u"git-toolbar.create-tag-sheet"_s, m_model.service(),
                                                         m_model.activeRepository());
    // No repository or no service means no window and so no `finished` signal. The flag has to be
    // lowered here, or later clicks on Tag would find it already raised and do nothing.
    if (!sheet) {
        setShowCreateTag(false);
        return;
    }
    connect(sheet, &QDialog::finished, this, [this] { setShowCreateTag(false); });
    connect(sheet, &CreateTagSheet::createRequested, this,
            [self = QPointer<GitToolbar>(this)](const QString &name, const std::optional<QString> &hash,
                                                const std::optional<QString> &message) {
                GitToolbarButton::start([self, name, hash, message]() -> QCoro::Task<> {
                    if (!self)
                        co_return;
                    QCoro::Task<> run = self->createTag(name, hash, message);
                    co_await std::move(run);
                });
            });
}

QCoro::Task<> GitToolbar::createTag(QString name, std::optional<QString> hash, std::optional<QString> message)
{
    return m_flows.createTag(CommandRoute::toolbar, std::move(name), std::move(hash), std::move(message));
}

// Each edit is copied into m_stashMessage as it is typed, so the text is held by the toolbar and
// confirmStash needs nothing from the alert, which is deleted on close.
void GitToolbar::showStashNameAlert()
{
    auto *alert = new StashNameAlert(m_stashMessage, m_stashPlaceholder, this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &StashNameAlert::textEdited, this, &GitToolbar::setStashMessage);
    connect(alert, &QDialog::accepted, this, [this] {
        setShowStashAlert(false);
        confirmStash();
    });
    // Cancelling drops the typed text, so the next alert starts with an empty field and a new
    // proposal.
    connect(alert, &QDialog::rejected, this, [this] {
        m_stashMessage.clear();
        setShowStashAlert(false);
    });
    alert->open();
}

// Settles the name before clearing the field, and gives the task its own copy. With nothing typed,
// the placeholder shown in the alert becomes the stash name.
void GitToolbar::confirmStash()
{
    const QString message = resolvedStashMessage(m_stashMessage, m_stashPlaceholder);
    m_stashMessage.clear();
    const QPointer<GitToolbar> self(this);
    GitToolbarButton::start([self, message]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> run = self->stash(message);
        co_await std::move(run);
    });
}

QCoro::Task<> GitToolbar::stash(QString message)
{
    return m_flows.stash(CommandRoute::toolbar, std::move(message));
}

QCoro::Task<> GitToolbar::popStash()
{
    return m_flows.popStash();
}
