/*
 * Builds fixed branches, tags and stashes, and drives a sidebar model through one complete load
 * with them. The loader holds three reads of the fake service, starts the load, answers each held
 * read with the given list and then lets go. Event settling between these steps lets the model
 * issue its reads and take in the answers, so the order of the steps matters.
 */
#include "support/SidebarSamples.h"

using namespace Qt::StringLiterals;

namespace {

// The ref prefix follows `remote`: "origin/main" becomes refs/remotes/origin/main and "old"
// becomes refs/heads/old. Each branch gets the same hash of forty a's, so tests cannot tell these
// branches apart by hash.
BranchEntry branch(const QString &name, bool remote, bool current = false)
{
    BranchEntry entry;
    entry.name = name;
    entry.fullRefName = (remote ? u"refs/remotes/"_s : u"refs/heads/"_s) + name;
    entry.isRemote = remote;
    entry.isCurrent = current;
    entry.hash = QString(40, u'a');
    return entry;
}

} // namespace

QList<BranchEntry> sampleSidebarBranches()
{
    BranchEntry main = branch(u"main"_s, false, true);
    main.upstream = UpstreamInfo{u"origin/main"_s, u"origin"_s, 3, 2, false, std::nullopt};
    BranchEntry featureA = branch(u"feature/a"_s, false);
    featureA.upstream = UpstreamInfo{u"origin/feature/a"_s, u"origin"_s, 1, 0, false, std::nullopt};
    return {main,
            featureA,
            branch(u"feature/b"_s, false),
            branch(u"old"_s, false),
            branch(u"origin/main"_s, true),
            branch(u"origin/feature/x"_s, true),
            branch(u"upstream/hotfix"_s, true)};
}

QList<TagEntry> sampleSidebarTags()
{
    // The first tag leaves its last field empty, while the second fills it with a hash other than
    // its own.
    return {TagEntry{u"v1.0"_s, QString(40, u'b'), std::nullopt},
            TagEntry{u"beta"_s, QString(40, u'c'), QString(40, u'd')}};
}

QList<StashEntry> sampleSidebarStashes(const QDateTime &now)
{
    StashEntry first;
    first.index = 0;
    first.hash = QString(40, u'e');
    first.message = u"WIP on main: 1a2b3c4 Fix the parser"_s;
    first.branchName = u"main"_s;
    // Five minutes before `now`, and the second stash three hours before, so the newer one has
    // index 0.
    first.date = now.addSecs(-5 * 60);
    StashEntry second;
    second.index = 1;
    second.hash = QString(40, u'f');
    second.message = u"On feature/a: before the rebase"_s;
    second.branchName = u"feature/a"_s;
    second.date = now.addSecs(-3 * 3600);
    return {first, second};
}

#include "ViewModels/SidebarViewModel.h"

#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"

void loadSidebar(SidebarViewModel &model, FakeGitService &git, const RepoEntry &repo, const QList<TagEntry> &tags,
                 const QList<StashEntry> &stashes, const QStringList &merged)
{
    // Held before the load starts, so that no read is answered by the double before the lists
    // below are handed over.
    for (const QString &operation : {u"listTags"_s, u"stashList"_s, u"mergedBranches"_s})
        git.hold(operation);
    // The counts before the load serve as zero-based positions of the calls it will add: with two
    // tag reads already held, the new one is number 2. Taken after the load, they would point past
    // it.
    const qsizetype tagCalls = git.heldCount(u"listTags"_s);
    const qsizetype stashCalls = git.heldCount(u"stashList"_s);
    const qsizetype mergedCalls = git.heldCount(u"mergedBranches"_s);
    model.loadBranches(repo);
    ManualScheduler::settle();
    git.finish(u"listTags"_s, tagCalls, tags);
    git.finish(u"stashList"_s, stashCalls, stashes);
    ManualScheduler::settle();
    // The merged-branch read may not have been made, so it is answered only when the count has
    // grown past the one noted before the load.
    if (git.heldCount(u"mergedBranches"_s) > mergedCalls)
        git.finish(u"mergedBranches"_s, mergedCalls, merged);
    ManualScheduler::settle();
    for (const QString &operation : {u"listTags"_s, u"stashList"_s, u"mergedBranches"_s})
        git.stopHolding(operation);
    // As a fetch of the current branch's remote would: a load alone never asks the remote.
    model.readRemoteTagNames(repo, remoteNameForCurrentBranch(model.localBranches()));
    ManualScheduler::settle();
}
