#pragma once

#include "ViewModels/AppViewModel.h"
#include "ViewModels/WorkspaceTabState.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <memory>

// What the fake tabs of one test were asked to do, in call order, across all of them.
class TabCallLog
{
public:
    struct Call
    {
        QUuid tab;
        QString operation;
        QString path;
    };

    void record(const QUuid &tab, const QString &operation, const QString &path);
    const QList<Call> &calls() const { return m_calls; }
    // "operation path", one per call.
    QStringList texts() const;
    void clear() { m_calls.clear(); }
    // Told of each call as it is recorded, for tests that order it among other events.
    void setObserver(std::function<void(const Call &)> observer) { m_observer = std::move(observer); }

private:
    QList<Call> m_calls;
    std::function<void(const Call &)> m_observer;
};

// A tab that loads nothing: it records loadData, refresh, close, the pane reloads and its
// watcher's stop in the shared log; its branch list is whatever the test sets. loadData gives it a
// watcher, as a real tab starts watching when it loads. Its pane models are real ones over the
// service, without their callbacks.
class FakeWorkspaceTab : public WorkspaceTabState
{
    Q_OBJECT

public:
    FakeWorkspaceTab(const RepoEntry &repo, std::shared_ptr<GitServiceProtocol> git, Scheduler &scheduler,
                     std::shared_ptr<TabCallLog> log);

    void loadData() override;
    void refresh() override;
    void close() override;
    QList<BranchEntry> localBranches() const override { return m_localBranches; }
    QList<BranchEntry> remoteBranches() const override { return m_remoteBranches; }
    // Record "loadBranches P" then "load P"; "loadStashes P"; "reloadAfterStash P" (the tab's path).
    void reloadBranchesAndGraph(const RepoEntry &repo) override;
    void loadStashes(const RepoEntry &repo) override;
    void reloadAfterStash() override;

    void setLocalBranches(const QList<BranchEntry> &branches)
    {
        m_localBranches = branches;
        Q_EMIT localBranchesChanged();
    }
    void setRemoteBranches(const QList<BranchEntry> &branches) { m_remoteBranches = branches; }

    using WorkspaceTabState::setCurrentBranchName;

    // Makes fake tabs that all record into the log.
    static AppViewModel::TabFactory factory(std::shared_ptr<TabCallLog> log);

private:
    std::shared_ptr<TabCallLog> m_log;
    QList<BranchEntry> m_localBranches;
    QList<BranchEntry> m_remoteBranches;
};
