/*
 * Times the deletion of a large set of untracked files at two levels: the bare removal call, and
 * the whole discard driven through the pane's view model. Both build one path list up front and,
 * with the clock paused, write the files to disk again before each iteration, because the previous
 * iteration deleted them. The view model's run then waits in an event loop until the model stops
 * reporting that it is discarding.
 */
#include "BenchMain.h"
#include "Preview/MockGitService.h"
#include "Services/WorkingTreeFiles.h"
#include "ViewModels/ChangesPaneViewModel.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Discard All of a working tree with 100,000 untracked files, listed one by one as the status
// gives them: 100 folders of 1,000 small files.
namespace {

constexpr int folderCount = 100;
constexpr int filesPerFolder = 1000;
constexpr int fileCount = folderCount * filesPerFolder;

// Paths are relative to the root and grouped by folder, from generated0/output0.txt to
// generated99/output999.txt.
QStringList untrackedPaths()
{
    QStringList paths;
    paths.reserve(fileCount);
    for (int folder = 0; folder < folderCount; ++folder)
        for (int file = 0; file < filesPerFolder; ++file)
            paths.append(u"generated%1/output%2.txt"_s.arg(folder).arg(file));
    return paths;
}

void writeFiles(const QString &root, const QStringList &paths)
{
    // The folders come first because O_CREAT makes only the file itself. mkpath also succeeds on a
    // folder that still exists, so this works whether or not a removal took the folders along.
    for (int folder = 0; folder < folderCount; ++folder)
        QDir(root).mkpath(u"generated%1"_s.arg(folder));
    for (const QString &path : paths) {
        const int fd = ::open(QFile::encodeName(root + u'/' + path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, "x\n", 2);
            ::close(fd);
        }
    }
}

// The removal itself, as the worker thread runs it.
void BM_RemoveUntrackedFiles(benchmark::State &state)
{
    const QStringList paths = untrackedPaths();
    QTemporaryDir root;
    for (auto _ : state) {
        state.PauseTiming();
        writeFiles(root.path(), paths);
        state.ResumeTiming();
        const QList<WorkingTreeFiles::RemovalFailure> failures =
            WorkingTreeFiles::removeItems(root.path(), paths);
        if (!failures.isEmpty())
            state.SkipWithError("a file was not removed");
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}
// Wall time counts the waits on the file system, which CPU time would leave out.
BENCHMARK(BM_RemoveUntrackedFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// From the confirmed Discard All to the pane's refreshed state, git answering from memory.
void BM_DiscardAllUntracked(benchmark::State &state)
{
    const QStringList paths = untrackedPaths();
    QList<FileChange> files;
    files.reserve(fileCount);
    for (const QString &path : paths) {
        FileChange file;
        file.id = file.path = path;
        file.status = FileStatusKind::untracked();
        files.append(file);
    }
    QTemporaryDir root;
    auto git = std::make_shared<MockGitService>();
    RepoEntry repo;
    repo.path = root.path();
    ChangesPaneViewModel model(git, repo);
    for (auto _ : state) {
        state.PauseTiming();
        writeFiles(root.path(), paths);
        model.setUnstagedFiles(files);
        git->fileChanges = {};
        state.ResumeTiming();
        model.discardAll();
        QEventLoop loop;
        QObject::connect(&model, &ChangesPaneViewModel::isDiscardingAllChanged, &loop, [&] {
            if (!model.isDiscardingAll())
                loop.quit();
        });
        // If the discard has already ended, no further change signal would come to quit the loop,
        // so exec would block forever. The handler tests the flag because the signal reports a
        // change in either direction.
        if (model.isDiscardingAll())
            loop.exec();
        // One lookup of the last path stands for the whole list, keeping the check's cost out of
        // the timed figure.
        if (QFileInfo::exists(root.filePath(paths.last())))
            state.SkipWithError("a file was not removed");
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(BM_DiscardAllUntracked)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
