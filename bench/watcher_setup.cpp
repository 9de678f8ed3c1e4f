#include "BenchMain.h"
#include "Services/FileSystemWatcher.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

// Starting a watcher on a large working tree: 100 folders of 99 folders each (10,000 folders
// below the top), five files in every folder (50,000 files).
// - construct: what the caller waits for (the walk runs on the watcher's thread);
// - initialWalk: construction until every watch is in place ("watches" is the number placed).
namespace {

struct Tree
{
    QTemporaryDir folder;

    Tree()
    {
        for (int top = 0; top < 100; ++top) {
            const QString topPath = folder.filePath(u"d%1"_s.arg(top));
            writeFiles(topPath);
            for (int inner = 0; inner < 99; ++inner)
                writeFiles(topPath + u"/e%1"_s.arg(inner));
        }
    }

    static void writeFiles(const QString &folder)
    {
        QDir().mkpath(folder);
        for (int i = 0; i < 5; ++i) {
            QFile file(folder + u"/f%1.txt"_s.arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write("content\n");
        }
    }
};

Tree &tree()
{
    static Tree instance;
    return instance;
}

void construct(benchmark::State &state)
{
    const QStringList paths{tree().folder.path()};
    for (auto _ : state) {
        auto watcher = std::make_unique<FileSystemWatcher>(paths, 0.5, [] {});
        state.PauseTiming();
        watcher.reset();
        state.ResumeTiming();
    }
}

void initialWalk(benchmark::State &state)
{
    const QStringList paths{tree().folder.path()};
    long watches = 0;
    for (auto _ : state) {
        auto watcher = std::make_unique<FileSystemWatcher>(paths, 0.5, [] {});
        if (!watcher->waitUntilStarted(std::chrono::minutes(1)))
            state.SkipWithError("the watcher did not start");
        watches = watcher->watchedDirectoryCount();
        state.PauseTiming();
        watcher.reset();
        state.ResumeTiming();
    }
    state.counters["watches"] = double(watches);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv, [] {
        tree();
        benchmark::RegisterBenchmark("construct", construct)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(50);
        benchmark::RegisterBenchmark("initialWalk", initialWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    });
}
