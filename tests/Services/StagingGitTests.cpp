/*
 * Runs the staging side of NativeGitService on real repositories in temporary folders and holds
 * the outcome against what plain git reports. A test arranges files and commits through TempRepo,
 * waits for the service's future, then reads back the status, the index or the files. Failures
 * travel inside the future and come out as GitServiceError when it is waited for. Two fixtures put
 * a script in git's place through the gitBinaryPath preference, one to record the runs and one to
 * kill the HEAD check. The last fixture gives the same work to the service and to git in twin
 * repositories and expects equal ends.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/FakeGit.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/StatusPrinters.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The staging operations on real repositories, run by the real process runner.
class StagingWithGit : public testing::Test
{
protected:
    RepoEntry entry(const TempRepo &r) const
    {
        RepoEntry e;
        e.path = r.path();
        return e;
    }

    // `git status --short`: "XY path" lines, untracked files one by one.
    QString shortStatus() const
    {
        return repo.git({u"status"_s, u"--porcelain=v1"_s, u"-uall"_s});
    }

    // Compares the index with HEAD, so edits that were not staged do not appear; git prints one
    // name to a line, in path order.
    QString stagedNames() const
    {
        return repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s});
    }

    // Blocks until the operation ends and rethrows the exception stored in the future, which is
    // how the tests see a GitServiceError. The void case is split off because a QFuture<void> has
    // no result to return.
    template <class T>
    T await(QFuture<T> future) const
    {
        if constexpr (std::is_void_v<T>)
            future.waitForFinished();
        else
            return future.result();
    }

    TempRepo repo;
    // Uses the shared preferences, so a test that needs another git binary builds its own service
    // on its own Preferences.
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
};

} // namespace

TEST_F(StagingWithGit, StatusOfACleanRepositoryIsEmpty)
{
    repo.write(u"a.txt"_s, "1\n");
    repo.commitAll(u"base"_s);
    // The file is committed and untouched, so it must not be listed: the status holds changes, not
    // the contents of the repository.
    EXPECT_TRUE(await(git.status(entry(repo))).files.isEmpty());
}

TEST_F(StagingWithGit, StatusGivesEveryKindOfChange)
{
    repo.write(u"both.txt"_s, "base\n");
    repo.write(u"mod.txt"_s, "a\n");
    repo.write(u"old.txt"_s, "r\n");
    repo.write(u"link.txt"_s, "l\n");
    repo.commitAll(u"base"_s);
    // Both branches change the same line of both.txt starting from "base", so the merge below has
    // to stop with a conflict.
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"other"_s});
    repo.write(u"both.txt"_s, "theirs\n");
    repo.commitAll(u"theirs"_s);
    repo.checkout(u"main"_s);
    repo.write(u"both.txt"_s, "ours\n");
    repo.commitAll(u"ours"_s);
    // The failed merge is what leaves three versions of both.txt in the index. The other changes
    // come after it, so that the merge starts from a clean working tree.
    ASSERT_NE(repo.gitResult({u"merge"_s, u"-q"_s, u"other"_s}).exitCode, 0);
    repo.write(u"mod.txt"_s, "b\n");
    repo.git({u"mv"_s, u"old.txt"_s, u"new.txt"_s});
    repo.write(u"fresh dir/new file.txt"_s, "n\n");
    // A regular file replaced by a symbolic link of the same name is a change of type, not a
    // deletion and a new file.
    repo.remove(u"link.txt"_s);
    ASSERT_TRUE(QFile::link(u"mod.txt"_s, repo.filePath(u"link.txt"_s)));

    const StatusResult result = await(git.status(entry(repo)));

    // Looked up by path, because the test makes no claim about the order of the list.
    QHash<QString, FileChange> byPath;
    for (const FileChange &change : result.files)
        byPath.insert(change.path, change);
    using enum TrackedStatus;
    // Counted on the list and not on the hash, where a path reported twice would collapse into
    // one. The rename counts once: old.txt appears only as the original path of new.txt, which
    // leaves both, mod, new, fresh and link.
    ASSERT_EQ(result.files.size(), 5);
    // The first value is the staged side and the second the working tree: mod.txt was edited on
    // disk only, whereas the rename below was staged by git mv and its file left alone.
    EXPECT_EQ(byPath[u"mod.txt"_s].status, FileStatusKind::tracked(unmodified, modified));
    EXPECT_EQ(byPath[u"new.txt"_s].status, FileStatusKind::tracked(renamed, unmodified));
    EXPECT_EQ(byPath[u"new.txt"_s].originalPath, u"old.txt"_s);
    EXPECT_EQ(byPath[u"fresh dir/new file.txt"_s].status, FileStatusKind::untracked());
    EXPECT_EQ(byPath[u"link.txt"_s].status, FileStatusKind::tracked(unmodified, typeChanged));
    EXPECT_TRUE(byPath[u"link.txt"_s].isSymlink);
    const FileChange both = byPath[u"both.txt"_s];
    EXPECT_EQ(both.status, FileStatusKind::unmerged(ConflictType::bothModified));
    // In git's ":n:path" form, stage 1 is the common ancestor, 2 is our side and 3 is theirs.
    EXPECT_EQ(both.baseHash, repo.git({u"rev-parse"_s, u":1:both.txt"_s}).trimmed());
    EXPECT_EQ(both.oursHash, repo.git({u"rev-parse"_s, u":2:both.txt"_s}).trimmed());
    EXPECT_EQ(both.theirsHash, repo.git({u"rev-parse"_s, u":3:both.txt"_s}).trimmed());
}

TEST_F(StagingWithGit, UnstageBeforeTheFirstCommitLeavesTheFilesUntracked)
{
    repo.write(u"a.txt"_s, "a\n");
    repo.write(u"b.txt"_s, "b\n");
    // There is no commit yet, so there is no HEAD to restore from, and unstaging has to take the
    // paths out of the index.
    await(git.stage(entry(repo), u"a.txt"_s));
    await(git.stage(entry(repo), u"b.txt"_s));
    ASSERT_EQ(shortStatus(), u"A  a.txt\nA  b.txt\n"_s);
    // Edited after staging: the index holds a version that is neither on disk nor in HEAD.
    repo.write(u"b.txt"_s, "b edited\n");

    await(git.unstage(entry(repo), u"a.txt"_s));
    // Only a.txt left the index. "AM" says that b.txt is still staged as new and differs on disk
    // from the staged version.
    EXPECT_EQ(shortStatus(), u"AM b.txt\n?? a.txt\n"_s);
    // This is the harder of the two, as "git rm --cached" without force refuses an entry whose
    // staged content matches neither the file nor HEAD.
    await(git.unstage(entry(repo), u"b.txt"_s));
    EXPECT_EQ(shortStatus(), u"?? a.txt\n?? b.txt\n"_s);
    EXPECT_EQ(repo.read(u"a.txt"_s), "a\n");
    // The edit made after staging survives: unstaging drops the index entry and leaves the file as
    // it is.
    EXPECT_EQ(repo.read(u"b.txt"_s), "b edited\n");
}

TEST_F(StagingWithGit, UnstageWithCommitsRestoresTheIndexFromHead)
{
    repo.write(u"a.txt"_s, "1\n");
    repo.commitAll(u"base"_s);
    repo.write(u"a.txt"_s, "2\n");
    repo.write(u"c.txt"_s, "c\n");
    await(git.stageFiles(entry(repo), {u"a.txt"_s, u"c.txt"_s}));
    ASSERT_EQ(shortStatus(), u"M  a.txt\nA  c.txt\n"_s);

    // One call meets both cases. HEAD has a.txt, so its entry goes back to the committed version
    // and the edit shows as unstaged; HEAD lacks c.txt, so its entry goes away and the file is
    // untracked again.
    await(git.unstageFiles(entry(repo), {u"a.txt"_s, u"c.txt"_s}));

    EXPECT_EQ(shortStatus(), u" M a.txt\n?? c.txt\n"_s);
    EXPECT_EQ(repo.read(u"a.txt"_s), "2\n");
}

// More paths than one command line can hold (about 2 MiB on Linux). A file named like a glob
// and one beginning with a dash ride along: they stay literal on this road too.
TEST_F(StagingWithGit, FiftyThousandPathsAreStagedAndUnstagedWithAndWithoutHead)
{
    const QString folder = u"a-folder-with-a-rather-long-name"_s;
    ASSERT_TRUE(QDir(repo.path()).mkpath(folder));
    QStringList paths;
    // A typical path here has 73 characters, 32 for the folder, 32 for the slash and fixed part, 5
    // digits and ".txt". With a separator for each, 50000 of them come to about 3.7 million bytes,
    // well over the limit.
    for (int i = 0; i < 50000; ++i)
        paths.append(folder + u"/a-file-with-a-rather-long-name-"_s + QString::number(i) + u".txt"_s);
    paths.append({u"[ab].txt"_s, u"-dash.txt"_s});
    // A bystander that no call names. It must stay untracked, which would show a bulk command that
    // staged everything instead of the given list.
    repo.write(u"a.txt"_s, "never named\n");
    for (const QString &path : std::as_const(paths)) {
        // Opening for writing is enough to create the file; the contents are of no interest and
        // stay empty.
        QFile file(repo.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    // With -z the names come unquoted and each ends in a NUL. The last NUL would add an empty part
    // after it, so empty parts are skipped to keep the count exact.
    const auto stagedCount = [&] {
        return repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s, u"-z"_s}).split(QChar(0), Qt::SkipEmptyParts).size();
    };
    const auto untracked = [&] { return repo.git({u"status"_s, u"--porcelain=v1"_s, u"-uall"_s, u"--"_s, u"a.txt"_s}); };

    // Before the first commit unstaging removes the paths from the index.
    await(git.stageFiles(entry(repo), paths));
    EXPECT_EQ(stagedCount(), paths.size());
    EXPECT_EQ(untracked(), u"?? a.txt\n"_s);
    await(git.unstageFiles(entry(repo), paths));
    EXPECT_EQ(stagedCount(), 0);

    // With a commit it resets them to it.
    repo.git({u"add"_s, u"a.txt"_s});
    // The commit holds a.txt and nothing else, so HEAD now exists while the listed paths are still
    // new to it, and the same calls go down the other branch of unstaging.
    repo.git({u"commit"_s, u"-q"_s, u"-m"_s, u"a"_s});
    await(git.stageFiles(entry(repo), paths));
    EXPECT_EQ(stagedCount(), paths.size());
    await(git.unstageFiles(entry(repo), paths));
    EXPECT_EQ(stagedCount(), 0);
    // Samples one file to show that unstaging left the working tree in place.
    EXPECT_TRUE(QFile::exists(repo.filePath(paths.first())));
}

// Real git behind a script that notes each run's arguments and the GLIBC_TUNABLES it was given.
class StagingThroughARecorder : public StagingWithGit
{
protected:
    // The script appends the joined arguments and the variable, each closed by a NUL, and then
    // becomes the real git through exec, which passes on standard input, output and exit code.
    // "<unset>" keeps a missing variable apart from an empty one. The real git is looked up here
    // and written in as a full path, so the script does not depend on a lookup of its own.
    StagingThroughARecorder()
    {
        FakeGit::writeExecutable(folder.filePath(u"git"_s),
                                 "#!/bin/sh\nprintf '%s\\0%s\\0' \"$*\" \"${GLIBC_TUNABLES-<unset>}\" >> '"
                                     + folder.filePath(u"runs"_s).toUtf8() + "'\nexec '"
                                     + QStandardPaths::findExecutable(u"git"_s).toUtf8() + "' \"$@\"\n");
        preferences.setValue(u"gitBinaryPath"_s, folder.filePath(u"git"_s));
    }

    // GLIBC_TUNABLES of each run, by its arguments after the runner's own.
    QList<std::pair<QString, QString>> runs() const
    {
        QFile file(folder.filePath(u"runs"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The file ends in a NUL, so the split yields one empty field too many: a single run gives
        // three fields. The loop below takes them in pairs and stops before that leftover.
        const QList<QByteArray> fields = file.readAll().split('\0');
        // Builds the runner's own leading arguments for an empty command and measures them joined
        // by spaces, as "$*" joins them. One more character, the space before the command, is
        // dropped below.
        const qsizetype skipped = QStringList(SubprocessExecutor::commandArguments(repo.path(), {})).join(u' ').size();
        QList<std::pair<QString, QString>> list;
        for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
            list.append({QString::fromUtf8(fields[i]).mid(skipped + 1), QString::fromUtf8(fields[i + 1])});
        return list;
    }

    // Must be declared before the preferences, whose file path is taken from it during
    // construction.
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(u"prefs.ini"_s)};
};

// update-index writes a blob for every new file; with malloc's defaults it hands the compressor's
// memory back to the system after each one and asks for it again, which made staging thousands
// of new files several times slower than "git add" of them. The user's own tunables stay.
TEST_F(StagingThroughARecorder, TheCommandThatWritesTheBlobsKeepsFreedMemory)
{
    repo.write(u"base.txt"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.write(u"one.txt"_s, "1\n");
    repo.write(u"two.txt"_s, "2\n");
    // Gives the user's own setting a known value, so the checks can tell an added setting from a
    // replaced one.
    const ScopedEnvironmentVariable tunables("GLIBC_TUNABLES", QByteArray("glibc.malloc.arena_max=2"));
    // The fixture's inherited service reads the shared preferences and would bypass the recording
    // script.
    NativeGitService recorded(std::make_shared<SubprocessExecutor>(preferences), preferences);

    await(recorded.stageFiles(entry(repo), {u"two.txt"_s, u"one.txt"_s}));

    EXPECT_EQ(stagedNames(), u"one.txt\ntwo.txt\n"_s);
    // The full argument text is compared, so a change to this command's options has to be made
    // here as well.
    const QString bulk = u"update-index --add --remove -z --stdin"_s;
    bool bulkRan = false;
    for (const auto &[args, value] : runs()) {
        // The bulk command gets the user's value first and the two added settings after it, joined
        // by colons: a top pad of 16777216 bytes (16 MiB) and a trim threshold of 33554432 (32
        // MiB).
        if (args == bulk) {
            bulkRan = true;
            EXPECT_EQ(value, u"glibc.malloc.arena_max=2:glibc.malloc.top_pad=16777216:"
                             u"glibc.malloc.trim_threshold=33554432"_s);
        } else {
            // Other runs must see the user's value unchanged; the added settings belong to the one
            // command.
            EXPECT_EQ(value, u"glibc.malloc.arena_max=2"_s) << args.toStdString();
        }
    }
    // Without this the loop would also pass if the bulk command had never run or had been spelled
    // differently.
    EXPECT_TRUE(bulkRan);
}

TEST_F(StagingWithGit, StageAllStagesDeletionsAndUntrackedFiles)
{
    repo.write(u"a.txt"_s, "a\n");
    repo.write(u"b.txt"_s, "b\n");
    repo.commitAll(u"base"_s);
    repo.remove(u"a.txt"_s);
    repo.write(u"b.txt"_s, "b2\n");
    // The new file lies in a new folder, so the status below also shows that the folder was
    // entered and the file itself staged.
    repo.write(u"dir/c.txt"_s, "c\n");

    await(git.stageAll(entry(repo)));

    EXPECT_EQ(shortStatus(), u"D  a.txt\nM  b.txt\nA  dir/c.txt\n"_s);
}

TEST_F(StagingWithGit, UnstageAllPutsTheIndexBack)
{
    // Without commits every path leaves the index and stays on disk.
    repo.write(u"a.txt"_s, "a\n");
    repo.write(u"dir/b.txt"_s, "b\n");
    await(git.stageAll(entry(repo)));
    // Edited after staging, so the index holds a version found nowhere else, and unstaging must
    // neither refuse it nor write it over the file.
    repo.write(u"a.txt"_s, "a edited\n");
    await(git.unstageAll(entry(repo)));
    EXPECT_EQ(shortStatus(), u"?? a.txt\n?? dir/b.txt\n"_s);
    EXPECT_EQ(repo.read(u"a.txt"_s), "a edited\n");
    EXPECT_EQ(repo.read(u"dir/b.txt"_s), "b\n");

    // With commits the index returns to HEAD.
    repo.commitAll(u"base"_s);
    repo.write(u"a.txt"_s, "a again\n");
    repo.write(u"c.txt"_s, "c\n");
    await(git.stageAll(entry(repo)));
    await(git.unstageAll(entry(repo)));
    // As above a.txt returns to its committed entry while c.txt, unknown to HEAD, leaves the
    // index; both keep their contents on disk.
    EXPECT_EQ(shortStatus(), u" M a.txt\n?? c.txt\n"_s);
}

// A file name with glob characters names that file only.
TEST_F(StagingWithGit, PathsAreLiteral)
{
    // Read as a pattern, "[id].txt" matches "i.txt" and "d.txt" but not itself, so a path taken
    // for a pattern would stage exactly the wrong files.
    for (const QString &name : {u"[id].txt"_s, u"d.txt"_s, u"i.txt"_s})
        repo.write(name, "1\n");
    repo.commitAll(u"base"_s);
    for (const QString &name : {u"[id].txt"_s, u"d.txt"_s, u"i.txt"_s})
        repo.write(name, "2\n");

    await(git.stage(entry(repo), u"[id].txt"_s));
    EXPECT_EQ(stagedNames(), u"[id].txt\n"_s);

    await(git.stageFiles(entry(repo), {u"d.txt"_s, u"i.txt"_s}));
    // The same trap in the other direction: all three files are staged now, and a pattern would
    // unstage the two that must stay.
    await(git.unstage(entry(repo), u"[id].txt"_s));
    EXPECT_EQ(stagedNames(), u"d.txt\ni.txt\n"_s);
}

TEST_F(StagingWithGit, APathBeginningWithADashIsAPath)
{
    repo.write(u"-x"_s, "x\n");
    // "-A" is a real option of git add that stages everything. If it were taken as one, other.txt
    // would be staged too, which the status below rules out.
    repo.write(u"-A"_s, "a\n");
    repo.write(u"other.txt"_s, "o\n");
    await(git.stage(entry(repo), u"-x"_s));
    await(git.stageFiles(entry(repo), {u"-A"_s}));
    EXPECT_EQ(shortStatus(), u"A  -A\nA  -x\n?? other.txt\n"_s);
    await(git.unstageFiles(entry(repo), {u"-x"_s, u"-A"_s}));
    EXPECT_EQ(shortStatus(), u"?? -A\n?? -x\n?? other.txt\n"_s);
}

// A known limit, pinned so that changing it is a decision: git prints a file name that is not
// UTF-8 as its bytes, the runner decodes them as UTF-8, and the name comes back with U+FFFD in
// place of the byte. That name matches no file, so staging it fails with git's own error and
// the index and the file stay as they were.
TEST_F(StagingWithGit, ANameThatIsNotUtf8ComesBackReplacedAndCannotBeStaged)
{
    repo.write(u"a.txt"_s, "1\n");
    repo.commitAll(u"base"_s);
    // The byte E9 followed by a dot is not valid UTF-8. The name is built as bytes and the file
    // created with open(), because a QString could not carry that byte through to the file system.
    const QByteArray latin1Path = QFile::encodeName(repo.path()) + "/caf\xE9.txt";
    const int fd = ::open(latin1Path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x\n", 2), 2);
    ::close(fd);
    // Read before the status call, so the comparison at the end covers both the status and the
    // failed staging.
    const QByteArray indexBefore = repo.read(u".git/index"_s);

    const StatusResult status = await(git.status(entry(repo)));
    ASSERT_EQ(status.files.size(), 1);
    EXPECT_EQ(status.files[0].path, u"caf\uFFFD.txt"_s);
    EXPECT_EQ(status.files[0].status, FileStatusKind::untracked());

    // Caught by hand because the error's parts are checked. The failure in the middle does not end
    // the test, so the index and the file are examined in either case.
    try {
        await(git.stage(entry(repo), status.files[0].path));
        ADD_FAILURE() << "a name that names no file was staged";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.command(), u"add"_s);
        EXPECT_TRUE(error.standardError().contains(u"did not match any files"_s))
            << error.standardError().toStdString();
    }
    EXPECT_EQ(repo.read(u".git/index"_s), indexBefore);
    EXPECT_EQ(stagedNames(), QString());
    // Asks for the file by its original bytes, since the replaced name would not find it.
    EXPECT_EQ(::access(latin1Path.constData(), F_OK), 0);
}

namespace {

struct FailureRow
{
    const char *name;
    bool inARepository;
    std::function<QFuture<void>(NativeGitService &, const RepoEntry &)> operation;
    // Compared as a prefix, which leaves room for whatever git prints after it.
    QString descriptionStart;

    friend void PrintTo(const FailureRow &row, std::ostream *os) { *os << row.name; }
};

} // namespace

class StagingFailure : public testing::TestWithParam<FailureRow> {};

TEST_P(StagingFailure, NamesTheCommandThatFailed)
{
    const FailureRow &row = GetParam();
    // Without Init::normal the folder is no repository, which makes git itself fail at the first
    // command that needs one.
    TempRepo folder(row.inARepository ? TempRepo::Init::normal : TempRepo::Init::none);
    NativeGitService git(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    RepoEntry repo;
    repo.path = folder.path();

    try {
        // The wait rethrows the error stored in the future; starting the operation without waiting
        // would let the failure go unseen.
        row.operation(git, repo).waitForFinished();
        FAIL() << "the operation succeeded";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_TRUE(error.errorDescription().startsWith(row.descriptionStart))
            << error.errorDescription().toStdString();
    }
}

// The command named in each message tells how far the operation got. Unstaging a path in a fresh
// repository passes the HEAD check and fails in "git rm", the road for a branch without commits,
// while unstageAll outside a repository already fails in "git rev-parse". Status gives a value, so
// its future is turned into QFuture<void> to fit the common row type.
INSTANTIATE_TEST_SUITE_P(
    Rows, StagingFailure,
    testing::Values(
        FailureRow{"statusOutsideARepository", false,
                   [](NativeGitService &git, const RepoEntry &repo) {
                       return QFuture<void>(git.status(repo));
                   },
                   u"git status failed: fatal: not a git repository"_s},
        FailureRow{"stageOfAMissingPath", true,
                   [](NativeGitService &git, const RepoEntry &repo) { return git.stage(repo, u"gone.txt"_s); },
                   u"git add failed: fatal: pathspec 'gone.txt' did not match any files"_s},
        FailureRow{"stageAllOutsideARepository", false,
                   [](NativeGitService &git, const RepoEntry &repo) { return git.stageAll(repo); },
                   u"git add failed: fatal: not a git repository"_s},
        FailureRow{"unstageOfAPathNotInTheIndex", true,
                   [](NativeGitService &git, const RepoEntry &repo) { return git.unstage(repo, u"gone.txt"_s); },
                   u"git rm failed: fatal: pathspec 'gone.txt' did not match any files"_s},
        FailureRow{"unstageAllOutsideARepository", false,
                   [](NativeGitService &git, const RepoEntry &repo) { return git.unstageAll(repo); },
                   u"git rev-parse failed: fatal: not a git repository"_s}),
    [](const testing::TestParamInfo<FailureRow> &info) { return std::string(info.param.name); });

namespace {

struct DyingCheckRow
{
    const char *name;
    std::function<QFuture<void>(NativeGitService &, const RepoEntry &)> operation;

    friend void PrintTo(const DyingCheckRow &row, std::ostream *os) { *os << row.name; }
};

// Real git for every run but the HEAD check of unstaging, which dies by SIGKILL.
class UnstageWithADyingHeadCheck : public testing::TestWithParam<DyingCheckRow>
{
protected:
    // Goes through the repository helper and not the service under test, so the dying git has no
    // part in it.
    QString shortStatus() const { return repo.git({u"status"_s, u"--porcelain=v1"_s, u"-uall"_s}); }

    TempRepo repo;
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(u"prefs.ini"_s)};
    // Kills itself only in a run whose arguments contain "--verify HEAD"; other runs are handed to
    // the real git found on the path.
    FakeGit fakeGit{{.killsItself = true,
                     .passThrough = QStandardPaths::findExecutable(u"git"_s),
                     .onlyWhen = "--verify HEAD"}};
};

} // namespace

// A failed check is no proof of an unborn branch: taking it as one would run "rm --cached" and
// stage the deletion of the files being unstaged.
TEST_P(UnstageWithADyingHeadCheck, FailsAndLeavesTheIndexAlone)
{
    repo.write(u"a.txt"_s, "a\n");
    repo.write(u"f.txt"_s, "1\n");
    repo.commitAll(u"base"_s);
    repo.write(u"f.txt"_s, "2\n");
    repo.git({u"add"_s, u"f.txt"_s});
    ASSERT_EQ(shortStatus(), u"M  f.txt\n"_s);
    const QByteArray indexBefore = repo.read(u".git/index"_s);

    // Set on the test's own preferences, so no other test's service picks up the fake.
    preferences.setValue(u"gitBinaryPath"_s, fakeGit.path());
    NativeGitService git(std::make_shared<SubprocessExecutor>(preferences), preferences);
    RepoEntry entry;
    entry.path = repo.path();

    try {
        GetParam().operation(git, entry).waitForFinished();
        FAIL() << "the operation succeeded";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.command(), u"rev-parse"_s);
        // A process ended by a signal has no exit code; the signal number is carried by the
        // description instead.
        EXPECT_EQ(error.exitCode(), std::nullopt);
        EXPECT_EQ(error.errorDescription(), u"git rev-parse failed: killed by signal 9"_s);
    }
    // Cuts off the first two arguments and the runner's output settings that precede the command,
    // leaving the check itself. It is also the last run recorded, so no "rm" or "reset" came after
    // it through the fake.
    EXPECT_EQ(fakeGit.lastInvocation().args.mid(2 + SubprocessExecutor::outputSettings().size()),
              (QStringList{u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"HEAD"_s}));
    EXPECT_EQ(shortStatus(), u"M  f.txt\n"_s);
    // Compares the raw bytes, which catches a rewritten index that would still give the same
    // status.
    EXPECT_EQ(repo.read(u".git/index"_s), indexBefore);
}

// Single path, several paths and everything are separate entry points, and each has to stop at a
// failed check.
INSTANTIATE_TEST_SUITE_P(
    Operations, UnstageWithADyingHeadCheck,
    testing::Values(
        DyingCheckRow{"unstage",
                      [](NativeGitService &git, const RepoEntry &repo) { return git.unstage(repo, u"f.txt"_s); }},
        DyingCheckRow{"unstageFiles",
                      [](NativeGitService &git, const RepoEntry &repo) {
                          return git.unstageFiles(repo, {u"f.txt"_s, u"a.txt"_s});
                      }},
        DyingCheckRow{"unstageAll",
                      [](NativeGitService &git, const RepoEntry &repo) { return git.unstageAll(repo); }}),
    [](const testing::TestParamInfo<DyingCheckRow> &info) { return std::string(info.param.name); });

namespace {

struct NulArgumentRow
{
    const char *name;
    std::function<QFuture<void>(NativeGitService &, const RepoEntry &)> operation;

    friend void PrintTo(const NulArgumentRow &row, std::ostream *os) { *os << row.name; }
};

} // namespace

// StagingWithGit already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class NulArgument : public StagingWithGit, public testing::WithParamInterface<NulArgumentRow> {};

// git would get the text up to the NUL: "f.txt" instead of the name asked for.
TEST_P(NulArgument, IsRefusedAndNothingChanges)
{
    repo.write(u"f.txt"_s, "1\n");
    repo.write(u"other.txt"_s, "o\n");
    const QString head = repo.commitAll(u"base"_s);
    repo.write(u"f.txt"_s, "2\n");
    repo.write(u"other.txt"_s, "o2\n");
    // Staged so that the commit row would really have something to commit: if the message were
    // accepted, HEAD would move. The unstaged edit of f.txt does the same for the stage and
    // discard rows, where a name cut short would hit that file.
    repo.git({u"add"_s, u"other.txt"_s});
    const QByteArray indexBefore = repo.read(u".git/index"_s);

    try {
        GetParam().operation(git, entry(repo)).waitForFinished();
        FAIL() << "the operation succeeded";
    } catch (const GitServiceError &error) {
        // A different kind from the commandFailed of a git that ran and failed: the input itself
        // is refused.
        EXPECT_EQ(error.kind(), GitServiceError::Kind::invalidInput);
        EXPECT_TRUE(error.detail().contains(u"NUL"_s)) << error.detail().toStdString();
    }
    // The checks from here on cover every row's possible damage together: a new commit, a changed
    // index, a discarded edit and a created tag.
    EXPECT_EQ(repo.head(), head);
    EXPECT_EQ(repo.read(u".git/index"_s), indexBefore);
    EXPECT_EQ(repo.read(u"f.txt"_s), "2\n");
    EXPECT_EQ(shortStatus(), u" M f.txt\nM  other.txt\n"_s);
    EXPECT_EQ(repo.git({u"tag"_s}), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, NulArgument,
    testing::Values(
        NulArgumentRow{"stage",
                       [](NativeGitService &git, const RepoEntry &repo) {
                           return git.stage(repo, u"f.txt"_s + QChar(0) + u"other.txt"_s);
                       }},
        NulArgumentRow{"discardChanges",
                       [](NativeGitService &git, const RepoEntry &repo) {
                           return git.discardChanges(repo, u"f.txt"_s + QChar(0) + u"other.txt"_s, true);
                       }},
        NulArgumentRow{"commit",
                       [](NativeGitService &git, const RepoEntry &repo) {
                           return QFuture<void>(git.commit(repo, u"subject"_s + QChar(0) + u"rest"_s));
                       }},
        // git itself would store this one, NUL and all, in the tag.
        NulArgumentRow{"annotatedTag",
                       [](NativeGitService &git, const RepoEntry &repo) {
                           return git.createTag(repo, u"v1"_s, std::nullopt, u"subject"_s + QChar(0) + u"rest"_s);
                       }}),
    [](const testing::TestParamInfo<NulArgumentRow> &info) { return std::string(info.param.name); });

// A deleted file "a" and the untracked "a/b" now in its place.
class FileBecameFolder : public StagingWithGit
{
protected:
    // The file has to go first, since a folder "a" cannot be made while a file has that name. The
    // index still holds "a", so git sees a deletion and an untracked file under the same name.
    FileBecameFolder()
    {
        repo.write(u"a"_s, "tracked\n");
        repo.commitAll(u"first"_s);
        QFile::remove(repo.filePath(u"a"_s));
        repo.write(u"a/b"_s, "untracked\n");
    }
};

TEST_F(FileBecameFolder, DiscardingTheFileKeepsTheUntrackedFolder)
{
    // Bringing back the file "a" would mean removing the folder in its place, and with it an
    // untracked file that git has no copy of. The call has to fail instead.
    EXPECT_THROW(await(git.discardChanges(entry(repo), u"a"_s, false)), GitServiceError);
    QFile kept(repo.filePath(u"a/b"_s));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "untracked\n");
    EXPECT_EQ(shortStatus(), u" D a\n?? a/b\n"_s);
}

TEST_F(FileBecameFolder, OnceTheFolderIsGoneTheFileComesBack)
{
    // Removes the file inside but leaves the empty folder "a", which holds nothing worth keeping
    // and must not stop the restore.
    QFile::remove(repo.filePath(u"a/b"_s));
    await(git.discardChanges(entry(repo), u"a"_s, false));
    EXPECT_EQ(shortStatus(), u""_s);
    QFile restored(repo.filePath(u"a"_s));
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), "tracked\n");
}

TEST_F(FileBecameFolder, EachCanBeStaged)
{
    // Naming "a" stages both halves, because the path stands for the deleted file and for
    // everything in the folder now there.
    await(git.stage(entry(repo), u"a"_s));
    EXPECT_EQ(shortStatus(), u"D  a\nA  a/b\n"_s);
    await(git.unstageAll(entry(repo)));
    // Naming "a/b" ends in the same state for another reason: the index cannot hold "a" as a file
    // and "a/b" at once, so adding the second removes the first.
    await(git.stage(entry(repo), u"a/b"_s));
    EXPECT_EQ(shortStatus(), u"D  a\nA  a/b\n"_s);
}

TEST_F(StagingWithGit, ASubmoduleIsStillDiscarded)
{
    TempRepo inner;
    inner.write(u"x.txt"_s, "1\n");
    inner.commitAll(u"inner"_s);
    repo.write(u"top.txt"_s, "1\n");
    repo.commitAll(u"top"_s);
    // Git refuses local paths as submodule sources by default, so the file protocol is allowed for
    // this one command.
    repo.git({u"-c"_s, u"protocol.file.allow=always"_s, u"submodule"_s, u"add"_s, u"-q"_s, inner.path(), u"sub"_s});
    repo.commitAll(u"with submodule"_s);
    // An empty commit inside the submodule moves its HEAD away from the commit recorded in the
    // outer repository, which is enough for the outer status to show it as modified.
    repo.git({u"-C"_s, u"sub"_s, u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, u"moved"_s});
    ASSERT_EQ(shortStatus(), u" M sub\n"_s);
    EXPECT_NO_THROW(await(git.discardChanges(entry(repo), u"sub"_s, false)));
}

namespace {

// Git prints names like these two quoted and escaped unless asked for NUL-separated output, and a
// newline would break any list that has one path to a line. They show that paths reach git and
// come back unaltered.
const QString newline = u"new\nline.txt"_s;
const QString quoted = u"quo\"te\\d.txt"_s;

// Every kind of index entry, and each kind of change to it: built the same way in two
// repositories, so that one can be changed by the service and the other by git alone.
void buildEveryKind(const TempRepo &repo, const QString &submoduleSource, bool unborn)
{
    repo.write(u".gitignore"_s, "*.ign\n");
    repo.write(u"mod.txt"_s, "a\n");
    repo.write(u"del.txt"_s, "d\n");
    repo.write(u"exe.sh"_s, "x\n");
    repo.write(u"target"_s, "t\n");
    // The target is relative, so the link's content, which is what git stores, is the same in both
    // repositories.
    QFile::link(u"target"_s, repo.filePath(u"link"_s));
    repo.write(u"became-link"_s, "s\n");
    repo.write(u"conf.txt"_s, "base\n");
    repo.write(u"old.txt"_s, "renamed\n");
    repo.write(newline, "n\n");
    repo.write(quoted, "q\n");
    repo.write(u"tracked.ign"_s, "i\n");
    // A branch without commits can have neither a merge nor a rename against HEAD, so this variant
    // stages everything, then edits one file, adds one and deletes one, and stops there.
    if (unborn) {
        repo.git({u"add"_s, u"-A"_s});
        repo.git({u"add"_s, u"-f"_s, u"tracked.ign"_s});
        repo.write(u"mod.txt"_s, "a2\n");
        repo.write(u"new.txt"_s, "new\n");
        repo.remove(u"del.txt"_s);
        return;
    }
    // Has to be forced, as the *.ign pattern keeps the file out of an ordinary add. Once tracked,
    // its later edit counts as a change in spite of the pattern.
    repo.git({u"add"_s, u"-f"_s, u"tracked.ign"_s});
    repo.commitAll(u"base"_s);
    repo.git({u"-c"_s, u"protocol.file.allow=always"_s, u"submodule"_s, u"add"_s, u"-q"_s, submoduleSource, u"sub"_s});
    repo.commitAll(u"sub"_s);
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"other"_s});
    repo.write(u"conf.txt"_s, "theirs\n");
    repo.commitAll(u"theirs"_s);
    repo.checkout(u"main"_s);
    repo.write(u"conf.txt"_s, "ours\n");
    repo.commitAll(u"ours"_s);
    EXPECT_NE(repo.gitResult({u"merge"_s, u"-q"_s, u"other"_s}).exitCode, 0);
    // Changes the file on disk only. The index keeps its three conflict entries until conf.txt is
    // staged, which replaces them with one.
    repo.write(u"conf.txt"_s, "resolved\n");
    repo.write(u"mod.txt"_s, "a2\n");
    repo.remove(u"del.txt"_s);
    // Adds the execute bit and leaves the content alone, so the index entry differs in its mode
    // only.
    QFile::setPermissions(repo.filePath(u"exe.sh"_s), QFile::permissions(repo.filePath(u"exe.sh"_s))
                                                          | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // The link stays a link and gets a new target, while became-link below turns from a file into
    // a link; these are separate kinds of change to git.
    repo.remove(u"link"_s);
    QFile::link(u"mod.txt"_s, repo.filePath(u"link"_s));
    repo.remove(u"became-link"_s);
    QFile::link(u"target"_s, repo.filePath(u"became-link"_s));
    // git mv stages the rename, so the index already lacks old.txt and holds the new name before
    // any operation under test runs.
    repo.git({u"mv"_s, u"old.txt"_s, u"new name.txt"_s});
    repo.write(newline, "n2\n");
    repo.write(quoted, "q2\n");
    repo.write(u"tracked.ign"_s, "i2\n");
    repo.write(u"new.txt"_s, "new\n");
    // Matches the ignore pattern and was never added, which is the case git add refuses without
    // force.
    repo.write(u"fresh.ign"_s, "f\n");
    // Steps the submodule back by one commit, so its source needs at least two.
    repo.git({u"-C"_s, u"sub"_s, u"checkout"_s, u"-q"_s, u"HEAD~1"_s});
}

// What the index holds and what status makes of it.
QString indexState(const TempRepo &repo)
{
    // ls-files -s gives mode, object id and stage number of every entry, which the status letters
    // alone would not reveal. The ids depend on content and not on the repository, so the text of
    // two repositories can be compared directly.
    return repo.git({u"ls-files"_s, u"-s"_s}) + u"--\n"_s + repo.git({u"status"_s, u"--porcelain=v1"_s, u"-uall"_s});
}

struct KindCase
{
    const char *name;
    bool unborn;
    QStringList paths;
};

void PrintTo(const KindCase &row, std::ostream *os)
{
    *os << row.name;
}

class StagingEveryKind : public testing::TestWithParam<KindCase>
{
protected:
    void SetUp() override
    {
        inner.write(u"x.txt"_s, "1\n");
        inner.commitAll(u"inner 1"_s);
        // The second commit gives the submodule a HEAD~1 to be moved to.
        inner.write(u"x.txt"_s, "2\n");
        inner.commitAll(u"inner 2"_s);
        buildEveryKind(repo, inner.path(), GetParam().unborn);
        buildEveryKind(twin, inner.path(), GetParam().unborn);
        // The comparison after an operation means something only if both repositories start out
        // equal, so the test stops here if they do not.
        ASSERT_EQ(indexState(repo), indexState(twin));
    }

    // Runs the service's operation and git's own, and expects both to end alike.
    void expectSameOutcome(const QFuture<void> &operation, const QStringList &gitArgs)
    {
        // Stays empty on success; otherwise it holds git's error text as the service passed it on.
        std::optional<QString> failure;
        try {
            // The copy shares its state with the original, so waiting on it waits for the running
            // operation and rethrows its error.
            QFuture<void>(operation).waitForFinished();
        } catch (const GitServiceError &error) {
            failure = error.standardError();
        }
        const TempRepo::Result plain = twin.gitResult(gitArgs);
        // Failing is a valid outcome as long as both sides fail. A mismatch prints the service's
        // error, if there is one.
        EXPECT_EQ(failure.has_value(), plain.exitCode != 0) << failure.value_or(QString()).toStdString();
        if (failure && plain.exitCode != 0) {
            EXPECT_EQ(*failure, QString::fromUtf8(plain.err));
        }
        // Compared after failures too, because a failed git add may have staged part of its paths,
        // and the service has to leave the same part staged.
        EXPECT_EQ(indexState(repo), indexState(twin));
    }

    TempRepo inner;
    TempRepo repo;
    TempRepo twin;
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
};

} // namespace

TEST_P(StagingEveryKind, StagingAndUnstagingLeaveTheIndexAsGitAddAndResetDo)
{
    const KindCase &row = GetParam();
    // The second step works on whatever the first one left behind, in both repositories alike, so
    // a difference in staging would carry over into unstaging.
    expectSameOutcome(git.stageFiles(repo.entry(), row.paths), QStringList{u"add"_s, u"--"_s} + row.paths);
    // On an unborn branch git resets to the empty tree: the paths leave the index.
    expectSameOutcome(git.unstageFiles(repo.entry(), row.paths),
                      QStringList{u"reset"_s, u"-q"_s, u"--"_s} + row.paths);
}

// In halfOfARename the new name is already staged, so staging it again changes nothing; unstaging
// takes that name out of the index and leaves the deletion of old.txt staged. The unchanged paths
// in the row after it must pass through both steps without becoming an error or a change.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StagingEveryKind,
    testing::Values(
        KindCase{"everyKindOfChange", false,
                 {u"conf.txt"_s, u"mod.txt"_s, u"del.txt"_s, u"exe.sh"_s, u"link"_s, u"became-link"_s,
                  u"old.txt"_s, u"new name.txt"_s, newline, quoted, u"tracked.ign"_s, u"new.txt"_s, u"sub"_s}},
        KindCase{"aConflictAlone", false, {u"conf.txt"_s}},
        KindCase{"halfOfARename", false, {u"new name.txt"_s}},
        KindCase{"unchangedPathsBesideChangedOnes", false, {u"target"_s, u"mod.txt"_s, u".gitignore"_s}},
        // add refuses an ignored new file after staging the rest.
        KindCase{"anIgnoredNewFile", false, {u"mod.txt"_s, u"fresh.ign"_s, u"new.txt"_s}},
        // add stages nothing when a path names nothing.
        KindCase{"aPathThatNamesNothing", false, {u"mod.txt"_s, u"gone.txt"_s}},
        KindCase{"unbornBranch", true, {u"mod.txt"_s, u"del.txt"_s, u"new.txt"_s, newline, quoted, u"link"_s}}),
    [](const testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });
