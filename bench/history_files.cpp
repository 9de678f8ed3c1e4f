/*
 * Times the path from a commit's changed files to the rows shown. One generated file list goes
 * through HistoryFileListing::derive, and its result fills a StageListModel either flat, with
 * display names, or as a tree built by FileTreeNode. Four thin wrappers choose the shape and the
 * sort order for the shared rebuild function.
 */
#include "BenchMain.h"
#include "ViewModels/HistoryFileListing.h"
#include "Models/FileTreeNode.h"
#include "Views/Changes/StageListModel.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

using namespace Qt::StringLiterals;

// One change of the history pane's file inputs for a commit of 20,000 files: filter, order and
// name the files, then rebuild the rows as a list or a folder tree.
namespace {

constexpr int fileCount = 20000;

// The module, part and file numbers repeat together only after 5,044,000 files, so each path, and
// with it each id, is unique here. A third of the files lie under lib, without the "src" that
// rebuild passes to derive.
QList<FileChange> commitFiles()
{
    QList<FileChange> files;
    files.reserve(fileCount);
    const TrackedStatus letters[] = {TrackedStatus::modified, TrackedStatus::added, TrackedStatus::deleted,
                                     TrackedStatus::renamed};
    for (int i = 0; i < fileCount; ++i) {
        FileChange file;
        const QString top = i % 3 == 0 ? u"lib"_s : u"src"_s;
        file.path = u"%1/module%2/part%3/file%4.cpp"_s.arg(top).arg(i % 97).arg(i % 13).arg(i % 4000);
        file.id = file.path;
        file.status = FileStatusKind::tracked(letters[i % 4], TrackedStatus::unmodified);
        // Remainder 3 is the renamed entry in letters, so the two must change together: file 3 is
        // lib/module3/part3/file3.cpp, renamed from old/lib/module3/part3/file3.cpp.
        if (i % 4 == 3)
            file.originalPath = u"old/"_s + file.path;
        files.append(file);
    }
    return files;
}

void rebuild(benchmark::State &state, bool tree, FileChangesSortOrder order)
{
    const QList<FileChange> files = commitFiles();
    // The model outlives the iterations, so from the second one on the time includes replacing the
    // previous rows.
    StageListModel rows;
    for (auto _ : state) {
        const HistoryFileListing listing = HistoryFileListing::derive(files, true, u"src"_s, order, !tree);
        if (tree)
            rows.setTree(FileTreeNode::buildTree(listing.files));
        else
            rows.setFlat(listing.files, listing.displayNames);
        benchmark::DoNotOptimize(rows.rowCount());
    }
    // Counts the files put in, not the rows left after filtering.
    state.SetItemsProcessed(state.iterations() * fileCount);
}

void BM_HistoryFilesListAscending(benchmark::State &state) { rebuild(state, false, FileChangesSortOrder::ascend); }
BENCHMARK(BM_HistoryFilesListAscending)->Unit(benchmark::kMillisecond);

void BM_HistoryFilesListDescending(benchmark::State &state) { rebuild(state, false, FileChangesSortOrder::descend); }
BENCHMARK(BM_HistoryFilesListDescending)->Unit(benchmark::kMillisecond);

void BM_HistoryFilesTreeAscending(benchmark::State &state) { rebuild(state, true, FileChangesSortOrder::ascend); }
BENCHMARK(BM_HistoryFilesTreeAscending)->Unit(benchmark::kMillisecond);

void BM_HistoryFilesTreeDescending(benchmark::State &state) { rebuild(state, true, FileChangesSortOrder::descend); }
BENCHMARK(BM_HistoryFilesTreeDescending)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
