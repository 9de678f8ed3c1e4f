/*
 * Builds a real repository stopped in a merge, then times the part of a status refresh that comes
 * after the status has arrived, and counts the git processes started in that part. The shared
 * Fixture holds the repository and one service that runs git through CountingExecutor;
 * timedRefresh reads the counter and starts the clock at statusRead. firstPass makes a new model
 * for each turn, while nextPass keeps one that was already refreshed once, untimed. The times are
 * set by hand, so the benchmarks must be registered with UseManualTime.
 */
#include "BenchMain.h"

#include "Services/GitExecutorProtocol.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ChangesPaneViewModel.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

// A merge stopped on 2,000 conflicted text files and one binary one: what the changes pane's
// status refresh costs once it has the status, when it checks which conflicts the merge editor
// can open. The first pass knows nothing yet; a next pass follows a refresh that checked them all,
// with nothing changed or with one working-tree file written again.
namespace {

constexpr int textConflicts = 2000;

// The real runner, counting the git processes it starts.
class CountingExecutor final : public GitExecutorProtocol
{
public:
    explicit CountingExecutor(Preferences &preferences) : m_git(preferences) {}

    qint64 runs() const { return m_runs.load(); }

    // Each run method adds to the count before it hands over, so a run that throws is counted too.
    QString run(const QStringList &args, const QString &repoPath) override
    {
        ++m_runs;
        return m_git.run(args, repoPath);
    }
    QString run(const QStringList &args, const QString &repoPath,
                const std::map<QString, QString> &environment) override
    {
        ++m_runs;
        return m_git.run(args, repoPath, environment);
    }
    QByteArray runRaw(const QStringList &args, const QString &repoPath) override
    {
        ++m_runs;
        return m_git.runRaw(args, repoPath);
    }
    QString runWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) override
    {
        ++m_runs;
        return m_git.runWithInput(args, repoPath, input);
    }
    QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) override
    {
        ++m_runs;
        return m_git.runRawWithInput(args, repoPath, input);
    }
    QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                               const std::map<QString, QString> &environment) override
    {
        ++m_runs;
        return m_git.runRawWithInput(args, repoPath, input, environment);
    }
    // One run, however many pieces its output comes in.
    void streamRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                            const std::function<void(QByteArrayView)> &output) override
    {
        ++m_runs;
        m_git.streamRawWithInput(args, repoPath, input, output);
    }
    QString gitPath() override { return m_git.gitPath(); }
    QString gitVersion() override { return m_git.gitVersion(); }
    void setGitPath(const std::optional<QString> &path) override { m_git.setGitPath(path); }

private:
    SubprocessExecutor m_git;
    // Atomic, so runs started from several threads at once are not lost from the count.
    std::atomic<qint64> m_runs{0};
};

// Waits without a time limit. The identity is given on the command line so that commits work where
// none is configured, and the branch name so that the later checkout of main finds it. mayFail is
// for the merge, which is meant to stop.
void git(const QString &root, const QStringList &args, bool mayFail = false)
{
    QProcess process;
    process.setWorkingDirectory(root);
    process.start(u"git"_s, QStringList{u"-c"_s, u"user.name=Bench"_s, u"-c"_s, u"user.email=bench@tovik.invalid"_s,
                                        u"-c"_s, u"init.defaultBranch=main"_s}
                                + args);
    process.waitForFinished(-1);
    if (!mayFail && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0))
        throw std::runtime_error("git " + args.join(u' ').toStdString() + " failed");
}

// 500 files to a folder, which gives dir-0 to dir-3: file 1234 is dir-2/file-1234.txt.
QString conflictPath(int i)
{
    return u"dir-"_s + QString::number(i / 500) + u"/file-"_s + QString::number(i) + u".txt"_s;
}

// Each text file changed on both sides in its middle line; the binary file too.
struct MergeRepository
{
    QTemporaryDir folder;

    // Both branches start from the base commit and each rewrites the same line, so the merge finds
    // a common ancestor and two different changes in each text file.
    MergeRepository()
    {
        const QString root = folder.path();
        const auto writeAll = [&](const QByteArray &side) {
            for (int i = 0; i < textConflicts; ++i) {
                const QString path = conflictPath(i);
                QDir(root).mkpath(path.section(u'/', 0, 0));
                QFile file(root + u'/' + path);
                file.open(QIODevice::WriteOnly);
                QByteArray text;
                for (int line = 0; line < 20; ++line)
                    text += "line " + QByteArray::number(line) + " of file " + QByteArray::number(i) + '\n';
                text += side + " change of file " + QByteArray::number(i) + '\n';
                for (int line = 20; line < 40; ++line)
                    text += "line " + QByteArray::number(line) + " of file " + QByteArray::number(i) + '\n';
                file.write(text);
            }
            QFile binary(root + u"/0.bin"_s);
            binary.open(QIODevice::WriteOnly);
            // The length is given because the text holds zero bytes, at which a plain C string
            // would end; they also make git treat the file as binary.
            binary.write(QByteArray("\x89PNG\0\0", 6) + side);
        };
        git(root, {u"init"_s, u"-q"_s});
        writeAll("base");
        git(root, {u"add"_s, u"-A"_s});
        git(root, {u"commit"_s, u"-q"_s, u"-m"_s, u"base"_s});
        git(root, {u"checkout"_s, u"-q"_s, u"-b"_s, u"other"_s});
        writeAll("their");
        git(root, {u"commit"_s, u"-q"_s, u"-a"_s, u"-m"_s, u"theirs"_s});
        // Back to the base content before our side is written; without this the commit would land
        // on other and there would be nothing to merge.
        git(root, {u"checkout"_s, u"-q"_s, u"main"_s});
        writeAll("our");
        git(root, {u"commit"_s, u"-q"_s, u"-a"_s, u"-m"_s, u"ours"_s});
        // Git exits with an error code on conflicts, so failure is accepted here; timedRefresh
        // later checks the number of unstaged files.
        git(root, {u"merge"_s, u"-q"_s, u"other"_s}, true);
    }

    RepoEntry entry() const
    {
        RepoEntry e;
        e.path = folder.path();
        return e;
    }
};

// The executor is given the preferences, and the service is given both, so they are made in this
// order. The repository is built with plain git calls, outside the counter.
struct Fixture
{
    QTemporaryDir settings;
    std::unique_ptr<Preferences> preferences;
    std::shared_ptr<CountingExecutor> executor;
    std::shared_ptr<NativeGitService> service;
    MergeRepository repository;

    Fixture()
    {
        preferences = std::make_unique<Preferences>(settings.filePath(u"preferences.json"_s));
        executor = std::make_shared<CountingExecutor>(*preferences);
        service = std::make_shared<NativeGitService>(executor, *preferences);
    }
};

// Made at the first call, before that benchmark's loop starts, and then shared: making the
// repository writes 2,001 files three times.
Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// One refresh, timed from the moment its status is applied (the check follows it) to its end.
// Returns the git processes started meanwhile.
qint64 timedRefresh(benchmark::State &state, ChangesPaneViewModel &model)
{
    Fixture &f = fixture();
    QElapsedTimer timer;
    qint64 runsAtStatus = 0;
    // The lambda writes to locals of this function, so it must be disconnected before the return:
    // nextPass refreshes the same model again.
    const QMetaObject::Connection read = QObject::connect(&model, &ChangesPaneViewModel::statusRead, &model, [&] {
        runsAtStatus = f.executor->runs();
        timer.start();
    });
    QCoro::waitFor(model.refreshStatus());
    // The library wants seconds: 12,500,000 ns becomes 0.0125.
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    QObject::disconnect(read);
    if (model.unstagedFiles().size() != textConflicts + 1)
        state.SkipWithError("the merge's conflicts are missing");
    return f.executor->runs() - runsAtStatus;
}

void firstPass(benchmark::State &state)
{
    Fixture &f = fixture();
    qint64 runs = 0;
    for (auto _ : state) {
        ChangesPaneViewModel model(f.service, f.repository.entry());
        runs += timedRefresh(state, model);
    }
    // Averaged over the turns: 6 runs in 2 turns are shown as 3.
    state.counters["git runs"] = benchmark::Counter(double(runs), benchmark::Counter::kAvgIterations);
}

enum class Change { none, oneFileWritten };

void nextPass(benchmark::State &state, Change change)
{
    Fixture &f = fixture();
    ChangesPaneViewModel model(f.service, f.repository.entry());
    QCoro::waitFor(model.refreshStatus());
    qint64 runs = 0;
    // Moves the file time ahead of the clock by one second more each turn, so two quick turns do
    // not write the same time.
    int turn = 0;
    for (auto _ : state) {
        if (change == Change::oneFileWritten) {
            state.PauseTiming();
            QFile file(f.repository.folder.filePath(conflictPath(7)));
            // Opened for reading and writing, which keeps the content; write-only would empty the
            // file before it is read.
            file.open(QIODevice::ReadWrite);
            const QByteArray text = file.readAll();
            file.seek(0);
            file.write(text);
            // The same bytes, a new time: the file must be read again to know it is still text.
            file.setFileTime(QDateTime::currentDateTime().addSecs(++turn), QFileDevice::FileModificationTime);
            file.close();
            state.ResumeTiming();
        }
        runs += timedRefresh(state, model);
    }
    state.counters["git runs"] = benchmark::Counter(double(runs), benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv, [] {
        // The iteration counts are fixed, so the library does not repeat these slow passes to fill
        // its minimum time.
        benchmark::RegisterBenchmark("conflictCheck 2000/first pass", firstPass)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(2);
        benchmark::RegisterBenchmark("conflictCheck 2000/next pass, nothing changed", nextPass, Change::none)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark("conflictCheck 2000/next pass, one file written", nextPass,
                                     Change::oneFileWritten)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    });
}
