#include "Views/Graph/GraphCellPainter.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kLineWidth = 2;
constexpr qreal kNodeDiameter = 9;
constexpr qreal kMergeNodeDiameter = 8;
// Room around a shape's lane centres: a node's outline reaches 5.5 from its centre.
constexpr qreal kShapeMargin = 6;
// Shapes differ by lane distance, colour and row height, so a session draws few of them; the
// images start over past this size all the same.
constexpr qsizetype kMaxStampBytes = 8 * 1024 * 1024;
// The marker of a node beyond the cell's edge: an arrowhead pointing out, its tip on the edge.
constexpr qreal kMarkerDepth = 6;
constexpr qreal kMarkerHeight = 10;

QPen lanePen(const QColor &color, bool dashed)
{
    QPen pen(color, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Qt measures dashes in pen widths: 4 on and 4 off at width 2.
    if (dashed) {
        pen.setDashPattern({2, 2});
        pen.setDashOffset(0);
    }
    return pen;
}

bool isWhole(qreal value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

} // namespace

void GraphCellPainter::usePalette(const ThemeTokens &tokens)
{
    if (m_ready && tokens == m_tokens)
        return;
    m_tokens = tokens;
    m_ready = true;
    m_stamps.clear();
    m_stampBytes = 0;

    // Themes are meant to carry four lane colours; an empty palette borrows the default one, so no
    // lane is ever left without a colour.
    QList<QColor> colors = tokens.lanes;
    if (colors.isEmpty())
        colors = ThemeTokens::defaultTokens().lanes;
    if (colors.isEmpty())
        colors.append(tokens.fg);

    m_colors = colors;
    m_solid.clear();
    m_dashed.clear();
    m_fill.clear();
    for (const QColor &color : std::as_const(colors)) {
        m_solid.append(lanePen(color, false));
        m_dashed.append(lanePen(color, true));
        m_fill.append(QBrush(color));
    }
    m_mergeRing = QPen(tokens.accentBright, kLineWidth);
    m_mergeFill = QBrush(tokens.panel);
}

qsizetype GraphCellPainter::paletteSlot(int colorIndex) const
{
    const qsizetype size = m_colors.size();
    return ((colorIndex % size) + size) % size;
}

int GraphCellPainter::colorIndexOfLane(const QList<GraphLane> &lanes, int index, int fallback) const
{
    const auto found = std::lower_bound(lanes.cbegin(), lanes.cend(), index,
                                        [](const GraphLane &lane, int wanted) { return lane.index < wanted; });
    return found != lanes.cend() && found->index == index ? found->colorIndex : fallback;
}

void GraphCellPainter::drawShape(QPainter &painter, Shape shape, int laneDelta, qsizetype slot, qreal height) const
{
    const qreal h = height;
    const qreal m = h / 2;
    const qreal dx = laneSpacing * laneDelta;
    switch (shape) {
    case Shape::mergeCurve: {
        // From the bottom of the merged lane up into the node.
        QPainterPath curve(QPointF(dx, h));
        curve.cubicTo(dx, m + 0.6 * (h - m), 0, m + 0.4 * (h - m), 0, m);
        painter.strokePath(curve, m_solid.at(slot));
        return;
    }
    case Shape::branchCurve: {
        // From the node up to the top of the lane that ends in it.
        QPainterPath curve(QPointF(0, m));
        curve.cubicTo(0, 0.6 * m, dx, 0.4 * m, dx, 0);
        painter.strokePath(curve, m_solid.at(slot));
        return;
    }
    case Shape::node:
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill.at(slot));
        painter.drawEllipse(QPointF(0, m), kNodeDiameter / 2, kNodeDiameter / 2);
        return;
    case Shape::mergeNode:
        painter.setPen(m_mergeRing);
        painter.setBrush(m_mergeFill);
        painter.drawEllipse(QPointF(0, m), kMergeNodeDiameter / 2, kMergeNodeDiameter / 2);
        return;
    case Shape::dashedNode:
    case Shape::dashedMergeNode: {
        const qreal d = shape == Shape::dashedNode ? kNodeDiameter : kMergeNodeDiameter;
        painter.setPen(m_dashed.at(slot));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(-d / 2, m - d / 2, d, d));
        return;
    }
    }
}

const GraphCellPainter::Stamp &GraphCellPainter::stamp(const StampKey &key)
{
    auto found = m_stamps.constFind(key);
    if (found != m_stamps.constEnd())
        return *found;

    const qreal dx = laneSpacing * key.laneDelta;
    Stamp stamp;
    stamp.left = std::floor(std::min<qreal>(0, dx) - kShapeMargin);
    const qreal width = std::ceil(std::max<qreal>(0, dx) + kShapeMargin) - stamp.left;
    stamp.image = QImage(int(std::ceil(width * key.scale)), int(std::ceil(key.height * key.scale)),
                         QImage::Format_ARGB32_Premultiplied);
    stamp.image.setDevicePixelRatio(key.scale);
    stamp.image.fill(Qt::transparent);
    {
        QPainter painter(&stamp.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-stamp.left, 0);
        drawShape(painter, key.shape, key.laneDelta, key.slot, key.height);
    }

    if (m_stampBytes + stamp.image.sizeInBytes() > kMaxStampBytes) {
        m_stamps.clear();
        m_stampBytes = 0;
    }
    m_stampBytes += stamp.image.sizeInBytes();
    return *m_stamps.insert(key, std::move(stamp));
}

GraphCellPainter::NodePlacement GraphCellPainter::nodePlacement(const QList<GraphLane> &lanes, qreal width,
                                                                qreal offset)
{
    for (const GraphLane &lane : lanes) {
        if (!lane.hasNode)
            continue;
        const qreal x = laneX(lane.index, offset);
        if (x < 0)
            return NodePlacement::beyondLeft;
        if (x > width)
            return NodePlacement::beyondRight;
        return NodePlacement::inView;
    }
    return NodePlacement::none;
}

void GraphCellPainter::paint(QPainter &painter, const QRectF &rect, const QList<GraphLane> &lanes,
                             int activeLane, bool isWorkingChanges, const ThemeTokens &tokens, qreal offset)
{
    if (lanes.isEmpty())
        return;
    usePalette(tokens);

    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);

    const qreal top = rect.top();
    const qreal h = rect.height();
    const qreal m = h / 2;
    const qreal left = rect.left();
    const auto x = [&](int index) { return left + laneX(index, offset); };
    // Lanes wholly outside the cell are skipped; a curve may still cross the cell from one.
    const qreal visibleFrom = rect.left() - kLineWidth;
    const qreal visibleTo = rect.right() + kLineWidth;

    // Images and unsmoothed fills are used only where logical points fall on whole device pixels.
    const QTransform device = painter.deviceTransform();
    const bool uniform = device.type() <= QTransform::TxScale && device.m11() > 0 && device.m11() == device.m22();
    const qreal scale = uniform ? device.m11() : 1;
    const auto onPixels = [&](qreal px, qreal py) {
        if (!uniform)
            return false;
        const QPointF at = device.map(QPointF(px, py));
        return isWhole(at.x()) && isWhole(at.y());
    };
    bool smooth = true;
    const auto setSmooth = [&](bool on) {
        if (on != smooth) {
            painter.setRenderHint(QPainter::Antialiasing, on);
            smooth = on;
        }
    };
    painter.setRenderHint(QPainter::Antialiasing, true);

    const auto place = [&](Shape shape, qreal nodeX, int laneDelta, qsizetype slot) {
        const StampKey key{shape, laneDelta, slot, h, scale};
        const qreal dx = laneSpacing * laneDelta;
        const qreal stampLeft = std::floor(std::min<qreal>(0, dx) - kShapeMargin);
        if (onPixels(nodeX + stampLeft, top) && onPixels(nodeX + stampLeft + 1, top + 1)) {
            const Stamp &image = stamp(key);
            painter.drawImage(QPointF(nodeX + image.left, top), image.image);
            return;
        }
        setSmooth(true);
        painter.translate(nodeX, top);
        drawShape(painter, shape, laneDelta, slot, h);
        painter.translate(-nodeX, -top);
    };

    for (const GraphLane &lane : lanes) {
        const qreal lx = x(lane.index);
        const qsizetype slot = paletteSlot(lane.colorIndex);
        if (lx >= visibleFrom && lx <= visibleTo && (lane.lineUp || lane.lineDown)) {
            const bool dashed = isWorkingChanges && lane.index == activeLane;
            const QColor &color = m_colors.at(slot);
            // A solid, opaque piece is its 2-wide body: the round cap at the row's edge lies outside
            // the cell, and the one at the middle under the node, when there is one.
            const bool body = !dashed && color.alpha() == 255 && ((lane.lineUp && lane.lineDown) || lane.hasNode);
            if (body) {
                const qreal from = lane.lineUp ? top : top + m;
                const qreal to = lane.lineDown ? top + h : top + m;
                const QRectF piece(lx - kLineWidth / 2, from, kLineWidth, to - from);
                setSmooth(!(onPixels(piece.left(), piece.top()) && onPixels(piece.right(), piece.bottom())));
                painter.fillRect(piece, color);
            } else {
                setSmooth(true);
                painter.setPen(dashed ? m_dashed.at(slot) : m_solid.at(slot));
                if (lane.lineUp)
                    painter.drawLine(QLineF(lx, top, lx, top + m));
                if (lane.lineDown)
                    painter.drawLine(QLineF(lx, top + m, lx, top + h));
            }
        }
        for (int from : lane.mergesFrom)
            place(Shape::mergeCurve, lx, from - lane.index, paletteSlot(colorIndexOfLane(lanes, from, lane.colorIndex)));
        for (int to : lane.branchesTo)
            place(Shape::branchCurve, lx, to - lane.index, paletteSlot(colorIndexOfLane(lanes, to, lane.colorIndex)));
    }

    for (const GraphLane &lane : lanes) {
        if (!lane.hasNode)
            continue;
        const qreal lx = x(lane.index);
        if (lx < rect.left() || lx > rect.right()) {
            // The node is scrolled out of the cell: an arrowhead at that edge says where it went.
            const bool right = lx > rect.right();
            const qreal tip = right ? rect.right() - 0.5 : rect.left() + 0.5;
            const qreal base = right ? tip - kMarkerDepth : tip + kMarkerDepth;
            QPainterPath marker(QPointF(tip, top + m));
            marker.lineTo(base, top + m - kMarkerHeight / 2);
            marker.lineTo(base, top + m + kMarkerHeight / 2);
            marker.closeSubpath();
            setSmooth(true);
            painter.fillPath(marker, m_fill.at(paletteSlot(lane.colorIndex)));
            continue;
        }
        const bool isMerge = lane.index == activeLane && !lane.mergesFrom.isEmpty();
        Shape shape;
        if (isWorkingChanges)
            shape = isMerge ? Shape::dashedMergeNode : Shape::dashedNode;
        else
            shape = isMerge ? Shape::mergeNode : Shape::node;
        // The merge node's colours are the theme's, not the lane's.
        place(shape, lx, 0, shape == Shape::mergeNode ? 0 : paletteSlot(lane.colorIndex));
    }
    painter.restore();
}
