#include "Views/Workspace/GitToolbar.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/Workspace/GitToolbarButton.h"
#include "Views/Workspace/GitToolbarDivider.h"
#include "Views/Workspace/GitToolbarSplitButton.h"

#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

GitToolbar::GitToolbar(AppViewModel &model, RepoCommandFlows &flows, ThemeEngine *engine, QWidget *parent)
    : QWidget(parent), m_model(model), m_flows(flows)
{
    setObjectName(u"git-toolbar"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QPointer<GitToolbar> self(this);

    m_fetch = new GitToolbarButton(u"arrow.down.circle.dotted"_s, localized(u"Fetch"_s), 0, false, {}, engine, this);
    m_pull = new GitToolbarSplitButton(pullStrategyIcon(m_selectedPullStrategy), localized(u"Pull"_s), 0, false, {},
                                       {}, engine, this);
    m_push = new GitToolbarSplitButton(u"arrow.up.to.line"_s, localized(u"Push"_s), 0, true, {}, {}, engine, this);
    m_branch = new GitToolbarButton(u"arrow.trianglehead.branch"_s, localized(u"Branch"_s), 0, false,
                                    [self]() -> QCoro::Task<> {
                                        if (self)
                                            self->setShowCreateBranch(true);
                                        co_return;
                                    },
                                    engine, this);
    m_tag = new GitToolbarButton(u"tag"_s, localized(u"Tag"_s), 0, false,
                                 [self]() -> QCoro::Task<> {
                                     if (self)
                                         self->setShowCreateTag(true);
                                     co_return;
                                 },
                                 engine, this);
    m_stash = new GitToolbarButton(u"tray.and.arrow.down"_s, localized(u"Stash"_s), 0, false,
                                   [self]() -> QCoro::Task<> {
                                       if (self)
                                           self->setShowStashAlert(true);
                                       co_return;
                                   },
                                   engine, this);
    m_pop = new GitToolbarButton(u"tray.and.arrow.up"_s, localized(u"Pop"_s), 0, false, {}, engine, this);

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
    const auto addDivider = [&] {
        auto *divider = new GitToolbarDivider(engine, this);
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

    connect(&m_model, &AppViewModel::activeTabIDChanged, this, &GitToolbar::followActiveTab);
    followActiveTab();
}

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

void GitToolbar::followActiveTab()
{
    // The badges follow the branch list of whichever tab is active.
    disconnect(m_branchesConnection);
    updateBadges();
}

void GitToolbar::updateBadges()
{
    const UpstreamBadges badges = RepoCommandFlows::badges({});
    m_pull->setBadge(int(qBound<qint64>(qint64(0), badges.behind, qint64(INT_MAX))));
    m_push->setBadge(int(qBound<qint64>(qint64(0), badges.ahead, qint64(INT_MAX))));
}

void GitToolbar::setSelectedPullStrategy(PullStrategy strategy)
{
    if (m_selectedPullStrategy == strategy)
        return;
    m_selectedPullStrategy = strategy;
    m_pull->setIcon(pullStrategyIcon(strategy));
    Q_EMIT selectedPullStrategyChanged(strategy);
}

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
