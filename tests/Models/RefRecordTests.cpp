/*
 * Checks the records for upstreams, branches, tags, stashes and remotes, and the functions that
 * choose a remote from a list of branches. Most records are tested by changing one field at a time
 * in a copy of a sample, after which both equality and hash must differ; tags have a test of their
 * own because not all their fields count. For the choice of a remote, builders put branch lists
 * together, and two tables run the lookups over them with origin as the fallback.
 */
#include "Models/BranchEntry.h"
#include "Models/RemoteEntry.h"
#include "Models/StashEntry.h"
#include "Models/TagEntry.h"

#include "support/RefPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

UpstreamInfo sampleUpstream()
{
    // The last field, fullRemoteRef, starts out absent, so that setting it to an empty text counts
    // as a change.
    return UpstreamInfo{u"origin/main"_s, u"origin"_s, 3, 2, false, std::nullopt};
}

BranchEntry sampleBranch()
{
    // description is left unset, which lets the table check that an empty description differs from
    // none. The optional fields set below must stay set, as the table resets them or reaches into
    // them.
    BranchEntry branch;
    branch.name = u"main"_s;
    branch.fullRefName = u"refs/heads/main"_s;
    branch.isCurrent = true;
    branch.hash = u"0123456789abcdef0123456789abcdef01234567"_s;
    branch.upstream = sampleUpstream();
    branch.worktreePath = u"/w"_s;
    // A fixed time in UTC, so the sample doesn't depend on the time zone of the machine.
    branch.lastCommitDate = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    branch.lastCommitSubject = u"Fix"_s;
    return branch;
}

StashEntry sampleStash()
{
    StashEntry stash;
    // includesUntracked and includesIndex keep their defaults; the table sets them to true, which
    // is a change only while they start as false.
    stash.index = 1;
    stash.hash = u"aaaa"_s;
    stash.message = u"On main: x"_s;
    stash.branchName = u"main"_s;
    stash.baseHash = u"bbbb"_s;
    stash.date = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    return stash;
}

// One edit of a record, with a label that is printed when the check for it fails.
template <class T>
struct Change
{
    const char *field;
    std::function<void(T &)> apply;
};

// Each edit gets a fresh copy of the base, so edits don't add up and a failure points to one
// field. An edit has to alter the value: setting ahead to 3, which the sample already has, would
// fail. A new field in a record is covered only once an edit for it is added to the list.
template <class T>
void expectEveryFieldCounts(const T &base, const QList<Change<T>> &changes)
{
    for (const Change<T> &change : changes) {
        T changed = base;
        change.apply(changed);
        EXPECT_FALSE(changed == base) << change.field;
        // Unequal values may share a hash in principle, so this relies on the chosen sample values
        // not colliding.
        EXPECT_NE(qHash(changed), qHash(base)) << change.field;
    }
    // Without this counterpart, an equality that is always false would pass the loop above.
    const T copy = base;
    EXPECT_EQ(copy, base);
    EXPECT_EQ(qHash(copy), qHash(base));
}

} // namespace

TEST(UpstreamInfo, EqualityAndHashCoverEveryField)
{
    expectEveryFieldCounts<UpstreamInfo>(
        sampleUpstream(),
        {{"name", [](UpstreamInfo &u) { u.name = u"origin/dev"_s; }},
         {"remoteName", [](UpstreamInfo &u) { u.remoteName.clear(); }},
         {"ahead", [](UpstreamInfo &u) { u.ahead = 4; }},
         {"behind", [](UpstreamInfo &u) { u.behind = 0; }},
         {"isGone", [](UpstreamInfo &u) { u.isGone = true; }},
         {"fullRemoteRef present but empty", [](UpstreamInfo &u) { u.fullRemoteRef = QString(); }}});
}

TEST(BranchEntry, EqualityAndHashCoverEveryField)
{
    // The upstream is compared by content too: removing it is one change, and setting its ahead
    // count from 3 to 0 is another.
    expectEveryFieldCounts<BranchEntry>(
        sampleBranch(),
        {{"name", [](BranchEntry &b) { b.name = u"dev"_s; }},
         {"fullRefName", [](BranchEntry &b) { b.fullRefName = u"refs/heads/dev"_s; }},
         {"isRemote", [](BranchEntry &b) { b.isRemote = true; }},
         {"isCurrent", [](BranchEntry &b) { b.isCurrent = false; }},
         {"hash", [](BranchEntry &b) { b.hash = u"89abcdef0123456789abcdef0123456789abcdef"_s; }},
         {"upstream absent", [](BranchEntry &b) { b.upstream.reset(); }},
         {"upstream ahead", [](BranchEntry &b) { b.upstream->ahead = 0; }},
         {"worktreePath", [](BranchEntry &b) { b.worktreePath.reset(); }},
         {"description", [](BranchEntry &b) { b.description = QString(); }},
         {"lastCommitDate", [](BranchEntry &b) { b.lastCommitDate = b.lastCommitDate->addSecs(1); }},
         {"lastCommitSubject", [](BranchEntry &b) { b.lastCommitSubject = u"Fix "_s; }},
         {"pushRemote", [](BranchEntry &b) { b.pushRemote = u"fork"_s; }}});
}

TEST(BranchEntry, IsKnownByItsFullRefName)
{
    EXPECT_EQ(sampleBranch().id(), u"refs/heads/main"_s);
}

TEST(TagEntry, IsItsNameAndHashWhateverItPeelsTo)
{
    // These two differ in the third field alone, yet must be equal and hash alike, so a set would
    // keep just one of them.
    const TagEntry annotated{u"v1"_s, u"aaaa"_s, u"cccc"_s};
    const TagEntry peeledElsewhere{u"v1"_s, u"aaaa"_s, std::nullopt};
    EXPECT_EQ(annotated, peeledElsewhere);
    EXPECT_EQ(qHash(annotated), qHash(peeledElsewhere));
    // The id is built from the same two fields that decide equality, joined by a colon.
    EXPECT_EQ(annotated.id(), u"v1:aaaa"_s);

    EXPECT_FALSE(annotated == (TagEntry{u"v1"_s, u"bbbb"_s, u"cccc"_s}));
    EXPECT_FALSE(annotated == (TagEntry{u"v2"_s, u"aaaa"_s, u"cccc"_s}));
}

TEST(StashEntry, EqualityAndHashCoverEveryField)
{
    expectEveryFieldCounts<StashEntry>(
        sampleStash(),
        {{"index", [](StashEntry &s) { s.index = 2; }},
         {"hash", [](StashEntry &s) { s.hash = u"aaab"_s; }},
         {"message", [](StashEntry &s) { s.message = u"On main: y"_s; }},
         {"branchName", [](StashEntry &s) { s.branchName.reset(); }},
         {"baseHash", [](StashEntry &s) { s.baseHash.clear(); }},
         {"date", [](StashEntry &s) { s.date = s.date.addSecs(-1); }},
         {"includesUntracked", [](StashEntry &s) { s.includesUntracked = true; }},
         {"includesIndex", [](StashEntry &s) { s.includesIndex = true; }}});
    EXPECT_EQ(sampleStash().id(), 1);
}

TEST(RemoteEntry, EqualityAndHashCoverEveryFieldAndItIsKnownByName)
{
    const RemoteEntry origin{u"origin"_s, u"https://h/r.git"_s, u"ssh://h/r.git"_s};
    // The pushURL edit copies fetchURL, which checks that a remote with two equal URLs differs
    // from one with separate URLs.
    expectEveryFieldCounts<RemoteEntry>(
        origin, {{"name", [](RemoteEntry &r) { r.name = u"upstream"_s; }},
                 {"fetchURL", [](RemoteEntry &r) { r.fetchURL = u"https://h/s.git"_s; }},
                 {"pushURL", [](RemoteEntry &r) { r.pushURL = r.fetchURL; }}});
    // The fields are hashed in order: two URLs swapped make another remote.
    const RemoteEntry swapped{u"origin"_s, u"ssh://h/r.git"_s, u"https://h/r.git"_s};
    EXPECT_FALSE(swapped == origin);
    EXPECT_NE(qHash(swapped), qHash(origin));
    EXPECT_EQ(origin.id(), u"origin"_s);
}

// --- Choosing a remote

namespace {

// Without a remote the branch has no upstream. With one, the upstream's name is put together from
// both: "feature" and "fork" give "fork/feature". An empty text still counts as a remote here and
// makes an upstream whose remoteName is empty, which is not the same as passing std::nullopt.
BranchEntry local(const QString &name, bool isCurrent, std::optional<QString> remote)
{
    BranchEntry branch;
    branch.name = name;
    branch.fullRefName = u"refs/heads/"_s + name;
    branch.isCurrent = isCurrent;
    if (remote)
        branch.upstream = UpstreamInfo{*remote + u"/"_s + name, *remote, 0, 0, false, std::nullopt};
    return branch;
}

// Builds on local() and then replaces the full ref name and the flag. The name already includes
// the remote, so "origin/main" becomes refs/remotes/origin/main. The upstream is filled in as
// well: a lookup that failed to skip such entries would return its remote instead of origin and so
// fail the row.
BranchEntry remoteTracking(const QString &name, bool isCurrent, const QString &remote)
{
    BranchEntry branch = local(name, isCurrent, remote);
    branch.fullRefName = u"refs/remotes/"_s + name;
    branch.isRemote = true;
    return branch;
}

struct RemoteChoiceCase
{
    const char *label;
    QList<BranchEntry> branches;
    // Expected from remoteNameForCurrentBranch, which goes by isCurrent and not by a name.
    QString forCurrent;
    QString forFeature; // remoteNameForBranch("feature", ...)
};

void PrintTo(const RemoteChoiceCase &row, std::ostream *os)
{
    *os << row.label;
}

class RemoteChoice : public testing::TestWithParam<RemoteChoiceCase>
{
};

} // namespace

TEST_P(RemoteChoice, TakesTheFirstLocalMatchOrOrigin)
{
    // Both lookups run over the same list, so a row can show them disagreeing: with main current
    // and without an upstream, and feature tracking up, the first gives origin and the second up.
    EXPECT_EQ(remoteNameForCurrentBranch(GetParam().branches), GetParam().forCurrent);
    EXPECT_EQ(remoteNameForBranch(u"feature"_s, GetParam().branches), GetParam().forFeature);
}

// The first local match decides, even when it has no remote to offer. With two entries named
// feature, the first without an upstream, the lookup by name stops there and gives origin; the
// lookup of the current branch skips that entry because it isn't current, reaches the second and
// gives fork. An upstream with an empty remoteName counts as no upstream.
INSTANTIATE_TEST_SUITE_P(
    Rows, RemoteChoice,
    testing::Values(
        RemoteChoiceCase{"no branches", {}, u"origin"_s, u"origin"_s},
        RemoteChoiceCase{"current tracks upstream among other remotes' branches",
                         {remoteTracking(u"origin/main"_s, false, u"origin"_s),
                          local(u"feature"_s, true, u"fork"_s),
                          remoteTracking(u"mirror/feature"_s, false, u"mirror"_s)},
                         u"fork"_s,
                         u"fork"_s},
        RemoteChoiceCase{"current without upstream",
                         {local(u"main"_s, true, std::nullopt), local(u"feature"_s, false, u"up"_s)},
                         u"origin"_s,
                         u"up"_s},
        RemoteChoiceCase{"upstream with an empty remote name",
                         {local(u"feature"_s, true, QString())},
                         u"origin"_s,
                         u"origin"_s},
        // A remote-tracking entry is never picked, even when it is marked current or named alike.
        RemoteChoiceCase{"current entry is remote only",
                         {remoteTracking(u"feature"_s, true, u"fork"_s)},
                         u"origin"_s,
                         u"origin"_s},
        RemoteChoiceCase{"first of two local entries with the name decides",
                         {local(u"feature"_s, false, std::nullopt), local(u"feature"_s, true, u"fork"_s)},
                         u"fork"_s,
                         u"origin"_s},
        RemoteChoiceCase{"name compared exactly",
                         {local(u"Feature"_s, false, u"fork"_s), local(u"feature/x"_s, false, u"fork"_s)},
                         u"origin"_s,
                         u"origin"_s}));

// --- Choosing the remote of a push

namespace {

// Takes the branch by value and returns it, so a row can wrap it around local() or
// remoteTracking().
BranchEntry pushingTo(BranchEntry branch, const QString &pushRemote)
{
    branch.pushRemote = pushRemote;
    return branch;
}

struct PushRemoteCase
{
    const char *label;
    QList<BranchEntry> branches;
    QString forCurrentPush;
    QString forCurrentFetch;
    // Expected from remoteNameForBranch for "feature". That lookup prefers the push remote to the
    // upstream's, although its name doesn't say so.
    QString forFeaturePush;
};

void PrintTo(const PushRemoteCase &row, std::ostream *os)
{
    *os << row.label;
}

class PushRemoteChoice : public testing::TestWithParam<PushRemoteCase>
{
};

} // namespace

// A push goes to the remote git's configuration names for it; fetch and pull keep the upstream's.
TEST_P(PushRemoteChoice, IsTheConfiguredPushRemoteElseTheUpstreamsElseOrigin)
{
    // The first and third lookups try the push remote, then the upstream's remote, then origin;
    // the second leaves the push remote out. A current main with upstream origin and push remote
    // fork therefore pushes to fork but fetches from origin.
    EXPECT_EQ(pushRemoteForCurrentBranch(GetParam().branches), GetParam().forCurrentPush);
    EXPECT_EQ(remoteNameForCurrentBranch(GetParam().branches), GetParam().forCurrentFetch);
    EXPECT_EQ(remoteNameForBranch(u"feature"_s, GetParam().branches), GetParam().forFeaturePush);
}

// In rows without a branch named feature the last column is origin, as nothing matches. A push
// remote counts even when the branch has no upstream, and in that case the fetch column still
// falls back to origin.
INSTANTIATE_TEST_SUITE_P(
    Rows, PushRemoteChoice,
    testing::Values(
        PushRemoteCase{"push remote beside an upstream",
                       {pushingTo(local(u"main"_s, true, u"origin"_s), u"fork"_s),
                        pushingTo(local(u"feature"_s, false, u"origin"_s), u"mirror"_s)},
                       u"fork"_s,
                       u"origin"_s,
                       u"mirror"_s},
        PushRemoteCase{"push remote without an upstream",
                       {pushingTo(local(u"main"_s, true, std::nullopt), u"fork"_s)},
                       u"fork"_s,
                       u"origin"_s,
                       u"origin"_s},
        PushRemoteCase{"no push remote: the upstream's",
                       {local(u"main"_s, true, u"up"_s), local(u"feature"_s, false, u"up"_s)},
                       u"up"_s,
                       u"up"_s,
                       u"up"_s},
        PushRemoteCase{"an empty push remote counts as none",
                       {pushingTo(local(u"main"_s, true, std::nullopt), QString())},
                       u"origin"_s,
                       u"origin"_s,
                       u"origin"_s},
        // A remote-tracking entry's push remote is never read.
        PushRemoteCase{"remote-tracking entries",
                       {pushingTo(remoteTracking(u"main"_s, true, u"up"_s), u"fork"_s),
                        pushingTo(remoteTracking(u"feature"_s, false, u"up"_s), u"fork"_s)},
                       u"origin"_s,
                       u"origin"_s,
                       u"origin"_s}));
