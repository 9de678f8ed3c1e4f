#pragma once

#include "Models/CommitRow.h"
#include "Models/ThemeTokens.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtGui/QBrush>
#include <QtGui/QImage>
#include <QtGui/QPen>

#include <algorithm>

class QPainter;
class QRectF;

// Draws one row of the commit graph: the lanes' vertical pieces, the curves of merges and of
// lanes ending in the commit, and the commit's node.
//
// A screenful holds hundreds of line pieces and dozens of curves and nodes, and the table repaints
// it on every scroll step. So the pens of a palette are made once; a solid piece is filled as its
// 2-wide body; and each curve and node shape is drawn once, antialiased, into a small image that
// is then only copied to its place. Where the painter's device does not line up with whole pixels
// (a fractional scale or offset), everything is drawn as paths instead; both give the same picture.
class GraphCellPainter
{
public:
    // The graph is at least this wide, wider where its lanes need it; the column shows a window
    // of it.
    static constexpr qreal graphWidth = 2000;
    static constexpr qreal laneSpacing = 20;
    static constexpr qreal firstLaneX = 14;

    // The centre of a lane, from the left edge of the graph scrolled by `offset`.
    static constexpr qreal laneX(int index, qreal offset)
    {
        return laneSpacing * index + firstLaneX - offset;
    }

    // The room the lanes up to `widestLane` take: the last one has as much room on its right as
    // the first has on its left.
    static constexpr qreal contentWidth(int widestLane)
    {
        return laneX(std::max(widestLane, 0), 0) + firstLaneX;
    }

    // Where a row's node lies in a cell `width` wide showing the graph scrolled by `offset`: in
    // view, or beyond one of its edges, where the cell shows a marker in the lane's colour instead.
    enum class NodePlacement : quint8 { none, inView, beyondLeft, beyondRight };
    static NodePlacement nodePlacement(const QList<GraphLane> &lanes, qreal width, qreal offset);

    // Draws `lanes` (sorted by index) into `rect`, clipped to it. The working-changes row draws
    // its node's lane and node dashed. A node outside the cell is marked at the edge it lies
    // beyond.
    void paint(QPainter &painter, const QRectF &rect, const QList<GraphLane> &lanes, int activeLane,
               bool isWorkingChanges, const ThemeTokens &tokens, qreal offset);

private:
    enum class Shape : quint8 { mergeCurve, branchCurve, node, mergeNode, dashedNode, dashedMergeNode };

    struct StampKey
    {
        Shape shape;
        int laneDelta;
        qsizetype slot;
        qreal height;
        qreal scale;
        friend bool operator==(const StampKey &, const StampKey &) = default;
        friend size_t qHash(const StampKey &key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, int(key.shape), key.laneDelta, key.slot, key.height, key.scale);
        }
    };

    struct Stamp
    {
        QImage image;
        // The image's left edge from the node's centre.
        qreal left = 0;
    };

    void usePalette(const ThemeTokens &tokens);
    qsizetype paletteSlot(int colorIndex) const;
    int colorIndexOfLane(const QList<GraphLane> &lanes, int index, int fallback) const;
    // Draws a shape with the node's centre at x = 0 and the row's top at y = 0.
    void drawShape(QPainter &painter, Shape shape, int laneDelta, qsizetype slot, qreal height) const;
    const Stamp &stamp(const StampKey &key);

    bool m_ready = false;
    ThemeTokens m_tokens;
    QList<QColor> m_colors;
    QList<QPen> m_solid;
    QList<QPen> m_dashed;
    QList<QBrush> m_fill;
    QPen m_mergeRing;
    QBrush m_mergeFill;
    QHash<StampKey, Stamp> m_stamps;
    qsizetype m_stampBytes = 0;
};
