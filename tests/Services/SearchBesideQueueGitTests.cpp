#include "Services/NativeGitService.h"

#include "Models/CommitEntry.h"
#include "Models/DiffContext.h"
#include "Models/DiffResult.h"
#include "support/EventLoop.h"
#include "support/Gate.h"
#include "support/HeldSearchGit.h"
#include "support/TempRepo.h"
#include "support/WaitForResult.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A commit search that git takes long to answer (here: never) runs beside the repository's other
// work, and a cancel ends its git. The guards of the waits only keep a broken run from hanging.

namespace {

class HeldSearch : public testing::Test
{
protected:
    void SetUp() override
    {
        repo.write(u"a.txt"_s, "one\n");
        repo.commitAll(u"First"_s);
        repo.write(u"a.txt"_s, "two\n");
    }

    // Starts a search that git holds, and waits until its git runs.
    QFuture<QList<CommitEntry>> heldSearch(CommitSearchType scope, std::size_t gits = 1)
    {
        QFuture<QList<CommitEntry>> search = git.service()->searchCommits(repo.entry(), u"needle"_s, scope, 500);
        EXPECT_TRUE(serveEventsUntil([&] { return git.heldIds().size() >= 2 * gits; }, 30s));
        return search;
    }

    TempRepo repo;
    HeldSearchGit git;
};

struct BesideCase
{
    const char *name;
    // Runs the operation to its end and checks what it did.
    std::function<void(NativeGitService &, const TempRepo &)> run;

    friend void PrintTo(const BesideCase &row, std::ostream *os) { *os << row.name; }
};

class WorkBesideASearch : public HeldSearch, public testing::WithParamInterface<BesideCase>
{
};

} // namespace

TEST_P(WorkBesideASearch, EndsWhileTheSearchRuns)
{
    QFuture<QList<CommitEntry>> search = heldSearch(CommitSearchType::diff);

    GetParam().run(*git.service(), repo);

    EXPECT_EQ(git.aliveCount(), 2u) << "the search is still running";
    EXPECT_FALSE(search.isFinished());
    search.cancel();
    EXPECT_TRUE(serveEventsUntil([&] { return search.isFinished() && git.aliveCount() == 0; }, 30s));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, WorkBesideASearch,
    testing::Values(
        BesideCase{"stage",
                   [](NativeGitService &service, const TempRepo &repo) {
                       waitForResult(service.stageFiles(repo.entry(), {u"a.txt"_s}), 20s);
                       EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s}), u"a.txt\n"_s);
                   }},
        BesideCase{"commit",
                   [](NativeGitService &service, const TempRepo &repo) {
                       repo.git({u"add"_s, u"a.txt"_s});
                       waitForResult(service.commit(repo.entry(), u"Second"_s), 20s);
                       EXPECT_EQ(repo.git({u"log"_s, u"-1"_s, u"--format=%s"_s}), u"Second\n"_s);
                   }},
        BesideCase{"diff",
                   [](NativeGitService &service, const TempRepo &repo) {
                       const DiffResult diff =
                           waitForResult(service.diff(repo.entry(), DiffContext::unstaged(), std::nullopt), 20s);
                       EXPECT_EQ(diff.files.size(), 1);
                   }},
        BesideCase{"commitFiles",
                   [](NativeGitService &service, const TempRepo &repo) {
                       const QString head = repo.git({u"rev-parse"_s, u"HEAD"_s}).trimmed();
                       EXPECT_EQ(waitForResult(service.commitFileChanges(repo.entry(), head), 20s).size(), 1);
                   }}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct CancelCase
{
    const char *name;
    CommitSearchType scope;
    // How many gits the scope runs at once.
    std::size_t gits;

    friend void PrintTo(const CancelCase &row, std::ostream *os) { *os << row.name; }
};

class CancelledSearch : public HeldSearch, public testing::WithParamInterface<CancelCase>
{
};

} // namespace

// Every git of the search ends, the future ends cancelled, and the repository's work goes on.
TEST_P(CancelledSearch, EndsEveryGitItStarted)
{
    QFuture<QList<CommitEntry>> search = heldSearch(GetParam().scope, GetParam().gits);
    ASSERT_EQ(git.heldRuns().size(), qsizetype(GetParam().gits));

    search.cancel();

    EXPECT_TRUE(serveEventsUntil([&] { return git.aliveCount() == 0; }, 30s)) << "a search's git still runs";
    ASSERT_TRUE(settles(search));
    EXPECT_TRUE(search.isCanceled());
    EXPECT_EQ(search.resultCount(), 0);
    EXPECT_EQ(git.heldRuns().size(), qsizetype(GetParam().gits));
    EXPECT_NO_THROW(waitForResult(git.service()->status(repo.entry()), 20s));
}

INSTANTIATE_TEST_SUITE_P(Scopes, CancelledSearch,
                         testing::Values(CancelCase{"message", CommitSearchType::message, 1},
                                         CancelCase{"author", CommitSearchType::author, 1},
                                         CancelCase{"diff", CommitSearchType::diff, 1},
                                         CancelCase{"filePath", CommitSearchType::filePath, 1},
                                         CancelCase{"all", CommitSearchType::all, 2}),
                         [](const auto &info) { return std::string(info.param.name); });
