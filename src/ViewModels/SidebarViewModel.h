#pragma once

#include "Models/BranchEntry.h"
#include "Models/BranchTreeNode.h"
#include "Models/InteractiveRebaseContext.h"
#include "Models/RebasePlan.h"
#include "Models/RebaseTodoEntry.h"
#include "Models/RemoteBranchGroup.h"
#include "Models/RemoteBranchTree.h"
#include "Models/RepoEntry.h"
#include "Models/StashEntry.h"
#include "Models/TagEntry.h"
#include "ViewModels/RunningCall.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class GitServiceProtocol;
class Scheduler;
class ToastManager;

// The model behind one tab's sidebar: the local and remote branches with their folder trees, the
// tags, the stashes, the default branch and the branches merged into it, a branch selection
// with its navigation flag, and the targets of pending confirmations. One per tab, on the GUI
// thread. Loads are ordered by generation counters: a newer load makes every result of an older
// one count for nothing.
class SidebarViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<BranchEntry> localBranches READ localBranches NOTIFY branchesChanged)
    Q_PROPERTY(QList<BranchEntry> remoteBranches READ remoteBranches NOTIFY branchesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool isLoadingDetails READ isLoadingDetails NOTIFY loadingChanged)
    Q_PROPERTY(std::optional<QString> loadError READ loadError NOTIFY loadingChanged)
    Q_PROPERTY(std::optional<InteractiveRebaseContext> interactiveRebaseContext READ interactiveRebaseContext
                   WRITE setInteractiveRebaseContext NOTIFY interactiveRebaseContextChanged)
    Q_PROPERTY(std::optional<QString> selectedBranchHash READ selectedBranchHash NOTIFY selectionChanged)
    Q_PROPERTY(std::optional<QString> selectedBranchName READ selectedBranchName NOTIFY selectionChanged)
    Q_PROPERTY(bool isNavigatingToCommit READ isNavigatingToCommit NOTIFY selectionChanged)
    Q_PROPERTY(std::optional<QString> mainBranchName READ mainBranchName NOTIFY detailsChanged)
    Q_PROPERTY(QList<TagEntry> localTags READ localTags NOTIFY tagsChanged)
    Q_PROPERTY(QList<StashEntry> stashEntries READ stashEntries NOTIFY stashesChanged)

public:
    static constexpr qint64 navigationTimeoutMs = 2000;
    // Above this many local branches the merged-branch query is not made.
    static constexpr qsizetype mergedBranchesLimit = 200;

    // The scheduler times the navigation flag and must outlive the model.
    SidebarViewModel(std::shared_ptr<GitServiceProtocol> service, Scheduler &scheduler, QObject *parent = nullptr);
    ~SidebarViewModel() override;

    const std::shared_ptr<GitServiceProtocol> &service() const { return m_service; }

    const QList<BranchEntry> &localBranches() const { return m_localBranches; }
    const QList<BranchEntry> &remoteBranches() const { return m_remoteBranches; }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingDetails() const { return m_isLoadingDetails; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    const std::optional<RepoEntry> &repo() const { return m_repo; }
    const std::optional<InteractiveRebaseContext> &interactiveRebaseContext() const { return m_interactiveRebaseContext; }
    void setInteractiveRebaseContext(const std::optional<InteractiveRebaseContext> &context);

    const std::optional<BranchEntry> &pendingForceDeleteBranch() const { return m_pendingForceDeleteBranch; }
    void setPendingForceDeleteBranch(const std::optional<BranchEntry> &branch);
    const std::optional<BranchEntry> &pendingRemoteDeleteBranch() const { return m_pendingRemoteDeleteBranch; }
    void setPendingRemoteDeleteBranch(const std::optional<BranchEntry> &branch);
    const std::optional<TagEntry> &pendingDeleteTag() const { return m_pendingDeleteTag; }
    void setPendingDeleteTag(const std::optional<TagEntry> &tag);
    const std::optional<StashEntry> &pendingDropStash() const { return m_pendingDropStash; }
    void setPendingDropStash(const std::optional<StashEntry> &stash);

    const std::optional<QString> &selectedBranchHash() const { return m_selectedBranchHash; }
    const std::optional<QString> &selectedBranchName() const { return m_selectedBranchName; }
    bool isNavigatingToCommit() const { return m_isNavigatingToCommit; }

    const std::optional<QString> &mainBranchName() const { return m_mainBranchName; }
    const QSet<QString> &mergedBranchNames() const { return m_mergedBranchNames; }
    const QList<TagEntry> &localTags() const { return m_localTags; }
    // Names of the tags the remote of the current branch has, as it last answered, and of the
    // tags pushed from this model since.
    const QSet<QString> &remoteTagNames() const { return m_remoteTagNames; }
    void insertRemoteTagName(const QString &name);
    // Whether the remote has answered once; until then no tag shows as local or on the remote.
    bool areRemoteTagNamesKnown() const { return m_remoteTagNamesKnown; }
    // Asks `remote` for its tags, beside the repository's other work, and takes its answer as
    // remoteTagNames; a failure or a cancel keeps what was known. Only right after a fetch, pull
    // or push has reached that remote: loads never ask it, so opening a repository contacts none.
    // The returned read is the caller's to show and to cancel with its operation; a newer read,
    // or the model's end, cancels one still waiting.
    QFuture<void> readRemoteTagNames(const RepoEntry &repo, const QString &remote);
    // The tab closes: the remote's git of every operation and of the tag read ends, as on
    // quitting, and the operations end without a report. The model's end does the same.
    void endRemoteWork();
    // Stops the remote work of the run that activityChanged named, as the user asked.
    void stopRemoteWork(quint64 run);
    const QList<StashEntry> &stashEntries() const { return m_stashEntries; }

    const QList<BranchTreeNode> &localTree() const { return m_localTree; }
    const QList<RemoteBranchGroup> &remoteGroupedTree() const { return m_remoteGroupedTree; }
    const QList<RemoteBranchTree> &remoteGroupedTreeNodes() const { return m_remoteGroupedTreeNodes; }

    // The branch current when a menu was shown; none on a detached HEAD.
    struct AskedHead
    {
        std::optional<QString> branch;
    };

    // The first current local branch of the last applied load, and its upstream.
    std::optional<BranchEntry> currentBranch() const;
    // What a menu shown now names as current, for an action that acts on it or on nothing.
    AskedHead shownHead() const;
    std::optional<UpstreamInfo> currentUpstream() const;

    quint64 loadBranchesGeneration() const { return m_loadBranchesGeneration; }
    quint64 loadStashesGeneration() const { return m_loadStashesGeneration; }

    // Marks the branch as selected and the graph as still to show its commit; the flag clears
    // when the graph acknowledges or after two seconds.
    void selectBranch(const BranchEntry &branch);
    void acknowledgeNavigation();
    // A tag click: the same selection and flag as a branch's, at the tag's commit; the graph is
    // not moved, so the flag clears after the same wait.
    void selectTag(const TagEntry &tag);

    // Both return at once; the work goes on in a task of its own.
    void loadBranches(const RepoEntry &repo);
    void loadStashes(const RepoEntry &repo);

    // The operations behind the sidebar's rows, menus, sheets and confirmations. Each reads the
    // repository once at its start and works on it to the end, reports through a toast (dropped
    // when the manager is gone), a log line and a usage signal, and never throws. None of them
    // blocks another: the service runs one repository's commands in turn.

    // Checkouts refuse a working tree with tracked changes; untracked files never block them.
    QCoro::Task<> checkoutBranch(QString name, ToastManager *toasts);
    QCoro::Task<> checkoutRemoteBranch(BranchEntry branch, ToastManager *toasts);
    QCoro::Task<> checkoutTag(TagEntry tag, ToastManager *toasts);
    QCoro::Task<> pushTag(TagEntry tag, ToastManager *toasts);
    QCoro::Task<> pushBranch(BranchEntry branch, ToastManager *toasts);
    // Fast-forwards or merges the current branch to the branch, or rebases it onto the branch, at
    // its turn; asked on a head, that head only: when another is checked out by then, nothing is
    // done and a notice says so.
    QCoro::Task<> fastForward(BranchEntry branch, ToastManager *toasts, std::optional<AskedHead> askedOn = std::nullopt);
    QCoro::Task<> merge(QString name, ToastManager *toasts, std::optional<AskedHead> askedOn = std::nullopt);
    QCoro::Task<> rebase(QString onto, ToastManager *toasts, std::optional<AskedHead> askedOn = std::nullopt);
    // The commits a rebase onto the branch would replay; empty without a repository or on failure
    // (a failure toast only when a manager is given).
    QCoro::Task<RebaseListing> loadRebaseTodo(QString onto, ToastManager *toasts = nullptr);
    QCoro::Task<> runInteractiveRebase(RebasePlan plan, ToastManager *toasts);

    QCoro::Task<> createBranch(QString name, ToastManager *toasts);
    QCoro::Task<> createTag(QString name, std::optional<QString> hash, std::optional<QString> message,
                            ToastManager *toasts);
    QCoro::Task<> renameBranch(BranchEntry branch, QString newName, ToastManager *toasts);
    // A branch git calls not fully merged becomes the pending force delete instead of an error.
    QCoro::Task<> deleteBranch(BranchEntry branch, ToastManager *toasts);
    // The confirmations clear their pending field before git runs: a second press finds nothing.
    QCoro::Task<> confirmForceDeleteBranch(ToastManager *toasts);
    QCoro::Task<> confirmDeleteRemoteBranch(ToastManager *toasts);
    // Fetches the branch's remote and merges that remote branch into the current branch.
    QCoro::Task<> pullBranch(BranchEntry branch, ToastManager *toasts);
    QCoro::Task<> confirmDeleteTag(ToastManager *toasts);
    QCoro::Task<std::optional<QString>> tagDetail(TagEntry tag, ToastManager *toasts);
    // The stash operations find the stash by its commit in a fresh listing: a stash made
    // meanwhile moves every index.
    QCoro::Task<> applyStash(StashEntry stash, ToastManager *toasts);
    QCoro::Task<> applyAndDropStash(StashEntry stash, ToastManager *toasts);
    void requestDropStash(const StashEntry &stash, ToastManager *toasts);
    QCoro::Task<> confirmDropStash(ToastManager *toasts);

    // The remote and branch of a remote-tracking ref: the longest configured remote that the
    // name after "refs/remotes/" begins with, followed by "/" and a branch name.
    struct RemoteBranchRef
    {
        QString remote;
        QString branch;
        friend bool operator==(const RemoteBranchRef &, const RemoteBranchRef &) = default;
    };
    static std::optional<RemoteBranchRef> remoteBranchRef(const QString &fullRefName, const QStringList &remotes);

    // The ref fingerprint of a branch list: one text per entry, whatever the order.
    static QSet<QString> refFingerprint(const QList<BranchEntry> &branches);
    // Each remote's tree of its branches, their names without "<remote>/".
    static QList<RemoteBranchTree> remoteTrees(const QList<RemoteBranchGroup> &groups);

Q_SIGNALS:
    // After every operation that can move HEAD or the branch under it: checkouts, merges,
    // rebases, pulls and stash applies among them.
    void checkoutCompleted();
    // The local branches of every applied listing, also when they did not change.
    void branchesLoaded(const QList<BranchEntry> &local);
    // A branch row was chosen: the graph is to show its commit.
    void branchSelected(const BranchEntry &branch);
    void branchesChanged();
    void treesChanged();
    void loadingChanged();
    void detailsChanged();
    void tagsChanged();
    void remoteTagNamesChanged();
    void stashesChanged();
    void selectionChanged();
    void pendingChanged();
    void interactiveRebaseContextChanged();
    // A run that waits for a remote shows its message while it runs (none when it has ended);
    // stopRemoteWork(run) stops it.
    void activityChanged(quint64 run, const std::optional<QString> &message, bool cancellable);

private:
    // Shows the message of a run that waits for a remote until endActivity; `running` is what
    // stopRemoteWork ends. Returns the run's number.
    quint64 beginActivity(const QString &message, const std::shared_ptr<RunningCall> &running);
    void endActivity(quint64 run);
    // Waits for a call to a remote with its message shown, so that the user can stop it.
    QCoro::Task<ServiceAnswer<ServiceDone>> shownRemoteCall(QFuture<void> call, QString message);
    QCoro::Task<> runLoad(RepoEntry repo, quint64 generation);
    QCoro::Task<> runRemoteTagLoad(RepoEntry repo, QFuture<QStringList> reading, quint64 generation);
    QCoro::Task<> runNavigationWait(quint64 navigation);
    QCoro::Task<> runStashLoad(RepoEntry repo, quint64 generation);
    void setLoading(bool loading);
    void setLoadingDetails(bool loading);
    void setLoadError(const std::optional<QString> &error);
    void setStashEntries(const QList<StashEntry> &stashes);
    void setNavigating(bool navigating);
    void setLocalTags(const QList<TagEntry> &tags);
    // The repository of an operation; without one, the toast that says so.
    std::optional<RepoEntry> operationRepo(ToastManager *toasts) const;

    std::shared_ptr<GitServiceProtocol> m_service;
    Scheduler &m_scheduler;

    QList<BranchEntry> m_localBranches;
    QList<BranchEntry> m_remoteBranches;
    bool m_isLoading = false;
    bool m_isLoadingDetails = false;
    std::optional<QString> m_loadError;
    std::optional<RepoEntry> m_repo;
    std::optional<InteractiveRebaseContext> m_interactiveRebaseContext;
    std::optional<BranchEntry> m_pendingForceDeleteBranch;
    std::optional<BranchEntry> m_pendingRemoteDeleteBranch;
    std::optional<TagEntry> m_pendingDeleteTag;
    std::optional<StashEntry> m_pendingDropStash;
    std::optional<QString> m_selectedBranchHash;
    std::optional<QString> m_selectedBranchName;
    bool m_isNavigatingToCommit = false;
    std::optional<QString> m_mainBranchName;
    QSet<QString> m_mergedBranchNames;
    QList<TagEntry> m_localTags;
    QSet<QString> m_remoteTagNames;
    bool m_remoteTagNamesKnown = false;
    // The repository whose remote tags were asked for, and the read still running.
    std::optional<QString> m_remoteTagsRepoPath;
    QFuture<QStringList> m_remoteTagRead;
    // The pushes, fetches and remote deletes of the operations, ended with the model.
    RunningCalls m_remoteCalls;
    // The runs whose activity is shown, by number, with what stops them.
    QHash<quint64, std::shared_ptr<RunningCall>> m_activityRuns;
    quint64 m_nextActivityRun = 0;
    quint64 m_remoteTagGeneration = 0;
    QList<StashEntry> m_stashEntries;
    QList<BranchTreeNode> m_localTree;
    QList<RemoteBranchGroup> m_remoteGroupedTree;
    QList<RemoteBranchTree> m_remoteGroupedTreeNodes;

    quint64 m_loadBranchesGeneration = 0;
    quint64 m_loadStashesGeneration = 0;
    // Raised by every selection and acknowledgement: a wait of an older one changes nothing.
    quint64 m_navigationGeneration = 0;
    QFuture<void> m_navigationDelay;
    QSet<QString> m_cachedRefFingerprint;
};
