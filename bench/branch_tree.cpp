#include "Models/BranchTreeNode.h"

#include "BenchRun.h"

#include <benchmark/benchmark.h>

#include <QtCore/QLocale>

using namespace Qt::StringLiterals;

// The sidebar rebuilds the local branch tree whole on every branch load. A repository with bot
// branches: 5,000 under one folder "deps/", the other 5,000 spread over 200 folders.
namespace {

QList<BranchEntry> localBranches()
{
    QList<BranchEntry> branches;
    branches.reserve(10000);
    const auto add = [&branches](const QString &name) {
        BranchEntry entry;
        entry.name = name;
        entry.fullRefName = u"refs/heads/"_s + name;
        entry.hash = u"0123456789abcdef0123456789abcdef01234567"_s;
        branches.append(entry);
    };
    // Interleaved, as a name-sorted listing mixes them.
    for (int i = 0; i < 5000; ++i) {
        add(u"deps/bump-package-%1-to-%2"_s.arg(i % 977).arg(i));
        add(u"team-%1/feature-%2"_s.arg(i % 200).arg(i));
    }
    return branches;
}

void BM_BuildLocalTree(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QList<BranchEntry> branches = localBranches();
    for (auto _ : state) {
        QList<BranchTreeNode> tree = BranchTreeNode::buildTree(branches, u"local"_s);
        benchmark::DoNotOptimize(tree);
    }
    state.SetItemsProcessed(state.iterations() * branches.size());
}
BENCHMARK(BM_BuildLocalTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchRun::runSpecified(argc, argv);
}
