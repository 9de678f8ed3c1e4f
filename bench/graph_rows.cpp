#include "GitBench.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/RelativeDateFormatter.h"
#include "Services/Scheduler.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/RepoGraphPaneViewModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

// The graph pane's rebuild of its rows on the large repository's window of 2,000 commits, with
// their refs and a working-changes row: what every change of the working tree's counts costs. The
// date texts are worded once per load and reused by these rebuilds; their pass over the window is
// measured apart. The window is read once through the git service before any timing. (No
// counters: the CSV output of a program needs the same counters in every benchmark.)
namespace {

struct Fixture
{
    QTemporaryDir folder;
    std::unique_ptr<Preferences> preferences;
    std::shared_ptr<NativeGitService> service;
    Scheduler scheduler;
    QList<GraphCommit> window;

    Fixture()
    {
        preferences = std::make_unique<Preferences>(folder.filePath(u"preferences.json"_s));
        service = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(*preferences),
                                                     *preferences);
        const RepoEntry repo = service->open(GitBench::bigRepo()).result();
        window = service->commitGraph(repo, RepoGraphPaneViewModel::graphLimit).result();
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void rebuildRows(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    Fixture &f = fixture();
    RepoGraphPaneViewModel model(f.service, f.scheduler);
    model.setWIPCounts(3, 1);
    // The first rebuild words the date texts, as a load does.
    model.rebuildRows(f.window);
    for (auto _ : state) {
        model.rebuildRows(f.window);
        benchmark::DoNotOptimize(model.commits().data());
    }
    if (model.commits().size() != f.window.size() + 1)
        state.SkipWithError("no working-changes row: the window has no HEAD commit");
}

void dateTexts(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    Fixture &f = fixture();
    RelativeDateFormatter &formatter = RelativeDateFormatter::shared();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        for (const GraphCommit &commit : std::as_const(f.window))
            benchmark::DoNotOptimize(formatter.text(commit.date, now));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("graph rows 2000/rebuild", rebuildRows)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("graph rows 2000/date texts", dateTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
