/*
 * Lets a test decide when and how a git operation ends. Each operation asks isHeld for its own
 * name: when held, it returns the open future made by holdCall, with its arguments noted as texts;
 * otherwise the call goes on to MockGitService. A test calls hold first, starts the code that uses
 * the operation, finds the call by name and index, and ends it with finish, failWith or cancel, or
 * ends all open ones with failPending. A call can be settled once, and keeps its place in m_calls
 * afterwards, so indexes do not shift. No lock guards this state.
 */
#include "support/FakeGitService.h"

#include "Models/OperationCancelledError.h"
#include "Models/PullStrategy.h"

using namespace Qt::StringLiterals;

namespace {

// The names that hold and the lookup methods accept. A new operation needs a row here and an
// isHeld check with the same spelling: without the row hold throws, and without the check hold
// succeeds but the operation runs straight through. Overloads share a row, as the two forms of
// stashPop do.
const QSet<QString> &operationNames()
{
    // Built on the first call and then reused, so returning a reference is fine and later checks
    // cost one lookup.
    static const QSet<QString> names{
        u"open"_s,
        u"status"_s,
        u"stage"_s,
        u"stageFiles"_s,
        u"stageAll"_s,
        u"unstage"_s,
        u"unstageFiles"_s,
        u"unstageAll"_s,
        u"stageHunk"_s,
        u"unstageHunk"_s,
        u"discardHunk"_s,
        u"discardChanges"_s,
        u"commit"_s,
        u"amendCommit"_s,
        u"commitHistory"_s,
        u"commitGraph"_s,
        u"diff"_s,
        u"commitDiff"_s,
        u"commitFileChanges"_s,
        u"branchLineStat"_s,
        u"stagedLineStat"_s,
        u"blame"_s,
        u"inspectFile"_s,
        u"branches"_s,
        u"createBranch"_s,
        u"checkoutBranch"_s,
        u"checkoutNewBranch"_s,
        u"deleteBranch"_s,
        u"renameBranch"_s,
        u"deleteRemoteBranch"_s,
        u"merge"_s,
        u"mergeIntoBranch"_s,
        u"fastForwardMerge"_s,
        u"rebase"_s,
        u"rebaseBranch"_s,
        u"rebaseTodoList"_s,
        u"interactiveRebase"_s,
        u"pushBranch"_s,
        u"tagDetail"_s,
        u"listRemotes"_s,
        u"addRemote"_s,
        u"removeRemote"_s,
        u"fetch"_s,
        u"pull"_s,
        u"push"_s,
        u"forcePush"_s,
        u"forcePushBranch"_s,
        u"cherryPick"_s,
        u"revert"_s,
        u"reset"_s,
        u"listTags"_s,
        u"remoteTagNames"_s,
        u"createTag"_s,
        u"pushTag"_s,
        u"deleteTag"_s,
        u"checkoutTag"_s,
        u"stashSave"_s,
        u"stashPop"_s,
        u"stashPopByHash"_s,
        u"stashApply"_s,
        u"stashDrop"_s,
        u"stashList"_s,
        u"stashFile"_s,
        u"resolveConflictUsingOurs"_s,
        u"resolveConflictUsingTheirs"_s,
        u"abortMerge"_s,
        u"abortRebase"_s,
        u"abortCherryPick"_s,
        u"abortRevert"_s,
        u"rebaseContinue"_s,
        u"rebaseSkip"_s,
        u"readBlob"_s,
        u"readBlobData"_s,
        u"inspectBlob"_s,
        u"writeResolvedFile"_s,
        u"fileHistory"_s,
        u"searchCommits"_s,
        u"defaultBranch"_s,
        u"mergedBranches"_s,
        u"currentBranch"_s,
        u"cloneRepository"_s,
        u"initRepository"_s
    };
    return names;
}

// Makes a misspelt name fail at once. Otherwise hold("stauts") would store a name that no
// operation asks about, and the test would wait for a held call that never appears.
void requireKnown(const QString &operation)
{
    if (!operationNames().contains(operation))
        throw std::invalid_argument("FakeGitService: unknown operation " + operation.toStdString());
}

// A held call's arguments, with the tip or object it expects last when one was given.
QStringList withExpected(QStringList arguments, const std::optional<QString> &expected)
{
    // Nothing is added when there is no expectation, so the length of the list tells the two cases
    // apart. An unforced deleteBranch of "old" in /r gives {"/r", "old", "0"}; with the expected
    // tip "abc" it gives {"/r", "old", "0", "abc"}.
    if (expected)
        arguments.append(*expected);
    return arguments;
}

} // namespace

void FakeGitService::hold(const QString &operation)
{
    // Checked before the name is stored, so a wrong one leaves m_held as it was. Only calls made
    // after this are held; a future already handed out by the mock is not affected.
    requireKnown(operation);
    m_held.insert(operation);
}

void FakeGitService::stopHolding(const QString &operation)
{
    // Later calls go through to the mock again. Calls that are already held keep their open
    // futures and must still be settled.
    requireKnown(operation);
    m_held.remove(operation);
}

// Does not check the name, unlike the methods a test calls: the operations below pass their own
// fixed names, and an unknown one is simply not held.
bool FakeGitService::isHeld(QStringView operation) const
{
    return m_held.contains(operation.toString());
}

// Counts the held calls of one operation, settled ones included, so ending a call does not lower
// the number. With two status calls held and one of them finished, heldCount("status") is 2 while
// pendingCount() is 1. The valid indexes for the operation run from 0 to this count minus 1.
qsizetype FakeGitService::heldCount(const QString &operation) const
{
    requireKnown(operation);
    return std::count_if(m_calls.cbegin(), m_calls.cend(),
                         [&](const Entry &entry) { return entry.call.operation == operation; });
}

// Asks the entry's promise state, not the settled flag, so it can be used on a call that is still
// open, for instance to see whether the code under test gave up on it. Throws when there is no
// such call. The const_cast only lets a const method share entryAt; nothing is changed.
bool FakeGitService::isCancelled(const QString &operation, qsizetype index) const
{
    return const_cast<FakeGitService *>(this)->entryAt(operation, index).isCanceled();
}

// One name for each held call, in the order of m_calls, with repeats and settled calls kept.
// Holding status, diff and status again gives {"status", "diff", "status"}, which lets a test
// check the order in which operations were started.
QStringList FakeGitService::heldOperations() const
{
    QStringList operations;
    for (const Entry &entry : m_calls)
        operations.append(entry.call.operation);
    return operations;
}

// Returns the stored call itself, not a copy, so its settled flag changes when the call is ended
// later. The reference is good only as long as the entry stays where it is in m_calls.
const FakeGitService::HeldCall &FakeGitService::heldCall(const QString &operation, qsizetype index) const
{
    return const_cast<FakeGitService *>(this)->entryAt(operation, index).call;
}

// Covers all operations together, so a test can compare it with 0 to see that no future was left
// open.
qsizetype FakeGitService::pendingCount() const
{
    return std::count_if(m_calls.cbegin(), m_calls.cend(),
                         [](const Entry &entry) { return !entry.call.settled; });
}

// Finds the call that the test means. The index counts from 0 among calls of this operation only,
// and settled calls still count, so the first status call stays number 0 after it has ended.
FakeGitService::Entry &FakeGitService::entryAt(const QString &operation, qsizetype index)
{
    requireKnown(operation);
    qsizetype seen = 0;
    for (Entry &entry : m_calls) {
        if (entry.call.operation != operation)
            continue;
        // With status, diff, status in m_calls, index 1 passes the first status (seen goes from 0
        // to 1), skips diff, and returns the third entry.
        if (seen++ == index)
            return entry;
    }
    // Reached for an index past the last held call, and for a negative one, since seen starts at 0
    // and only grows. A common cause is that the code under test has not started the operation
    // yet.
    throw std::out_of_range("FakeGitService: no held call " + std::to_string(index) + " of "
                            + operation.toStdString());
}

// The last step of every way to end a call here. A result, exception or cancellation has to be put
// into the promise before this, as finishing closes it.
void FakeGitService::settle(Entry &entry)
{
    if (entry.call.settled)
        throw std::logic_error("FakeGitService: call settled twice");
    // Set before the promise is finished, because finishing can run code that waits for the
    // future. Such code already sees this call as settled, and pendingCount no longer counts it.
    entry.call.settled = true;
    entry.finishPromise();
}

// Ends a held call that has no value to give, so it works only for operations that return
// QFuture<void>.
void FakeGitService::finish(const QString &operation, qsizetype index)
{
    Entry &entry = entryAt(operation, index);
    // The promise type tells whether a value is expected. finish("stage") passes, while
    // finish("status") throws, because its promise holds a StatusResult and would otherwise end
    // with no result to read. The check comes first, so the call stays open and can still be
    // answered properly.
    if (entry.promise.type() != typeid(std::shared_ptr<QPromise<void>>))
        throw std::logic_error("FakeGitService::finish: the operation answers with a value");
    settle(entry);
}

// Ends every open call with OperationCancelledError, whatever its result type, since an exception
// fits any promise. Useful at the end of a test, so that nothing keeps waiting. Here the futures
// carry an exception, whereas cancel puts the future into its cancelled state.
void FakeGitService::failPending()
{
    for (Entry &entry : m_calls) {
        // Skipped because settle throws on a call that has already ended, which would stop the
        // loop and leave the later ones open.
        if (entry.call.settled)
            continue;
        entry.setException(std::make_exception_ptr(OperationCancelledError()));
        settle(entry);
    }
}

void FakeGitService::cancel(const QString &operation, qsizetype index)
{
    Entry &entry = entryAt(operation, index);
    // settle makes the same check, but only after the promise has been touched. Checking here too
    // keeps a second attempt from changing a call that has ended.
    if (entry.call.settled)
        throw std::logic_error("FakeGitService: call settled twice");
    // Cancelling alone does not finish a promise, so settle must follow for those waiting on the
    // future to be told that it is over.
    entry.cancelPromise();
    settle(entry);
}

void FakeGitService::failWith(const QString &operation, qsizetype index, std::exception_ptr error)
{
    Entry &entry = entryAt(operation, index);
    // Checked before the exception is stored, for the same reason as in cancel.
    if (entry.call.settled)
        throw std::logic_error("FakeGitService: call settled twice");
    // Stored before settle finishes the promise; in the other order the waiting code would see the
    // call end without the error.
    entry.setException(std::move(error));
    settle(entry);
}

// Shows the pattern that the operations below follow. The texts in braces are what heldCall gives
// back, in this order. The call to the base names MockGitService explicitly, which bypasses
// virtual dispatch; a plain open(path) would come back here without end.
QFuture<RepoEntry> FakeGitService::open(const QString &path)
{
    if (isHeld(u"open"))
        return holdCall<RepoEntry>(u"open", {path});
    return MockGitService::open(path);
}

// The type given to holdCall is the value type of the returned future, here StatusResult. Most
// operations record the repository's path as their first argument, so the ones of their own start
// at index 1.
QFuture<StatusResult> FakeGitService::status(const RepoEntry &repo)
{
    if (isHeld(u"status"))
        return holdCall<StatusResult>(u"status", {repo.path});
    return MockGitService::status(repo);
}

// While held, the mock's stage is not called, and finishing the call later does not make up for
// it. A test that expects the mock's state to change must let the operation through.
QFuture<void> FakeGitService::stage(const RepoEntry &repo, const QString &path)
{
    if (isHeld(u"stage"))
        return holdCall<void>(u"stage", {repo.path, path});
    return MockGitService::stage(repo, path);
}

QFuture<void> FakeGitService::stageFiles(const RepoEntry &repo, const QStringList &paths)
{
    // The paths become one text, so the list has two elements however many files there are:
    // "a.txt" and "b.txt" are recorded as "a.txt,b.txt". A path with a comma in it cannot be told
    // from two paths.
    if (isHeld(u"stageFiles"))
        return holdCall<void>(u"stageFiles", {repo.path, paths.join(QLatin1Char(','))});
    return MockGitService::stageFiles(repo, paths);
}

QFuture<void> FakeGitService::stageAll(const RepoEntry &repo)
{
    if (isHeld(u"stageAll"))
        return holdCall<void>(u"stageAll", {repo.path});
    return MockGitService::stageAll(repo);
}

QFuture<void> FakeGitService::unstage(const RepoEntry &repo, const QString &path)
{
    if (isHeld(u"unstage"))
        return holdCall<void>(u"unstage", {repo.path, path});
    return MockGitService::unstage(repo, path);
}

QFuture<void> FakeGitService::unstageFiles(const RepoEntry &repo, const QStringList &paths)
{
    // Joined with commas as in stageFiles, so the same selection gives the same text in both
    // directions.
    if (isHeld(u"unstageFiles"))
        return holdCall<void>(u"unstageFiles", {repo.path, paths.join(QLatin1Char(','))});
    return MockGitService::unstageFiles(repo, paths);
}

QFuture<void> FakeGitService::unstageAll(const RepoEntry &repo)
{
    if (isHeld(u"unstageAll"))
        return holdCall<void>(u"unstageAll", {repo.path});
    return MockGitService::unstageAll(repo);
}

QFuture<void> FakeGitService::stageHunk(const RepoEntry &repo, const QString &path,
                                        const std::optional<QString> &originalPath, const DiffHunk &hunk)
{
    // The original path keeps its slot at index 2 even when there is none, so the positions are
    // the same for renamed and other files.
    if (isHeld(u"stageHunk"))
        return holdCall<void>(u"stageHunk", {repo.path, path, originalPath.value_or(QString()), QString()});
    return MockGitService::stageHunk(repo, path, originalPath, hunk);
}

QFuture<void> FakeGitService::unstageHunk(const RepoEntry &repo, const QString &path,
                                          const std::optional<QString> &originalPath, const DiffHunk &hunk)
{
    // Same layout as stageHunk; the operation name is what tells the two directions apart.
    if (isHeld(u"unstageHunk"))
        return holdCall<void>(u"unstageHunk", {repo.path, path, originalPath.value_or(QString()), QString()});
    return MockGitService::unstageHunk(repo, path, originalPath, hunk);
}

QFuture<void> FakeGitService::discardHunk(const RepoEntry &repo, const QString &path,
                                          const std::optional<QString> &originalPath, const DiffHunk &hunk)
{
    // Same layout as stageHunk, under a name of its own, so a discard can be held while staging
    // hunks goes through.
    if (isHeld(u"discardHunk"))
        return holdCall<void>(u"discardHunk", {repo.path, path, originalPath.value_or(QString()), QString()});
    return MockGitService::discardHunk(repo, path, originalPath, hunk);
}

QFuture<void> FakeGitService::discardChanges(const RepoEntry &repo, const QString &path, bool includeStaged)
{
    // The flag is recorded as a number: "1" when staged changes are discarded too, "0" when they
    // are not.
    if (isHeld(u"discardChanges"))
        return holdCall<void>(u"discardChanges", {repo.path, path, QString::number(includeStaged)});
    return MockGitService::discardChanges(repo, path, includeStaged);
}

QFuture<CommitEntry> FakeGitService::commit(const RepoEntry &repo, const QString &message)
{
    if (isHeld(u"commit"))
        return holdCall<CommitEntry>(u"commit", {repo.path, message});
    return MockGitService::commit(repo, message);
}

QFuture<CommitEntry> FakeGitService::amendCommit(const RepoEntry &repo, const QString &message,
                                                const std::optional<AmendBase> &base)
{
    // The base is not among the recorded arguments, so heldCall shows the path and the message
    // only; on the other way through it is passed on to the mock.
    if (isHeld(u"amendCommit"))
        return holdCall<CommitEntry>(u"amendCommit", {repo.path, message});
    return MockGitService::amendCommit(repo, message, base);
}

QFuture<QList<CommitEntry>> FakeGitService::commitHistory(const RepoEntry &repo, int limit)
{
    // The limit is recorded in decimal, so 50 is compared as the text "50". That shows which page
    // size the caller asked for.
    if (isHeld(u"commitHistory"))
        return holdCall<QList<CommitEntry>>(u"commitHistory", {repo.path, QString::number(limit)});
    return MockGitService::commitHistory(repo, limit);
}

QFuture<QList<GraphCommit>> FakeGitService::commitGraph(const RepoEntry &repo, int limit)
{
    if (isHeld(u"commitGraph"))
        return holdCall<QList<GraphCommit>>(u"commitGraph", {repo.path, QString::number(limit)});
    return MockGitService::commitGraph(repo, limit);
}

QFuture<DiffResult> FakeGitService::diff(const RepoEntry &repo, const DiffContext &context, std::optional<int> contextLines)
{
    // The context is recorded through its description(), so two contexts that describe themselves
    // alike look the same in heldCall. A context of 3 lines is recorded as "3"; when none is
    // given, the slot at index 2 stays but holds no number.
    if (isHeld(u"diff"))
        return holdCall<DiffResult>(u"diff", {repo.path, context.description(), contextLines ? QString::number(*contextLines) : QString()});
    return MockGitService::diff(repo, context, contextLines);
}

QFuture<DiffResult> FakeGitService::commitDiff(const RepoEntry &repo, const QString &hash, std::optional<int> contextLines)
{
    // Same layout as diff, with the commit's hash in place of the context's description.
    if (isHeld(u"commitDiff"))
        return holdCall<DiffResult>(u"commitDiff", {repo.path, hash, contextLines ? QString::number(*contextLines) : QString()});
    return MockGitService::commitDiff(repo, hash, contextLines);
}

QFuture<DiffLineStat> FakeGitService::branchLineStat(const RepoEntry &repo, const QString &base, const QString &head)
{
    // The base comes before the head, so a test can notice when a caller has swapped them.
    if (isHeld(u"branchLineStat"))
        return holdCall<DiffLineStat>(u"branchLineStat", {repo.path, base, head});
    return MockGitService::branchLineStat(repo, base, head);
}

QFuture<DiffLineStat> FakeGitService::stagedLineStat(const RepoEntry &repo)
{
    if (isHeld(u"stagedLineStat"))
        return holdCall<DiffLineStat>(u"stagedLineStat", {repo.path});
    return MockGitService::stagedLineStat(repo);
}

QFuture<QList<FileChange>> FakeGitService::commitFileChanges(const RepoEntry &repo, const QString &hash)
{
    if (isHeld(u"commitFileChanges"))
        return holdCall<QList<FileChange>>(u"commitFileChanges", {repo.path, hash});
    return MockGitService::commitFileChanges(repo, hash);
}

QFuture<QList<BlameEntry>> FakeGitService::blame(const RepoEntry &repo, const QString &path)
{
    if (isHeld(u"blame"))
        return holdCall<QList<BlameEntry>>(u"blame", {repo.path, path});
    return MockGitService::blame(repo, path);
}

QFuture<FileInspection> FakeGitService::inspectFile(const RepoEntry &repo, const QString &path)
{
    if (isHeld(u"inspectFile"))
        return holdCall<FileInspection>(u"inspectFile", {repo.path, path});
    return MockGitService::inspectFile(repo, path);
}

QFuture<QList<BranchEntry>> FakeGitService::branches(const RepoEntry &repo)
{
    if (isHeld(u"branches"))
        return holdCall<QList<BranchEntry>>(u"branches", {repo.path});
    return MockGitService::branches(repo);
}

QFuture<void> FakeGitService::createBranch(const RepoEntry &repo, const QString &name, const std::optional<QString> &startPoint)
{
    // The start point has a fixed slot, so the list has three elements with or without one. This
    // differs from withExpected, where a missing value shortens the list.
    if (isHeld(u"createBranch"))
        return holdCall<void>(u"createBranch", {repo.path, name, startPoint.value_or(QString())});
    return MockGitService::createBranch(repo, name, startPoint);
}

QFuture<void> FakeGitService::checkoutBranch(const RepoEntry &repo, const QString &name)
{
    if (isHeld(u"checkoutBranch"))
        return holdCall<void>(u"checkoutBranch", {repo.path, name});
    return MockGitService::checkoutBranch(repo, name);
}

QFuture<void> FakeGitService::checkoutNewBranch(const RepoEntry &repo, const QString &name, const QString &from)
{
    // Recorded as one operation, so holding createBranch or checkoutBranch does not hold it.
    if (isHeld(u"checkoutNewBranch"))
        return holdCall<void>(u"checkoutNewBranch", {repo.path, name, from});
    return MockGitService::checkoutNewBranch(repo, name, from);
}

QFuture<void> FakeGitService::deleteBranch(const RepoEntry &repo, const QString &name, bool force,
                                           const std::optional<QString> &expectedTip)
{
    // The force flag is "1" or "0" at index 2, and the expected tip follows at index 3 only when
    // the caller gave one. A test can thus check that a deletion was tied to the tip the user saw.
    if (isHeld(u"deleteBranch"))
        return holdCall<void>(u"deleteBranch", withExpected({repo.path, name, QString::number(force)}, expectedTip));
    return MockGitService::deleteBranch(repo, name, force, expectedTip);
}

QFuture<void> FakeGitService::renameBranch(const RepoEntry &repo, const QString &oldName, const QString &newName)
{
    // The old name is at index 1 and the new one at index 2.
    if (isHeld(u"renameBranch"))
        return holdCall<void>(u"renameBranch", {repo.path, oldName, newName});
    return MockGitService::renameBranch(repo, oldName, newName);
}

QFuture<void> FakeGitService::deleteRemoteBranch(const RepoEntry &repo, const QString &remote, const QString &name,
                                                 const std::optional<QString> &expectedTip)
{
    // The remote comes before the branch name here, the other way round from pushBranch. For "old"
    // on origin in /r the list is {"/r", "origin", "old"}, with the expected tip after it if there
    // is one.
    if (isHeld(u"deleteRemoteBranch"))
        return holdCall<void>(u"deleteRemoteBranch", withExpected({repo.path, remote, name}, expectedTip));
    return MockGitService::deleteRemoteBranch(repo, remote, name, expectedTip);
}

QFuture<MergeResult> FakeGitService::merge(const RepoEntry &repo, const QString &ref)
{
    if (isHeld(u"merge"))
        return holdCall<MergeResult>(u"merge", {repo.path, ref});
    return MockGitService::merge(repo, ref);
}

QFuture<MergeResult> FakeGitService::mergeIntoBranch(const RepoEntry &repo, const QString &ref, const QString &branch)
{
    // Held under its own name: holding "merge" does not stop this operation. The ref to merge is
    // at index 1 and the branch that receives it at index 2.
    if (isHeld(u"mergeIntoBranch"))
        return holdCall<MergeResult>(u"mergeIntoBranch", {repo.path, ref, branch});
    return MockGitService::merge(repo, ref);
}

QFuture<MergeResult> FakeGitService::fastForwardMerge(const RepoEntry &repo, const QString &ref,
                                                     const std::optional<QString> &intoBranch)
{
    // withExpected serves a branch here, not an expected tip. Two elements mean that no target
    // branch was named; three mean that the last one is the target.
    if (isHeld(u"fastForwardMerge"))
        return holdCall<MergeResult>(u"fastForwardMerge", withExpected({repo.path, ref}, intoBranch));
    return MockGitService::fastForwardMerge(repo, ref, intoBranch);
}

QFuture<RebaseResult> FakeGitService::rebase(const RepoEntry &repo, const QString &onto)
{
    if (isHeld(u"rebase"))
        return holdCall<RebaseResult>(u"rebase", {repo.path, onto});
    return MockGitService::rebase(repo, onto);
}

QFuture<RebaseResult> FakeGitService::rebaseBranch(const RepoEntry &repo, const QString &onto, const QString &branch)
{
    // Needs its own hold, as holding "rebase" does not cover it. The new base is at index 1,
    // before the branch that is moved, following the order of the parameters.
    if (isHeld(u"rebaseBranch"))
        return holdCall<RebaseResult>(u"rebaseBranch", {repo.path, onto, branch});
    return MockGitService::rebase(repo, onto);
}

QFuture<QList<RebaseTodoEntry>> FakeGitService::rebaseTodoList(const RepoEntry &repo, const QString &onto)
{
    if (isHeld(u"rebaseTodoList"))
        return holdCall<QList<RebaseTodoEntry>>(u"rebaseTodoList", {repo.path, onto});
    return MockGitService::rebaseTodoList(repo, onto);
}

QFuture<InteractiveRebaseResult> FakeGitService::interactiveRebase(const RepoEntry &repo, const RebasePlan &plan)
{
    // Answers with InteractiveRebaseResult, as rebaseContinue and rebaseSkip do, while rebase and
    // rebaseBranch use RebaseResult. The value that ends a held call has to match.
    if (isHeld(u"interactiveRebase"))
        return holdCall<InteractiveRebaseResult>(u"interactiveRebase", {repo.path, QString()});
    return MockGitService::interactiveRebase(repo, plan);
}

QFuture<void> FakeGitService::pushBranch(const RepoEntry &repo, const QString &name, const QString &remote)
{
    // The branch name is at index 1 and the remote at index 2, unlike push, which has the remote
    // at index 1 and records no branch.
    if (isHeld(u"pushBranch"))
        return holdCall<void>(u"pushBranch", {repo.path, name, remote});
    return MockGitService::pushBranch(repo, name, remote);
}

QFuture<QString> FakeGitService::tagDetail(const RepoEntry &repo, const QString &name)
{
    if (isHeld(u"tagDetail"))
        return holdCall<QString>(u"tagDetail", {repo.path, name});
    return MockGitService::tagDetail(repo, name);
}

QFuture<QList<RemoteEntry>> FakeGitService::listRemotes(const RepoEntry &repo)
{
    if (isHeld(u"listRemotes"))
        return holdCall<QList<RemoteEntry>>(u"listRemotes", {repo.path});
    return MockGitService::listRemotes(repo);
}

QFuture<void> FakeGitService::addRemote(const RepoEntry &repo, const QString &name, const QString &url)
{
    // The address is recorded exactly as the caller passed it, so a test can check any trimming
    // done before the call.
    if (isHeld(u"addRemote"))
        return holdCall<void>(u"addRemote", {repo.path, name, url});
    return MockGitService::addRemote(repo, name, url);
}

QFuture<void> FakeGitService::removeRemote(const RepoEntry &repo, const QString &name,
                                           const std::optional<QString> &expectedURL)
{
    // A third element appears only when the caller named the address it expects the remote to
    // have.
    if (isHeld(u"removeRemote"))
        return holdCall<void>(u"removeRemote", withExpected({repo.path, name}, expectedURL));
    return MockGitService::removeRemote(repo, name, expectedURL);
}

QFuture<void> FakeGitService::fetch(const RepoEntry &repo, const QString &remote, bool prune)
{
    // Pruning is the last element, so a pruning fetch from origin in /r is {"/r", "origin", "1"}.
    if (isHeld(u"fetch"))
        return holdCall<void>(u"fetch", {repo.path, remote, QString::number(prune)});
    return MockGitService::fetch(repo, remote, prune);
}

QFuture<MergeResult> FakeGitService::pull(const RepoEntry &repo, const QString &remote, PullStrategy strategy)
{
    // The strategy is recorded as the text rawValue gives for it, so a test compares with rawValue
    // of the strategy it expects and not with a number.
    if (isHeld(u"pull"))
        return holdCall<MergeResult>(u"pull", {repo.path, remote, rawValue(strategy)});
    return MockGitService::pull(repo, remote, strategy);
}

QFuture<void> FakeGitService::push(const RepoEntry &repo, const QString &remote)
{
    if (isHeld(u"push"))
        return holdCall<void>(u"push", {repo.path, remote});
    return MockGitService::push(repo, remote);
}

QFuture<void> FakeGitService::forcePush(const RepoEntry &repo, const QString &remote,
                                        const std::optional<ForcePushLease> &expected)
{
    if (isHeld(u"forcePush")) {
        // A lease adds two elements, the tracking ref and then the tip. The list has two elements
        // without a lease and four with one, so its length shows whether the push was guarded.
        QStringList arguments{repo.path, remote};
        if (expected)
            arguments << expected->trackingRef << expected->tip;
        return holdCall<void>(u"forcePush", arguments);
    }
    return MockGitService::forcePush(repo, remote, expected);
}

QFuture<void> FakeGitService::forcePushBranch(const RepoEntry &repo, const QString &name, const QString &remote,
                                              const std::optional<ForcePushLease> &expected)
{
    if (isHeld(u"forcePushBranch")) {
        // The branch name comes before the remote, as in pushBranch, which moves the lease along
        // by one: the tracking ref is at index 3 and the tip at index 4. Without a lease the list
        // ends at the remote.
        QStringList arguments{repo.path, name, remote};
        if (expected)
            arguments << expected->trackingRef << expected->tip;
        return holdCall<void>(u"forcePushBranch", arguments);
    }
    return MockGitService::forcePushBranch(repo, name, remote, expected);
}

QFuture<OperationResult> FakeGitService::cherryPick(const RepoEntry &repo, const QString &hash)
{
    if (isHeld(u"cherryPick"))
        return holdCall<OperationResult>(u"cherryPick", {repo.path, hash});
    return MockGitService::cherryPick(repo, hash);
}

QFuture<OperationResult> FakeGitService::revert(const RepoEntry &repo, const QString &hash)
{
    if (isHeld(u"revert"))
        return holdCall<OperationResult>(u"revert", {repo.path, hash});
    return MockGitService::revert(repo, hash);
}

QFuture<void> FakeGitService::reset(const RepoEntry &repo, const QString &hash, ResetMode mode)
{
    if (isHeld(u"reset"))
        return holdCall<void>(u"reset", {repo.path, hash, QString()});
    return MockGitService::reset(repo, hash, mode);
}

QFuture<QList<TagEntry>> FakeGitService::listTags(const RepoEntry &repo)
{
    if (isHeld(u"listTags"))
        return holdCall<QList<TagEntry>>(u"listTags", {repo.path});
    return MockGitService::listTags(repo);
}

QFuture<QStringList> FakeGitService::remoteTagNames(const RepoEntry &repo, const QString &remote)
{
    // Has a name apart from listTags, so a test can let the local tags arrive while the remote's
    // answer is still open.
    if (isHeld(u"remoteTagNames"))
        return holdCall<QStringList>(u"remoteTagNames", {repo.path, remote});
    return MockGitService::remoteTagNames(repo, remote);
}

QFuture<void> FakeGitService::createTag(const RepoEntry &repo, const QString &name, const std::optional<QString> &hash, const std::optional<QString> &message)
{
    // Hash and message both keep their slots, so the message is at index 3 even when no hash was
    // given, and the list has four elements each time.
    if (isHeld(u"createTag"))
        return holdCall<void>(u"createTag", {repo.path, name, hash.value_or(QString()), message.value_or(QString())});
    return MockGitService::createTag(repo, name, hash, message);
}

QFuture<void> FakeGitService::pushTag(const RepoEntry &repo, const QString &name, const QString &remote)
{
    // Name before remote, in the same order as pushBranch.
    if (isHeld(u"pushTag"))
        return holdCall<void>(u"pushTag", {repo.path, name, remote});
    return MockGitService::pushTag(repo, name, remote);
}

QFuture<void> FakeGitService::deleteTag(const RepoEntry &repo, const QString &name,
                                        const std::optional<QString> &expectedObject)
{
    // The expected object, when given, is the third element; a list of two means the tag is
    // deleted without such a condition.
    if (isHeld(u"deleteTag"))
        return holdCall<void>(u"deleteTag", withExpected({repo.path, name}, expectedObject));
    return MockGitService::deleteTag(repo, name, expectedObject);
}

QFuture<void> FakeGitService::checkoutTag(const RepoEntry &repo, const QString &name)
{
    if (isHeld(u"checkoutTag"))
        return holdCall<void>(u"checkoutTag", {repo.path, name});
    return MockGitService::checkoutTag(repo, name);
}

QFuture<void> FakeGitService::stashSave(const RepoEntry &repo, const std::optional<QString> &message, bool includeUntracked)
{
    // The message keeps index 1 when it is absent, so the flag for untracked files, "1" or "0", is
    // found at index 2 in both cases.
    if (isHeld(u"stashSave"))
        return holdCall<void>(u"stashSave", {repo.path, message.value_or(QString()), QString::number(includeUntracked)});
    return MockGitService::stashSave(repo, message, includeUntracked);
}

QFuture<OperationResult> FakeGitService::stashPop(const RepoEntry &repo)
{
    // Shares its name with the form that takes an index, so one hold covers both and they are
    // numbered together in entryAt. The list tells them apart: one element here, three there.
    if (isHeld(u"stashPop"))
        return holdCall<OperationResult>(u"stashPop", {repo.path});
    return MockGitService::stashPop(repo);
}

QFuture<OperationResult> FakeGitService::stashPopByHash(const RepoEntry &repo, const QString &hash)
{
    // Not covered by holding "stashPop", as the name differs.
    if (isHeld(u"stashPopByHash"))
        return holdCall<OperationResult>(u"stashPopByHash", {repo.path, hash});
    return MockGitService::stashPopByHash(repo, hash);
}

QFuture<OperationResult> FakeGitService::stashPop(const RepoEntry &repo, int index, const QString &hash)
{
    // The stash position is recorded as text before the hash, as in {"/r", "0", "abc"}. It is
    // unrelated to the index that heldCall takes, which counts held calls.
    if (isHeld(u"stashPop"))
        return holdCall<OperationResult>(u"stashPop", {repo.path, QString::number(index), hash});
    return MockGitService::stashPop(repo, index, hash);
}

QFuture<OperationResult> FakeGitService::stashApply(const RepoEntry &repo, int index, const QString &hash)
{
    if (isHeld(u"stashApply"))
        return holdCall<OperationResult>(u"stashApply", {repo.path, QString::number(index), hash});
    return MockGitService::stashApply(repo, index, hash);
}

QFuture<void> FakeGitService::stashDrop(const RepoEntry &repo, int index, const QString &hash)
{
    // Same arguments as stashApply, but with no value to return, so finish can end it; a held pop
    // or apply needs an OperationResult.
    if (isHeld(u"stashDrop"))
        return holdCall<void>(u"stashDrop", {repo.path, QString::number(index), hash});
    return MockGitService::stashDrop(repo, index, hash);
}

QFuture<QList<StashEntry>> FakeGitService::stashList(const RepoEntry &repo)
{
    if (isHeld(u"stashList"))
        return holdCall<QList<StashEntry>>(u"stashList", {repo.path});
    return MockGitService::stashList(repo);
}

QFuture<void> FakeGitService::stashFile(const RepoEntry &repo, const QString &path)
{
    if (isHeld(u"stashFile"))
        return holdCall<void>(u"stashFile", {repo.path, path});
    return MockGitService::stashFile(repo, path);
}

QFuture<void> FakeGitService::resolveConflictUsingOurs(const RepoEntry &repo, const QString &path)
{
    // Records the same arguments as the version for the other side, so the operation name is the
    // only sign of which side was chosen.
    if (isHeld(u"resolveConflictUsingOurs"))
        return holdCall<void>(u"resolveConflictUsingOurs", {repo.path, path});
    return MockGitService::resolveConflictUsingOurs(repo, path);
}

QFuture<void> FakeGitService::resolveConflictUsingTheirs(const RepoEntry &repo, const QString &path)
{
    if (isHeld(u"resolveConflictUsingTheirs"))
        return holdCall<void>(u"resolveConflictUsingTheirs", {repo.path, path});
    return MockGitService::resolveConflictUsingTheirs(repo, path);
}

QFuture<void> FakeGitService::abortMerge(const RepoEntry &repo)
{
    // The abort operations record only the repository, so a test checks by name that the right one
    // was started, for example through heldOperations.
    if (isHeld(u"abortMerge"))
        return holdCall<void>(u"abortMerge", {repo.path});
    return MockGitService::abortMerge(repo);
}

QFuture<void> FakeGitService::abortRebase(const RepoEntry &repo)
{
    if (isHeld(u"abortRebase"))
        return holdCall<void>(u"abortRebase", {repo.path});
    return MockGitService::abortRebase(repo);
}

QFuture<void> FakeGitService::abortCherryPick(const RepoEntry &repo)
{
    if (isHeld(u"abortCherryPick"))
        return holdCall<void>(u"abortCherryPick", {repo.path});
    return MockGitService::abortCherryPick(repo);
}

QFuture<void> FakeGitService::abortRevert(const RepoEntry &repo)
{
    if (isHeld(u"abortRevert"))
        return holdCall<void>(u"abortRevert", {repo.path});
    return MockGitService::abortRevert(repo);
}

QFuture<InteractiveRebaseResult> FakeGitService::rebaseContinue(const RepoEntry &repo)
{
    // Returns a full InteractiveRebaseResult because a continued rebase has an outcome of its own
    // to report, so finish refuses it, unlike abortRebase.
    if (isHeld(u"rebaseContinue"))
        return holdCall<InteractiveRebaseResult>(u"rebaseContinue", {repo.path});
    return MockGitService::rebaseContinue(repo);
}

QFuture<InteractiveRebaseResult> FakeGitService::rebaseSkip(const RepoEntry &repo)
{
    if (isHeld(u"rebaseSkip"))
        return holdCall<InteractiveRebaseResult>(u"rebaseSkip", {repo.path});
    return MockGitService::rebaseSkip(repo);
}

QFuture<QString> FakeGitService::readBlob(const RepoEntry &repo, const QString &hash)
{
    // Answers with text; readBlobData answers with bytes. They are held separately, and a value
    // for one does not fit the promise of the other.
    if (isHeld(u"readBlob"))
        return holdCall<QString>(u"readBlob", {repo.path, hash});
    return MockGitService::readBlob(repo, hash);
}

QFuture<QByteArray> FakeGitService::readBlobData(const RepoEntry &repo, const QString &object)
{
    if (isHeld(u"readBlobData"))
        return holdCall<QByteArray>(u"readBlobData", {repo.path, object});
    return MockGitService::readBlobData(repo, object);
}

QFuture<FileInspection> FakeGitService::inspectBlob(const RepoEntry &repo, const QString &object)
{
    // Gives the same result type as inspectFile, but is addressed by an object and not by a path
    // in the working tree, so index 1 holds the object.
    if (isHeld(u"inspectBlob"))
        return holdCall<FileInspection>(u"inspectBlob", {repo.path, object});
    return MockGitService::inspectBlob(repo, object);
}

QFuture<void> FakeGitService::writeResolvedFile(const RepoEntry &repo, const QString &path, const QString &content)
{
    // The whole content is recorded at index 2, so a test can compare the exact text that was
    // about to be written. The mock gets nothing while the call is held.
    if (isHeld(u"writeResolvedFile"))
        return holdCall<void>(u"writeResolvedFile", {repo.path, path, content});
    return MockGitService::writeResolvedFile(repo, path, content);
}

QFuture<QList<CommitEntry>> FakeGitService::fileHistory(const RepoEntry &repo, const QString &path, int limit)
{
    // The path is at index 1 and the limit at index 2, whereas commitHistory has its limit at
    // index 1.
    if (isHeld(u"fileHistory"))
        return holdCall<QList<CommitEntry>>(u"fileHistory", {repo.path, path, QString::number(limit)});
    return MockGitService::fileHistory(repo, path, limit);
}

QFuture<QList<CommitEntry>> FakeGitService::searchCommits(const RepoEntry &repo, const QString &query, CommitSearchType searchType, int limit)
{
    // The query is at index 1 and the limit, in decimal, at index 3.
    if (isHeld(u"searchCommits"))
        return holdCall<QList<CommitEntry>>(u"searchCommits", {repo.path, query, QString(), QString::number(limit)});
    return MockGitService::searchCommits(repo, query, searchType, limit);
}

QFuture<std::optional<QString>> FakeGitService::defaultBranch(const RepoEntry &repo)
{
    // The value is itself optional, so "no default branch" is a normal answer with an empty
    // optional, not a failure. A test can produce the two cases separately.
    if (isHeld(u"defaultBranch"))
        return holdCall<std::optional<QString>>(u"defaultBranch", {repo.path});
    return MockGitService::defaultBranch(repo);
}

QFuture<QStringList> FakeGitService::mergedBranches(const RepoEntry &repo, const QString &into)
{
    // Index 1 holds the branch that the others are checked against.
    if (isHeld(u"mergedBranches"))
        return holdCall<QStringList>(u"mergedBranches", {repo.path, into});
    return MockGitService::mergedBranches(repo, into);
}

QFuture<std::optional<QString>> FakeGitService::currentBranch(const RepoEntry &repo)
{
    // As with defaultBranch, an empty optional is a valid answer and differs from an exception.
    if (isHeld(u"currentBranch"))
        return holdCall<std::optional<QString>>(u"currentBranch", {repo.path});
    return MockGitService::currentBranch(repo);
}

QFuture<RepoEntry> FakeGitService::cloneRepository(const QString &url, const QString &destination)
{
    // There is no repository yet, so the list starts with the address and not with a repository
    // path; the destination is at index 1.
    if (isHeld(u"cloneRepository"))
        return holdCall<RepoEntry>(u"cloneRepository", {url, destination});
    return MockGitService::cloneRepository(url, destination);
}

QFuture<RepoEntry> FakeGitService::initRepository(const QString &path, const std::optional<QString> &branch)
{
    // The path of the new repository is at index 0, and the branch keeps its slot at index 1 when
    // none was asked for.
    if (isHeld(u"initRepository"))
        return holdCall<RepoEntry>(u"initRepository", {path, branch.value_or(QString())});
    return MockGitService::initRepository(path, branch);
}
