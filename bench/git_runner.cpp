#include "BenchMain.h"
#include "GitBench.h"

#include "Services/GitOpRunner.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/RepoGraphPaneViewModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string_view>

using namespace Qt::StringLiterals;

// Running git through Tovik against running it plainly, on the large repository:
// - one short command through SubprocessExecutor::run (a fresh child environment, "-C <repo>",
//   both pipes drained, the output decoded) against posix_spawn of the same command;
// - the graph pane's and the changes pane's loads through NativeGitService (GitOpRunner on the
//   git thread pool, the parse included) against git running the service's own query.
// The executable is found once, before any timing. (No counters here: the CSV output of a program
// needs the same counters in every benchmark.)
namespace {

struct Fixture
{
    QTemporaryDir folder;
    std::unique_ptr<Preferences> preferences;
    std::shared_ptr<SubprocessExecutor> executor;
    std::unique_ptr<NativeGitService> service;
    RepoEntry repo;
    std::string git;
    GitBench::PlainEnvironment environment;

    Fixture()
    {
        preferences = std::make_unique<Preferences>(folder.filePath(u"preferences.json"_s));
        executor = std::make_shared<SubprocessExecutor>(*preferences);
        service = std::make_unique<NativeGitService>(executor, *preferences);
        git = executor->gitPath().toStdString();
        repo = service->open(GitBench::bigRepo()).result();
        // The remote names are read once per repository; later loads run the log alone.
        service->commitGraph(repo, 1).waitForFinished();
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void runnerTovik(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.executor->run({u"rev-parse"_s, u"HEAD"_s}, f.repo.path));
}

void runnerGit(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(GitBench::spawnGit(f.git, f.repo.path, {u"rev-parse"_s, u"HEAD"_s}, f.environment));
}

void graphTovik(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.service->commitGraph(f.repo, 2000).result());
}

void graphGit(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    Fixture &f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GitBench::spawnGit(f.git, f.repo.path, NativeGitService::commitGraphArguments(2000), f.environment));
    }
}

void statusTovik(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.service->status(f.repo).result());
}

void statusGit(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    Fixture &f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GitBench::spawnGit(f.git, f.repo.path, NativeGitService::statusArguments(), f.environment));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // scripts/bench times git alone on the program's own queries and reads them here, each
    // argument ended by a NUL byte.
    if (argc == 2 && (std::string_view(argv[1]) == "--print-graph-query"
                      || std::string_view(argv[1]) == "--print-status-query")) {
        const QStringList query = std::string_view(argv[1]) == "--print-graph-query"
                                      ? NativeGitService::commitGraphArguments(RepoGraphPaneViewModel::graphLimit)
                                      : NativeGitService::statusArguments();
        for (const QString &argument : query) {
            const QByteArray bytes = argument.toUtf8();
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()) + 1, stdout);
        }
        return 0;
    }
    return runBenchmarks<QCoreApplication>(argc, argv, [] {
        // The pairs alternate so that a change of the machine's load touches both sides alike.
        benchmark::RegisterBenchmark("rev-parse HEAD/tovik", runnerTovik)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
        benchmark::RegisterBenchmark("rev-parse HEAD/git", runnerGit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
        benchmark::RegisterBenchmark("commitGraph 2000/tovik", graphTovik)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
        benchmark::RegisterBenchmark("commitGraph 2000/git", graphGit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
        benchmark::RegisterBenchmark("status/tovik", statusTovik)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
        benchmark::RegisterBenchmark("status/git", statusGit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    });
}
