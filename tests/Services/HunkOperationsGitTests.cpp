#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Twenty lines, so that changes at both ends make two separate hunks.
QByteArray numberedLines(QByteArray first, QByteArray last)
{
    QByteArray text = first + "\n";
    for (int i = 2; i < 20; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    return text + last + "\n";
}

// Points the temporary folder (and git's) at a private, empty folder while it lives.
class PrivateTemporaryFolder
{
public:
    PrivateTemporaryFolder() : m_previous(qgetenv("TMPDIR")), m_hadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }
    ~PrivateTemporaryFolder()
    {
        if (m_hadPrevious)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

class HunkStagingWithGit : public testing::Test
{
protected:
    TempRepo repo;
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};

    QList<DiffHunk> hunksOf(const DiffContext &context, const QString &path)
    {
        const DiffResult result = git.diff(repo.entry(), context).result();
        for (const FileDiff &file : result.files)
            if (file.newPath == path)
                return file.hunks;
        return {};
    }
};

} // namespace

TEST_F(HunkStagingWithGit, StagesUnstagesAndDiscardsOneHunkOnly)
{
    repo.write(u"f.txt"_s, numberedLines("line 1", "line 20"));
    repo.commitAll(u"base"_s);
    repo.write(u"f.txt"_s, numberedLines("FIRST", "LAST"));

    auto hunks = hunksOf(DiffContext::unstaged(), u"f.txt"_s);
    ASSERT_EQ(hunks.size(), 2);
    git.stageHunk(repo.entry(), u"f.txt"_s, hunks[1]).waitForFinished();
    const QString cached = repo.git({u"diff"_s, u"--cached"_s});
    const QString worktree = repo.git({u"diff"_s});
    EXPECT_TRUE(cached.contains(u"+LAST"_s) && !cached.contains(u"+FIRST"_s)) << cached.toStdString();
    EXPECT_TRUE(worktree.contains(u"+FIRST"_s) && !worktree.contains(u"+LAST"_s)) << worktree.toStdString();

    const auto staged = hunksOf(DiffContext::staged(), u"f.txt"_s);
    ASSERT_EQ(staged.size(), 1);
    git.unstageHunk(repo.entry(), u"f.txt"_s, staged[0]).waitForFinished();
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s}), u""_s);

    hunks = hunksOf(DiffContext::unstaged(), u"f.txt"_s);
    ASSERT_EQ(hunks.size(), 2);
    git.discardHunk(repo.entry(), u"f.txt"_s, hunks[0]).waitForFinished();
    EXPECT_EQ(repo.read(u"f.txt"_s), numberedLines("line 1", "LAST"));
}

TEST_F(HunkStagingWithGit, KeepsTheBytesOfANonUtf8File)
{
    repo.write(u"latin.txt"_s, numberedLines("caf\xE9", "th\xE9"));
    repo.commitAll(u"base"_s);
    repo.write(u"latin.txt"_s, numberedLines("CAF\xC9", "TH\xC9"));

    const auto hunks = hunksOf(DiffContext::unstaged(), u"latin.txt"_s);
    ASSERT_EQ(hunks.size(), 2);
    git.stageHunk(repo.entry(), u"latin.txt"_s, hunks[1]).waitForFinished();
    const auto blob = TempRepo::runGit({u"cat-file"_s, u"-p"_s, u":latin.txt"_s}, repo.path());
    EXPECT_EQ(blob.out, numberedLines("caf\xE9", "TH\xC9"));

    git.discardHunk(repo.entry(), u"latin.txt"_s, hunksOf(DiffContext::unstaged(), u"latin.txt"_s)[0])
        .waitForFinished();
    EXPECT_EQ(repo.read(u"latin.txt"_s), numberedLines("caf\xE9", "TH\xC9"));
}

TEST_F(HunkStagingWithGit, AStaleHunkIsNotFoundAndNothingIsApplied)
{
    repo.write(u"f.txt"_s, numberedLines("line 1", "line 20"));
    repo.commitAll(u"base"_s);
    repo.write(u"f.txt"_s, numberedLines("FIRST", "line 20"));
    const auto hunks = hunksOf(DiffContext::unstaged(), u"f.txt"_s);
    ASSERT_EQ(hunks.size(), 1);
    repo.write(u"f.txt"_s, "other\n");

    const PrivateTemporaryFolder temporary;
    try {
        git.stageHunk(repo.entry(), u"f.txt"_s, hunks[0]).waitForFinished();
        FAIL() << "a stale hunk was staged";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.errorDescription(),
                  u"Failed to parse git apply: target hunk not found \u2014 file may have changed since you viewed the diff"_s);
    }
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s}), u""_s);
    EXPECT_EQ(temporary.entries(), QStringList());
}

TEST_F(HunkStagingWithGit, AHostileConfigurationAndGlobNamesStageTheRightFile)
{
    repo.write(u"src/a.c"_s, numberedLines("line 1", "line 20"));
    repo.write(u"a.c"_s, numberedLines("line 1", "line 20"));
    repo.write(u"[id].txt"_s, "one\n");
    repo.write(u"i.txt"_s, "uno\n");
    repo.commitAll(u"base"_s);
    repo.git({u"config"_s, u"diff.noprefix"_s, u"true"_s});
    repo.git({u"config"_s, u"color.ui"_s, u"always"_s});
    repo.write(u"src/a.c"_s, numberedLines("FIRST", "line 20"));
    repo.write(u"a.c"_s, numberedLines("FIRST", "line 20"));
    repo.write(u"[id].txt"_s, "two\n");
    repo.write(u"i.txt"_s, "dos\n");

    git.stageHunk(repo.entry(), u"src/a.c"_s, hunksOf(DiffContext::unstaged(), u"src/a.c"_s).value(0))
        .waitForFinished();
    git.stageHunk(repo.entry(), u"[id].txt"_s, hunksOf(DiffContext::unstaged(), u"[id].txt"_s).value(0))
        .waitForFinished();
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s}), u"[id].txt\nsrc/a.c\n"_s);
}

TEST_F(HunkStagingWithGit, DiscardChangesRestoresTheWorktreeAndOptionallyTheIndex)
{
    repo.write(u"f.txt"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.write(u"f.txt"_s, "staged\n");
    repo.git({u"add"_s, u"f.txt"_s});
    repo.write(u"f.txt"_s, "worktree\n");

    git.discardChanges(repo.entry(), u"f.txt"_s).waitForFinished();
    EXPECT_EQ(repo.read(u"f.txt"_s), QByteArray("staged\n"));
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s}), u"f.txt\n"_s);

    git.discardChanges(repo.entry(), u"f.txt"_s, true).waitForFinished();
    EXPECT_EQ(repo.read(u"f.txt"_s), QByteArray("base\n"));
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s}), u""_s);
}

namespace {

enum class TypeChangeStep { stageDeletion, stageAddition, unstageDeletion, unstageAddition };

struct TypeChangeRow
{
    const char *name;
    TypeChangeStep step;
    bool succeeds;
    // "ls-files -s link" afterwards, with the blob names of the link and the file.
    QString indexEntry;

    friend void PrintTo(const TypeChangeRow &row, std::ostream *os) { *os << row.name; }
};

const QString linkEntry = u"120000 1de565933b05f74c75ff9a6520af5f9f8a5a2f1d 0\tlink\n"_s;
const QString fileEntry = u"100644 814f4a422927b82f5f8a43f8fab6d3839e3983f2 0\tlink\n"_s;

class TypeChangeHunk : public HunkStagingWithGit, public testing::WithParamInterface<TypeChangeRow>
{
protected:
    // Every hunk shown for the path, whichever of the two sections holds it.
    QList<DiffHunk> allHunksOf(const DiffContext &context)
    {
        QList<DiffHunk> hunks;
        for (const FileDiff &file : git.diff(repo.entry(), context).result().files)
            if (file.oldPath == u"link"_s || file.newPath == u"link"_s)
                hunks += file.hunks;
        return hunks;
    }
};

} // namespace

// A symlink replaced by a file shows two hunks for one path: the link's deletion and the file's
// addition. Each hunk is applied with its own section's header, so the index never gets content
// that neither side has (an empty file), and a hunk git cannot apply changes nothing.
TEST_P(TypeChangeHunk, AppliesItsOwnSectionOrNothing)
{
    const TypeChangeRow &row = GetParam();
    ASSERT_TRUE(QFile::link(u"target"_s, repo.filePath(u"link"_s)));
    repo.commitAll(u"base"_s);
    repo.remove(u"link"_s);
    repo.write(u"link"_s, "one\ntwo\n");
    const bool unstaging = row.step == TypeChangeStep::unstageDeletion || row.step == TypeChangeStep::unstageAddition;
    if (unstaging)
        repo.git({u"add"_s, u"link"_s});
    const DiffContext context = unstaging ? DiffContext::staged() : DiffContext::unstaged();
    const QList<DiffHunk> hunks = allHunksOf(context);
    ASSERT_EQ(hunks.size(), 2);
    const DiffHunk &deletion = hunks[0];
    const DiffHunk &addition = hunks[1];
    ASSERT_EQ(deletion.newCount, 0);
    ASSERT_EQ(addition.oldCount, 0);

    QFuture<void> done;
    switch (row.step) {
    case TypeChangeStep::stageDeletion: done = git.stageHunk(repo.entry(), u"link"_s, deletion); break;
    case TypeChangeStep::stageAddition: done = git.stageHunk(repo.entry(), u"link"_s, addition); break;
    case TypeChangeStep::unstageDeletion: done = git.unstageHunk(repo.entry(), u"link"_s, deletion); break;
    case TypeChangeStep::unstageAddition: done = git.unstageHunk(repo.entry(), u"link"_s, addition); break;
    }
    try {
        done.waitForFinished();
        EXPECT_TRUE(row.succeeds) << "the hunk was applied";
    } catch (const GitServiceError &error) {
        EXPECT_FALSE(row.succeeds) << error.errorDescription().toStdString();
        EXPECT_EQ(error.command(), u"apply"_s);
    }
    EXPECT_EQ(repo.git({u"ls-files"_s, u"-s"_s, u"--"_s, u"link"_s}), row.indexEntry);
    EXPECT_EQ(repo.read(u"link"_s), "one\ntwo\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TypeChangeHunk,
    testing::Values(
        // The link leaves the index; the file is then untracked.
        TypeChangeRow{"stageDeletion", TypeChangeStep::stageDeletion, true, QString()},
        // The link is still in the index: git refuses to add a file over it.
        TypeChangeRow{"stageAddition", TypeChangeStep::stageAddition, false, linkEntry},
        TypeChangeRow{"unstageDeletion", TypeChangeStep::unstageDeletion, false, fileEntry},
        TypeChangeRow{"unstageAddition", TypeChangeStep::unstageAddition, true, QString()}),
    [](const testing::TestParamInfo<TypeChangeRow> &info) { return std::string(info.param.name); });
