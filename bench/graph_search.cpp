#include "GitBench.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/Scheduler.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/RepoGraphPaneViewModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

// The commit search's matching among the loaded commits, which runs on every keystroke: scope
// "all" over the large repository's window of 2,000 commits, for a query that matches many, one
// that matches none and a hash prefix. The window is loaded through the graph pane model once,
// before any timing. (No counters: the CSV output of a program needs the same counters in every
// benchmark.)
namespace {

struct Fixture
{
    QTemporaryDir folder;
    std::unique_ptr<Preferences> preferences;
    std::shared_ptr<NativeGitService> service;
    Scheduler scheduler;
    std::unique_ptr<RepoGraphPaneViewModel> model;
    QString hashPrefix;

    Fixture()
    {
        preferences = std::make_unique<Preferences>(folder.filePath(u"preferences.json"_s));
        service = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(*preferences),
                                                     *preferences);
        model = std::make_unique<RepoGraphPaneViewModel>(service, scheduler);
        model->load(service->open(GitBench::bigRepo()).result());
        QDeadlineTimer limit(std::chrono::minutes(2));
        while (model->cachedGraphCommits().isEmpty() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!model->cachedGraphCommits().isEmpty())
            hashPrefix = model->cachedGraphCommits().at(1000).hash.left(4);
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void search(benchmark::State &state, const QString &query)
{
    if (!GitBench::needsBigRepo(state))
        return;
    Fixture &f = fixture();
    if (f.model->cachedGraphCommits().isEmpty()) {
        state.SkipWithError("the graph did not load");
        return;
    }
    const QString q = query.isEmpty() ? f.hashPrefix : query;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.model->localMatches(q, CommitSearchType::all));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("local search 2000/all many", search, u"e"_s)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("local search 2000/all none", search, u"zqxj"_s)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("local search 2000/all hash", search, QString())->Unit(benchmark::kMicrosecond)->UseRealTime();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
