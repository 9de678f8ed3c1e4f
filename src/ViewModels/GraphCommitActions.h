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

    // Where HEAD was when a reset was asked: the branch it was on, none when detached, and the
    // commit it pointed at (empty when the graph showed none).
    struct AskedHead
    {
        std::optional<QString> branch;
        QString tip;
        bool operator==(const AskedHead &) const = default;
    };

    // Whether the working tree has any change (untracked files count); false when it cannot tell.
    QCoro::Task<bool> hasUncommittedChanges();
    // HEAD as the graph shows it now; detached when the graph shows no branch at HEAD.
    AskedHead shownHead() const;
    // A reset asked by a question passes the HEAD it was asked on: it moves that branch from that
    // tip only, and when another is checked out or the branch has moved by its turn it does
    // nothing and says so.
    QCoro::Task<> reset(QString hash, ResetMode mode, ToastManager &toasts,
                        std::optional<AskedHead> askedOn = std::nullopt);
    // Passed the HEAD they were asked on, they apply the commit on that branch only.
    QCoro::Task<> cherryPick(QString hash, ToastManager &toasts, std::optional<AskedHead> askedOn = std::nullopt);
    QCoro::Task<> revert(QString hash, ToastManager &toasts, std::optional<AskedHead> askedOn = std::nullopt);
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
    QCoro::Task<> replay(bool revert, QString hash, ToastManager &toasts, std::optional<AskedHead> askedOn);

    RepoGraphPaneViewModel &m_model;
};
