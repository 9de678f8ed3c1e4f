#include "BenchMain.h"
#include "Models/FileTreeNode.h"
#include "Preview/MockGitService.h"
#include "ViewModels/ChangesPaneStageState.h"
#include "ViewModels/ChangesPaneViewModel.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QtCore/QCoreApplication>

using namespace Qt::StringLiterals;

// The changes pane applies a whole status on the GUI thread after every refresh: split, compare
// with the lists it shows, filter, order and the folder trees. A large checkout after a
// formatting change: 25,000 changed paths, a fifth of them staged, some renamed, some new.
namespace {

QList<FileChange> largeStatus(int variant)
{
    QList<FileChange> files;
    files.reserve(25000);
    for (int i = 0; i < 25000; ++i) {
        FileChange file;
        file.path = u"src/module%1/part%2/file%3_%4.cpp"_s.arg(i % 97).arg(i % 13).arg(i).arg(variant);
        file.id = file.path;
        if (i % 50 == 0) {
            file.status = FileStatusKind::untracked();
        } else if (i % 5 == 0) {
            file.status = FileStatusKind::tracked(i % 25 == 0 ? TrackedStatus::renamed : TrackedStatus::modified,
                                                  TrackedStatus::modified);
            if (i % 25 == 0)
                file.originalPath = file.path + u".orig"_s;
        } else {
            file.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
        }
        files.append(file);
    }
    return files;
}

QList<FileChange> pathsOnly(int count)
{
    QList<FileChange> files = largeStatus(0);
    files.resize(count);
    return files;
}

void BM_ApplyStatus(benchmark::State &state)
{
    auto git = std::make_shared<MockGitService>();
    RepoEntry repo;
    repo.path = u"/bench/repo"_s;
    ChangesPaneViewModel model(git, repo);
    model.setDisplayMode(ChangesDisplayMode::tree);
    const QList<FileChange> statuses[2] = {largeStatus(0), largeStatus(1)};
    int turn = 0;
    for (auto _ : state) {
        // Every turn a different status, so both lists are written, filtered and built again.
        git->fileChanges = statuses[turn++ % 2];
        QCoro::waitFor(model.refreshStatus());
        benchmark::DoNotOptimize(model.unstagedTree().size());
        benchmark::DoNotOptimize(model.stagedTree().size());
    }
    state.SetItemsProcessed(state.iterations() * 25000);
}
BENCHMARK(BM_ApplyStatus)->Unit(benchmark::kMillisecond);

void BM_BuildTree(benchmark::State &state)
{
    const QList<FileChange> files = pathsOnly(25000);
    for (auto _ : state) {
        QList<FileTreeNode> tree = FileTreeNode::buildTree(files);
        benchmark::DoNotOptimize(tree);
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond);

// Select All in a list of n files: the list view measures every row, and each row asks how many
// files are selected and whether it is one of them.
void BM_MeasureRowsOfAFullSelection(benchmark::State &state)
{
    const int count = int(state.range(0));
    auto git = std::make_shared<MockGitService>();
    RepoEntry repo;
    repo.path = u"/bench/repo"_s;
    ChangesPaneViewModel model(git, repo);
    git->fileChanges = pathsOnly(count);
    for (FileChange &file : git->fileChanges)
        file.status = FileStatusKind::untracked();
    QCoro::waitFor(model.refreshStatus());
    const QList<FileChange> rows = model.unstagedFiles();
    QSet<QString> all;
    for (const FileChange &file : rows)
        all.insert(file.id);
    ChangesPaneStageState stageState(&model);
    for (auto _ : state) {
        state.PauseTiming();
        stageState.setSelection(false, {});
        state.ResumeTiming();
        stageState.setSelection(false, all);
        int inSelection = 0;
        for (const FileChange &file : rows)
            inSelection += stageState.selectedCount(false) >= 2 && stageState.isInSelection(file, false);
        benchmark::DoNotOptimize(inSelection);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MeasureRowsOfAFullSelection)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
