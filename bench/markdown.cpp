// A README-like Markdown text parsed, turned into its render model and laid into a document.
#include "Views/Markdown/MarkdownDocumentBuilder.h"
#include "Views/Markdown/MarkdownRenderModel.h"

#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// About 1.2 KB of headings, prose with inline styles and links, lists, a table and code.
QString section(int i)
{
    const QString n = QString::number(i);
    return u"## Section $\n\nThis part explains **step $** of the setup, with *care* and `code $` in the text, "
           u"and a [link](https://example.org/$) to more.\nIt wraps onto a second line.\n\n"
           u"- first point $\n- second point with ~~old~~ text\n  1. nested one\n  2. nested two\n\n"
           u"> A note about $:\n> keep it short.\n\n"
           u"| Option | Default | Meaning |\n|---|---|---|\n| `--depth` | $ | how far |\n| **name** | none | who |\n\n"
           u"```cpp\nint main() {\n    return $;\n}\n```\n\n---\n\n"_s.replace(u'$', n);
}

QString readme(qsizetype bytes)
{
    QString text = u"# Project\n\nAn introduction paragraph.\n\n"_s;
    for (int i = 0; text.size() < bytes; ++i)
        text += section(i);
    return text;
}

void BM_MarkdownToDocument(benchmark::State &state)
{
    const QString text = readme(state.range(0));
    const MarkdownDocumentBuilder builder(QApplication::palette());
    for (auto _ : state) {
        QTextDocument document;
        builder.build(document, MarkdownRenderModel::parse(text));
        benchmark::DoNotOptimize(document.blockCount());
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_MarkdownToDocument)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
