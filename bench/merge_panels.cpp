#include "BenchMain.h"
#include "ViewModels/ConflictParser.h"
#include "ViewModels/ConflictResolutionViewModel.h"
#include "Views/Conflict/MergeLineListModel.h"
#include "Views/Conflict/MergeLineListView.h"

#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A conflicted source file of 50,000 lines with 200 conflicts of three lines a side.
QString conflictedFile()
{
    QString text;
    const int blocks = 200;
    const int blockLines = 9;
    const int gap = (50000 - blocks * blockLines) / (blocks + 1);
    int n = 0;
    for (int b = 0; b <= blocks; ++b) {
        for (int i = 0; i < gap; ++i, ++n)
            text += u"    total += values["_s + QString::number(n) + u"] * factor; // running sum\n"_s;
        if (b == blocks)
            break;
        const QString id = QString::number(b);
        text += u"<<<<<<< HEAD\n    int a"_s + id + u" = 1;\n    int b"_s + id + u" = 2;\n    int c"_s + id
                + u" = 3;\n=======\n    long a"_s + id + u" = 4;\n    long b"_s + id + u" = 5;\n    long c"_s + id
                + u" = 6;\n>>>>>>> topic\n"_s;
    }
    return text;
}

std::shared_ptr<ConflictResolutionViewModel> loadedModel()
{
    ConflictEntry conflict;
    conflict.path = u"sum.cpp"_s;
    // Nothing is loaded or saved: no service is needed.
    auto model = std::make_shared<ConflictResolutionViewModel>(RepoEntry{}, conflict, nullptr);
    const QList<ConflictHunk> hunks = ConflictParser::parse(conflictedFile());
    model->setHunks(hunks);
    model->setDecisions(ConflictResolutionViewModel::defaultDecisions(hunks));
    return model;
}

// A checkbox click: the model flips the flag, the output is composed again and its rows reset,
// the side list marks its rows changed.
void BM_ToggleLine(benchmark::State &state)
{
    auto model = loadedModel();
    MergeLineListModel ours(MergeLineListModel::Side::ours, model.get());
    MergeLineListModel output(MergeLineListModel::Side::output, model.get());
    const qint64 hunkID = model->conflictHunkIDs().value(100);
    for (auto _ : state) {
        model->toggleOurs(hunkID, 1);
        benchmark::DoNotOptimize(output.rowCount());
    }
}

// The first frame of a list: layout of every row (one height for all) and painting of a screen.
void BM_FirstPaint(benchmark::State &state)
{
    auto model = loadedModel();
    const auto side = MergeLineListModel::Side(state.range(0));
    for (auto _ : state) {
        MergeLineListModel rows(side, model.get());
        MergeLineListView list(&rows);
        list.resize(500, 400);
        benchmark::DoNotOptimize(list.grab());
    }
}

} // namespace

BENCHMARK(BM_ToggleLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
