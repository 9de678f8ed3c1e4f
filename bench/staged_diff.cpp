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

// An index with every one of its many files changed: the diff of one of them, and the staged line
// counts, as the service reads them now ("/tovik") against the patch of the whole index they were
// once read from ("/whole index").
namespace {

struct Repository
{
    QTemporaryDir folder;
    QString onePath;
};

struct Fixture
{
    QTemporaryDir settings;
    std::unique_ptr<Preferences> preferences;
    std::shared_ptr<SubprocessExecutor> executor;
    std::unique_ptr<NativeGitService> service;
    std::optional<GitBench::PlainGit> git;
    std::map<int, std::unique_ptr<Repository>> repositories;

    Fixture()
    {
        preferences = std::make_unique<Preferences>(settings.filePath(u"preferences.json"_s));
        executor = std::make_shared<SubprocessExecutor>(*preferences);
        service = std::make_unique<NativeGitService>(executor, *preferences);
        git.emplace(*executor);
    }

    // `count` committed files of a few lines, each with one line changed and staged.
    Repository &repository(int count)
    {
        auto &slot = repositories[count];
        if (slot)
            return *slot;
        slot = std::make_unique<Repository>();
        Repository &r = *slot;
        const QString root = r.folder.path();
        const auto plain = [&](const QStringList &args) {
            git->run(root, QStringList{u"-c"_s, u"user.name=Bench"_s, u"-c"_s, u"user.email=bench@tovik.invalid"_s}
                               + args);
        };
        const auto writeAll = [&](const QByteArray &changed) {
            for (int i = 0; i < count; ++i) {
                const QString folder = u"dir-"_s + QString::number(i / 1000);
                QDir(root).mkpath(folder);
                QFile file(root + u'/' + folder + u"/file-"_s + QString::number(i) + u".txt"_s);
                file.open(QIODevice::WriteOnly);
                file.write("first line\n" + changed + QByteArray::number(i) + "\nlast line\n");
            }
        };
        plain({u"init"_s, u"-q"_s});
        writeAll("before ");
        plain({u"add"_s, u"-A"_s});
        plain({u"commit"_s, u"-q"_s, u"-m"_s, u"base"_s});
        writeAll("after ");
        plain({u"add"_s, u"-A"_s});
        r.onePath = u"dir-0/file-"_s + QString::number(count / 2 % 1000) + u".txt"_s;
        return r;
    }

    RepoEntry entry(const Repository &r) const
    {
        RepoEntry e;
        e.path = r.folder.path();
        return e;
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

enum class Form { tovik, wholeIndex };

void oneStagedFile(benchmark::State &state, Form form, int count)
{
    Fixture &f = fixture();
    Repository &r = f.repository(count);
    for (auto _ : state) {
        const DiffContext context = form == Form::tovik ? DiffContext::staged({r.onePath}) : DiffContext::staged();
        const DiffResult result = f.service->diff(f.entry(r), context, std::nullopt).result();
        qsizetype found = 0;
        for (const FileDiff &file : result.files)
            found += file.newPath == r.onePath ? 1 : 0;
        if (found != 1)
            state.SkipWithError("the file's diff is missing");
    }
}

void stagedCounts(benchmark::State &state, Form form, int count)
{
    Fixture &f = fixture();
    Repository &r = f.repository(count);
    for (auto _ : state) {
        qint64 additions = 0;
        if (form == Form::tovik) {
            additions = f.service->stagedLineStat(f.entry(r)).result().additions;
        } else {
            for (const FileDiff &file : f.service->diff(f.entry(r), DiffContext::staged(), std::nullopt).result().files)
                additions += file.additions;
        }
        if (additions != count)
            state.SkipWithError("wrong count");
    }
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv, [] {
        for (const int count : {10'000, 50'000}) {
            const std::string n = std::to_string(count);
            const auto add = [&](const std::string &name, void (*body)(benchmark::State &, Form, int), Form form) {
                benchmark::RegisterBenchmark(name.c_str(), body, form, count)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(form == Form::wholeIndex && count > 10'000 ? 1 : 3);
            };
            add("oneStagedFile " + n + "/tovik", oneStagedFile, Form::tovik);
            add("oneStagedFile " + n + "/whole index", oneStagedFile, Form::wholeIndex);
            add("stagedCounts " + n + "/tovik", stagedCounts, Form::tovik);
            add("stagedCounts " + n + "/whole index", stagedCounts, Form::wholeIndex);
        }
    });
}
