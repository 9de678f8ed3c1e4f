#pragma once

#include "Models/GitServiceError.h"
#include "Services/GitServiceProtocol.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaObject>
#include <QtCore/QPromise>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <utility>

// An in-memory git service for view-model tests and previews. It runs no git and touches no
// file: every operation answers from the public fields below, from the sample tables or from a
// fixed value, records its arguments, and fails only while its failure switch is set (readBlob
// and amendCommit also fail when what they need is missing). Failures are
// GitServiceError::commandFailed, as a failed git command would be.
//
// Each operation does its work at the call, on the calling thread, and returns a future that is
// still running; the future finishes on the event loop's next turn, in call order. A coroutine
// that awaits it is therefore really suspended, as it would be on the real service. Use it from
// one thread at a time (the GUI thread of a test); it takes no lock.
//
// Hold it in a std::shared_ptr passed as the GitServiceProtocol; set the fields, act, let the
// event loop turn, then read the fields. A test that needs more (a call held open, a failure
// without a switch) overrides one operation and answers with answerLater.
class MockGitService : public GitServiceProtocol
{
public:
    struct RenamedBranch
    {
        QString oldName;
        QString newName;
        friend bool operator==(const RenamedBranch &, const RenamedBranch &) = default;
    };
    // A branch or tag on a remote.
    struct RemoteRef
    {
        QString remote;
        QString name;
        friend bool operator==(const RemoteRef &, const RemoteRef &) = default;
    };
    struct PushedBranch
    {
        QString name;
        QString remote;
        friend bool operator==(const PushedBranch &, const PushedBranch &) = default;
    };
    struct ClonedRepo
    {
        QString url;
        QString destination;
        friend bool operator==(const ClonedRepo &, const ClonedRepo &) = default;
    };
    struct InitedRepo
    {
        QString path;
        std::optional<QString> branch;
        friend bool operator==(const InitedRepo &, const InitedRepo &) = default;
    };
    struct SearchCall
    {
        QString query;
        CommitSearchType searchType = CommitSearchType::all;
        friend bool operator==(const SearchCall &, const SearchCall &) = default;
    };
    struct FetchCall
    {
        QString remote;
        bool prune = false;
        friend bool operator==(const FetchCall &, const FetchCall &) = default;
    };
    struct PullCall
    {
        QString remote;
        PullStrategy strategy{};
        friend bool operator==(const PullCall &, const PullCall &) = default;
    };
    struct AddedRemote
    {
        QString name;
        QString url;
        friend bool operator==(const AddedRemote &, const AddedRemote &) = default;
    };
    struct ResetCall
    {
        QString hash;
        ResetMode mode{};
        friend bool operator==(const ResetCall &, const ResetCall &) = default;
    };
    struct ResolvedWrite
    {
        QString file;
        QString content;
        friend bool operator==(const ResolvedWrite &, const ResolvedWrite &) = default;
    };

    // Canned data, recorded calls, counters and failure switches. Recorded lists only grow
    // (stagedFiles also shrinks when paths are unstaged); counters rise by one per call.
    QList<RepoEntry> repositories;
    QList<BranchEntry> branchEntries;
    // Newest first: commit inserts at the front, amendCommit replaces the front entry.
    QList<CommitEntry> commitEntries;
    // The working-tree changes of every repository that the sample table lacks.
    QList<FileChange> fileChanges;
    // diff answers with every value, in key order; a context limited to paths with those whose
    // new or old path is one of them.
    QMap<QString, FileDiff> fileDiffs;
    // By commit hash: the one file of that commit's diff.
    QMap<QString, FileDiff> commitDiffs;
    QList<CommitEntry> searchResults;
    bool shouldThrowOnSearch = false;
    QStringList stagedFiles;
    std::optional<QString> lastCommitMessage;
    // push and forcePush alike.
    QStringList pushedRemotes;
    // The lease of each forcePush and forcePushBranch, in call order.
    QList<std::optional<ForcePushLease>> forcePushLeases;
    QStringList createdBranches;
    QStringList deletedBranches;
    QList<RenamedBranch> renamedBranches;
    // checkoutBranch and checkoutNewBranch alike.
    QStringList checkedOutBranches;
    QList<RemoteRef> deletedRemoteBranches;
    // The refs of merge, mergeIntoBranch and fastForwardMerge (the operation mergedBranches reads none of them).
    QStringList mergedRefs;
    QStringList rebasedOnto;
    QList<PushedBranch> pushedBranches;
    QStringList deletedTags;
    QStringList tagDetailCalls;
    QStringList commitFileChangesCalls;
    QList<int> appliedStashIndices;
    QList<int> droppedStashIndices;
    QStringList appliedStashHashes;
    QStringList droppedStashHashes;
    bool lastStashIncludeUntracked = false;
    QList<ClonedRepo> clonedRepos;
    QList<InitedRepo> initedRepos;
    QList<SearchCall> searchCalls;
    QList<std::optional<QString>> stashSaveCalls;
    QList<FetchCall> fetchCalls;
    QList<PullCall> pullCalls;
    qint64 listTagsCalls = 0;
    // What remoteTagNames answers, and the remotes it was asked for.
    QStringList remoteTags;
    QStringList remoteTagNamesCalls;
    // Nothing reads or writes it.
    QList<RemoteRef> deletedRemoteTags;
    bool shouldThrowOnOpen = false;
    // push and pushBranch; never forcePush nor forcePushBranch.
    bool shouldThrowOnPush = false;
    // commit only; never amendCommit.
    bool shouldThrowOnCommit = false;
    // stage and stageFiles; never stageAll.
    bool shouldThrowOnStage = false;
    bool shouldThrowOnClone = false;
    bool shouldThrowOnInit = false;
    // diff, commitDiff and commitFileChanges.
    bool shouldThrowOnDiff = false;
    // stageHunk, unstageHunk and discardHunk; never discardChanges.
    bool shouldThrowOnHunkAction = false;
    bool shouldThrowOnCreateBranch = false;
    // checkoutBranch only; never checkoutNewBranch.
    bool shouldThrowOnCheckoutBranch = false;
    // The state of every entry that open returns.
    RepositoryState openRepoState = RepositoryState::clean;
    qint64 statusCallCount = 0;
    // currentBranch answers this (absent included) while hasCurrentBranchOverride is set.
    std::optional<QString> currentBranchOverride;
    bool hasCurrentBranchOverride = false;
    qint64 currentBranchCalls = 0;
    MergeResult mergeResult = MergeResult::alreadyUpToDate();
    RebaseResult rebaseResult = RebaseResult::success();
    // deleteBranch only; never deleteRemoteBranch or deleteTag.
    bool shouldThrowOnDelete = false;
    bool shouldThrowOnMerge = false;
    bool shouldThrowOnRebase = false;
    MergeResult fastForwardResult = MergeResult::alreadyUpToDate();
    QList<RemoteEntry> remoteEntries;
    QList<AddedRemote> addedRemotes;
    QStringList removedRemotes;
    QStringList cherryPickedHashes;
    QStringList revertedHashes;
    bool shouldThrowOnCherryPick = false;
    bool shouldThrowOnRevert = false;
    // A non-empty list makes cherryPick answer with a conflict and record nothing.
    QList<ConflictEntry> cherryPickConflictFiles;
    QList<ConflictEntry> revertConflictFiles;
    QList<ResetCall> resetCalls;
    OperationResult stashPopResult = OperationResult::success();
    QStringList poppedStashHashes;
    OperationResult stashApplyResult = OperationResult::success();
    bool shouldThrowOnStashDrop = false;
    QStringList resolvedOursFiles;
    QStringList resolvedTheirsFiles;
    // abortMerge and abortCherryPick.
    qint64 abortMergeCalls = 0;
    // abortRebase and abortRevert.
    qint64 abortRebaseCalls = 0;
    // abortMerge only; never abortCherryPick.
    bool shouldThrowOnAbortMerge = false;
    // abortRebase only; never abortRevert.
    bool shouldThrowOnAbortRebase = false;
    // Blob contents by hash; readBlob fails for any other hash.
    QMap<QString, QString> blobs;
    // The hashes of each blobsAreEditableText call, in order.
    QList<QStringList> blobTextChecks;
    // What conflictSides answers.
    ConflictSides sides;
    // What preparedCommitMessage answers.
    std::optional<QString> preparedMessage;
    QList<ResolvedWrite> resolvedWrites;
    // interactiveRebase, rebaseContinue and rebaseSkip.
    InteractiveRebaseResult interactiveRebaseResult = InteractiveRebaseResult::success();
    QList<RebaseTodoEntry> rebaseTodoEntries;
    QList<RebasePlan> interactiveRebasePlans;
    qint64 rebaseContinueCallCount = 0;
    qint64 rebaseSkipCallCount = 0;

    // The sample repositories' tables, keyed by the path text exactly as written ("~" included,
    // never expanded or normalised). Built once, on first use, and never changed.
    static const QHash<QString, QList<FileChange>> &sampleFileChangesByPath();
    static const QHash<QString, QList<CommitEntry>> &sampleCommitsByPath();
    static const QHash<QString, QList<GraphCommit>> &sampleGraphsByPath();
    // The sample graphs that the graph table holds. Their dates are fixed when each is first
    // read; every read gives the same dates and author ids.
    // Also commitGraph's answer for a path that the graph table lacks.
    static const QList<GraphCommit> &iosAppSampleGraph();
    static const QList<GraphCommit> &backendAPISampleGraph();
    static const QList<GraphCommit> &designSystemSampleGraph();
    static const QList<GraphCommit> &dashboardAppSampleGraph();
    static const QList<GraphCommit> &pelmoAppSampleGraph();
    // 314 commits over five months: a graph much taller than a window, long runs of merged
    // branches, dense tags and file lists of up to 120 entries. Its authors are dated when the
    // list is built.
    static const QList<GraphCommit> &longHistorySampleGraph();

    using GitServiceProtocol::createBranch;
    using GitServiceProtocol::diff;
    using GitServiceProtocol::discardChanges;
    using GitServiceProtocol::fetch;
    using GitServiceProtocol::stashSave;

    QFuture<RepoEntry> open(const QString &path) override;
    QFuture<StatusResult> status(const RepoEntry &repo) override;
    QFuture<void> stage(const RepoEntry &repo, const QString &path) override;
    QFuture<void> stageFiles(const RepoEntry &repo, const QStringList &paths) override;
    QFuture<void> stageAll(const RepoEntry &repo) override;
    QFuture<void> unstage(const RepoEntry &repo, const QString &path) override;
    QFuture<void> unstageFiles(const RepoEntry &repo, const QStringList &paths) override;
    QFuture<void> unstageAll(const RepoEntry &repo) override;
    QFuture<void> stageHunk(const RepoEntry &repo, const QString &path, const std::optional<QString> &originalPath,
                            const DiffHunk &hunk) override;
    QFuture<void> unstageHunk(const RepoEntry &repo, const QString &path, const std::optional<QString> &originalPath,
                              const DiffHunk &hunk) override;
    QFuture<void> discardHunk(const RepoEntry &repo, const QString &path, const std::optional<QString> &originalPath,
                              const DiffHunk &hunk) override;
    QFuture<void> discardChanges(const RepoEntry &repo, const QString &path, bool includeStaged) override;
    QFuture<CommitEntry> commit(const RepoEntry &repo, const QString &message) override;
    QFuture<CommitEntry> amendCommit(const RepoEntry &repo, const QString &message,
                                     const std::optional<AmendBase> &base = std::nullopt) override;
    QFuture<QList<CommitEntry>> commitHistory(const RepoEntry &repo, int limit) override;
    QFuture<QList<GraphCommit>> commitGraph(const RepoEntry &repo, int limit) override;
    QFuture<DiffResult> diff(const RepoEntry &repo, const DiffContext &context,
                             std::optional<int> contextLines) override;
    QFuture<DiffResult> commitDiff(const RepoEntry &repo, const QString &hash,
                                   std::optional<int> contextLines) override;
    // The sums over `fileDiffs`; fails with diff.
    QFuture<DiffLineStat> branchLineStat(const RepoEntry &repo, const QString &base, const QString &head) override;
    // The same sums; fails with diff.
    QFuture<DiffLineStat> stagedLineStat(const RepoEntry &repo) override;
    QFuture<QList<FileChange>> commitFileChanges(const RepoEntry &repo, const QString &hash) override;
    QFuture<QList<BlameEntry>> blame(const RepoEntry &repo, const QString &path) override;
    QFuture<FileInspection> inspectFile(const RepoEntry &repo, const QString &path) override;
    QFuture<QList<BranchEntry>> branches(const RepoEntry &repo) override;
    QFuture<void> createBranch(const RepoEntry &repo, const QString &name,
                               const std::optional<QString> &startPoint) override;
    QFuture<void> checkoutBranch(const RepoEntry &repo, const QString &name) override;
    QFuture<void> checkoutNewBranch(const RepoEntry &repo, const QString &name, const QString &from) override;
    QFuture<void> deleteBranch(const RepoEntry &repo, const QString &name, bool force,
                              const std::optional<QString> &expectedTip = std::nullopt) override;
    QFuture<void> renameBranch(const RepoEntry &repo, const QString &oldName, const QString &newName) override;
    QFuture<void> deleteRemoteBranch(const RepoEntry &repo, const QString &remote, const QString &name,
                                    const std::optional<QString> &expectedTip = std::nullopt) override;
    QFuture<MergeResult> merge(const RepoEntry &repo, const QString &ref) override;
    QFuture<MergeResult> mergeIntoBranch(const RepoEntry &repo, const QString &ref, const QString &branch) override;
    QFuture<MergeResult> fastForwardMerge(const RepoEntry &repo, const QString &ref,
                                          const std::optional<QString> &intoBranch = std::nullopt) override;
    QFuture<RebaseResult> rebase(const RepoEntry &repo, const QString &onto) override;
    QFuture<RebaseResult> rebaseBranch(const RepoEntry &repo, const QString &onto, const QString &branch) override;
    QFuture<QList<RebaseTodoEntry>> rebaseTodoList(const RepoEntry &repo, const QString &onto) override;
    QFuture<InteractiveRebaseResult> interactiveRebase(const RepoEntry &repo, const RebasePlan &plan) override;
    QFuture<void> pushBranch(const RepoEntry &repo, const QString &name, const QString &remote) override;
    QFuture<QString> tagDetail(const RepoEntry &repo, const QString &name) override;
    QFuture<QList<RemoteEntry>> listRemotes(const RepoEntry &repo) override;
    QFuture<void> addRemote(const RepoEntry &repo, const QString &name, const QString &url) override;
    QFuture<void> removeRemote(const RepoEntry &repo, const QString &name,
                               const std::optional<QString> &expectedURL = std::nullopt) override;
    QFuture<void> fetch(const RepoEntry &repo, const QString &remote, bool prune) override;
    QFuture<MergeResult> pull(const RepoEntry &repo, const QString &remote, PullStrategy strategy) override;
    QFuture<void> push(const RepoEntry &repo, const QString &remote) override;
    QFuture<void> forcePush(const RepoEntry &repo, const QString &remote,
                            const std::optional<ForcePushLease> &expected = std::nullopt) override;
    QFuture<void> forcePushBranch(const RepoEntry &repo, const QString &name, const QString &remote,
                                  const std::optional<ForcePushLease> &expected = std::nullopt) override;
    QFuture<OperationResult> cherryPick(const RepoEntry &repo, const QString &hash) override;
    QFuture<OperationResult> revert(const RepoEntry &repo, const QString &hash) override;
    QFuture<void> reset(const RepoEntry &repo, const QString &hash, ResetMode mode) override;
    QFuture<QList<TagEntry>> listTags(const RepoEntry &repo) override;
    QFuture<void> createTag(const RepoEntry &repo, const QString &name, const std::optional<QString> &hash,
                            const std::optional<QString> &message) override;
    QFuture<void> pushTag(const RepoEntry &repo, const QString &name, const QString &remote) override;
    QFuture<QStringList> remoteTagNames(const RepoEntry &repo, const QString &remote) override;
    QFuture<void> deleteTag(const RepoEntry &repo, const QString &name,
                           const std::optional<QString> &expectedObject = std::nullopt) override;
    QFuture<void> checkoutTag(const RepoEntry &repo, const QString &name) override;
    QFuture<void> stashSave(const RepoEntry &repo, const std::optional<QString> &message,
                            bool includeUntracked) override;
    QFuture<OperationResult> stashPop(const RepoEntry &repo) override;
    QFuture<OperationResult> stashPopByHash(const RepoEntry &repo, const QString &hash) override;
    QFuture<OperationResult> stashPop(const RepoEntry &repo, int index, const QString &hash) override;
    QFuture<OperationResult> stashApply(const RepoEntry &repo, int index, const QString &hash) override;
    QFuture<void> stashDrop(const RepoEntry &repo, int index, const QString &hash) override;
    QFuture<QList<StashEntry>> stashList(const RepoEntry &repo) override;
    QFuture<void> stashFile(const RepoEntry &repo, const QString &path) override;
    QFuture<void> resolveConflictUsingOurs(const RepoEntry &repo, const QString &path) override;
    QFuture<void> resolveConflictUsingTheirs(const RepoEntry &repo, const QString &path) override;
    QFuture<void> abortMerge(const RepoEntry &repo) override;
    QFuture<void> abortRebase(const RepoEntry &repo) override;
    QFuture<void> abortCherryPick(const RepoEntry &repo) override;
    QFuture<void> abortRevert(const RepoEntry &repo) override;
    QFuture<InteractiveRebaseResult> rebaseContinue(const RepoEntry &repo) override;
    QFuture<InteractiveRebaseResult> rebaseSkip(const RepoEntry &repo) override;
    QFuture<QString> readBlob(const RepoEntry &repo, const QString &hash) override;
    // `blobs`' texts for the hashes it holds, each recorded in blobTextChecks; never fails.
    QFuture<QHash<QString, bool>> blobsAreEditableText(const RepoEntry &repo, const QStringList &hashes) override;
    QFuture<ConflictSides> conflictSides(const RepoEntry &repo) override;
    QFuture<std::optional<QString>> preparedCommitMessage(const RepoEntry &repo) override;
    // The bytes of `blobs`' text for the object, failing as readBlob does.
    QFuture<QByteArray> readBlobData(const RepoEntry &repo, const QString &object) override;
    // The size of `blobs`' text for the object, never over the limit; failing as readBlob does.
    QFuture<FileInspection> inspectBlob(const RepoEntry &repo, const QString &object) override;
    QFuture<void> writeResolvedFile(const RepoEntry &repo, const QString &path, const QString &content) override;
    QFuture<QList<CommitEntry>> fileHistory(const RepoEntry &repo, const QString &path, int limit) override;
    QFuture<QList<CommitEntry>> searchCommits(const RepoEntry &repo, const QString &query,
                                              CommitSearchType searchType, int limit) override;
    QFuture<std::optional<QString>> defaultBranch(const RepoEntry &repo) override;
    QFuture<QStringList> mergedBranches(const RepoEntry &repo, const QString &into) override;
    QFuture<std::optional<QString>> currentBranch(const RepoEntry &repo) override;
    QFuture<RepoEntry> cloneRepository(const QString &url, const QString &destination) override;
    QFuture<RepoEntry> initRepository(const QString &path, const std::optional<QString> &branch) override;

protected:
    // A future that is still running now and finishes with the value on the event loop's next
    // turn. The queued call holds only the outcome, never the double, so the double may go first.
    template <class T>
    static QFuture<T> answerLater(T value)
    {
        auto promise = std::make_shared<QPromise<T>>();
        return finishLater(promise, [promise, value = std::move(value)]() mutable {
            promise->addResult(std::move(value));
        });
    }

    static QFuture<void> answerLater()
    {
        auto promise = std::make_shared<QPromise<void>>();
        return finishLater(promise, [] {});
    }

    // The same, failing with the error.
    template <class T>
    static QFuture<T> answerLater(const GitServiceError &error)
    {
        auto promise = std::make_shared<QPromise<T>>();
        return finishLater(promise, [promise, error] { promise->setException(error); });
    }

private:
    template <class T, class Settle>
    static QFuture<T> finishLater(const std::shared_ptr<QPromise<T>> &promise, Settle settle)
    {
        promise->start();
        QFuture<T> future = promise->future();
        // Calls queued on one object from one thread run in the order in which they were queued.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [promise, settle = std::move(settle)]() mutable {
                settle();
                promise->finish();
            },
            Qt::QueuedConnection);
        return future;
    }

    // What commitDiff answers; commitFileChanges asks it too.
    std::optional<DiffResult> commitDiffNow(const QString &hash) const;
    // What branchLineStat and stagedLineStat answer: the sums over `fileDiffs`.
    QFuture<DiffLineStat> fileDiffSums() const;
};
