#pragma once

#include "Models/ForcePushLease.h"
#include "Models/PendingBranchCreation.h"
#include "Models/PullStrategy.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class AppViewModel;
class GitToolbarButton;
class GitToolbarSplitButton;
class QMenu;
class RepoCommandFlows;

// The row of repository commands in the main window's toolbar while a repository is open: Fetch,
// Pull, Push, Branch, Tag, Stash and Pop, with the current branch's distance from its upstream as
// badges on Pull and Push. It is made anew on every entry into the working mode, so its state
// starts from its initial values each time; the commands themselves run in RepoCommandFlows and
// outlive it.
class GitToolbar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 2;

    // The model and the flows must outlive the toolbar, which paints in the theme of its window.
    GitToolbar(AppViewModel &model, RepoCommandFlows &flows, QWidget *parent = nullptr);

    static QString pullStrategyIcon(PullStrategy strategy);

    GitToolbarButton *fetchButton() const { return m_fetch; }
    GitToolbarSplitButton *pullButton() const { return m_pull; }
    GitToolbarSplitButton *pushButton() const { return m_push; }
    GitToolbarButton *branchButton() const { return m_branch; }
    GitToolbarButton *tagButton() const { return m_tag; }
    GitToolbarButton *stashButton() const { return m_stash; }
    GitToolbarButton *popButton() const { return m_pop; }

    PullStrategy selectedPullStrategy() const { return m_selectedPullStrategy; }
    void setSelectedPullStrategy(PullStrategy strategy);
    bool showCreateBranch() const { return m_showCreateBranch; }
    void setShowCreateBranch(bool show);
    bool showCreateTag() const { return m_showCreateTag; }
    void setShowCreateTag(bool show);
    bool showStashAlert() const { return m_showStashAlert; }
    void setShowStashAlert(bool show);
    bool showForcePushConfirmation() const { return m_showForcePushConfirmation; }
    void setShowForcePushConfirmation(bool show);
    bool showDiscardConfirmAlert() const { return m_showDiscardConfirmAlert; }
    void setShowDiscardConfirmAlert(bool show);
    const QString &stashMessage() const { return m_stashMessage; }
    void setStashMessage(const QString &message) { m_stashMessage = message; }
    const QString &stashPlaceholder() const { return m_stashPlaceholder; }
    void setStashPlaceholder(const QString &placeholder) { m_stashPlaceholder = placeholder; }
    const std::optional<PendingBranchCreation> &discardConfirmPending() const { return m_discardConfirmPending; }
    void setDiscardConfirmPending(const std::optional<PendingBranchCreation> &pending)
    {
        m_discardConfirmPending = pending;
    }

    // Reads the badges again from the active tab's current branch.
    void updateBadges();

    // The toolbar's remote commands. They run in the flows, so they finish without the toolbar.
    QCoro::Task<> fetch();
    QCoro::Task<> pull(PullStrategy strategy);
    QCoro::Task<> push(bool force, std::optional<ForcePushLease> lease = std::nullopt);
    // The force-push warning for the active tab's current branch, as it stands now.
    QString forcePushMessage() const;
    // The upstream tip that warning counts against, as it stands now.
    std::optional<ForcePushLease> forcePushLease() const;
    // The menus of the Pull and Push split buttons, filled afresh on each opening.
    void fillPullStrategyMenu(QMenu &menu);
    void fillPushMenu(QMenu &menu);
    // The create-branch request of the sheet: discarding asks first, through the toolbar's alert.
    QCoro::Task<> requestCreateBranch(QString name, bool checkout, LocalChangesOption option);
    // The discard alert's buttons: confirming runs the pending request, if any; both clear it.
    void confirmDiscardAndCreateBranch();
    void cancelDiscardAndCreateBranch();
    // The create-tag sheet's hand-over, run in the flows.
    QCoro::Task<> createTag(QString name, std::optional<QString> hash, std::optional<QString> message);
    // The stash alert's Stash: saves under the typed name, or the proposed one when nothing was
    // typed, and clears what was typed; returns at once.
    void confirmStash();
    QCoro::Task<> stash(QString message);
    // The Pop button: reapplies the newest stash.
    QCoro::Task<> popStash();

Q_SIGNALS:
    void selectedPullStrategyChanged(PullStrategy strategy);
    void showCreateBranchChanged(bool show);
    void showCreateTagChanged(bool show);
    void showStashAlertChanged(bool show);
    void showForcePushConfirmationChanged(bool show);
    void showDiscardConfirmAlertChanged(bool show);

private:
    void followActiveTab();
    void showForcePushAlert();
    void showCreateBranchSheet();
    void showDiscardAlert();
    void showCreateTagSheet();
    void showStashNameAlert();
    void setFlag(bool &flag, bool value, void (GitToolbar::*changed)(bool));

    AppViewModel &m_model;
    RepoCommandFlows &m_flows;
    GitToolbarButton *m_fetch;
    GitToolbarSplitButton *m_pull;
    GitToolbarSplitButton *m_push;
    GitToolbarButton *m_branch;
    GitToolbarButton *m_tag;
    GitToolbarButton *m_stash;
    GitToolbarButton *m_pop;
    QMetaObject::Connection m_branchesConnection;

    PullStrategy m_selectedPullStrategy = PullStrategy::merge;
    bool m_showCreateBranch = false;
    bool m_showCreateTag = false;
    bool m_showStashAlert = false;
    bool m_showForcePushConfirmation = false;
    bool m_showDiscardConfirmAlert = false;
    QString m_stashMessage;
    QString m_stashPlaceholder;
    std::optional<PendingBranchCreation> m_discardConfirmPending;
};
