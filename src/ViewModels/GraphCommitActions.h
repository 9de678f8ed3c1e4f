#pragma once

#include "Models/RepoEntry.h"
#include "Models/ResetMode.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

class RepoGraphPaneViewModel;
class ToastManager;

// The commit actions of the graph's context menu, run on the repository and service of the
// graph's model. Each reports its outcome through a log line, a usage signal and a toast;
// reset, cherry-pick and revert then emit resetCompleted. An action pressed runs also when the
// tab closes before its turn: it was asked for; its toast goes while the manager lives. GUI thread
// only.
class GraphCommitActions final : public QObject
{
    Q_OBJECT

public:
    // The model must outlive the actions.
    explicit GraphCommitActions(RepoGraphPaneViewModel &model, QObject *parent = nullptr);
    ~GraphCommitActions() override;

    // Whether the working tree has any change (untracked files count); false when it cannot tell.
    QCoro::Task<bool> hasUncommittedChanges();
    QCoro::Task<> reset(QString hash, ResetMode mode, ToastManager &toasts);
    QCoro::Task<> cherryPick(QString hash, ToastManager &toasts);
    QCoro::Task<> revert(QString hash, ToastManager &toasts);
    QCoro::Task<> createBranch(QString name, QString hash, ToastManager &toasts);
    // No hash tags the current HEAD.
    QCoro::Task<> createTag(QString name, std::optional<QString> hash, std::optional<QString> message,
                            ToastManager &toasts);

Q_SIGNALS:
    // After a reset, a cherry-pick or a revert that changed the repository (a conflict too).
    void resetCompleted();

private:
    // The repository of an action, or the "No repository loaded" toast.
    std::optional<RepoEntry> actionRepo(ToastManager &toasts) const;
    // Cherry-pick or revert: the same course in other words.
    QCoro::Task<> replay(bool revert, QString hash, ToastManager &toasts);

    RepoGraphPaneViewModel &m_model;
};
