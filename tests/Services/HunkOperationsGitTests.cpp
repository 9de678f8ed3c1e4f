#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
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
    git.stageHunk(repo.entry(), u"f.txt"_s, std::nullopt, hunks[1]).waitForFinished();
    const QString cached = repo.git({u"diff"_s, u"--cached"_s});
    const QString worktree = repo.git({u"diff"_s});
    EXPECT_TRUE(cached.contains(u"+LAST"_s) && !cached.contains(u"+FIRST"_s)) << cached.toStdString();
    EXPECT_TRUE(worktree.contains(u"+FIRST"_s) && !worktree.contains(u"+LAST"_s)) << worktree.toStdString();

    const auto staged = hunksOf(DiffContext::staged(), u"f.txt"_s);
    ASSERT_EQ(staged.size(), 1);
    git.unstageHunk(repo.entry(), u"f.txt"_s, std::nullopt, staged[0]).waitForFinished();
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s}), u""_s);

    hunks = hunksOf(DiffContext::unstaged(), u"f.txt"_s);
    ASSERT_EQ(hunks.size(), 2);
    git.discardHunk(repo.entry(), u"f.txt"_s, std::nullopt, hunks[0]).waitForFinished();
    EXPECT_EQ(repo.read(u"f.txt"_s), numberedLines("line 1", "LAST"));
}

TEST_F(HunkStagingWithGit, KeepsTheBytesOfANonUtf8File)
{
    repo.write(u"latin.txt"_s, numberedLines("caf\xE9", "th\xE9"));
    repo.commitAll(u"base"_s);
    repo.write(u"latin.txt"_s, numberedLines("CAF\xC9", "TH\xC9"));

    const auto hunks = hunksOf(DiffContext::unstaged(), u"latin.txt"_s);
    ASSERT_EQ(hunks.size(), 2);
    git.stageHunk(repo.entry(), u"latin.txt"_s, std::nullopt, hunks[1]).waitForFinished();
    const auto blob = TempRepo::runGit({u"cat-file"_s, u"-p"_s, u":latin.txt"_s}, repo.path());
    EXPECT_EQ(blob.out, numberedLines("caf\xE9", "TH\xC9"));

    git.discardHunk(repo.entry(), u"latin.txt"_s, std::nullopt, hunksOf(DiffContext::unstaged(), u"latin.txt"_s)[0])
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
        git.stageHunk(repo.entry(), u"f.txt"_s, std::nullopt, hunks[0]).waitForFinished();
        FAIL() << "a stale hunk was staged";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.errorDescription(),
                  u"Failed to parse git apply: target hunk not found \u2014 file may have changed since you viewed the diff"_s);
    }
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s}), u""_s);
    EXPECT_EQ(temporary.entries(), QStringList());
}

namespace {

enum class HunkStep { stage, unstage, discard };

// Two hunks of a file, the first adding two lines; one action on the first hunk, then one on a
// hunk as the pane showed it before that action.
struct MovedHunkCase
{
    const char *name;
    // The hunks are taken from the index side, all changes staged first.
    bool fromIndex;
    HunkStep first;
    HunkStep second;
    // Which of the two shown hunks the second action is on.
    int secondHunk;
    bool found;
    QString status;
    QByteArray worktree;

    friend void PrintTo(const MovedHunkCase &row, std::ostream *os) { *os << row.name; }
};

QByteArray withTwoAdded(const QByteArray &last)
{
    return "line 1\nNEW A\nNEW B\n" + numberedLines("line 2", last).sliced(7);
}

class MovedHunk : public HunkStagingWithGit, public testing::WithParamInterface<MovedHunkCase>
{
protected:
    void act(HunkStep step, const DiffHunk &hunk)
    {
        switch (step) {
        case HunkStep::stage: git.stageHunk(repo.entry(), u"f.txt"_s, std::nullopt, hunk).waitForFinished(); break;
        case HunkStep::unstage: git.unstageHunk(repo.entry(), u"f.txt"_s, std::nullopt, hunk).waitForFinished(); break;
        case HunkStep::discard: git.discardHunk(repo.entry(), u"f.txt"_s, std::nullopt, hunk).waitForFinished(); break;
        }
    }
};

} // namespace

// The earlier action moved the lines after its hunk: the later one still finds its hunk by its
// lines and does what git's two steps would do; a hunk already moved is not found, and nothing
// is done.
TEST_P(MovedHunk, IsFoundByItsLines)
{
    const MovedHunkCase &row = GetParam();
    repo.write(u"f.txt"_s, numberedLines("line 1", "line 20"));
    repo.commitAll(u"base"_s);
    repo.write(u"f.txt"_s, withTwoAdded("LAST"));
    if (row.fromIndex)
        repo.git({u"add"_s, u"f.txt"_s});
    const QList<DiffHunk> hunks = hunksOf(row.fromIndex ? DiffContext::staged() : DiffContext::unstaged(), u"f.txt"_s);
    ASSERT_EQ(hunks.size(), 2);

    act(row.first, hunks[0]);
    bool notFound = false;
    try {
        act(row.second, hunks[row.secondHunk]);
    } catch (const GitServiceError &error) {
        notFound = error.isHunkNotFound();
        EXPECT_TRUE(notFound) << error.errorDescription().toStdString();
    }
    EXPECT_EQ(notFound, !row.found);
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), row.status);
    EXPECT_EQ(repo.read(u"f.txt"_s), row.worktree);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MovedHunk,
    testing::Values(
        MovedHunkCase{"stageThenStageTheOther", false, HunkStep::stage, HunkStep::stage, 1, true, u"M  f.txt\n"_s,
                      withTwoAdded("LAST")},
        MovedHunkCase{"stageThenDiscardTheOther", false, HunkStep::stage, HunkStep::discard, 1, true,
                      u"M  f.txt\n"_s, withTwoAdded("line 20")},
        MovedHunkCase{"discardThenStageTheOther", false, HunkStep::discard, HunkStep::stage, 1, true,
                      u"M  f.txt\n"_s, numberedLines("line 1", "LAST")},
        MovedHunkCase{"unstageThenUnstageTheOther", true, HunkStep::unstage, HunkStep::unstage, 1, true,
                      u" M f.txt\n"_s, withTwoAdded("LAST")},
        MovedHunkCase{"stageThenDiscardTheSame", false, HunkStep::stage, HunkStep::discard, 0, false,
                      u"MM f.txt\n"_s, withTwoAdded("LAST")},
        MovedHunkCase{"stageThenStageTheSame", false, HunkStep::stage, HunkStep::stage, 0, false,
                      u"MM f.txt\n"_s, withTwoAdded("LAST")},
        MovedHunkCase{"unstageThenUnstageTheSame", true, HunkStep::unstage, HunkStep::unstage, 0, false,
                      u"MM f.txt\n"_s, withTwoAdded("LAST")}),
    [](const testing::TestParamInfo<MovedHunkCase> &info) { return std::string(info.param.name); });

// A line of the hunk edited again after the hunk was shown: the text never shown is kept.
TEST_F(HunkStagingWithGit, AHunkWhoseLineWasEditedAgainIsNotDiscarded)
{
    repo.write(u"f.txt"_s, numberedLines("line 1", "line 20"));
    repo.commitAll(u"base"_s);
    repo.write(u"f.txt"_s, numberedLines("FIRST", "LAST"));
    const QList<DiffHunk> hunks = hunksOf(DiffContext::unstaged(), u"f.txt"_s);
    ASSERT_EQ(hunks.size(), 2);
    repo.write(u"f.txt"_s, numberedLines("FIRST", "LAST, edited again"));

    try {
        git.discardHunk(repo.entry(), u"f.txt"_s, std::nullopt, hunks[1]).waitForFinished();
        FAIL() << "a hunk no longer shown was discarded";
    } catch (const GitServiceError &error) {
        EXPECT_TRUE(error.isHunkNotFound()) << error.errorDescription().toStdString();
    }
    EXPECT_EQ(repo.read(u"f.txt"_s), numberedLines("FIRST", "LAST, edited again"));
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

    git.stageHunk(repo.entry(), u"src/a.c"_s, std::nullopt, hunksOf(DiffContext::unstaged(), u"src/a.c"_s).value(0))
        .waitForFinished();
    git.stageHunk(repo.entry(), u"[id].txt"_s, std::nullopt, hunksOf(DiffContext::unstaged(), u"[id].txt"_s).value(0))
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
    case TypeChangeStep::stageDeletion: done = git.stageHunk(repo.entry(), u"link"_s, std::nullopt, deletion); break;
    case TypeChangeStep::stageAddition: done = git.stageHunk(repo.entry(), u"link"_s, std::nullopt, addition); break;
    case TypeChangeStep::unstageDeletion: done = git.unstageHunk(repo.entry(), u"link"_s, std::nullopt, deletion); break;
    case TypeChangeStep::unstageAddition: done = git.unstageHunk(repo.entry(), u"link"_s, std::nullopt, addition); break;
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

namespace {

// Forty numbered lines, line 3 and line 35 replaced where a text is given: far enough apart for
// git to show two hunks.
QByteArray fortyLines(const char *third = nullptr, const char *thirtyFifth = nullptr)
{
    QByteArray text;
    for (int i = 1; i <= 40; ++i) {
        if (i == 3 && third)
            text += QByteArray(third) + "\n";
        else if (i == 35 && thirtyFifth)
            text += QByteArray(thirtyFifth) + "\n";
        else
            text += QByteArray::number(i) + "\n";
    }
    return text;
}

// The file with the edits of the given hunks (0: line 3, 1: line 35).
QByteArray edited(bool first, bool second) { return fortyLines(first ? "three" : nullptr, second ? "thirty-five" : nullptr); }

enum class Renaming {
    // git mv, both edits staged.
    stagedRename,
    // A copy with both edits staged; its source changed at the same place, so that git shows a
    // hunk of the same numbers for it (diff.renames=copies).
    stagedCopy,
    // mv, both edits, add -N: listed as " R".
    intentToAddRename,
    // cp, both edits, add -N, the source changed in the working tree: listed as " C".
    intentToAddCopy,
    // git mv staged as it is, both edits in the working tree only.
    renameInIndexEditedInWorktree,
};

struct RenameRow
{
    const char *name;
    Renaming renaming;
    HunkStep step;
    int hunk;
    // `git diff --cached --name-status` afterwards, as a pattern.
    const char *cachedNames;
    // `git ls-files` afterwards.
    QString indexedNames;
    // The opposite action on the hunk now shown on the other side gives the index back byte for
    // byte.
    bool roundTrip;

    friend void PrintTo(const RenameRow &row, std::ostream *os) { *os << row.name; }
};

const QString oldName = u"old_name.txt"_s;
const QString newName = u"new_name.txt"_s;

class RenamedFileHunk : public HunkStagingWithGit, public testing::WithParamInterface<RenameRow>
{
protected:
    void setUpRenaming(Renaming renaming)
    {
        repo.write(oldName, fortyLines());
        repo.commitAll(u"base"_s);
        const QByteArray sourceChanged = fortyLines("tres");
        switch (renaming) {
        case Renaming::stagedRename:
            repo.git({u"mv"_s, oldName, newName});
            repo.write(newName, edited(true, true));
            repo.git({u"add"_s, u"-A"_s});
            break;
        case Renaming::stagedCopy:
            repo.git({u"config"_s, u"diff.renames"_s, u"copies"_s});
            repo.write(newName, edited(true, true));
            repo.write(oldName, sourceChanged);
            repo.git({u"add"_s, u"-A"_s});
            break;
        case Renaming::intentToAddRename:
            repo.remove(oldName);
            repo.write(newName, edited(true, true));
            repo.git({u"add"_s, u"-N"_s, newName});
            break;
        case Renaming::intentToAddCopy:
            repo.git({u"config"_s, u"diff.renames"_s, u"copies"_s});
            repo.write(newName, edited(true, true));
            repo.write(oldName, sourceChanged);
            repo.git({u"add"_s, u"-N"_s, newName});
            break;
        case Renaming::renameInIndexEditedInWorktree:
            repo.git({u"mv"_s, oldName, newName});
            repo.write(newName, edited(true, true));
            break;
        }
    }

    // The hunks shown for the new name, asked for with both names as the diff pane asks.
    QList<DiffHunk> shownHunks(bool staged)
    {
        const QStringList names{newName, oldName};
        return hunksOf(staged ? DiffContext::staged(names) : DiffContext::unstaged(names), newName);
    }

    void act(HunkStep step, const DiffHunk &hunk)
    {
        switch (step) {
        case HunkStep::stage: git.stageHunk(repo.entry(), newName, oldName, hunk).waitForFinished(); break;
        case HunkStep::unstage: git.unstageHunk(repo.entry(), newName, oldName, hunk).waitForFinished(); break;
        case HunkStep::discard: git.discardHunk(repo.entry(), newName, oldName, hunk).waitForFinished(); break;
        }
    }

    QByteArray indexed(const QString &name)
    {
        return TempRepo::runGit({u"cat-file"_s, u"-p"_s, u":"_s + name}, repo.path()).out;
    }
};

} // namespace

// The diff of a renamed or copied file is asked for with both names; each of its hunks moves on
// its own, and the file keeps its new name and its source.
TEST_P(RenamedFileHunk, MovesTheHunkAndKeepsTheRenameOrCopy)
{
    const RenameRow &row = GetParam();
    setUpRenaming(row.renaming);
    const QString indexBefore = repo.git({u"ls-files"_s, u"-s"_s});
    const QString sourceBefore = repo.git({u"ls-files"_s, u"-s"_s, u"--"_s, oldName});
    const QByteArray sourceOnDisk = QFile::exists(repo.filePath(oldName)) ? repo.read(oldName) : QByteArray();

    const QList<DiffHunk> hunks = shownHunks(row.step == HunkStep::unstage);
    ASSERT_EQ(hunks.size(), 2);
    ASSERT_NO_THROW(act(row.step, hunks[row.hunk]));

    const bool first = row.hunk == 0;
    switch (row.step) {
    case HunkStep::unstage:
        EXPECT_EQ(indexed(newName), edited(!first, first));
        break;
    case HunkStep::stage:
        EXPECT_EQ(indexed(newName), edited(first, !first));
        break;
    case HunkStep::discard:
        EXPECT_EQ(repo.git({u"ls-files"_s, u"-s"_s}), indexBefore);
        break;
    }
    EXPECT_EQ(repo.read(newName), row.step == HunkStep::discard ? edited(!first, first) : edited(true, true));
    EXPECT_EQ(repo.git({u"ls-files"_s}), row.indexedNames);
    const QString cachedNames = repo.git({u"diff"_s, u"--cached"_s, u"--name-status"_s});
    EXPECT_TRUE(QRegularExpression(QString::fromLatin1(row.cachedNames)).match(cachedNames).hasMatch())
        << cachedNames.toStdString();
    // The source of a copy, and of a rename that is only in the working tree, is never touched.
    if (row.indexedNames.contains(oldName)) {
        EXPECT_EQ(repo.git({u"ls-files"_s, u"-s"_s, u"--"_s, oldName}), sourceBefore);
    }
    if (!sourceOnDisk.isEmpty()) {
        EXPECT_EQ(repo.read(oldName), sourceOnDisk);
    }

    if (row.step != HunkStep::discard) {
        // What moved is now a hunk of the other side, and only it.
        const QList<DiffHunk> moved = shownHunks(row.step == HunkStep::stage);
        const QList<DiffHunk> left = shownHunks(row.step == HunkStep::unstage);
        EXPECT_EQ(left.size(), 1);
        if (row.roundTrip) {
            ASSERT_EQ(moved.size(), 1);
            act(row.step == HunkStep::stage ? HunkStep::unstage : HunkStep::stage, moved[0]);
            EXPECT_EQ(repo.git({u"ls-files"_s, u"-s"_s}), indexBefore);
            EXPECT_EQ(repo.read(newName), edited(true, true));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RenamedFileHunk,
    testing::Values(
        RenameRow{"unstageFirstOfStagedRename", Renaming::stagedRename, HunkStep::unstage, 0,
                  "^R\\d{3}\\told_name.txt\\tnew_name.txt\\n$", u"new_name.txt\n"_s, true},
        RenameRow{"unstageSecondOfStagedRename", Renaming::stagedRename, HunkStep::unstage, 1,
                  "^R\\d{3}\\told_name.txt\\tnew_name.txt\\n$", u"new_name.txt\n"_s, true},
        RenameRow{"unstageFirstOfStagedCopy", Renaming::stagedCopy, HunkStep::unstage, 0,
                  "^C\\d{3}\\told_name.txt\\tnew_name.txt\\nM\\told_name.txt\\n$", u"new_name.txt\nold_name.txt\n"_s,
                  true},
        RenameRow{"unstageSecondOfStagedCopy", Renaming::stagedCopy, HunkStep::unstage, 1,
                  "^C\\d{3}\\told_name.txt\\tnew_name.txt\\nM\\told_name.txt\\n$", u"new_name.txt\nold_name.txt\n"_s,
                  true},
        // Staged, the rename takes the hunk with it: the old name leaves the index.
        RenameRow{"stageFirstOfIntentToAddRename", Renaming::intentToAddRename, HunkStep::stage, 0,
                  "^R\\d{3}\\told_name.txt\\tnew_name.txt\\n$", u"new_name.txt\n"_s, false},
        RenameRow{"stageSecondOfIntentToAddRename", Renaming::intentToAddRename, HunkStep::stage, 1,
                  "^R\\d{3}\\told_name.txt\\tnew_name.txt\\n$", u"new_name.txt\n"_s, false},
        RenameRow{"discardFirstOfIntentToAddRename", Renaming::intentToAddRename, HunkStep::discard, 0, "^$",
                  u"new_name.txt\nold_name.txt\n"_s, false},
        RenameRow{"discardSecondOfIntentToAddRename", Renaming::intentToAddRename, HunkStep::discard, 1, "^$",
                  u"new_name.txt\nold_name.txt\n"_s, false},
        // A copy's source stays as it is: unchanged in the index, the copy is a new file there.
        RenameRow{"stageFirstOfIntentToAddCopy", Renaming::intentToAddCopy, HunkStep::stage, 0,
                  "^A\\tnew_name.txt\\n$", u"new_name.txt\nold_name.txt\n"_s, false},
        RenameRow{"discardFirstOfIntentToAddCopy", Renaming::intentToAddCopy, HunkStep::discard, 0, "^$",
                  u"new_name.txt\nold_name.txt\n"_s, false},
        RenameRow{"stageFirstOfAnIndexedRename", Renaming::renameInIndexEditedInWorktree, HunkStep::stage, 0,
                  "^R\\d{3}\\told_name.txt\\tnew_name.txt\\n$", u"new_name.txt\n"_s, true},
        RenameRow{"discardSecondOfAnIndexedRename", Renaming::renameInIndexEditedInWorktree, HunkStep::discard, 1,
                  "^R100\\told_name.txt\\tnew_name.txt\\n$", u"new_name.txt\n"_s, false}),
    [](const testing::TestParamInfo<RenameRow> &info) { return std::string(info.param.name); });

namespace {

struct ModeRow
{
    const char *name;
    // The committed file is executable; the working tree's is the other way.
    bool committedExecutable;
    HunkStep step;
    int hunk;

    friend void PrintTo(const ModeRow &row, std::ostream *os) { *os << row.name; }
};

class ModeChangeHunk : public HunkStagingWithGit, public testing::WithParamInterface<ModeRow>
{
protected:
    bool executableOnDisk() const { return QFileInfo(repo.filePath(u"run.sh"_s)).permissions() & QFileDevice::ExeOwner; }
    void setExecutable(bool executable) const
    {
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (executable)
            permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(repo.filePath(u"run.sh"_s), permissions));
    }
    // The mode `ls-files -s` gives the path in the index.
    QString indexedMode() const { return repo.git({u"ls-files"_s, u"-s"_s, u"--"_s, u"run.sh"_s}).left(6); }
};

} // namespace

// The mode is git's own question apart from any hunk: a hunk action moves the hunk's lines, and
// the mode stays where it is, in the index and on disk.
TEST_P(ModeChangeHunk, MovesTheLinesAndNeverTheMode)
{
    const ModeRow &row = GetParam();
    repo.write(u"run.sh"_s, fortyLines());
    setExecutable(row.committedExecutable);
    repo.commitAll(u"base"_s);
    setExecutable(!row.committedExecutable);
    repo.write(u"run.sh"_s, edited(true, true));
    if (row.step == HunkStep::unstage)
        repo.git({u"add"_s, u"run.sh"_s});
    const QString modeBefore = indexedMode();
    const bool executableBefore = executableOnDisk();
    ASSERT_EQ(executableBefore, !row.committedExecutable);

    const QList<DiffHunk> hunks =
        hunksOf(row.step == HunkStep::unstage ? DiffContext::staged() : DiffContext::unstaged(), u"run.sh"_s);
    ASSERT_EQ(hunks.size(), 2);
    const DiffHunk &hunk = hunks[row.hunk];
    switch (row.step) {
    case HunkStep::stage: git.stageHunk(repo.entry(), u"run.sh"_s, std::nullopt, hunk).waitForFinished(); break;
    case HunkStep::unstage: git.unstageHunk(repo.entry(), u"run.sh"_s, std::nullopt, hunk).waitForFinished(); break;
    case HunkStep::discard: git.discardHunk(repo.entry(), u"run.sh"_s, std::nullopt, hunk).waitForFinished(); break;
    }

    EXPECT_EQ(indexedMode(), modeBefore);
    EXPECT_EQ(executableOnDisk(), executableBefore);
    const bool first = row.hunk == 0;
    const auto indexed = [&] { return TempRepo::runGit({u"cat-file"_s, u"-p"_s, u":run.sh"_s}, repo.path()).out; };
    switch (row.step) {
    case HunkStep::stage: EXPECT_EQ(indexed(), edited(first, !first)); break;
    case HunkStep::unstage: EXPECT_EQ(indexed(), edited(!first, first)); break;
    case HunkStep::discard: EXPECT_EQ(indexed(), fortyLines()); break;
    }
    EXPECT_EQ(repo.read(u"run.sh"_s), row.step == HunkStep::discard ? edited(!first, first) : edited(true, true));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ModeChangeHunk,
    testing::Values(ModeRow{"stageFirstAfterChmodPlusX", false, HunkStep::stage, 0},
                    ModeRow{"stageSecondAfterChmodPlusX", false, HunkStep::stage, 1},
                    ModeRow{"unstageFirstAfterChmodPlusX", false, HunkStep::unstage, 0},
                    ModeRow{"discardFirstAfterChmodPlusX", false, HunkStep::discard, 0},
                    ModeRow{"discardSecondAfterChmodPlusX", false, HunkStep::discard, 1},
                    ModeRow{"stageSecondAfterChmodMinusX", true, HunkStep::stage, 1},
                    ModeRow{"unstageSecondAfterChmodMinusX", true, HunkStep::unstage, 1},
                    ModeRow{"discardFirstAfterChmodMinusX", true, HunkStep::discard, 0}),
    [](const testing::TestParamInfo<ModeRow> &info) { return std::string(info.param.name); });
