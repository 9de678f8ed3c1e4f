#include "Support/LogRedaction.h"

#include "BenchRun.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

// An error text as git writes it when a push is rejected, repeated to the size of a long stderr.
static void BM_logSafeDescription(benchmark::State &state)
{
    QString text;
    const QString line = u"error: failed to push some refs to 'https://user:token@example.invalid/org/repo.git'\n"
                         u"hint: Updates were rejected because the tip of /home/jo/src/repo/.git/HEAD is behind\n"_s;
    while (text.size() < state.range(0))
        text += line;
    for (auto _ : state)
        benchmark::DoNotOptimize(logSafeDescription(text, u"/home/jo"_s));
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_logSafeDescription)->Arg(1 << 10)->Arg(1 << 16);

// A text made only of URLs with user-info, each of which is removed.
static void BM_removeUserInfo(benchmark::State &state)
{
    QString text;
    const QString url = u"https://o'neil:s3cret@example.invalid/r.git "_s;
    while (text.size() < state.range(0))
        text += url;
    for (auto _ : state)
        benchmark::DoNotOptimize(removeUserInfo(text));
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_removeUserInfo)->Arg(1 << 16)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRun::runSpecified(argc, argv);
}
