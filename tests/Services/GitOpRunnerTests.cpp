#include "Services/GitOpRunner.h"

#include "Models/GitServiceError.h"
#include "Models/OperationCancelledError.h"
#include "Services/RunCancellation.h"
#include "support/EventLoop.h"
#include "support/Gate.h"
#include "support/RecordingLogSink.h"
#include "support/WaitForResult.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString start0 = u"op=git.execute.start nonce=0"_s;
const QString start1 = u"op=git.execute.start nonce=1"_s;

// Throws what the block threw, so a test can look at it.
template <class T>
void rethrow(QFuture<T> future)
{
    future.waitForFinished();
}

// Stands in for a git that runs until it is asked to stop, or until the gate opens: it then
// ends as a stopped git does, or with the value 1.
std::function<int()> gitUntilStopped(std::shared_future<void> gate, std::shared_ptr<std::atomic<bool>> started)
{
    return [gate, started] {
        started->store(true);
        for (;;) {
            if (RunCancellation::requested())
                throw OperationCancelledError();
            if (gate.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready)
                return 1;
        }
    };
}

// Whether done comes to hold within a short while, serving events meanwhile: for seeing that an
// operation that must wait does not start. It never measures anything.
bool happensSoon(const std::function<bool()> &done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

} // namespace

class RunnerOrder : public testing::TestWithParam<bool> {};

// The second operation on a path starts only once the first has ended, however the first ended.
TEST_P(RunnerOrder, SecondBlockStartsAfterTheFirstHasEnded)
{
    const bool firstFails = GetParam();
    RecordingLogSink sink;
    GitOpRunner runner;
    Gate releaseFirst;
    auto firstEnded = std::make_shared<std::atomic<bool>>(false);
    auto secondSawFirstEnded = std::make_shared<std::atomic<bool>>(false);

    QFuture<int> first = runner.serializedExecute<int>(
        u"/r"_s, [gate = releaseFirst.waiter(), firstEnded, firstFails] {
            gate.wait();
            firstEnded->store(true);
            if (firstFails)
                throw GitServiceError::commandFailed(u"status"_s, u"fatal: boom\n"_s);
            return 1;
        });
    QFuture<int> second = runner.serializedExecute<int>(u"/r"_s, [firstEnded, secondSawFirstEnded] {
        secondSawFirstEnded->store(firstEnded->load());
        return 2;
    });

    // Start lines are written at submission, before the second waits for the first.
    EXPECT_EQ(sink.lines(u"git"_s), (QStringList{start0, start1}));
    EXPECT_FALSE(second.isFinished());

    releaseFirst.open();
    EXPECT_EQ(second.result(), 2);
    EXPECT_TRUE(secondSawFirstEnded->load());
    if (firstFails)
        EXPECT_THROW(rethrow(first), GitServiceError);
    else
        EXPECT_EQ(first.result(), 1);

    const QString firstEnd = firstFails ? u"op=git.execute.end nonce=0 status=error"_s
                                        : u"op=git.execute.end nonce=0 status=ok"_s;
    EXPECT_EQ(sink.lines(u"git"_s),
              (QStringList{start0, start1, firstEnd, u"op=git.execute.end nonce=1 status=ok"_s}));
    for (const auto &record : sink.records())
        EXPECT_EQ(record.level, Log::Level::debug);
}

INSTANTIATE_TEST_SUITE_P(FirstReturnsOrThrows, RunnerOrder, testing::Bool());

TEST(GitOpRunner, GitErrorReachesTheCallerUnchanged)
{
    GitOpRunner runner;
    QFuture<QString> failing = runner.serializedExecute<QString>(u"/r"_s, []() -> QString {
        throw GitServiceError::commandFailed(u"rebase"_s, u"error: could not apply 1a2b3c\n"_s);
    });
    try {
        failing.waitForFinished();
        FAIL() << "the block's error was lost";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.command(), u"rebase"_s);
        EXPECT_EQ(error.errorDescription(), u"git rebase failed: error: could not apply 1a2b3c\n"_s);
    }

    // The path goes on as after a success.
    EXPECT_EQ(runner.serializedExecute<QString>(u"/r"_s, [] { return u"next"_s; }).result(), u"next"_s);
}

// An error that is no QException (a launch failure, say) keeps its own type too.
TEST(GitOpRunner, OtherExceptionsKeepTheirType)
{
    GitOpRunner runner;
    QFuture<void> failing = runner.serializedExecute<void>(u"/r"_s, [] {
        throw std::runtime_error("cannot start git");
    });
    try {
        failing.waitForFinished();
        FAIL() << "the block's error was lost";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "cannot start git");
    }
}

struct PathPair
{
    QString first;
    QString second;
};

class RunnerKeys : public testing::TestWithParam<PathPair> {};

// Each block waits until the other has started: they finish only if they overlap.
TEST_P(RunnerKeys, BlocksOfDifferentKeysRunAtTheSameTime)
{
    GitOpRunner runner;
    auto firstStarted = std::make_shared<Gate>();
    auto secondStarted = std::make_shared<Gate>();

    QFuture<bool> first = runner.serializedExecute<bool>(GetParam().first, [firstStarted, secondStarted] {
        firstStarted->open();
        return secondStarted->waitOpened();
    });
    QFuture<bool> second = runner.serializedExecute<bool>(GetParam().second, [firstStarted, secondStarted] {
        secondStarted->open();
        return firstStarted->waitOpened();
    });

    EXPECT_TRUE(first.result());
    EXPECT_TRUE(second.result());
    EXPECT_EQ(runner.busyPathCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, RunnerKeys, testing::Values(
    PathPair{u"/a"_s, u"/b"_s},
    PathPair{u"/r"_s, u"/r/"_s}));

TEST(GitOpRunner, StoppedCallerGetsCancellationAndUsesNoNumber)
{
    RecordingLogSink sink;
    GitOpRunner runner;
    std::stop_source stop;
    stop.request_stop();
    auto ran = std::make_shared<std::atomic<bool>>(false);

    QFuture<int> cancelled = runner.serializedExecute<int>(u"/r"_s, [ran] {
        ran->store(true);
        return 1;
    }, stop.get_token());

    EXPECT_TRUE(cancelled.isFinished());
    try {
        cancelled.waitForFinished();
        FAIL() << "a stopped caller's operation ran";
    } catch (const OperationCancelledError &error) {
        EXPECT_EQ(error.errorDescription(), u"The operation was cancelled."_s);
    }
    EXPECT_TRUE(sink.records().isEmpty());
    EXPECT_EQ(runner.busyPathCount(), 0);

    EXPECT_EQ(runner.serializedExecute<int>(u"/r"_s, [] { return 2; }).result(), 2);
    EXPECT_FALSE(ran->load());
    EXPECT_EQ(sink.lines(u"git"_s).value(0), start0);
}

TEST(GitOpRunner, StopAfterSubmissionStillDeliversTheOutcome)
{
    GitOpRunner runner;
    std::stop_source stop;
    Gate release;
    QFuture<int> held = runner.serializedExecute<int>(u"/r"_s, [gate = release.waiter()] {
        gate.wait();
        return 7;
    }, stop.get_token());

    stop.request_stop();
    EXPECT_FALSE(held.isFinished());
    release.open();
    EXPECT_EQ(held.result(), 7);
}

// Each path's entry goes when its last operation has ended, not before.
TEST(GitOpRunner, ReleasesEachPathWhenItsLastOperationEnds)
{
    GitOpRunner runner;
    Gate releaseA;
    Gate releaseB;
    Gate releaseOther;
    QFuture<void> a = runner.serializedExecute<void>(u"/r"_s, [gate = releaseA.waiter()] { gate.wait(); });
    QFuture<void> b = runner.serializedExecute<void>(u"/r"_s, [gate = releaseB.waiter()] { gate.wait(); });
    QFuture<void> other = runner.serializedExecute<void>(u"/s"_s, [gate = releaseOther.waiter()] { gate.wait(); });
    EXPECT_EQ(runner.busyPathCount(), 2);

    // A's clean-up finds B as the tail of "/r" and leaves it.
    releaseA.open();
    a.waitForFinished();
    EXPECT_EQ(runner.busyPathCount(), 2);

    releaseOther.open();
    other.waitForFinished();
    EXPECT_EQ(runner.busyPathCount(), 1);

    releaseB.open();
    b.waitForFinished();
    EXPECT_EQ(runner.busyPathCount(), 0);
}

// Many queued operations on two paths: each path runs its own in submission order, one at a time.
TEST(GitOpRunner, QueuedOperationsRunInOrderOneAtATime)
{
    struct Track
    {
        std::mutex mutex;
        std::vector<int> order;
        std::atomic<int> running{0};
        std::atomic<bool> overlapped{false};
    };
    RecordingLogSink sink;
    GitOpRunner runner;
    Gate releaseFirst;
    const QStringList paths{u"/r"_s, u"/s"_s};
    std::vector<std::shared_ptr<Track>> tracks{std::make_shared<Track>(), std::make_shared<Track>()};

    QList<QFuture<void>> futures;
    for (int i = 0; i < 200; ++i) {
        const auto track = tracks[i % 2];
        futures.append(runner.serializedExecute<void>(paths[i % 2], [track, i, gate = releaseFirst.waiter()] {
            if (track->running.fetch_add(1) != 0)
                track->overlapped = true;
            if (i < 2)
                gate.wait();
            {
                std::lock_guard lock(track->mutex);
                track->order.push_back(i);
            }
            track->running.fetch_sub(1);
        }));
    }
    releaseFirst.open();
    for (auto &future : futures)
        future.waitForFinished();

    for (int p = 0; p < 2; ++p) {
        std::vector<int> expected;
        for (int i = p; i < 200; i += 2)
            expected.push_back(i);
        EXPECT_EQ(tracks[p]->order, expected);
        EXPECT_FALSE(tracks[p]->overlapped.load());
    }
    EXPECT_EQ(runner.busyPathCount(), 0);
    EXPECT_EQ(sink.lines(u"git"_s).size(), 400);
}

// A copy is a handle on the same chains: its operations queue behind the original's, and it
// keeps working once the original is gone.
TEST(GitOpRunner, ACopySharesTheChainsAndOutlivesTheOriginal)
{
    auto original = std::make_unique<GitOpRunner>();
    Gate release;
    auto order = std::make_shared<std::vector<int>>();
    QFuture<void> first = original->serializedExecute<void>(u"/r"_s, [gate = release.waiter(), order] {
        gate.wait();
        order->push_back(1);
    });
    const GitOpRunner copy = *original;
    QFuture<void> second = copy.serializedExecute<void>(u"/r"_s, [order] { order->push_back(2); });
    EXPECT_EQ(copy.busyPathCount(), 1);

    original.reset();
    release.open();
    second.waitForFinished();
    first.waitForFinished();
    EXPECT_EQ(*order, (std::vector<int>{1, 2}));
    EXPECT_EQ(copy.serializedExecute<int>(u"/r"_s, [] { return 3; }).result(), 3);
}

// The next step sees the outcome with the path already released, and may queue more work on it.
TEST(GitOpRunner, TheNextStepRunsAfterThePathIsReleased)
{
    RecordingLogSink sink;
    GitOpRunner runner;
    auto busyInNext = std::make_shared<std::atomic<qsizetype>>(-1);
    auto promise = GitOpRunner::startedPromise<QString>();
    QFuture<QString> result = promise->future();

    runner.serializedExecuteThen<int>(
        u"/r"_s, [] { return 20; },
        [runner, busyInNext, promise](GitOpRunner::Outcome<int> outcome) {
            busyInNext->store(runner.busyPathCount());
            const int value = *outcome.value;
            runner.serializedExecuteInto<QString>(
                u"/r"_s, [value] { return QString::number(value + 1); }, promise);
        });

    EXPECT_EQ(result.result(), u"21"_s);
    EXPECT_EQ(busyInNext->load(), 0);
    EXPECT_EQ(sink.lines(u"git"_s),
              (QStringList{start0, u"op=git.execute.end nonce=0 status=ok"_s, start1,
                           u"op=git.execute.end nonce=1 status=ok"_s}));
}

TEST(GitOpRunner, TheNextStepGetsTheBlocksErrorOrTheCancellation)
{
    GitOpRunner runner;
    auto failed = std::make_shared<std::promise<std::exception_ptr>>();
    runner.serializedExecuteThen<void>(
        u"/r"_s, [] { throw GitServiceError::commandFailed(u"remote"_s, u"fatal: x\n"_s); },
        [failed](GitOpRunner::Outcome<void> outcome) { failed->set_value(outcome.error); });
    EXPECT_THROW(std::rethrow_exception(failed->get_future().get()), GitServiceError);

    // A stopped caller's next step runs at once, on the calling thread, with the cancellation.
    std::stop_source stop;
    stop.request_stop();
    std::exception_ptr cancelled;
    runner.serializedExecuteThen<int>(
        u"/r"_s, [] { return 1; },
        [&cancelled](GitOpRunner::Outcome<int> outcome) { cancelled = outcome.error; },
        stop.get_token());
    EXPECT_THROW(std::rethrow_exception(cancelled), OperationCancelledError);
}

// Submissions from many threads at once: each path runs one block at a time, and each thread's
// blocks on a path run in the order that thread submitted them.
TEST(GitOpRunner, ManyThreadsSubmittingToFewPathsKeepEachPathInOrder)
{
    struct Track
    {
        std::mutex mutex;
        std::vector<std::pair<int, int>> order; // (thread, sequence)
        std::atomic<int> running{0};
        std::atomic<bool> overlapped{false};
    };
    GitOpRunner runner;
    const QStringList paths{u"/a"_s, u"/b"_s, u"/c"_s};
    std::vector<std::shared_ptr<Track>> tracks;
    for (qsizetype p = 0; p < paths.size(); ++p)
        tracks.push_back(std::make_shared<Track>());

    constexpr int threadCount = 8;
    constexpr int perThread = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            QList<QFuture<int>> futures;
            for (int i = 0; i < perThread; ++i) {
                const auto track = tracks[(t + i) % tracks.size()];
                futures.append(runner.serializedExecute<int>(paths[(t + i) % paths.size()], [track, t, i] {
                    if (track->running.fetch_add(1) != 0)
                        track->overlapped = true;
                    {
                        std::lock_guard lock(track->mutex);
                        track->order.emplace_back(t, i);
                    }
                    track->running.fetch_sub(1);
                    return i;
                }));
                // Waiting now and then keeps submissions and completions interleaved.
                if (i % 7 == 0)
                    futures.last().waitForFinished();
            }
            for (qsizetype i = 0; i < futures.size(); ++i)
                EXPECT_EQ(futures[i].result(), i);
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    qsizetype total = 0;
    for (const auto &track : tracks) {
        EXPECT_FALSE(track->overlapped.load());
        std::vector<int> last(threadCount, -1);
        for (const auto &[thread, sequence] : track->order) {
            EXPECT_GT(sequence, last[thread]);
            last[thread] = sequence;
        }
        total += qsizetype(track->order.size());
    }
    EXPECT_EQ(total, threadCount * perThread);
    EXPECT_EQ(runner.busyPathCount(), 0);
}

struct KindCase
{
    const char *name;
    GitOpRunner::Kind running;
    GitOpRunner::Kind submitted;
    enum class Then { waits, runsBeside, stopsIt } then;
};

void PrintTo(const KindCase &row, std::ostream *os)
{
    *os << row.name;
}

class RunnerKinds : public testing::TestWithParam<KindCase> {};

// An operation submitted while another runs on its path: it waits, runs beside it, or stops it
// and runs. Another path is never touched.
TEST_P(RunnerKinds, ASecondOperationWaitsRunsBesideOrStopsTheFirst)
{
    const KindCase &row = GetParam();
    GitOpRunner runner;
    Gate release;
    auto started = std::make_shared<std::atomic<bool>>(false);
    QFuture<int> running =
        runner.withKind(row.running).serializedExecute<int>(u"/r"_s, gitUntilStopped(release.waiter(), started));
    ASSERT_TRUE(serveEventsUntil([&] { return started->load(); }));
    auto otherStarted = std::make_shared<std::atomic<bool>>(false);
    Gate releaseOther;
    QFuture<int> other = runner.withKind(GitOpRunner::Kind::yielding)
                             .serializedExecute<int>(u"/s"_s, gitUntilStopped(releaseOther.waiter(), otherStarted));
    ASSERT_TRUE(serveEventsUntil([&] { return otherStarted->load(); }));
    QFuture<int> submitted = runner.withKind(row.submitted).serializedExecute<int>(u"/r"_s, [] { return 2; });

    switch (row.then) {
    case KindCase::Then::stopsIt:
        EXPECT_EQ(submitted.result(), 2);
        EXPECT_TRUE(endedCancelled(running));
        break;
    case KindCase::Then::runsBeside:
        EXPECT_EQ(submitted.result(), 2);
        EXPECT_FALSE(running.isFinished());
        release.open();
        EXPECT_EQ(running.result(), 1);
        break;
    case KindCase::Then::waits:
        // Long enough for a start that should not happen to show.
        EXPECT_FALSE(happensSoon([&] { return submitted.isFinished(); }));
        release.open();
        EXPECT_EQ(running.result(), 1);
        EXPECT_EQ(submitted.result(), 2);
        break;
    }
    EXPECT_FALSE(other.isFinished());
    releaseOther.open();
    EXPECT_EQ(other.result(), 1);
    EXPECT_EQ(runner.busyPathCount(), 0);
}

using Kind = GitOpRunner::Kind;
using Then = KindCase::Then;
INSTANTIATE_TEST_SUITE_P(
    Kinds, RunnerKinds,
    testing::Values(KindCase{"ordinaryThenOrdinary", Kind::ordinary, Kind::ordinary, Then::waits},
                    KindCase{"ordinaryThenRemote", Kind::ordinary, Kind::remote, Then::waits},
                    KindCase{"ordinaryThenBoth", Kind::ordinary, Kind::both, Then::waits},
                    KindCase{"remoteThenOrdinary", Kind::remote, Kind::ordinary, Then::runsBeside},
                    KindCase{"remoteThenRemote", Kind::remote, Kind::remote, Then::waits},
                    KindCase{"remoteThenYielding", Kind::remote, Kind::yielding, Then::waits},
                    KindCase{"remoteThenBoth", Kind::remote, Kind::both, Then::waits},
                    KindCase{"yieldingThenOrdinary", Kind::yielding, Kind::ordinary, Then::runsBeside},
                    KindCase{"yieldingThenRemote", Kind::yielding, Kind::remote, Then::waits},
                    KindCase{"yieldingThenYielding", Kind::yielding, Kind::yielding, Then::waits},
                    KindCase{"yieldingThenBoth", Kind::yielding, Kind::both, Then::stopsIt},
                    KindCase{"bothThenOrdinary", Kind::both, Kind::ordinary, Then::waits},
                    KindCase{"bothThenRemote", Kind::both, Kind::remote, Then::waits},
                    KindCase{"bothThenBoth", Kind::both, Kind::both, Then::waits},
                    // A change of the remotes waits for the fetch before it, never holds up the
                    // local work after it, and stops the background fetch.
                    KindCase{"remoteThenRemoteSetting", Kind::remote, Kind::remoteSetting, Then::waits},
                    KindCase{"ordinaryThenRemoteSetting", Kind::ordinary, Kind::remoteSetting, Then::waits},
                    KindCase{"remoteSettingThenOrdinary", Kind::remoteSetting, Kind::ordinary, Then::runsBeside},
                    KindCase{"remoteSettingThenRemote", Kind::remoteSetting, Kind::remote, Then::waits},
                    KindCase{"yieldingThenRemoteSetting", Kind::yielding, Kind::remoteSetting, Then::stopsIt}),
    [](const testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

// A fetch waits for the work submitted before it, and the work submitted after it does not wait
// for the fetch: once the first read ends, the fetch and the second read run side by side.
TEST(GitOpRunner, AFetchStartsAfterEarlierWorkAndLaterWorkRunsBesideIt)
{
    GitOpRunner runner;
    Gate releaseRead;
    Gate releaseFetch;
    auto fetchStarted = std::make_shared<std::atomic<bool>>(false);
    QFuture<void> read = runner.serializedExecute<void>(u"/r"_s, [gate = releaseRead.waiter()] { gate.wait(); });
    QFuture<int> fetch = runner.withKind(Kind::remote)
                             .serializedExecute<int>(u"/r"_s, gitUntilStopped(releaseFetch.waiter(), fetchStarted));
    QFuture<int> later = runner.serializedExecute<int>(u"/r"_s, [] { return 2; });
    QFuture<int> secondFetch = runner.withKind(Kind::remote).serializedExecute<int>(u"/r"_s, [] { return 3; });

    EXPECT_FALSE(happensSoon([&] { return later.isFinished() || fetchStarted->load(); }));
    releaseRead.open();
    EXPECT_EQ(later.result(), 2);
    EXPECT_TRUE(serveEventsUntil([&] { return fetchStarted->load(); }));
    EXPECT_FALSE(secondFetch.isFinished());
    releaseFetch.open();
    EXPECT_EQ(fetch.result(), 1);
    EXPECT_EQ(secondFetch.result(), 3);
    EXPECT_EQ(runner.busyPathCount(), 0);
}

// A yielding operation that still waits when work of both lanes comes leaves the list at once,
// without running; the rest keeps its order.
TEST(GitOpRunner, WorkOfBothLanesWithdrawsAWaitingYieldingOperation)
{
    RecordingLogSink sink;
    GitOpRunner runner;
    Gate release;
    auto order = std::make_shared<std::vector<int>>();
    auto yieldingRan = std::make_shared<std::atomic<bool>>(false);
    QFuture<void> first = runner.serializedExecute<void>(u"/r"_s, [gate = release.waiter(), order] {
        gate.wait();
        order->push_back(1);
    });
    QFuture<void> yielding = runner.withKind(Kind::yielding).serializedExecute<void>(u"/r"_s, [yieldingRan] {
        yieldingRan->store(true);
    });
    QFuture<void> ordinary = runner.serializedExecute<void>(u"/r"_s, [order] { order->push_back(2); });
    QFuture<void> both = runner.withKind(Kind::both).serializedExecute<void>(u"/r"_s, [order] {
        order->push_back(3);
    });

    EXPECT_TRUE(endedCancelled(yielding));
    EXPECT_FALSE(first.isFinished());
    EXPECT_TRUE(sink.lines(u"git"_s).contains(u"op=git.execute.end nonce=1 status=error"_s));

    release.open();
    both.waitForFinished();
    ordinary.waitForFinished();
    EXPECT_EQ(*order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(yieldingRan->load());
    EXPECT_EQ(runner.busyPathCount(), 0);
}

// A waiting pull holds up the reads behind it; cancelled, it lets them run at once, while the
// fetch it waited for still runs.
TEST(GitOpRunner, CancellingAWaitingOperationStartsWhatWaitedForIt)
{
    GitOpRunner runner;
    Gate releaseFetch;
    auto fetchStarted = std::make_shared<std::atomic<bool>>(false);
    auto pullRan = std::make_shared<std::atomic<bool>>(false);
    QFuture<int> fetch = runner.withKind(Kind::remote)
                             .serializedExecute<int>(u"/r"_s, gitUntilStopped(releaseFetch.waiter(), fetchStarted));
    ASSERT_TRUE(serveEventsUntil([&] { return fetchStarted->load(); }));
    QFuture<void> pull = runner.withKind(Kind::both).serializedExecute<void>(u"/r"_s, [pullRan] {
        pullRan->store(true);
    });
    QFuture<int> read = runner.serializedExecute<int>(u"/r"_s, [] { return 2; });
    EXPECT_FALSE(happensSoon([&] { return read.isFinished(); }));

    pull.cancel();
    ASSERT_TRUE(serveEventsUntil([&] { return read.isFinished(); }));
    EXPECT_EQ(read.result(), 2);
    EXPECT_TRUE(endedCancelled(pull));
    EXPECT_FALSE(fetch.isFinished());
    releaseFetch.open();
    EXPECT_EQ(fetch.result(), 1);
    EXPECT_FALSE(pullRan->load());
    EXPECT_EQ(runner.busyPathCount(), 0);
}

// Operations of every kind, some slow, on two paths: on each path no two operations of one lane
// overlap, and each starts only after every earlier one it waits for has ended.
TEST(GitOpRunner, MixedKindsKeepEachLaneInOrder)
{
    struct Record
    {
        Kind kind = Kind::ordinary;
        std::atomic<int> started{-1};
        std::atomic<int> ended{-1};
    };
    constexpr int count = 300;
    GitOpRunner runner;
    auto clock = std::make_shared<std::atomic<int>>(0);
    std::vector<std::shared_ptr<Record>> records;
    QList<QFuture<void>> futures;
    const Kind kinds[] = {Kind::ordinary, Kind::ordinary, Kind::ordinary, Kind::remote, Kind::both};
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<Record>();
        record->kind = kinds[(i * 7 + i / 3) % 5];
        records.push_back(record);
        const bool slow = i % 11 == 0;
        futures.append(runner.withKind(record->kind)
                           .serializedExecute<void>(i % 2 ? u"/r"_s : u"/s"_s, [record, clock, slow] {
                               record->started = clock->fetch_add(1);
                               if (slow)
                                   std::this_thread::sleep_for(std::chrono::milliseconds(2));
                               record->ended = clock->fetch_add(1);
                           }));
    }
    for (auto &future : futures)
        future.waitForFinished();

    const auto holdsQueue = [](Kind kind) { return kind == Kind::ordinary || kind == Kind::both; };
    const auto holdsRemote = [](Kind kind) { return kind != Kind::ordinary; };
    for (int later = 0; later < count; ++later) {
        for (int earlier = later % 2; earlier < later; earlier += 2) {
            const Record &a = *records[earlier];
            const Record &b = *records[later];
            const bool waits = holdsQueue(a.kind) || (holdsRemote(a.kind) && holdsRemote(b.kind));
            if (waits) {
                EXPECT_LT(a.ended.load(), b.started.load()) << earlier << " before " << later;
            }
        }
    }
    EXPECT_EQ(runner.busyPathCount(), 0);
}

// The caller of a waiting operation cancels it: it ends at once, while the operation ahead of it
// still runs, and its block never runs.
TEST(GitOpRunner, CancellingAWaitingOperationEndsItAtOnce)
{
    RecordingLogSink sink;
    GitOpRunner runner;
    Gate release;
    auto ran = std::make_shared<std::atomic<bool>>(false);
    QFuture<int> first = runner.serializedExecute<int>(u"/r"_s, [gate = release.waiter()] {
        gate.wait();
        return 1;
    });
    QFuture<int> waiting = runner.serializedExecute<int>(u"/r"_s, [ran] {
        ran->store(true);
        return 2;
    });

    waiting.cancel();
    ASSERT_TRUE(serveEventsUntil([&] { return waiting.isFinished(); }));
    EXPECT_TRUE(endedCancelled(waiting));
    EXPECT_FALSE(first.isFinished());
    EXPECT_EQ(runner.busyPathCount(), 1);
    EXPECT_EQ(sink.lines(u"git"_s), (QStringList{start0, start1, u"op=git.execute.end nonce=1 status=error"_s}));

    release.open();
    EXPECT_EQ(first.result(), 1);
    EXPECT_FALSE(ran->load());
    EXPECT_EQ(runner.busyPathCount(), 0);
    EXPECT_EQ(runner.serializedExecute<int>(u"/r"_s, [] { return 3; }).result(), 3);
}
