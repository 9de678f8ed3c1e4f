#pragma once

#include "Preview/MockGitService.h"

#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPromise>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

// The in-memory double with calls held open: after hold("commitGraph") every commitGraph call
// returns a future that stays running until the test settles it with finish or fail, in any
// order. Calls of operations not held behave exactly as MockGitService's (and record what it
// records); a held call records only its arguments here. Operations are named as the service
// names them; an unknown name throws, so a typo cannot pass silently. A call still held when the
// double goes is cancelled.
class FakeGitService : public MockGitService
{
public:
    struct HeldCall
    {
        QString operation;
        // The repository path and the call's text, number and flag arguments, as text; a
        // DiffContext as its description ("commit(hash: \"H\", parentIndex: 0)"); an argument
        // of any other type is an empty string.
        QStringList arguments;
        bool settled = false;
    };

    void hold(const QString &operation);
    void stopHolding(const QString &operation);

    // The held calls of one operation so far, settled or not, in call order.
    qsizetype heldCount(const QString &operation) const;
    const HeldCall &heldCall(const QString &operation, qsizetype index) const;
    // The operations of every held call so far, in call order.
    QStringList heldOperations() const;
    // Held calls not yet settled, of every operation.
    qsizetype pendingCount() const;
    // Whether the caller cancelled the future of a held call. It stays held: the test settles it
    // as the runner would once git has ended.
    bool isCancelled(const QString &operation, qsizetype index) const;

    template <class T>
    void finish(const QString &operation, qsizetype index, T value)
    {
        Entry &entry = entryAt(operation, index);
        auto *promise = std::any_cast<std::shared_ptr<QPromise<T>>>(&entry.promise);
        if (promise == nullptr)
            throw std::logic_error("FakeGitService::finish: wrong value type");
        (*promise)->addResult(std::move(value));
        settle(entry);
    }
    // For operations whose future carries no value.
    void finish(const QString &operation, qsizetype index);
    template <class E>
    void fail(const QString &operation, qsizetype index, const E &error)
    {
        failWith(operation, index, std::make_exception_ptr(error));
    }
    void failWith(const QString &operation, qsizetype index, std::exception_ptr error);
    // Ends the call cancelled and without a value or an error, as a call does whose service
    // goes away while it runs.
    void cancel(const QString &operation, qsizetype index);
    // Fails every call still held with OperationCancelledError. A coroutine that holds the
    // double while it waits would otherwise keep it, and itself, alive after the test; call it,
    // then let the event loop turn, before a test ends with calls still held.
    void failPending();

    using MockGitService::createBranch;
    using MockGitService::diff;
    using MockGitService::discardChanges;
    using MockGitService::fetch;
    using MockGitService::stashSave;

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
    QFuture<DiffResult> diff(const RepoEntry &repo, const DiffContext &context, std::optional<int> contextLines) override;
    QFuture<DiffResult> commitDiff(const RepoEntry &repo, const QString &hash, std::optional<int> contextLines) override;
    QFuture<DiffLineStat> branchLineStat(const RepoEntry &repo, const QString &base, const QString &head) override;
    QFuture<DiffLineStat> stagedLineStat(const RepoEntry &repo) override;
    QFuture<QList<FileChange>> commitFileChanges(const RepoEntry &repo, const QString &hash) override;
    QFuture<QList<BlameEntry>> blame(const RepoEntry &repo, const QString &path) override;
    QFuture<FileInspection> inspectFile(const RepoEntry &repo, const QString &path) override;
    QFuture<QList<BranchEntry>> branches(const RepoEntry &repo) override;
    QFuture<void> createBranch(const RepoEntry &repo, const QString &name, const std::optional<QString> &startPoint) override;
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
    QFuture<QStringList> remoteTagNames(const RepoEntry &repo, const QString &remote) override;
    QFuture<void> createTag(const RepoEntry &repo, const QString &name, const std::optional<QString> &hash, const std::optional<QString> &message) override;
    QFuture<void> pushTag(const RepoEntry &repo, const QString &name, const QString &remote) override;
    QFuture<void> deleteTag(const RepoEntry &repo, const QString &name,
                           const std::optional<QString> &expectedObject = std::nullopt) override;
    QFuture<void> checkoutTag(const RepoEntry &repo, const QString &name) override;
    QFuture<void> stashSave(const RepoEntry &repo, const std::optional<QString> &message, bool includeUntracked) override;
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
    QFuture<QByteArray> readBlobData(const RepoEntry &repo, const QString &object) override;
    QFuture<FileInspection> inspectBlob(const RepoEntry &repo, const QString &object) override;
    QFuture<void> writeResolvedFile(const RepoEntry &repo, const QString &path, const QString &content) override;
    QFuture<QList<CommitEntry>> fileHistory(const RepoEntry &repo, const QString &path, int limit) override;
    QFuture<QList<CommitEntry>> searchCommits(const RepoEntry &repo, const QString &query, CommitSearchType searchType, int limit) override;
    QFuture<std::optional<QString>> defaultBranch(const RepoEntry &repo) override;
    QFuture<QStringList> mergedBranches(const RepoEntry &repo, const QString &into) override;
    QFuture<std::optional<QString>> currentBranch(const RepoEntry &repo) override;
    QFuture<RepoEntry> cloneRepository(const QString &url, const QString &destination) override;
    QFuture<RepoEntry> initRepository(const QString &path, const std::optional<QString> &branch) override;

private:
    struct Entry
    {
        HeldCall call;
        std::any promise;
        std::function<void(std::exception_ptr)> setException;
        std::function<void()> finishPromise;
        std::function<void()> cancelPromise;
        std::function<bool()> isCanceled;
    };

    bool isHeld(QStringView operation) const;
    Entry &entryAt(const QString &operation, qsizetype index);
    void settle(Entry &entry);

    template <class T>
    QFuture<T> holdCall(QStringView operation, QStringList arguments)
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        Entry entry;
        entry.call = HeldCall{operation.toString(), std::move(arguments), false};
        entry.promise = promise;
        entry.setException = [promise](std::exception_ptr error) { promise->setException(error); };
        entry.finishPromise = [promise] { promise->finish(); };
        entry.cancelPromise = [promise] { promise->future().cancel(); };
        entry.isCanceled = [promise] { return promise->isCanceled(); };
        m_calls.append(std::move(entry));
        return promise->future();
    }

    QSet<QString> m_held;
    // Every held call, in call order; entries are never removed, so indices stay put.
    QList<Entry> m_calls;
};
