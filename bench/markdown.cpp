// A README-like Markdown text parsed, turned into its render model and laid into a document.
#include "BenchMain.h"
#include "ScrollStep.h"
#include "Views/Markdown/MarkdownDocumentBuilder.h"
#include "Views/Markdown/MarkdownRenderModel.h"
#include "Views/Markdown/MarkdownTextView.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextDocument>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A README's mix, about 330 bytes per unit: a heading, a paragraph with inline styles and a link,
// a short list (every fourth one nested); code every third unit; a table, a quote and a rule every
// twentieth. Per 10 KB that is about 30 headings, 75 list items, 10 code blocks and one or two of
// each of the rest: more of everything than the READMEs of common open-source projects hold (per
// 10 KB about 20 headings, 40 list items and 5 code blocks, a table in every fifty KB, quotes and
// rules rarer still).
QString readmeUnit(int i)
{
    const QString n = QString::number(i);
    QString unit = (i % 4 == 0 ? u"## Part $\n\n"_s : u"### Step $\n\n"_s)
                   + u"This step explains **how $ works** with *care*, `option $` and a [guide](https://example.org/$) "
                     u"for the details.\nRun it once per checkout; it keeps the state in the `.config` folder, which "
                     u"every later step reads back before it starts.\n\n- first point $\n- second point with ~~old~~ text\n"_s;
    if (i % 4 == 1)
        unit += u"  1. nested one\n  2. nested two\n"_s;
    unit += u"\n"_s;
    if (i % 3 == 0)
        unit += u"```sh\ntool --run $\ntool --check\n```\n\n"_s;
    if (i % 20 == 7)
        unit += u"| Option | Default | Meaning |\n|---|---|---|\n| `--depth` | $ | how far |\n| **name** | none | who |\n\n"_s;
    if (i % 20 == 13)
        unit += u"> A note about $:\n> keep it short.\n\n"_s;
    if (i % 20 == 19)
        unit += u"---\n\n"_s;
    return unit.replace(u'$', n);
}

// Every kind of block in every 520 bytes: a table, a quote, code and a rule each time. Far more
// panels than any README; it shows what they cost.
QString panelSection(int i)
{
    const QString n = QString::number(i);
    return u"## Section $\n\nThis part explains **step $** of the setup, with *care* and `code $` in the text, "
           u"and a [link](https://example.org/$) to more.\nIt wraps onto a second line.\n\n"
           u"- first point $\n- second point with ~~old~~ text\n  1. nested one\n  2. nested two\n\n"
           u"> A note about $:\n> keep it short.\n\n"
           u"| Option | Default | Meaning |\n|---|---|---|\n| `--depth` | $ | how far |\n| **name** | none | who |\n\n"
           u"```cpp\nint main() {\n    return $;\n}\n```\n\n---\n\n"_s.replace(u'$', n);
}

QString generated(qsizetype bytes, QString (*part)(int))
{
    QString text = u"# Project\n\nAn introduction paragraph.\n\n"_s;
    for (int i = 0; text.size() < bytes; ++i)
        text += part(i);
    return text;
}

QString readme(qsizetype bytes) { return generated(bytes, readmeUnit); }

// One long bullet list, as in a change log or a list of links.
QString listItem(int i) { return u"- item $ with *some* text\n"_s.replace(u'$', QString::number(i)); }

// A crafted text: 10,000 nested quotes, 10,000 open brackets and 20,000 asterisks per 40 KB.
QString bombPart(int)
{
    return QString(10'000, u'>') + u" deepest\n\n"_s + QString(10'000, u'[') + u"\n\n"_s + QString(20'000, u'*')
           + u"\n\n"_s;
}

// Parse, render model and document together, for a text made of the given parts.
void BM_MarkdownToDocument(benchmark::State &state, QString (*part)(int))
{
    const QString text = generated(state.range(0), part);
    const MarkdownDocumentBuilder builder(QApplication::palette());
    for (auto _ : state) {
        QTextDocument document;
        builder.build(document, MarkdownRenderModel::parse(text));
        benchmark::DoNotOptimize(document.blockCount());
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK_CAPTURE(BM_MarkdownToDocument, readme, readmeUnit)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MarkdownToDocument, panels, panelSection)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MarkdownToDocument, longList, listItem)->Arg(100'000)->Unit(benchmark::kMillisecond);
// All of it runs on a worker thread in the view.
BENCHMARK_CAPTURE(BM_MarkdownToDocument, bomb, bombPart)->Arg(152'000)->Unit(benchmark::kMillisecond);

// What is left for the GUI thread once a worker has built the document: the view takes it and
// lays it out.
void BM_MarkdownDocumentShown(benchmark::State &state, QString (*part)(int))
{
    const MarkdownRenderModel model = MarkdownRenderModel::parse(generated(state.range(0), part));
    const MarkdownDocumentBuilder builder(QApplication::palette());
    for (auto _ : state) {
        state.PauseTiming();
        QTextBrowser view;
        view.resize(640, 480);
        auto *document = new QTextDocument(&view);
        builder.build(*document, model);
        state.ResumeTiming();
        view.setDocument(document);
        benchmark::DoNotOptimize(document->documentLayout()->documentSize());
    }
}
BENCHMARK_CAPTURE(BM_MarkdownDocumentShown, readme, readmeUnit)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MarkdownDocumentShown, bomb, bombPart)->Arg(152'000)->Unit(benchmark::kMillisecond);

// A README whose every unit follows a paragraph quoted 10,000 levels deep, as generated Markdown
// can hold; `mixed` nests a list item in every level as well.
QString nestedQuotes(qsizetype bytes, bool mixed)
{
    const QString prefix = (mixed ? u"> - "_s : u"> "_s).repeated(10'000);
    QString text = u"# Project\n\nAn introduction paragraph.\n\n"_s;
    for (int i = 0; text.size() < bytes; ++i)
        text += prefix + u"Quoted paragraph %1, as deep as it goes.\n\n"_s.arg(i) + readmeUnit(i);
    return text;
}

// A view the size of the diff pane's Markdown view, given a document built as its worker builds it.
std::unique_ptr<MarkdownTextView> shownView(const MarkdownRenderModel &model)
{
    auto view = std::make_unique<MarkdownTextView>();
    view->resize(1000, 700);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    auto *document = new QTextDocument(view.get());
    MarkdownDocumentBuilder(QApplication::palette()).build(*document, model);
    view->setDocument(document);
    return view;
}

// What the GUI thread does from the built document to its first screen painted.
void BM_MarkdownNestedQuotesFirstScreen(benchmark::State &state)
{
    const MarkdownRenderModel model = MarkdownRenderModel::parse(nestedQuotes(state.range(0), state.range(1) != 0));
    const MarkdownDocumentBuilder builder(QApplication::palette());
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<MarkdownTextView>();
        view->resize(1000, 700);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        auto *document = new QTextDocument(view.get());
        builder.build(*document, model);
        state.ResumeTiming();
        view->setDocument(document);
        benchmark::DoNotOptimize(view->grab());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
// Quotes alone, then quotes and lists; about 400 KB each.
BENCHMARK(BM_MarkdownNestedQuotesFirstScreen)->Args({400'000, 0})->Args({400'000, 1})->Unit(benchmark::kMillisecond);

// One wheel step down the shown document and its frame; from the top again at the end.
void BM_MarkdownNestedQuotesScrollStep(benchmark::State &state)
{
    const MarkdownRenderModel model = MarkdownRenderModel::parse(nestedQuotes(state.range(0), state.range(1) != 0));
    const std::unique_ptr<MarkdownTextView> view = shownView(model);
    view->grab();
    QScrollBar *bar = view->verticalScrollBar();
    const int step = bar->singleStep() * QApplication::wheelScrollLines();
    for (auto _ : state) {
        rewindAtTheEnd(state, *view);
        bar->setValue(bar->value() + step);
        benchmark::DoNotOptimize(view->grab());
    }
}
BENCHMARK(BM_MarkdownNestedQuotesScrollStep)->Args({400'000, 0})->Args({400'000, 1})->Unit(benchmark::kMillisecond);

// The two halves apart: cmark-gfm's parse with the walk into the render model, and the layout
// of a parsed model into the document.
void BM_MarkdownRenderModel(benchmark::State &state)
{
    const QString text = readme(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownRenderModel::parse(text).blocks.size());
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_MarkdownRenderModel)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_MarkdownDocumentBuild(benchmark::State &state)
{
    const QString text = readme(state.range(0));
    const MarkdownRenderModel model = MarkdownRenderModel::parse(text);
    const MarkdownDocumentBuilder builder(QApplication::palette());
    for (auto _ : state) {
        QTextDocument document;
        builder.build(document, model);
        benchmark::DoNotOptimize(document.blockCount());
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_MarkdownDocumentBuild)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
