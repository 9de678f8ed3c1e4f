#include "Models/SearchMatcher.h"
#include "ViewModels/SidebarSearch.h"

#include "BenchRun.h"

#include <benchmark/benchmark.h>

#include <atomic>

using namespace Qt::StringLiterals;

// One filter run of the sidebar search over a repository's refs, as it runs on its worker after
// each keystroke: 60 % local branches, 20 % remote branches, 20 % tags, a few stashes.
namespace {

SidebarSearchResults refs(int total)
{
    SidebarSearchResults lists;
    const int local = total * 6 / 10;
    const int remote = total * 2 / 10;
    const int tags = total - local - remote;
    const auto branch = [](const QString &name, bool isRemote) {
        BranchEntry entry;
        entry.name = name;
        entry.fullRefName = (isRemote ? u"refs/remotes/"_s : u"refs/heads/"_s) + name;
        entry.isRemote = isRemote;
        entry.hash = u"0123456789abcdef0123456789abcdef01234567"_s;
        return entry;
    };
    for (int i = 0; i < local; ++i)
        lists.localBranches.append(branch(i % 10 == 0 ? u"release-%1"_s.arg(i) : u"team-%1/feature-%2"_s.arg(i % 200).arg(i),
                                          false));
    for (int i = 0; i < remote; ++i)
        lists.remoteBranches.append(branch(u"origin/team-%1/feature-%2"_s.arg(i % 200).arg(i), true));
    for (int i = 0; i < tags; ++i)
        lists.tags.append(TagEntry{u"v%1.%2.%3"_s.arg(i / 100).arg(i / 10 % 10).arg(i % 10),
                                   u"89abcdef0123456789abcdef0123456789abcdef"_s, std::nullopt});
    for (int i = 0; i < 20; ++i) {
        StashEntry stash;
        stash.index = i;
        stash.hash = u"fedcba9876543210fedcba9876543210fedcba98"_s;
        stash.message = u"WIP on team-%1/feature-%2: 1a2b3c4 Work in progress"_s.arg(i).arg(i);
        stash.branchName = u"team-%1/feature-%2"_s.arg(i).arg(i);
        lists.stashes.append(stash);
    }
    return lists;
}

void run(benchmark::State &state, const QString &query, bool useRegex, bool wholeWord)
{
    const SidebarSearchResults lists = refs(int(state.range(0)));
    const std::atomic_bool cancelled = false;
    for (auto _ : state) {
        SearchMatcher matcher(query, useRegex, wholeWord);
        bool timedOut = false;
        SidebarSearchResults found = SidebarSearch::filter(lists, matcher, cancelled, &timedOut);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SearchPlain(benchmark::State &state) { run(state, u"feature-12"_s, false, false); }
void BM_SearchWholeWord(benchmark::State &state) { run(state, u"team-12"_s, false, true); }
void BM_SearchRegex(benchmark::State &state) { run(state, u"^release-[0-9]+$"_s, true, false); }

BENCHMARK(BM_SearchPlain)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchWholeWord)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRegex)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchRun::runSpecified(argc, argv);
}
