/*
 * Times what one change of the filter text costs without a view: the view model filters 25,000
 * files, then a bare StageListModel takes the result as flat rows or as a tree. Both benchmarks
 * share one routine and differ in the display mode they pass. No status is read, as the files are
 * put into the model directly.
 */
#include "BenchMain.h"
#include "Preview/MockGitService.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "Views/Changes/StageListModel.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

using namespace Qt::StringLiterals;

// One keystroke in the changes filter: the model filters 25,000 changed files and the two lists
// rebuild their rows, flat with the display names or as folder trees.
namespace {

QList<FileChange> manyChanges()
{
    QList<FileChange> files;
    files.reserve(25000);
    for (int i = 0; i < 25000; ++i) {
        FileChange file;
        // 97 and 13 share no factor, so the files spread over 97 * 13 = 1,261 folders, about 20 in
        // each; file 1261 is back in module0/part0.
        file.path = u"src/module%1/part%2/file%3.cpp"_s.arg(i % 97).arg(i % 13).arg(i);
        file.id = file.path;
        file.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
        file.displayStatus = TrackedStatus::modified;
        files.append(file);
    }
    return files;
}

void rebuildAfterKeystroke(benchmark::State &state, ChangesDisplayMode mode)
{
    auto git = std::make_shared<MockGitService>();
    RepoEntry repo;
    repo.path = u"/bench/repo"_s;
    ChangesPaneViewModel model(git, repo);
    model.setUnstagedFiles(manyChanges());
    model.setDisplayMode(mode);
    model.setSearchActive(true);
    StageListModel rows;
    // Typing and deleting one letter: every other turn the filter keeps all rows.
    const QString texts[2] = {u"src/module1"_s, u"src/module"_s};
    // Even turns set the longer text. Of the 25,000 paths 2,838 begin with it: those of module1
    // and of module10 to module19.
    int turn = 0;
    for (auto _ : state) {
        model.setSearchText(texts[turn++ % 2]);
        const QList<FileChange> &shown = model.filteredUnstagedFiles();
        if (mode == ChangesDisplayMode::tree)
            rows.setTree(model.unstagedTree());
        else
            rows.setFlat(shown, FileChange::disambiguatedDisplayNames(shown));
        benchmark::DoNotOptimize(rows.rowCount());
    }
    // Counts the files put through the filter, not the rows left: a turn that shows fewer still
    // counts 25,000.
    state.SetItemsProcessed(state.iterations() * 25000);
}

void BM_StageFlatRowsAfterKeystroke(benchmark::State &state) { rebuildAfterKeystroke(state, ChangesDisplayMode::list); }
BENCHMARK(BM_StageFlatRowsAfterKeystroke)->Unit(benchmark::kMillisecond);

void BM_StageTreeRowsAfterKeystroke(benchmark::State &state) { rebuildAfterKeystroke(state, ChangesDisplayMode::tree); }
BENCHMARK(BM_StageTreeRowsAfterKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
