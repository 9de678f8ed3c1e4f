#include "Services/NativeGitService.h"

#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/TempRepo.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

// The graph's rows against git's own topological order, on histories written with fast-import.
namespace {

// A history in a few lines. Commits: "name seconds parent…" (the seconds are the committer time
// after a fixed start; the message is the name). Refs: "refs/heads/main m" points a ref at a
// commit, "tag v2 c" makes an annotated tag, "HEAD refs/heads/x" or "HEAD c" (detached) sets
// HEAD, and "stash" stashes a change on top of HEAD.
struct HistoryCase
{
    const char *name;
    QStringList commits;
    QStringList refs;

    friend void PrintTo(const HistoryCase &row, std::ostream *os) { *os << row.name; }
};

constexpr qint64 startSeconds = 1'600'000'000;

QStringList fieldsOf(const QString &line)
{
    return line.split(u' ', Qt::SkipEmptyParts);
}

// Writes the commits and refs into the repository; returns each commit's hash by name.
QHash<QString, QString> writeHistory(const TempRepo &repo, const QStringList &commits, const QStringList &refs)
{
    QHash<QString, int> markOf;
    QByteArray stream;
    for (const QString &line : commits) {
        const QStringList fields = fieldsOf(line);
        const int mark = int(markOf.size()) + 1;
        const QByteArray name = fields.at(0).toUtf8();
        const QByteArray stamp = QByteArray::number(startSeconds + fields.at(1).toLongLong()) + " +0000";
        // A root commit needs a branch with no commits yet.
        stream += "reset refs/history-builder\n";
        stream += "commit refs/history-builder\nmark :" + QByteArray::number(mark) + "\nauthor A <a@x> " + stamp
                  + "\ncommitter A <a@x> " + stamp + "\ndata " + QByteArray::number(name.size()) + '\n' + name
                  + '\n';
        for (qsizetype p = 2; p < fields.size(); ++p) {
            if (!markOf.contains(fields.at(p)))
                throw std::runtime_error("unknown parent " + fields.at(p).toStdString());
            stream += (p == 2 ? "from :" : "merge :") + QByteArray::number(markOf.value(fields.at(p))) + '\n';
        }
        // Each commit adds a file of its own, so that no two commits share a tree.
        stream += "M 644 inline " + name + "\ndata 1\n.\n\n";
        markOf.insert(fields.at(0), mark);
    }
    QStringList afterwards;
    for (const QString &line : refs) {
        const QStringList fields = fieldsOf(line);
        if (fields.at(0) == u"tag"_s) {
            stream += "tag " + fields.at(1).toUtf8() + "\nfrom :" + QByteArray::number(markOf.value(fields.at(2)))
                      + "\ntagger A <a@x> " + QByteArray::number(startSeconds) + " +0000\ndata 1\nt\n";
        } else if (fields.at(0).startsWith(u"refs/"_s)) {
            stream += "reset " + fields.at(0).toUtf8() + "\nfrom :" + QByteArray::number(markOf.value(fields.at(1)))
                      + "\n\n";
        } else {
            afterwards.append(line);
        }
    }
    repo.write(u".git/history.stream"_s, stream);
    QProcess fastImport;
    fastImport.setWorkingDirectory(repo.path());
    fastImport.setStandardInputFile(repo.filePath(u".git/history.stream"_s));
    fastImport.start(u"git"_s, {u"fast-import"_s, u"--quiet"_s, u"--export-marks=.git/history.marks"_s});
    if (!fastImport.waitForFinished(-1) || fastImport.exitStatus() != QProcess::NormalExit
        || fastImport.exitCode() != 0)
        throw std::runtime_error("fast-import failed: " + fastImport.readAllStandardError().toStdString());
    repo.git({u"update-ref"_s, u"-d"_s, u"refs/history-builder"_s});

    QHash<QString, QString> hashOf;
    QHash<int, QString> hashOfMark;
    for (const QByteArray &line : repo.read(u".git/history.marks"_s).split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            hashOfMark.insert(parts.at(0).mid(1).toInt(), QString::fromLatin1(parts.at(1)));
    }
    for (auto it = markOf.cbegin(); it != markOf.cend(); ++it)
        hashOf.insert(it.key(), hashOfMark.value(it.value()));

    for (const QString &line : afterwards) {
        const QStringList fields = fieldsOf(line);
        if (fields.at(0) == u"HEAD"_s && fields.at(1).startsWith(u"refs/"_s)) {
            repo.git({u"symbolic-ref"_s, u"HEAD"_s, fields.at(1)});
        } else if (fields.at(0) == u"HEAD"_s) {
            repo.git({u"update-ref"_s, u"--no-deref"_s, u"HEAD"_s, hashOf.value(fields.at(1))});
        } else if (fields.at(0) == u"stash"_s) {
            repo.git({u"reset"_s, u"-q"_s, u"--hard"_s});
            repo.write(u"work-in-progress.txt"_s, "wip\n");
            repo.git({u"add"_s, u"work-in-progress.txt"_s});
            repo.git({u"stash"_s, u"push"_s, u"-q"_s});
        } else {
            throw std::runtime_error("unknown ref line " + line.toStdString());
        }
    }
    return hashOf;
}

// "hash subject" per line, so that a difference names the commits.
QStringList linesOf(const QList<GraphCommit> &commits)
{
    QStringList lines;
    for (const GraphCommit &commit : commits)
        lines.append(commit.hash + u' ' + commit.subject);
    return lines;
}

QStringList gitLines(const TempRepo &repo, QStringList args)
{
    args.prepend(u"log"_s);
    args.append(u"--format=%H %s"_s);
    return repo.git(args).split(u'\n', Qt::SkipEmptyParts);
}

RepoEntry entryOf(const TempRepo &repo)
{
    RepoEntry entry;
    entry.path = repo.path();
    return entry;
}

const QStringList topoOrderOfAll{u"--topo-order"_s, u"--exclude=refs/stash"_s, u"--all"_s};

class GraphOrder : public testing::TestWithParam<HistoryCase>
{
protected:
    TempRepo repo;
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};

    QList<GraphCommit> load(int limit) { return git.commitGraph(entryOf(repo), limit).result(); }
};

} // namespace

TEST_P(GraphOrder, RowsAreGitsTopologicalOrder)
{
    writeHistory(repo, GetParam().commits, GetParam().refs);
    const QStringList expected = gitLines(repo, topoOrderOfAll);
    ASSERT_FALSE(expected.isEmpty());

    EXPECT_EQ(linesOf(load(2000)), expected);

    // git's walk with a commit-graph file arranges the same rows.
    repo.git({u"commit-graph"_s, u"write"_s, u"--reachable"_s});
    EXPECT_EQ(gitLines(repo, topoOrderOfAll), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Histories, GraphOrder,
    testing::Values(
        // Two topics merged into main, their commits dated between main's and each other's.
        HistoryCase{"interleavedTopics",
                    {u"r 0"_s, u"m1 10 r"_s, u"t1 11 r"_s, u"u1 12 r"_s, u"m2 13 m1"_s, u"t2 14 t1"_s,
                     u"u2 15 u1"_s, u"t3 16 t2"_s, u"M1 20 m2 t3"_s, u"m3 21 M1"_s, u"u3 22 u2"_s,
                     u"M2 30 m3 u3"_s, u"m4 31 M2"_s},
                    {u"refs/heads/main m4"_s, u"refs/heads/topic t3"_s, u"HEAD refs/heads/main"_s}},
        // Topics merged into a "next" line, which main then merges, while next goes on.
        HistoryCase{"mergeOfAMerge",
                    {u"r 0"_s, u"a1 10 r"_s, u"t1 11 r"_s, u"n1 12 r"_s, u"t2 13 t1"_s, u"s1 14 a1"_s,
                     u"N1 15 n1 t2"_s, u"a2 16 a1"_s, u"s2 17 s1"_s, u"N2 18 N1 s2"_s, u"M 19 a2 N2"_s,
                     u"n2 20 N2"_s, u"a3 21 M"_s},
                    {u"refs/heads/main a3"_s, u"refs/heads/next n2"_s, u"HEAD refs/heads/next"_s}},
        HistoryCase{"octopus",
                    {u"r 0"_s, u"a1 10 r"_s, u"b1 11 r"_s, u"c1 12 r"_s, u"a2 13 a1"_s, u"b2 14 b1"_s,
                     u"m1 15 r"_s, u"c2 16 c1"_s, u"O 20 m1 a2 b2 c2"_s, u"m2 21 O"_s},
                    {u"refs/heads/main m2"_s, u"refs/heads/b b2"_s}},
        // Branches, a remote branch, tags of both kinds, and HEAD on a commit only it reaches.
        HistoryCase{"branchesTagsAndDetachedHead",
                    {u"r 0"_s, u"a1 5 r"_s, u"x1 6 r"_s, u"a2 7 a1"_s, u"y1 8 a1"_s, u"x2 9 x1"_s,
                     u"o1 10 a2"_s, u"y2 11 y1"_s, u"d1 12 x1"_s, u"a3 13 a2 y2"_s, u"g1 14 d1"_s},
                    {u"refs/heads/main a3"_s, u"refs/heads/x x2"_s, u"refs/heads/y y2"_s,
                     u"refs/remotes/origin/main o1"_s, u"refs/tags/light d1"_s, u"tag v1 a1"_s,
                     u"tag v2 x2"_s, u"HEAD g1"_s}},
        // One second for everything: ties fall back on ref order.
        HistoryCase{"equalDates",
                    {u"r 0"_s, u"a1 0 r"_s, u"b1 0 r"_s, u"c1 0 r"_s, u"a2 0 a1"_s, u"b2 0 b1"_s, u"m 0 a2 b2"_s,
                     u"c2 0 c1"_s, u"z1 0 r"_s},
                    {u"refs/heads/zeta z1"_s, u"refs/heads/main m"_s, u"refs/heads/c c2"_s,
                     u"refs/heads/alpha b2"_s}},
        // Children dated before their parents, a merge among them.
        HistoryCase{"clockSkew",
                    {u"r 100"_s, u"a1 200 r"_s, u"s1 50 a1"_s, u"s2 60 s1"_s, u"a2 300 a1"_s, u"b1 250 r"_s,
                     u"m 90 a2 b1"_s, u"a3 400 m"_s, u"k 40 s2"_s},
                    {u"refs/heads/main a3"_s, u"refs/heads/skewed k"_s}},
        // A stash on a topic: its commits are left out and move nothing.
        HistoryCase{"stashPresent",
                    {u"r 0"_s, u"a1 10 r"_s, u"t1 11 r"_s, u"a2 12 a1"_s, u"t2 13 t1"_s, u"a3 14 a2"_s},
                    {u"refs/heads/main a3"_s, u"refs/heads/topic t2"_s, u"HEAD refs/heads/topic"_s,
                     u"stash"_s}},
        // A branch with a root of its own, dated between main's commits, and a merge of both roots.
        HistoryCase{"unrelatedRoots",
                    {u"r 0"_s, u"p1 5"_s, u"a1 10 r"_s, u"p2 15 p1"_s, u"a2 20 a1"_s, u"p3 25 p2"_s,
                     u"J 30 a2 p3"_s, u"q1 35"_s, u"a3 40 J"_s, u"q2 45 q1"_s},
                    {u"refs/heads/main a3"_s, u"refs/heads/pages q2"_s}}),
    [](const testing::TestParamInfo<HistoryCase> &info) { return std::string(info.param.name); });

// More commits than the limit, and a newer branch with a root and a long history of its own: the
// newest commits by date are kept, so main's line stays in view, and those are arranged as git
// arranges them.
TEST(GraphOrderOverTheLimit, KeepsTheNewestAndArrangesThem)
{
    TempRepo repo;
    QStringList commits{u"r 0"_s, u"p0 1"_s};
    QString main = u"r"_s;
    QString pages = u"p0"_s;
    for (int i = 1; i <= 20; ++i) {
        const int t = i * 10;
        // A topic of two commits, with one on main and one on pages between them, then its merge.
        commits << u"t%1a %2 %3"_s.arg(i).arg(t + 1).arg(main) << u"m%1 %2 %3"_s.arg(i).arg(t + 2).arg(main)
                << u"p%1 %2 %3"_s.arg(i).arg(t + 3).arg(pages) << u"t%1b %2 t%1a"_s.arg(i).arg(t + 4)
                << u"M%1 %2 m%1 t%1b"_s.arg(i).arg(t + 5);
        main = u"M%1"_s.arg(i);
        pages = u"p%1"_s.arg(i);
    }
    commits << u"pz 500 %1"_s.arg(pages);
    writeHistory(repo, commits, {u"refs/heads/main "_s + main, u"refs/heads/pages pz"_s});
    constexpr int limit = 40;
    const QStringList dateOrder = gitLines(repo, {u"--exclude=refs/stash"_s, u"--all"_s});
    ASSERT_GT(dateOrder.size(), limit);

    NativeGitService git(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    const QStringList rows = linesOf(git.commitGraph(entryOf(repo), limit).result());

    // The rows hold the newest commits by date.
    QStringList newest = dateOrder.mid(0, limit);
    QStringList kept = rows;
    newest.sort();
    kept.sort();
    EXPECT_EQ(kept, newest);
    // git arranges the same commits in this order when the older ones are left out.
    QStringList leftOut{u"--not"_s};
    for (const QString &line : dateOrder.mid(limit))
        leftOut.append(line.left(line.indexOf(u' ')));
    EXPECT_EQ(rows, gitLines(repo, topoOrderOfAll + leftOut));
    EXPECT_TRUE(rows.contains(gitLines(repo, {u"-n"_s, u"1"_s, u"main"_s}).value(0)));
}
