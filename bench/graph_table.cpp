#include "BenchMain.h"
#include "GraphBench.h"

#include "Views/Graph/GitGraphView.h"
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <memory>

using namespace Qt::StringLiterals;

// The graph table on the large repository's window of 2,000 commits, 1200 × 800 on the offscreen
// platform, painted into an image: a full repaint, a scroll through the window three rows at a
// time, and a load from the model's request to the first painted frame beside git running the
// model's own query alone. (No counters: the CSV output of a program needs the same counters in every
// benchmark.)
namespace {

void paint(GitGraphView &view, QImage &image)
{
    QPainter painter(&image);
    view.viewport()->render(&painter);
}

struct Table
{
    RepoGraphPaneViewModel model;
    GitGraphView view;
    QImage image;

    explicit Table(GraphBench::BigRepo &big)
        : model(big.service, big.scheduler), view(&model),
          image(QSize(1200, 800), QImage::Format_ARGB32_Premultiplied)
    {
        view.resize(1200, 800);
        view.show();
        model.setWIPCounts(3, 1);
    }
};

void fullRepaint(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    GraphBench::BigRepo &big = GraphBench::BigRepo::shared();
    Table table(big);
    table.model.load(big.repo);
    if (!GraphBench::waitForLoad(table.model)) {
        state.SkipWithError("the graph did not load");
        return;
    }
    for (auto _ : state)
        paint(table.view, table.image);
}

void scroll(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    GraphBench::BigRepo &big = GraphBench::BigRepo::shared();
    Table table(big);
    table.model.load(big.repo);
    if (!GraphBench::waitForLoad(table.model)) {
        state.SkipWithError("the graph did not load");
        return;
    }
    QScrollBar *bar = table.view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + 3 * GitGraphView::rowHeight;
        bar->setValue(next > bar->maximum() ? 0 : next);
        paint(table.view, table.image);
    }
}

void loadToFirstFrame(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    GraphBench::BigRepo &big = GraphBench::BigRepo::shared();
    for (auto _ : state) {
        Table table(big);
        table.model.load(big.repo);
        if (!GraphBench::waitForLoad(table.model)) {
            state.SkipWithError("the graph did not load");
            return;
        }
        paint(table.view, table.image);
    }
}

void graphLogGit(benchmark::State &state)
{
    if (!GitBench::needsBigRepo(state))
        return;
    GraphBench::BigRepo &big = GraphBench::BigRepo::shared();
    GitBench::PlainGit git(*big.executor);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            git.run(big.repo.path, NativeGitService::commitGraphArguments(RepoGraphPaneViewModel::graphLimit)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv, [] {
        benchmark::RegisterBenchmark("graph table 2000/full repaint", fullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("graph table 2000/scroll 3 rows", scroll)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("graph load to first frame/tovik", loadToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
        benchmark::RegisterBenchmark("graph load to first frame/git", graphLogGit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    });
}
