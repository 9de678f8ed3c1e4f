#pragma once

#include "Models/AmendBase.h"
#include "Models/BlameEntry.h"
#include "Models/BranchEntry.h"
#include "Models/CommitEntry.h"
#include "Models/CommitSearchType.h"
#include "Models/ConflictEntry.h"
#include "Models/ConflictSides.h"
#include "Models/DiffContext.h"
#include "Models/DiffLineStat.h"
#include "Models/DiffResult.h"
#include "Models/FetchedPull.h"
#include "Models/FileChange.h"
#include "Models/FileInspection.h"
#include "Models/ForcePushLease.h"
#include "Models/GraphCommit.h"
#include "Models/LoadedConflict.h"
#include "Models/OperationResults.h"
#include "Models/PullStrategy.h"
#include "Models/RebasePlan.h"
#include "Models/RemoteEntry.h"
#include "Models/RepoEntry.h"
#include "Models/ResetMode.h"
#include "Models/StashEntry.h"
#include "Models/StatusResult.h"
#include "Models/TagEntry.h"

#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The one interface through which the rest of Tovik asks for repository work. Every operation
// completes with its value or fails with GitServiceError (a few pass a platform error through).
// All but open, cloneRepository and initRepository work on the repository at repo.path; path
// arguments are relative to the working tree unless named absolute.
//
// The futures finish on worker threads. Await them with co_await (QCoro) or a QFutureWatcher,
// never with QFuture::then: Qt 6.4 can run a continuation twice when the future finishes while it
// is being attached, which crashes.
class GitServiceProtocol
{
public:
    virtual ~GitServiceProtocol() = default;

    // `path` is absolute.
    virtual QFuture<RepoEntry> open(const QString &path) = 0;
    virtual QFuture<StatusResult> status(const RepoEntry &repo) = 0;
    virtual QFuture<void> stage(const RepoEntry &repo, const QString &path) = 0;
    virtual QFuture<void> stageFiles(const RepoEntry &repo, const QStringList &paths) = 0;
    virtual QFuture<void> stageAll(const RepoEntry &repo) = 0;
    virtual QFuture<void> unstage(const RepoEntry &repo, const QString &path) = 0;
    virtual QFuture<void> unstageFiles(const RepoEntry &repo, const QStringList &paths) = 0;
    virtual QFuture<void> unstageAll(const RepoEntry &repo) = 0;
    // A hunk of the file's diff as shown; `originalPath` is the file's other name when it is a
    // rename or a copy, whose diff git shows only when asked with both names.
    virtual QFuture<void> stageHunk(const RepoEntry &repo, const QString &path,
                                    const std::optional<QString> &originalPath, const DiffHunk &hunk) = 0;
    virtual QFuture<void> unstageHunk(const RepoEntry &repo, const QString &path,
                                      const std::optional<QString> &originalPath, const DiffHunk &hunk) = 0;
    virtual QFuture<void> discardHunk(const RepoEntry &repo, const QString &path,
                                      const std::optional<QString> &originalPath, const DiffHunk &hunk) = 0;
    virtual QFuture<void> discardChanges(const RepoEntry &repo, const QString &path, bool includeStaged) = 0;
    virtual QFuture<CommitEntry> commit(const RepoEntry &repo, const QString &message) = 0;
    // With a base, the amend replaces that commit or nothing (AmendBaseMovedError).
    virtual QFuture<CommitEntry> amendCommit(const RepoEntry &repo, const QString &message,
                                             const std::optional<AmendBase> &base = std::nullopt) = 0;
    virtual QFuture<QList<CommitEntry>> commitHistory(const RepoEntry &repo, int limit) = 0;
    virtual QFuture<QList<GraphCommit>> commitGraph(const RepoEntry &repo, int limit) = 0;
    virtual QFuture<DiffResult> diff(const RepoEntry &repo, const DiffContext &context,
                                     std::optional<int> contextLines) = 0;
    virtual QFuture<DiffResult> commitDiff(const RepoEntry &repo, const QString &hash,
                                           std::optional<int> contextLines) = 0;
    // The lines `head` adds and deletes since it left `base`: against their merge-base, so that
    // commits made on `base` since then count for nothing.
    virtual QFuture<DiffLineStat> branchLineStat(const RepoEntry &repo, const QString &base, const QString &head) = 0;
    // The lines the index adds and deletes against HEAD, as the staged diff would count them.
    virtual QFuture<DiffLineStat> stagedLineStat(const RepoEntry &repo) = 0;
    virtual QFuture<QList<FileChange>> commitFileChanges(const RepoEntry &repo, const QString &hash) = 0;
    virtual QFuture<QList<BlameEntry>> blame(const RepoEntry &repo, const QString &path) = 0;
    virtual QFuture<FileInspection> inspectFile(const RepoEntry &repo, const QString &path) = 0;
    // The bytes of a git object ("<commit>:<path>", a blob hash) unchanged: images and files in any
    // encoding.
    virtual QFuture<QByteArray> readBlobData(const RepoEntry &repo, const QString &object) = 0;
    // What the object's size alone tells ("<commit>:<path>", ":<path>" for the index), read
    // without its content: the size, the path's MIME type, and `largeText` over the size limit
    // (else `text`).
    virtual QFuture<FileInspection> inspectBlob(const RepoEntry &repo, const QString &object) = 0;
    virtual QFuture<QList<BranchEntry>> branches(const RepoEntry &repo) = 0;
    // Without a start point the branch starts at HEAD.
    virtual QFuture<void> createBranch(const RepoEntry &repo, const QString &name,
                                       const std::optional<QString> &startPoint) = 0;
    virtual QFuture<void> checkoutBranch(const RepoEntry &repo, const QString &name) = 0;
    virtual QFuture<void> checkoutNewBranch(const RepoEntry &repo, const QString &name, const QString &from) = 0;
    // With `expectedTip` the branch is deleted only while it still points at that commit; else
    // nothing is deleted and the call fails with StaleRefError (moved).
    virtual QFuture<void> deleteBranch(const RepoEntry &repo, const QString &name, bool force,
                                       const std::optional<QString> &expectedTip = std::nullopt) = 0;
    virtual QFuture<void> renameBranch(const RepoEntry &repo, const QString &oldName, const QString &newName) = 0;
    // With `expectedTip` (the tip as last fetched) the remote deletes its branch only while it still
    // has that tip; else nothing is deleted and the call fails with StaleRefError (movedOnRemote).
    virtual QFuture<void> deleteRemoteBranch(const RepoEntry &repo, const QString &remote, const QString &name,
                                             const std::optional<QString> &expectedTip = std::nullopt) = 0;
    // A branch given by its full ref ("refs/heads/x", "refs/remotes/origin/x") is the one merged
    // whatever else shares its short name, and a merge commit's message names it as
    // "git merge x" (or "git merge origin/x") would.
    virtual QFuture<MergeResult> merge(const RepoEntry &repo, const QString &ref) = 0;
    // The same merge, refused with StaleRefError (notCheckedOut) when `branch` is no longer the
    // current branch by its turn.
    virtual QFuture<MergeResult> mergeIntoBranch(const RepoEntry &repo, const QString &ref, const QString &branch) = 0;
    // With `intoBranch`, refused with StaleRefError (notCheckedOut) when that branch is no longer
    // the current branch by its turn.
    virtual QFuture<MergeResult> fastForwardMerge(const RepoEntry &repo, const QString &ref,
                                                  const std::optional<QString> &intoBranch = std::nullopt) = 0;
    virtual QFuture<RebaseResult> rebase(const RepoEntry &repo, const QString &onto) = 0;
    // The same rebase of the current branch, refused with StaleRefError (notCheckedOut) when
    // `branch` is no longer the current branch by its turn.
    virtual QFuture<RebaseResult> rebaseBranch(const RepoEntry &repo, const QString &onto, const QString &branch) = 0;
    virtual QFuture<QList<RebaseTodoEntry>> rebaseTodoList(const RepoEntry &repo, const QString &onto) = 0;
    // The same commits with where the repository stood when they were listed, read together; a
    // plan that carries the basis runs only while it holds. By default the list alone, with an
    // empty basis.
    virtual QFuture<RebaseListing> rebaseListing(const RepoEntry &repo, const QString &onto);
    virtual QFuture<InteractiveRebaseResult> interactiveRebase(const RepoEntry &repo, const RebasePlan &plan) = 0;
    virtual QFuture<void> pushBranch(const RepoEntry &repo, const QString &name, const QString &remote) = 0;
    virtual QFuture<QString> tagDetail(const RepoEntry &repo, const QString &name) = 0;
    virtual QFuture<QList<RemoteEntry>> listRemotes(const RepoEntry &repo) = 0;
    virtual QFuture<void> addRemote(const RepoEntry &repo, const QString &name, const QString &url) = 0;
    // With `expectedURL` (its fetch URL as listed) the remote is removed only while it still has
    // that URL; else nothing is removed and the call fails with StaleRefError (moved).
    virtual QFuture<void> removeRemote(const RepoEntry &repo, const QString &name,
                                       const std::optional<QString> &expectedURL = std::nullopt) = 0;
    virtual QFuture<void> fetch(const RepoEntry &repo, const QString &remote, bool prune) = 0;
    // A fetch or push runs beside the reads and local work of its repository: it starts after the
    // work submitted before it, and only another fetch or push (or a pull) waits for it.
    // The same fetch as work nobody waits for: a pull or a change of the remotes, started while
    // it runs or waits, stops it, and it ends cancelled (the default is a plain fetch).
    virtual QFuture<void> backgroundFetch(const RepoEntry &repo, const QString &remote, bool prune);
    virtual QFuture<MergeResult> pull(const RepoEntry &repo, const QString &remote, PullStrategy strategy) = 0;
    // The fetch of a pull asked for now. It reads, at the pull's place among the repository's
    // local work, the current branch and git's pull settings as "git pull" reads them before its
    // fetch; then fetches `remote` as "git pull" does, on the remote lane, stopping a background
    // fetch instead of waiting for it, and keeps what that fetch brought for the branch. Refuses
    // in git's words where "git pull" refuses before it fetches. The default fetches and leaves
    // the pull to be made whole by pullFetched.
    virtual QFuture<FetchedPull> fetchForPull(const RepoEntry &repo, const QString &remote, PullStrategy strategy);
    // The local half of that pull: merges or rebases onto what its fetch brought, as "git pull"
    // does after its fetch (its commit, message, reflog entry and refusals), into the branch it
    // was asked on; refused when another branch is checked out by then. It reaches no remote, so
    // it runs among the repository's local work. The default pulls in full, for services whose
    // remotes never keep them waiting.
    virtual QFuture<MergeResult> pullFetched(const RepoEntry &repo, const FetchedPull &fetched);
    // push, forcePush and pushBranch publish a branch only where "git push" itself would: to an
    // upstream of another name only when push.default is "upstream", else under its own name.
    // Each sends the branch that was current (or named) when it was called, by its full name:
    // work asked for after it, such as a checkout, changes nothing of what it sends.
    virtual QFuture<void> push(const RepoEntry &repo, const QString &remote) = 0;
    // Replaces the remote's branch only while it still holds the `expected` tip, when that is the
    // remote-tracking ref of the push's destination; else the tip of that ref now, which the
    // branch must have had.
    virtual QFuture<void> forcePush(const RepoEntry &repo, const QString &remote,
                                    const std::optional<ForcePushLease> &expected = std::nullopt) = 0;
    // The same forced push of the named branch, whichever is current.
    virtual QFuture<void> forcePushBranch(const RepoEntry &repo, const QString &name, const QString &remote,
                                          const std::optional<ForcePushLease> &expected = std::nullopt) = 0;
    virtual QFuture<OperationResult> cherryPick(const RepoEntry &repo, const QString &hash) = 0;
    virtual QFuture<OperationResult> revert(const RepoEntry &repo, const QString &hash) = 0;
    virtual QFuture<void> reset(const RepoEntry &repo, const QString &hash, ResetMode mode) = 0;
    virtual QFuture<QList<TagEntry>> listTags(const RepoEntry &repo) = 0;
    // Without a hash the tag names HEAD. With a message the tag is annotated, else lightweight.
    virtual QFuture<void> createTag(const RepoEntry &repo, const QString &name,
                                    const std::optional<QString> &hash,
                                    const std::optional<QString> &message) = 0;
    virtual QFuture<void> pushTag(const RepoEntry &repo, const QString &name, const QString &remote) = 0;
    // The names of the tags the remote has, as it answers now. Asks the remote, so it can wait
    // long; cancelling the future ends the wait. It runs beside the repository's other work.
    virtual QFuture<QStringList> remoteTagNames(const RepoEntry &repo, const QString &remote) = 0;
    // With `expectedObject` (the object the tag ref named) the tag is deleted only while it still
    // names that object; else nothing is deleted and the call fails with StaleRefError (moved).
    virtual QFuture<void> deleteTag(const RepoEntry &repo, const QString &name,
                                    const std::optional<QString> &expectedObject = std::nullopt) = 0;
    virtual QFuture<void> checkoutTag(const RepoEntry &repo, const QString &name) = 0;
    virtual QFuture<void> stashSave(const RepoEntry &repo, const std::optional<QString> &message,
                                    bool includeUntracked) = 0;
    // Pops the newest stash.
    virtual QFuture<OperationResult> stashPop(const RepoEntry &repo) = 0;
    // Pops the entry whose stash commit is `hash`, wherever it sits in the list by then; fails,
    // touching nothing, when no entry has that hash.
    virtual QFuture<OperationResult> stashPopByHash(const RepoEntry &repo, const QString &hash) = 0;
    // Pop, apply and drop of a stash the caller chose: stash@{index} must still be the commit
    // `hash` when the operation's turn comes, else nothing is done and the operation fails.
    virtual QFuture<OperationResult> stashPop(const RepoEntry &repo, int index, const QString &hash) = 0;
    virtual QFuture<OperationResult> stashApply(const RepoEntry &repo, int index, const QString &hash) = 0;
    virtual QFuture<void> stashDrop(const RepoEntry &repo, int index, const QString &hash) = 0;
    virtual QFuture<QList<StashEntry>> stashList(const RepoEntry &repo) = 0;
    virtual QFuture<void> stashFile(const RepoEntry &repo, const QString &path) = 0;
    virtual QFuture<void> resolveConflictUsingOurs(const RepoEntry &repo, const QString &path) = 0;
    virtual QFuture<void> resolveConflictUsingTheirs(const RepoEntry &repo, const QString &path) = 0;
    virtual QFuture<void> abortMerge(const RepoEntry &repo) = 0;
    virtual QFuture<void> abortRebase(const RepoEntry &repo) = 0;
    virtual QFuture<void> abortCherryPick(const RepoEntry &repo) = 0;
    virtual QFuture<void> abortRevert(const RepoEntry &repo) = 0;
    virtual QFuture<InteractiveRebaseResult> rebaseContinue(const RepoEntry &repo) = 0;
    virtual QFuture<InteractiveRebaseResult> rebaseSkip(const RepoEntry &repo) = 0;
    virtual QFuture<QString> readBlob(const RepoEntry &repo, const QString &hash) = 0;
    // For each blob of `hashes` that git has: whether it is text the merge editor can edit (no
    // NUL byte, UTF-8 without a fault); false for an object that is no blob. A hash git does not
    // have, or that is no object name, is left out. One git run reads them all, each blob checked
    // as git writes it and none kept, so blobs of any size cost no memory.
    virtual QFuture<QHash<QString, bool>> blobsAreEditableText(const RepoEntry &repo, const QStringList &hashes) = 0;
    // Which commits the two sides of a conflict come from, for the operation under way. Never
    // fails: what cannot be read is left absent (the default answers with nothing known).
    virtual QFuture<ConflictSides> conflictSides(const RepoEntry &repo);
    // The message git prepared for the merge, cherry-pick or revert under way (MERGE_MSG), as it
    // stands; absent when there is none (the default answers with none).
    virtual QFuture<std::optional<QString>> preparedCommitMessage(const RepoEntry &repo);
    virtual QFuture<void> writeResolvedFile(const RepoEntry &repo, const QString &path, const QString &content) = 0;
    // The merge editor's save: the resolution written and staged (as writeResolvedFile, or as
    // taking a side), only while the path is still unmerged with the stages loaded and its file
    // holds the bytes loaded, checked in the save's own turn. Otherwise nothing is written and the
    // answer says what changed. By default nothing is checked.
    virtual QFuture<ConflictSaveOutcome> saveLoadedConflict(const RepoEntry &repo, const QString &path,
                                                            const LoadedConflict &loaded,
                                                            const ConflictResolution &resolution);
    virtual QFuture<QList<CommitEntry>> fileHistory(const RepoEntry &repo, const QString &path, int limit) = 0;
    virtual QFuture<QList<CommitEntry>> searchCommits(const RepoEntry &repo, const QString &query,
                                                      CommitSearchType searchType, int limit) = 0;
    virtual QFuture<std::optional<QString>> defaultBranch(const RepoEntry &repo) = 0;
    virtual QFuture<QStringList> mergedBranches(const RepoEntry &repo, const QString &into) = 0;
    // Absent on a detached HEAD or when it cannot be read.
    virtual QFuture<std::optional<QString>> currentBranch(const RepoEntry &repo) = 0;
    // `destination` is absolute.
    virtual QFuture<RepoEntry> cloneRepository(const QString &url, const QString &destination) = 0;
    // `path` is absolute.
    virtual QFuture<RepoEntry> initRepository(const QString &path, const std::optional<QString> &branch) = 0;

    // Short forms with one argument fixed. They are not overridden: an implementation that
    // declares an operation of the same name brings them back with a using-declaration.
    QFuture<void> stashSave(const RepoEntry &repo, const std::optional<QString> &message);
    QFuture<void> createBranch(const RepoEntry &repo, const QString &name);
    QFuture<void> discardChanges(const RepoEntry &repo, const QString &path);
    QFuture<void> fetch(const RepoEntry &repo, const QString &remote);
    QFuture<DiffResult> diff(const RepoEntry &repo, const DiffContext &context);
};
