/*
 * Times two paths of the unstaged list at 10,000 and 50,000 files: selecting all by key press, and
 * replacing the files under a full selection. A Pane joins a mock git service, the view model and
 * the real stage widget, and the files go straight into the model, so no status is read. settle()
 * runs inside the timed loops because layouts and repaints are posted and would otherwise go
 * uncounted. After its loop each benchmark compares the selection with the file count and reports
 * an error when they differ.
 */
#include "BenchMain.h"
#include "ThemedViews.h"
#include "Preview/MockGitService.h"
#include "Services/Preferences.h"
#include "Services/ThemeEngine.h"
#include "ViewModels/ChangesPaneStageState.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/ChangesPaneStage.h"
#include "Views/DesignSystem/WindowTheme.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeView>

#include <memory>

using namespace Qt::StringLiterals;

// The changes pane's own lists, shown on the offscreen platform, with n untracked files in 100
// folders: Ctrl+A in the unstaged list (the view's selection, the state's, and back to the view,
// then the repaint), and a status refresh that rebuilds the list with every file still selected,
// flat or as a tree with its folders open.
namespace {

// The same files, told apart from the last status by their status only.
QList<FileChange> untrackedFiles(int count, bool modified)
{
    QList<FileChange> files;
    files.reserve(count);
    for (int i = 0; i < count; ++i) {
        FileChange file;
        // The number i makes each path, and so each id, unique, while the folder repeats: files 7
        // and 107 both lie in src/module7. With 10,000 files a folder holds 100.
        file.path = u"src/module%1/file%2.txt"_s.arg(i % 100).arg(i);
        file.id = file.path;
        file.status = modified ? FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified)
                               : FileStatusKind::untracked();
        files.append(file);
    }
    return files;
}

// The stage is given pointers to the model and the workspace, so it is declared after them and
// destroyed before them.
struct Pane
{
    std::shared_ptr<MockGitService> git = std::make_shared<MockGitService>();
    ChangesPaneViewModel model{git, RepoEntry{}};
    WorkspaceViewModel workspace;
    ChangesPaneStage stage{&model, &workspace, [] { return true; }};

    Pane(int count, ChangesDisplayMode mode)
    {
        model.setDisplayMode(mode);
        model.setUnstagedFiles(untrackedFiles(count, false));
        WindowTheme::attach(&stage, &engine().engine);
        stage.resize(400, 800);
        stage.show();
        settle();
    }

    QTreeView *list() const { return stage.list(false); }

    void selectFirst()
    {
        // Needs at least one file. Starting each turn from a single selected row leaves Ctrl+A
        // count - 1 rows to add; without it the second turn would start from a full selection.
        stage.state()->setSelection(false, {model.unstagedFiles().first().id});
        settle();
    }
};

void BM_SelectAllInTheList(benchmark::State &state)
{
    const int count = int(state.range(0));
    Pane pane(count, ChangesDisplayMode::list);
    for (auto _ : state) {
        state.PauseTiming();
        pane.selectFirst();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, u"a"_s);
        QCoreApplication::sendEvent(pane.list(), &press);
        settle();
    }
    if (pane.stage.state()->selectedCount(false) != count)
        state.SkipWithError("Ctrl+A did not select every file");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SelectAllInTheList)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void rebuildKeepingTheSelection(benchmark::State &state, ChangesDisplayMode mode)
{
    const int count = int(state.range(0));
    Pane pane(count, mode);
    if (mode == ChangesDisplayMode::tree)
        pane.list()->expandAll();
    QSet<QString> all;
    for (const FileChange &file : pane.model.unstagedFiles())
        all.insert(file.id);
    pane.stage.state()->setSelection(false, all);
    settle();
    // The pane starts with untracked files, so the modified list comes first and even turn 0
    // brings a change. The ids are the same in both lists, so the selection can carry over.
    const QList<FileChange> statuses[2] = {untrackedFiles(count, true), untrackedFiles(count, false)};
    int turn = 0;
    for (auto _ : state) {
        pane.model.setUnstagedFiles(statuses[turn++ % 2]);
        settle();
    }
    qsizetype selected = 0;
    // Counted in the view, not in the state, since the view's rows are what was rebuilt. A range
    // covers neighbouring rows under one parent, so the tree gives at least one range per folder:
    // 100 folders of 100 files add up to 10,000.
    for (const QItemSelectionRange &range : pane.list()->selectionModel()->selection())
        selected += range.height();
    if (selected != count)
        state.SkipWithError("the rebuilt list lost its selection");
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_RebuildFlatListKeepingTheSelection(benchmark::State &state)
{
    rebuildKeepingTheSelection(state, ChangesDisplayMode::list);
}
BENCHMARK(BM_RebuildFlatListKeepingTheSelection)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_RebuildTreeKeepingTheSelection(benchmark::State &state)
{
    rebuildKeepingTheSelection(state, ChangesDisplayMode::tree);
}
BENCHMARK(BM_RebuildTreeKeepingTheSelection)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
