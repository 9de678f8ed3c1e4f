#include "BenchMain.h"
#include "GitBench.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

// Staging a file and taking it back out, in a copy of the large repository (its objects shared),
// alone and while a code-changes search keeps git busy for seconds on the same repository. The
// search is started again whenever it ends, so every iteration of the second runs beside one.
// (No counters: the CSV output of a program needs the same counters in every benchmark.)
namespace {

struct Fixture
{
    QTemporaryDir folder;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<NativeGitService> service;
    RepoEntry repo;
    QString file;
    bool ready = false;

    Fixture()
    {
        const QString copy = folder.filePath(u"repo"_s);
        if (QProcess::execute(u"git"_s, {u"clone"_s, u"-q"_s, u"--shared"_s, GitBench::bigRepo(), copy}) != 0)
            return;
        preferences = std::make_unique<Preferences>(folder.filePath(u"preferences.json"_s));
        service = std::make_unique<NativeGitService>(std::make_shared<SubprocessExecutor>(*preferences), *preferences);
        repo = service->open(copy).result();
        QProcess listing;
        listing.start(u"git"_s, {u"-C"_s, copy, u"ls-files"_s});
        if (!listing.waitForFinished(60000))
            return;
        file = QString::fromUtf8(listing.readAllStandardOutput()).section(u'\n', 0, 0);
        if (file.isEmpty())
            return;
        QFile changed(copy + u'/' + file);
        if (!changed.open(QIODevice::Append))
            return;
        changed.write("one more line\n");
        ready = true;
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void stageAndUnstage(Fixture &f)
{
    f.service->stageFiles(f.repo, {f.file}).waitForFinished();
    f.service->unstageFiles(f.repo, {f.file}).waitForFinished();
}

void stageAlone(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    Fixture &f = fixture();
    if (!f.ready) {
        state.SkipWithError("the copy of the repository could not be made");
        return;
    }
    for (auto _ : state)
        stageAndUnstage(f);
}

void stageDuringSearch(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    Fixture &f = fixture();
    if (!f.ready) {
        state.SkipWithError("the copy of the repository could not be made");
        return;
    }
    // Found nowhere, so git reads every commit's changes.
    const auto startSearch = [&f] {
        return f.service->searchCommits(f.repo, u"no such text anywhere"_s, CommitSearchType::diff, 500);
    };
    QFuture<QList<CommitEntry>> search = startSearch();
    for (auto _ : state) {
        state.PauseTiming();
        if (search.isFinished())
            search = startSearch();
        state.ResumeTiming();
        stageAndUnstage(f);
    }
    search.cancel();
    search.waitForFinished();
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv, [] {
        benchmark::RegisterBenchmark("stage+unstage/alone", stageAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
        benchmark::RegisterBenchmark("stage+unstage/duringSearch", stageDuringSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    });
}
