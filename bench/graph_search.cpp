#include "BenchMain.h"
#include "GraphBench.h"

#include "ViewModels/GraphSearch.h"

using namespace Qt::StringLiterals;

// The commit search's matching among the loaded commits, which runs on every keystroke: scope
// "all" over the large repository's window of 2,000 commits, for a query that matches many, one
// that matches none and a hash prefix. The window is loaded through the graph pane model once,
// before any timing. (No counters: the CSV output of a program needs the same counters in every
// benchmark.)
namespace {

struct Loaded
{
    std::unique_ptr<RepoGraphPaneViewModel> model;
    QString hashPrefix;

    Loaded()
    {
        GraphBench::BigRepo &big = GraphBench::BigRepo::shared();
        model = std::make_unique<RepoGraphPaneViewModel>(big.service, big.scheduler);
        model->load(big.repo);
        if (GraphBench::waitForLoad(*model))
            hashPrefix = model->cachedGraphCommits().at(1000).hash.left(4);
    }
};

Loaded &loaded()
{
    static Loaded instance;
    return instance;
}

void search(benchmark::State &state, const QString &query)
{
    if (!GitBench::needsBigRepo(state))
        return;
    Loaded &f = loaded();
    if (f.model->cachedGraphCommits().isEmpty()) {
        state.SkipWithError("the graph did not load");
        return;
    }
    const QString q = query.isEmpty() ? f.hashPrefix : query;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.model->search()->localMatches(q, CommitSearchType::all));
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv, [] {
        benchmark::RegisterBenchmark("local search 2000/all many", search, u"e"_s)->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark("local search 2000/all none", search, u"zqxj"_s)->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark("local search 2000/all hash", search, QString())->Unit(benchmark::kMicrosecond)->UseRealTime();
    });
}
