/*
 * Pins down how MockGitService, an in-memory double for a git service, answers calls and records
 * them. A typical test builds its own double, fills its public fields with canned data, calls
 * operations, unwraps the returned futures with waitForResult, and then checks both the answers
 * and the fields the calls wrote. Status and history have two sources: a few sample paths answer
 * from static tables, while other paths answer from the double's own lists. Much of the checking
 * is about which of the two applies, what an operation leaves alone, and that unknown names are
 * recorded instead of failing. The helpers at the top build entries with fixed contents, so whole
 * lists can be compared for equality.
 */
#include "MockGitServiceFixture.h"

#include "support/RefPrinters.h"
#include "support/StatusPrinters.h"
#include "support/WaitForResult.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The path "/r" is not a key of the sample tables, so calls with this entry are answered from the
// double's own lists. It has static storage, which lets the captureless lambdas further down use
// it.
const RepoEntry repo = repoAt(u"/r"_s);

// Builds a change that is modified in the index and untouched in the working tree. Without an
// original path it equals staged(path, TrackedStatus::modified); with one it stands for a file
// that came from another path.
FileChange change(const QString &path, std::optional<QString> originalPath = std::nullopt)
{
    FileChange result;
    result.id = path;
    result.path = path;
    result.originalPath = std::move(originalPath);
    result.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
    return result;
}

// The caller picks the index status and the working tree side stays unmodified. The original path
// is left unset, so a test that expects a rename has to fill it in afterwards.
FileChange staged(const QString &path, TrackedStatus index)
{
    FileChange result;
    result.id = path;
    result.path = path;
    result.status = FileStatusKind::tracked(index, TrackedStatus::unmodified);
    return result;
}

// Author, date, body, parents and refs stay at their defaults. The subject is derived from the
// hash: "h0" gives "subject h0".
CommitEntry commitEntry(const QString &hash)
{
    CommitEntry entry;
    entry.hash = hash;
    entry.abbreviatedHash = hash;
    entry.subject = u"subject "_s + hash;
    return entry;
}

// Numbers the hashes from zero, so a count of 3 gives h0, h1, h2 and a cut list shows by its
// hashes which entries were kept. A count of 0 gives an empty list.
QList<CommitEntry> commitEntries(int count)
{
    QList<CommitEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append(commitEntry(u"h"_s + QString::number(i)));
    return entries;
}

// Fills the optional fields on purpose, so that a test can see which operations keep them and
// which drop them.
BranchEntry branch(const QString &name, bool isRemote, bool isCurrent)
{
    BranchEntry entry;
    entry.name = name;
    // The name is appended whole, so a remote entry has to bring its remote in the name:
    // "origin/main" becomes "refs/remotes/origin/main".
    entry.fullRefName = (isRemote ? u"refs/remotes/"_s : u"refs/heads/"_s) + name;
    entry.isRemote = isRemote;
    entry.isCurrent = isCurrent;
    entry.hash = u"abc1234"_s;
    entry.upstream = UpstreamInfo{u"origin/"_s + name, u"origin"_s, 1, 2, false, std::nullopt};
    entry.worktreePath = u"/w"_s;
    entry.description = u"d"_s;
    // A fixed date, not the current time, keeps two calls with the same arguments equal; the
    // rename and delete tests compare against a freshly built entry.
    entry.lastCommitDate = QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC);
    entry.lastCommitSubject = u"s"_s;
    return entry;
}

// Reduces entries to their hashes, so that a comparison checks selection and order and a failure
// prints short.
QStringList hashesOf(const QList<CommitEntry> &entries)
{
    QStringList hashes;
    for (const CommitEntry &entry : entries)
        hashes.append(entry.hash);
    return hashes;
}

} // namespace

// Repository and status

TEST(MockGitServiceRepository, OpenBuildsAnEntryFromThePathAndTheCannedState)
{
    MockGitService git;
    // The listed repository has another path and must not influence the answer.
    git.repositories = {repoAt(u"/elsewhere"_s)};
    git.openRepoState = RepositoryState::merging;
    // The future is taken while the state is merging and read only after the state has changed to
    // rebasing. The expected merging state shows that the answer is fixed at the call, not when it
    // is awaited.
    QFuture<RepoEntry> opened = git.open(u"~/x/../y"_s);
    git.openRepoState = RepositoryState::rebasing;

    RepoEntry expected;
    // The path comes back exactly as passed: neither "~" nor ".." is resolved.
    expected.path = u"~/x/../y"_s;
    expected.state = RepositoryState::merging;
    EXPECT_EQ(waitForResult(opened), expected);
}

TEST(MockGitServiceRepository, CloneAndInitialiseAnswerCleanEntries)
{
    MockGitService git;
    // Set to merging so that the clean states below show that cloning and initialising do not read
    // this field, unlike open.
    git.openRepoState = RepositoryState::merging;

    const RepoEntry cloned = waitForResult(git.cloneRepository(QString(), u"/d"_s));
    const RepoEntry inited = waitForResult(git.initRepository(u"/p"_s, std::nullopt));
    const RepoEntry named = waitForResult(git.initRepository(u"/q"_s, u"trunk"_s));
    // A missing branch name falls back to "main", but a name that is present and blank is kept as
    // given. The two cases must stay distinct, in the answer as well as in the record.
    const RepoEntry empty = waitForResult(git.initRepository(u"/e"_s, QString()));

    EXPECT_EQ(cloned, repoAt(u"/d"_s));
    EXPECT_EQ(inited.currentBranch, u"main"_s);
    EXPECT_EQ(inited.state, RepositoryState::clean);
    EXPECT_EQ(named.currentBranch, u"trunk"_s);
    EXPECT_EQ(empty.currentBranch, QString());
    EXPECT_EQ(git.clonedRepos, (QList<MockGitService::ClonedRepo>{{QString(), u"/d"_s}}));
    EXPECT_EQ(git.initedRepos, (QList<MockGitService::InitedRepo>{
                                   {u"/p"_s, std::nullopt}, {u"/q"_s, u"trunk"_s}, {u"/e"_s, QString()}}));
}

TEST(MockGitServiceStatus, ASampleRepositoryAnswersItsOwnRowsInOrder)
{
    MockGitService git;
    // This change must not appear in the answer, because a path found in the sample table hides
    // the double's own list.
    git.fileChanges = {change(u"mine.txt"_s)};

    const StatusResult status = waitForResult(git.status(repoAt(u"~/Projects/backend-api"_s)));

    // The order is part of the contract, since lists are compared element by element. All six rows
    // are index-side changes.
    const QList<FileChange> expected = {
        staged(u"src/routes/users.ts"_s, TrackedStatus::modified),
        staged(u"src/routes/auth.ts"_s, TrackedStatus::added),
        staged(u"src/middleware/rateLimit.ts"_s, TrackedStatus::added),
        staged(u"src/db/migrations/002_add_sessions.sql"_s, TrackedStatus::added),
        staged(u"package.json"_s, TrackedStatus::modified),
        staged(u"tsconfig.json"_s, TrackedStatus::modified),
    };
    EXPECT_EQ(status.files, expected);
    // A call answered from the sample table is counted like any other.
    EXPECT_EQ(git.statusCallCount, 1);
}

TEST(MockGitServiceStatus, TheSampleTablesHoldTheirListLengths)
{
    const auto &changes = MockGitService::sampleFileChangesByPath();
    const auto &commits = MockGitService::sampleCommitsByPath();
    EXPECT_EQ(changes.size(), 4);
    EXPECT_EQ(commits.size(), 4);
    // Each row holds the key, the number of changes and the number of commits. The first row has
    // no changes at all although its key is present.
    const QList<std::tuple<QString, qsizetype, qsizetype>> lengths = {
        {u"~/Projects/ios-app"_s, 0, 4},
        {u"~/Projects/backend-api"_s, 6, 4},
        {u"~/Projects/design-system"_s, 8, 5},
        {u"~/Projects/dashboard-app"_s, 4, 5},
    };
    for (const auto &[key, changeCount, commitCount] : lengths) {
        // Needed because value() returns an empty list for a missing key too. Without this check
        // the row expecting 0 changes would pass even if its key had gone.
        ASSERT_TRUE(changes.contains(key)) << key.toStdString();
        EXPECT_EQ(changes.value(key).size(), changeCount) << key.toStdString();
        EXPECT_EQ(commits.value(key).size(), commitCount) << key.toStdString();
    }
    // Pins the one deleted entry at the end of the longest list, which the length check alone
    // would not notice.
    EXPECT_EQ(changes.value(u"~/Projects/design-system"_s).last(),
              staged(u".storybook/main.js"_s, TrackedStatus::deleted));
}

// One path to ask for, with the source that is expected to answer.
struct StatusPathCase
{
    const char *name;
    QString path;
    // True when the path misses the table and the double's own changes come back. False expects an
    // empty list, which fits only a sample whose own list is empty; a sample with rows would need
    // another expectation.
    bool answersOwnChanges;
};

// Adds nothing to its base; it exists to carry the parameter type and the suite name.
class MockGitServiceStatusPath : public testing::TestWithParam<StatusPathCase> {};

// Keys are exact texts: no "~" expansion, no case folding, no trailing "/".
TEST_P(MockGitServiceStatusPath, AnswersTheSampleOnlyForAnExactKey)
{
    MockGitService git;
    // Three own changes make the two outcomes easy to tell apart: the fallback gives three files
    // and the empty sample gives none.
    git.fileChanges = {change(u"a"_s), change(u"b"_s), change(u"c"_s)};

    const StatusResult status = waitForResult(git.status(repoAt(GetParam().path)));

    EXPECT_EQ(status.files, GetParam().answersOwnChanges ? git.fileChanges : QList<FileChange>());
}

// The first row shows that a key with an empty list still counts as found and does not fall back.
// The lambda turns the row name into the test name, so names must be unique and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, MockGitServiceStatusPath,
    testing::Values(StatusPathCase{"sampleWithAnEmptyList", u"~/Projects/ios-app"_s, false},
                    StatusPathCase{"trailingSlash", u"~/Projects/ios-app/"_s, true},
                    StatusPathCase{"otherCase", u"~/projects/ios-app"_s, true},
                    StatusPathCase{"homeWrittenOut", u"/home/u/Projects/ios-app"_s, true},
                    StatusPathCase{"graphOnlyKey", u"~/Github/pelmo_app"_s, true},
                    StatusPathCase{"anyOtherPath", u"/r"_s, true}),
    [](const testing::TestParamInfo<StatusPathCase> &info) { return std::string(info.param.name); });

TEST(MockGitServiceStatus, EveryCallCountsAndSeesTheChangesOfItsMoment)
{
    MockGitService git;
    git.fileChanges = {change(u"a"_s), change(u"b"_s)};
    // Both futures are read only after everything has run. The first still holds two files
    // although one was discarded in between, so an answer is a copy of the list at the time of the
    // call.
    QFuture<StatusResult> before = git.status(repo);
    waitForResult(git.discardChanges(repo, u"a"_s));
    QFuture<StatusResult> after = git.status(repo);
    waitForResult(git.status(repoAt(u"~/Projects/dashboard-app"_s)));

    EXPECT_EQ(waitForResult(before).files.size(), 2);
    EXPECT_EQ(waitForResult(after).files, QList<FileChange>{change(u"b"_s)});
    // Two calls for the plain path and one for a sample path add up to three.
    EXPECT_EQ(git.statusCallCount, 3);
}

// Staging

TEST(MockGitServiceStaging, StagedPathsKeepDuplicatesAndUnstagingRemovesEveryCopy)
{
    // Staging goes through three entry points into the same list: single file, several files and
    // hunk. A hunk is recorded by its path alone, and staging "a" twice leaves it there twice.
    MockGitService git;
    waitForResult(git.stage(repo, u"a"_s));
    waitForResult(git.stage(repo, u"a"_s));
    waitForResult(git.stageFiles(repo, {u"b"_s, u"c"_s, u"A"_s}));
    waitForResult(git.stageHunk(repo, u"d"_s, std::nullopt, DiffHunk{}));
    EXPECT_EQ(git.stagedFiles, (QStringList{u"a"_s, u"a"_s, u"b"_s, u"c"_s, u"A"_s, u"d"_s}));

    // One call removes both copies of "a" but leaves "A", so paths are compared with case.
    waitForResult(git.unstage(repo, u"a"_s));
    EXPECT_EQ(git.stagedFiles, (QStringList{u"b"_s, u"c"_s, u"A"_s, u"d"_s}));
    // A path that is not staged is skipped while "c" is still removed, and an empty list of paths
    // changes nothing. In particular, an empty list does not mean all files.
    waitForResult(git.unstageFiles(repo, {u"c"_s, u"zzz"_s}));
    waitForResult(git.unstageFiles(repo, {}));
    waitForResult(git.unstageHunk(repo, u"d"_s, std::nullopt, DiffHunk{}));
    EXPECT_EQ(git.stagedFiles, (QStringList{u"b"_s, u"A"_s}));
    waitForResult(git.unstageAll(repo));
    // The second call runs on an already empty list and must still finish normally.
    waitForResult(git.unstageAll(repo));
    EXPECT_TRUE(git.stagedFiles.isEmpty());
}

TEST(MockGitServiceStaging, StageAllAppendsTheOwnChangesEvenForASampleRepository)
{
    MockGitService git;
    // The path staged beforehand has to stay in front, which shows that staging everything appends
    // and does not replace.
    git.stagedFiles = {u"x"_s};
    git.fileChanges = {change(u"a"_s), change(u"b"_s)};

    // Status for this path would answer with the sample rows, but staging takes the double's own
    // changes, whatever the repository.
    waitForResult(git.stageAll(repoAt(u"~/Projects/backend-api"_s)));

    EXPECT_EQ(git.stagedFiles, (QStringList{u"x"_s, u"a"_s, u"b"_s}));
}

TEST(MockGitServiceStaging, DiscardingRemovesEveryEntryOfThePathButNeverByOriginalPath)
{
    MockGitService git;
    git.stagedFiles = {u"a"_s};
    // The path "a" appears twice, and once more only as the original path of "b". Discarding "a"
    // must take the first kind and leave the second.
    git.fileChanges = {change(u"a"_s), change(u"b"_s, u"a"_s), change(u"a"_s), change(u"c"_s)};

    // Discarding a hunk drops the whole entry for the path, as discarding the file does.
    waitForResult(git.discardHunk(repo, u"a"_s, std::nullopt, DiffHunk{}));
    EXPECT_EQ(git.fileChanges, (QList<FileChange>{change(u"b"_s, u"a"_s), change(u"c"_s)}));
    waitForResult(git.discardChanges(repo, u"c"_s, true));
    // No entry has this path, so the list stays as it is and the call still completes.
    waitForResult(git.discardChanges(repo, u"C"_s));
    EXPECT_EQ(git.fileChanges, (QList<FileChange>{change(u"b"_s, u"a"_s)}));
    // Discarding edits only the changes; a path that was staged stays staged.
    EXPECT_EQ(git.stagedFiles, QStringList{u"a"_s});
}

// Commits and history

TEST(MockGitServiceCommit, InsertsANewEntryFirstWithAShortRandomHash)
{
    MockGitService git;
    // Taken before the commit, so that together with the later reading of the clock it brackets
    // the author date without relying on an exact time.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const CommitEntry first = waitForResult(git.commit(repo, u"a\n\nb"_s));
    const CommitEntry second = waitForResult(git.commit(repo, u"second"_s));

    // The hash is exactly seven lowercase hexadecimal digits, and the abbreviated hash is the same
    // text, not a shorter one.
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{7}$"_s).match(first.hash).hasMatch()) << first.hash.toStdString();
    EXPECT_EQ(first.abbreviatedHash, first.hash);
    EXPECT_NE(second.hash, first.hash);
    EXPECT_EQ(first.authorName, u"Mock User"_s);
    EXPECT_EQ(first.authorEmail, u"mock@example.com"_s);
    EXPECT_GE(first.authorDate, before);
    EXPECT_LE(first.authorDate, QDateTime::currentDateTimeUtc());
    // The message goes into the subject whole. It is not split at the blank line, which is why the
    // body stays empty.
    EXPECT_EQ(first.subject, u"a\n\nb"_s);
    EXPECT_TRUE(first.body.isEmpty());
    EXPECT_TRUE(first.parentHashes.isEmpty());
    EXPECT_TRUE(first.refs.isEmpty());
    // The newest commit goes to the front, so the second one precedes the first.
    EXPECT_EQ(hashesOf(git.commitEntries), (QStringList{second.hash, first.hash}));
    EXPECT_EQ(git.lastCommitMessage, u"second"_s);
    // A different path outside the sample table sees the same commits: the double keeps one
    // history, not one per repository.
    EXPECT_EQ(hashesOf(waitForResult(git.commitHistory(repoAt(u"/elsewhere"_s), 10))),
              (QStringList{second.hash, first.hash}));
}

TEST(MockGitServiceCommit, AmendKeepsTheFrontIdentityAndDropsTheRest)
{
    MockGitService git;
    // Amending still succeeds with this flag set, so the flag does not apply to amendCommit.
    git.shouldThrowOnCommit = true;
    // Fills the fields that amending should keep (hash, author, date) and those it should drop
    // (body, parents, refs), so both halves of the rule are visible.
    CommitEntry front = commitEntry(u"c0ffee0"_s);
    front.authorName = u"Ann"_s;
    front.authorEmail = u"ann@example.com"_s;
    front.authorDate = QDateTime(QDate(2024, 5, 6), QTime(7, 8), Qt::UTC);
    front.body = u"body"_s;
    front.parentHashes = {u"p"_s};
    front.refs = {u"HEAD -> main"_s};
    git.commitEntries = {front, commitEntry(u"older00"_s)};

    const CommitEntry amended = waitForResult(git.amendCommit(repo, u"new"_s));

    EXPECT_EQ(amended.hash, u"c0ffee0"_s);
    EXPECT_EQ(amended.abbreviatedHash, u"c0ffee0"_s);
    EXPECT_EQ(amended.authorName, u"Ann"_s);
    EXPECT_EQ(amended.authorEmail, u"ann@example.com"_s);
    EXPECT_EQ(amended.authorDate, front.authorDate);
    // The new message replaces the subject, while the hash stays "c0ffee0": the entry is not given
    // a new identity.
    EXPECT_EQ(amended.subject, u"new"_s);
    EXPECT_TRUE(amended.body.isEmpty());
    EXPECT_TRUE(amended.parentHashes.isEmpty());
    EXPECT_TRUE(amended.refs.isEmpty());
    // Amending replaces the front entry in place, so the count stays at two and the older commit
    // behind it is untouched.
    ASSERT_EQ(git.commitEntries.size(), 2);
    EXPECT_EQ(git.commitEntries[0].subject, u"new"_s);
    EXPECT_TRUE(git.commitEntries[0].refs.isEmpty());
    EXPECT_EQ(git.commitEntries[1].hash, u"older00"_s);
}

TEST(MockGitServiceHistory, SamplePathsAnswerFromTheCommitTableEvenAfterCommits)
{
    MockGitService git;
    // Two canned entries and the commit below make three, the size expected for the one path here
    // that is not a sample.
    git.commitEntries = commitEntries(2);
    waitForResult(git.commit(repo, u"new"_s));

    const QList<CommitEntry> dashboard = waitForResult(git.commitHistory(repoAt(u"~/Projects/dashboard-app"_s), 50));
    const QList<CommitEntry> ios = waitForResult(git.commitHistory(repoAt(u"~/Projects/ios-app"_s), 50));
    const QList<CommitEntry> other = waitForResult(git.commitHistory(repoAt(u"/home/u/Projects/ios-app"_s), 50));

    // None of the hashes come from the commit made above, so the table is not affected by it.
    EXPECT_EQ(hashesOf(dashboard),
              (QStringList{u"hf01000"_s, u"hf02000"_s, u"hf04000"_s, u"hf07000"_s, u"hf08000"_s}));
    QStringList subjects;
    for (const CommitEntry &entry : dashboard) {
        subjects.append(entry.subject);
        EXPECT_EQ(entry.authorName, u"Alice"_s);
        EXPECT_EQ(entry.authorEmail, u"alice@example.com"_s);
        EXPECT_TRUE(entry.body.isEmpty() && entry.parentHashes.isEmpty() && entry.refs.isEmpty());
    }
    EXPECT_EQ(subjects, (QStringList{u"Add chart animations"_s, u"Add dashboard layout"_s, u"Merge feature/login"_s,
                                     u"Setup project"_s, u"Initial commit"_s}));
    EXPECT_EQ(hashesOf(ios), (QStringList{u"a1b2c3d"_s, u"c3d4e5f"_s, u"e5f6g7h"_s, u"g7h8i9j"_s}));
    EXPECT_EQ(ios[1].authorName, u"Bob"_s);
    EXPECT_EQ(ios[1].authorEmail, u"bob@example.com"_s);
    EXPECT_EQ(other.size(), 3);
    // The dates of this sample do not decrease from front to back, and equal dates are allowed.
    // The list is answered in its stored order. Starting at 1 keeps the index of the previous
    // entry valid.
    for (qsizetype i = 1; i < ios.size(); ++i)
        EXPECT_LE(ios[i - 1].authorDate, ios[i].authorDate);
}

// The expected count refers to an own list of four entries; the sample list in the same test has a
// different length and derives its own count.
struct LimitCase
{
    const char *name;
    int limit;
    qsizetype expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row name in place of
// the raw bytes of the struct. It has to stay in the namespace of LimitCase to be found.
void PrintTo(const LimitCase &row, std::ostream *os)
{
    *os << row.name;
}

// Empty on purpose; the parameter type is all the suite needs.
class MockGitServiceLimit : public testing::TestWithParam<LimitCase> {};

// Every list that is cut keeps its first min(limit, count) entries; 0 and below give none.
TEST_P(MockGitServiceLimit, KeepsTheFirstEntriesOfEveryCutList)
{
    const LimitCase &row = GetParam();
    MockGitService git;
    // Both lists hold h0 to h3, so one expected list serves for history, file history and search.
    // With a limit of 3 it is h0, h1, h2.
    git.commitEntries = commitEntries(4);
    git.searchResults = commitEntries(4);
    const QStringList first = hashesOf(git.commitEntries).mid(0, row.expected);

    EXPECT_EQ(hashesOf(waitForResult(git.commitHistory(repo, row.limit))), first);
    // No canned entry mentions this path. File history does not filter by it and cuts the same
    // commit list.
    EXPECT_EQ(hashesOf(waitForResult(git.fileHistory(repo, u"any"_s, row.limit))), first);
    EXPECT_EQ(hashesOf(waitForResult(git.searchCommits(repo, u"q"_s, CommitSearchType::hash, row.limit))), first);
    const QStringList sample = hashesOf(MockGitService::sampleCommitsByPath().value(u"~/Projects/design-system"_s));
    // The sample has five commits, so the expected count is worked out here and not taken from the
    // row: a limit of 9 gives 5, 4 gives 4 and -1 gives 0. Clamping as qsizetype lets the int
    // limit be compared with the list size in one type.
    EXPECT_EQ(hashesOf(waitForResult(git.commitHistory(repoAt(u"~/Projects/design-system"_s), row.limit))),
              sample.mid(0, std::clamp<qsizetype>(row.limit, 0, sample.size())));
}

// The rows cover both sides of each boundary: below, at and above zero, and below, at and above
// the count. The two ends of the int range catch a cut that would do overflowing arithmetic on the
// limit.
INSTANTIATE_TEST_SUITE_P(Rows, MockGitServiceLimit,
                         testing::Values(LimitCase{"zero", 0, 0}, LimitCase{"negative", -1, 0},
                                         LimitCase{"veryNegative", std::numeric_limits<int>::min(), 0},
                                         LimitCase{"one", 1, 1}, LimitCase{"three", 3, 3},
                                         LimitCase{"theCount", 4, 4}, LimitCase{"aboveTheCount", 9, 4},
                                         LimitCase{"largest", std::numeric_limits<int>::max(), 4}),
                         [](const testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

TEST(MockGitServiceHistory, SearchRecordsEveryQueryAndAnswersTheSameList)
{
    MockGitService git;
    // Neither the query nor the search type filters this list; a test has to put in exactly what a
    // search should answer.
    git.searchResults = commitEntries(2);

    EXPECT_EQ(waitForResult(git.searchCommits(repo, QString(), CommitSearchType::author, 10)).size(), 2);
    EXPECT_EQ(waitForResult(git.searchCommits(repo, u"Fix"_s, CommitSearchType::filePath, 10)).size(), 2);

    // Calls are kept in order, each with its own query and type, and the blank query is recorded
    // like the other.
    EXPECT_EQ(git.searchCalls, (QList<MockGitService::SearchCall>{{QString(), CommitSearchType::author},
                                                                  {u"Fix"_s, CommitSearchType::filePath}}));
}

// Diffs and files

TEST(MockGitServiceDiff, AnswersEveryCannedFileInKeyOrderWithAFreshId)
{
    MockGitService git;
    FileDiff b;
    b.newPath = u"b.txt"_s;
    FileDiff a;
    a.newPath = u"a.txt"_s;
    // Inserted in reverse, "2" before "1", so that the expected order a.txt, b.txt can only come
    // from the keys and not from the order of insertion.
    git.fileDiffs.insert(u"2"_s, b);
    git.fileDiffs.insert(u"1"_s, a);

    // The two calls differ in context and in the extra number, yet they get the same files.
    // Without paths the context selects nothing.
    const DiffResult first = waitForResult(git.diff(repo, DiffContext::commit(u"x"_s, 0), 5));
    const DiffResult second = waitForResult(git.diff(repo, DiffContext::unstaged()));

    ASSERT_EQ(first.files.size(), 2);
    EXPECT_EQ(first.files[0].newPath, u"a.txt"_s);
    EXPECT_EQ(first.files[1].newPath, u"b.txt"_s);
    EXPECT_FALSE(first.id.isNull());
    // The id belongs to the result and not to its contents, so equal files still come with
    // different ids.
    EXPECT_NE(first.id, second.id);
    git.fileDiffs.clear();
    EXPECT_TRUE(waitForResult(git.diff(repo, DiffContext::staged())).files.isEmpty());
}

// Limited to paths, the index and the working tree answer with the files of those names, by
// either side of a rename; the staged count sums every file.
TEST(MockGitServiceDiff, PathsLimitTheIndexAndTheWorkingTree)
{
    MockGitService git;
    FileDiff renamed;
    // Two different names let the test ask for the file by its old side only.
    renamed.oldPath = u"old.txt"_s;
    renamed.newPath = u"new.txt"_s;
    renamed.additions = 2;
    FileDiff other;
    other.oldPath = other.newPath = u"other.txt"_s;
    other.deletions = 3;
    git.fileDiffs = {{u"1"_s, renamed}, {u"2"_s, other}};
    // Files are identified by their new path, also when they were found through the old one.
    const auto newPaths = [](const DiffResult &result) {
        QStringList paths;
        for (const FileDiff &file : result.files)
            paths.append(file.newPath);
        return paths;
    };

    // The request names only the old path and still gets the renamed file, reported as new.txt.
    EXPECT_EQ(newPaths(waitForResult(git.diff(repo, DiffContext::staged({u"old.txt"_s})))), QStringList{u"new.txt"_s});
    // One path matches and the other does not; the unmatched one is ignored and does not empty the
    // answer.
    EXPECT_EQ(newPaths(waitForResult(git.diff(repo, DiffContext::unstaged({u"other.txt"_s, u"x"_s})))),
              QStringList{u"other.txt"_s});
    EXPECT_TRUE(waitForResult(git.diff(repo, DiffContext::staged({u"x"_s}))).files.isEmpty());
    // Only one file has additions and only the other has deletions, so 2 and 3 show that both
    // files enter the sums.
    const DiffLineStat stat = waitForResult(git.stagedLineStat(repo));
    EXPECT_EQ(stat.additions, 2);
    EXPECT_EQ(stat.deletions, 3);
}

TEST(MockGitServiceDiff, ACommitHasOneFileOrNone)
{
    MockGitService git;
    FileDiff file;
    file.newPath = u"f.txt"_s;
    // The map holds a single diff per commit hash, which is why a known commit answers with one
    // file.
    git.commitDiffs.insert(u"c1"_s, file);

    const DiffResult known = waitForResult(git.commitDiff(repo, u"c1"_s, std::nullopt));
    // Hashes are matched with case, so "C1" is unknown. An unknown commit gives an empty result
    // with its own id, not a failure.
    const DiffResult unknown = waitForResult(git.commitDiff(repo, u"C1"_s, std::nullopt));

    ASSERT_EQ(known.files.size(), 1);
    EXPECT_EQ(known.files[0].newPath, u"f.txt"_s);
    EXPECT_TRUE(unknown.files.isEmpty());
    EXPECT_NE(known.id, unknown.id);
}

TEST(MockGitServiceDiff, CommitFileChangesTurnsARenameIntoAChangeFromItsOldPath)
{
    MockGitService git;
    FileDiff renamed;
    renamed.oldPath = u"a.txt"_s;
    renamed.newPath = u"b.txt"_s;
    // The status of the diff becomes the index status of the change, and the old path becomes its
    // original path.
    renamed.status = DiffStatus::renamed;
    git.commitDiffs.insert(u"c1"_s, renamed);

    const QList<FileChange> changes = waitForResult(git.commitFileChanges(repo, u"c1"_s));
    const QList<FileChange> none = waitForResult(git.commitFileChanges(repo, u"c2"_s));

    FileChange expected = staged(u"b.txt"_s, TrackedStatus::renamed);
    expected.originalPath = u"a.txt"_s;
    EXPECT_EQ(changes, QList<FileChange>{expected});
    EXPECT_TRUE(none.isEmpty());
    // The lookup of "c2" finds nothing but is still recorded, so the list shows what was asked and
    // not what was found.
    EXPECT_EQ(git.commitFileChangesCalls, (QStringList{u"c1"_s, u"c2"_s}));
}

TEST(MockGitServiceFiles, BlameInspectionBlobsAndResolvedWrites)
{
    MockGitService git;
    git.blobs = {{u"b1"_s, u"content\n"_s}};

    EXPECT_TRUE(waitForResult(git.blame(repo, u"a.txt"_s)).isEmpty());
    // The path looks like a folder, yet the answer is the fixed description of a text file without
    // directory entries. The path has no influence here.
    const FileInspection inspection = waitForResult(git.inspectFile(repo, u"folder/"_s));
    EXPECT_EQ(inspection.metadata.size, 1024u);
    EXPECT_EQ(inspection.metadata.mimeType, u"text/plain"_s);
    EXPECT_EQ(inspection.metadata.encoding, QStringConverter::Utf8);
    EXPECT_EQ(inspection.metadata.lineCount, 50);
    EXPECT_FALSE(inspection.metadata.isBinary);
    EXPECT_FALSE(inspection.metadata.directoryEntries.has_value());
    EXPECT_EQ(inspection.policy, FileOpenPolicy::text);
    EXPECT_EQ(waitForResult(git.readBlob(repo, u"b1"_s)), u"content\n"_s);

    waitForResult(git.writeResolvedFile(repo, u"a.txt"_s, u"1"_s));
    waitForResult(git.writeResolvedFile(repo, u"a.txt"_s, u"2"_s));
    // Writing the same path twice keeps both records in order; the second does not overwrite the
    // first.
    EXPECT_EQ(git.resolvedWrites,
              (QList<MockGitService::ResolvedWrite>{{u"a.txt"_s, u"1"_s}, {u"a.txt"_s, u"2"_s}}));
}

// Branches

TEST(MockGitServiceBranches, CreateAppendsABareLocalEntry)
{
    MockGitService git;
    // The name "x" exists already. Creating it again is not refused: the list grows from one to
    // four entries over the three calls.
    git.branchEntries = {branch(u"x"_s, false, true)};

    waitForResult(git.createBranch(repo, u"x"_s));
    waitForResult(git.createBranch(repo, u"y"_s, QString()));
    waitForResult(git.createBranch(repo, u"z"_s, u"HEAD~2"_s));

    BranchEntry x;
    // The remaining fields keep their defaults, so the comparison also proves that the new entry
    // has no upstream, worktree or last commit data.
    x.name = u"x"_s;
    x.fullRefName = u"refs/heads/x"_s;
    // This placeholder is used when no start point is passed. A start point that is passed is
    // stored as the hash unchanged, so "HEAD~2" stays as text and is not resolved.
    x.hash = u"0000000"_s;
    ASSERT_EQ(git.branchEntries.size(), 4);
    EXPECT_EQ(git.branchEntries[1], x);
    EXPECT_EQ(git.branchEntries[2].hash, QString());
    EXPECT_EQ(git.branchEntries[3].hash, u"HEAD~2"_s);
    EXPECT_EQ(git.createdBranches, (QStringList{u"x"_s, u"y"_s, u"z"_s}));
    EXPECT_EQ(waitForResult(git.branches(repo)), git.branchEntries);
}

TEST(MockGitServiceBranches, CheckoutMakesOnlyLocalEntriesOfTheNameCurrentAndDropsOptionalFields)
{
    MockGitService git;
    // One current branch, one remote "f" and two local ones, so the test can separate matching by
    // name from matching by kind.
    git.branchEntries = {branch(u"main"_s, false, true), branch(u"f"_s, true, false), branch(u"f"_s, false, false),
                         branch(u"f"_s, false, false)};

    waitForResult(git.checkoutBranch(repo, u"f"_s));

    QList<bool> current;
    for (const BranchEntry &entry : git.branchEntries) {
        current.append(entry.isCurrent);
        // Checkout rewrites all entries, not only the matching ones: even main loses its optional
        // fields. Tests that need an upstream after a checkout must set it again.
        EXPECT_FALSE(entry.upstream || entry.worktreePath || entry.description || entry.lastCommitDate ||
                     entry.lastCommitSubject)
            << entry.fullRefName.toStdString();
        EXPECT_EQ(entry.hash, u"abc1234"_s);
    }
    // The remote "f" stays not current and both local ones become current; main has lost the mark.
    EXPECT_EQ(current, (QList<bool>{false, false, true, true}));
    EXPECT_EQ(waitForResult(git.currentBranch(repo)), u"f"_s);

    // An unknown name is recorded and clears the mark everywhere, so afterwards there is no
    // current branch.
    waitForResult(git.checkoutBranch(repo, u"nowhere"_s));
    EXPECT_EQ(waitForResult(git.currentBranch(repo)), std::nullopt);
    // Adds the name to the checked-out list only. The entry count stays at four and nothing is
    // recorded as created, unlike createBranch.
    waitForResult(git.checkoutNewBranch(repo, u"n"_s, u"main"_s));
    EXPECT_EQ(git.checkedOutBranches, (QStringList{u"f"_s, u"nowhere"_s, u"n"_s}));
    EXPECT_EQ(git.branchEntries.size(), 4);
    EXPECT_TRUE(git.createdBranches.isEmpty());
}

TEST(MockGitServiceBranches, RenameRewritesTheFirstEntryOfTheNameOnly)
{
    MockGitService git;
    // The remote "f" stands before the local one, so the first match by name is the remote entry.
    git.branchEntries = {branch(u"main"_s, false, true), branch(u"f"_s, true, false), branch(u"f"_s, false, true)};

    waitForResult(git.renameBranch(repo, u"f"_s, u"g"_s));
    waitForResult(git.renameBranch(repo, u"absent"_s, u"h"_s));

    const BranchEntry &renamed = git.branchEntries[1];
    EXPECT_EQ(renamed.name, u"g"_s);
    // The reference is rebuilt with the local prefix, while the remote flag keeps its value. The
    // upstream is dropped.
    EXPECT_EQ(renamed.fullRefName, u"refs/heads/g"_s);
    EXPECT_TRUE(renamed.isRemote);
    EXPECT_FALSE(renamed.upstream.has_value());
    // Equality with a fresh entry proves that the second "f" kept its name and its optional
    // fields.
    EXPECT_EQ(git.branchEntries[2], branch(u"f"_s, false, true));
    // Renaming a name that is not in the list changes no entry, but the request is recorded.
    EXPECT_EQ(git.renamedBranches, (QList<MockGitService::RenamedBranch>{{u"f"_s, u"g"_s}, {u"absent"_s, u"h"_s}}));
}

TEST(MockGitServiceBranches, DeleteRemovesLocalAndRemoteEntriesOfTheName)
{
    MockGitService git;
    git.branchEntries = {branch(u"f"_s, false, false), branch(u"main"_s, false, true), branch(u"f"_s, true, false)};

    // Matches by name alone, so the local "f" and the remote "f" both go in one call.
    waitForResult(git.deleteBranch(repo, u"f"_s, false));
    waitForResult(git.deleteBranch(repo, u"absent"_s, true));
    // Only recorded: the "main" entry is still in the list afterwards, as the next check shows.
    waitForResult(git.deleteRemoteBranch(repo, u"origin"_s, u"main"_s));

    EXPECT_EQ(git.branchEntries, QList<BranchEntry>{branch(u"main"_s, false, true)});
    EXPECT_EQ(git.deletedBranches, (QStringList{u"f"_s, u"absent"_s}));
    EXPECT_EQ(git.deletedRemoteBranches, (QList<MockGitService::RemoteRef>{{u"origin"_s, u"main"_s}}));
}

TEST(MockGitServiceBranches, CurrentBranchCountsFirstThenPrefersTheOverride)
{
    MockGitService git;
    // Three entries claim to be current. The first is remote and is passed over, so the answer is
    // "dev", the first local one.
    git.branchEntries = {branch(u"origin/main"_s, true, true), branch(u"dev"_s, false, true),
                         branch(u"main"_s, false, true)};

    EXPECT_EQ(waitForResult(git.currentBranch(repo)), u"dev"_s);
    git.hasCurrentBranchOverride = true;
    // The flag alone decides whether the override applies. Switched on without a value, it answers
    // that there is no current branch, although the list has one.
    EXPECT_EQ(waitForResult(git.currentBranch(repo)), std::nullopt);
    git.currentBranchOverride = u"other"_s;
    EXPECT_EQ(waitForResult(git.currentBranch(repo)), u"other"_s);
    git.hasCurrentBranchOverride = false;
    // A remote entry never counts as the current branch, even when it is the only one marked.
    git.branchEntries = {branch(u"origin/main"_s, true, true)};
    EXPECT_EQ(waitForResult(git.currentBranch(repo)), std::nullopt);
    // The four calls are counted whether the answer came from the list or from the override.
    EXPECT_EQ(git.currentBranchCalls, 4);
    EXPECT_EQ(waitForResult(git.defaultBranch(repo)), u"main"_s);
    // The refs recorded by merges do not feed the list of merged branches, which stays empty.
    git.mergedRefs = {u"f"_s};
    EXPECT_TRUE(waitForResult(git.mergedBranches(repo, u"main"_s)).isEmpty());
}

// Merges, rebases, cherry-picks, reverts and resets

TEST(MockGitServiceMerge, CannedResultsAreAnsweredAsStoredAndRecorded)
{
    MockGitService git;
    git.mergeResult = MergeResult::merged(u"m1"_s);
    git.fastForwardResult = MergeResult::fastForward(u"f1"_s);
    git.rebaseResult = RebaseResult::alreadyUpToDate();
    // The numbers are the current step, 2, and a second figure; the hash and the step are checked
    // below.
    git.interactiveRebaseResult = InteractiveRebaseResult::editStop(u"e1"_s, 2, 5);
    git.rebaseTodoEntries = {RebaseTodoEntry{}, RebaseTodoEntry{}};

    const MergeResult merged = waitForResult(git.merge(repo, u"a"_s));
    const MergeResult forwarded = waitForResult(git.fastForwardMerge(repo, u"b"_s));
    const RebaseResult rebased = waitForResult(git.rebase(repo, u"main"_s));
    const InteractiveRebaseResult interactive = waitForResult(git.interactiveRebase(repo, RebasePlan{}));
    waitForResult(git.rebaseContinue(repo));
    waitForResult(git.rebaseContinue(repo));
    // Skipping answers with the same canned result as the interactive rebase itself, so one field
    // drives both.
    const InteractiveRebaseResult skipped = waitForResult(git.rebaseSkip(repo));
    const MergeResult pulled = waitForResult(git.pull(repo, u"origin"_s, PullStrategy::fastForwardOnly));

    // std::get throws when the result holds another alternative, so these lines check the kind of
    // result as well as its contents.
    EXPECT_EQ(std::get<MergeResult::Merged>(merged).commitHash, u"m1"_s);
    EXPECT_EQ(std::get<MergeResult::FastForward>(forwarded).newHead, u"f1"_s);
    EXPECT_TRUE(std::holds_alternative<RebaseResult::AlreadyUpToDate>(rebased));
    EXPECT_EQ(std::get<InteractiveRebaseResult::EditStop>(interactive).currentStep, 2);
    EXPECT_EQ(std::get<InteractiveRebaseResult::EditStop>(skipped).hash, u"e1"_s);
    // A pull never reads the canned merge result.
    EXPECT_TRUE(std::holds_alternative<MergeResult::AlreadyUpToDate>(pulled));
    // A normal merge and a fast-forward merge record into the same list, in the order of the
    // calls.
    EXPECT_EQ(git.mergedRefs, (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(git.rebasedOnto, QStringList{u"main"_s});
    EXPECT_EQ(git.interactiveRebasePlans.size(), 1);
    EXPECT_EQ(git.rebaseContinueCallCount, 2);
    EXPECT_EQ(git.rebaseSkipCallCount, 1);
    EXPECT_EQ(waitForResult(git.rebaseTodoList(repo, u"anything"_s)).size(), 2);
    EXPECT_EQ(git.pullCalls, (QList<MockGitService::PullCall>{{u"origin"_s, PullStrategy::fastForwardOnly}}));
}

// Describes one operation by the fields it reads and writes, so that one test body covers
// cherry-pick and revert.
struct PickCase
{
    const char *name;
    // The input: a non-empty list in this field makes the operation answer with a conflict.
    QList<ConflictEntry> MockGitService::*conflicts;
    // The output: the list that receives the hash when the operation succeeds.
    QStringList MockGitService::*recorded;
    std::function<QFuture<OperationResult>(MockGitService &, const QString &)> call;
};

class MockGitServicePick : public testing::TestWithParam<PickCase> {};

// Runs the operation twice on one double, first with a conflict and then without, to show that the
// outcome follows the list at the time of each call.
TEST_P(MockGitServicePick, AConflictListAnswersAConflictAndRecordsNothing)
{
    const PickCase &row = GetParam();
    MockGitService git;
    ConflictEntry conflict;
    conflict.path = u"c.txt"_s;
    git.*row.conflicts = {conflict};

    const OperationResult clashing = waitForResult(row.call(git, u"h1"_s));
    ASSERT_TRUE(std::holds_alternative<OperationResult::Conflict>(clashing));
    EXPECT_EQ(std::get<OperationResult::Conflict>(clashing).files, QList<ConflictEntry>{conflict});
    // The parentheses are required, since a member call binds tighter than the pointer-to-member
    // operator.
    EXPECT_TRUE((git.*row.recorded).isEmpty());

    (git.*row.conflicts).clear();
    const OperationResult clean = waitForResult(row.call(git, u"h2"_s));
    ASSERT_TRUE(std::holds_alternative<OperationResult::Success>(clean));
    // Success comes without a commit hash, so callers of the double cannot read a new head from
    // it.
    EXPECT_FALSE(std::get<OperationResult::Success>(clean).commitHash.has_value());
    // Only "h2" is present, which proves that the conflicting "h1" was not added late.
    EXPECT_EQ(git.*row.recorded, QStringList{u"h2"_s});
}

// Each row ties an operation to its own pair of fields. The lambdas receive the double as an
// argument because every run builds a new one.
INSTANTIATE_TEST_SUITE_P(
    Rows, MockGitServicePick,
    testing::Values(PickCase{"cherryPick", &MockGitService::cherryPickConflictFiles, &MockGitService::cherryPickedHashes,
                             [](MockGitService &g, const QString &h) { return g.cherryPick(repo, h); }},
                    PickCase{"revert", &MockGitService::revertConflictFiles, &MockGitService::revertedHashes,
                             [](MockGitService &g, const QString &h) { return g.revert(repo, h); }}),
    [](const testing::TestParamInfo<PickCase> &info) { return std::string(info.param.name); });

TEST(MockGitServiceMerge, ResetRecordsEveryCallWithItsMode)
{
    MockGitService git;
    // The same target is used twice so that only the mode tells the two records apart.
    waitForResult(git.reset(repo, u"h"_s, ResetMode::soft));
    waitForResult(git.reset(repo, u"h"_s, ResetMode::keep));
    EXPECT_EQ(git.resetCalls,
              (QList<MockGitService::ResetCall>{{u"h"_s, ResetMode::soft}, {u"h"_s, ResetMode::keep}}));
}

// Remotes

TEST(MockGitServiceRemotes, AddAndRemoveEditTheListAndRecordEveryCall)
{
    MockGitService git;
    // Each remote has two different addresses, so a mix-up of the two fields would show.
    git.remoteEntries = {RemoteEntry{u"a"_s, u"ua"_s, u"pa"_s}, RemoteEntry{u"b"_s, u"ub"_s, u"pb"_s}};

    // A new remote gets the one address passed in both fields, hence "uc" twice in the expected
    // entry.
    waitForResult(git.addRemote(repo, u"c"_s, u"uc"_s));
    // The name is taken already, and a second "a" is still added. The removal below takes both,
    // leaving b and c.
    waitForResult(git.addRemote(repo, u"a"_s, u"ua2"_s));
    waitForResult(git.removeRemote(repo, u"a"_s));
    waitForResult(git.removeRemote(repo, u"absent"_s));

    EXPECT_EQ(waitForResult(git.listRemotes(repo)),
              (QList<RemoteEntry>{{u"b"_s, u"ub"_s, u"pb"_s}, {u"c"_s, u"uc"_s, u"uc"_s}}));
    EXPECT_EQ(git.addedRemotes, (QList<MockGitService::AddedRemote>{{u"c"_s, u"uc"_s}, {u"a"_s, u"ua2"_s}}));
    // Removing an absent remote leaves the list alone and is still recorded.
    EXPECT_EQ(git.removedRemotes, (QStringList{u"a"_s, u"absent"_s}));
}

TEST(MockGitServiceRemotes, SynchronisationIsRecordedAsPassed)
{
    MockGitService git;
    waitForResult(git.fetch(repo, u"o"_s, true));
    // Leaving out the last argument is recorded as false.
    waitForResult(git.fetch(repo, u"o"_s));
    waitForResult(git.push(repo, u"origin"_s));
    waitForResult(git.forcePush(repo, u"origin"_s));
    waitForResult(git.pushBranch(repo, u"main"_s, u"up"_s));

    EXPECT_EQ(git.fetchCalls, (QList<MockGitService::FetchCall>{{u"o"_s, true}, {u"o"_s, false}}));
    // A push and a forced push end up in the same list and look alike there; a test cannot tell
    // them apart from this field.
    EXPECT_EQ(git.pushedRemotes, (QStringList{u"origin"_s, u"origin"_s}));
    // The record holds the branch first and the remote second, in the order of the arguments.
    EXPECT_EQ(git.pushedBranches, (QList<MockGitService::PushedBranch>{{u"main"_s, u"up"_s}}));
}

// Tags, stashes and conflicts

TEST(MockGitServiceTags, DetailIsAFixedTextAndTagsAreNeverListed)
{
    MockGitService git;
    // Creating, pushing and checking out a tag complete but do not make it appear in listTags,
    // which stays empty below.
    waitForResult(git.createTag(repo, u"v2"_s, u"h"_s, u"m"_s));
    waitForResult(git.pushTag(repo, u"v2"_s, u"origin"_s));
    waitForResult(git.checkoutTag(repo, u"v2"_s));

    EXPECT_EQ(waitForResult(git.tagDetail(repo, u"v1"_s)),
              u"tag v1\nTagger: Test <test@example.com>\nDate: 2025-01-01"_s);
    // Only the first line is compared. A blank name is accepted and leaves the line ending in a
    // space.
    EXPECT_EQ(waitForResult(git.tagDetail(repo, QString())).section(u'\n', 0, 0), u"tag "_s);
    EXPECT_TRUE(waitForResult(git.listTags(repo)).isEmpty());
    EXPECT_TRUE(waitForResult(git.listTags(repo)).isEmpty());
    // The tag was never created; deletion is recorded without looking for it.
    waitForResult(git.deleteTag(repo, u"never"_s));

    EXPECT_EQ(git.tagDetailCalls, (QStringList{u"v1"_s, QString()}));
    EXPECT_EQ(git.listTagsCalls, 2);
    EXPECT_EQ(git.deletedTags, QStringList{u"never"_s});
    // Deleting a local tag must not be recorded as deleting a remote one.
    EXPECT_TRUE(git.deletedRemoteTags.isEmpty());
}

TEST(MockGitServiceStash, RecordsSavesAndIndicesAndAnswersTheCannedResults)
{
    MockGitService git;
    ConflictEntry conflict;
    conflict.path = u"c.txt"_s;
    // Applying and popping have separate canned results, so giving them different kinds shows that
    // neither reads the field of the other.
    git.stashApplyResult = OperationResult::conflict({conflict});
    git.stashPopResult = OperationResult::success(u"p"_s);

    // The last argument is left out and the flag then reads true, so untracked files are included
    // unless a caller passes false.
    waitForResult(git.stashSave(repo, std::nullopt));
    EXPECT_TRUE(git.lastStashIncludeUntracked);
    waitForResult(git.stashSave(repo, u"wip"_s, false));
    EXPECT_FALSE(git.lastStashIncludeUntracked);
    // An index of -1 is neither rejected nor corrected; it is recorded together with the hash.
    const OperationResult applied = waitForResult(git.stashApply(repo, -1, u"h1"_s));
    const OperationResult popped = waitForResult(git.stashPop(repo));
    // Two pops leave the applied and dropped lists at one entry each: popping records in neither.
    waitForResult(git.stashPop(repo));
    waitForResult(git.stashDrop(repo, 7, u"h7"_s));
    waitForResult(git.stashFile(repo, u"a.txt"_s));

    // Only the two stashSave calls are listed. Stashing a single file does not count as a save,
    // and a missing message stays distinct from a text.
    EXPECT_EQ(git.stashSaveCalls, (QList<std::optional<QString>>{std::nullopt, u"wip"_s}));
    EXPECT_TRUE(std::holds_alternative<OperationResult::Conflict>(applied));
    EXPECT_EQ(std::get<OperationResult::Success>(popped).commitHash, u"p"_s);
    EXPECT_EQ(git.appliedStashIndices, QList<int>{-1});
    EXPECT_EQ(git.droppedStashIndices, QList<int>{7});
    EXPECT_EQ(git.appliedStashHashes, QStringList{u"h1"_s});
    EXPECT_EQ(git.droppedStashHashes, QStringList{u"h7"_s});
    // Saving does not create a stash entry, so the list is still empty.
    EXPECT_TRUE(waitForResult(git.stashList(repo)).isEmpty());
}

TEST(MockGitServiceConflicts, ResolutionsAndAbortsAreRecorded)
{
    MockGitService git;
    git.fileChanges = {change(u"a.txt"_s)};
    waitForResult(git.resolveConflictUsingOurs(repo, u"a.txt"_s));
    waitForResult(git.resolveConflictUsingTheirs(repo, u"b.txt"_s));
    waitForResult(git.abortMerge(repo));
    waitForResult(git.abortCherryPick(repo));
    waitForResult(git.abortRebase(repo));
    waitForResult(git.abortRevert(repo));
    waitForResult(git.abortRevert(repo));

    EXPECT_EQ(git.resolvedOursFiles, QStringList{u"a.txt"_s});
    EXPECT_EQ(git.resolvedTheirsFiles, QStringList{u"b.txt"_s});
    // Resolving a conflict records the path but does not remove the file from the changes.
    EXPECT_EQ(git.fileChanges.size(), 1);
    // Counts abortMerge and abortCherryPick together, one call each.
    EXPECT_EQ(git.abortMergeCalls, 2);
    // Counts abortRebase and abortRevert together: one plus two calls.
    EXPECT_EQ(git.abortRebaseCalls, 3);
}
