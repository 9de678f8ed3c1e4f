/*
 * Checks the exact git command lines and log lines that NativeGitService produces for diffs, line
 * counts and commit file lists, with no git process behind them. A table row pairs an operation
 * with the runs it should cause; the operation goes through a FakeGitExecutor, which records
 * argument lists and hands back canned output, while a RecordingLogSink collects the log. The
 * tests after the table cover the default context, a parent lookup that fails, and the path from
 * canned output to parsed results.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "support/FakeGitExecutor.h"
#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The rows spell this path out again in their expected entry lines, so a change here has to be
// made there as well.
const QString repoPath = u"/tovik-none/r"_s;
// The commit and its two parents use different digits, so a mix-up between them shows at once in a
// compared argument list.
const QString hash = u"1111111111111111111111111111111111111111"_s;
const QString parent1 = u"2222222222222222222222222222222222222222"_s;
const QString parent2 = u"3333333333333333333333333333333333333333"_s;
const QStringList machineFormat{u"--no-color"_s, u"--no-ext-diff"_s, u"--src-prefix=a/"_s,
                                u"--dst-prefix=b/"_s};
// The lookup that comes before a diff against a numbered parent: %P prints the parent hashes
// separated by spaces, and -1 stops after the one commit. After --end-of-options git takes the
// next argument as a revision even if it begins with a dash. The same list is the key for the
// fake's canned answer.
const QStringList parentsArgs{u"log"_s, u"--format=%P"_s, u"-1"_s, u"--end-of-options"_s, hash};

RepoEntry repoEntry()
{
    RepoEntry repo;
    repo.path = repoPath;
    return repo;
}

// Lets log lines show paths and hashes for as long as the object lives; without it the entry line
// reads "diff: <private> in <private>". The destructor sets the switch to false instead of
// restoring an earlier value, so two of these must not be nested.
struct ShowPrivateData
{
    ShowPrivateData() { Log::setShowsPrivateData(true); }
    ~ShowPrivateData() { Log::setShowsPrivateData(false); }
};

struct RunsRow
{
    const char *name;
    // Has to wait for its own future, because the test compares calls and log lines as soon as
    // this returns.
    std::function<void(NativeGitService &, const RepoEntry &)> operation;
    // What "log --format=%P" prints for the hash, when the operation asks.
    QString parents;
    // The argument lists of the whole operation in the order they are sent; a parent lookup stands
    // before the diff that uses its answer.
    QList<QStringList> runs;
    QString entryLine;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be shown as a
// dump of its bytes.
void PrintTo(const RunsRow &row, std::ostream *os)
{
    *os << row.name;
}

// Builds the operation for a row. The lambda copies both arguments, since it runs long after this
// call has returned. With no contextLines the expected run holds no -U argument, while 0 is a real
// value and gives -U0.
auto diff(const DiffContext &context, std::optional<int> contextLines = std::nullopt)
{
    return [=](NativeGitService &git, const RepoEntry &repo) {
        git.diff(repo, context, contextLines).waitForFinished();
    };
}

class DiffOperationRuns : public testing::TestWithParam<RunsRow> {};

TEST_P(DiffOperationRuns, RunTheseCommandsInOneBlock)
{
    // Both this switch and the sink have to be in place before the operation starts, or the entry
    // line would be hidden or missed.
    ShowPrivateData show;
    RecordingLogSink sink;
    auto fake = std::make_shared<FakeGitExecutor>();
    // Registered for each row, also for those that never ask for parents; if such a row did ask,
    // the extra run would fail the comparison below.
    fake->answer(parentsArgs, GetParam().parents);
    NativeGitService git(fake, Preferences::shared());

    GetParam().operation(git, repoEntry());

    // Compares number, order and content of the runs, so an additional lookup fails just as a
    // wrong argument does.
    EXPECT_EQ(fake->argumentLists(), GetParam().runs);
    for (const auto &call : fake->calls())
        EXPECT_EQ(call.repoPath, repoPath);
    EXPECT_EQ(sink.lines(u"diff"_s, Log::Level::debug), QStringList{GetParam().entryLine});
    // One start and one end line: every run of the operation happened in the same block.
    EXPECT_EQ(sink.lines(u"git"_s),
              (QStringList{u"op=git.execute.start nonce=0"_s, u"op=git.execute.end nonce=0 status=ok"_s}));
}

// The parent index counts from zero: with parent1 and parent2 printed, index 1 diffs parent2
// against the hash. An index without a parent, such as -1, 1 with a single parent, or 0 on a root
// commit, falls back to the hash followed by "^" and leaves the outcome to git. The row with extra
// spaces around the hashes shows that empty pieces are dropped; otherwise index 0 would pick an
// empty string.
INSTANTIATE_TEST_SUITE_P(Rows, DiffOperationRuns, testing::Values(
    RunsRow{"Unstaged", diff(DiffContext::unstaged()), {},
        {QStringList{u"diff"_s} + machineFormat},
        u"diff: unstaged in /tovik-none/r"_s},
    RunsRow{"UnstagedWithContext", diff(DiffContext::unstaged(), 5), {},
        {QStringList{u"diff"_s} + machineFormat + QStringList{u"-U5"_s}},
        u"diff: unstaged in /tovik-none/r"_s},
    RunsRow{"StagedWithoutContext", diff(DiffContext::staged(), 0), {},
        {QStringList{u"diff"_s, u"--cached"_s} + machineFormat + QStringList{u"-U0"_s}},
        u"diff: staged in /tovik-none/r"_s},
    // Each path after "--", even one that looks like an option.
    RunsRow{"StagedOfOneRenamedFile", diff(DiffContext::staged({u"new name"_s, u"-old"_s}), 99999), {},
        {QStringList{u"diff"_s, u"--cached"_s} + machineFormat
         + QStringList{u"-U99999"_s, u"--"_s, u"new name"_s, u"-old"_s}},
        u"diff: staged(paths: [\"new name\", \"-old\"]) in /tovik-none/r"_s},
    RunsRow{"UnstagedOfOneFile", diff(DiffContext::unstaged({u"--cached"_s})), {},
        {QStringList{u"diff"_s} + machineFormat + QStringList{u"--"_s, u"--cached"_s}},
        u"diff: unstaged(paths: [\"--cached\"]) in /tovik-none/r"_s},
    // Only git's count: no patch of the whole index.
    RunsRow{"StagedLineStat",
        [](NativeGitService &git, const RepoEntry &repo) { git.stagedLineStat(repo).waitForFinished(); },
        {},
        {{u"diff"_s, u"--cached"_s, u"--shortstat"_s, u"--no-color"_s, u"--no-ext-diff"_s}},
        u"stagedLineStat: /tovik-none/r"_s},
    RunsRow{"CommitAsGitShowsIt", diff(DiffContext::commit(hash)), {},
        {QStringList{u"show"_s, u"--format="_s} + machineFormat
         + QStringList{u"--end-of-options"_s, hash}},
        u"diff: commit(hash: \"%1\", parentIndex: nil) in /tovik-none/r"_s.arg(hash)},
    RunsRow{"CommitAgainstItsSecondParent", diff(DiffContext::commit(hash, 1), 3),
        parent1 + u' ' + parent2 + u'\n',
        {parentsArgs,
         QStringList{u"diff"_s} + machineFormat
             + QStringList{u"-U3"_s, u"--end-of-options"_s, parent2, hash}},
        u"diff: commit(hash: \"%1\", parentIndex: 1) in /tovik-none/r"_s.arg(hash)},
    RunsRow{"CommitAgainstItsFirstParent", diff(DiffContext::commit(hash, 0)),
        u"  "_s + parent1 + u"   "_s + parent2 + u" \n"_s,
        {parentsArgs,
         QStringList{u"diff"_s} + machineFormat
             + QStringList{u"--end-of-options"_s, parent1, hash}},
        u"diff: commit(hash: \"%1\", parentIndex: 0) in /tovik-none/r"_s.arg(hash)},
    RunsRow{"ParentIndexPastTheParents", diff(DiffContext::commit(hash, 1)), parent1 + u'\n',
        {parentsArgs,
         QStringList{u"diff"_s} + machineFormat
             + QStringList{u"--end-of-options"_s, hash + u'^', hash}},
        u"diff: commit(hash: \"%1\", parentIndex: 1) in /tovik-none/r"_s.arg(hash)},
    RunsRow{"RootCommitHasNoParents", diff(DiffContext::commit(hash, 0)), u"\n"_s,
        {parentsArgs,
         QStringList{u"diff"_s} + machineFormat
             + QStringList{u"--end-of-options"_s, hash + u'^', hash}},
        u"diff: commit(hash: \"%1\", parentIndex: 0) in /tovik-none/r"_s.arg(hash)},
    RunsRow{"NegativeParentIndex", diff(DiffContext::commit(hash, -1)),
        parent1 + u' ' + parent2 + u'\n',
        {parentsArgs,
         QStringList{u"diff"_s} + machineFormat
             + QStringList{u"--end-of-options"_s, hash + u'^', hash}},
        u"diff: commit(hash: \"%1\", parentIndex: -1) in /tovik-none/r"_s.arg(hash)},
    RunsRow{"Stash", diff(DiffContext::stash(u"stash@{0}"_s), 3), {},
        {QStringList{u"stash"_s, u"show"_s, u"-p"_s} + machineFormat
         + QStringList{u"-U3"_s, u"--end-of-options"_s, u"stash@{0}"_s}},
        u"diff: stash(hash: \"stash@{0}\") in /tovik-none/r"_s},
    RunsRow{"CommitRange", diff(DiffContext::commitRange(u"main"_s, u"HEAD"_s)), {},
        {QStringList{u"diff"_s} + machineFormat
         + QStringList{u"--end-of-options"_s, u"main"_s, u"HEAD"_s}},
        u"diff: commitRange(from: \"main\", to: \"HEAD\") in /tovik-none/r"_s},
    RunsRow{"CommitDiff",
        [](NativeGitService &git, const RepoEntry &repo) {
            // The revision goes to git as written, without being resolved first. In the expected
            // run -m with --first-parent gives a merge a plain diff against its first parent, and
            // --root keeps a root commit's files whatever log.showRoot says.
            git.commitDiff(repo, u"HEAD~1"_s, 10000).waitForFinished();
        },
        {},
        {QStringList{u"show"_s, u"--format="_s, u"-m"_s, u"--first-parent"_s, u"--root"_s} + machineFormat
         + QStringList{u"-U10000"_s, u"--end-of-options"_s, u"HEAD~1"_s}},
        u"commitDiff: HEAD~1 in /tovik-none/r"_s},
    RunsRow{"CommitDiffWithoutContext",
        [](NativeGitService &git, const RepoEntry &repo) {
            git.commitDiff(repo, hash, std::nullopt).waitForFinished();
        },
        {},
        {QStringList{u"show"_s, u"--format="_s, u"-m"_s, u"--first-parent"_s, u"--root"_s} + machineFormat
         + QStringList{u"--end-of-options"_s, hash}},
        u"commitDiff: %1 in /tovik-none/r"_s.arg(hash)},
    RunsRow{"CommitFileChanges",
        [](NativeGitService &git, const RepoEntry &repo) {
            // This list holds no patch, so the prefixes are not needed. --no-diff-merges leaves a
            // merge with an empty list, and --no-show-signature keeps signature text out of the
            // lines to be parsed.
            git.commitFileChanges(repo, hash).waitForFinished();
        },
        {},
        {{u"show"_s, u"--format="_s, u"--name-status"_s, u"--no-color"_s, u"--no-diff-merges"_s, u"--root"_s,
          u"--no-show-signature"_s, u"--end-of-options"_s, hash}},
        u"commitFileChanges: %1 in /tovik-none/r"_s.arg(hash)}),
    [](const testing::TestParamInfo<RunsRow> &info) { return std::string(info.param.name); });

TEST(DiffOperations, TheShortFormAsksForGitsDefaultContext)
{
    auto fake = std::make_shared<FakeGitExecutor>();
    NativeGitService git(fake, Preferences::shared());
    // Leaves out the third argument on purpose: the default value of the parameter is what is
    // tested here.
    git.diff(repoEntry(), DiffContext::staged()).waitForFinished();
    EXPECT_EQ(fake->argumentLists(),
              (QList<QStringList>{QStringList{u"diff"_s, u"--cached"_s} + machineFormat}));
}

TEST(DiffOperations, AFailedParentLookupEndsTheOperationWithItsError)
{
    RecordingLogSink sink;
    auto fake = std::make_shared<FakeGitExecutor>();
    // Only the lookup is set to fail, so a diff sent after it would still be recorded and caught
    // by the check of the argument lists.
    fake->fail(parentsArgs, GitServiceError::commandFailed(u"log"_s, u"fatal: bad revision\n"_s));
    NativeGitService git(fake, Preferences::shared());

    try {
        // waitForFinished rethrows the exception stored in the future, which is how the error
        // reaches the catch below.
        git.diff(repoEntry(), DiffContext::commit(hash, 1)).waitForFinished();
        FAIL() << "the diff went on without its parent";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        // The error arrives unchanged: it names "log", the run that failed, and not the "diff" the
        // caller asked for.
        EXPECT_EQ(error.command(), u"log"_s);
        EXPECT_EQ(error.standardError(), u"fatal: bad revision\n"_s);
    }
    EXPECT_EQ(fake->argumentLists(), QList<QStringList>{parentsArgs});
    // Nothing of the service's own is logged on failure.
    EXPECT_EQ(sink.lines(u"diff"_s), QStringList{u"diff: <private> in <private>"_s});
}

TEST(DiffOperations, OutputIsParsedInsideTheBlock)
{
    auto fake = std::make_shared<FakeGitExecutor>();
    // A patch without "---" and "+++" lines, so the path has to come from the "diff --git" line
    // with its b/ prefix removed. "@@ -1 +1 @@" leaves out the counts, which then mean one line on
    // each side.
    fake->setDefaultOutput(u"diff --git a/x b/x\n@@ -1 +1 @@\n-a\n+b\n"_s);
    NativeGitService git(fake, Preferences::shared());

    const DiffResult result = git.diff(repoEntry(), DiffContext::unstaged(), 1).result();
    ASSERT_EQ(result.files.size(), 1);
    EXPECT_EQ(result.files[0].newPath, u"x"_s);
    EXPECT_EQ(result.files[0].additions, 1);

    // The second line is a rename with its score: the first path becomes originalPath, so the
    // entry at index 1 gives "x" there.
    fake->setDefaultOutput(u"A\tx\nR100\tx\ty\n"_s);
    const QList<FileChange> changes = git.commitFileChanges(repoEntry(), hash).result();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1].originalPath, u"x"_s);
}

} // namespace
