/*
 * Runs the make-big-repo script into temporary folders and inspects the result with real git.
 * generate() runs the script and fails the test if it does not end cleanly; git(), count() and
 * lines() turn git's answers into numbers, which the tests hold against the options they passed.
 * Each test builds its own repositories, so only the `small` option list is shared.
 */
#include "support/TempRepo.h"
#include "support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// scripts/make-big-repo builds the repository the git-layer benchmarks run on. Figures are only
// comparable when it is the same history everywhere, and they only mean something when the
// history has the shape it promises.
namespace {

QString script()
{
    return QDir(testSupportDir()).absoluteFilePath(u"../../scripts/make-big-repo"_s);
}

// Returns void because the ASSERT macros need that. They leave only this function, so callers wrap
// the call in ASSERT_NO_FATAL_FAILURE; otherwise the test would go on without a repository.
void generate(const QString &folder, const QStringList &options)
{
    QProcess process;
    // A script that tried to read input gets end of file at once. The waits below have no time
    // limit, so a read that blocked would hang the test.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(script(), options + QStringList{folder});
    ASSERT_TRUE(process.waitForStarted(-1)) << process.errorString().toStdString();
    ASSERT_TRUE(process.waitForFinished(-1));
    // Exit status comes first: after a crash the exit code means nothing.
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// A failing command is recorded but does not stop the test, since a function with a return value
// cannot use ASSERT. The caller then works with whatever was printed.
QByteArray git(const QString &folder, const QStringList &args)
{
    const TempRepo::Result result = TempRepo::runGit(args, folder);
    EXPECT_EQ(result.exitCode, 0) << args.join(u' ').toStdString() << ": " << result.err.toStdString();
    return result.out;
}

// Output that is no number counts as 0.
int count(const QString &folder, const QStringList &args)
{
    return git(folder, args).trimmed().toInt();
}

// Counts line ends, so a last line without one would be missed.
int lines(const QByteArray &output)
{
    return int(output.count('\n'));
}

// The expected figures in the first two tests come from these numbers; change both together.
const QStringList small = {u"--commits"_s, u"300"_s, u"--files"_s, u"120"_s, u"--branches"_s, u"12"_s,
                           u"--tags"_s,    u"20"_s};

TEST(BigRepoGenerator, SameOptionsGiveTheSameHistory)
{
    QTemporaryDir one;
    QTemporaryDir two;
    ASSERT_NO_FATAL_FAILURE(generate(one.filePath(u"repo"_s), small));
    ASSERT_NO_FATAL_FAILURE(generate(two.filePath(u"repo"_s), small));

    const QStringList refs = {u"for-each-ref"_s, u"--format=%(objectname) %(refname)"_s};
    const QByteArray first = git(one.filePath(u"repo"_s), refs);
    // 12 branches and 20 tags make 32 refs. This also keeps the comparison below from passing on
    // two empty lists.
    EXPECT_EQ(lines(first), 12 + 20);
    // An object name is a hash over content, parents, authors and dates, so equal names mean equal
    // histories behind every ref.
    EXPECT_EQ(first, git(two.filePath(u"repo"_s), refs));
    // for-each-ref does not list HEAD, so it is compared on its own.
    EXPECT_EQ(git(one.filePath(u"repo"_s), {u"rev-parse"_s, u"HEAD"_s}),
              git(two.filePath(u"repo"_s), {u"rev-parse"_s, u"HEAD"_s}));

    // Other options, another history.
    QTemporaryDir three;
    // `--commits` now stands in the list twice, 300 and then 301. The refs differ only if the
    // later value counts.
    ASSERT_NO_FATAL_FAILURE(generate(three.filePath(u"repo"_s), QStringList(small) << u"--commits"_s << u"301"_s));
    EXPECT_NE(first, git(three.filePath(u"repo"_s), refs));
}

TEST(BigRepoGenerator, HasTheHistoryRefsAndWorkTreeItPromises)
{
    QTemporaryDir dir;
    const QString repo = dir.filePath(u"repo"_s);
    ASSERT_NO_FATAL_FAILURE(generate(repo, QStringList(small) << u"--worktree"_s << u"--modified"_s << u"25"_s
                                                              << u"--untracked"_s << u"15"_s << u"--conflicted"_s
                                                              << u"4"_s));

    // Commits reachable from several refs are counted once, and merges are part of the 300.
    EXPECT_EQ(count(repo, {u"rev-list"_s, u"--all"_s, u"--count"_s}), 300);
    const int merges = count(repo, {u"rev-list"_s, u"--all"_s, u"--merges"_s, u"--count"_s});
    EXPECT_GE(merges, 15);
    EXPECT_LE(merges, 50);
    // At least one merge joins three or more parents, and the next line demands a single root
    // commit.
    EXPECT_GE(count(repo, {u"rev-list"_s, u"--all"_s, u"--min-parents=3"_s, u"--count"_s}), 1);
    EXPECT_EQ(count(repo, {u"rev-list"_s, u"--all"_s, u"--max-parents=0"_s, u"--count"_s}), 1);

    EXPECT_EQ(lines(git(repo, {u"tag"_s, u"-l"_s})), 20);
    // A lightweight tag shows the type of its commit, an annotated one shows "tag". With the
    // "commit" lines removed, 5 annotated tags of the 20 remain.
    EXPECT_EQ(lines(git(repo, {u"for-each-ref"_s, u"--format=%(objecttype)"_s, u"refs/tags"_s}).replace("commit\n", "")),
              5);
    const int local = lines(git(repo, {u"for-each-ref"_s, u"refs/heads"_s}));
    const int remote = lines(git(repo, {u"for-each-ref"_s, u"refs/remotes"_s}));
    // The branch option covers local and remote-tracking branches together.
    EXPECT_EQ(local + remote, 12);
    EXPECT_GE(remote, 3);
    // main is exactly one first-parent step ahead of its remote-tracking branch.
    EXPECT_EQ(git(repo, {u"rev-parse"_s, u"origin/main"_s}), git(repo, {u"rev-parse"_s, u"main~1"_s}));
    EXPECT_EQ(git(repo, {u"remote"_s}), "origin\n");
    EXPECT_TRUE(git(repo, {u"for-each-ref"_s, u"refs/scratch"_s}).isEmpty());

    // Paths with spaces and non-ASCII characters, non-ASCII authors, bodies of several lines.
    const QList<QByteArray> files = git(repo, {u"ls-files"_s, u"-z"_s}).split('\0');
    // Each path ends in a NUL, so 120 paths split into 121 pieces, the last one empty. Without -z
    // git would by default quote non-ASCII paths as plain ASCII escapes, and the check below would
    // find none.
    EXPECT_EQ(files.size() - 1, 120);
    const auto nonAscii = [](const QByteArray &text) {
        // Where char is signed, the byte 0xC3 reads as -61 and would never reach 0x80 without the
        // cast.
        return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    };
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const QByteArray &f) { return f.contains(' '); }));
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), nonAscii));
    EXPECT_TRUE(nonAscii(git(repo, {u"log"_s, u"--all"_s, u"--format=%aN"_s})));
    EXPECT_GE(git(repo, {u"log"_s, u"--all"_s, u"--format=%b%x00"_s}).count("\n\0"), 100);

    // The work tree: edits, new files and conflict markers, nothing staged.
    const QList<QByteArray> records = git(repo, {u"status"_s, u"--porcelain=v2"_s, u"-uall"_s, u"-z"_s}).split('\0');
    int modified = 0;
    int untracked = 0;
    int conflicted = 0;
    for (const QByteArray &record : records) {
        // The dot says the index matches HEAD and the M that the work tree differs. A staged file
        // has another code and would leave the count short.
        if (record.startsWith("1 .M ")) {
            ++modified;
            // "1 XY sub mH mI mW hH hI path": the path may hold spaces.
            QFile file(repo + u'/' + QString::fromUtf8(record.split(' ').mid(8).join(' ')));
            if (file.open(QIODevice::ReadOnly) && file.readAll().startsWith("<<<<<<< HEAD\n"))
                ++conflicted;
        } else if (record.startsWith("? ")) {
            ++untracked;
        }
    }
    // The 4 files with conflict markers are plain edits to git, so they are counted here too: 25 +
    // 4 = 29.
    EXPECT_EQ(modified, 25 + 4);
    EXPECT_EQ(conflicted, 4);
    EXPECT_EQ(untracked, 15);
}

TEST(BigRepoGenerator, SizeScalesEveryCount)
{
    QTemporaryDir dir;
    const QString repo = dir.filePath(u"repo"_s);
    // 0.002 gives 200 commits and 40 files, a ratio of 100,000 and 20,000 at size 1. The explicit
    // tag count is taken as it is, not scaled.
    ASSERT_NO_FATAL_FAILURE(generate(repo, {u"--size"_s, u"0.002"_s, u"--tags"_s, u"3"_s}));
    EXPECT_EQ(count(repo, {u"rev-list"_s, u"--all"_s, u"--count"_s}), 200);
    // Reads the files from the commit, so no work tree is needed.
    EXPECT_EQ(lines(git(repo, {u"ls-tree"_s, u"-r"_s, u"--name-only"_s, u"HEAD"_s})), 40);
    EXPECT_EQ(lines(git(repo, {u"tag"_s, u"-l"_s})), 3);
}

} // namespace
