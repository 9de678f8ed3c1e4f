#include "Models/BranchTreeNode.h"

#include "BenchRun.h"

#include <benchmark/benchmark.h>

#include <QtCore/QLocale>

using namespace Qt::StringLiterals;

// The sidebar groups the remote-tracking branches by remote, then builds one tree per remote from
// the names without the remote's prefix. 10,000 remote branches over three remotes.
namespace {

QList<BranchEntry> remoteBranches()
{
    static const QStringList remotes{u"origin"_s, u"upstream"_s, u"fork"_s};
    QList<BranchEntry> branches;
    branches.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        BranchEntry entry;
        const QString &remote = remotes[i % 3];
        entry.name = i % 2 ? u"%1/deps/bump-%2"_s.arg(remote).arg(i)
                           : u"%1/area-%2/topic-%3"_s.arg(remote).arg(i % 150).arg(i);
        entry.fullRefName = u"refs/remotes/"_s + entry.name;
        entry.isRemote = true;
        branches.append(entry);
    }
    return branches;
}

void BM_GroupAndBuildRemoteTrees(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QList<BranchEntry> branches = remoteBranches();
    for (auto _ : state) {
        QList<QList<BranchTreeNode>> trees;
        for (RemoteBranchGroup &group : BranchTreeNode::groupByRemote(branches)) {
            const QString prefix = group.remote + u'/';
            for (BranchEntry &branch : group.branches)
                if (branch.name.startsWith(prefix))
                    branch.name.remove(0, prefix.size());
            trees.append(BranchTreeNode::buildTree(group.branches, group.remote));
        }
        benchmark::DoNotOptimize(trees);
    }
    state.SetItemsProcessed(state.iterations() * branches.size());
}
BENCHMARK(BM_GroupAndBuildRemoteTrees)->Unit(benchmark::kMillisecond);

void BM_GroupByRemote(benchmark::State &state)
{
    const QList<BranchEntry> branches = remoteBranches();
    for (auto _ : state) {
        QList<RemoteBranchGroup> groups = BranchTreeNode::groupByRemote(branches);
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_GroupByRemote)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchRun::runSpecified(argc, argv);
}
