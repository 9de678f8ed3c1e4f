#include "ViewModels/ConflictParser.h"

#include <QtCore/QString>

#include "BenchRun.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A conflicted source file: `lines` lines in all, with `blocks` evenly spread conflict blocks of
// three ours, one base and three theirs lines (diff3 style).
QString conflictedText(int lines, int blocks)
{
    QString text;
    text.reserve(qsizetype(lines) * 40);
    const int blockLines = 10;
    const int cleanPerGap = (lines - blocks * blockLines) / (blocks + 1);
    int written = 0;
    int n = 0;
    const auto clean = [&](int count) {
        for (int i = 0; i < count; ++i, ++written, ++n)
            text += u"    total += values["_s + QString::number(n) + u"] * factor; // line\n"_s;
    };
    for (int b = 0; b < blocks; ++b) {
        clean(cleanPerGap);
        const QString id = QString::number(b);
        text += u"<<<<<<< HEAD\n    int ours"_s + id + u"a = 1;\n    int ours"_s + id + u"b = 2;\n    int ours"_s + id
                + u"c = 3;\n||||||| base\n    int base"_s + id + u" = 0;\n=======\n    int theirs"_s + id
                + u"a = 4;\n    int theirs"_s + id + u"b = 5;\n    int theirs"_s + id + u"c = 6;\n>>>>>>> topic\n"_s;
        written += blockLines;
    }
    clean(lines - written);
    return text;
}

const QString &text(int scale)
{
    static const QString once = conflictedText(200000, 1000);
    static const QString twice = conflictedText(400000, 2000);
    return scale == 1 ? once : twice;
}

void BM_Parse(benchmark::State &state)
{
    const QString &input = text(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ConflictParser::parse(input));
    state.counters["lines"] = double(input.count(u'\n'));
}

void BM_Compose(benchmark::State &state)
{
    const QList<ConflictHunk> hunks = ConflictParser::parse(text(int(state.range(0))));
    // Every other conflict takes both sides, so both paths of the builder run.
    ConflictDecisions decisions;
    bool both = false;
    for (const ConflictHunk &hunk : hunks) {
        if (const auto *conflict = hunk.kind.conflict()) {
            both = !both;
            decisions[hunk.id] = {QList<bool>(conflict->ours.size(), true), QList<bool>(conflict->theirs.size(), both)};
        }
    }
    // The output panel recomposes into its own buffer on every change; a fresh buffer per call
    // would measure the kernel zero-filling new pages (texts above 32 MB get a new mapping each
    // time), not the builder. The first composition, which fills the buffer, is left out.
    QString text;
    ConflictParser::composeInto(hunks, decisions, text);
    for (auto _ : state) {
        ConflictParser::composeInto(hunks, decisions, text);
        benchmark::DoNotOptimize(text.constData());
    }
}

} // namespace

BENCHMARK(BM_Parse)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compose)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRun::runSpecified(argc, argv);
}
