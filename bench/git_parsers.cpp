#include "BenchMain.h"
#include "GitBench.h"

#include "Parsing/BlameParser.h"
#include "Parsing/CommitParser.h"
#include "Parsing/DiffParser.h"
#include "Parsing/RefListParser.h"
#include "Parsing/SingleHunkPatch.h"
#include "Parsing/StatusParser.h"
#include "Models/TopologicalOrder.h"
#include "Services/NativeGitService.h"

#include <QtCore/QCoreApplication>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

// The parsers of git's outputs, on outputs of realistic size. "/tovik" is what Tovik adds to a
// run: decoding git's bytes and parsing them, and for the graph arranging its rows. Where the
// output comes from the large repository, "/git" is git producing it, so the ratio says how much
// of a pane's wait is Tovik's.
// Synthetic outputs (status of 25,000 entries, a diff of 200,000 lines, blame of 50,000 lines,
// stash lists) are built in memory and give throughput only.
namespace {

QString hashOf(int n, int salt = 0)
{
    return u"%1%2"_s.arg(uint(n * 2654435761u + salt), 8, 16, QLatin1Char('0')).arg(uint(n), 32, 16, QLatin1Char('0'));
}

QByteArray syntheticStatus(int entries)
{
    QByteArray out = "# branch.oid " + hashOf(1).toLatin1() + '\0' + "# branch.head main" + '\0'
                     + "# branch.upstream origin/main" + '\0' + "# branch.ab +3 -1" + '\0' + "# stash 4" + '\0';
    for (int i = 0; i < entries; ++i) {
        const QByteArray path = "src/module" + QByteArray::number(i % 97) + "/part " + QByteArray::number(i % 13)
                                + "/file" + QByteArray::number(i) + ".cpp";
        const QByteArray h1 = hashOf(i).toLatin1();
        const QByteArray h2 = hashOf(i, 7).toLatin1();
        switch (i % 10) {
        case 0:
            out += "2 R. N... 100644 100644 100644 " + h1 + ' ' + h2 + " R100 " + path + '\0' + path + ".old" + '\0';
            break;
        case 1:
            out += "u UU N... 100644 100644 100644 100644 " + h1 + ' ' + h2 + ' ' + h1 + ' ' + path + '\0';
            break;
        case 2:
        case 3:
            out += "? " + path + '\0';
            break;
        case 4:
            out += "1 M. N... 100644 100644 100644 " + h1 + ' ' + h2 + ' ' + path + '\0';
            break;
        default:
            out += "1 .M N... 100644 100644 100644 " + h1 + ' ' + h1 + ' ' + path + '\0';
        }
    }
    return out;
}

QByteArray syntheticDiff(int lines)
{
    QByteArray out;
    int written = 0;
    for (int file = 0; written < lines; ++file) {
        const QByteArray path = "src/area" + QByteArray::number(file % 31) + "/unit" + QByteArray::number(file) + ".cpp";
        out += "diff --git a/" + path + " b/" + path + "\nindex 1234567..89abcde 100644\n--- a/" + path
               + "\n+++ b/" + path + "\n";
        written += 4;
        for (int hunk = 0; hunk < 4; ++hunk) {
            const QByteArray start = QByteArray::number(1 + hunk * 40);
            out += "@@ -" + start + ",20 +" + start + ",22 @@ void function" + QByteArray::number(hunk) + "()\n";
            for (int line = 0; line < 22; ++line) {
                const char kind = line % 11 == 3 ? '-' : line % 7 == 2 ? '+' : ' ';
                out += kind + QByteArray("    value = compute(value, ") + QByteArray::number(line) + "); // step\n";
            }
            out += "+    // added\n+    // added again\n";
            written += 25;
        }
    }
    return out;
}

// One file's diff of many hunks, as staging a hunk of a much-edited file reads it.
QByteArray syntheticFileDiff(int hunks)
{
    QByteArray out = "diff --git a/src/busy.cpp b/src/busy.cpp\nindex 1234567..89abcde 100644\n"
                     "--- a/src/busy.cpp\n+++ b/src/busy.cpp\n";
    for (int hunk = 0; hunk < hunks; ++hunk) {
        const QByteArray start = QByteArray::number(1 + hunk * 40);
        out += "@@ -" + start + ",7 +" + start + ",7 @@ void function" + QByteArray::number(hunk) + "()\n";
        for (int line = 0; line < 6; ++line)
            out += "     value = compute(value, " + QByteArray::number(line) + "); // step\n";
        out += "-    return value;\n+    return value + 1;\n";
    }
    return out;
}

// The hunk as the pane shows it: its numbers and its lines.
DiffHunk hunkOfSyntheticFileDiff(int hunks, int hunk)
{
    return GitOutputParser::parseDiff(QString::fromUtf8(syntheticFileDiff(hunks))).files.value(0).hunks.value(hunk);
}

QByteArray syntheticBlame(int lines)
{
    QByteArray out;
    QSet<int> seen;
    for (int line = 1; line <= lines; ++line) {
        const int commit = (line / 5) % 400;
        const QByteArray hash = hashOf(commit).toLatin1();
        out += hash + ' ' + QByteArray::number(line) + ' ' + QByteArray::number(line);
        if (line % 5 == 0 || line == 1)
            out += " 5";
        out += '\n';
        if (!seen.contains(commit)) {
            seen.insert(commit);
            out += "author Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m\nauthor-mail <zoe@example.org>\nauthor-time "
                   + QByteArray::number(1400000000 + commit) + "\nauthor-tz +0100\ncommitter Sam Taylor\n"
                   "committer-mail <sam@example.com>\ncommitter-time "
                   + QByteArray::number(1400000000 + commit) + "\ncommitter-tz +0000\nsummary Change number "
                   + QByteArray::number(commit) + "\nprevious " + hashOf(commit, 3).toLatin1()
                   + " src/blamed.cpp\n";
        }
        out += "filename src/blamed.cpp\n\t    value = compute(value, " + QByteArray::number(line) + ");\n";
    }
    return out;
}

QByteArray syntheticStashList(int entries)
{
    QByteArray out;
    for (int i = 0; i < entries; ++i) {
        out += "stash@{" + QByteArray::number(i) + "}" + '\0' + hashOf(i).toLatin1() + '\0' + hashOf(i, 1).toLatin1()
               + ' ' + hashOf(i, 2).toLatin1() + '\0' + "WIP on main: 1a2b3c4 Work in progress " + QByteArray::number(i)
               + '\0' + "2024-05-0" + QByteArray::number(1 + i % 9) + "T10:00:00+02:00\n";
    }
    return out;
}

using Parse = std::function<qsizetype(const QByteArray &)>;

// What Tovik does with one output after git has ended: the log parsers read git's bytes, the
// others decode them first, as the executor's text form does. The parse returns its record count.
void parseBenchmark(benchmark::State &state, const QByteArray &output, const Parse &parse)
{
    qsizetype records = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(records = parse(output));
    state.SetBytesProcessed(state.iterations() * output.size());
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["records"] = double(records);
    state.counters["MB"] = double(output.size()) / 1e6;
}

struct RepoOutput
{
    const char *name;
    QStringList args;
    Parse parse;
};

void registerRepoOutput(const RepoOutput &scenario)
{
    // The output is read once, the first time either benchmark of the pair runs.
    auto output = std::make_shared<QByteArray>();
    const auto load = [output, args = scenario.args](benchmark::State &state) {
        if (!GitBench::needsBigRepo(state))
            return false;
        if (output->isEmpty())
            *output = GitBench::PlainGit().run(GitBench::bigRepo(), args);
        return true;
    };
    benchmark::RegisterBenchmark((std::string(scenario.name) + "/tovik").c_str(),
                                 [output, load, parse = scenario.parse](benchmark::State &state) {
                                     if (!load(state))
                                         return;
                                     parseBenchmark(state, *output, parse);
                                 })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(scenario.name) + "/git").c_str(),
                                 [load, args = scenario.args](benchmark::State &state) {
                                     if (!load(state))
                                         return;
                                     GitBench::PlainGit git;
                                     qsizetype bytes = 0;
                                     for (auto _ : state)
                                         bytes = git.run(GitBench::bigRepo(), args).size();
                                     state.SetBytesProcessed(state.iterations() * bytes);
                                 })
        ->Unit(benchmark::kMillisecond);
}

// The arrangement alone, on the parsed commits of the graph's query. It arranges the same list on
// every iteration: an arranged list costs it as much work as git's date order does.
void registerGraphOrder(const char *name, const QStringList &args, const QSet<QString> &remotes)
{
    benchmark::RegisterBenchmark(name, [args, remotes](benchmark::State &state) {
        if (!GitBench::needsBigRepo(state))
            return;
        const QByteArray output = GitBench::PlainGit().run(GitBench::bigRepo(), args);
        QList<GraphCommit> commits = GitOutputParser::parseCommitGraph(QByteArrayView(output), remotes);
        for (auto _ : state) {
            orderTopologically(commits);
            benchmark::DoNotOptimize(commits.data());
        }
        state.SetItemsProcessed(state.iterations() * commits.size());
        state.counters["records"] = double(commits.size());
    })->Unit(benchmark::kMillisecond);
}

void registerSynthetic(const char *name, QByteArray output, Parse parse)
{
    benchmark::RegisterBenchmark(name, [output = std::move(output), parse](benchmark::State &state) {
        parseBenchmark(state, output, parse);
    })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv, [] {
        const QSet<QString> remotes{u"origin"_s};
        using namespace GitOutputParser;

        // The same formats over 2,000, 10,000 and all commits: the cost per commit must not grow.
        for (const auto &[label, count] : {std::pair{"2000 commits", 2000}, std::pair{"10000 commits", 10000},
                                           std::pair{"all commits", 0}}) {
            // The graph's own query; "all commits" is a limit no repository reaches.
            const QStringList graphArgs =
                NativeGitService::commitGraphArguments(count > 0 ? count : std::numeric_limits<int>::max());
            QStringList historyArgs{u"log"_s, u"--all"_s};
            if (count > 0)
                historyArgs << u"-n"_s << QString::number(count);
            historyArgs << commitLogFormat;
            // The graph's rows as the service returns them: parsed, then arranged in topological order.
            registerRepoOutput({(std::string("graphLog ") + label).c_str(), graphArgs, [remotes](const QByteArray &bytes) {
                                    QList<GraphCommit> commits = parseCommitGraph(QByteArrayView(bytes), remotes);
                                    orderTopologically(commits);
                                    return commits.size();
                                }});
            registerGraphOrder((std::string("graphOrder ") + label).c_str(), graphArgs, remotes);
            registerRepoOutput({(std::string("commitLog ") + label).c_str(), historyArgs,
                                [](const QByteArray &bytes) { return parseCommitHistory(QByteArrayView(bytes)).size(); }});
        }
        registerRepoOutput({"status work tree", NativeGitService::statusArguments(),
                            [](const QByteArray &bytes) { return parseStatusResult(QString::fromUtf8(bytes)).files.size(); }});
        registerRepoOutput({"branches",
                            {u"branch"_s, u"-a"_s, u"--format"_s, branchListFormat},
                            [](const QByteArray &bytes) { return parseBranches(QString::fromUtf8(bytes)).size(); }});
        registerRepoOutput({"tags",
                            {u"tag"_s, u"-l"_s, u"--format"_s, tagListFormat},
                            [](const QByteArray &bytes) { return parseTags(QString::fromUtf8(bytes)).size(); }});

        registerSynthetic("status 25000 entries (memory)", syntheticStatus(25000),
                          [](const QByteArray &bytes) { return parseStatusResult(QString::fromUtf8(bytes)).files.size(); });
        registerSynthetic("diff 200000 lines (memory)", syntheticDiff(200000),
                          [](const QByteArray &bytes) { return parseDiff(QString::fromUtf8(bytes)).files.size(); });
        registerSynthetic("blame 50000 lines (memory)", syntheticBlame(50000),
                          [](const QByteArray &bytes) { return parseBlame(QString::fromUtf8(bytes)).size(); });
        // The patch of one hunk (the last, so the whole diff is read) out of a file's diff.
        registerSynthetic("single-hunk patch of 5000 (memory)", syntheticFileDiff(5000),
                          [target = hunkOfSyntheticFileDiff(5000, 4999)](const QByteArray &bytes) {
                              return singleHunkPatch(bytes, target).isEmpty() ? 0 : 1;
                          });
        registerSynthetic("stash list 200 entries (memory)", syntheticStashList(200),
                          [](const QByteArray &bytes) { return parseStashList(QString::fromUtf8(bytes)).size(); });
    });
}
