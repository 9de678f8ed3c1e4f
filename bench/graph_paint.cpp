/*
 * Times the commit table's two item delegates painting into an off-screen image, with no view or
 * window involved. Rows are generated from their index alone, so each run paints the same content;
 * a model serves them by role, and a screen object gives each delegate a cell rectangle and a
 * model index. Three benchmarks share one loop and differ only in which columns they paint, so the
 * cost of a full pass can be split between the two.
 */
#include "BenchMain.h"
#include "Models/CommitRow.h"
#include "Models/GraphCommit.h"
#include "ViewModels/GraphRowRole.h"
#include "Views/Graph/GraphCellDelegate.h"
#include "Views/Graph/RefPillDelegate.h"

#include <benchmark/benchmark.h>

#include <QtCore/QAbstractTableModel>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionViewItem>

using namespace Qt::StringLiterals;

// One screenful of the commit table: 33 rows of 24, each with 20 lanes, a merge and a branch
// curve at its node, and four ref pills; the graph column 400 wide, the refs column 300. Every
// pass paints all of it, as a repaint of the table does while scrolling.
namespace {

constexpr int rowCount = 33;
constexpr int rowHeight = 24;
constexpr int laneCount = 20;
constexpr int graphWidth = 400;
constexpr int refsWidth = 300;

struct Row
{
    CommitRow commit;
    QList<GraphRef> refs;
    bool isHead = false;
    QHash<QString, double> opacities;
};

// What the table's model gives the painted columns: a lookup, no work.
class RowsModel final : public QAbstractTableModel
{
public:
    explicit RowsModel(QList<Row> rows) : m_rows(std::move(rows)) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The column is ignored: both columns read the same record and differ only in the roles
        // asked for. The index must be valid, as at() does not accept a row outside the list.
        const Row &row = m_rows.at(index.row());
        switch (role) {
        case GraphRowRole::Hash:
            return row.commit.hash;
        case GraphRowRole::Lanes:
            return QVariant::fromValue(row.commit.lanes);
        case GraphRowRole::ActiveLane:
            return row.commit.activeLane;
        case GraphRowRole::Refs:
            return QVariant::fromValue(row.refs);
        case GraphRowRole::IsHead:
            return row.isHead;
        case GraphRowRole::RefOpacities:
            return QVariant::fromValue(row.opacities);
        default:
            return {};
        }
    }

private:
    QList<Row> m_rows;
};

QList<Row> screenful()
{
    QList<Row> rows;
    for (int r = 0; r < rowCount; ++r) {
        Row row;
        row.commit.hash = u"%1"_s.arg(r, 40, 16, QLatin1Char('0'));
        // Steps the node by 7 lanes a row, so it visits all 20 lanes before repeating: row 2 has
        // it in lane 14, row 3 in lane 1 (21 % 20).
        const int node = (r * 7) % laneCount;
        row.commit.activeLane = node;
        for (int lane = 0; lane < laneCount; ++lane) {
            GraphLane entry{lane, (lane + r) % 8, lane == node, true, true, {}, {}};
            if (lane == node) {
                // Both targets wrap round the lane count and never equal the node's own lane: node
                // 14 gives 17 and 5 (25 % 20).
                entry.mergesFrom = {(node + 3) % laneCount};
                entry.branchesTo = {(node + 11) % laneCount};
            }
            row.commit.lanes.append(entry);
        }
        row.refs = {GraphRef{u"feature/topic-%1-rework"_s.arg(r), GraphRefType::localBranch, false},
                    GraphRef{u"origin/release/%1.0"_s.arg(r), GraphRefType::remoteBranch, false},
                    GraphRef{u"v%1.2.0"_s.arg(r), GraphRefType::tag, false},
                    GraphRef{r % 2 ? u"main"_s : u"develop"_s, GraphRefType::localBranch, r == 0}};
        row.isHead = r == 0;
        // The key is the tag's name behind "tag:", so in row 3 it is "tag:v3.2.0"; the row's other
        // three refs get no entry.
        row.opacities.insert(u"tag:v%1.2.0"_s.arg(r), 0.5);
        rows.append(std::move(row));
    }
    return rows;
}

struct Screen
{
    RowsModel model{screenful()};
    GraphCellDelegate graph;
    RefPillDelegate refs;
    QImage image{graphWidth + refsWidth, rowCount * rowHeight, QImage::Format_ARGB32_Premultiplied};
    QStyleOptionViewItem option;

    Screen()
    {
        // Filled once, not per pass, so later passes paint over the pixels of the earlier ones.
        image.fill(Qt::black);
        option.palette = QApplication::palette();
        option.state = QStyle::State_Enabled;
    }

    // One option object serves all cells; only its rectangle changes, with row 2 starting at y =
    // 48.
    void paint(QPainter &painter, bool graphColumn, bool refsColumn)
    {
        for (int r = 0; r < rowCount; ++r) {
            if (graphColumn) {
                option.rect = QRect(0, r * rowHeight, graphWidth, rowHeight);
                graph.paint(&painter, option, model.index(r, 0));
            }
            if (refsColumn) {
                option.rect = QRect(graphWidth, r * rowHeight, refsWidth, rowHeight);
                refs.paint(&painter, option, model.index(r, 1));
            }
        }
    }
};

void run(benchmark::State &state, bool graphColumn, bool refsColumn)
{
    // Built before the loop, which keeps making the rows and the image out of the measured time.
    Screen screen;
    for (auto _ : state) {
        QPainter painter(&screen.image);
        screen.paint(painter, graphColumn, refsColumn);
        // Painting must be finished before the image's pixels are read.
        painter.end();
        benchmark::DoNotOptimize(screen.image.constBits());
    }
    // A rate of rows, not passes: 1,000 passes in 2 seconds give 16,500 rows a second.
    state.counters["rows"] = benchmark::Counter(double(rowCount) * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_paintScreenful(benchmark::State &state)
{
    run(state, true, true);
}
void BM_paintGraphColumn(benchmark::State &state)
{
    run(state, true, false);
}
void BM_paintRefsColumn(benchmark::State &state)
{
    run(state, false, true);
}

} // namespace

BENCHMARK(BM_paintScreenful)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_paintGraphColumn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_paintRefsColumn)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Palettes and widget styles need a QApplication; a QCoreApplication would not do here.
    return runBenchmarks<QApplication>(argc, argv);
}
