// The diff of one large file in the hunk list: the first frame, paging with a cold token cache,
// and the memory the view keeps beside the patch; and the same file shown whole, from its bytes to
// the first frame. Then a minified bundle, one line of 9 MB, in every view: the first screen and
// one wheel step. Runs on the offscreen platform.
#include "BenchMain.h"
#include "ThemedViews.h"
#include "ScrollStep.h"
#include "Parsing/DiffParser.h"
#include "Services/FileTextDecoding.h"
#include "Services/Preferences.h"
#include "Services/ThemeEngine.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Diff/FileContentView.h"
#include "Views/Diff/FileRowsView.h"
#include "Views/Diff/HunkListView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPixmap>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int fileLines = 50'000;

// A C++ file's diff of about 50,000 lines: every tenth line pair deleted, three added, in one
// hunk (as -U99999 prints it) or in hunks of 50 lines.
QString patch(int hunks)
{
    QString text = u"diff --git a/src/generated.cpp b/src/generated.cpp\nindex 1111111..2222222 100644\n"
                   u"--- a/src/generated.cpp\n+++ b/src/generated.cpp\n"_s;
    const int perHunk = fileLines / hunks;
    qint64 oldNumber = 1;
    qint64 newNumber = 1;
    for (int h = 0; h < hunks; ++h) {
        QString body;
        qint64 oldCount = 0;
        qint64 newCount = 0;
        for (int i = 0; i < perHunk; ++i) {
            const int n = h * perHunk + i;
            const QString code = u"    int value"_s + QString::number(n) + u" = compute(value, \"step\", "_s
                                 + QString::number(n * 7) + u"); // step "_s + QString::number(i);
            switch (i % 10) {
            case 3:
            case 4:
                body += u'-' + code + u'\n';
                ++oldCount;
                break;
            case 5:
            case 6:
            case 7:
                body += u'+' + code + u'\n';
                ++newCount;
                break;
            default:
                body += u' ' + code + u'\n';
                ++oldCount;
                ++newCount;
                break;
            }
        }
        text += u"@@ -"_s + QString::number(oldNumber) + u',' + QString::number(oldCount) + u" +"_s
                + QString::number(newNumber) + u',' + QString::number(newCount) + u" @@ int function"_s
                + QString::number(h) + u"(int value)\n"_s + body;
        oldNumber += oldCount;
        newNumber += newCount;
    }
    return text;
}

// Bytes the allocator holds for the program now.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The list ready to be shown at a desktop size.
std::unique_ptr<HunkListView> makeView(HunkLayout layout)
{
    auto view = std::make_unique<HunkListView>();
    WindowTheme::attach(view.get(), &engine().engine);
    view->setHoverFadeDuration(0);
    view->setHunkActions([](const DiffHunk &) {}, nullptr, [](const DiffHunk &) {});
    view->setHunkLayout(layout);
    view->resize(1100, 800);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    return view;
}

// From the parsed diff to the first frame painted.
void BM_FirstFrame(benchmark::State &state)
{
    const HunkLayout layout = HunkLayout(state.range(0));
    const DiffResult parsed = GitOutputParser::parseDiff(patch(int(state.range(1))));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<HunkListView> view = makeView(layout);
        FileDiff file = parsed.files.at(0);
        state.ResumeTiming();
        view->setFile(std::move(file), SourceLanguage::cpp);
        view->show();
        settle();
        benchmark::DoNotOptimize(view->grab());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}

// One page down and its frame, each page showing rows never tokenized before.
void BM_PageDownColdTokens(benchmark::State &state)
{
    const HunkLayout layout = HunkLayout(state.range(0));
    const DiffResult parsed = GitOutputParser::parseDiff(patch(int(state.range(1))));
    std::unique_ptr<HunkListView> view = makeView(layout);
    view->setFile(parsed.files.at(0), SourceLanguage::cpp);
    view->show();
    settle();
    view->grab();
    QScrollBar *bar = view->verticalScrollBar();
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            // A new file forgets every token: the next pages are cold again.
            view->setFile(parsed.files.at(0), SourceLanguage::cpp);
            settle();
            bar->setValue(0);
            view->grab();
            state.ResumeTiming();
        }
        bar->setValue(bar->value() + bar->pageStep());
        benchmark::DoNotOptimize(view->grab());
    }
}

// The parsed diff, the rows and every cache filled by paging through the whole file, against the
// bytes of the patch (UTF-8, as git prints it).
void BM_ViewMemory(benchmark::State &state)
{
    const HunkLayout layout = HunkLayout(state.range(0));
    const QString text = patch(int(state.range(1)));
    const qint64 patchBytes = text.toUtf8().size();
    for (auto _ : state) {
        std::unique_ptr<HunkListView> view = makeView(layout);
        view->show();
        settle();
        const qint64 before = heapInUse();
        qint64 parsedBytes = 0;
        {
            DiffResult parsed = GitOutputParser::parseDiff(text);
            parsedBytes = heapInUse() - before;
            view->setFile(std::move(parsed.files.first()), SourceLanguage::cpp);
        }
        settle();
        QScrollBar *bar = view->verticalScrollBar();
        for (bar->setValue(0);; bar->setValue(bar->value() + bar->pageStep())) {
            view->grab();
            if (bar->value() >= bar->maximum())
                break;
        }
        const qint64 held = heapInUse() - before;
        state.counters["patch_bytes"] = double(patchBytes);
        state.counters["view_bytes"] = double(held);
        state.counters["ratio"] = double(held) / double(patchBytes);
        state.counters["parsed_bytes"] = double(parsedBytes);
        state.counters["model_bytes"] = double(view->rowModel()->byteSize());
        state.counters["tokenized_lines"] = double(view->rowModel()->tokenizedLineCount());
    }
}

// The whole file of about 50,000 lines, as the working tree holds it.
QByteArray wholeFile()
{
    QByteArray text;
    for (int n = 0; n < fileLines; ++n) {
        text += "    int value" + QByteArray::number(n) + " = compute(value, \"step\", " + QByteArray::number(n * 7)
                + "); // step " + QByteArray::number(n % 50) + '\n';
    }
    return text;
}

// From the file's bytes, read, to the whole-file view's first frame: the decode and the line table
// run on a worker, the rows are measured and the visible ones highlighted and painted here.
void BM_WholeFileFirstFrame(benchmark::State &state)
{
    const QByteArray bytes = wholeFile();
    double decodedMs = 0;
    double paintedMs = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<FileContentView>();
        WindowTheme::attach(view.get(), &engine().engine);
        view->resize(1100, 800);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        settle();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        view->setSource([bytes] { return QtFuture::makeReadyFuture(bytes); }, u"src/generated.cpp"_s);
        while (view->isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 decoded = clock.nsecsElapsed();
        settle();
        benchmark::DoNotOptimize(view->grab());
        const qint64 painted = clock.nsecsElapsed();
        state.PauseTiming();
        // Wall time until the decoded lines were applied, and from then to the painted frame.
        decodedMs += double(decoded) / 1e6;
        paintedMs += double(painted - decoded) / 1e6;
        ++runs;
        state.counters["file_bytes"] = double(bytes.size());
        state.counters["model_bytes"] = double(view->rowsView()->textModel()->byteSize());
        state.counters["tokenized_lines"] = double(view->rowsView()->textModel()->tokenizedLineCount());
        view.reset();
        state.ResumeTiming();
    }
    state.counters["applied_ms"] = decodedMs / qMax(1, runs);
    state.counters["frame_after_ms"] = paintedMs / qMax(1, runs);
}

// The worker's part of it: decoding the bytes and finding the line starts.
void BM_WholeFileDecode(benchmark::State &state)
{
    const QByteArray bytes = wholeFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(FileTextModel::Lines::index(decodeFileText(bytes)));
}

// A minified bundle of about 9 MB, one line with no line feed.
const QString &bundle()
{
    static const QString text = [] {
        QString line;
        line.reserve(9'000'100);
        for (int n = 0; line.size() < 9'000'000; ++n)
            line += u"var v"_s + QString::number(n) + u"=f(a,\"s\",[1,2]);"_s;
        return line;
    }();
    return text;
}

enum class BundleView { unified, split, wholeFile, untracked };

// The bundle in one of the views: changed by a character as a diff's two sides, or whole (as the
// whole-file view shows it, or as an untracked file's added lines).
std::unique_ptr<CodeRowsView> showBundle(BundleView kind, const DiffResult &changed)
{
    std::unique_ptr<CodeRowsView> shown;
    if (kind == BundleView::unified || kind == BundleView::split) {
        auto view = makeView(kind == BundleView::unified ? HunkLayout::unified : HunkLayout::split);
        view->setFile(changed.files.at(0), SourceLanguage::javascript);
        shown = std::move(view);
    } else {
        auto rows = std::make_unique<FileRowsView>();
        WindowTheme::attach(rows.get(), &engine().engine);
        rows->setShownAsAdded(kind == BundleView::untracked);
        rows->setLines(FileTextModel::Lines::index(bundle()), SourceLanguage::javascript);
        rows->resize(1100, 800);
        rows->setAttribute(Qt::WA_DontShowOnScreen);
        shown = std::move(rows);
    }
    // Lower than the shown part of the line, so that a wheel step has somewhere to go.
    shown->resize(1100, 400);
    shown->show();
    settle();
    benchmark::DoNotOptimize(shown->grab());
    return shown;
}

DiffResult changedBundle()
{
    const QString &text = bundle();
    return GitOutputParser::parseDiff(u"diff --git a/dist/app.min.js b/dist/app.min.js\nindex 1111111..2222222 100644\n"
                                      u"--- a/dist/app.min.js\n+++ b/dist/app.min.js\n@@ -1 +1 @@\n-"_s
                                      + text + u"\n+"_s + text.left(text.size() - 1) + u"\n"_s);
}

// From the bundle handed to the view to its first frame.
void BM_BundleFirstScreen(benchmark::State &state, BundleView kind)
{
    const DiffResult changed = changedBundle();
    for (auto _ : state) {
        std::unique_ptr<CodeRowsView> view = showBundle(kind, changed);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}

// One step of the mouse wheel down the shown bundle and the frame after it.
void BM_BundleWheelStep(benchmark::State &state, BundleView kind)
{
    const DiffResult changed = changedBundle();
    std::unique_ptr<CodeRowsView> view = showBundle(kind, changed);
    const QPointF at(view->viewport()->rect().center());
    for (auto _ : state) {
        rewindAtTheEnd(state, *view);
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
        benchmark::DoNotOptimize(view->grab());
    }
    state.counters["scroll_range"] = double(view->verticalScrollBar()->maximum());
}

void layouts(benchmark::internal::Benchmark *bench)
{
    bench->ArgNames({"split", "hunks"});
    for (const int layout : {int(HunkLayout::unified), int(HunkLayout::split)}) {
        for (const int hunks : {1, 1000})
            bench->Args({layout, hunks});
    }
}

BENCHMARK(BM_FirstFrame)->Apply(layouts)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PageDownColdTokens)->Apply(layouts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewMemory)->Apply(layouts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WholeFileFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WholeFileDecode)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BundleFirstScreen, unified, BundleView::unified)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BundleFirstScreen, split, BundleView::split)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BundleFirstScreen, wholeFile, BundleView::wholeFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BundleFirstScreen, untracked, BundleView::untracked)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BundleWheelStep, unified, BundleView::unified)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BundleWheelStep, split, BundleView::split)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BundleWheelStep, wholeFile, BundleView::wholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BundleWheelStep, untracked, BundleView::untracked)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
