/*
 * Answers the git operations from lists, results and switches held in memory, without running git
 * or touching the disk. A typical operation first looks at its shouldThrow switch, then records
 * its arguments, changes the lists that later queries read, and hands its answer to answerLater.
 * Because the switch comes first, a simulated failure usually leaves the records as they were.
 * Most operations ignore the repository they are given; status, commitHistory and commitGraph look
 * up samples by its path before they fall back to shared data. Several operations only record the
 * call, so a later query need not reflect them.
 */
#include "Preview/MockGitService.h"

#include "Support/Utf8TextCheck.h"

#include <QtCore/QStringConverter>
#include <QtCore/QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The command is only a label inside the error; no such command has been run.
GitServiceError failure(const QString &command, const QString &standardError)
{
    return GitServiceError::commandFailed(command, standardError);
}

// The first min(limit, count) entries; nothing for a limit of 0 or below.
template <class T>
QList<T> cutToLimit(const QList<T> &list, int limit)
{
    // The guard is needed because QList::mid takes a negative length as "up to the end": a limit
    // of -1 would return the whole list. A limit of 10 on three entries gives those three.
    if (limit <= 0)
        return {};
    return list.mid(0, limit);
}

// The two flags stand side by side, remote before current, so a swapped pair still compiles.
// Fields not set here keep the values of a new BranchEntry, which also holds for entries that
// checkoutBranch and renameBranch rebuild through this function.
BranchEntry branchEntry(const QString &name, const QString &fullRefName, bool isRemote, bool isCurrent,
                        const QString &hash)
{
    BranchEntry entry;
    entry.name = name;
    entry.fullRefName = fullRefName;
    entry.isRemote = isRemote;
    entry.isCurrent = isCurrent;
    entry.hash = hash;
    return entry;
}

RepoEntry repoEntry(const QString &path, const std::optional<QString> &currentBranch, RepositoryState state)
{
    RepoEntry entry;
    entry.path = path;
    entry.currentBranch = currentBranch;
    entry.state = state;
    return entry;
}

} // namespace

// Repository, status and staging

QFuture<RepoEntry> MockGitService::open(const QString &path)
{
    // The path is not checked: with the switch off, any path opens in the state openRepoState and
    // without a current branch.
    if (shouldThrowOnOpen)
        return answerLater<RepoEntry>(failure(u"open"_s, u"repository not found"_s));
    return answerLater(repoEntry(path, std::nullopt, openRepoState));
}

QFuture<StatusResult> MockGitService::status(const RepoEntry &repo)
{
    ++statusCallCount;
    const auto &samples = sampleFileChangesByPath();
    const auto sample = samples.constFind(repo.path);
    // A sample for the path wins over fileChanges. For such a repository, what discardHunk and
    // discardChanges remove from fileChanges does not show up here.
    return answerLater(StatusResult{sample != samples.cend() ? *sample : fileChanges});
}

// Staging only adds the path to stagedFiles. The entry in fileChanges keeps its status, so status
// answers the same before and after.
QFuture<void> MockGitService::stage(const RepoEntry &, const QString &path)
{
    if (shouldThrowOnStage)
        return answerLater<void>(failure(u"unknown"_s, u"Stage failed"_s));
    stagedFiles.append(path);
    return answerLater();
}

// Either all paths are recorded or, with the switch on, none; a partly staged list does not occur.
QFuture<void> MockGitService::stageFiles(const RepoEntry &, const QStringList &paths)
{
    if (shouldThrowOnStage)
        return answerLater<void>(failure(u"unknown"_s, u"Stage failed"_s));
    stagedFiles.append(paths);
    return answerLater();
}

QFuture<void> MockGitService::stageAll(const RepoEntry &)
{
    // Paths already staged are appended again, so stagedFiles can hold a path twice. The
    // std::as_const keeps the loop from detaching the shared list.
    for (const FileChange &change : std::as_const(fileChanges))
        stagedFiles.append(change.path);
    return answerLater();
}

QFuture<void> MockGitService::unstage(const RepoEntry &, const QString &path)
{
    // Removes every occurrence, so one unstage undoes repeated stage calls for the path; a path
    // that was not staged is no error.
    stagedFiles.removeAll(path);
    return answerLater();
}

QFuture<void> MockGitService::unstageFiles(const RepoEntry &, const QStringList &paths)
{
    stagedFiles.removeIf([&paths](const QString &staged) { return paths.contains(staged); });
    return answerLater();
}

QFuture<void> MockGitService::unstageAll(const RepoEntry &)
{
    stagedFiles.clear();
    return answerLater();
}

// The hunk is ignored and the whole path counts as staged, exactly as after stage. The three hunk
// operations share one failure switch.
QFuture<void> MockGitService::stageHunk(const RepoEntry &, const QString &path, const std::optional<QString> &,
                                        const DiffHunk &)
{
    if (shouldThrowOnHunkAction)
        return answerLater<void>(failure(u"apply"_s, u"Stage hunk failed"_s));
    stagedFiles.append(path);
    return answerLater();
}

QFuture<void> MockGitService::unstageHunk(const RepoEntry &, const QString &path, const std::optional<QString> &,
                                          const DiffHunk &)
{
    if (shouldThrowOnHunkAction)
        return answerLater<void>(failure(u"apply"_s, u"Unstage hunk failed"_s));
    // As in unstage, the path disappears entirely, even if several of its hunks were staged one by
    // one.
    stagedFiles.removeAll(path);
    return answerLater();
}

QFuture<void> MockGitService::discardHunk(const RepoEntry &, const QString &path, const std::optional<QString> &,
                                          const DiffHunk &)
{
    if (shouldThrowOnHunkAction)
        return answerLater<void>(failure(u"apply"_s, u"Discard hunk failed"_s));
    // The entry of the whole file goes, whichever hunk was passed, so a file with three hunks is
    // gone from fileChanges after the first discard. stagedFiles is not changed.
    fileChanges.removeIf([&path](const FileChange &change) { return change.path == path; });
    return answerLater();
}

// Has the effect of discardHunk on fileChanges but no failure switch, and the flag makes no
// difference.
QFuture<void> MockGitService::discardChanges(const RepoEntry &, const QString &path, bool)
{
    fileChanges.removeIf([&path](const FileChange &change) { return change.path == path; });
    return answerLater();
}

// Commits, history, diffs and files

QFuture<CommitEntry> MockGitService::commit(const RepoEntry &, const QString &message)
{
    if (shouldThrowOnCommit)
        return answerLater<CommitEntry>(failure(u"unknown"_s, u"Commit failed"_s));
    // Set only once the switch has been passed, so after a failed commit this still holds the
    // message of an earlier call.
    lastCommitMessage = message;
    CommitEntry entry;
    // Without braces a UUID begins with eight hexadecimal digits, so the first seven never reach a
    // hyphen and look like a short git hash. The full and the abbreviated hash are the same here.
    entry.hash = QUuid::createUuid().toString(QUuid::WithoutBraces).left(7).toLower();
    entry.abbreviatedHash = entry.hash;
    entry.authorName = u"Mock User"_s;
    entry.authorEmail = u"mock@example.com"_s;
    entry.authorDate = QDateTime::currentDateTimeUtc();
    entry.subject = message;
    // The newest commit goes to the front: amendCommit takes the first entry as the one to amend,
    // and cutToLimit keeps entries from the front.
    commitEntries.prepend(entry);
    return answerLater(entry);
}

QFuture<CommitEntry> MockGitService::amendCommit(const RepoEntry &, const QString &message,
                                                const std::optional<AmendBase> &)
{
    // The message is kept even when there is nothing to amend.
    lastCommitMessage = message;
    if (commitEntries.isEmpty())
        return answerLater<CommitEntry>(failure(u"commit --amend"_s, u"nothing to amend"_s));
    // The amended commit keeps its hash, author and date and gets a new subject; fields not copied
    // below fall back to those of a new CommitEntry. The reference must not be used after the
    // write through first(), which may detach the list.
    const CommitEntry &front = commitEntries.constFirst();
    CommitEntry entry;
    entry.hash = front.hash;
    entry.abbreviatedHash = front.abbreviatedHash;
    entry.authorName = front.authorName;
    entry.authorEmail = front.authorEmail;
    entry.authorDate = front.authorDate;
    entry.subject = message;
    commitEntries.first() = entry;
    return answerLater(entry);
}

QFuture<QList<CommitEntry>> MockGitService::commitHistory(const RepoEntry &repo, int limit)
{
    const auto &samples = sampleCommitsByPath();
    const auto sample = samples.constFind(repo.path);
    // A sample for the path hides commitEntries, so commits made through commit appear only for
    // repositories without one.
    return answerLater(cutToLimit(sample != samples.cend() ? *sample : commitEntries, limit));
}

QFuture<QList<GraphCommit>> MockGitService::commitGraph(const RepoEntry &repo, int limit)
{
    const auto &graphs = sampleGraphsByPath();
    const auto graph = graphs.constFind(repo.path);
    // The fallback is the sample graph, not commitEntries: a new commit shows in commitHistory but
    // is not added to the graph.
    return answerLater(cutToLimit(graph != graphs.cend() ? *graph : iosAppSampleGraph(), limit));
}

// Staged and unstaged contexts are answered from the same fileDiffs and differ only in the paths
// they carry. Any other context leaves the path list empty, which selects every file.
QFuture<DiffResult> MockGitService::diff(const RepoEntry &, const DiffContext &context, std::optional<int>)
{
    if (shouldThrowOnDiff)
        return answerLater<DiffResult>(failure(u"diff"_s, u"Diff failed"_s));
    QStringList paths;
    if (const auto *staged = std::get_if<DiffContext::Staged>(&context.value))
        paths = staged->paths;
    else if (const auto *unstaged = std::get_if<DiffContext::Unstaged>(&context.value))
        paths = unstaged->paths;
    DiffResult result{QUuid::createUuid(), {}};
    for (const FileDiff &file : fileDiffs) {
        // Either name is enough, so a renamed file is found by its old path as well as its new
        // one.
        if (paths.isEmpty() || paths.contains(file.newPath) || paths.contains(file.oldPath))
            result.files.append(file);
    }
    return answerLater(std::move(result));
}

// The immediate answer that commitDiff and commitFileChanges both build on. No value means the
// failure switch is on; a hash that is not in commitDiffs is not a failure and gives a result
// without files.
std::optional<DiffResult> MockGitService::commitDiffNow(const QString &hash) const
{
    if (shouldThrowOnDiff)
        return std::nullopt;
    DiffResult result{QUuid::createUuid(), {}};
    const auto file = commitDiffs.constFind(hash);
    if (file != commitDiffs.cend())
        result.files.append(*file);
    return result;
}

QFuture<DiffResult> MockGitService::commitDiff(const RepoEntry &, const QString &hash, std::optional<int>)
{
    std::optional<DiffResult> result = commitDiffNow(hash);
    // The missing value becomes the same error that diff reports.
    if (!result)
        return answerLater<DiffResult>(failure(u"diff"_s, u"Diff failed"_s));
    return answerLater(std::move(*result));
}

// The refs are not compared: the answer is the sum over all fileDiffs, the same as for
// stagedLineStat.
QFuture<DiffLineStat> MockGitService::branchLineStat(const RepoEntry &, const QString &, const QString &)
{
    return fileDiffSums();
}

// Adds up the counts stored in each file instead of counting lines. Files with 3 additions and 1
// deletion and with 2 and 4 give 5 and 5; without files both sums stay at their starting values.
QFuture<DiffLineStat> MockGitService::fileDiffSums() const
{
    if (shouldThrowOnDiff)
        return answerLater<DiffLineStat>(failure(u"diff"_s, u"Diff failed"_s));
    DiffLineStat stat;
    for (const FileDiff &file : fileDiffs) {
        stat.additions += file.additions;
        stat.deletions += file.deletions;
    }
    return answerLater(stat);
}

// Takes no account of stagedFiles, so staging or unstaging a path does not change the numbers.
QFuture<DiffLineStat> MockGitService::stagedLineStat(const RepoEntry &)
{
    return fileDiffSums();
}

QFuture<QList<FileChange>> MockGitService::commitFileChanges(const RepoEntry &, const QString &hash)
{
    // Recorded before the diff is asked for, so a failed diff still shows the call.
    commitFileChangesCalls.append(hash);
    const std::optional<DiffResult> result = commitDiffNow(hash);
    if (!result)
        return answerLater<QList<FileChange>>(failure(u"diff"_s, u"Diff failed"_s));
    QList<FileChange> changes;
    // The changes are derived from the same files that commitDiff returns, so the two agree for a
    // hash; an unknown hash gives an empty list.
    for (const FileDiff &file : result->files)
        changes.append(FileChange::fromDiff(file));
    return answerLater(changes);
}

QFuture<QList<BlameEntry>> MockGitService::blame(const RepoEntry &, const QString &)
{
    // Every file answers with an empty list, not an error.
    return answerLater(QList<BlameEntry>());
}

QFuture<FileInspection> MockGitService::inspectFile(const RepoEntry &, const QString &)
{
    // The same description is given for any path, whether or not the file is known to fileChanges
    // or blobs.
    FileInspection inspection;
    inspection.metadata.size = 1024;
    inspection.metadata.mimeType = u"text/plain"_s;
    inspection.metadata.encoding = QStringConverter::Utf8;
    inspection.metadata.lineCount = 50;
    inspection.policy = FileOpenPolicy::text;
    return answerLater(inspection);
}

QFuture<QString> MockGitService::readBlob(const RepoEntry &, const QString &hash)
{
    const auto blob = blobs.constFind(hash);
    // An unknown hash is an error here, whereas blobsAreEditableText leaves it out of its answer.
    if (blob == blobs.cend())
        return answerLater<QString>(failure(u"cat-file blob"_s, u"unknown hash: "_s + hash));
    return answerLater(*blob);
}

QFuture<QHash<QString, bool>> MockGitService::blobsAreEditableText(const RepoEntry &, const QStringList &hashes)
{
    blobTextChecks.append(hashes);
    QHash<QString, bool> verdicts;
    for (const QString &hash : hashes) {
        // A hash without a blob gets no entry at all, so a caller has to tell "not in the map"
        // from a verdict of false. The text is encoded first because the check is applied to UTF-8
        // bytes.
        if (const auto blob = blobs.constFind(hash); blob != blobs.cend())
            verdicts.insert(hash, Utf8TextCheck::isText(blob->toUtf8()));
    }
    return answerLater(verdicts);
}

QFuture<ConflictSides> MockGitService::conflictSides(const RepoEntry &)
{
    return answerLater(sides);
}

QFuture<std::optional<QString>> MockGitService::preparedCommitMessage(const RepoEntry &)
{
    return answerLater(preparedMessage);
}

// Reads the same blobs as readBlob and encodes them, so the bytes are always the UTF-8 form of the
// stored text.
QFuture<QByteArray> MockGitService::readBlobData(const RepoEntry &, const QString &object)
{
    const auto blob = blobs.constFind(object);
    if (blob == blobs.cend())
        return answerLater<QByteArray>(failure(u"cat-file blob"_s, u"unknown hash: "_s + object));
    return answerLater(blob->toUtf8());
}

QFuture<FileInspection> MockGitService::inspectBlob(const RepoEntry &, const QString &object)
{
    const auto blob = blobs.constFind(object);
    if (blob == blobs.cend())
        return answerLater<FileInspection>(failure(u"cat-file -s"_s, u"unknown hash: "_s + object));
    FileInspection inspection;
    // The size counts encoded bytes, not characters: a blob holding only "é" has size 2. Apart
    // from the policy, the other fields keep their defaults.
    inspection.metadata.size = quint64(blob->toUtf8().size());
    inspection.policy = FileOpenPolicy::text;
    return answerLater(inspection);
}

QFuture<void> MockGitService::writeResolvedFile(const RepoEntry &, const QString &path, const QString &content)
{
    // Only the call is kept; blobs and sides stay unchanged, so reading them afterwards does not
    // give the resolved content.
    resolvedWrites.append({path, content});
    return answerLater();
}

// The path does not filter anything: every file has all of commitEntries as its history. Samples
// are not consulted, unlike in commitHistory.
QFuture<QList<CommitEntry>> MockGitService::fileHistory(const RepoEntry &, const QString &, int limit)
{
    return answerLater(cutToLimit(commitEntries, limit));
}

QFuture<QList<CommitEntry>> MockGitService::searchCommits(const RepoEntry &, const QString &query,
                                                          CommitSearchType searchType, int limit)
{
    if (shouldThrowOnSearch)
        return answerLater<QList<CommitEntry>>(failure(u"log --grep"_s, u"Search failed"_s));
    // The query is recorded but not matched against anything; searchResults must already hold the
    // wanted answer. A search that fails through the switch leaves no record.
    searchCalls.append({query, searchType});
    return answerLater(cutToLimit(searchResults, limit));
}

// Branches, merges, rebases, cherry-picks, reverts and resets

QFuture<QList<BranchEntry>> MockGitService::branches(const RepoEntry &)
{
    return answerLater(branchEntries);
}

QFuture<void> MockGitService::createBranch(const RepoEntry &, const QString &name,
                                           const std::optional<QString> &startPoint)
{
    if (shouldThrowOnCreateBranch)
        return answerLater<void>(failure(u"branch"_s, u"simulated createBranch failure"_s));
    createdBranches.append(name);
    // The new branch is local and not current. The start point is stored as its hash just as it
    // was passed, without resolving a name, and a duplicate branch name is not refused.
    branchEntries.append(branchEntry(name, u"refs/heads/"_s + name, false, false,
                                     startPoint.value_or(u"0000000"_s)));
    return answerLater();
}

// Moves the current mark to the local branch of that name. An unknown name is no error: it clears
// the mark everywhere, after which currentBranch has no value unless it is overridden.
QFuture<void> MockGitService::checkoutBranch(const RepoEntry &, const QString &name)
{
    if (shouldThrowOnCheckoutBranch)
        return answerLater<void>(failure(u"checkout"_s, u"simulated checkoutBranch failure"_s));
    checkedOutBranches.append(name);
    for (BranchEntry &entry : branchEntries) {
        // A remote entry is never marked, even when its name equals the requested one. The
        // replacement is built completely before it is assigned, so reading the old entry in the
        // arguments is sound.
        entry = branchEntry(entry.name, entry.fullRefName, entry.isRemote,
                            entry.name == name && !entry.isRemote, entry.hash);
    }
    return answerLater();
}

// Only the name is recorded. branchEntries gets no new entry and keeps its current mark, so
// branches and currentBranch answer as before.
QFuture<void> MockGitService::checkoutNewBranch(const RepoEntry &, const QString &name, const QString &)
{
    checkedOutBranches.append(name);
    return answerLater();
}

QFuture<void> MockGitService::deleteBranch(const RepoEntry &, const QString &name, bool, const std::optional<QString> &)
{
    if (shouldThrowOnDelete)
        return answerLater<void>(failure(u"branch"_s, u"Cannot delete"_s));
    deletedBranches.append(name);
    // Every entry of that name goes, the current branch included; the flag and the last argument
    // play no part.
    branchEntries.removeIf([&name](const BranchEntry &entry) { return entry.name == name; });
    return answerLater();
}

QFuture<void> MockGitService::renameBranch(const RepoEntry &, const QString &oldName, const QString &newName)
{
    // The request is recorded even when no branch has the old name; in that case branchEntries
    // stays as it is.
    renamedBranches.append({oldName, newName});
    const auto entry = std::find_if(branchEntries.begin(), branchEntries.end(),
                                    [&oldName](const BranchEntry &e) { return e.name == oldName; });
    // Only the first match is renamed, in place, so the order of the list, the current mark and
    // the hash are kept.
    if (entry != branchEntries.end()) {
        *entry = branchEntry(newName, u"refs/heads/"_s + newName, entry->isRemote, entry->isCurrent,
                             entry->hash);
    }
    return answerLater();
}

QFuture<void> MockGitService::deleteRemoteBranch(const RepoEntry &, const QString &remote, const QString &name,
                                                const std::optional<QString> &)
{
    // branchEntries is left alone, so the remote branch is still listed afterwards.
    deletedRemoteBranches.append({remote, name});
    return answerLater();
}

QFuture<MergeResult> MockGitService::merge(const RepoEntry &, const QString &ref)
{
    if (shouldThrowOnMerge)
        return answerLater<MergeResult>(failure(u"merge"_s, u"Merge failed"_s));
    // Recorded whatever mergeResult says, so a ref whose merge ends in a conflict result is listed
    // too.
    mergedRefs.append(ref);
    return answerLater(mergeResult);
}

// The target branch is ignored; the failure switch, the record and the result are those of merge.
QFuture<MergeResult> MockGitService::mergeIntoBranch(const RepoEntry &repo, const QString &ref, const QString &)
{
    return merge(repo, ref);
}

// Adds to the same mergedRefs as merge but answers with its own result and does not look at
// shouldThrowOnMerge.
QFuture<MergeResult> MockGitService::fastForwardMerge(const RepoEntry &, const QString &ref,
                                                     const std::optional<QString> &)
{
    mergedRefs.append(ref);
    return answerLater(fastForwardResult);
}

QFuture<RebaseResult> MockGitService::rebase(const RepoEntry &, const QString &onto)
{
    if (shouldThrowOnRebase)
        return answerLater<RebaseResult>(failure(u"rebase"_s, u"Rebase failed"_s));
    rebasedOnto.append(onto);
    return answerLater(rebaseResult);
}

// The branch to be rebased is dropped, so rebasedOnto shows only the new base, as it does for
// rebase.
QFuture<RebaseResult> MockGitService::rebaseBranch(const RepoEntry &repo, const QString &onto, const QString &)
{
    return rebase(repo, onto);
}

QFuture<QList<RebaseTodoEntry>> MockGitService::rebaseTodoList(const RepoEntry &, const QString &)
{
    return answerLater(rebaseTodoEntries);
}

QFuture<InteractiveRebaseResult> MockGitService::interactiveRebase(const RepoEntry &, const RebasePlan &plan)
{
    interactiveRebasePlans.append(plan);
    // rebaseContinue and rebaseSkip return this same field. To play a rebase that stops and then
    // finishes, the field has to be changed between the calls.
    return answerLater(interactiveRebaseResult);
}

QFuture<InteractiveRebaseResult> MockGitService::rebaseContinue(const RepoEntry &)
{
    ++rebaseContinueCallCount;
    return answerLater(interactiveRebaseResult);
}

QFuture<InteractiveRebaseResult> MockGitService::rebaseSkip(const RepoEntry &)
{
    ++rebaseSkipCallCount;
    return answerLater(interactiveRebaseResult);
}

// The failure switch comes before the conflict files, and both come before success. Only a
// successful pick is recorded, so cherryPickedHashes stays unchanged after a conflict.
QFuture<OperationResult> MockGitService::cherryPick(const RepoEntry &, const QString &hash)
{
    if (shouldThrowOnCherryPick)
        return answerLater<OperationResult>(failure(u"cherry-pick"_s, u"Cherry-pick failed"_s));
    if (!cherryPickConflictFiles.isEmpty())
        return answerLater(OperationResult::conflict(cherryPickConflictFiles));
    cherryPickedHashes.append(hash);
    return answerLater(OperationResult::success());
}

// Follows the same order as cherryPick with its own switch, conflict files and record;
// commitEntries gets no reverting commit.
QFuture<OperationResult> MockGitService::revert(const RepoEntry &, const QString &hash)
{
    if (shouldThrowOnRevert)
        return answerLater<OperationResult>(failure(u"revert"_s, u"Revert failed"_s));
    if (!revertConflictFiles.isEmpty())
        return answerLater(OperationResult::conflict(revertConflictFiles));
    revertedHashes.append(hash);
    return answerLater(OperationResult::success());
}

QFuture<void> MockGitService::reset(const RepoEntry &, const QString &hash, ResetMode mode)
{
    // Only recorded: commitEntries and fileChanges stay the same for every mode.
    resetCalls.append({hash, mode});
    return answerLater();
}

QFuture<std::optional<QString>> MockGitService::defaultBranch(const RepoEntry &)
{
    return answerLater(std::optional<QString>(u"main"_s));
}

QFuture<QStringList> MockGitService::mergedBranches(const RepoEntry &, const QString &)
{
    return answerLater(QStringList());
}

QFuture<std::optional<QString>> MockGitService::currentBranch(const RepoEntry &)
{
    ++currentBranchCalls;
    // The override has its own flag so that it can also stand for "no current branch"; testing the
    // override's value alone could not tell that from "not set".
    if (hasCurrentBranchOverride)
        return answerLater(currentBranchOverride);
    for (const BranchEntry &entry : std::as_const(branchEntries)) {
        if (entry.isCurrent && !entry.isRemote)
            return answerLater(std::optional<QString>(entry.name));
    }
    // Reached when no local entry is marked as current; the answer is then an empty optional, not
    // an error.
    return answerLater(std::optional<QString>());
}

// Remotes and synchronisation

QFuture<void> MockGitService::pushBranch(const RepoEntry &, const QString &name, const QString &remote)
{
    // push looks at this switch too, while forcePush and forcePushBranch do not and go through
    // even when it is on.
    if (shouldThrowOnPush)
        return answerLater<void>(failure(u"push"_s, u"Push failed"_s));
    pushedBranches.append({name, remote});
    return answerLater();
}

QFuture<QList<RemoteEntry>> MockGitService::listRemotes(const RepoEntry &)
{
    return answerLater(remoteEntries);
}

QFuture<void> MockGitService::addRemote(const RepoEntry &, const QString &name, const QString &url)
{
    addedRemotes.append({name, url});
    // The one address fills both address fields of the entry. A name that already exists is added
    // a second time, and removeRemote later removes all entries of that name.
    remoteEntries.append(RemoteEntry{name, url, url});
    return answerLater();
}

QFuture<void> MockGitService::removeRemote(const RepoEntry &, const QString &name, const std::optional<QString> &)
{
    removedRemotes.append(name);
    remoteEntries.removeIf([&name](const RemoteEntry &entry) { return entry.name == name; });
    return answerLater();
}

QFuture<void> MockGitService::fetch(const RepoEntry &, const QString &remote, bool prune)
{
    fetchCalls.append({remote, prune});
    return answerLater();
}

QFuture<MergeResult> MockGitService::pull(const RepoEntry &, const QString &remote, PullStrategy strategy)
{
    pullCalls.append({remote, strategy});
    // Always up to date, whatever the strategy; mergeResult is not used for pulls.
    return answerLater(MergeResult::alreadyUpToDate());
}

QFuture<void> MockGitService::push(const RepoEntry &, const QString &remote)
{
    if (shouldThrowOnPush)
        return answerLater<void>(failure(u"unknown"_s, u"Push failed"_s));
    pushedRemotes.append(remote);
    return answerLater();
}

QFuture<void> MockGitService::forcePush(const RepoEntry &, const QString &remote,
                                        const std::optional<ForcePushLease> &expected)
{
    pushedRemotes.append(remote);
    // An absent lease is appended as well, so forcePushLeases gains one entry for every forced
    // push. forcePushBranch adds to the same list, which therefore holds both kinds in the order
    // of the calls.
    forcePushLeases.append(expected);
    return answerLater();
}

QFuture<void> MockGitService::forcePushBranch(const RepoEntry &, const QString &name, const QString &remote,
                                              const std::optional<ForcePushLease> &expected)
{
    // Goes into the same record as pushBranch; only the extra entry in forcePushLeases tells that
    // the push was forced.
    pushedBranches.append({name, remote});
    forcePushLeases.append(expected);
    return answerLater();
}

// Tags, stashes, conflicts and new repositories

QFuture<QString> MockGitService::tagDetail(const RepoEntry &, const QString &name)
{
    tagDetailCalls.append(name);
    // The text is composed for any name, so asking for a tag that does not exist is no error.
    return answerLater<QString>(u"tag "_s + name + u"\nTagger: Test <test@example.com>\nDate: 2025-01-01"_s);
}

QFuture<QList<TagEntry>> MockGitService::listTags(const RepoEntry &)
{
    ++listTagsCalls;
    // Always empty: createTag does not record its tag, and only the number of calls can be
    // observed.
    return answerLater(QList<TagEntry>());
}

QFuture<void> MockGitService::createTag(const RepoEntry &, const QString &, const std::optional<QString> &,
                                        const std::optional<QString> &)
{
    return answerLater();
}

QFuture<void> MockGitService::pushTag(const RepoEntry &, const QString &, const QString &)
{
    return answerLater();
}

QFuture<QStringList> MockGitService::remoteTagNames(const RepoEntry &, const QString &remote)
{
    remoteTagNamesCalls.append(remote);
    // The same names are returned for every remote; the record shows which one was asked.
    return answerLater(remoteTags);
}

QFuture<void> MockGitService::deleteTag(const RepoEntry &, const QString &name, const std::optional<QString> &)
{
    deletedTags.append(name);
    return answerLater();
}

QFuture<void> MockGitService::checkoutTag(const RepoEntry &, const QString &)
{
    return answerLater();
}

QFuture<void> MockGitService::stashSave(const RepoEntry &, const std::optional<QString> &message,
                                        bool includeUntracked)
{
    // A stash without a message is recorded as an empty optional, so the length of the list equals
    // the number of saves. The flag below is overwritten each time and describes the last save
    // only.
    stashSaveCalls.append(message);
    lastStashIncludeUntracked = includeUntracked;
    return answerLater();
}

QFuture<OperationResult> MockGitService::stashPop(const RepoEntry &)
{
    return answerLater(stashPopResult);
}

// The only one of the three pop forms that leaves a record; all of them return stashPopResult.
QFuture<OperationResult> MockGitService::stashPopByHash(const RepoEntry &, const QString &hash)
{
    poppedStashHashes.append(hash);
    return answerLater(stashPopResult);
}

QFuture<OperationResult> MockGitService::stashPop(const RepoEntry &, int, const QString &)
{
    return answerLater(stashPopResult);
}

QFuture<OperationResult> MockGitService::stashApply(const RepoEntry &, int index, const QString &hash)
{
    // Index and hash go into two lists that grow together, so entries at the same position belong
    // to one call. The call is recorded whatever stashApplyResult says.
    appliedStashIndices.append(index);
    appliedStashHashes.append(hash);
    return answerLater(stashApplyResult);
}

QFuture<void> MockGitService::stashDrop(const RepoEntry &, int index, const QString &hash)
{
    // Tested before either list is touched, so a failed drop keeps droppedStashIndices and
    // droppedStashHashes the same length.
    if (shouldThrowOnStashDrop)
        return answerLater<void>(failure(u"stash drop"_s, u"Drop failed"_s));
    droppedStashIndices.append(index);
    droppedStashHashes.append(hash);
    return answerLater();
}

QFuture<QList<StashEntry>> MockGitService::stashList(const RepoEntry &)
{
    // Stays empty after stashSave, which records the message but creates no entry.
    return answerLater(QList<StashEntry>());
}

QFuture<void> MockGitService::stashFile(const RepoEntry &, const QString &)
{
    return answerLater();
}

QFuture<void> MockGitService::resolveConflictUsingOurs(const RepoEntry &, const QString &path)
{
    // Ours and theirs are recorded in separate lists; sides and fileChanges do not change, so the
    // file does not stop being reported as it was.
    resolvedOursFiles.append(path);
    return answerLater();
}

QFuture<void> MockGitService::resolveConflictUsingTheirs(const RepoEntry &, const QString &path)
{
    resolvedTheirsFiles.append(path);
    return answerLater();
}

QFuture<void> MockGitService::abortMerge(const RepoEntry &)
{
    if (shouldThrowOnAbortMerge)
        return answerLater<void>(failure(u"merge --abort"_s, u"Abort failed"_s));
    // Counted after the switch, so the number leaves out aborts that were made to fail.
    ++abortMergeCalls;
    return answerLater();
}

QFuture<void> MockGitService::abortRebase(const RepoEntry &)
{
    if (shouldThrowOnAbortRebase)
        return answerLater<void>(failure(u"rebase --abort"_s, u"Abort failed"_s));
    ++abortRebaseCalls;
    return answerLater();
}

QFuture<void> MockGitService::abortCherryPick(const RepoEntry &)
{
    ++abortMergeCalls;
    return answerLater();
}

QFuture<void> MockGitService::abortRevert(const RepoEntry &)
{
    ++abortRebaseCalls;
    return answerLater();
}

QFuture<RepoEntry> MockGitService::cloneRepository(const QString &url, const QString &destination)
{
    if (shouldThrowOnClone)
        return answerLater<RepoEntry>(failure(u"clone"_s, u"Clone failed"_s));
    clonedRepos.append({url, destination});
    // The clone opens at the destination without a current branch, although its state is clean.
    // Nothing is created at that path.
    return answerLater(repoEntry(destination, std::nullopt, RepositoryState::clean));
}

QFuture<RepoEntry> MockGitService::initRepository(const QString &path, const std::optional<QString> &branch)
{
    if (shouldThrowOnInit)
        return answerLater<RepoEntry>(failure(u"init"_s, u"Init failed"_s));
    // The request is kept as it came, so a missing branch stays visible here even though the
    // returned entry then names "main".
    initedRepos.append({path, branch});
    return answerLater(repoEntry(path, branch.value_or(u"main"_s), RepositoryState::clean));
}
