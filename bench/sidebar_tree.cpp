// The sidebar's outline of a repository with many refs: building the item model from the sidebar
// model, and painting the rows a 600-pixel-high view shows. Runs on the offscreen platform.
#include "BenchMain.h"
#include "Preview/MockGitService.h"
#include "Services/Scheduler.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "Views/Sidebar/SidebarOutlineView.h"
#include "Views/Sidebar/TagDetailSheet.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The double's listings with 10,000 tags on top.
class ManyTagsService final : public MockGitService
{
public:
    QList<TagEntry> tags;
    QFuture<QList<TagEntry>> listTags(const RepoEntry &) override { return QtFuture::makeReadyFuture(tags); }
};

// 10,000 local branches (5,000 under "deps/"), 10,000 tags.
std::shared_ptr<ManyTagsService> service()
{
    auto git = std::make_shared<ManyTagsService>();
    const QString hash = u"0123456789abcdef0123456789abcdef01234567"_s;
    for (int i = 0; i < 5000; ++i) {
        for (const QString &name : {u"deps/bump-%1"_s.arg(i), u"team-%1/feature-%2"_s.arg(i % 200).arg(i)}) {
            BranchEntry entry;
            entry.name = name;
            entry.fullRefName = u"refs/heads/"_s + name;
            entry.hash = hash;
            entry.isCurrent = i == 0 && name.startsWith(u"team"_s);
            git->branchEntries.append(entry);
        }
    }
    for (int i = 0; i < 10000; ++i)
        git->tags.append(TagEntry{u"v%1.%2.%3"_s.arg(i / 100).arg(i / 10 % 10).arg(i % 10), hash, std::nullopt});
    return git;
}

struct Loaded
{
    std::shared_ptr<ManyTagsService> git = service();
    Scheduler scheduler;
    std::unique_ptr<SidebarViewModel> model = std::make_unique<SidebarViewModel>(git, scheduler);

    Loaded()
    {
        RepoEntry repo;
        repo.path = u"/bench"_s;
        model->loadBranches(repo);
        QElapsedTimer guard;
        guard.start();
        while ((model->isLoading() || model->isLoadingDetails()) && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

void BM_BuildSidebarTreeModel(benchmark::State &state)
{
    Loaded loaded;
    for (auto _ : state) {
        SidebarTreeModel tree(*loaded.model);
        benchmark::DoNotOptimize(tree.rowCount());
    }
    state.counters["tags"] = double(loaded.model->localTags().size());
    state.counters["branches"] = double(loaded.model->localBranches().size());
}
BENCHMARK(BM_BuildSidebarTreeModel)->Unit(benchmark::kMillisecond);

void BM_PaintVisibleSidebarRows(benchmark::State &state)
{
    Loaded loaded;
    SidebarOutlineView view(*loaded.model, nullptr);
    view.resize(280, 600);
    view.show();
    view.expandAll();
    QCoreApplication::processEvents();
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        view.viewport()->render(&painter);
    }
}
BENCHMARK(BM_PaintVisibleSidebarRows)->Unit(benchmark::kMillisecond);

// What a user waits for when a tab opens: the outline over the loaded model, laid out and painted
// once (folders open, REMOTE, TAGS and STASHES closed as they start).
void BM_OpenSidebarOutline(benchmark::State &state)
{
    Loaded loaded;
    QImage image(280, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        SidebarOutlineView view(*loaded.model, nullptr);
        view.resize(280, 600);
        QPainter painter(&image);
        view.render(&painter);
    }
}
BENCHMARK(BM_OpenSidebarOutline)->Unit(benchmark::kMillisecond);

// A refresh that brings other refs: LOCAL, REMOTE and TAGS get new rows under an open outline
// with every group open, which lays them out again before the next paint.
void BM_RefreshOpenSidebarOutline(benchmark::State &state)
{
    Loaded loaded;
    SidebarOutlineView view(*loaded.model, nullptr);
    view.resize(280, 600);
    view.expandAll();
    QImage image(280, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Q_EMIT loaded.model->treesChanged();
        Q_EMIT loaded.model->tagsChanged();
        QPainter painter(&image);
        view.render(&painter);
    }
}
BENCHMARK(BM_RefreshOpenSidebarOutline)->Unit(benchmark::kMillisecond);

// A click on a branch under an open outline: the selection mark moves and the rows repaint.
void BM_SelectBranchInOpenOutline(benchmark::State &state)
{
    Loaded loaded;
    SidebarOutlineView view(*loaded.model, nullptr);
    view.resize(280, 600);
    view.expandAll();
    QImage image(280, 600, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        view.render(&painter);
    }
    const QList<BranchEntry> branches = loaded.model->localBranches();
    qsizetype next = 0;
    for (auto _ : state) {
        loaded.model->selectBranch(branches.at(next++ % branches.size()));
        QPainter painter(&image);
        view.render(&painter);
    }
}
BENCHMARK(BM_SelectBranchInOpenOutline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
