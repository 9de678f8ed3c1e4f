#include "Models/CommitGraphLayout.h"

#include "BenchRun.h"

#include <benchmark/benchmark.h>

#include <QtCore/QList>

#include <sys/resource.h>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

// The graph pane shows the working-changes row and at most 2,000 commits; every rebuild lays out
// all of them again. Three histories of that size, built in memory with a fixed seed.
namespace {

constexpr int windowCommits = 2000;

struct History
{
    std::vector<DAGNode> nodes;
    QHash<QString, CommitInfo> infos;
};

QString randomHash(std::mt19937_64 &random)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    QString hash(40, Qt::Uninitialized);
    for (qsizetype i = 0; i < hash.size(); ++i)
        hash[i] = QChar(digits[random() % 16]);
    return hash;
}

// A commit graph built oldest first: parents are indexes of earlier commits.
struct Dag
{
    std::vector<QString> hashes;
    std::vector<std::vector<int>> parents;

    int add(std::mt19937_64 &random, std::vector<int> ps)
    {
        hashes.push_back(randomHash(random));
        parents.push_back(std::move(ps));
        return int(hashes.size()) - 1;
    }
};

// The working-changes row on top, then the window of the first `windowCommits` commits of
// `order`; parents beyond the window stay in the parent lists, as they come from git.
History window(const Dag &dag, const std::vector<int> &order, int headIndex)
{
    History history;
    history.nodes.reserve(windowCommits + 1);
    history.nodes.push_back(DAGNode{u"wip"_s, {dag.hashes[size_t(headIndex)]}});
    history.infos.insert(u"wip"_s, CommitInfo{u"// WIP"_s, QString(), u"3 unstaged, 1 staged"_s});
    const int count = std::min(windowCommits, int(order.size()));
    for (int i = 0; i < count; ++i) {
        const int commit = order[size_t(i)];
        DAGNode node{dag.hashes[size_t(commit)], {}};
        for (int parent : dag.parents[size_t(commit)])
            node.parents.append(dag.hashes[size_t(parent)]);
        history.infos.insert(node.hash, CommitInfo{u"Fix the thing number %1 in the module it lives in"_s.arg(commit),
                                                   u"Ann Example"_s, u"%1 days ago"_s.arg(commit % 400)});
        history.nodes.push_back(std::move(node));
    }
    return history;
}

// Newest first, no parent before all of its children, and one line of history at a time: the
// ready commits form a stack, so after a merge its second parent's branch comes next. For the
// graphs below this is the order "git log --all --topo-order" prints.
std::vector<int> topoOrder(const Dag &dag, const std::vector<int> &tips)
{
    std::vector<int> children(dag.hashes.size(), 0);
    for (const auto &ps : dag.parents) {
        for (int p : ps)
            ++children[size_t(p)];
    }
    std::vector<int> stack;
    for (auto it = tips.rbegin(); it != tips.rend(); ++it) {
        if (children[size_t(*it)] == 0)
            stack.push_back(*it);
    }
    std::vector<int> order;
    order.reserve(dag.hashes.size());
    while (!stack.empty()) {
        const int commit = stack.back();
        stack.pop_back();
        order.push_back(commit);
        for (int p : dag.parents[size_t(commit)]) {
            if (--children[size_t(p)] == 0)
                stack.push_back(p);
        }
    }
    return order;
}

History linearHistory()
{
    std::mt19937_64 random(1);
    Dag dag;
    int head = dag.add(random, {});
    for (int i = 1; i < windowCommits + 200; ++i)
        head = dag.add(random, {head});
    return window(dag, topoOrder(dag, {head}), head);
}

// 40 branches committed to in turn, each merging another branch every few commits; shown newest
// first, so all 40 lines run through nearly every row.
History parallelBranches()
{
    std::mt19937_64 random(2);
    Dag dag;
    const int root = dag.add(random, {});
    std::vector<int> heads(40, root);
    std::uniform_int_distribution<int> branch(0, 39);
    std::vector<int> creation;
    for (int i = 0; i < windowCommits + 400; ++i) {
        const int b = i % 40;
        std::vector<int> ps{heads[size_t(b)]};
        if (random() % 4 == 0) {
            int other = branch(random);
            if (other != b && heads[size_t(other)] != heads[size_t(b)])
                ps.push_back(heads[size_t(other)]);
        }
        heads[size_t(b)] = dag.add(random, ps);
        creation.push_back(heads[size_t(b)]);
    }
    std::vector<int> order(creation.rbegin(), creation.rend());
    return window(dag, order, heads[0]);
}

// A busy project: a main line fed by up to 12 feature branches at a time, of 1 to 15 commits
// each, that fork from main, sometimes take main in again, and are merged back after a while; a
// tenth of them are left unmerged.
// Two release branches take fixes and are merged into main now and then. Laid out from every
// tip as git lists them with --all --topo-order.
History largeRepositoryWindow()
{
    std::mt19937_64 random(3);
    const auto roll = [&random](int below) { return int(random() % unsigned(below)); };
    Dag dag;
    int main = dag.add(random, {});
    for (int i = 0; i < 20; ++i)
        main = dag.add(random, {main});
    std::vector<int> releases{main, main};

    struct Feature
    {
        int head;
        int left;
    };
    std::vector<Feature> open;
    std::vector<int> abandoned;
    while (dag.hashes.size() < size_t(windowCommits) * 3) {
        const int action = roll(100);
        if (open.empty() || (action < 12 && open.size() < 12)) {
            open.push_back({dag.add(random, {main}), 1 + roll(15)});
        } else if (action < 70) {
            Feature &f = open[size_t(roll(int(open.size())))];
            f.head = roll(12) == 0 ? dag.add(random, {f.head, main}) : dag.add(random, {f.head});
            --f.left;
        } else if (action < 82) {
            main = dag.add(random, {main});
        } else if (action < 90) {
            int &release = releases[size_t(roll(2))];
            release = dag.add(random, {release});
            if (roll(6) == 0)
                main = dag.add(random, {main, release});
        }
        // Finished branches are merged (or, now and then, left open for good).
        for (size_t i = 0; i < open.size();) {
            if (open[i].left > 0) {
                ++i;
                continue;
            }
            if (roll(10) == 0)
                abandoned.push_back(open[i].head);
            else
                main = dag.add(random, {main, open[i].head});
            open.erase(open.begin() + qsizetype(i));
        }
    }
    std::vector<int> tips{main};
    tips.insert(tips.end(), releases.begin(), releases.end());
    for (const Feature &f : open)
        tips.push_back(f.head);
    tips.insert(tips.end(), abandoned.begin(), abandoned.end());
    // Newest tips first, as the log's date order of the starting points gives.
    std::sort(tips.begin(), tips.end(), std::greater<>());
    tips.erase(std::unique(tips.begin(), tips.end()), tips.end());
    return window(dag, topoOrder(dag, tips), main);
}

long minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void layout(benchmark::State &state, const History &history)
{
    qsizetype entries = 0;
    qsizetype widest = 0;
    for (const CommitRow &row : layoutCommitGraph(history.nodes, history.infos)) {
        entries += row.lanes.size();
        widest = std::max(widest, row.lanes.size());
    }
    // As in the graph pane: the table keeps its rows until the new ones replace them, so a
    // rebuild pays for freeing the old rows too.
    QList<CommitRow> shown = layoutCommitGraph(history.nodes, history.infos);
    const long faultsBefore = minorPageFaults();
    for (auto _ : state) {
        shown = layoutCommitGraph(history.nodes, history.infos);
        benchmark::DoNotOptimize(shown.constData());
    }
    // Fresh pages for the rows: how often the allocator had handed memory back between layouts.
    state.counters["pageFaults"] = benchmark::Counter(double(minorPageFaults() - faultsBefore),
                                                      benchmark::Counter::kAvgIterations);
    state.counters["rows"] = double(history.nodes.size());
    state.counters["widestRow"] = double(widest);
    state.counters["laneEntries"] = double(entries);
    // The rows' own records and lane entries, without the shared texts and the list headers.
    state.counters["rowBytes"] = benchmark::Counter(
        double(history.nodes.size() * sizeof(CommitRow) + size_t(entries) * sizeof(GraphLane)),
        benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

const History &linear()
{
    static const History h = linearHistory();
    return h;
}
const History &parallel()
{
    static const History h = parallelBranches();
    return h;
}
const History &large()
{
    static const History h = largeRepositoryWindow();
    return h;
}

void BM_layoutLinear(benchmark::State &state)
{
    layout(state, linear());
}
void BM_layoutFortyBranches(benchmark::State &state)
{
    layout(state, parallel());
}
void BM_layoutLargeRepositoryWindow(benchmark::State &state)
{
    layout(state, large());
}

} // namespace

BENCHMARK(BM_layoutLinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_layoutFortyBranches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_layoutLargeRepositoryWindow)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return BenchRun::runSpecified(argc, argv);
}
