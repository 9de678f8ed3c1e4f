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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    std::optional<GitBench::PlainGit> git;

    Fixture()
    {
        preferences = std::make_unique<Preferences>(folder.filePath(u"preferences.json"_s));
        executor = std::make_shared<SubprocessExecutor>(*preferences);
        service = std::make_unique<NativeGitService>(executor, *preferences);
        git.emplace(*executor);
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
        benchmark::DoNotOptimize(f.git->run(f.repo.path, {u"rev-parse"_s, u"HEAD"_s}));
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
    for (auto _ : state)
        benchmark::DoNotOptimize(f.git->run(f.repo.path, NativeGitService::commitGraphArguments(2000)));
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
    for (auto _ : state)
        benchmark::DoNotOptimize(f.git->run(f.repo.path, NativeGitService::statusArguments()));
}

// Writes each string ended by a NUL byte.
void printAll(const std::vector<std::string> &strings)
{
    for (const std::string &string : strings)
        std::fwrite(string.c_str(), 1, string.size() + 1, stdout);
}

// scripts/git-alone runs git alone exactly as the program runs it, and reads how from here:
//   --print-environment                      the environment git gets, "NAME=value" each
//   --print-command REPOSITORY graph|status  the whole command line of the graph's or the
//                                            changes pane's load, the program first
//   --print-command REPOSITORY -- ARGS...    the same for any other git command
// Each printed string is ended by a NUL byte. Returns the exit status, or nothing for a run of
// the benchmarks.
std::optional<int> printForScripts(int argc, char **argv)
{
    if (argc < 2)
        return std::nullopt;
    const std::string_view option = argv[1];
    if (option != "--print-environment" && option != "--print-command")
        return std::nullopt;
    QCoreApplication app(argc, argv);
    const GitBench::PlainGit git;
    if (option == "--print-environment" && argc == 2) {
        printAll(git.environment());
        return 0;
    }
    if (option == "--print-command" && argc >= 4) {
        const QString repo = QString::fromLocal8Bit(argv[2]);
        const std::string_view query = argv[3];
        QStringList args;
        if (query == "graph" && argc == 4) {
            args = NativeGitService::commitGraphArguments(RepoGraphPaneViewModel::graphLimit);
        } else if (query == "status" && argc == 4) {
            args = NativeGitService::statusArguments();
        } else if (query == "--") {
            for (int i = 4; i < argc; ++i)
                args << QString::fromLocal8Bit(argv[i]);
        } else {
            std::fprintf(stderr, "unknown query: %s\n", argv[3]);
            return 2;
        }
        printAll(git.command(repo, args));
        return 0;
    }
    std::fprintf(stderr, "usage: %s --print-environment | --print-command REPOSITORY graph|status|-- ARGS...\n",
                 argv[0]);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> status = printForScripts(argc, argv))
        return *status;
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
