#pragma once

#include "Services/GitExecutorProtocol.h"
#include "Services/GitOpRunner.h"
#include "Services/GitServiceProtocol.h"
#include "Services/RemoteNameCache.h"

#include <QtCore/QSet>
#include <QtCore/QTemporaryFile>

#include <functional>
#include <memory>

class Preferences;

// Performs every repository action by running git. Each operation writes its entry line, then
// queues one block under the repository's path; the block captures the executor, a copy of the
// entry and the arguments, never the service, and its value or error comes back unchanged. An
// operation of several steps (a read, then its turn of the queue) chains them through the
// runner, each step capturing what it needs by value, so it ends cleanly even when the service
// is destroyed in between. Safe to call from any thread.
class NativeGitService : public GitServiceProtocol
{
public:
    // Settings are read from `preferences` (the file inspection's limits), which must outlive
    // the service.
    NativeGitService(std::shared_ptr<GitExecutorProtocol> executor, Preferences &preferences);
    ~NativeGitService() override;
    NativeGitService(const NativeGitService &) = delete;
    NativeGitService &operator=(const NativeGitService &) = delete;

    // The short forms, which the declarations below would otherwise hide.
    using GitServiceProtocol::createBranch;
    using GitServiceProtocol::diff;
    using GitServiceProtocol::discardChanges;
    using GitServiceProtocol::fetch;
    using GitServiceProtocol::stashSave;

    // Signing settings, read straight through the executor: not queued, not logged, never failing
    // (any failure reads as false). A commit or tag reads its own inside its turn.
    QFuture<bool> isCommitSigningEnabled(const QString &repoPath);
    QFuture<bool> isTagSigningEnabled(const QString &repoPath);

    // The arguments of the graph's log and of the working tree's status, as the service runs
    // them (the benchmarks time git on the same queries).
    static QStringList commitGraphArguments(int limit);
    static QStringList statusArguments();

    // --- Repository (NativeGitService.cpp)
    QFuture<RepoEntry> open(const QString &path) override;

    // --- Status and staging by file (NativeGitServiceStaging.cpp)
    QFuture<StatusResult> status(const RepoEntry &repo) override;
    QFuture<void> stage(const RepoEntry &repo, const QString &path) override;
    QFuture<void> stageFiles(const RepoEntry &repo, const QStringList &paths) override;
    QFuture<void> stageAll(const RepoEntry &repo) override;
    QFuture<void> unstage(const RepoEntry &repo, const QString &path) override;
    QFuture<void> unstageFiles(const RepoEntry &repo, const QStringList &paths) override;
    QFuture<void> unstageAll(const RepoEntry &repo) override;

    // --- Hunks and discarding (NativeGitServiceHunks.cpp)
    QFuture<void> stageHunk(const RepoEntry &repo, const QString &path, const std::optional<QString> &originalPath,
                            const DiffHunk &hunk) override;
    QFuture<void> unstageHunk(const RepoEntry &repo, const QString &path, const std::optional<QString> &originalPath,
                              const DiffHunk &hunk) override;
    QFuture<void> discardHunk(const RepoEntry &repo, const QString &path, const std::optional<QString> &originalPath,
                              const DiffHunk &hunk) override;
    QFuture<void> discardChanges(const RepoEntry &repo, const QString &path, bool includeStaged) override;

    // --- Commit, amend, history and graph (NativeGitServiceHistory.cpp)
    QFuture<CommitEntry> commit(const RepoEntry &repo, const QString &message) override;
    QFuture<CommitEntry> amendCommit(const RepoEntry &repo, const QString &message,
                                     const std::optional<AmendBase> &base = std::nullopt) override;
    QFuture<QList<CommitEntry>> commitHistory(const RepoEntry &repo, int limit) override;
    QFuture<QList<GraphCommit>> commitGraph(const RepoEntry &repo, int limit) override;

    // --- Diffs (NativeGitServiceDiff.cpp)
    QFuture<DiffResult> diff(const RepoEntry &repo, const DiffContext &context,
                             std::optional<int> contextLines) override;
    QFuture<DiffResult> commitDiff(const RepoEntry &repo, const QString &hash,
                                   std::optional<int> contextLines) override;
    QFuture<DiffLineStat> branchLineStat(const RepoEntry &repo, const QString &base, const QString &head) override;
    QFuture<DiffLineStat> stagedLineStat(const RepoEntry &repo) override;
    QFuture<QList<FileChange>> commitFileChanges(const RepoEntry &repo, const QString &hash) override;

    // --- Blame and file inspection (NativeGitServiceInspection.cpp)
    QFuture<QList<BlameEntry>> blame(const RepoEntry &repo, const QString &path) override;
    QFuture<FileInspection> inspectFile(const RepoEntry &repo, const QString &path) override;
    QFuture<QByteArray> readBlobData(const RepoEntry &repo, const QString &object) override;
    QFuture<FileInspection> inspectBlob(const RepoEntry &repo, const QString &object) override;

    // --- File history and commit search (NativeGitServiceSearch.cpp)
    QFuture<QList<CommitEntry>> fileHistory(const RepoEntry &repo, const QString &path, int limit) override;
    // An empty query and the hash scope give [] at once, without queueing; the ref scope gives []
    // after its turn. The search writes no entry line of its own.
    QFuture<QList<CommitEntry>> searchCommits(const RepoEntry &repo, const QString &query,
                                              CommitSearchType searchType, int limit) override;

    // --- Clone and initialise (NativeGitServiceCloneInit.cpp)
    // Each is queued under the new repository's path; once its block has succeeded, the result is
    // opened as an operation of its own. What git leaves behind after a failure stays on disk.
    QFuture<RepoEntry> cloneRepository(const QString &url, const QString &destination) override;
    // Creates the directory and its missing parents first; a creation failure is a
    // FileSystemError, not a GitServiceError.
    QFuture<RepoEntry> initRepository(const QString &path, const std::optional<QString> &branch) override;

    // --- Branches, tags, default and merged branches (NativeGitServiceRefs.cpp)
    QFuture<QList<BranchEntry>> branches(const RepoEntry &repo) override;
    QFuture<void> createBranch(const RepoEntry &repo, const QString &name,
                               const std::optional<QString> &startPoint) override;
    QFuture<void> checkoutBranch(const RepoEntry &repo, const QString &name) override;
    QFuture<std::optional<QString>> currentBranch(const RepoEntry &repo) override;
    QFuture<void> checkoutNewBranch(const RepoEntry &repo, const QString &name, const QString &from) override;
    QFuture<void> deleteBranch(const RepoEntry &repo, const QString &name, bool force,
                               const std::optional<QString> &expectedTip = std::nullopt) override;
    QFuture<void> renameBranch(const RepoEntry &repo, const QString &oldName, const QString &newName) override;
    QFuture<void> deleteRemoteBranch(const RepoEntry &repo, const QString &remote, const QString &name,
                                     const std::optional<QString> &expectedTip = std::nullopt) override;
    QFuture<QString> tagDetail(const RepoEntry &repo, const QString &name) override;
    QFuture<QList<TagEntry>> listTags(const RepoEntry &repo) override;
    QFuture<void> createTag(const RepoEntry &repo, const QString &name, const std::optional<QString> &hash,
                            const std::optional<QString> &message) override;
    QFuture<void> pushTag(const RepoEntry &repo, const QString &name, const QString &remote) override;
    QFuture<QStringList> remoteTagNames(const RepoEntry &repo, const QString &remote) override;
    QFuture<void> deleteTag(const RepoEntry &repo, const QString &name,
                            const std::optional<QString> &expectedObject = std::nullopt) override;
    QFuture<void> checkoutTag(const RepoEntry &repo, const QString &name) override;
    QFuture<std::optional<QString>> defaultBranch(const RepoEntry &repo) override;
    QFuture<QStringList> mergedBranches(const RepoEntry &repo, const QString &into) override;

    // The branch HEAD points at, without "refs/heads/"; absent when the name is empty. A detached
    // HEAD is git's error.
    static std::optional<QString> branchNameOfHead(GitExecutorProtocol &exec, const QString &repoPath);

    // Whether HEAD names a commit: false on an unborn branch (git's quiet "no such revision", exit 1
    // with nothing on standard error). Any other failure of the check (a git killed on the way, a
    // broken repository) is thrown: taken for unborn, it would empty the index of the very files
    // being unstaged.
    static bool hasHeadCommit(GitExecutorProtocol &exec, const QString &repoPath);

    // The object `name` resolves to; absent on git's quiet "no such revision" (exit 1, nothing on
    // standard error). Any other failure is thrown.
    static std::optional<QString> resolvedObject(GitExecutorProtocol &exec, const QString &repoPath,
                                                 const QString &name);

    // Throws StaleRefError (notCheckedOut) unless HEAD is the branch `branch`; `verb` ("merged",
    // "rebased") ends its description. For a check inside the turn of the change it guards.
    static void requireCheckedOut(GitExecutorProtocol &exec, const QString &repoPath, const QString &branch,
                                  const QString &verb);

    // The names of a "branch --merged --format=%(refname:lstrip=2)" output: each line trimmed of
    // spaces and tabs, without empty lines and without the one written exactly as `excluding`.
    static QStringList filterMergedBranches(const QString &output, const QString &excluding);

    // The lines of a git output, each trimmed of spaces and tabs, without the empty ones.
    static QStringList trimmedLines(const QString &output);

    // --- Merge, fast-forward, cherry-pick, revert and reset (NativeGitServiceMerge.cpp)
    // A stop with unmerged paths is a conflict result, not a failure; the operation stays stopped
    // in the repository until it is continued or aborted.
    QFuture<MergeResult> merge(const RepoEntry &repo, const QString &ref) override;
    QFuture<MergeResult> mergeIntoBranch(const RepoEntry &repo, const QString &ref, const QString &branch) override;
    QFuture<MergeResult> fastForwardMerge(const RepoEntry &repo, const QString &ref,
                                          const std::optional<QString> &intoBranch = std::nullopt) override;
    QFuture<OperationResult> cherryPick(const RepoEntry &repo, const QString &hash) override;
    QFuture<OperationResult> revert(const RepoEntry &repo, const QString &hash) override;
    QFuture<void> reset(const RepoEntry &repo, const QString &hash, ResetMode mode) override;

    // --- Rebase, interactive rebase, continue and skip (NativeGitServiceRebase.cpp)
    // No user editor is ever started. The interactive rebase refuses an exec step whose command is
    // blank or spans lines before anything is written or run; its temporary files are gone when it
    // ends. A rebase it started that stops keeps its new messages and comment character inside
    // git's rebase folder, and continue and skip go on with them.
    QFuture<RebaseResult> rebase(const RepoEntry &repo, const QString &onto) override;
    QFuture<RebaseResult> rebaseBranch(const RepoEntry &repo, const QString &onto, const QString &branch) override;
    QFuture<QList<RebaseTodoEntry>> rebaseTodoList(const RepoEntry &repo, const QString &onto) override;
    QFuture<RebaseListing> rebaseListing(const RepoEntry &repo, const QString &onto) override;
    QFuture<InteractiveRebaseResult> interactiveRebase(const RepoEntry &repo, const RebasePlan &plan) override;
    QFuture<InteractiveRebaseResult> rebaseContinue(const RepoEntry &repo) override;
    QFuture<InteractiveRebaseResult> rebaseSkip(const RepoEntry &repo) override;

    // --- Remotes, stash and conflicts (NativeGitServiceRemotes, NativeGitServiceStash and
    // NativeGitServiceConflicts.cpp)
    QFuture<void> pushBranch(const RepoEntry &repo, const QString &name, const QString &remote) override;
    QFuture<QList<RemoteEntry>> listRemotes(const RepoEntry &repo) override;
    QFuture<void> addRemote(const RepoEntry &repo, const QString &name, const QString &url) override;
    QFuture<void> removeRemote(const RepoEntry &repo, const QString &name,
                               const std::optional<QString> &expectedURL = std::nullopt) override;
    QFuture<void> fetch(const RepoEntry &repo, const QString &remote, bool prune) override;
    QFuture<void> backgroundFetch(const RepoEntry &repo, const QString &remote, bool prune) override;
    QFuture<MergeResult> pull(const RepoEntry &repo, const QString &remote, PullStrategy strategy) override;
    QFuture<void> push(const RepoEntry &repo, const QString &remote) override;
    QFuture<void> forcePush(const RepoEntry &repo, const QString &remote,
                            const std::optional<ForcePushLease> &expected = std::nullopt) override;
    QFuture<void> forcePushBranch(const RepoEntry &repo, const QString &name, const QString &remote,
                                  const std::optional<ForcePushLease> &expected = std::nullopt) override;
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
    QFuture<QString> readBlob(const RepoEntry &repo, const QString &hash) override;
    QFuture<QHash<QString, bool>> blobsAreEditableText(const RepoEntry &repo, const QStringList &hashes) override;
    QFuture<ConflictSides> conflictSides(const RepoEntry &repo) override;
    QFuture<std::optional<QString>> preparedCommitMessage(const RepoEntry &repo) override;
    QFuture<void> writeResolvedFile(const RepoEntry &repo, const QString &path, const QString &content) override;
    QFuture<ConflictSaveOutcome> saveLoadedConflict(const RepoEntry &repo, const QString &path,
                                                    const LoadedConflict &loaded,
                                                    const ConflictResolution &resolution) override;

    // --- The two halves of a pull (NativeGitServicePull.cpp)
    QFuture<FetchedPull> fetchForPull(const RepoEntry &repo, const QString &remote, PullStrategy strategy) override;
    QFuture<MergeResult> pullFetched(const RepoEntry &repo, const FetchedPull &fetched) override;

    // What a pull's merge or rebase that printed `output` did: nothing, a fast-forward, a merge,
    // or, when `rebased` says so of the new head, a rebase.
    static MergeResult pullOutcome(GitExecutorProtocol &exec, const QString &repoPath, const QString &output,
                                   const std::function<bool(const QString &head)> &rebased);
    // Whether `ancestor` is in the history of `commit`; false when either names nothing.
    static bool isAncestor(GitExecutorProtocol &exec, const QString &repoPath, const QString &ancestor,
                           const QString &commit);
    // The message git's merge writes, without an editor, for what the lines in FETCH_HEAD's form
    // name: git's formatter's text, without its last line end and its credit comment lines.
    static QByteArray formattedMergeMessage(GitExecutorProtocol &exec, const QString &repoPath,
                                            const QByteArray &fetchHeadLines);
    // A temporary file that holds the bytes, open until it is destroyed.
    static std::unique_ptr<QTemporaryFile> temporaryFileWith(const QByteArray &bytes);

    // --- Shared by the operations that can stop with conflicts (NativeGitServiceShared.cpp).
    // They run inside the caller's queued block, straight on the executor: a block queued under
    // the same path would wait for the caller's block forever.

    // The unmerged paths of the working tree, in status order; a failed status fails with its
    // own error.
    static QList<ConflictEntry> conflictedPaths(GitExecutorProtocol &executor, const RepoEntry &repo);
    // Runs command, the operation's main git work, after reading which paths the index already
    // holds unmerged. Returns nothing when it succeeds. When it throws a GitServiceError, returns
    // the unmerged paths that remain (the operation's conflict result) when at least one of them
    // was not unmerged before; otherwise (none, only the earlier ones: git refused to start, or
    // they cannot be read) rethrows that error unchanged. Any other exception passes on without
    // a status read.
    static std::optional<QList<ConflictEntry>> runWithConflictRule(GitExecutorProtocol &executor,
                                                                   const RepoEntry &repo,
                                                                   const std::function<void()> &command);
    // Where a failed interactive rebase, continue or skip stopped: conflict when unmerged paths
    // remain, else editStop. Fails with "git rebase failed: Rebase failed unexpectedly" when no
    // rebase is stopped (no rebase-merge folder).
    static InteractiveRebaseResult rebaseStopState(GitExecutorProtocol &executor, const RepoEntry &repo);
    // The repository's git directory, always ending in "/".
    static QString gitDirectoryPath(const RepoEntry &repo);

    // --- Cache of remote names, one set per repository path.
    // The cached names of the repository at repoPath; absent until they have been read.
    std::optional<QSet<QString>> cachedRemoteNames(const QString &repoPath) const;
    void storeRemoteNames(const QString &repoPath, const QSet<QString> &names);
    // After a remote was added or removed, so that the next reader runs "remote" again.
    void forgetRemoteNames(const QString &repoPath);

    // What a forced push's lease holds the remote's branch to: the tip the user confirmed, or
    // the one the last fetch saw.
    enum class PushLease { none, confirmed, lastFetched };
    // The arguments of a push after "push", worked out from the repository as it is.
    struct PlannedPush
    {
        PlannedPush(QStringList arguments, PushLease pushLease = PushLease::none)
            : args(std::move(arguments)), lease(pushLease)
        {
        }
        QStringList args;
        PushLease lease;
    };

private:
    // --- Repository (NativeGitService.cpp)
    // Writes open's entry line and queues it. Clone and initialise call it from their own block,
    // with a copy of the runner instead of the service; their caller's promise, when given, gets
    // the outcome (and its future is returned).
    static QFuture<RepoEntry> queueOpen(GitOpRunner runner, std::shared_ptr<GitExecutorProtocol> executor,
                                        const QString &path,
                                        std::shared_ptr<QPromise<RepoEntry>> caller = nullptr);
    // The whole open operation; runs inside its queued block.
    static RepoEntry openRepository(GitExecutorProtocol &executor, const QString &path);
    // The operation in progress, from the marker files in the git directory.
    static RepositoryState repositoryState(const QString &gitDirPath);
    // Whether `git config <key>` reads exactly "true" (any letter case) in the repository; any
    // failure reads as false. Blocks: runs on a worker thread.
    static bool readSigningFlag(GitExecutorProtocol &executor, const QString &repoPath,
                                const QString &key);

    // --- Status and staging by file (NativeGitServiceStaging.cpp)

    // --- Hunks and discarding (NativeGitServiceHunks.cpp)

    // --- Commit, amend, history and graph (NativeGitServiceHistory.cpp)
    // Queues the signing read, the commit (or amend) and its read-back as one turn.
    // An amend has `amend` set; with a base as well, it replaces that commit or nothing.
    QFuture<CommitEntry> commitOrAmend(const RepoEntry &repo, const QString &message, bool amend,
                                       const std::optional<AmendBase> &base = std::nullopt);

    // --- Diffs (NativeGitServiceDiff.cpp)

    // --- Blame and file inspection (NativeGitServiceInspection.cpp)

    // --- Clone and initialise (NativeGitServiceCloneInit.cpp)
    // Queues create (the clone or init command) under path. When it succeeds, the block queues the
    // open of path, which then runs as the next operation on path; the caller's future gets the
    // open's outcome, or create's error.
    static QFuture<RepoEntry> createThenOpen(GitOpRunner runner, std::shared_ptr<GitExecutorProtocol> executor,
                                             const QString &path, std::function<void()> create);

    // --- Remotes (NativeGitServiceRemotes.cpp)
    // Queues a "remote add" or "remote remove"; once it has succeeded, the repository's cached
    // remote names are forgotten.
    // `check` runs first in the same turn; what it throws ends the change before git runs.
    QFuture<void> changeRemotes(const QString &repoPath, const QStringList &args,
                                std::function<void(GitExecutorProtocol &)> check = {});
    using PushPlan = std::function<PlannedPush(GitExecutorProtocol &exec, const QString &repoPath)>;
    // Queues a push as two operations under one future: the plan, read at the push's place among
    // the repository's local work, and on the remote lane "git push" with exactly the plan's
    // arguments (or the plan's error). Cancelling the future withdraws or stops both.
    // A merge of ref, refused when given a branch that is no longer the current one.
    QFuture<MergeResult> queueMerge(const RepoEntry &repo, const QString &ref, const std::optional<QString> &branch);
    QFuture<RebaseResult> queueRebase(const RepoEntry &repo, const QString &onto, const std::optional<QString> &branch);
    QFuture<void> queuePush(const QString &repoPath, PushPlan plan);

    // --- Stashes (NativeGitServiceStash.cpp)
    // Queues a pop or apply under the conflict rule and logs its result line afterwards. The
    // arguments are worked out inside the queued turn, so a lookup they need sees the same list.
    using StashArguments = std::function<QStringList(GitExecutorProtocol &exec, const RepoEntry &repo)>;
    QFuture<OperationResult> restoreStash(const RepoEntry &repo, StashArguments args, const char *resultLine);

    // --- Conflict resolution and aborts (NativeGitServiceConflicts.cpp)
    QFuture<void> takeSide(const RepoEntry &repo, const QString &path, const QString &side);
    QFuture<void> runAbort(const RepoEntry &repo, const QString &command);

    // --- Everything else (NativeGitServicePending.cpp)

    std::shared_ptr<GitExecutorProtocol> m_executor;
    Preferences &m_preferences;
    GitOpRunner m_opRunner;
    // The same chains, for fetches and pushes (they run beside the reads and local work of their
    // repository), for the background fetch, and for the work that needs both lanes.
    GitOpRunner m_remoteWork = m_opRunner.withKind(GitOpRunner::Kind::remote);
    GitOpRunner m_background = m_opRunner.withKind(GitOpRunner::Kind::yielding);
    GitOpRunner m_bothLanes = m_opRunner.withKind(GitOpRunner::Kind::both);
    GitOpRunner m_remoteSettings = m_opRunner.withKind(GitOpRunner::Kind::remoteSetting);
    std::shared_ptr<RemoteNameCache> m_remoteNames = std::make_shared<RemoteNameCache>();
};
