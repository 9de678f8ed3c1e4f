#include "BenchMain.h"
#include "GraphBench.h"

#include "Services/RelativeDateFormatter.h"

using namespace Qt::StringLiterals;

// The graph pane's rebuild of its rows on the large repository's window of 2,000 commits, with
// their refs and a working-changes row: what every change of the working tree's counts costs. The
// date texts are worded once per load and reused by these rebuilds; their pass over the window is
// measured apart. The window is read once through the git service before any timing. (No
// counters: the CSV output of a program needs the same counters in every benchmark.)
namespace {

struct Window
{
    QList<GraphCommit> commits;

    Window()
    {
        GraphBench::BigRepo &big = GraphBench::BigRepo::shared();
        commits = big.service->commitGraph(big.repo, RepoGraphPaneViewModel::graphLimit).result();
    }
};

Window &window()
{
    static Window instance;
    return instance;
}

void rebuildRows(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    GraphBench::BigRepo &big = GraphBench::BigRepo::shared();
    const QList<GraphCommit> &commits = window().commits;
    RepoGraphPaneViewModel model(big.service, big.scheduler);
    model.setWIPCounts(3, 1);
    // The first rebuild words the date texts, as a load does.
    model.rebuildRows(commits);
    for (auto _ : state) {
        model.rebuildRows(commits);
        benchmark::DoNotOptimize(model.commits().data());
    }
    if (model.commits().size() != commits.size() + 1)
        state.SkipWithError("no working-changes row: the window has no HEAD commit");
}

void dateTexts(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    const QList<GraphCommit> &commits = window().commits;
    RelativeDateFormatter &formatter = RelativeDateFormatter::shared();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        for (const GraphCommit &commit : std::as_const(commits))
            benchmark::DoNotOptimize(formatter.text(commit.date, now));
    }
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv, [] {
        benchmark::RegisterBenchmark("graph rows 2000/rebuild", rebuildRows)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("graph rows 2000/date texts", dateTexts)->Unit(benchmark::kMillisecond)->UseRealTime();
    });
}
