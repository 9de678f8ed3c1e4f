#include "BenchMain.h"
#include "GitBench.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

// Staging and unstaging a selection of new files, through the service against git alone's forms
// for a selection too long for one command line (pathspecs read from a file). Each repository has
// one commit beside the selection, so unstaging resets to it. The index is put back between runs,
// outside the timing.
//
// Two cases: the files' blobs already written (staged and unstaged once before), and fresh files
// whose blobs are not yet in the object store, as for files just made. Before each run of the
// fresh case every file gets new content and the blobs of the run before are pruned, outside the
// timing.
namespace {

struct Repository
{
    QTemporaryDir folder;
    QStringList paths;
    QString pathList;
    // Bumped with each new content of the fresh case.
    int generation = 0;
};

enum class Blobs { written, fresh };

struct Fixture
{
    QTemporaryDir settings;
    std::unique_ptr<Preferences> preferences;
    std::shared_ptr<SubprocessExecutor> executor;
    std::unique_ptr<NativeGitService> service;
    std::optional<GitBench::PlainGit> git;
    std::map<std::pair<int, Blobs>, std::unique_ptr<Repository>> repositories;

    Fixture()
    {
        preferences = std::make_unique<Preferences>(settings.filePath(u"preferences.json"_s));
        executor = std::make_shared<SubprocessExecutor>(*preferences);
        service = std::make_unique<NativeGitService>(executor, *preferences);
        git.emplace(*executor);
    }

    Repository &repository(int count, Blobs blobs)
    {
        auto &slot = repositories[{count, blobs}];
        if (slot)
            return *slot;
        slot = std::make_unique<Repository>();
        Repository &r = *slot;
        const QString root = r.folder.path();
        const auto plain = [&](const QStringList &args) {
            git->run(root, QStringList{u"-c"_s, u"user.name=Bench"_s, u"-c"_s, u"user.email=bench@tovik.invalid"_s}
                               + args);
        };
        plain({u"init"_s, u"-q"_s});
        QFile readme(root + u"/README"_s);
        readme.open(QIODevice::WriteOnly);
        readme.write("bench\n");
        readme.close();
        plain({u"add"_s, u"README"_s});
        plain({u"commit"_s, u"-q"_s, u"-m"_s, u"base"_s});
        QDir(root).mkpath(u"selected"_s);
        QByteArray list;
        for (int i = 0; i < count; ++i) {
            const QString path = u"selected/file-"_s + QString::number(i) + u".txt"_s;
            QFile file(root + u'/' + path);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::number(i) + '\n');
            r.paths.append(path);
            list += path.toUtf8() + '\0';
        }
        r.pathList = r.folder.filePath(u".git/selected-paths"_s);
        QFile listFile(r.pathList);
        listFile.open(QIODevice::WriteOnly);
        listFile.write(list);
        if (blobs == Blobs::written) {
            // Every run then finds the files' blobs written, whichever size and run it is: the
            // first run of a size would otherwise time writing them too.
            plain({u"add"_s, u"-A"_s});
            plain({u"reset"_s, u"-q"_s});
        }
        return r;
    }

    RepoEntry entry(const Repository &r) const
    {
        RepoEntry e;
        e.path = r.folder.path();
        return e;
    }

    QStringList fromFile(const Repository &r) const
    {
        return {u"--pathspec-from-file="_s + r.pathList, u"--pathspec-file-nul"_s};
    }

    void unstageEverything(const Repository &r) { git->run(r.folder.path(), {u"reset"_s, u"-q"_s, u"HEAD"_s}); }
    void stageEverything(const Repository &r) { git->run(r.folder.path(), {u"add"_s, u"-A"_s}); }

    // With the index back at HEAD: drops the blobs that earlier runs wrote and gives every file
    // content that no blob in the store has.
    void renew(Repository &r)
    {
        const QString root = r.folder.path();
        git->run(root, {u"prune"_s, u"--expire=now"_s});
        ++r.generation;
        const QByteArray suffix = '-' + QByteArray::number(r.generation) + '\n';
        for (qsizetype i = 0; i < r.paths.size(); ++i) {
            QFile file(root + u'/' + r.paths[i]);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(QByteArray::number(i) + suffix);
        }
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

enum class Side { tovik, gitAdd, gitReset, gitRestore };

void stage(benchmark::State &state, Side side, int count, Blobs blobs)
{
    Fixture &f = fixture();
    Repository &r = f.repository(count, blobs);
    for (auto _ : state) {
        state.PauseTiming();
        f.unstageEverything(r);
        if (blobs == Blobs::fresh)
            f.renew(r);
        state.ResumeTiming();
        if (side == Side::tovik)
            f.service->stageFiles(f.entry(r), r.paths).waitForFinished();
        else
            f.git->run(r.folder.path(), QStringList{u"add"_s} + f.fromFile(r));
    }
}

void unstage(benchmark::State &state, Side side, int count, Blobs blobs)
{
    Fixture &f = fixture();
    Repository &r = f.repository(count, blobs);
    for (auto _ : state) {
        state.PauseTiming();
        if (blobs == Blobs::fresh) {
            f.unstageEverything(r);
            f.renew(r);
        }
        f.stageEverything(r);
        state.ResumeTiming();
        if (side == Side::tovik)
            f.service->unstageFiles(f.entry(r), r.paths).waitForFinished();
        else if (side == Side::gitReset)
            f.git->run(r.folder.path(), QStringList{u"reset"_s, u"-q"_s, u"HEAD"_s} + f.fromFile(r));
        else
            f.git->run(r.folder.path(), QStringList{u"restore"_s, u"--staged"_s} + f.fromFile(r));
    }
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv, [] {
        for (const int count : {10'000, 50'000}) {
            for (const Blobs blobs : {Blobs::written, Blobs::fresh}) {
                const std::string n = std::to_string(count) + (blobs == Blobs::fresh ? " fresh" : "");
                const auto add = [&](const std::string &name, void (*body)(benchmark::State &, Side, int, Blobs),
                                     Side side) {
                    benchmark::RegisterBenchmark(name.c_str(), body, side, count, blobs)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime()
                        ->Iterations(count > 10'000 ? 1 : 3);
                };
                add("stageFiles " + n + "/tovik", stage, Side::tovik);
                add("stageFiles " + n + "/git", stage, Side::gitAdd);
                add("unstageFiles " + n + "/tovik", unstage, Side::tovik);
                add("unstageFiles " + n + "/git", unstage, Side::gitReset);
                add("unstageFiles " + n + " (restore --staged)/git", unstage, Side::gitRestore);
            }
        }
    });
}
