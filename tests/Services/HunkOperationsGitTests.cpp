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
