#include "BenchMain.h"
#include "GitBench.h"

#include "Parsing/CommitParser.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>

#include <malloc.h>

using namespace Qt::StringLiterals;

// What a long history costs in memory: the heap that the parsed records of every commit of the
// large repository hold (100,000 with the default size), per record, and how much of it is
// beyond the text the records carry. The heap is read from glibc's counters before and after the
// parse, with git's output still held, so the figure is the records alone.
namespace {

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Texts that records share are counted once.
QSet<const void *> counted;

qsizetype textBytes(const QString &text)
{
    if (text.isEmpty() || counted.contains(text.constData()))
        return 0;
    counted.insert(text.constData());
    return text.size() * qsizetype(sizeof(QChar));
}

qsizetype textBytes(const QStringList &texts)
{
    qsizetype bytes = 0;
    for (const QString &text : texts)
        bytes += textBytes(text);
    return bytes;
}

qsizetype textBytes(const GraphCommit &commit)
{
    qsizetype bytes = textBytes(commit.hash) + textBytes(commit.abbreviatedHash) + textBytes(commit.parentHashes)
                      + textBytes(commit.subject) + textBytes(commit.body);
    for (const CommitAuthor &author : commit.authors)
        bytes += textBytes(author.name) + textBytes(author.email.value_or(QString()))
                 + textBytes(author.avatar.value_or(QString()));
    for (const GraphRef &ref : commit.refs)
        bytes += textBytes(ref.name);
    return bytes;
}

qsizetype textBytes(const CommitEntry &entry)
{
    return textBytes(entry.hash) + textBytes(entry.abbreviatedHash) + textBytes(entry.authorName)
           + textBytes(entry.authorEmail) + textBytes(entry.subject) + textBytes(entry.body)
           + textBytes(entry.parentHashes) + textBytes(entry.refs);
}

template <class Parse>
void measure(benchmark::State &state, const QStringList &args, Parse parse)
{
    if (!GitBench::needsBigRepo(state))
        return;
    const QByteArray output = GitBench::PlainGit().run(GitBench::bigRepo(), args);
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = heapInUse();
        const auto records = parse(output);
        const size_t after = heapInUse();
        qsizetype texts = 0;
        counted.clear();
        for (const auto &record : records)
            texts += textBytes(record);
        const double count = double(records.size());
        state.counters["records"] = count;
        state.counters["sizeofRecord"] = double(sizeof(records.front()));
        state.counters["heapBytesPerRecord"] = double(after - before) / count;
        state.counters["textBytesPerRecord"] = double(texts) / count;
        state.counters["beyondTextPerRecord"] = (double(after - before) - double(texts)) / count;
    }
}

void graphCommits(benchmark::State &state)
{
    measure(state, {u"log"_s, u"--all"_s, u"--topo-order"_s, GitOutputParser::graphLogFormat},
            [](const QByteArray &output) { return GitOutputParser::parseCommitGraph(QByteArrayView(output), {u"origin"_s}); });
}

void commitEntries(benchmark::State &state)
{
    measure(state, {u"log"_s, u"--all"_s, GitOutputParser::commitLogFormat},
            [](const QByteArray &output) { return GitOutputParser::parseCommitHistory(QByteArrayView(output)); });
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv, [] {
        benchmark::RegisterBenchmark("memory GraphCommit", graphCommits)->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("memory CommitEntry", commitEntries)->Iterations(1)->Unit(benchmark::kMillisecond);
    });
}
