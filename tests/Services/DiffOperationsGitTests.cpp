#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "support/StatusPrinters.h"
#include "Services/SubprocessExecutor.h"
#include "support/RenameCommits.h"
#include "support/TempRepo.h"

#include <QtCore/QFile>

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One line per file: status, paths, binary flag, line counts and number of hunks.
QStringList summary(const DiffResult &result)
{
    QStringList out;
    for (const FileDiff &file : result.files) {
        out << u"%1 %2 -> %3%4 +%5 -%6 hunks %7"_s.arg(
            rawValue(file.status), file.oldPath, file.newPath,
            file.isBinary ? u" binary"_s : QString(), QString::number(file.additions),
            QString::number(file.deletions), QString::number(file.hunks.size()));
    }
    return out;
}

FileChange change(const QString &path, TrackedStatus index)
{
    FileChange c;
    c.id = path;
    c.path = path;
    c.status = FileStatusKind::tracked(index, TrackedStatus::unmodified);
    return c;
}

class GitFixture
{
public:
    TempRepo repo;
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};

    RepoEntry entry() const
    {
        RepoEntry e;
        e.path = repo.path();
        return e;
    }
};

// A modified file whose name holds a space, a non-ASCII rename, a binary file with a non-ASCII
// name and a mode change; the first unstaged, the other three staged.
class DiffFixture : public GitFixture, public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam()) {
            // Each of these alone makes git print something the parser cannot read.
            repo.git({u"config"_s, u"diff.external"_s, u"false"_s});
            repo.git({u"config"_s, u"color.ui"_s, u"always"_s});
            repo.git({u"config"_s, u"diff.noprefix"_s, u"true"_s});
        }
        repo.write(u"my file.txt"_s, "one\ntwo\nthree\n");
        repo.write(u"café.txt"_s, "a line long enough to be found again\n");
        repo.write(u"run.sh"_s, "echo hi\n");
        repo.write(u"é.png"_s, QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11));
        base = repo.commitAll(u"base"_s);

        repo.write(u"my file.txt"_s, "one\n2\nthree\n");
        repo.git({u"mv"_s, u"café.txt"_s, u"thé.txt"_s});
        repo.write(u"é.png"_s, QByteArray("\x89PNG\r\n\x1a\n\0\1\1", 11));
        QFile::setPermissions(repo.filePath(u"run.sh"_s),
                              QFile::permissions(repo.filePath(u"run.sh"_s)) | QFile::ExeOwner
                                  | QFile::ExeGroup | QFile::ExeOther);
        repo.git({u"add"_s, u"é.png"_s, u"run.sh"_s});
    }

    QString base;
};

TEST_P(DiffFixture, WorkingTreeAndIndexGiveCleanPaths)
{
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::unstaged()).result()),
              QStringList{u"M my file.txt -> my file.txt +1 -1 hunks 1"_s});
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::staged()).result()),
              (QStringList{u"T run.sh -> run.sh +0 -0 hunks 0"_s,
                           u"R café.txt -> thé.txt +0 -0 hunks 0"_s,
                           u"M é.png -> é.png binary +0 -0 hunks 0"_s}));
}

// Changes without "---" and "+++" lines name their path only in the "diff --git" line, where a
// folder "x b" makes " b/" appear inside the name.
TEST(DiffOfANameHoldingSpaceBSlash, KeepsTheWholeName)
{
    GitFixture f;
    f.repo.write(u"x b/y.bin"_s, QByteArray("\0one", 4));
    f.repo.write(u"x b/run.sh"_s, "echo hi\n");
    f.repo.commitAll(u"base"_s);
    f.repo.write(u"x b/y.bin"_s, QByteArray("\0two", 4));
    QFile::setPermissions(f.repo.filePath(u"x b/run.sh"_s),
                          QFile::permissions(f.repo.filePath(u"x b/run.sh"_s)) | QFile::ExeOwner);
    f.repo.write(u"x b/empty.txt"_s, QByteArray());
    f.repo.git({u"add"_s, u"x b/empty.txt"_s});

    EXPECT_EQ(summary(f.git.diff(f.entry(), DiffContext::unstaged()).result()),
              (QStringList{u"T x b/run.sh -> x b/run.sh +0 -0 hunks 0"_s,
                           u"M x b/y.bin -> x b/y.bin binary +0 -0 hunks 0"_s}));
    EXPECT_EQ(summary(f.git.diff(f.entry(), DiffContext::staged()).result()),
              QStringList{u"A x b/empty.txt -> x b/empty.txt +0 -0 hunks 0"_s});
}

// One file of the index is read as the whole index shows it, a rename by both its names; git
// counts the staged lines as the staged patch has them.
TEST_P(DiffFixture, OneFileOfTheIndexAndTheStagedCount)
{
    repo.git({u"add"_s, u"my file.txt"_s});
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::staged({u"thé.txt"_s, u"café.txt"_s})).result()),
              QStringList{u"R café.txt -> thé.txt +0 -0 hunks 0"_s});
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::staged({u"é.png"_s}), 5).result()),
              QStringList{u"M é.png -> é.png binary +0 -0 hunks 0"_s});
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::staged({u"my file.txt"_s})).result()),
              QStringList{u"M my file.txt -> my file.txt +1 -1 hunks 1"_s});
    EXPECT_TRUE(git.diff(entry(), DiffContext::unstaged({u"my file.txt"_s})).result().files.isEmpty());

    const DiffLineStat counted = git.stagedLineStat(entry()).result();
    EXPECT_EQ(counted.additions, 1);
    EXPECT_EQ(counted.deletions, 1);
    repo.git({u"reset"_s, u"-q"_s});
    const DiffLineStat none = git.stagedLineStat(entry()).result();
    EXPECT_EQ(none.additions, 0);
    EXPECT_EQ(none.deletions, 0);
}

TEST_P(DiffFixture, ContextLinesReachGit)
{
    const DiffResult result = git.diff(entry(), DiffContext::unstaged(), 0).result();
    ASSERT_EQ(result.files.size(), 1);
    ASSERT_EQ(result.files[0].hunks.size(), 1);
    const DiffHunk &hunk = result.files[0].hunks[0];
    EXPECT_EQ((std::array{hunk.oldStart, hunk.oldCount, hunk.newStart, hunk.newCount}),
              (std::array<qint64, 4>{2, 1, 2, 1}));
    EXPECT_EQ(hunk.lines.size(), 2);
}

TEST_P(DiffFixture, ACommitShowsEveryKindOfChange)
{
    const QString head = repo.commitAll(u"changes"_s);
    const QStringList all{u"M my file.txt -> my file.txt +1 -1 hunks 1"_s,
                          u"T run.sh -> run.sh +0 -0 hunks 0"_s,
                          u"R café.txt -> thé.txt +0 -0 hunks 0"_s,
                          u"M é.png -> é.png binary +0 -0 hunks 0"_s};
    EXPECT_EQ(summary(git.commitDiff(entry(), head, std::nullopt).result()), all);
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::commit(head)).result()), all);
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::commit(head, 0)).result()), all);
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::commitRange(base, u"HEAD"_s)).result()), all);

    // The list finds the rename the diff shows: one row with both names.
    FileChange renamed = change(u"thé.txt"_s, TrackedStatus::renamed);
    renamed.originalPath = u"café.txt"_s;
    EXPECT_EQ(git.commitFileChanges(entry(), head).result(),
              (QList<FileChange>{change(u"my file.txt"_s, TrackedStatus::modified),
                                 change(u"run.sh"_s, TrackedStatus::modified), renamed,
                                 change(u"é.png"_s, TrackedStatus::modified)}));
}

TEST_P(DiffFixture, AStashShowsItsWorkingTreeChanges)
{
    repo.git({u"stash"_s});
    const QString stash = repo.git({u"rev-parse"_s, u"stash@{0}"_s}).trimmed();
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::stash(stash), 1).result()),
              (QStringList{u"M my file.txt -> my file.txt +1 -1 hunks 1"_s,
                           u"T run.sh -> run.sh +0 -0 hunks 0"_s,
                           u"R café.txt -> thé.txt +0 -0 hunks 0"_s,
                           u"M é.png -> é.png binary +0 -0 hunks 0"_s}));
}

INSTANTIATE_TEST_SUITE_P(Config, DiffFixture, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "HostileUserConfig" : "Defaults");
                         });

// Names with a line break, a tab, quotes and backslashes come back whole from a commit's list,
// whatever core.quotePath says.
class CommitFileNames : public GitFixture, public testing::TestWithParam<const char *>
{
};

TEST_P(CommitFileNames, ComeBackWhole)
{
    repo.git({u"config"_s, u"core.quotePath"_s, QString::fromLatin1(GetParam())});
    const QStringList names{u"new\nline.txt"_s, u"tab\there.txt"_s, u"\"quoted\".txt"_s, u"back\\slash.txt"_s,
                            u"caf\u00e9\r.txt"_s, u"dir\nname/inner.txt"_s};
    for (const QString &name : names)
        repo.write(name, "x\n");
    const QString head = repo.commitAll(u"odd names"_s);
    QStringList paths;
    for (const FileChange &file : git.commitFileChanges(entry(), head).result())
        paths.append(file.path);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    EXPECT_EQ(paths, sorted);
}

INSTANTIATE_TEST_SUITE_P(QuotePath, CommitFileNames, testing::Values("true", "false"));

// One line per file of a commit's list: its letter, then the earlier path and " -> " for a
// rename or copy, then the path.
QStringList rows(const QList<FileChange> &files)
{
    QStringList out;
    for (const FileChange &file : files)
        out << rawValue(*file.shownStatus()) + u' ' + (file.originalPath ? *file.originalPath + u" -> "_s : QString())
                + file.path;
    return out;
}

// The same of the files of a commit's diff.
QStringList rows(const DiffResult &diff)
{
    QStringList out;
    for (const FileDiff &file : diff.files) {
        const bool paired = file.status == DiffStatus::renamed || file.status == DiffStatus::copied;
        out << rawValue(file.status) + u' ' + (paired ? file.oldPath + u" -> "_s : QString())
                + (file.newPath.isEmpty() ? file.oldPath : file.newPath);
    }
    return out;
}

// The same of git's "--name-status" lines ("R100\told\tnew"): the letter without its score.
QStringList rows(const QString &nameStatus)
{
    QStringList out;
    for (const QString &line : nameStatus.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        out << fields.at(0).left(1) + u' ' + (fields.size() > 2 ? fields.at(1) + u" -> "_s + fields.at(2) : fields.at(1));
    }
    return out;
}

struct ListCase
{
    const char *name;
    RenameCommits::Kind kind;
    // diff.renames in the repository's configuration; none leaves git's default.
    const char *renames;
    // What git show is told to do that the setting asks for.
    const char *showOption;
    QStringList expected;
};

void PrintTo(const ListCase &row, std::ostream *os)
{
    *os << row.name;
}

// A commit's list finds renames and copies as its diff does (git show, which reads diff.renames),
// so that one change is one row with both names, and a pair git does not relate stays two.
class CommitFileList : public GitFixture, public testing::TestWithParam<ListCase>
{
};

TEST_P(CommitFileList, AgreesWithTheCommitsDiffAndGitShow)
{
    if (GetParam().renames)
        repo.git({u"config"_s, u"diff.renames"_s, QString::fromLatin1(GetParam().renames)});
    const QString head = RenameCommits::commit(repo, GetParam().kind);

    const QStringList listed = rows(git.commitFileChanges(entry(), head).result());

    EXPECT_EQ(listed, GetParam().expected);
    EXPECT_EQ(listed, rows(git.commitDiff(entry(), head, std::nullopt).result()));
    EXPECT_EQ(listed, rows(repo.git({u"show"_s, u"--format="_s, QString::fromLatin1(GetParam().showOption),
                                     u"--name-status"_s, head})));
}

INSTANTIATE_TEST_SUITE_P(
    Commits, CommitFileList,
    testing::Values(
        ListCase{"PureRename", RenameCommits::Kind::pureRename, nullptr, "-M", {u"R old.txt -> new.txt"_s}},
        ListCase{"RenameWithEdit", RenameCommits::Kind::renameWithEdit, nullptr, "-M", {u"R old.txt -> new.txt"_s}},
        ListCase{"AddAndDeleteThatAreNoRename", RenameCommits::Kind::addAndDelete, nullptr, "-M",
                 {u"D a.txt"_s, u"A b.txt"_s}},
        ListCase{"CopyWithoutCopyDetection", RenameCommits::Kind::copyWithEditedSource, nullptr, "-M",
                 {u"A a_copy.txt"_s, u"M x.txt"_s}},
        ListCase{"CopyWhenTheUserAsksForCopies", RenameCommits::Kind::copyWithEditedSource, "copies", "-C",
                 {u"C x.txt -> a_copy.txt"_s, u"M x.txt"_s}},
        ListCase{"RenameWhenTheUserAsksForCopies", RenameCommits::Kind::renameWithEdit, "copy", "-C",
                 {u"R old.txt -> new.txt"_s}},
        ListCase{"RenameWhenTheUserTurnsDetectionOff", RenameCommits::Kind::pureRename, "false", "--no-renames",
                 {u"A new.txt"_s, u"D old.txt"_s}}),
    [](const testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

class DiffHistory : public GitFixture, public testing::Test
{
protected:
    // root: a.txt and b.txt; main changes a.txt, side changes b.txt; merge joins them.
    void SetUp() override
    {
        repo.write(u"a.txt"_s, "a\n");
        repo.write(u"b.txt"_s, "b\n");
        root = repo.commitAll(u"root"_s);
        repo.branch(u"side"_s);
        repo.write(u"a.txt"_s, "a2\n");
        repo.commitAll(u"main change"_s);
        repo.checkout(u"side"_s);
        repo.write(u"b.txt"_s, "b2\n");
        repo.commitAll(u"side change"_s);
        repo.checkout(u"main"_s);
        repo.git({u"merge"_s, u"--no-ff"_s, u"-m"_s, u"merge"_s, u"side"_s});
        merge = repo.head();
    }

    QString root;
    QString merge;
};

TEST_F(DiffHistory, ARootCommitIsAllAdditions)
{
    EXPECT_EQ(summary(git.commitDiff(entry(), root, std::nullopt).result()),
              (QStringList{u"A  -> a.txt +1 -0 hunks 1"_s, u"A  -> b.txt +1 -0 hunks 1"_s}));
    EXPECT_EQ(git.commitFileChanges(entry(), root).result(),
              (QList<FileChange>{change(u"a.txt"_s, TrackedStatus::added),
                                 change(u"b.txt"_s, TrackedStatus::added)}));
}

// git show leaves a root commit's diff out under log.showRoot=false: its list and its diff still
// hold every file.
TEST_F(DiffHistory, ARootCommitIsWholeWhateverLogShowRootSays)
{
    repo.git({u"config"_s, u"log.showRoot"_s, u"false"_s});
    EXPECT_EQ(summary(git.commitDiff(entry(), root, std::nullopt).result()),
              (QStringList{u"A  -> a.txt +1 -0 hunks 1"_s, u"A  -> b.txt +1 -0 hunks 1"_s}));
    EXPECT_EQ(git.commitFileChanges(entry(), root).result(),
              (QList<FileChange>{change(u"a.txt"_s, TrackedStatus::added),
                                 change(u"b.txt"_s, TrackedStatus::added)}));
}

// A merge that changed a file of its own (c.txt, in neither parent) still lists nothing: git show
// would list that file in its combined form.
TEST_F(DiffHistory, AMergeWithAChangeOfItsOwnListsNothing)
{
    repo.git({u"reset"_s, u"-q"_s, u"--hard"_s, u"HEAD^"_s});
    repo.git({u"merge"_s, u"-q"_s, u"--no-ff"_s, u"--no-commit"_s, u"side"_s});
    repo.write(u"c.txt"_s, "c\n");
    const QString own = repo.commitAll(u"merge with a change of its own"_s);
    ASSERT_TRUE(repo.git({u"show"_s, u"--format="_s, u"--name-status"_s, own}).contains(u"c.txt"_s));

    EXPECT_TRUE(git.commitFileChanges(entry(), own).result().isEmpty());
}

TEST_F(DiffHistory, ARootCommitHasNoParentToDiffAgainst)
{
    try {
        git.diff(entry(), DiffContext::commit(root, 0)).waitForFinished();
        FAIL() << "a root commit was diffed against a parent";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.command(), u"diff"_s);
        EXPECT_FALSE(error.standardError().isEmpty());
    }
}

TEST_F(DiffHistory, AMergeCommitAgainstEachParent)
{
    // As git shows a merge, in the combined form, and in the name-status form: nothing.
    EXPECT_TRUE(git.diff(entry(), DiffContext::commit(merge)).result().files.isEmpty());
    EXPECT_TRUE(git.commitFileChanges(entry(), merge).result().isEmpty());

    const QStringList fromFirst{u"M b.txt -> b.txt +1 -1 hunks 1"_s};
    const QStringList fromSecond{u"M a.txt -> a.txt +1 -1 hunks 1"_s};
    EXPECT_EQ(summary(git.commitDiff(entry(), merge, std::nullopt).result()), fromFirst);
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::commit(merge, 0)).result()), fromFirst);
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::commit(merge, 1)).result()), fromSecond);
    // Past the parents: the first parent.
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::commit(merge, 2)).result()), fromFirst);
    EXPECT_EQ(summary(git.diff(entry(), DiffContext::commit(merge, -1)).result()), fromFirst);
}

TEST_F(DiffHistory, AnOptionLikeRevisionIsNeverAnOption)
{
    try {
        git.diff(entry(), DiffContext::commitRange(u"--output=x"_s, u"HEAD"_s)).waitForFinished();
        FAIL() << "an option-like revision was accepted";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.command(), u"diff"_s);
        EXPECT_TRUE(error.standardError().contains(u"--output=x"_s)) << error.standardError().toStdString();
    }
    EXPECT_FALSE(QFile::exists(repo.filePath(u"x"_s)));

    EXPECT_THROW(git.commitDiff(entry(), u"--output=y"_s, std::nullopt).waitForFinished(),
                 GitServiceError);
    EXPECT_THROW(git.commitFileChanges(entry(), u"--output=z"_s).waitForFinished(),
                 GitServiceError);
    EXPECT_THROW(git.diff(entry(), DiffContext::commit(u"--output=w"_s, 0)).waitForFinished(),
                 GitServiceError);
    for (const QString &name : {u"y"_s, u"z"_s, u"w"_s})
        EXPECT_FALSE(QFile::exists(repo.filePath(name))) << name.toStdString();
}

} // namespace
