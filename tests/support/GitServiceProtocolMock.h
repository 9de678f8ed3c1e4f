/*
 * Stands in for the git service, so that a test can choose what a call returns and check its
 * arguments. The test sets its expectations before the code under test runs, and that code gets
 * whatever future the matching expectation returns: ready, failed or still pending. `override`
 * ties each signature to the interface, so a parameter changed there breaks the build here. A new
 * pure virtual in the interface needs a mock here too, or the class turns abstract and no test can
 * create it.
 */
#pragma once

#include "Services/GitServiceProtocol.h"

#include <gmock/gmock.h>

// A GoogleMock double of the whole service interface, for tests of what calls the service.
// Unset expectations return a default (cancelled) future.
class GitServiceProtocolMock : public GitServiceProtocol
{
public:
    using GitServiceProtocol::createBranch;
    using GitServiceProtocol::diff;
    using GitServiceProtocol::discardChanges;
    using GitServiceProtocol::fetch;
    using GitServiceProtocol::stashSave;

    // open, cloneRepository and initRepository take no RepoEntry, as they return one; the other
    // methods take it as their first argument. A then() continuation does not run on the default
    // cancelled future, so a test must return a ready one for the caller to go on.
    MOCK_METHOD(QFuture<RepoEntry>, open, (const QString &), (override));
    MOCK_METHOD(QFuture<StatusResult>, status, (const RepoEntry &), (override));
    // For a void operation, QtFuture::makeReadyFuture() gives a success and
    // makeExceptionalFuture<void>() a failure. The default cancelled future is neither, yet
    // waitForFinished() returns from it without throwing.
    MOCK_METHOD(QFuture<void>, stage, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, stageFiles, (const RepoEntry &, const QStringList &), (override));
    MOCK_METHOD(QFuture<void>, stageAll, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<void>, unstage, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, unstageFiles, (const RepoEntry &, const QStringList &), (override));
    MOCK_METHOD(QFuture<void>, unstageAll, (const RepoEntry &), (override));
    // The three hunk methods share one signature, so only the method name tells them apart in a
    // test. For the optional argument, Eq(std::nullopt) matches an empty one, while Optional(x)
    // matches only when a value is there.
    MOCK_METHOD(QFuture<void>, stageHunk, (const RepoEntry &, const QString &, const std::optional<QString> &, const DiffHunk &),
                (override));
    MOCK_METHOD(QFuture<void>, unstageHunk, (const RepoEntry &, const QString &, const std::optional<QString> &, const DiffHunk &),
                (override));
    MOCK_METHOD(QFuture<void>, discardHunk, (const RepoEntry &, const QString &, const std::optional<QString> &, const DiffHunk &),
                (override));
    // Mocking this name would hide the interface's other overloads of it; the using-declaration
    // above keeps them callable on the mock. The same holds for createBranch, diff, fetch and
    // stashSave.
    MOCK_METHOD(QFuture<void>, discardChanges, (const RepoEntry &, const QString &, bool), (override));
    MOCK_METHOD(QFuture<CommitEntry>, commit, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<CommitEntry>, amendCommit, (const RepoEntry &, const QString &, const std::optional<AmendBase> &),
                (override));
    // The int takes part in the match: with only commitHistory(_, 100) expected, a call with 200
    // fails the test and gets the default future.
    MOCK_METHOD(QFuture<QList<CommitEntry>>, commitHistory, (const RepoEntry &, int), (override));
    MOCK_METHOD(QFuture<QList<GraphCommit>>, commitGraph, (const RepoEntry &, int), (override));
    MOCK_METHOD(QFuture<DiffResult>, diff, (const RepoEntry &, const DiffContext &, std::optional<int>), (override));
    MOCK_METHOD(QFuture<DiffResult>, commitDiff, (const RepoEntry &, const QString &, std::optional<int>), (override));
    MOCK_METHOD(QFuture<QList<FileChange>>, commitFileChanges, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<QList<BlameEntry>>, blame, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<FileInspection>, inspectFile, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<DiffLineStat>, branchLineStat, (const RepoEntry &, const QString &, const QString &),
                (override));
    MOCK_METHOD(QFuture<DiffLineStat>, stagedLineStat, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<QByteArray>, readBlobData, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<FileInspection>, inspectBlob, (const RepoEntry &, const QString &), (override));
    // An expectation with a single WillOnce allows exactly one call, and a second one fails the
    // test. Code that reloads the list needs WillRepeatedly as well.
    MOCK_METHOD(QFuture<QList<BranchEntry>>, branches, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<void>, createBranch, (const RepoEntry &, const QString &, const std::optional<QString> &), (override));
    MOCK_METHOD(QFuture<void>, checkoutBranch, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, checkoutNewBranch, (const RepoEntry &, const QString &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, deleteBranch, (const RepoEntry &, const QString &, bool, const std::optional<QString> &),
                (override));
    // Both names are QStrings, so swapped arguments still compile. Match each by its value, not
    // with `_`, to catch a swap; this goes for the other methods that take two strings too.
    MOCK_METHOD(QFuture<void>, renameBranch, (const RepoEntry &, const QString &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, deleteRemoteBranch,
                (const RepoEntry &, const QString &, const QString &, const std::optional<QString> &), (override));
    MOCK_METHOD(QFuture<MergeResult>, merge, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<MergeResult>, mergeIntoBranch, (const RepoEntry &, const QString &, const QString &),
                (override));
    MOCK_METHOD(QFuture<MergeResult>, fastForwardMerge, (const RepoEntry &, const QString &, const std::optional<QString> &),
                (override));
    MOCK_METHOD(QFuture<RebaseResult>, rebase, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<RebaseResult>, rebaseBranch, (const RepoEntry &, const QString &, const QString &), (override));
    MOCK_METHOD(QFuture<QList<RebaseTodoEntry>>, rebaseTodoList, (const RepoEntry &, const QString &), (override));
    // Shares its result type with rebaseContinue and rebaseSkip, so one prepared future can serve
    // all three. rebase and rebaseBranch return a RebaseResult and need their own.
    MOCK_METHOD(QFuture<InteractiveRebaseResult>, interactiveRebase, (const RepoEntry &, const RebasePlan &), (override));
    MOCK_METHOD(QFuture<void>, pushBranch, (const RepoEntry &, const QString &, const QString &), (override));
    MOCK_METHOD(QFuture<QString>, tagDetail, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<QList<RemoteEntry>>, listRemotes, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<void>, addRemote, (const RepoEntry &, const QString &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, removeRemote, (const RepoEntry &, const QString &, const std::optional<QString> &),
                (override));
    MOCK_METHOD(QFuture<void>, fetch, (const RepoEntry &, const QString &, bool), (override));
    MOCK_METHOD(QFuture<MergeResult>, pull, (const RepoEntry &, const QString &, PullStrategy), (override));
    MOCK_METHOD(QFuture<void>, push, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, forcePush, (const RepoEntry &, const QString &, const std::optional<ForcePushLease> &),
                (override));
    MOCK_METHOD(QFuture<void>, forcePushBranch,
                (const RepoEntry &, const QString &, const QString &, const std::optional<ForcePushLease> &),
                (override));
    MOCK_METHOD(QFuture<OperationResult>, cherryPick, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<OperationResult>, revert, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, reset, (const RepoEntry &, const QString &, ResetMode), (override));
    MOCK_METHOD(QFuture<QList<TagEntry>>, listTags, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<QStringList>, remoteTagNames, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, createTag, (const RepoEntry &, const QString &, const std::optional<QString> &, const std::optional<QString> &), (override));
    MOCK_METHOD(QFuture<void>, pushTag, (const RepoEntry &, const QString &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, deleteTag, (const RepoEntry &, const QString &, const std::optional<QString> &), (override));
    MOCK_METHOD(QFuture<void>, checkoutTag, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, stashSave, (const RepoEntry &, const std::optional<QString> &, bool), (override));
    // The overloads are told apart by their argument count: stashPop(_) picks this one and
    // stashPop(_, _, _) the other. An expectation that names stashPop without an argument list is
    // ambiguous and does not compile.
    MOCK_METHOD(QFuture<OperationResult>, stashPop, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<OperationResult>, stashPopByHash, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<OperationResult>, stashPop, (const RepoEntry &, int, const QString &), (override));
    MOCK_METHOD(QFuture<OperationResult>, stashApply, (const RepoEntry &, int, const QString &), (override));
    MOCK_METHOD(QFuture<void>, stashDrop, (const RepoEntry &, int, const QString &), (override));
    MOCK_METHOD(QFuture<QList<StashEntry>>, stashList, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<void>, stashFile, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, resolveConflictUsingOurs, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<void>, resolveConflictUsingTheirs, (const RepoEntry &, const QString &), (override));
    // Each abort is a mock of its own, so a test can expect one and put Times(0) on the others to
    // show that the right operation was ended.
    MOCK_METHOD(QFuture<void>, abortMerge, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<void>, abortRebase, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<void>, abortCherryPick, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<void>, abortRevert, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<InteractiveRebaseResult>, rebaseContinue, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<InteractiveRebaseResult>, rebaseSkip, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<QString>, readBlob, (const RepoEntry &, const QString &), (override));
    // The return type has a comma of its own, so it needs the extra parentheses; without them the
    // macro would split it into two arguments.
    MOCK_METHOD((QFuture<QHash<QString, bool>>), blobsAreEditableText, (const RepoEntry &, const QStringList &),
                (override));
    MOCK_METHOD(QFuture<void>, writeResolvedFile, (const RepoEntry &, const QString &, const QString &), (override));
    MOCK_METHOD(QFuture<QList<CommitEntry>>, fileHistory, (const RepoEntry &, const QString &, int), (override));
    MOCK_METHOD(QFuture<QList<CommitEntry>>, searchCommits, (const RepoEntry &, const QString &, CommitSearchType, int), (override));
    // "No branch" is a ready future holding an empty optional, which differs from the cancelled
    // default. Build it from std::optional<QString>(), since makeReadyFuture(std::nullopt) gives a
    // future of another type.
    MOCK_METHOD(QFuture<std::optional<QString>>, defaultBranch, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<QStringList>, mergedBranches, (const RepoEntry &, const QString &), (override));
    MOCK_METHOD(QFuture<std::optional<QString>>, currentBranch, (const RepoEntry &), (override));
    MOCK_METHOD(QFuture<RepoEntry>, cloneRepository, (const QString &, const QString &), (override));
    MOCK_METHOD(QFuture<RepoEntry>, initRepository, (const QString &, const std::optional<QString> &), (override));
};
