#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Parsing/CommitParser.h"
#include "Services/GitThreadPool.h"
#include "Services/Preferences.h"
#include "support/FakeGitExecutor.h"
#include "support/LogRecords.h"
#include "support/Gate.h"
#include "support/QtPrinters.h"
#include "support/RecordingLogSink.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using GitOutputParser::commitLogFormat;

namespace {

struct ShowPrivateData
{
    ShowPrivateData() { Log::setShowsPrivateData(true); }
    ~ShowPrivateData() { Log::setShowsPrivateData(false); }
};

RepoEntry repoAt(const QString &path)
{
    RepoEntry repo;
    repo.path = path;
    return repo;
}

// A 40-digit hash made of one repeated letter, so rows read as "A", "B", "C".
QString hashOf(QChar letter)
{
    return QString(40, letter.toLower());
}

// One commit as "log" prints it in the commit log format.
QString historyRecord(const QString &hash, const QString &subject)
{
    const QStringList fields{hash,      hash.left(7), QString(),  u"Ann"_s, u"ann@x"_s,
                             u"2024-05-01T12:00:00Z"_s, u"Ann"_s,  u"ann@x"_s,
                             u"2024-05-01T12:00:00Z"_s, subject,   QString(),
                             QString(), u"N"_s,         QString()};
    return logRecord(fields);
}

QStringList messageArgs(const QString &pattern, int limit)
{
    return {u"log"_s, u"--all"_s, u"--grep="_s + pattern, u"-i"_s, u"--basic-regexp"_s,
            u"-n"_s,  QString::number(limit), commitLogFormat};
}

QStringList authorArgs(const QString &pattern, int limit)
{
    return {u"log"_s, u"--all"_s, u"--author="_s + pattern, u"-i"_s, u"--basic-regexp"_s,
            u"-n"_s,  QString::number(limit), commitLogFormat};
}

const QList<QStringList> openArgs{
    {u"rev-parse"_s, u"--git-dir"_s, u"--is-bare-repository"_s, u"--show-prefix"_s},
    {u"rev-parse"_s, u"HEAD"_s},
    {u"symbolic-ref"_s, u"HEAD"_s},
};

class Fixture
{
public:
    Fixture() { fake->answer(openArgs[0], u".git\nfalse\n"_s); }

    std::shared_ptr<FakeGitExecutor> fake = std::make_shared<FakeGitExecutor>();
    NativeGitService git{fake, Preferences::shared()};
};

// The description of the error the future ends with, or none when it succeeds.
template <class T>
std::optional<QString> failureOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const LocalizedError &error) {
        return error.errorDescription();
    }
    return std::nullopt;
}

// The service's own log lines (neither the runner's nor the parser's), as "area|text".
QStringList serviceLines(const RecordingLogSink &sink)
{
    QStringList lines;
    for (const Log::Record &record : sink.records()) {
        const QString area = record.category.section(u'.', -1);
        if (area != u"git"_s && area != u"parser"_s)
            lines.append(area + u'|' + record.text);
    }
    return lines;
}

qsizetype queuedTurns(const RecordingLogSink &sink)
{
    return sink.lines(u"git"_s).filter(u"op=git.execute.start"_s).size();
}

QString withTemp(QString text, const QString &temp)
{
    return text.replace(u"%T"_s, temp);
}

// --- One table of what each call runs. "%T" stands for a fresh temporary folder.

struct RunCase
{
    const char *name;
    std::function<std::optional<QString>(NativeGitService &, const QString &temp)> call;
    QString directory;
    std::optional<QStringList> args; // none: git is not run
    std::map<QString, QString> environment;
    bool opens = false;              // open's reads follow at the same path
    QStringList lines;               // "area|text", private values shown
    qsizetype turns = 0;             // operations queued
    std::optional<QString> error;
};

void PrintTo(const RunCase &row, std::ostream *os)
{
    *os << row.name;
}

class CommandTable : public testing::TestWithParam<RunCase> {};

TEST_P(CommandTable, RunsExactlyThis)
{
    const RunCase &row = GetParam();
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());

    EXPECT_EQ(row.call(f.git, temp.path()), row.error);

    const QList<FakeGitExecutor::Call> calls = f.fake->calls();
    if (!row.args) {
        EXPECT_TRUE(calls.isEmpty()) << calls.value(0).args.join(u' ').toStdString();
    } else {
        ASSERT_FALSE(calls.isEmpty());
        QStringList expected;
        for (const QString &arg : *row.args)
            expected.append(withTemp(arg, temp.path()));
        EXPECT_EQ(calls[0].args, expected);
        EXPECT_EQ(calls[0].repoPath, withTemp(row.directory, temp.path()));
        EXPECT_EQ(calls[0].environment, row.environment);
        QList<QStringList> rest;
        for (qsizetype i = 1; i < calls.size(); ++i) {
            rest.append(calls[i].args);
            EXPECT_EQ(calls[i].repoPath, expected.last()) << "open reads the new repository";
        }
        EXPECT_EQ(rest, row.opens ? openArgs : QList<QStringList>());
    }

    QStringList expectedLines;
    for (const QString &line : row.lines)
        expectedLines.append(withTemp(line, temp.path()));
    EXPECT_EQ(serviceLines(sink), expectedLines);
    EXPECT_EQ(queuedTurns(sink), row.turns);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandTable,
    testing::Values(
        RunCase{"clone",
                [](NativeGitService &git, const QString &) {
                    return failureOf(git.cloneRepository(u"https://h/r"_s, u"/tmp/c"_s));
                },
                u"/"_s, QStringList{u"clone"_s, u"--"_s, u"https://h/r"_s, u"/tmp/c"_s}, {}, true,
                {u"repo|cloneRepository: https://h/r -> /tmp/c"_s, u"repo|open: /tmp/c"_s}, 2, std::nullopt},
        // The URL reaches git as it was typed, blanks and all.
        RunCase{"clone with blanks around the URL",
                [](NativeGitService &git, const QString &) {
                    return failureOf(git.cloneRepository(u" https://h/r "_s, u"-dest"_s));
                },
                u"/"_s, QStringList{u"clone"_s, u"--"_s, u" https://h/r "_s, u"-dest"_s}, {}, true,
                {u"repo|cloneRepository:  https://h/r  -> -dest"_s, u"repo|open: -dest"_s}, 2, std::nullopt},
        RunCase{"clone of an option-like URL",
                [](NativeGitService &git, const QString &) {
                    return failureOf(git.cloneRepository(u" -x"_s, u"/tmp/c"_s));
                },
                {}, std::nullopt, {}, false, {u"repo|cloneRepository:  -x -> /tmp/c"_s}, 0,
                u"Invalid input: URL must not begin with '-': -x"_s},
        RunCase{"clone of a blank URL",
                [](NativeGitService &git, const QString &) {
                    return failureOf(git.cloneRepository(u" \t"_s, u"/tmp/c"_s));
                },
                {}, std::nullopt, {}, false, {u"repo|cloneRepository:  \t -> /tmp/c"_s}, 0,
                u"Invalid input: URL must not be empty"_s},
        RunCase{"init",
                [](NativeGitService &git, const QString &temp) {
                    return failureOf(git.initRepository(temp + u"/new"_s, std::nullopt));
                },
                u"%T/new"_s, QStringList{u"init"_s, u"--"_s, u"%T/new"_s}, {}, true,
                {u"repo|initRepository: %T/new"_s, u"repo|open: %T/new"_s}, 2, std::nullopt},
        RunCase{"init with a branch",
                [](NativeGitService &git, const QString &temp) {
                    return failureOf(git.initRepository(temp, u"trunk"_s));
                },
                u"%T"_s, QStringList{u"init"_s, u"-b"_s, u"trunk"_s, u"--"_s, u"%T"_s}, {}, true,
                {u"repo|initRepository: %T"_s, u"repo|open: %T"_s}, 2, std::nullopt},
        RunCase{"init with an empty branch",
                [](NativeGitService &git, const QString &temp) {
                    return failureOf(git.initRepository(temp, QString()));
                },
                u"%T"_s, QStringList{u"init"_s, u"-b"_s, QString(), u"--"_s, u"%T"_s}, {}, true,
                {u"repo|initRepository: %T"_s, u"repo|open: %T"_s}, 2, std::nullopt},
        RunCase{"file history",
                [](NativeGitService &git, const QString &) {
                    return failureOf(git.fileHistory(repoAt(u"/r"_s), u"-a b.txt"_s, 100));
                },
                u"/r"_s,
                QStringList{u"log"_s, u"--follow"_s, u"-n"_s, u"100"_s, commitLogFormat, u"--"_s,
                            u"-a b.txt"_s},
                {}, false, {u"ops|fileHistory: -a b.txt limit=100 in /r"_s}, 1, std::nullopt},
        RunCase{"message search",
                [](NativeGitService &git, const QString &) {
                    return failureOf(
                        git.searchCommits(repoAt(u"/r"_s), u"a.b"_s, CommitSearchType::message, 500));
                },
                u"/r"_s, messageArgs(u"a\\.b"_s, 500), {}, false, {}, 1, std::nullopt},
        RunCase{"message search for one space",
                [](NativeGitService &git, const QString &) {
                    return failureOf(
                        git.searchCommits(repoAt(u"/r"_s), u" "_s, CommitSearchType::message, 500));
                },
                u"/r"_s, messageArgs(u" "_s, 500), {}, false, {}, 1, std::nullopt},
        RunCase{"author search",
                [](NativeGitService &git, const QString &) {
                    return failureOf(
                        git.searchCommits(repoAt(u"/r"_s), u"[wip] x\\"_s, CommitSearchType::author, 7));
                },
                u"/r"_s, authorArgs(u"\\[wip\\] x\\\\"_s, 7), {}, false, {}, 1, std::nullopt},
        RunCase{"code search",
                [](NativeGitService &git, const QString &) {
                    return failureOf(
                        git.searchCommits(repoAt(u"/r"_s), u"a.b["_s, CommitSearchType::diff, 500));
                },
                u"/r"_s,
                QStringList{u"log"_s, u"--all"_s, u"-S"_s, u"a.b["_s, u"--fixed-strings"_s, u"-n"_s,
                            u"500"_s, commitLogFormat},
                {}, false, {}, 1, std::nullopt},
        RunCase{"file path search",
                [](NativeGitService &git, const QString &) {
                    return failureOf(
                        git.searchCommits(repoAt(u"/r"_s), u"src/*.c"_s, CommitSearchType::filePath, 500));
                },
                u"/r"_s,
                QStringList{u"log"_s, u"--all"_s, u"-n"_s, u"500"_s, commitLogFormat, u"--"_s,
                            u"src/*.c"_s},
                {{u"GIT_LITERAL_PATHSPECS"_s, u"0"_s}}, false, {}, 1, std::nullopt},
        RunCase{"hash search",
                [](NativeGitService &git, const QString &) {
                    return failureOf(
                        git.searchCommits(repoAt(u"/r"_s), u"abc123"_s, CommitSearchType::hash, 500));
                },
                {}, std::nullopt, {}, false, {}, 0, std::nullopt},
        RunCase{"ref search",
                [](NativeGitService &git, const QString &) {
                    return failureOf(git.searchCommits(repoAt(u"/r"_s), u"main"_s, CommitSearchType::ref, 500));
                },
                {}, std::nullopt, {}, false, {}, 1, std::nullopt}),
    [](const testing::TestParamInfo<RunCase> &info) {
        QString name = QString::fromUtf8(info.param.name);
        name.replace(u' ', u'_').remove(u'-');
        return name.toStdString();
    });

// --- Search short cuts

TEST(CommitSearch, AnEmptyQueryGivesNothingForEveryScopeWithoutQueueing)
{
    RecordingLogSink sink;
    Fixture f;
    for (const CommitSearchType type : allCommitSearchTypes()) {
        QFuture<QList<CommitEntry>> result = f.git.searchCommits(repoAt(u"/r"_s), QString(), type, 500);
        ASSERT_TRUE(result.isFinished()) << rawValue(type).toStdString();
        EXPECT_TRUE(result.result().isEmpty());
    }
    EXPECT_TRUE(f.fake->calls().isEmpty());
    EXPECT_TRUE(sink.records().isEmpty()) << sink.records().value(0).text.toStdString();
}

// The ref scope runs nothing, but its answer still comes after the repository's earlier work.
TEST(CommitSearch, TheRefScopeWaitsItsTurn)
{
    Fixture f;
    Gate release;
    f.fake->setOnCall([waiter = release.waiter()](const FakeGitExecutor::Call &) { waiter.wait(); });

    QFuture<QList<CommitEntry>> history = f.git.fileHistory(repoAt(u"/r"_s), u"a.txt"_s, 100);
    QFuture<QList<CommitEntry>> refs =
        f.git.searchCommits(repoAt(u"/r"_s), u"main"_s, CommitSearchType::ref, 500);

    EXPECT_FALSE(refs.isFinished());
    release.open();
    ASSERT_TRUE(settles(refs));
    EXPECT_TRUE(history.isFinished());
    EXPECT_TRUE(refs.result().isEmpty());
    EXPECT_EQ(f.fake->calls().size(), 1);
}

TEST(CommitSearch, ReturnsParsedEntriesInGitsOrder)
{
    Fixture f;
    f.fake->answer(messageArgs(u"fix"_s, 500),
                   historyRecord(hashOf(u'B'), u"fix two"_s) + historyRecord(hashOf(u'A'), u"fix one"_s));
    const QList<CommitEntry> entries =
        f.git.searchCommits(repoAt(u"/r"_s), u"fix"_s, CommitSearchType::message, 500).result();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].subject, u"fix two"_s);
    EXPECT_EQ(entries[1].subject, u"fix one"_s);
}

struct FailingScopeCase
{
    CommitSearchType type;
    QStringList args;
};

class FailingSearch : public testing::TestWithParam<FailingScopeCase> {};

TEST_P(FailingSearch, GivesGitsErrorAndNoList)
{
    Fixture f;
    f.fake->fail(GetParam().args, GitServiceError::commandFailed(u"log"_s, u"fatal: bad revision\n"_s));
    EXPECT_EQ(failureOf(f.git.searchCommits(repoAt(u"/r"_s), u"q"_s, GetParam().type, 9)),
              u"git log failed: fatal: bad revision\n"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FailingSearch,
    testing::Values(
        FailingScopeCase{CommitSearchType::message, messageArgs(u"q"_s, 9)},
        FailingScopeCase{CommitSearchType::diff,
                         {u"log"_s, u"--all"_s, u"-S"_s, u"q"_s, u"--fixed-strings"_s, u"-n"_s, u"9"_s,
                          commitLogFormat}},
        FailingScopeCase{CommitSearchType::filePath,
                         {u"log"_s, u"--all"_s, u"-n"_s, u"9"_s, commitLogFormat, u"--"_s, u"q"_s}},
        FailingScopeCase{CommitSearchType::all, authorArgs(u"q"_s, 9)}));

TEST(FileHistory, ReturnsEntriesInGitsOrderOrGitsError)
{
    Fixture f;
    const QStringList args{u"log"_s, u"--follow"_s, u"-n"_s, u"2"_s, commitLogFormat, u"--"_s, u"a.txt"_s};
    f.fake->answer(args, historyRecord(hashOf(u'B'), u"two"_s) + historyRecord(hashOf(u'A'), u"one"_s));
    f.fake->fail(args, GitServiceError::commandFailed(u"log"_s, u"fatal: no commits\n"_s));

    const QList<CommitEntry> entries = f.git.fileHistory(repoAt(u"/r"_s), u"a.txt"_s, 2).result();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].hash, hashOf(u'B'));
    EXPECT_EQ(entries[1].hash, hashOf(u'A'));

    EXPECT_EQ(failureOf(f.git.fileHistory(repoAt(u"/r"_s), u"a.txt"_s, 2)),
              u"git log failed: fatal: no commits\n"_s);
}

// --- The all scope

// Lets each arriving thread through only once `count` threads have arrived, or after the safety
// net's time; says whether they all met.
class Meeting
{
public:
    explicit Meeting(int count) : m_count(count) {}

    bool arriveAndWait()
    {
        std::unique_lock lock(m_mutex);
        if (++m_arrived >= m_count)
            m_all.notify_all();
        return m_all.wait_for(lock, std::chrono::seconds(30), [this] { return m_arrived >= m_count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_all;
    int m_count;
    int m_arrived = 0;
};

TEST(CommitSearchAll, RunsBothSearchesAtTheSameTime)
{
    Fixture f;
    auto meeting = std::make_shared<Meeting>(2);
    auto met = std::make_shared<std::atomic<int>>(0);
    f.fake->setOnCall([meeting, met](const FakeGitExecutor::Call &) {
        if (meeting->arriveAndWait())
            ++*met;
    });

    QFuture<QList<CommitEntry>> result =
        f.git.searchCommits(repoAt(u"/r"_s), u"a.b"_s, CommitSearchType::all, 500);
    ASSERT_TRUE(settles(result));
    result.waitForFinished();

    EXPECT_EQ(met->load(), 2);
    const QList<FakeGitExecutor::Call> calls = f.fake->calls();
    ASSERT_EQ(calls.size(), 2);
    QList<QStringList> runs{calls[0].args, calls[1].args};
    if (runs[0] != messageArgs(u"a\\.b"_s, 500))
        std::swap(runs[0], runs[1]);
    EXPECT_EQ(runs, (QList<QStringList>{messageArgs(u"a\\.b"_s, 500), authorArgs(u"a\\.b"_s, 500)}));
    EXPECT_EQ(calls[0].repoPath, u"/r"_s);
    EXPECT_EQ(calls[1].repoPath, u"/r"_s);
}

// A pool with room for the block alone still finishes: the block's waits run the searches
// themselves when no other thread can.
TEST(CommitSearchAll, FinishesWhenThePoolHasOneThread)
{
    struct PoolSize
    {
        int saved = gitThreadPool()->maxThreadCount();
        PoolSize() { gitThreadPool()->setMaxThreadCount(1); }
        ~PoolSize() { gitThreadPool()->setMaxThreadCount(saved); }
    } oneThread;

    Fixture f;
    f.fake->answer(messageArgs(u"q"_s, 5), historyRecord(hashOf(u'A'), u"m"_s));
    f.fake->answer(authorArgs(u"q"_s, 5), historyRecord(hashOf(u'B'), u"a"_s));
    QFuture<QList<CommitEntry>> result = f.git.searchCommits(repoAt(u"/r"_s), u"q"_s, CommitSearchType::all, 5);
    ASSERT_TRUE(settles(result));
    EXPECT_EQ(result.result().size(), 2);
}

struct MergeCase
{
    QString name;
    QStringList message; // letters of hashes
    QStringList author;
    int limit;
    QStringList expected; // "m:X" from the message search, "a:X" from the author search
};

void PrintTo(const MergeCase &row, std::ostream *os)
{
    *os << row.name.toStdString();
}

class AllScopeMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(AllScopeMerge, MessageMatchesFirstEachCommitOnceAtMostLimit)
{
    const MergeCase &row = GetParam();
    Fixture f;
    QString messageOutput;
    for (const QString &letter : row.message)
        messageOutput += historyRecord(hashOf(letter.at(0)), u"m:"_s + letter);
    QString authorOutput;
    for (const QString &letter : row.author)
        authorOutput += historyRecord(hashOf(letter.at(0)), u"a:"_s + letter);
    f.fake->answer(messageArgs(u"q"_s, row.limit), messageOutput);
    f.fake->answer(authorArgs(u"q"_s, row.limit), authorOutput);

    QStringList subjects;
    for (const CommitEntry &entry :
         f.git.searchCommits(repoAt(u"/r"_s), u"q"_s, CommitSearchType::all, row.limit).result())
        subjects.append(entry.subject);
    EXPECT_EQ(subjects, row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AllScopeMerge,
    testing::Values(
        MergeCase{u"both"_s, {u"A"_s, u"B"_s}, {u"B"_s, u"C"_s}, 3, {u"m:A"_s, u"m:B"_s, u"a:C"_s}},
        MergeCase{u"cut"_s, {u"A"_s, u"B"_s}, {u"B"_s, u"C"_s}, 2, {u"m:A"_s, u"m:B"_s}},
        MergeCase{u"room to spare"_s, {u"A"_s, u"B"_s}, {u"B"_s, u"C"_s}, 10, {u"m:A"_s, u"m:B"_s, u"a:C"_s}},
        MergeCase{u"message fills the limit"_s, {u"A"_s, u"B"_s, u"C"_s}, {u"D"_s}, 3,
                  {u"m:A"_s, u"m:B"_s, u"m:C"_s}},
        MergeCase{u"author only"_s, {}, {u"C"_s, u"B"_s}, 5, {u"a:C"_s, u"a:B"_s}},
        MergeCase{u"same commit"_s, {u"A"_s}, {u"A"_s}, 5, {u"m:A"_s}},
        MergeCase{u"a duplicate past the cut"_s, {u"A"_s}, {u"A"_s, u"B"_s, u"C"_s}, 2,
                  {u"m:A"_s, u"a:B"_s}},
        MergeCase{u"nothing"_s, {}, {}, 5, {}}));

struct ChildFailureCase
{
    const char *name;
    bool messageFails;
    bool authorFails;
    bool holdMessage; // else the author search is held until the other one has run
    QString error;
};

void PrintTo(const ChildFailureCase &row, std::ostream *os)
{
    *os << row.name;
}

class AllScopeFailure : public testing::TestWithParam<ChildFailureCase> {};

// A failure of either search fails the whole search, with the first failure in message-then-
// author order, and only once the other search has ended.
TEST_P(AllScopeFailure, WaitsForBothThenFails)
{
    const ChildFailureCase &row = GetParam();
    Fixture f;
    const QStringList message = messageArgs(u"q"_s, 5);
    const QStringList author = authorArgs(u"q"_s, 5);
    if (row.messageFails)
        f.fake->fail(message, GitServiceError::commandFailed(u"log"_s, u"message broke\n"_s));
    else
        f.fake->answer(message, historyRecord(hashOf(u'A'), u"m"_s));
    if (row.authorFails)
        f.fake->fail(author, GitServiceError::commandFailed(u"log"_s, u"author broke\n"_s));
    else
        f.fake->answer(author, historyRecord(hashOf(u'B'), u"a"_s));

    const QStringList held = row.holdMessage ? message : author;
    Gate release;
    std::promise<void> otherArrived;
    auto heldReturned = std::make_shared<std::atomic<bool>>(false);
    f.fake->setOnCall([&, held, heldReturned, waiter = release.waiter()](const FakeGitExecutor::Call &call) {
        if (call.args == held) {
            waiter.wait();
            heldReturned->store(true);
        } else {
            otherArrived.set_value();
        }
    });

    QFuture<QList<CommitEntry>> result = f.git.searchCommits(repoAt(u"/r"_s), u"q"_s, CommitSearchType::all, 5);
    auto settledAfterHeld = std::make_shared<std::promise<bool>>();
    result.then([heldReturned, settledAfterHeld](QFuture<QList<CommitEntry>>) {
        settledAfterHeld->set_value(heldReturned->load());
    });

    ASSERT_EQ(otherArrived.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(result.isFinished());
    release.open();
    auto settled = settledAfterHeld->get_future();
    ASSERT_EQ(settled.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(settled.get()) << "the search ended while the other git still ran";
    EXPECT_EQ(failureOf(result), row.error);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AllScopeFailure,
    testing::Values(ChildFailureCase{"author fails, message held", false, true, true,
                                     u"git log failed: author broke\n"_s},
                    ChildFailureCase{"message fails, author held", true, false, false,
                                     u"git log failed: message broke\n"_s},
                    ChildFailureCase{"both fail, author ends last", true, true, false,
                                     u"git log failed: message broke\n"_s},
                    ChildFailureCase{"both fail, message ends last", true, true, true,
                                     u"git log failed: message broke\n"_s}),
    [](const testing::TestParamInfo<ChildFailureCase> &info) {
        QString name = QString::fromUtf8(info.param.name);
        name.replace(u' ', u'_').remove(u',');
        return name.toStdString();
    });

// --- Clone and initialise

TEST(CloneRepository, LogsTheUrlWithoutItsUserInfoAndPassesItUnchanged)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    const QString url = u"https://ann:ghp_s3cret@example.com/team/r.git"_s;
    f.git.cloneRepository(url, u"/tmp/r"_s).waitForFinished();

    EXPECT_EQ(sink.lines(u"repo"_s).value(0), u"cloneRepository: https://example.com/team/r.git -> /tmp/r"_s);
    for (const Log::Record &record : sink.records())
        EXPECT_FALSE(record.text.contains(u"s3cret"_s)) << record.text.toStdString();
    EXPECT_EQ(f.fake->argumentLists().value(0), (QStringList{u"clone"_s, u"--"_s, url, u"/tmp/r"_s}));
}

TEST(CloneRepository, AFailedCloneIsNotOpened)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    const QStringList clone{u"clone"_s, u"--"_s, u"https://h/r"_s, u"/tmp/r"_s};
    f.fake->fail(clone, GitServiceError::commandFailed(u"clone"_s, u"fatal: repository not found\n"_s));

    EXPECT_EQ(failureOf(f.git.cloneRepository(u"https://h/r"_s, u"/tmp/r"_s)),
              u"git clone failed: fatal: repository not found\n"_s);
    EXPECT_EQ(f.fake->argumentLists(), QList<QStringList>{clone});
    EXPECT_EQ(serviceLines(sink), QStringList{u"repo|cloneRepository: https://h/r -> /tmp/r"_s});
}

TEST(CloneRepository, ReturnsTheOpenedEntry)
{
    Fixture f;
    const QString head(40, u'c');
    f.fake->answer(openArgs[1], head + u'\n');
    f.fake->answer(openArgs[2], u"main\n"_s);

    const RepoEntry entry = f.git.cloneRepository(u"https://h/r"_s, u"/tmp/r"_s).result();

    EXPECT_EQ(entry.path, u"/tmp/r"_s);
    EXPECT_EQ(entry.gitDirPath, u"/tmp/r/.git"_s);
    EXPECT_EQ(entry.headHash, head);
    EXPECT_EQ(entry.currentBranch, u"main"_s);
}

// Clones from several threads at once, half of them failing: every caller gets its own outcome,
// once, and nothing is touched after it has gone.
TEST(CloneRepository, ManyAtOnceEachSettleWithTheirOwnOutcome)
{
    Fixture f;
    const int paths = 8;
    for (int i = 1; i < paths; i += 2)
        f.fake->fail({u"clone"_s, u"--"_s, u"https://h/r"_s, u"/tmp/s"_s + QString::number(i)},
                     GitServiceError::commandFailed(u"clone"_s, u"no\n"_s));

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < 250; ++n) {
                const int i = (t + n) % paths;
                const QString destination = u"/tmp/s"_s + QString::number(i);
                QFuture<RepoEntry> result = f.git.cloneRepository(u"https://h/r"_s, destination);
                const std::optional<QString> error = failureOf(result);
                const bool right = i % 2 ? error == u"git clone failed: no\n"_s
                                         : !error && result.result().path == destination;
                if (!right)
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Unlike a folder without write permission, a path below a regular file cannot be created
// even when the tests run as root.
TEST(InitRepository, ACreationFailureIsTheFileSystemsErrorAndRunsNoGit)
{
    RecordingLogSink sink;
    Fixture f;
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QFile file(temp.filePath(u"file"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QFuture<RepoEntry> result = f.git.initRepository(temp.filePath(u"file/sub/deeper"_s), u"main"_s);
    try {
        result.waitForFinished();
        FAIL() << "the initialisation succeeded";
    } catch (const GitServiceError &) {
        FAIL() << "a git error instead of the file system's";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.errorDescription(), qt_error_string(ENOTDIR));
    }
    EXPECT_TRUE(f.fake->calls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(u"file/sub"_s)));
    EXPECT_EQ(serviceLines(sink).size(), 1) << "no open after the failure";
}

TEST(InitRepository, CreatesEveryMissingParentFirst)
{
    Fixture f;
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath(u"a/b/c"_s);
    bool existedAtInit = false;
    f.fake->setOnCall([&](const FakeGitExecutor::Call &call) {
        if (call.args.value(0) == u"init"_s)
            existedAtInit = QFileInfo(path).isDir();
    });

    f.git.initRepository(path, std::nullopt).waitForFinished();

    EXPECT_TRUE(existedAtInit);
}

// Something that stands at the path, even a dangling link, is git's to accept or refuse.
TEST(InitRepository, LeavesWhateverStandsAtThePathToGit)
{
    Fixture f;
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString link = temp.filePath(u"link"_s);
    ASSERT_TRUE(QFile::link(temp.filePath(u"missing/target"_s), link));

    f.git.initRepository(link, std::nullopt).waitForFinished();

    EXPECT_EQ(f.fake->argumentLists().value(0), (QStringList{u"init"_s, u"--"_s, link}));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(u"missing"_s)));
}

} // namespace
