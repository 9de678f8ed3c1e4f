/*
 * Exercises the blame, file inspection and blob reading of NativeGitService in two ways. Tests on
 * the InspectionService fixture give the service a FakeGitExecutor, so answers and failures are
 * scripted and the calls it received can be counted. The others run real git through
 * SubprocessExecutor in a TempRepo, to prove the parsing against genuine output. Calls return a
 * QFuture: result() or waitForFinished() blocks until the work ends and rethrows a stored
 * GitServiceError in the test's thread.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Parsing/BlameParser.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/FakeGitExecutor.h"
#include "support/Gate.h"
#include "support/RecordingLogSink.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The switch is global to Log, so the guard turns it off again even when a failed ASSERT leaves
// the test early. It restores false and not the earlier value: a nested guard would end the outer
// one's effect.
struct ShowPrivateData
{
    ShowPrivateData() { Log::setShowsPrivateData(true); }
    ~ShowPrivateData() { Log::setShowsPrivateData(false); }
};

const QString hashA = QString(40, u'a');

// Serves both as the key of a scripted answer and as the expected command line. The "--" ends
// git's options, so whatever follows is taken as a path.
QStringList blameArgs(const QString &path)
{
    return {u"blame"_s, u"--porcelain"_s, u"--"_s, path};
}

// Fills in the paths without touching the disk, so tests with the fake executor can name a
// directory that does not exist.
RepoEntry repoAt(const QString &path)
{
    RepoEntry repo;
    repo.path = path;
    repo.gitDirPath = path + u"/.git"_s;
    return repo;
}

// An ASSERT here returns from this helper only; the calling test carries on with the failure
// recorded. The file is closed, and so flushed, when the helper returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class InspectionService : public testing::Test
{
protected:
    // The service's own settings, not the process-wide ones.
    QTemporaryDir settingsDir;
    // Member order matters: the directory must exist before the settings that live in it, and both
    // the settings and the fake before the service built from them. Destruction runs the other way
    // round.
    Preferences preferences{settingsDir.path() + u"/prefs.ini"_s};
    std::shared_ptr<FakeGitExecutor> fake = std::make_shared<FakeGitExecutor>();
    NativeGitService git{fake, preferences};
};

class BlamePath : public InspectionService, public testing::WithParamInterface<QString> {};

TEST_P(BlamePath, RunsPorcelainBlameOfThePathInOneQueuedTurn)
{
    const ShowPrivateData show;
    RecordingLogSink sink;
    const QString path = GetParam();
    // One porcelain record: the header gives hash, original line, final line and group size, and a
    // tab marks the content line. The tab is not part of the content, so "\tline" is expected back
    // as "line".
    fake->answer(blameArgs(path), hashA + u" 1 1 1\nauthor Ann\nsummary first\nfilename "_s + path
                                      + u"\n\tline\n"_s);

    const QList<BlameEntry> entries = git.blame(repoAt(u"/tovik-none/r"_s), path).result();

    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].filename, path);
    EXPECT_EQ(entries[0].lines, QStringList{u"line"_s});
    ASSERT_EQ(fake->calls().size(), 1);
    EXPECT_EQ(fake->calls()[0].args, blameArgs(path));
    EXPECT_EQ(fake->calls()[0].repoPath, u"/tovik-none/r"_s);
    EXPECT_EQ(sink.lines(u"diff"_s, Log::Level::debug),
              QStringList{u"blame: %1 in /tovik-none/r"_s.arg(path)});
    EXPECT_EQ(sink.lines(u"git"_s).filter(u"op=git.execute.start"_s).size(), 1);
}

// Two of the paths look like options and one holds a space: each must reach git as a single
// argument after "--".
INSTANTIATE_TEST_SUITE_P(Paths, BlamePath,
                         testing::Values(u"src/a.c"_s, u"-x"_s, u"--porcelain"_s, u"dir/my file.txt"_s));

TEST_F(InspectionService, BlameFailsWithGitsErrorUnchanged)
{
    fake->fail(blameArgs(u"nope.txt"_s),
               GitServiceError::commandFailed(u"blame"_s, u"fatal: no such path 'nope.txt' in HEAD\n"_s));
    try {
        git.blame(repoAt(u"/tovik-none/r"_s), u"nope.txt"_s).waitForFinished();
        FAIL() << "blame did not fail";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.standardError(), u"fatal: no such path 'nope.txt' in HEAD\n"_s);
    }
}

// One call of arg() with all the values replaces the markers in a single pass, so a percent sign
// inside a summary or a name is not taken for another marker.
QString describe(const BlameEntry &e)
{
    return u"%1@%2 [%3] %4 | %5 | %6"_s.arg(e.hash, QString::number(e.finalLineNumber),
                                          e.lines.join(u'|'), e.authorName, e.summary, e.filename);
}

// A file renamed and changed by a second commit, with one line not yet committed.
TEST(NativeGitServiceBlame, AttributesEveryLineOfARealRepository)
{
    TempRepo repo;
    repo.write(u"old.txt"_s, "one\ntwo\nthree\n");
    const QString first = repo.commitAll(u"first"_s);
    repo.git({u"mv"_s, u"old.txt"_s, u"a.txt"_s});
    // Enough must survive for git to see a rename: "one" and "three" with their newlines are 10 of
    // the 19 new bytes, just above its default threshold of 50 percent. Below that, the old lines
    // would be blamed on the second commit.
    repo.write(u"a.txt"_s, "one\nTWO\nthree\nfour\n");
    repo.git({u"add"_s, u"-A"_s});
    repo.git({u"commit"_s, u"-q"_s, u"--author=Ann Lee <ann@tovik.invalid>"_s,
              u"--date=2024-02-01T00:00:00+05:00"_s, u"-m"_s, u"second change"_s});
    const QString second = repo.head();
    repo.write(u"a.txt"_s, "one\nTWO\nthree\nfour\nfive\n");

    NativeGitService git(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    const QList<BlameEntry> entries = git.blame(repoAt(repo.path()), u"a.txt"_s).result();

    QStringList described;
    for (const BlameEntry &e : entries)
        described.append(describe(e));
    const QString zeros(40, u'0');
    EXPECT_EQ(described, (QStringList{
        first + u"@1 [one] Tovik Test | first | old.txt"_s,
        second + u"@2 [TWO] Ann Lee | second change | a.txt"_s,
        first + u"@3 [three] Tovik Test | first | old.txt"_s,
        second + u"@4 [four] Ann Lee | second change | a.txt"_s,
        zeros + u"@5 [five] Not Committed Yet | Version of a.txt from a.txt | a.txt"_s}));
    // The comparison above does not stop the test on a mismatch, so the size is asserted before
    // entries are indexed.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0].authorDate, QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC));
    // Midnight on 1 February at +05:00 is 19:00 UTC on 31 January, which shows that the offset is
    // applied and not dropped.
    EXPECT_EQ(entries[1].authorDate, QDateTime(QDate(2024, 1, 31), QTime(19, 0), Qt::UTC));
    EXPECT_EQ(entries[2].authorDate, entries[0].authorDate);
}

// git quotes names with non-ASCII characters ("caf\303\251 file.txt"); blame gives them back
// as the user wrote them, renamed-from name included.
TEST(NativeGitServiceBlame, NamesAreUnquoted)
{
    TempRepo repo;
    repo.write(u"caf\u00e9 old.txt"_s, "one\n");
    const QString first = repo.commitAll(u"first"_s);
    repo.git({u"mv"_s, u"caf\u00e9 old.txt"_s, u"caf\u00e9 file.txt"_s});
    // The old content is 4 of the new 8 bytes, exactly git's default rename threshold; a longer
    // addition would lose the link to the old name.
    repo.write(u"caf\u00e9 file.txt"_s, "one\ntwo\n");
    repo.commitAll(u"second"_s);

    NativeGitService git(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    const QList<BlameEntry> entries = git.blame(repoAt(repo.path()), u"caf\u00e9 file.txt"_s).result();

    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].hash, first);
    EXPECT_EQ(entries[0].filename, u"caf\u00e9 old.txt"_s);
    EXPECT_EQ(entries[1].filename, u"caf\u00e9 file.txt"_s);
    const QList<GitOutputParser::RawLine> lines = GitOutputParser::readBlameLines(
        repo.git({u"blame"_s, u"--porcelain"_s, u"--"_s, u"caf\u00e9 file.txt"_s}));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].meta.previousFilename, u"caf\u00e9 old.txt"_s);
}

// The inspection completes while an operation of the same repository is still in its block.
TEST_F(InspectionService, InspectFileIsNotQueuedBehindTheRepositorysOperations)
{
    QTemporaryDir dir;
    writeFile(dir.path() + u"/sub/a.txt"_s, "one\ntwo\n");
    const RepoEntry repo = repoAt(dir.path());

    auto release = std::make_shared<Gate>();
    auto entered = std::make_shared<Gate>();
    // Set before the blame starts: the callback reports that the run has begun and then holds it
    // there. The gates are captured by shared pointer, so they outlive the test's own variables if
    // need be.
    fake->setOnCall([release, entered](const FakeGitExecutor::Call &) {
        entered->open();
        release->wait();
    });
    QFuture<QList<BlameEntry>> blocked = git.blame(repo, u"sub/a.txt"_s);
    // Without this wait the blame might not have started yet, and the inspection could finish
    // first without proving anything.
    ASSERT_TRUE(entered->waitOpened());

    // Created only once the blame is inside its run, so the blame's own start line is not among
    // those recorded.
    RecordingLogSink sink;
    QFuture<FileInspection> inspection = git.inspectFile(repo, u"sub/a.txt"_s);
    EXPECT_TRUE(settles(inspection));
    EXPECT_FALSE(blocked.isFinished());
    // Nothing queued, numbered or ended in the git category while the blame holds the path.
    EXPECT_EQ(sink.lines(u"git"_s), QStringList{});
    // Opened before result() is called: if the inspection did queue behind the blame, waiting for
    // it with the gate shut would hang the test.
    release->open();

    const FileInspection result = inspection.result();
    EXPECT_EQ(result.policy, FileOpenPolicy::text);
    // "one\ntwo\n" is 4 + 4 bytes. The line count is 3 because the empty text after the last
    // newline counts as a line.
    EXPECT_EQ(result.metadata.size, 8u);
    EXPECT_EQ(result.metadata.lineCount, 3);
    EXPECT_EQ(result.metadata.mimeType, u"text/plain"_s);
    EXPECT_EQ(fake->calls().size(), 1); // the blame's run only
    blocked.waitForFinished();
}

TEST_F(InspectionService, InspectFileLogsAndNeverFails)
{
    const ShowPrivateData show;
    RecordingLogSink sink;
    QTemporaryDir dir;

    // Neither the file nor its folder exists, yet a result comes back instead of an exception:
    // size 0, and a type that can only come from the .md name.
    const FileInspection missing = git.inspectFile(repoAt(dir.path()), u"gone/file.md"_s).result();

    EXPECT_EQ(missing, (FileInspection{FileMetadata{0, u"text/markdown"_s, std::nullopt, std::nullopt,
                                                    false, std::nullopt, std::nullopt},
                                       FileOpenPolicy::text}));
    EXPECT_EQ(sink.lines(u"repo"_s, Log::Level::debug),
              QStringList{u"inspectFile: gone/file.md in "_s + dir.path()});
    EXPECT_TRUE(fake->calls().isEmpty());
}

// The limits are those of the settings at the call, even when they change before the probes end.
TEST_F(InspectionService, InspectFileReadsTheSettingsAtTheCall)
{
    QTemporaryDir dir;
    // One byte over 1,000,000, so the same file is large text under the first setting and plain
    // text under the second.
    writeFile(dir.path() + u"/m.txt"_s, QByteArray(1'000'001, 'a'));
    preferences.setValue(u"largeFileSizeMB"_s, 0);

    QFuture<FileInspection> underOneMegabyte = git.inspectFile(repoAt(dir.path()), u"m.txt"_s);
    preferences.setValue(u"largeFileSizeMB"_s, 2);
    QFuture<FileInspection> underTwoMegabytes = git.inspectFile(repoAt(dir.path()), u"m.txt"_s);
    // Removed before either result is read, so a probe that looked up the setting late would find
    // neither value.
    preferences.remove(u"largeFileSizeMB"_s);

    EXPECT_EQ(underOneMegabyte.result().policy, FileOpenPolicy::largeText);
    EXPECT_EQ(underTwoMegabytes.result().policy, FileOpenPolicy::text);
}

} // namespace

// A commit's file is read from the commit, whatever the working tree holds now, byte for byte.
TEST(NativeGitServiceBlobData, ReadsACommitsVersionOfAFileUnchanged)
{
    TempRepo repo;
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    // The bytes E9 and FF are not valid UTF-8 here, so a detour through text would change them.
    const QByteArray latin1("caf\xE9\n\x00\xFF", 7);
    repo.write(u"f.txt"_s, "v1\n");
    repo.write(u"g.bin"_s, latin1);
    repo.write(u"g.txt"_s, "gone\n");
    const QString first = repo.commitAll(u"first"_s);
    repo.remove(u"g.txt"_s);
    const QString second = repo.commitAll(u"delete g"_s);
    repo.write(u"f.txt"_s, "v2\n");

    NativeGitService git(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    const RepoEntry entry = repoAt(repo.path());
    EXPECT_EQ(git.readBlobData(entry, first + u":f.txt"_s).result(), QByteArray("v1\n"));
    EXPECT_EQ(git.readBlobData(entry, first + u":g.bin"_s).result(), latin1);
    // The version before a deletion: the commit's first parent.
    EXPECT_EQ(git.readBlobData(entry, second + u"^:g.txt"_s).result(), QByteArray("gone\n"));

    try {
        git.readBlobData(entry, second + u":g.txt"_s).waitForFinished();
        ADD_FAILURE() << "a path the commit does not have";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.command(), u"cat-file"_s);
    }
}

// The name becomes the suffix of the test's name, so it must be unique and made of letters, digits
// or underscores. The detail need only occur somewhere in the error's description.
struct BlobObjectCase
{
    const char *name;
    QString object;
    GitServiceError::Kind kind;
    QString detail;
};

class BlobDataRefusal : public InspectionService, public testing::WithParamInterface<BlobObjectCase> {};

// Refused before anything is queued: no git runs.
TEST_P(BlobDataRefusal, FailsWithoutRunningGit)
{
    try {
        git.readBlobData(repoAt(u"/r"_s), GetParam().object).waitForFinished();
        ADD_FAILURE() << "no failure";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GetParam().kind);
        EXPECT_TRUE(error.errorDescription().contains(GetParam().detail)) << error.errorDescription().toStdString();
    }
    EXPECT_TRUE(fake->calls().isEmpty());
}

// Whitespace alone counts as an empty hash, while an object that git would read as an option is
// invalid input, and the error must quote it.
INSTANTIATE_TEST_SUITE_P(Objects, BlobDataRefusal,
                         testing::Values(BlobObjectCase{"empty", u""_s, GitServiceError::Kind::commandFailed, u"empty hash"_s},
                                         BlobObjectCase{"blank", u" \t"_s, GitServiceError::Kind::commandFailed,
                                                        u"empty hash"_s},
                                         BlobObjectCase{"option_like", u"--output=/tmp/x"_s,
                                                        GitServiceError::Kind::invalidInput, u"--output=/tmp/x"_s}),
                         [](const auto &info) { return std::string(info.param.name); });
