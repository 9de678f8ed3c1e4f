#include "Services/GitOpRunner.h"

#include "Models/GitServiceError.h"
#include "Models/OperationCancelledError.h"
#include "Services/RunCancellation.h"
#include "support/EventLoop.h"
#include "support/Gate.h"
#include "support/RecordingLogSink.h"
#include "support/WaitForResult.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
    bool stops;
};

void PrintTo(const KindCase &row, std::ostream *os)
{
    *os << row.name;
}

class RunnerKinds : public testing::TestWithParam<KindCase> {};

// Local work stops a yielding operation that runs on its path and then runs itself; nothing
// else stops anything.
TEST_P(RunnerKinds, OnlyLocalWorkStopsARunningYieldingOperation)
{
    const KindCase &row = GetParam();
    GitOpRunner runner;
    Gate release;
    auto started = std::make_shared<std::atomic<bool>>(false);
    QFuture<int> running =
        runner.withKind(row.running).serializedExecute<int>(u"/r"_s, gitUntilStopped(release.waiter(), started));
    ASSERT_TRUE(serveEventsUntil([&] { return started->load(); }));
    QFuture<int> submitted = runner.withKind(row.submitted).serializedExecute<int>(u"/r"_s, [] { return 2; });
    // Another path is never touched.
    auto otherStarted = std::make_shared<std::atomic<bool>>(false);
    Gate releaseOther;
    QFuture<int> other = runner.withKind(GitOpRunner::Kind::yielding)
                             .serializedExecute<int>(u"/s"_s, gitUntilStopped(releaseOther.waiter(), otherStarted));

    if (row.stops) {
        EXPECT_EQ(submitted.result(), 2);
        EXPECT_TRUE(endedCancelled(running));
        EXPECT_FALSE(other.isFinished());
    } else {
        EXPECT_FALSE(submitted.isFinished());
        release.open();
        EXPECT_EQ(running.result(), 1);
        EXPECT_EQ(submitted.result(), 2);
    }
    releaseOther.open();
    EXPECT_EQ(other.result(), 1);
    EXPECT_EQ(runner.busyPathCount(), 0);
}

using Kind = GitOpRunner::Kind;
INSTANTIATE_TEST_SUITE_P(
    Kinds, RunnerKinds,
    testing::Values(KindCase{"yieldingThenLocal", Kind::yielding, Kind::local, true},
                    KindCase{"yieldingThenOrdinary", Kind::yielding, Kind::ordinary, false},
                    KindCase{"yieldingThenYielding", Kind::yielding, Kind::yielding, false},
                    KindCase{"ordinaryThenLocal", Kind::ordinary, Kind::local, false},
                    KindCase{"localThenLocal", Kind::local, Kind::local, false}),
    [](const testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

// A yielding operation that still waits when local work comes leaves the queue at once, without
// running; the rest of the queue keeps its order.
TEST(GitOpRunner, LocalWorkWithdrawsAWaitingYieldingOperation)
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
    QFuture<void> local = runner.withKind(Kind::local).serializedExecute<void>(u"/r"_s, [order] {
        order->push_back(3);
    });

    EXPECT_TRUE(endedCancelled(yielding));
    EXPECT_FALSE(first.isFinished());
    EXPECT_TRUE(sink.lines(u"git"_s).contains(u"op=git.execute.end nonce=1 status=error"_s));

    release.open();
    local.waitForFinished();
    ordinary.waitForFinished();
    EXPECT_EQ(*order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(yieldingRan->load());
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
