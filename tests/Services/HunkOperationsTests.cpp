/*
 * Checks which git commands the hunk and discard operations issue, with a fake executor that
 * records each call and hands back canned output or a chosen error. A hunk test scripts the answer
 * to the fresh diff, starts one of three actions with a hunk parsed from the same kind of text,
 * waits on the future and then inspects the recorded calls, the patch and the log. The patch is
 * gone once the operation ends, so a hook captures it during the apply call. TMPDIR points at an
 * empty private folder throughout, which lets a leftover patch show up as a directory entry.
 */
#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Parsing/DiffParser.h"
#include "Services/Preferences.h"
#include "support/FakeGitExecutor.h"
#include "support/RecordingLogSink.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString notFound =
    u"Failed to parse git apply: target hunk not found \u2014 file may have changed since you viewed the diff"_s;

// Expected in every diff command, in exactly this order, since the argument lists are compared
// whole. Explicit prefixes and no colour keep the output parseable when the user's git
// configuration says otherwise, for example with diff.noprefix or color.ui=always.
const QStringList machineFormat{u"--no-color"_s, u"--no-ext-diff"_s, u"--src-prefix=a/"_s, u"--dst-prefix=b/"_s};

const QByteArray fileHeader = "diff --git a/f.txt b/f.txt\n"
                              "index 1111111..2222222 100644\n"
                              "--- a/f.txt\n"
                              "+++ b/f.txt\n";
// Both hunks belong to one file and each swaps a single line between two context lines, hence the
// counts of 3. The distinct start lines, 1 and 20, make it visible which of them ended up in a
// patch or a log line.
const QByteArray firstHunk = "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n";
const QByteArray secondHunk = "@@ -20,3 +20,3 @@ tail\n x\n-y\n+Y\n z\n";

// The hunk as the pane showed it.
DiffHunk shown(const QByteArray &hunkText)
{
    // value(0) falls back to a default-constructed element if parsing yields no file or no hunk,
    // so a parser failure surfaces as a failed expectation and not as an out-of-range access.
    return GitOutputParser::parseDiff(QString::fromUtf8(fileHeader + hunkText)).files.value(0).hunks.value(0);
}

RepoEntry repoAt(const QString &path)
{
    RepoEntry repo;
    repo.path = path;
    repo.gitDirPath = path + u"/.git"_s;
    return repo;
}

// Flips a process-wide logging switch for one scope, so that paths appear in the recorded log
// lines. The destructor sets it to false whatever it was before, so nested instances would end the
// effect early.
struct ShowPrivateData
{
    ShowPrivateData() { Log::setShowsPrivateData(true); }
    ~ShowPrivateData() { Log::setShowsPrivateData(false); }
};

// Points the temporary folder at a private, empty folder for the test's lifetime.
class PrivateTemporaryFolder
{
public:
    // Members are initialised in declaration order, so m_dir is created under the old TMPDIR
    // before the body redirects the variable. The separate flag is needed because qgetenv returns
    // an empty array both for an unset variable and for an empty one.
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
    QString path() const { return m_dir.path(); }
    // Hidden and system entries are included so that a leftover dot file or broken link also
    // counts.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

// What the apply run found in its patch file while it ran.
struct SeenPatch
{
    QString path;
    QByteArray bytes;
    // Stays -1 if stat fails, which can never equal the expected 0600.
    int mode = -1;
};

enum class Action { stage, unstage, discard };

// One row per action. diffArgs is the complete diff command, while applyOptions holds only what
// stands between "apply" and the patch path, as that path differs on each run.
struct ActionCase
{
    std::string name;
    Action action;
    QStringList diffArgs;
    QStringList applyOptions;
    const char *logFormat;

    friend void PrintTo(const ActionCase &row, std::ostream *os) { *os << row.name; }
};

class HunkOperation : public testing::TestWithParam<ActionCase>
{
protected:
    QFuture<void> start(const DiffHunk &hunk)
    {
        switch (GetParam().action) {
        case Action::stage:
            return git.stageHunk(repo, u"f.txt"_s, std::nullopt, hunk);
        case Action::unstage:
            return git.unstageHunk(repo, u"f.txt"_s, std::nullopt, hunk);
        case Action::discard:
            return git.discardHunk(repo, u"f.txt"_s, std::nullopt, hunk);
        }
        return {};
    }

    // Records the patch file as the apply run sees it.
    void watchApply()
    {
        // The patch has to be read inside this hook, because the operation deletes it before its
        // future finishes.
        executor->setOnCall([this](const FakeGitExecutor::Call &call) {
            if (call.args.value(0) != u"apply"_s)
                return;
            SeenPatch seen;
            seen.path = call.args.last();
            QFile file(seen.path);
            if (file.open(QIODevice::ReadOnly))
                seen.bytes = file.readAll();
            struct stat info {};
            // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
            if (::stat(QFile::encodeName(seen.path).constData(), &info) == 0)
                seen.mode = int(info.st_mode & 07777);
            // Taken only for the assignment, after the file has been read; it guards m_seen in
            // case the hook runs on another thread than the test.
            std::lock_guard lock(m_mutex);
            m_seen = seen;
        });
    }
    std::optional<SeenPatch> seen() const
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    QStringList applyArgs(const QString &patchPath) const
    {
        return QStringList{u"apply"_s} + GetParam().applyOptions + QStringList{patchPath};
    }

    // Declared first so that TMPDIR is redirected before the service exists and restored only
    // after the service is destroyed. The executor must likewise precede git, which is constructed
    // from it.
    PrivateTemporaryFolder temporary;
    std::shared_ptr<FakeGitExecutor> executor = std::make_shared<FakeGitExecutor>();
    NativeGitService git{executor, Preferences::shared()};
    RepoEntry repo = repoAt(u"/r"_s);

private:
    mutable std::mutex m_mutex;
    std::optional<SeenPatch> m_seen;
};

TEST_P(HunkOperation, AppliesAPrivatePatchOfTheOneHunkAndRemovesIt)
{
    ShowPrivateData showPrivate;
    RecordingLogSink sink;
    // The answer holds both hunks, so a patch with just the second one proves that the operation
    // picked it out.
    executor->answerRaw(GetParam().diffArgs, fileHeader + firstHunk + secondHunk);
    watchApply();

    start(shown(secondHunk)).waitForFinished();

    const QList<FakeGitExecutor::Call> calls = executor->calls();
    // Fatal on purpose: the checks below index the second call.
    ASSERT_EQ(calls.size(), 2);
    // The diff comes back as bytes; the apply's output is not used.
    EXPECT_EQ(calls.at(0).args, GetParam().diffArgs);
    EXPECT_TRUE(calls.at(0).raw);
    EXPECT_EQ(calls.at(0).repoPath, u"/r"_s);
    const QString patchPath = calls.at(1).args.last();
    EXPECT_EQ(calls.at(1).args, applyArgs(patchPath));
    EXPECT_EQ(calls.at(1).repoPath, u"/r"_s);

    static const QRegularExpression name(u"^tovik_hunk_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.patch$"_s);
    // absolutePath does not resolve symbolic links but canonicalPath does, so the operation must
    // hand git an already resolved path.
    EXPECT_EQ(QFileInfo(patchPath).absolutePath(), QDir(temporary.path()).canonicalPath());
    EXPECT_TRUE(name.match(QFileInfo(patchPath).fileName()).hasMatch()) << patchPath.toStdString();

    const std::optional<SeenPatch> patch = seen();
    ASSERT_TRUE(patch.has_value());
    // The hunk already ends in a newline; the added one means the patch closes with an empty line.
    EXPECT_EQ(patch->bytes, QByteArray(fileHeader + secondHunk + "\n"));
    EXPECT_EQ(patch->mode, 0600);
    EXPECT_EQ(temporary.entries(), QStringList());

    // The four numbers come from the second hunk's header, "@@ -20,3 +20,3 @@".
    EXPECT_EQ(sink.lines(u"staging"_s, Log::Level::debug),
              QStringList{Log::format(GetParam().logFormat, {u"f.txt"_s, 20, 3, 20, 3, u"/r"_s}, true)});
}

// A renamed file's fresh diff names both files, as the pane asked; staging renames the file with
// the hunk, while unstaging and discarding change it under its new name only, where it already is.
TEST_P(HunkOperation, ARenamedFilesDiffIsAskedWithBothNames)
{
    const QByteArray renamed = "diff --git a/old.txt b/f.txt\n"
                               "similarity index 90%\n"
                               "rename from old.txt\n"
                               "rename to f.txt\n"
                               "index 1111111..2222222 100644\n"
                               "--- a/old.txt\n"
                               "+++ b/f.txt\n";
    // The old name follows the new one, giving "-- f.txt old.txt" at the end of the command.
    const QStringList diffArgs = GetParam().diffArgs + QStringList{u"old.txt"_s};
    executor->answerRaw(diffArgs, renamed + firstHunk + secondHunk);
    watchApply();

    switch (GetParam().action) {
    case Action::stage: git.stageHunk(repo, u"f.txt"_s, u"old.txt"_s, shown(secondHunk)).waitForFinished(); break;
    case Action::unstage: git.unstageHunk(repo, u"f.txt"_s, u"old.txt"_s, shown(secondHunk)).waitForFinished(); break;
    case Action::discard: git.discardHunk(repo, u"f.txt"_s, u"old.txt"_s, shown(secondHunk)).waitForFinished(); break;
    }

    ASSERT_EQ(executor->calls().size(), 2);
    EXPECT_EQ(executor->calls().at(0).args, diffArgs);
    ASSERT_TRUE(seen().has_value());
    // For staging, the rename lines stay but the similarity line is dropped. For the other two
    // actions both sides name f.txt and the rename and index lines go, so the apply edits that
    // file in place and does not undo the rename.
    const QByteArray header = GetParam().action == Action::stage
        ? QByteArray("diff --git a/old.txt b/f.txt\nrename from old.txt\nrename to f.txt\n"
                     "index 1111111..2222222 100644\n--- a/old.txt\n+++ b/f.txt\n")
        : QByteArray("diff --git a/f.txt b/f.txt\n--- a/f.txt\n+++ b/f.txt\n");
    EXPECT_EQ(seen()->bytes, header + secondHunk + "\n");
}

// Its added line was edited again since it was shown.
TEST_P(HunkOperation, AHunkMissingFromTheFreshDiffFailsWithoutWritingOrApplying)
{
    executor->answerRaw(GetParam().diffArgs, fileHeader + firstHunk + secondHunk);
    try {
        // Same position and counts as the second hunk, with only the added line differing, so
        // matching by line numbers alone would wrongly accept it.
        start(shown("@@ -20,3 +20,3 @@ tail\n x\n-y\n+Y again\n z\n")).waitForFinished();
        FAIL() << "no error";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::parseFailed);
        EXPECT_EQ(error.errorDescription(), notFound);
        EXPECT_TRUE(error.isHunkNotFound());
    }
    EXPECT_EQ(executor->argumentLists(), QList<QStringList>{GetParam().diffArgs});
    EXPECT_EQ(temporary.entries(), QStringList());
}

TEST_P(HunkOperation, AFailedApplyIsTheOperationsErrorAndLeavesNoPatchBehind)
{
    executor->answerRaw(GetParam().diffArgs, fileHeader + firstHunk);
    const GitServiceError applyError =
        GitServiceError::commandFailed(u"apply"_s, u"error: patch failed: f.txt:1\n"_s);
    // The diff has its own canned answer, so this default failure lands on the apply run.
    executor->setDefaultFailure(applyError);
    watchApply();
    try {
        start(shown(firstHunk)).waitForFinished();
        FAIL() << "no error";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.errorDescription(), applyError.errorDescription());
    }
    // Shows that the patch did exist during the apply; without this, the empty folder below would
    // prove nothing about cleanup.
    ASSERT_TRUE(seen().has_value());
    EXPECT_EQ(seen()->bytes, QByteArray(fileHeader + firstHunk + "\n"));
    EXPECT_EQ(temporary.entries(), QStringList());
}

TEST_P(HunkOperation, AFailedDiffEndsTheOperation)
{
    executor->fail(GetParam().diffArgs, GitServiceError::commandFailed(u"diff"_s, u"fatal: bad\n"_s));
    try {
        start(shown(firstHunk)).waitForFinished();
        FAIL() << "no error";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.errorDescription(), u"git diff failed: fatal: bad\n"_s);
    }
    EXPECT_EQ(executor->argumentLists().size(), 1);
}

// A temporary folder where no file can be made: the file system's own error, and no apply.
TEST_P(HunkOperation, AnUnwritablePatchFailsWithTheFileSystemsError)
{
    // A plain file used as the temporary folder makes creating anything beneath it fail with
    // ENOTDIR, even for a user whom permission bits would not stop.
    const QString notAFolder = temporary.path() + u"/plain-file"_s;
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Overrides the fixture's own redirect; the fixture's destructor still puts back the value
    // from before the test.
    qputenv("TMPDIR", QFile::encodeName(notAFolder));
    executor->answerRaw(GetParam().diffArgs, fileHeader + firstHunk);
    try {
        start(shown(firstHunk)).waitForFinished();
        FAIL() << "no error";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.errorDescription(), qt_error_string(ENOTDIR));
    }
    EXPECT_EQ(executor->argumentLists().size(), 1);
}

// Stage and discard ask for the same diff, working tree against index, and differ in the apply:
// --cached writes to the index only, while --reverse without it undoes the hunk in the working
// tree. Unstage reads the --cached diff and reverses it in the index.
INSTANTIATE_TEST_SUITE_P(
    Rows, HunkOperation,
    testing::Values(
        ActionCase{"stage", Action::stage, QStringList{u"diff"_s} + machineFormat + QStringList{u"--"_s, u"f.txt"_s},
                   {u"--cached"_s, u"--whitespace=nowarn"_s}, "stageHunk: %s @@ -%ld,%ld +%ld,%ld @@ in %s"},
        ActionCase{"unstage", Action::unstage,
                   QStringList{u"diff"_s, u"--cached"_s} + machineFormat + QStringList{u"--"_s, u"f.txt"_s},
                   {u"--cached"_s, u"--reverse"_s, u"--whitespace=nowarn"_s},
                   "unstageHunk: %s @@ -%ld,%ld +%ld,%ld @@ in %s"},
        ActionCase{"discard", Action::discard,
                   QStringList{u"diff"_s} + machineFormat + QStringList{u"--"_s, u"f.txt"_s},
                   {u"--reverse"_s, u"--whitespace=nowarn"_s}, "discardHunk: %s @@ -%ld,%ld +%ld,%ld @@ in %s"}),
    [](const testing::TestParamInfo<ActionCase> &info) { return info.param.name; });

struct DiscardCase
{
    std::string name;
    bool includeStaged;
    QStringList args;
    QString logLine;
};

class DiscardChanges : public testing::TestWithParam<DiscardCase> {};

TEST_P(DiscardChanges, RestoresThePathInOneRun)
{
    ShowPrivateData showPrivate;
    RecordingLogSink sink;
    auto executor = std::make_shared<FakeGitExecutor>();
    NativeGitService git(executor, Preferences::shared());

    // The leading dash checks that "--" precedes the path, as git would otherwise read the name as
    // an option.
    git.discardChanges(repoAt(u"/r"_s), u"-x.txt"_s, GetParam().includeStaged).waitForFinished();

    EXPECT_EQ(executor->argumentLists(), QList<QStringList>{GetParam().args});
    EXPECT_EQ(sink.lines(u"staging"_s, Log::Level::debug), QStringList{GetParam().logLine});
}

// With --worktree alone, git restores from the index, so staged content survives. Adding --staged
// makes HEAD the source for both index and working tree.
INSTANTIATE_TEST_SUITE_P(
    Rows, DiscardChanges,
    testing::Values(DiscardCase{"worktreeOnly", false, {u"restore"_s, u"--worktree"_s, u"--"_s, u"-x.txt"_s},
                                u"discardChanges: -x.txt includeStaged=false in /r"_s},
                    DiscardCase{"withIndex", true,
                                {u"restore"_s, u"--staged"_s, u"--worktree"_s, u"--"_s, u"-x.txt"_s},
                                u"discardChanges: -x.txt includeStaged=true in /r"_s}),
    [](const testing::TestParamInfo<DiscardCase> &info) { return info.param.name; });

// Leaves out the includeStaged argument, so it also relies on that parameter having a default. The
// name does not clash with the parameterized test, whose instances carry the "Rows/" prefix.
TEST(DiscardChanges, AFailedRestoreIsTheOperationsError)
{
    auto executor = std::make_shared<FakeGitExecutor>();
    executor->setDefaultFailure(
        GitServiceError::commandFailed(u"restore"_s, u"error: pathspec 'x' did not match\n"_s));
    NativeGitService git(executor, Preferences::shared());
    try {
        git.discardChanges(repoAt(u"/r"_s), u"x"_s).waitForFinished();
        FAIL() << "no error";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.errorDescription(), u"git restore failed: error: pathspec 'x' did not match\n"_s);
    }
}

} // namespace
