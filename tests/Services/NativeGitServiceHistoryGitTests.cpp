/*
 * Runs the git service against real repositories in temporary folders, with git started as a
 * subprocess. Each test builds a history with direct git commands, calls commit, amend, history or
 * graph on the service, and compares the result with what git itself reports. The cases cover
 * branches without commits, remotes added later, stashes, commit messages full of control
 * characters, and committer dates that run backwards. Order matters in several of them: a first
 * graph load makes the service remember the remote names, and a commit and a stage called back to
 * back must not mix.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/TempRepo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

RepoEntry entryOf(const TempRepo &repo)
{
    RepoEntry entry;
    entry.path = repo.path();
    return entry;
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own repository
// and with a service that remembers no remote names.
class RealGit : public testing::Test
{
protected:
    TempRepo repo;
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
};

} // namespace

TEST_F(RealGit, CommitReturnsTheNewHead)
{
    repo.write(u"a.txt"_s, "1\n");
    const QString base = repo.commitAll(u"base"_s);
    repo.write(u"a.txt"_s, "2\n");
    repo.git({u"add"_s, u"a.txt"_s});

    // The blank line splits the message: "a" becomes the subject and the rest the body. The body
    // is read back as "b\n" since git ends the stored message with a line break.
    const CommitEntry entry = git.commit(entryOf(repo), u"a\n\nb"_s).result();

    EXPECT_EQ(entry.hash, repo.head());
    EXPECT_NE(entry.hash, base);
    EXPECT_EQ(entry.parentHashes, QStringList{base});
    EXPECT_EQ(entry.subject, u"a"_s);
    EXPECT_EQ(entry.body, u"b\n"_s);
    // The history keeps the decoration as git's short text, arrow included, in contrast to the
    // graph, which turns it into typed refs.
    EXPECT_EQ(entry.refs, QStringList{u"HEAD -> main"_s});
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), QString());
}

// A message that looks like an option is still the message, never a flag for git.
TEST_F(RealGit, AMessageStartingWithADashIsOnlyAMessage)
{
    const QString base = repo.commitAll(u"base"_s);
    repo.write(u"a.txt"_s, "1\n");
    repo.git({u"add"_s, u"a.txt"_s});

    const CommitEntry entry = git.commit(entryOf(repo), u"--amend"_s).result();

    EXPECT_EQ(entry.subject, u"--amend"_s);
    EXPECT_EQ(entry.parentHashes, QStringList{base});
    // Two commits are the base and the new one. Had the text been taken as an option, the base
    // would have been replaced and the count would be 1.
    EXPECT_EQ(repo.git({u"rev-list"_s, u"--count"_s, u"HEAD"_s}).trimmed(), u"2"_s);
}

TEST_F(RealGit, AmendReplacesHeadAndKeepsItsParent)
{
    const QString base = repo.commitAll(u"base"_s);
    repo.write(u"a.txt"_s, "1\n");
    const QString first = repo.commitAll(u"first"_s);
    // A second file is staged on top of "first", so the amended commit must hold both: a.txt from
    // the commit it replaces and b.txt from the index.
    repo.write(u"b.txt"_s, "1\n");
    repo.git({u"add"_s, u"b.txt"_s});

    const CommitEntry entry = git.amendCommit(entryOf(repo), u"first, fixed"_s).result();

    EXPECT_EQ(entry.hash, repo.head());
    EXPECT_NE(entry.hash, first);
    EXPECT_EQ(entry.parentHashes, QStringList{base});
    EXPECT_EQ(entry.subject, u"first, fixed"_s);
    // The empty format drops the commit header, which leaves only the names of the files that
    // differ from the parent.
    EXPECT_EQ(repo.git({u"show"_s, u"--format="_s, u"--name-only"_s, u"HEAD"_s}),
              u"a.txt\nb.txt\n"_s);
}

TEST_F(RealGit, AnEmptyMessageFailsAndCommitsNothing)
{
    repo.commitAll(u"base"_s);
    const QString head = repo.head();
    // Something is staged so that the empty message is the only reason left for git to refuse.
    // With a clean index the commit would fail anyway and the test would show nothing about the
    // message.
    repo.write(u"a.txt"_s, "1\n");
    repo.git({u"add"_s, u"a.txt"_s});

    // A plain try block is used because the caught error's kind and text are checked, which
    // EXPECT_THROW alone would not allow.
    try {
        git.commit(entryOf(repo), QString()).waitForFinished();
        FAIL() << "an empty message was committed";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_TRUE(error.errorDescription().startsWith(u"git commit failed: "_s))
            << error.errorDescription().toStdString();
    }
    EXPECT_EQ(repo.head(), head);
}

// The commit takes its turn when it is called: a stage called right after it waits, and so
// never slips into it.
TEST_F(RealGit, AStageCalledRightAfterACommitIsNotCommitted)
{
    repo.write(u"a.txt"_s, "0\n");
    repo.write(u"b.txt"_s, "0\n");
    repo.commitAll(u"base"_s);
    // A race between the two calls may show up only now and then, so the pair is repeated. The
    // round number is the file content, which gives both files a real change each time.
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        const QByteArray text = QByteArray::number(round) + '\n';
        repo.write(u"a.txt"_s, text);
        repo.write(u"b.txt"_s, text);
        repo.git({u"add"_s, u"a.txt"_s});

        // No wait comes between these two calls: the order in which they are made is all that
        // keeps b.txt out of the commit.
        QFuture<CommitEntry> committed = git.commit(entryOf(repo), u"only a"_s);
        QFuture<void> staged = git.stage(entryOf(repo), u"b.txt"_s);
        const CommitEntry entry = committed.result();
        staged.waitForFinished();

        EXPECT_EQ(entry.hash, repo.head());
        EXPECT_EQ(repo.git({u"show"_s, u"--name-only"_s, u"--format="_s, u"HEAD"_s}), u"a.txt\n"_s);
        // The stage did run, but after the commit, so b.txt is left in the index.
        EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s}), u"b.txt\n"_s);
        // Commits the staged b.txt, so that the next round starts with an index equal to HEAD.
        repo.git({u"commit"_s, u"-q"_s, u"-m"_s, u"b"_s});
    }
}

TEST_F(RealGit, HistoryListsTheNewestCommitsFirst)
{
    repo.commitAll(u"one"_s);
    repo.commitAll(u"two"_s);
    const QString three = repo.commitAll(u"three"_s);

    // A limit of 2 on three commits leaves out "one". The parent of the first entry is still the
    // hash of the second.
    const QList<CommitEntry> entries = git.commitHistory(entryOf(repo), 2).result();

    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].hash, three);
    EXPECT_EQ(entries[0].subject, u"three"_s);
    EXPECT_EQ(entries[1].subject, u"two"_s);
    EXPECT_EQ(entries[0].parentHashes, QStringList{entries[1].hash});
}

// A branch waiting for its first commit has no history yet; a broken HEAD is still an error.
TEST_F(RealGit, HistoryOfABranchWithoutCommitsIsEmpty)
{
    // Points HEAD at a branch that has no ref yet. The staged file below shows that content in the
    // index makes no difference: there is still no commit to list.
    repo.git({u"symbolic-ref"_s, u"HEAD"_s, u"refs/heads/trunk"_s});
    repo.write(u"a.txt"_s, "staged\n");
    repo.git({u"add"_s, u"a.txt"_s});

    EXPECT_EQ(git.commitHistory(entryOf(repo), 10).result(), QList<CommitEntry>());

    repo.commitAll(u"first"_s);
    // Overwrites the branch with a well-formed hash that names no object. HEAD now resolves to a
    // commit that cannot be read, which must not pass for a branch without commits.
    repo.write(u".git/refs/heads/trunk"_s, "0123456789012345678901234567890123456789\n");
    EXPECT_THROW(git.commitHistory(entryOf(repo), 10).waitForFinished(), GitServiceError);
}

// A clone with a local branch, a tag, and a remote-tracking branch that a fetch moved ahead.
TEST(RealGitGraph, ClassifiesRefsAndKeepsParentsAfterChildren)
{
    TempRepo upstream;
    const QString root = upstream.commitAll(u"root"_s);
    const QString second = upstream.commitAll(u"second"_s);

    // Git clones only into an empty or new folder, so this one must not be initialised first.
    TempRepo work(TempRepo::Init::none);
    work.git({u"clone"_s, u"-q"_s, upstream.path(), u"."_s});
    // The new branch starts at the root and not at the second commit, so the history forks twice:
    // "second" and "feature work" sit on the root, and "local work" and "upstream work" sit on
    // "second".
    work.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"feature"_s, root});
    const QString feature = work.commitAll(u"feature work"_s);
    work.checkout(u"main"_s);
    const QString local = work.commitAll(u"local work"_s);
    work.git({u"tag"_s, u"release-2"_s});
    // Made after the clone, so the working copy learns of it only through the fetch. That moves
    // origin/main on while the local main stays on "local work".
    const QString remote = upstream.commitAll(u"upstream work"_s);
    work.git({u"fetch"_s, u"-q"_s, u"origin"_s});

    NativeGitService git(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    const QList<GraphCommit> commits = git.commitGraph(entryOf(work), 100).result();

    ASSERT_EQ(commits.size(), 5);
    QHash<QString, GraphCommit> byHash;
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < commits.size(); ++i) {
        byHash.insert(commits[i].hash, commits[i]);
        position.insert(commits[i].hash, i);
    }
    // A parent missing from the list gets position -1, and no index is below that, so the check
    // fails for a missing parent as well as for one listed too early.
    for (const GraphCommit &commit : commits)
        for (const QString &parent : commit.parentHashes)
            EXPECT_LT(position.value(commit.hash), position.value(parent, -1))
                << commit.subject.toStdString();

    // The flag is true for the checked-out branch only, and HEAD is not listed as a ref of its
    // own. A tag on the same commit follows with the flag false.
    EXPECT_EQ(byHash[local].refs, (QList<GraphRef>{{u"main"_s, GraphRefType::localBranch, true},
                                                   {u"release-2"_s, GraphRefType::tag, false}}));
    EXPECT_EQ(byHash[feature].refs,
              (QList<GraphRef>{{u"feature"_s, GraphRefType::localBranch, false}}));
    // The clone makes origin/HEAD a symbolic ref to origin/main, so it moves along with the fetch
    // and shows up on the same commit.
    EXPECT_EQ(byHash[remote].refs,
              (QList<GraphRef>{{u"origin/main"_s, GraphRefType::remoteBranch, false},
                               {u"origin/HEAD"_s, GraphRefType::remoteBranch, false}}));
    EXPECT_EQ(byHash[remote].parentHashes, QStringList{second});
    // Right after the clone both main and origin/main pointed here; each has moved on since, so no
    // name is left.
    EXPECT_TRUE(byHash[second].refs.isEmpty());
    EXPECT_TRUE(byHash[root].parentHashes.isEmpty());
    for (const GraphCommit &commit : commits)
        EXPECT_EQ(commit.isHead, commit.hash == local) << commit.subject.toStdString();
    EXPECT_EQ(byHash[local].authors.value(0).name, u"Tovik Test"_s);
    EXPECT_EQ(git.cachedRemoteNames(work.path()), std::optional(QSet<QString>{u"origin"_s}));
}

// A remote added behind the program's back, after the graph read the remote names, still has its
// branches shown as remote branches: the twin of a local branch, not a second local one.
TEST_F(RealGit, ARemoteAddedAfterTheFirstGraphShowsRemoteBranches)
{
    repo.write(u"a.txt"_s, "a\n");
    repo.commitAll(u"base"_s);
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"feature"_s});
    repo.write(u"a.txt"_s, "b\n");
    const QString tip = repo.commitAll(u"feature work"_s);
    // This load matters beyond its result: it makes the service read the remote names while there
    // are none. Without it the second load would simply read them fresh.
    ASSERT_EQ(git.commitGraph(entryOf(repo), 10).result().value(0).refs,
              (QList<GraphRef>{{u"feature"_s, GraphRefType::localBranch, true}}));

    TempRepo upstream(TempRepo::Init::bare);
    repo.git({u"remote"_s, u"add"_s, u"origin"_s, upstream.path()});
    // Pushing creates the remote-tracking branch at the same tip, so one commit carries both the
    // local and the remote name.
    repo.git({u"push"_s, u"-q"_s, u"-u"_s, u"origin"_s, u"feature"_s});

    const QList<GraphCommit> commits = git.commitGraph(entryOf(repo), 10).result();
    ASSERT_FALSE(commits.isEmpty());
    EXPECT_EQ(commits[0].hash, tip);
    EXPECT_EQ(commits[0].refs, (QList<GraphRef>{{u"feature"_s, GraphRefType::localBranch, true},
                                                {u"origin/feature"_s, GraphRefType::remoteBranch, false}}));
}

// Stashes have a list of their own: neither the stash commit nor the index and untracked commits
// under it are history, and refs/stash is no branch.
TEST_F(RealGit, TheGraphLeavesStashesOut)
{
    repo.write(u"a.txt"_s, "a\n");
    const QString base = repo.commitAll(u"base"_s);
    repo.write(u"a.txt"_s, "changed\n");
    repo.write(u"b.txt"_s, "staged\n");
    // The three kinds of change are all needed: the staged file, the unstaged edit and the
    // untracked file together make the stash record an index commit and an untracked commit below
    // its own.
    repo.git({u"add"_s, u"b.txt"_s});
    repo.write(u"new.txt"_s, "untracked\n");
    repo.git({u"stash"_s, u"push"_s, u"-q"_s, u"--include-untracked"_s});
    // Confirms the setup before the graph is asked: the base, the stash, its index commit and its
    // untracked commit make 4. The graph must then return only the first of them.
    ASSERT_EQ(repo.git({u"rev-list"_s, u"--count"_s, u"--all"_s}).trimmed(), u"4"_s);

    const QList<GraphCommit> commits = git.commitGraph(entryOf(repo), 100).result();

    ASSERT_EQ(commits.size(), 1);
    EXPECT_EQ(commits.first().hash, base);
    EXPECT_EQ(commits.first().refs, (QList<GraphRef>{{u"main"_s, GraphRefType::localBranch, true}}));
}

namespace {

struct HostileMessageRow
{
    const char *name;
    QString message;

    friend void PrintTo(const HostileMessageRow &row, std::ostream *os) { *os << row.name; }
};

// As long as a real hash and made of hex digits, so a parser that took it for the start of a
// record would have no reason to reject it.
const QString forgedHash = u"f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0"_s;

// RealGit already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class HostileMessage : public RealGit, public testing::WithParamInterface<HostileMessageRow>
{
protected:
    QStringList gitLines(const QStringList &args) const
    {
        return repo.git(args).split(u'\n', Qt::SkipEmptyParts);
    }
};

} // namespace

// A message may hold any character but NUL, so none of them may end a field or a record: the
// commit is read back, and history and graph list exactly what git lists.
TEST_P(HostileMessage, NeitherHidesNorForgesACommit)
{
    repo.write(u"a.txt"_s, "1\n");
    const QString base = repo.commitAll(u"base"_s);
    repo.write(u"a.txt"_s, "2\n");
    repo.git({u"add"_s, u"a.txt"_s});

    const CommitEntry made = git.commit(entryOf(repo), GetParam().message).result();

    const QString head = repo.head();
    EXPECT_EQ(made.hash, head);
    EXPECT_EQ(made.parentHashes, QStringList{base});
    // The expected texts come from git and not from the row, because git tidies a message before
    // storing it, for example by merging repeated blank lines. One character is cut, the line
    // break that log adds after the entry; trimming would also take whitespace that belongs to the
    // message.
    const QString subject = repo.git({u"log"_s, u"-1"_s, u"--format=%s"_s}).chopped(1);
    const QString body = repo.git({u"log"_s, u"-1"_s, u"--format=%b"_s}).chopped(1);
    EXPECT_EQ(made.subject, subject);
    EXPECT_EQ(made.body, body);

    const QList<CommitEntry> history = git.commitHistory(entryOf(repo), 10).result();
    QStringList historyHashes;
    for (const CommitEntry &entry : history)
        historyHashes.append(entry.hash);
    // Comparing whole lists catches both faults: a hidden commit leaves a hash out, and a forged
    // one adds a hash that git does not know.
    EXPECT_EQ(historyHashes, gitLines({u"rev-list"_s, u"HEAD"_s}));
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(history.first().subject, subject);
    EXPECT_EQ(history.first().body, body);
    EXPECT_EQ(history.first().refs, QStringList{u"HEAD -> main"_s});

    const QList<GraphCommit> graph = git.commitGraph(entryOf(repo), 10).result();
    QStringList graphHashes;
    for (const GraphCommit &commit : graph)
        graphHashes.append(commit.hash);
    EXPECT_EQ(graphHashes, gitLines({u"rev-list"_s, u"--all"_s, u"--topo-order"_s}));
    ASSERT_EQ(graph.size(), 2);
    EXPECT_EQ(graph[0].subject, subject);
    EXPECT_EQ(graph[0].body, body);
    EXPECT_TRUE(graph[0].isHead);
    EXPECT_EQ(graph[0].refs, (QList<GraphRef>{{u"main"_s, GraphRefType::localBranch, true}}));
    EXPECT_FALSE(graph[1].isHead);
    EXPECT_TRUE(graph[1].refs.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HostileMessage,
    testing::Values(
        HostileMessageRow{"startOfHeading", u"one "_s + QChar(0x01) + u" two\n\nbody "_s + QChar(0x01) + u" line"_s},
        // A whole record of the graph, with refs of its own, in the subject.
        HostileMessageRow{"forgedGraphRecord",
                          QChar(0x1E) + forgedHash + QChar(0x1F) + forgedHash.left(7) + QChar(0x1F)
                              + QChar(0x1F) + u"Eve"_s + QChar(0x1F) + u"eve@x"_s + QChar(0x1F)
                              + u"2024-01-01T00:00:00Z"_s + QChar(0x1F) + u"forged"_s + QChar(0x1F)
                              + QChar(0x1F) + u"HEAD -> main, tag: v9.9.9"_s + QChar(0x1E)},
        HostileMessageRow{"separatorsInTheBody",
                          u"subject\n\n"_s + QChar(0x1F) + u" a "_s + QChar(0x1E) + u"\n"_s + QChar(0x01)},
        HostileMessageRow{"marksAndLineBreaks", u".\n\n.\n\n\n."_s}),
    [](const testing::TestParamInfo<HostileMessageRow> &info) { return std::string(info.param.name); });

namespace {

// Writes a commit object with the given parents and committer time, on the tree of `tree`.
QString commitAt(const TempRepo &repo, const QString &tree, const QStringList &parents, qint64 seconds,
                 const QString &message)
{
    // Builds the commit object's text by hand, in the order git requires: the tree, then the
    // parents, the author, the committer, a blank line and the message. The "^{tree}" suffix turns
    // a commit into the tree it records, so the new commit changes no files.
    QByteArray text = "tree " + repo.git({u"rev-parse"_s, tree + u"^{tree}"_s}).trimmed().toUtf8() + '\n';
    for (const QString &parent : parents)
        text += "parent " + parent.toUtf8() + '\n';
    // The same stamp serves author and committer. Git orders its log by the committer date, so
    // that is the one the dates test depends on.
    const QByteArray stamp = QByteArray::number(seconds) + " +0000";
    text += "author A <a@x> " + stamp + "\ncommitter A <a@x> " + stamp + "\n\n" + message.toUtf8() + '\n';
    // The object is stored from a file in the work tree, which is removed again so that it does
    // not linger as an untracked file. No ref points at the commit yet: the caller has to add one.
    repo.write(u".commit-object"_s, text);
    const QString hash =
        repo.git({u"hash-object"_s, u"-t"_s, u"commit"_s, u"-w"_s, repo.filePath(u".commit-object"_s)}).trimmed();
    repo.remove(u".commit-object"_s);
    return hash;
}

} // namespace

// A commit whose clock ran behind its parent's is still drawn above that parent.
TEST_F(RealGit, GraphListsChildrenBeforeParentsWhateverTheirDates)
{
    const QString root = repo.commitAll(u"root"_s);
    const QString parent = commitAt(repo, root, {root}, 1'700'000'500, u"parent"_s);
    // The child is dated 400 seconds before its parent, and the other child 400 seconds after it.
    const QString skewed = commitAt(repo, root, {parent}, 1'700'000'100, u"skewed child"_s);
    const QString newest = commitAt(repo, root, {parent}, 1'700'000'900, u"newest child"_s);
    // Sets the refs directly, which leaves the index and the work tree alone. Both children need a
    // ref, or --all would not reach them.
    repo.git({u"update-ref"_s, u"refs/heads/main"_s, newest});
    repo.git({u"update-ref"_s, u"refs/heads/skewed"_s, skewed});
    // git's date order lists the parent before its skewed child.
    const QStringList dateOrder = repo.git({u"log"_s, u"--all"_s, u"--format=%H"_s}).split(u'\n', Qt::SkipEmptyParts);
    // Checks that the trap works. Git takes the newest waiting commit first: after "newest child"
    // (900) comes its parent (500), ahead of the skewed child (100). If git already listed that
    // child first, the test could pass without any reordering.
    ASSERT_LT(dateOrder.indexOf(parent), dateOrder.indexOf(skewed));

    const QList<GraphCommit> graph = git.commitGraph(entryOf(repo), 10).result();

    QStringList hashes;
    for (const GraphCommit &commit : graph)
        hashes.append(commit.hash);
    // Compared with git's order above, the skewed child has moved ahead of its parent, so the
    // service cannot hand on the log's order unchanged.
    EXPECT_EQ(hashes, (QStringList{newest, skewed, parent, root}));
}
