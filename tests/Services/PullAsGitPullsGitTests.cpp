/*
 * Compares the service's two-step pull with the git command on equal repositories. Each row
 * prepares a remote and a clone, copies the clone, pulls in both and then compares commits,
 * messages, reflogs and status, or the words of the refusal. The copy has to be made after the
 * preparation and before either pull, so that both start from the same state. Both clones share
 * one upstream, which neither pull changes. A last test puts a further fetch between the service's
 * two steps.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/IsolatedGlobalGitConfig.h"
#include "support/TempRepo.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>

#include <functional>

using namespace Qt::StringLiterals;

// A pull in two halves against "git pull" itself: the same repository is copied whole (reflogs
// too) into a twin, the twin runs "git pull", and the program's fetch and local half run in the
// original. With fixed dates the commits they make are the same objects.

namespace {

struct TwinCase
{
    const char *label;
    PullStrategy strategy;
    // Readies the remote (through "theirs") and the clone that pulls (before it is copied).
    std::function<void(const TempRepo &mine, const TempRepo &theirs, const QString &globalConfig)> prepare;
};

void PrintTo(const TwinCase &row, std::ostream *os)
{
    *os << row.label;
}

// Commits one file in theirs and pushes it, which is what makes it visible to mine. The push is
// not forced, so theirs must already contain the remote's tip of that branch. Gives back the new
// commit.
QString commitTheirs(const TempRepo &theirs, const QString &file, const QByteArray &content,
                     const QString &branch = u"main"_s)
{
    theirs.write(file, content);
    const QString head = theirs.commitAll(u"theirs "_s + file);
    theirs.git({u"push"_s, u"-q"_s, u"origin"_s, branch});
    return head;
}

// Adds a local commit that is not pushed. No row changes m.txt on the remote, so the histories
// diverge without a conflict.
void commitMine(const TempRepo &mine)
{
    mine.write(u"m.txt"_s, "m\n");
    mine.commitAll(u"mine"_s);
}

// git's words without what its fetch printed on the way ("From <url>" and the refs it updated).
QString withoutFetchLines(const QByteArray &standardError)
{
    QString kept;
    for (const QString &line : QString::fromUtf8(standardError).split(u'\n')) {
        // Only a leading space marks a ref line. The file names that git lists under an error
        // start with a tab and are kept.
        if (line.startsWith(u"From "_s) || line.startsWith(u' '))
            continue;
        kept += line + u'\n';
    }
    // Every kept piece got a line feed, also the empty piece after the final one: "fatal: x\n" has
    // become "fatal: x\n\n", and one is taken off again. An empty text stays empty.
    kept.chop(1);
    return kept;
}

// What the branch and HEAD have become, as git shows them.
struct Outcome
{
    QString head;
    QString message;
    QString reflog;
    // Kept apart from HEAD's reflog because a rebase writes several entries for HEAD but moves the
    // branch once.
    QString branchReflog;
};

Outcome outcomeOf(const TempRepo &repo)
{
    // The branch is asked for because some rows pull on topic instead of main. With a detached
    // HEAD git would print no name, so the repository must be on a branch.
    return {repo.head(), repo.git({u"log"_s, u"-1"_s, u"--format=%B"_s}),
            repo.git({u"reflog"_s, u"--format=%gs"_s, u"HEAD"_s}),
            repo.git({u"reflog"_s, u"--format=%gs"_s, u"refs/heads/"_s + repo.git({u"branch"_s, u"--show-current"_s}).trimmed()})};
}

QStringList pullArguments(PullStrategy strategy)
{
    QStringList args{u"pull"_s};
    // A strategy without a flag adds nothing, which leaves the choice to git's configuration.
    if (const std::optional<QString> flag = pullFlag(strategy))
        args.append(*flag);
    // Names the remote but no branch, so git has to find the branch to merge from the
    // configuration.
    return args << u"origin"_s;
}

class PullTwins : public testing::Test
{
protected:
    void SetUp() override
    {
        // The seed only serves to give the remote its first commit. That push comes before the
        // clones, so both start with main at the same base commit.
        TempRepo seed;
        seed.write(u"base.txt"_s, "base\n");
        seed.commitAll(u"base"_s);
        seed.git({u"push"_s, u"-q"_s, upstream.path(), u"main"_s});
        mine.git({u"clone"_s, u"-q"_s, upstream.path(), u"."_s});
        theirs.git({u"clone"_s, u"-q"_s, upstream.path(), u"."_s});
    }

    // The twin: every file of mine, its git folder whole.
    void copyMineToTwin() const
    {
        QProcess cp;
        // "/." copies the contents, hidden files included, instead of making a subfolder. The
        // remote's address comes along in the copied configuration, so the twin pulls from the
        // same upstream.
        cp.start(u"cp"_s, {u"-a"_s, mine.path() + u"/."_s, twin.path()});
        ASSERT_TRUE(cp.waitForFinished());
        ASSERT_EQ(cp.exitCode(), 0);
    }

    // The program's pull of mine: its fetch, then its local half.
    std::optional<GitServiceError> programPull(PullStrategy strategy)
    {
        try {
            // result() rethrows what the fetch failed with, and waitForFinished() does the same
            // for the local half, so a refusal from either ends in the one catch below. Any other
            // kind of exception leaves this function and fails the test.
            const FetchedPull fetched = git.fetchForPull(mine.entry(), u"origin"_s, strategy).result();
            git.pullFetched(mine.entry(), fetched).waitForFinished();
        } catch (const GitServiceError &error) {
            return error;
        }
        return std::nullopt;
    }

    // Members are built in this order and destroyed in reverse, so the configuration is there
    // before the service and the repositories and outlives them.
    IsolatedGlobalGitConfig global;
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    TempRepo upstream{TempRepo::Init::bare};
    // Left without a repository because "git clone" into "." needs an empty folder; the twin is
    // filled by the copy.
    TempRepo mine{TempRepo::Init::none};
    TempRepo theirs{TempRepo::Init::none};
    TempRepo twin{TempRepo::Init::none};
};

class PullAsGitPulls : public PullTwins, public testing::WithParamInterface<TwinCase>
{
};

} // namespace

TEST_P(PullAsGitPulls, MakesWhatGitsPullMakesOrRefusesInItsWords)
{
    const TwinCase &row = GetParam();
    row.prepare(mine, theirs, global.path());
    copyMineToTwin();

    const TempRepo::Result twinPull = twin.gitResult(pullArguments(row.strategy));
    const std::optional<GitServiceError> refusal = programPull(row.strategy);

    if (twinPull.exitCode != 0) {
        ASSERT_TRUE(refusal) << "git's pull refused: " << twinPull.err.toStdString();
        // The service works in two steps, but its error must still name the command "pull".
        EXPECT_EQ(refusal->command(), u"pull"_s);
        EXPECT_EQ(refusal->standardError().trimmed(), withoutFetchLines(twinPull.err).trimmed());
    } else {
        // The streamed text is evaluated only when the expectation fails, so refusal is
        // dereferenced only when it holds an error.
        EXPECT_FALSE(refusal) << refusal->errorDescription().toStdString();
    }
    // Compared after a refusal too: a refused pull has to leave the branch and its reflogs as git
    // leaves them.
    const Outcome expected = outcomeOf(twin);
    const Outcome actual = outcomeOf(mine);
    // A commit's id covers its tree, parents, author, dates and message, so equal ids mean equal
    // commits.
    EXPECT_EQ(actual.head, expected.head);
    EXPECT_EQ(actual.message, expected.message);
    EXPECT_EQ(actual.reflog, expected.reflog);
    EXPECT_EQ(actual.branchReflog, expected.branchReflog);
    EXPECT_EQ(mine.git({u"status"_s, u"--porcelain"_s}), twin.git({u"status"_s, u"--porcelain"_s}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PullAsGitPulls,
    testing::Values(
        TwinCase{"a merge", PullStrategy::merge,
                 [](const TempRepo &mine, const TempRepo &theirs, const QString &) {
                     commitMine(mine);
                     commitTheirs(theirs, u"t.txt"_s, "t\n");
                 }},
        TwinCase{"a merge with merge.log and another author", PullStrategy::merge,
                 [](const TempRepo &mine, const TempRepo &theirs, const QString &) {
                     commitMine(mine);
                     // Makes git list the subjects of the merged commits in the merge message, so
                     // the message depends on what theirs wrote.
                     mine.git({u"config"_s, u"merge.log"_s, u"true"_s});
                     theirs.write(u"t.txt"_s, "t\n");
                     theirs.git({u"add"_s, u"-A"_s});
                     // With -m and no editor git keeps a line that starts with "#", so "# theirs"
                     // really is the subject. The steps are written out because commitTheirs takes
                     // no author.
                     theirs.git({u"commit"_s, u"-q"_s, u"--author=Other <other@tovik.invalid>"_s, u"-m"_s, u"# theirs"_s});
                     theirs.git({u"push"_s, u"-q"_s, u"origin"_s, u"main"_s});
                 }},
        TwinCase{"a fast-forward", PullStrategy::merge,
                 [](const TempRepo &, const TempRepo &theirs, const QString &) {
                     // Mine has no commit of its own, so the branch only moves forward and no
                     // merge commit is made.
                     commitTheirs(theirs, u"t.txt"_s, "t\n");
                 }},
        TwinCase{"a rebase", PullStrategy::rebase,
                 [](const TempRepo &mine, const TempRepo &theirs, const QString &) {
                     commitMine(mine);
                     commitTheirs(theirs, u"t.txt"_s, "t\n");
                 }},
        // The branch took the remote's commit by its address, so the remote-tracking ref's
        // reflog knows only an older fork point.
        TwinCase{"a rebase whose fork point is older than the history both share", PullStrategy::rebase,
                 [](const TempRepo &mine, const TempRepo &theirs, const QString &) {
                     commitTheirs(theirs, u"t.txt"_s, "t\n");
                     // Fetching by address writes FETCH_HEAD but leaves origin/main at the base
                     // commit. The merge then takes in the t.txt commit, so mine ends as base,
                     // t.txt, m.txt against base, t.txt, later.txt on the remote.
                     mine.git({u"fetch"_s, u"-q"_s, mine.git({u"remote"_s, u"get-url"_s, u"origin"_s}).trimmed(), u"main"_s});
                     mine.git({u"merge"_s, u"-q"_s, u"FETCH_HEAD"_s});
                     commitMine(mine);
                     commitTheirs(theirs, u"later.txt"_s, "later\n");
                 }},
        TwinCase{"the upstream deleted on the remote, its old remote-tracking ref kept", PullStrategy::merge,
                 [](const TempRepo &mine, const TempRepo &theirs, const QString &) {
                     theirs.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"topic"_s});
                     commitTheirs(theirs, u"t.txt"_s, "t\n", u"topic"_s);
                     mine.git({u"fetch"_s, u"-q"_s, u"origin"_s});
                     mine.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"topic"_s, u"--track"_s, u"origin/topic"_s});
                     // origin/topic here still names the commit that local topic has. Taking that
                     // ref for the remote's branch would look like a pull with nothing to do.
                     theirs.git({u"push"_s, u"-q"_s, u"origin"_s, u"--delete"_s, u"topic"_s});
                 }},
        TwinCase{"a remote without a fetch refspec", PullStrategy::merge,
                 [](const TempRepo &mine, const TempRepo &theirs, const QString &) {
                     // Without a refspec the fetch does not move origin/main, so the new commit
                     // cannot be found through that ref.
                     mine.git({u"config"_s, u"--unset-all"_s, u"remote.origin.fetch"_s});
                     commitTheirs(theirs, u"t.txt"_s, "t\n");
                 }},
        TwinCase{"a branch outside a single-branch refspec", PullStrategy::merge,
                 [](const TempRepo &mine, const TempRepo &theirs, const QString &) {
                     theirs.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"topic"_s});
                     commitTheirs(theirs, u"t.txt"_s, "t\n", u"topic"_s);
                     mine.git({u"config"_s, u"remote.origin.fetch"_s, u"+refs/heads/main:refs/remotes/origin/main"_s});
                     mine.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"topic"_s});
                     // The upstream is written by hand: --track would need a remote-tracking ref,
                     // and the refspec above provides none for topic.
                     mine.git({u"config"_s, u"branch.topic.remote"_s, u"origin"_s});
                     mine.git({u"config"_s, u"branch.topic.merge"_s, u"refs/heads/topic"_s});
                     commitMine(mine);
                 }},
        TwinCase{"pull.rebase true for the user, false in the repository, a rewritten upstream",
                 PullStrategy::useConfig,
                 [](const TempRepo &mine, const TempRepo &theirs, const QString &globalConfig) {
                     // The repository's own value, set next, overrides the user's, so this pull
                     // has to merge.
                     TempRepo::runGit({u"config"_s, u"--file"_s, globalConfig, u"pull.rebase"_s, u"true"_s}, mine.path());
                     mine.git({u"config"_s, u"pull.rebase"_s, u"false"_s});
                     commitTheirs(theirs, u"replaced.txt"_s, "replaced\n");
                     // Brings replaced.txt here before theirs drops it. Afterwards mine has base,
                     // replaced, mine and the remote has base, rewritten. A merge keeps
                     // replaced.txt, while a rebase could leave it out as a commit the upstream
                     // gave up, so a wrong choice shows in the result.
                     mine.git({u"pull"_s, u"-q"_s, u"--no-rebase"_s, u"origin"_s});
                     theirs.git({u"reset"_s, u"-q"_s, u"--hard"_s, u"HEAD~1"_s});
                     theirs.write(u"t.txt"_s, "t\n");
                     theirs.commitAll(u"rewritten"_s);
                     theirs.git({u"push"_s, u"-q"_s, u"--force"_s, u"origin"_s, u"main"_s});
                     commitMine(mine);
                 }},
        TwinCase{"fast-forward only on diverged branches", PullStrategy::fastForwardOnly,
                 [](const TempRepo &mine, const TempRepo &theirs, const QString &) {
                     // With a commit on each side no fast-forward exists, so git refuses.
                     commitMine(mine);
                     commitTheirs(theirs, u"t.txt"_s, "t\n");
                 }},
        TwinCase{"diverged branches and no setting that joins them", PullStrategy::useConfig,
                 [](const TempRepo &mine, const TempRepo &theirs, const QString &) {
                     // Neither this row nor the fixture sets pull.rebase or pull.ff.
                     commitMine(mine);
                     commitTheirs(theirs, u"t.txt"_s, "t\n");
                 }},
        TwinCase{"a change in the tree that the merge would overwrite", PullStrategy::merge,
                 [](const TempRepo &mine, const TempRepo &theirs, const QString &) {
                     commitTheirs(theirs, u"base.txt"_s, "theirs\n");
                     // The uncommitted edit is to the very file that the incoming commit changes.
                     // The status compared at the end shows whether base.txt is still modified.
                     mine.write(u"base.txt"_s, "mine, not committed\n");
                 }},
        TwinCase{"a change in the tree before a rebase", PullStrategy::rebase,
                 [](const TempRepo &mine, const TempRepo &theirs, const QString &) {
                     commitMine(mine);
                     commitTheirs(theirs, u"t.txt"_s, "t\n");
                     // The incoming commit does not touch base.txt, but a rebase wants a clean
                     // tree whichever files it would change.
                     mine.write(u"base.txt"_s, "mine, not committed\n");
                 }}),
    [](const testing::TestParamInfo<TwinCase> &info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, and must differ: "a
        // fast-forward" becomes "afastforward". Two labels that differ only in spaces or
        // punctuation would clash. The cast is needed because isalnum is undefined for negative
        // char values.
        for (const char c : std::string(info.param.label))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

// A fetch between the two halves (the background fetch, a Fetch pressed) rewrites FETCH_HEAD and
// the remote-tracking ref; the local half still merges what its own fetch brought.
TEST_F(PullTwins, AFetchBetweenTheHalvesChangesNothingOfWhatIsMerged)
{
    commitMine(mine);
    commitTheirs(theirs, u"t.txt"_s, "t\n");
    copyMineToTwin();
    // The twin pulls before later.txt exists on the remote, so its merge is the expected result.
    ASSERT_EQ(twin.gitResult(pullArguments(PullStrategy::merge)).exitCode, 0);

    const FetchedPull fetched = git.fetchForPull(mine.entry(), u"origin"_s, PullStrategy::merge).result();
    const QString later = commitTheirs(theirs, u"later.txt"_s, "later\n");
    mine.git({u"fetch"_s, u"-q"_s, u"origin"_s});
    git.pullFetched(mine.entry(), fetched).waitForFinished();

    EXPECT_EQ(mine.head(), twin.head());
    EXPECT_EQ(mine.git({u"log"_s, u"-1"_s, u"--format=%B"_s}), twin.git({u"log"_s, u"-1"_s, u"--format=%B"_s}));
    // --is-ancestor exits with 0 only when the commit is in HEAD's history. The fetch above has
    // brought the commit here, so another code does not just mean that it is unknown.
    EXPECT_NE(mine.gitResult({u"merge-base"_s, u"--is-ancestor"_s, later, u"HEAD"_s}).exitCode, 0);
}
