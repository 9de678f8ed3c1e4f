/*
 * Drives NativeGitService over a FakeGitExecutor to test opening a repository, reading the signing
 * settings and keeping remote names. Opening runs three commands in order, for the location, the
 * HEAD hash and the branch, and then takes the state from marker files in the git directory. Only
 * a failure of the first command, or one that is not git's own, makes it fail. The tests script
 * the output, wait on the returned future, which rethrows a stored error, and then compare the
 * entry, the recorded calls and the log lines.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Services/Preferences.h"
#include "support/FakeGitExecutor.h"
#include "support/Gate.h"
#include "support/ModelPrinters.h"
#include "support/RecordingLogSink.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <variant>

using namespace Qt::StringLiterals;

// The short forms stay reachable on the service itself, not only through the interface.
static_assert(requires(NativeGitService &git, const RepoEntry &repo) {
    // These calls are only compiled, not run. An overload declared in a derived class hides the
    // base class's functions of the same name, so an override alone could make the shorter calls
    // stop compiling on the concrete type.
    git.stashSave(repo, std::optional<QString>());
    git.createBranch(repo, QString());
    git.discardChanges(repo, QString());
    git.fetch(repo, QString());
    git.diff(repo, DiffContext{});
});

namespace {

// One rev-parse answers all the questions, one line per option in this order. The reader depends
// on the order: first the git directory, then the bare flag.
const QStringList locationArgs{u"rev-parse"_s, u"--git-dir"_s, u"--is-bare-repository"_s, u"--show-prefix"_s};
const QStringList headArgs{u"rev-parse"_s, u"HEAD"_s};
// Without --short, git prints the full name, such as refs/heads/main, and opening has to strip the
// prefix.
const QStringList branchArgs{u"symbolic-ref"_s, u"HEAD"_s};
const QString hash40 = u"f3c543dc32cc8561734553b03c93c10bdc3cb63f"_s;
// 64 hex digits, the length of a SHA-256 object id, for the row in which the hash must be left
// out.
const QString hash64 = u"8d3b5c1f0e9a7b6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c"_s;

// The switch is global, so the destructor turns it off even when a failed assertion leaves the
// test early. It sets false and does not restore an earlier value, so two of these must not be
// nested.
struct ShowPrivateData
{
    ShowPrivateData() { Log::setShowsPrivateData(true); }
    ~ShowPrivateData() { Log::setShowsPrivateData(false); }
};

GitServiceError commandFailed(const QString &command, const QString &stderrText)
{
    return GitServiceError::commandFailed(command, stderrText);
}

// An answer of the fake: output, or a failing run.
struct Failure {};
using Reply = std::variant<QString, Failure>;

// A Failure becomes git's own kind of error, named after the first argument. Opening treats that
// differently from an error of starting git, which tests script directly on the fake.
void answer(FakeGitExecutor &fake, const QStringList &args, const Reply &reply)
{
    if (std::holds_alternative<QString>(reply))
        fake.answer(args, std::get<QString>(reply));
    else
        fake.fail(args, commandFailed(args.first(), u"fatal: failed\n"_s));
}

class OpenFixture
{
public:
    // Must stay declared before the service, because members are initialised in declaration order
    // and the service is built from this pointer. Sharing it lets a test script answers and read
    // the calls after the service has been made.
    std::shared_ptr<FakeGitExecutor> fake = std::make_shared<FakeGitExecutor>();
    NativeGitService git{fake, Preferences::shared()};
};

} // namespace

TEST(NativeGitServiceOpen, RunsItsThreeCommandsInOneQueuedBlock)
{
    // Without this the log would show <private> in place of the path, and the text compared below
    // would not match.
    ShowPrivateData show;
    RecordingLogSink sink;
    OpenFixture f;
    QTemporaryDir dir;
    f.fake->answer(locationArgs, u".git\nfalse\n"_s);
    f.fake->answer(headArgs, hash40 + u'\n');
    f.fake->answer(branchArgs, u"refs/heads/main\n"_s);

    const RepoEntry entry = f.git.open(dir.path()).result();

    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{locationArgs, headArgs, branchArgs}));
    for (const auto &call : f.fake->calls()) {
        EXPECT_EQ(call.repoPath, dir.path());
        EXPECT_TRUE(call.environment.empty());
    }
    // Fields not set here keep their defaults, so the comparison also covers the bare flag and the
    // state. The temporary folder holds no .git, so there is no marker to find.
    RepoEntry expected;
    expected.path = dir.path();
    expected.gitDirPath = dir.path() + u"/.git"_s;
    // Shortened from refs/heads/main.
    expected.currentBranch = u"main"_s;
    expected.headHash = hash40;
    EXPECT_EQ(entry, expected);

    // The entry line comes first, in its own category; the runner frames the one block.
    const auto records = sink.records();
    // Three commands but a single start and end pair: had each command been queued by itself,
    // there would be a pair for each, and another operation could run in between.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].category, u"com.tovik.Tovik.repo"_s);
    EXPECT_EQ(records[0].text, u"open: "_s + dir.path());
    EXPECT_EQ(records[1].text, u"op=git.execute.start nonce=0"_s);
    EXPECT_EQ(records[2].text, u"op=git.execute.end nonce=0 status=ok"_s);
}

TEST(NativeGitServiceOpen, OutsideARepositoryFailsNamingTheFolder)
{
    RecordingLogSink sink;
    OpenFixture f;
    // The kind of error depends on git's message. This text becomes notARepository with the opened
    // folder as its detail; the next test gives the same command another message.
    f.fake->fail(locationArgs, commandFailed(u"rev-parse"_s,
                                             u"fatal: not a git repository (or any of the parent directories): .git\n"_s));

    try {
        // waitForFinished rethrows the exception held by the future, so the error surfaces here.
        f.git.open(u"/tmp/nowhere"_s).waitForFinished();
        FAIL() << "open succeeded outside a repository";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::notARepository);
        EXPECT_EQ(error.detail(), u"/tmp/nowhere"_s);
        EXPECT_EQ(error.errorDescription(), u"No Git repository in \"/tmp/nowhere\" or in any folder above it."_s);
    }
    // The HEAD and branch reads must not run once the location is unknown.
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{locationArgs}));
    // The service logs no failure of its own: the runner's end line says it.
    EXPECT_EQ(sink.lines(u"repo"_s), (QStringList{u"open: <private>"_s}));
    // value(1) is the second line, after the start line. It yields an empty string when there are
    // too few lines, so the comparison fails instead of reading out of range.
    EXPECT_EQ(sink.lines(u"git"_s).value(1), u"op=git.execute.end nonce=0 status=error"_s);
}

// Any other refusal keeps git's own words: they say what is wrong (ownership, a broken repository).
TEST(NativeGitServiceOpen, FailsWithItsFirstCommandsOtherErrorsUnchanged)
{
    OpenFixture f;
    const QString refusal = u"fatal: detected dubious ownership in repository at '/srv/r'\n"_s;
    // The same kind of failure from the same command as in the test above, but with other words,
    // so it must not be turned into notARepository.
    f.fake->fail(locationArgs, commandFailed(u"rev-parse"_s, refusal));
    try {
        f.git.open(u"/srv/r"_s).waitForFinished();
        FAIL() << "open succeeded";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.errorDescription(), u"git rev-parse failed: "_s + refusal);
    }
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{locationArgs}));
}

struct LocationRow
{
    // The raw output of the location command, with its line ends and stray white space.
    QString output;
    QString path;
    QString gitDirPath;
    bool isBare;
};

class OpenLocation : public testing::TestWithParam<LocationRow> {};

TEST_P(OpenLocation, GivesTheAbsoluteGitDirectoryAndBareFlag)
{
    OpenFixture f;
    f.fake->answer(locationArgs, GetParam().output);
    // HEAD and branch have no scripted answer here, and the test does not check what they give.
    const RepoEntry entry = f.git.open(GetParam().path).result();
    EXPECT_EQ(entry.path, GetParam().path);
    EXPECT_EQ(entry.gitDirPath, GetParam().gitDirPath);
    EXPECT_EQ(entry.isBare, GetParam().isBare);
}

// A relative answer is joined to the opened path, so ".git" under /tovik-none/r gives
// /tovik-none/r/.git, with no doubled slash if the path already ends in one. Lines are trimmed one
// by one. The bare flag needs exactly "true": a missing second line or "TRUE" gives false.
INSTANTIATE_TEST_SUITE_P(Outputs, OpenLocation, testing::Values(
    LocationRow{u".git\nfalse\n"_s, u"/tovik-none/r"_s, u"/tovik-none/r/.git"_s, false},
    // A bare repository opened at its top.
    LocationRow{u".\ntrue\n"_s, u"/tovik-none/r"_s, u"/tovik-none/r/."_s, true},
    // A subdirectory: git prints the git directory absolute, and it is kept as it is.
    LocationRow{u"/tovik-none/w/.git\nfalse\n"_s, u"/tovik-none/w/sub"_s, u"/tovik-none/w/.git"_s, false},
    LocationRow{u" \t.\t \n\ttrue  \n\n"_s, u"/tovik-none/r"_s, u"/tovik-none/r/."_s, true},
    LocationRow{u".git\n"_s, u"/tovik-none/r"_s, u"/tovik-none/r/.git"_s, false},
    LocationRow{u".\nTRUE\n"_s, u"/tovik-none/r"_s, u"/tovik-none/r/."_s, false},
    LocationRow{u".git\nfalse\n"_s, u"/tovik-none/r/"_s, u"/tovik-none/r/.git"_s, false}));

struct HeadRow
{
    Reply head;
    Reply branch;
    std::optional<QString> headHash;
    std::optional<QString> currentBranch;
};

class OpenHead : public testing::TestWithParam<HeadRow> {};

// Neither an unborn nor a detached HEAD is an error of open.
TEST_P(OpenHead, ReadsHashAndBranchWhenThereAreAny)
{
    OpenFixture f;
    f.fake->answer(locationArgs, u".git\nfalse\n"_s);
    answer(*f.fake, headArgs, GetParam().head);
    answer(*f.fake, branchArgs, GetParam().branch);
    const RepoEntry entry = f.git.open(u"/tovik-none/r"_s).result();
    EXPECT_EQ(entry.headHash, GetParam().headHash);
    EXPECT_EQ(entry.currentBranch, GetParam().currentBranch);
}

// The two answers are independent: losing the hash keeps the branch, and the reverse. Output is
// trimmed, including "\r\n", and a branch without the refs/heads/ prefix is kept as it is. Output
// that is empty after trimming gives no value, not an empty string.
INSTANTIATE_TEST_SUITE_P(Answers, OpenHead, testing::Values(
    HeadRow{hash40 + u"\n"_s, u"main\n"_s, hash40, u"main"_s},
    HeadRow{u"  "_s + hash40 + u"\r\n"_s, u"  feature/x \n"_s, hash40, u"feature/x"_s},
    // A repository with longer hashes: only 40 digits count.
    HeadRow{hash64 + u"\n"_s, u"main\n"_s, std::nullopt, u"main"_s},
    HeadRow{Failure{}, u"main\n"_s, std::nullopt, u"main"_s},
    HeadRow{hash40 + u"\n"_s, Failure{}, hash40, std::nullopt},
    HeadRow{u""_s, u"\n"_s, std::nullopt, std::nullopt}));

// Only git's own failure of the HEAD reads means "no commit" or "detached"; git that cannot be
// started at all is reported, not read as an empty repository.
TEST(NativeGitServiceOpen, PassesALaunchFailureOfALaterCommandOn)
{
    OpenFixture f;
    f.fake->answer(locationArgs, u".git\nfalse\n"_s);
    // A different exception type from the Failure rows above, where the same command failing gives
    // an entry without a hash.
    f.fake->fail(headArgs, ProcessLaunchError(u"No such file or directory"_s));
    try {
        f.git.open(u"/tovik-none/r"_s).waitForFinished();
        FAIL() << "open read a launch failure as a repository without commits";
    } catch (const ProcessLaunchError &error) {
        EXPECT_TRUE(error.errorDescription().contains(u"No such file or directory"_s));
    }
}

struct MarkerRow
{
    QStringList files;
    QStringList directories;
    RepositoryState state;
};

class OpenMarkers : public testing::TestWithParam<MarkerRow> {};

// The first marker present in the git directory, in a fixed order, names the state.
TEST_P(OpenMarkers, NameTheOperationInProgress)
{
    QTemporaryDir gitDir;
    ASSERT_TRUE(gitDir.isValid());
    // Directories come first because a file may lie inside one: rebase-apply/applying cannot be
    // created before rebase-apply.
    for (const QString &name : GetParam().directories)
        ASSERT_TRUE(QDir(gitDir.path()).mkpath(name));
    for (const QString &name : GetParam().files) {
        QFile file(gitDir.path() + u'/' + name);
        // Opening for writing creates an empty file. That is enough, since the presence of a
        // marker counts and not its content.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    OpenFixture f;
    // The git directory is given as an absolute path apart from the opened folder, so the markers
    // must be looked up there and not under the repository path.
    f.fake->answer(locationArgs, gitDir.path() + u"\nfalse\n"_s);
    EXPECT_EQ(f.git.open(u"/tovik-none/r"_s).result().state, GetParam().state);
}

// Rows with several markers fix the order: MERGE_HEAD wins over rebase-merge,
// rebase-apply/applying over plain rebase-apply, rebase-merge over CHERRY_PICK_HEAD, and then
// CHERRY_PICK_HEAD, REVERT_HEAD and BISECT_LOG in that order. Moving a check in the service can
// change the state reported for such a directory.
INSTANTIATE_TEST_SUITE_P(Markers, OpenMarkers, testing::Values(
    MarkerRow{{}, {}, RepositoryState::clean},
    MarkerRow{{u"ORIG_HEAD"_s}, {u"refs"_s}, RepositoryState::clean},
    MarkerRow{{u"MERGE_HEAD"_s}, {}, RepositoryState::merging},
    MarkerRow{{u"MERGE_HEAD"_s}, {u"rebase-merge"_s}, RepositoryState::merging},
    MarkerRow{{u"rebase-apply/applying"_s}, {u"rebase-apply"_s}, RepositoryState::applyingMailbox},
    MarkerRow{{}, {u"rebase-apply"_s}, RepositoryState::rebasing},
    MarkerRow{{}, {u"rebase-merge"_s}, RepositoryState::rebasing},
    MarkerRow{{u"CHERRY_PICK_HEAD"_s}, {u"rebase-merge"_s}, RepositoryState::rebasing},
    MarkerRow{{u"CHERRY_PICK_HEAD"_s, u"REVERT_HEAD"_s, u"BISECT_LOG"_s}, {}, RepositoryState::cherryPicking},
    MarkerRow{{u"REVERT_HEAD"_s, u"BISECT_LOG"_s}, {}, RepositoryState::reverting},
    MarkerRow{{u"BISECT_LOG"_s}, {}, RepositoryState::bisecting},
    // A marker counts as a file or as a directory.
    MarkerRow{{}, {u"MERGE_HEAD"_s}, RepositoryState::merging}));

enum class SigningRead { commit, tag };

struct SigningRow
{
    SigningRead read;
    // Output, a failure reported by git, or an error of another type. Unlike opening, a signing
    // read must turn even the last into false.
    std::variant<QString, Failure, std::runtime_error> reply;
    bool enabled;
};

class SigningFlag : public testing::TestWithParam<SigningRow> {};

// Only "true", in any letter case and with white space around it, turns signing on; git's other
// spellings of true do not, and nothing makes the read fail or log.
TEST_P(SigningFlag, IsTrueOnlyForTheWordTrue)
{
    RecordingLogSink sink;
    OpenFixture f;
    const SigningRow &row = GetParam();
    const QStringList args{u"config"_s, row.read == SigningRead::commit ? u"commit.gpgsign"_s : u"tag.gpgsign"_s};
    if (const auto *output = std::get_if<QString>(&row.reply))
        f.fake->answer(args, *output);
    else if (std::holds_alternative<Failure>(row.reply))
        f.fake->fail(args, commandFailed(u"config"_s, QString()));
    else
        f.fake->fail(args, std::get<std::runtime_error>(row.reply));

    QFuture<bool> read = row.read == SigningRead::commit ? f.git.isCommitSigningEnabled(u"/r"_s)
                                                         : f.git.isTagSigningEnabled(u"/r"_s);
    EXPECT_EQ(read.result(), row.enabled);
    // Git is asked for the plain value with no type option, so it does not normalise other
    // spellings. That is why "yes", "1" and "on" reach the comparison unchanged and give false.
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{args}));
    EXPECT_EQ(f.fake->calls().value(0).repoPath, u"/r"_s);
    // Not even the start and end lines that frame a queued operation appear.
    EXPECT_TRUE(sink.records().isEmpty());
}

// The whole trimmed output is compared, not its first word, so "true false" gives false while
// "\tTrue \r\n" gives true.
INSTANTIATE_TEST_SUITE_P(Outputs, SigningFlag, testing::Values(
    SigningRow{SigningRead::commit, u"true\n"_s, true},
    SigningRow{SigningRead::commit, u" TRUE\n"_s, true},
    SigningRow{SigningRead::commit, u"\tTrue \r\n"_s, true},
    SigningRow{SigningRead::commit, u"yes\n"_s, false},
    SigningRow{SigningRead::commit, u"1\n"_s, false},
    SigningRow{SigningRead::commit, u"on\n"_s, false},
    SigningRow{SigningRead::commit, u"false\n"_s, false},
    SigningRow{SigningRead::commit, u""_s, false},
    SigningRow{SigningRead::commit, Failure{}, false},
    SigningRow{SigningRead::commit, std::runtime_error("cannot start git"), false},
    SigningRow{SigningRead::tag, u"TRUE"_s, true},
    SigningRow{SigningRead::tag, u"true false\n"_s, false},
    SigningRow{SigningRead::tag, Failure{}, false}));

// A signing read runs while an operation of the same repository is still in its block.
TEST(NativeGitServiceSigning, IsNotQueuedBehindTheRepositorysOperations)
{
    OpenFixture f;
    // One gate holds the open operation inside its first command; the other tells the test that it
    // has got there.
    auto release = std::make_shared<Gate>();
    auto opened = std::make_shared<Gate>();
    f.fake->answer(locationArgs, u".git\nfalse\n"_s);
    f.fake->answer({u"config"_s, u"commit.gpgsign"_s}, u"true\n"_s);
    // Only the location command blocks, so the config read can pass through the same fake. The
    // lambda holds its own references to the gates, which keeps them alive for as long as the hook
    // exists.
    f.fake->setOnCall([release, opened](const FakeGitExecutor::Call &call) {
        if (call.args == locationArgs) {
            opened->open();
            release->wait();
        }
    });

    QFuture<RepoEntry> open = f.git.open(u"/tovik-none/r"_s);
    // Without this wait the signing read could finish before the open operation had begun, and the
    // test would prove nothing.
    ASSERT_TRUE(opened->waitOpened());
    QFuture<bool> signing = f.git.isCommitSigningEnabled(u"/tovik-none/r"_s);
    EXPECT_TRUE(settles(signing));
    EXPECT_FALSE(open.isFinished());
    // Has to come before open.result(), which would otherwise wait for an operation that is itself
    // waiting on this gate.
    release->open();
    EXPECT_TRUE(signing.result());
    EXPECT_EQ(open.result().gitDirPath, u"/tovik-none/r/.git"_s);
}

TEST(NativeGitServiceRemoteNames, AreKeptPerRepositoryPath)
{
    OpenFixture f;
    // No value means that the names have not been read yet, which differs from an empty set.
    EXPECT_EQ(f.git.cachedRemoteNames(u"/a"_s), std::nullopt);
    f.git.storeRemoteNames(u"/a"_s, {u"origin"_s, u"upstream"_s});
    // A second repository, so that forgetting /a can be seen to leave its neighbour's entry alone.
    f.git.storeRemoteNames(u"/b"_s, {});

    f.git.forgetRemoteNames(u"/a"_s);
    EXPECT_EQ(f.git.cachedRemoteNames(u"/a"_s), std::nullopt);
    // A repository without remotes has an entry all the same: its names were read.
    EXPECT_EQ(f.git.cachedRemoteNames(u"/b"_s), QSet<QString>());
}
