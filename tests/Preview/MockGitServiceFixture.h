/*
 * Builds a filled MockGitService and flattens its state into text, so a test can show whether an
 * operation changed the double. The intended order is to take the double from
 * populatedMockGitService, keep one mockGitServiceState string, run the operation and compare with
 * a second string. The text has one line per field in a fixed order, so a difference points at the
 * field that moved.
 */
#pragma once

#include "Preview/MockGitService.h"

#include <QtCore/QStringList>

#include <memory>

// Sets only the path; the other fields keep their defaults, so two entries made from the same path
// compare equal.
inline RepoEntry repoAt(const QString &path)
{
    RepoEntry repo;
    repo.path = path;
    return repo;
}

// A double with a little of everything, so that an operation that records or edits shows it.
inline std::shared_ptr<MockGitService> populatedMockGitService()
{
    using namespace Qt::StringLiterals;
    auto git = std::make_shared<MockGitService>();
    // The path doubles as the id, which gives the two changes distinct ids.
    for (const QString &path : {u"a.txt"_s, u"b.txt"_s}) {
        FileChange change;
        change.id = path;
        change.path = path;
        // The first argument is the index side and the second the working tree side, so both files
        // count as edited but not staged.
        change.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
        git->fileChanges.append(change);
    }
    CommitEntry first;
    first.hash = u"c0ffee0"_s;
    first.abbreviatedHash = first.hash;
    first.authorName = u"Ann"_s;
    first.subject = u"First"_s;
    git->commitEntries = {first};
    BranchEntry main;
    main.name = u"main"_s;
    main.fullRefName = u"refs/heads/main"_s;
    main.isCurrent = true;
    // The branch points at the one canned commit, so the branch list and the history agree.
    main.hash = first.hash;
    git->branchEntries = {main};
    // The same address fills both URL fields of the remote.
    git->remoteEntries = {RemoteEntry{u"origin"_s, u"https://example.com/r.git"_s, u"https://example.com/r.git"_s}};
    git->blobs = {{u"y"_s, u"why"_s}};
    return git;
}

// Everything an operation can record or edit, as text, so that "nothing changed" is one
// comparison and a difference prints readably.
inline QString mockGitServiceState(const MockGitService &git)
{
    using namespace Qt::StringLiterals;
    QStringList lines;
    // Joins the values with a bar, so two staged files print as "stagedFiles: a.txt|b.txt" and an
    // empty list leaves nothing after the colon. Order and duplicates stay visible.
    const auto list = [&lines](const char *name, const QStringList &values) {
        lines.append(QLatin1String(name) + u": "_s + values.join(u'|'));
    };
    // Takes qint64 so that list sizes, int counters and flags all go through one helper.
    const auto number = [&lines](const char *name, qint64 value) {
        lines.append(QLatin1String(name) + u": "_s + QString::number(value));
    };
    QStringList branches;
    // A star marks the current branch, so the populated double prints "main*@c0ffee0" and a
    // checkout shows up even when names and hashes stay the same.
    for (const BranchEntry &entry : git.branchEntries)
        branches.append(entry.name + (entry.isCurrent ? u"*"_s : QString()) + u"@"_s + entry.hash);
    list("branchEntries", branches);
    QStringList commits;
    for (const CommitEntry &entry : git.commitEntries)
        commits.append(entry.hash + u" "_s + entry.subject);
    list("commitEntries", commits);
    QStringList changes;
    for (const FileChange &change : git.fileChanges)
        changes.append(change.path);
    list("fileChanges", changes);
    QStringList remotes;
    for (const RemoteEntry &entry : git.remoteEntries)
        remotes.append(entry.name);
    list("remoteEntries", remotes);
    list("stagedFiles", git.stagedFiles);
    // The message is optional and is only dereferenced when set; without one the line ends after
    // the colon.
    list("lastCommitMessage", git.lastCommitMessage ? QStringList{*git.lastCommitMessage} : QStringList());
    list("pushedRemotes", git.pushedRemotes);
    list("createdBranches", git.createdBranches);
    list("deletedBranches", git.deletedBranches);
    // Lists of records go in as their length, so one more recorded call raises the number by one
    // without needing a text form for the record type.
    number("renamedBranches", git.renamedBranches.size());
    list("checkedOutBranches", git.checkedOutBranches);
    number("deletedRemoteBranches", git.deletedRemoteBranches.size());
    list("mergedRefs", git.mergedRefs);
    list("rebasedOnto", git.rebasedOnto);
    number("pushedBranches", git.pushedBranches.size());
    list("deletedTags", git.deletedTags);
    list("tagDetailCalls", git.tagDetailCalls);
    list("commitFileChangesCalls", git.commitFileChangesCalls);
    number("appliedStashIndices", git.appliedStashIndices.size());
    number("droppedStashIndices", git.droppedStashIndices.size());
    // The flag prints as 1 or 0.
    number("lastStashIncludeUntracked", git.lastStashIncludeUntracked);
    number("clonedRepos", git.clonedRepos.size());
    number("initedRepos", git.initedRepos.size());
    number("searchCalls", git.searchCalls.size());
    number("stashSaveCalls", git.stashSaveCalls.size());
    number("fetchCalls", git.fetchCalls.size());
    number("pullCalls", git.pullCalls.size());
    number("listTagsCalls", git.listTagsCalls);
    number("deletedRemoteTags", git.deletedRemoteTags.size());
    number("statusCallCount", git.statusCallCount);
    number("currentBranchCalls", git.currentBranchCalls);
    number("addedRemotes", git.addedRemotes.size());
    list("removedRemotes", git.removedRemotes);
    list("cherryPickedHashes", git.cherryPickedHashes);
    list("revertedHashes", git.revertedHashes);
    number("resetCalls", git.resetCalls.size());
    list("resolvedOursFiles", git.resolvedOursFiles);
    list("resolvedTheirsFiles", git.resolvedTheirsFiles);
    number("abortMergeCalls", git.abortMergeCalls);
    number("abortRebaseCalls", git.abortRebaseCalls);
    number("resolvedWrites", git.resolvedWrites.size());
    number("interactiveRebasePlans", git.interactiveRebasePlans.size());
    number("rebaseContinueCallCount", git.rebaseContinueCallCount);
    number("rebaseSkipCallCount", git.rebaseSkipCallCount);
    return lines.join(u'\n');
}
