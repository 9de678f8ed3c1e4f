#include "Services/NativeGitService.h"

#include "Parsing/CommitParser.h"
#include "Services/Preferences.h"
#include "support/FakeGitExecutor.h"
#include "support/LogRecords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString hashA = u"0123456789abcdef0123456789abcdef01234567"_s;

RepoEntry repoAt(const QString &path)
{
    RepoEntry repo;
    repo.path = path;
    return repo;
}

QString historyRecord(const QString &hash)
{
    const QStringList fields{hash,      hash.left(7), QString(), u"Ann"_s, u"ann@x"_s,
                             u"2024-05-01T12:00:00Z"_s, u"Ann"_s, u"ann@x"_s,
                             u"2024-05-01T12:00:00Z"_s, u"s"_s,    QString(), QString(),
                             u"N"_s,    QString()};
    return logRecord(fields);
}

QString graphRecord(const QString &hash, const QString &decorations)
{
    const QStringList fields{hash,      hash.left(7), QString(), u"Ann"_s, u"ann@x"_s,
                             u"2024-05-01T12:00:00Z"_s, u"s"_s,    QString(), decorations};
    return logRecord(fields);
}

} // namespace

// The operations of several steps (the graph with and without its remote names cached, a commit
// after its signing read), many at once from several threads on shared repositories. A step
// handed on while its future is being finished on another thread must run once, whatever the
// timing; faults of that kind show only under load, hence the counts.
TEST(NativeGitServiceUnderLoad, ChainedOperationsFinishFromManyThreads)
{
    auto fake = std::make_shared<FakeGitExecutor>();
    fake->answer({u"remote"_s}, u"origin\n"_s);
    fake->answer({u"log"_s, u"--exclude=refs/stash"_s, u"--all"_s, u"--decorate=full"_s, u"-n"_s, u"10"_s,
                  GitOutputParser::graphLogFormat},
                 graphRecord(hashA, u"origin/main"_s));
    fake->answer({u"log"_s, u"-1"_s, GitOutputParser::commitLogFormat}, historyRecord(hashA));
    NativeGitService git(fake, Preferences::shared());

    const GraphRef remote{u"origin/main"_s, GraphRefType::remoteBranch, false};
    constexpr int threadCount = 8;
    constexpr int rounds = 500;
    std::atomic<int> wrong{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            // Two threads share each repository, so their steps interleave in one queue.
            const RepoEntry repo = repoAt(u"/r"_s + QString::number(t % 4));
            for (int i = 0; i < rounds; ++i) {
                if (i % 2 == 0)
                    git.forgetRemoteNames(repo.path);
                QFuture<QList<GraphCommit>> graph = git.commitGraph(repo, 10);
                QFuture<CommitEntry> commit = git.commit(repo, u"m"_s);
                QFuture<QList<GraphCommit>> again = git.commitGraph(repo, 10);
                try {
                    if (graph.result().value(0).refs != QList<GraphRef>{remote}
                        || again.result().value(0).refs != QList<GraphRef>{remote}
                        || commit.result().hash != hashA)
                        ++wrong;
                } catch (...) {
                    ++wrong;
                }
                ++finished;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_EQ(finished.load(), threadCount * rounds);
    EXPECT_EQ(wrong.load(), 0);
}
