/*
 * Measures, shortens and draws a row of ref pills. Each text is laid out once by layout() and
 * cached under its unshortened form; width(), fitted() and paint() all take their sizes from
 * there, so what was measured is what gets drawn. The cache is valid for one font and is emptied
 * when setFont() changes it. All three methods skip pills of zero or lower opacity and step by the
 * same margin, padding and spacing, which have to stay in line with each other.
 */
#include "Views/Graph/RefPillPainter.h"

#include "Models/ColorContrast.h"
#include "Models/ThemeFont.h"
#include "Models/ThemeTokens.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace {

constexpr qreal kLeftMargin = 4;
constexpr qreal kPadding = 6;        // text inset on each side of a pill
// Counted after each pill, the last one included, in measuring as well as in drawing.
constexpr qreal kSpacing = 4;
constexpr qreal kPillHeight = 16;
constexpr qreal kRadius = 3;
// A ref reached from a descendant commit is a ghost of its pill: a dashed outline without fill,
// and its text no stronger than this.
constexpr qreal kInheritedStrength = 0.6;
// Past this many different texts the cache starts over, so a long session cannot grow it freely.
constexpr qsizetype kMaxLayouts = 4096;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

// Mixes channel by channel, alpha included: fraction 0 gives `from`, 1 gives `to`. Both are
// brought to RGB first, as the channels of other colour models could not be mixed this way.
QColor blended(const QColor &from, const QColor &to, qreal fraction)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * fraction),
                            float(a.greenF() + (b.greenF() - a.greenF()) * fraction),
                            float(a.blueF() + (b.blueF() - a.blueF()) * fraction),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * fraction));
}

// Plain text keeps a ref name that looks like markup from being read as rich text. Preparing with
// the font lays the text out now, so paint() must draw with that same font to profit from it.
QStaticText staticText(const QString &text, const QFont &font)
{
    QStaticText result(text);
    result.setTextFormat(Qt::PlainText);
    result.prepare(QTransform(), font);
    return result;
}

} // namespace

RefPillPainter::RefPillPainter(const QFont &font) : m_font(font), m_metrics(font) {}

QFont RefPillPainter::pillFont()
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(fontSizeFromPoints(10));
    font.setWeight(QFont::Medium);
    return font;
}

// An equal font keeps the cache. A new one must replace the metrics and empty the cache together,
// or old widths would be paired with new glyphs.
void RefPillPainter::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    m_metrics = QFontMetricsF(font);
    m_layouts.clear();
}

// Returns a reference into the cache, good until the next call: a later insert may move the
// entries or clear them. Callers therefore read what they need before asking for another text.
const RefPillPainter::Layout &RefPillPainter::layout(const QString &text)
{
    auto found = m_layouts.constFind(text);
    if (found != m_layouts.constEnd())
        return *found;
    if (m_layouts.size() >= kMaxLayouts)
        m_layouts.clear();

    const PillDisplayText display = pillDisplayText(text, maxTextLength);
    const qsizetype dimmed = std::min(display.dimmedLength, display.text.size());
    Layout layout;
    layout.width = m_metrics.horizontalAdvance(display.text);
    layout.hasDimmed = dimmed > 0;
    // For "origin/main" the dimmed part is "origin/" and the rest is "main", drawn from restX, the
    // width of the dimmed part. They are separate static texts because each is drawn in its own
    // pen.
    if (layout.hasDimmed) {
        const QString head = display.text.left(dimmed);
        layout.dimmed = staticText(head, m_font);
        layout.restX = m_metrics.horizontalAdvance(head);
    }
    layout.rest = staticText(display.text.mid(dimmed), m_font);
    return *m_layouts.insert(text, std::move(layout));
}

// Texts 30 and 50 wide give 4 + (30 + 12 + 4) + (50 + 12 + 4) = 116. A list of hidden pills alone
// still counts the left margin.
qreal RefPillPainter::width(const QList<RefPill> &pills)
{
    if (pills.isEmpty())
        return 0;
    qreal total = kLeftMargin;
    for (const RefPill &pill : pills) {
        if (pill.opacity > 0)
            total += layout(pill.text).width + 2 * kPadding + kSpacing;
    }
    return total;
}

// Returns the visible pills unchanged if they fit, and otherwise a run from the front followed by
// "+N". `rest`, if given, receives the full texts of those left out and is empty when nothing is.
// The "+N" pill is returned even where it is itself wider than `available`; paint() clips it.
QList<RefPill> RefPillPainter::fitted(const QList<RefPill> &pills, qreal available, const ThemeTokens &tokens,
                                      QStringList *rest)
{
    if (rest)
        rest->clear();
    QList<RefPill> shown;
    shown.reserve(pills.size());
    for (const RefPill &pill : pills) {
        if (pill.opacity > 0)
            shown.append(pill);
    }
    if (width(shown) <= available)
        return shown;

    auto more = [&tokens](qsizetype count) {
        return RefPill{u'+' + QString::number(count), tokens.fg2, false, 1};
    };
    // The longest run from the front that leaves room for the "+N" pill; at least the "+N" pill.
    qsizetype kept = 0;
    qreal used = kLeftMargin;
    // With 100 available, three texts 30 wide and a "+N" text 12 wide, the first pill ends at 50
    // and needs 78 with "+2", so it stays. The second ends at 96 and would need 124 with "+1", so
    // the loop stops and the result is one pill and "+2". The label is measured anew each time,
    // since its width changes with the count.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const qreal next = used + layout(shown.at(i).text).width + 2 * kPadding + kSpacing;
        const qsizetype left = shown.size() - i - 1;
        const qreal withMore = left > 0 ? next + layout(more(left).text).width + 2 * kPadding + kSpacing : next;
        if (withMore > available)
            break;
        used = next;
        kept = i + 1;
    }
    if (rest) {
        // Collected before the resize below drops these pills from the list.
        for (qsizetype i = kept; i < shown.size(); ++i)
            rest->append(shown.at(i).text);
    }
    const qsizetype leftOut = shown.size() - kept;
    shown.resize(kept);
    shown.append(more(leftOut));
    return shown;
}

// HEAD, being an outline, does not count as inherited whatever its opacity.
bool RefPillPainter::isInherited(const RefPill &pill)
{
    return !pill.isOutline && pill.opacity < 1;
}

// An outline has no fill to stand out from and uses its colour as it is; other pills move 40
// percent of the way towards the foreground colour.
QColor RefPillPainter::textColor(const RefPill &pill, const ThemeTokens &tokens)
{
    return pill.isOutline ? pill.backgroundColor : blended(pill.backgroundColor, tokens.fg, 0.4);
}

// Finds the faintest pen, from `alpha` upwards in steps of 0.01, that reaches the wanted contrast.
// Full strength is tried too before a base colour is given up, and the second base starts again
// from `alpha`. If neither gets there, the label colour is returned at full strength, so the loop
// ends with a usable pen in any case.
QColor RefPillPainter::readableOn(const QColor &text, qreal alpha, const QColor &under, const QColor &selection)
{
    // Read against what is under the glyphs and against the highlight around the pill alike,
    // with a little to spare for the rounding of the drawn pixels.
    const double wanted = ColorContrast::largeText + 0.1;
    // A translucent pen is first laid over its background, because the contrast depends on the
    // colour that is seen and not on the pen's own.
    const auto reads = [&](const QColor &pen) {
        const QColor seen = ColorContrast::over(pen, under);
        return ColorContrast::ratio(seen, under) >= wanted && ColorContrast::ratio(seen, selection) >= wanted;
    };
    // The pill's own hue first; where it cannot stand out from the highlight, the highlight's
    // label colour.
    for (const QColor &base : {text, ColorContrast::labelOn(under)}) {
        QColor pen = base;
        for (qreal a = std::clamp(alpha, 0.0, 1.0);; a = std::min(1.0, a + 0.01)) {
            pen.setAlphaF(float(a));
            if (reads(pen))
                return pen;
            if (a >= 1.0)
                break;
        }
    }
    return ColorContrast::labelOn(under);
}

void RefPillPainter::paint(QPainter &painter, const QRectF &rect, const QList<RefPill> &pills,
                           const ThemeTokens &tokens, qreal offset, const std::optional<QColor> &selection)
{
    if (pills.isEmpty())
        return;
    painter.save();
    // Keeps pills that are scrolled or too wide from running into the neighbouring columns, while
    // respecting a clip that is already set.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_font);

    const qreal middle = rect.top() + rect.height() / 2;
    const qreal textHeight = m_metrics.height();
    const qreal textTop = middle - textHeight / 2;
    qreal x = rect.left() + kLeftMargin - offset;
    for (const RefPill &pill : pills) {
        if (pill.opacity <= 0)
            continue;
        const Layout &text = layout(pill.text);
        const qreal pillWidth = text.width + 2 * kPadding;
        // Pills wholly outside the cell are not drawn, but x still moves past them below, so the
        // ones after them keep their places.
        if (x < rect.right() && x + pillWidth > rect.left()) {
            const QRectF box(x, middle - kPillHeight / 2, pillWidth, kPillHeight);
            const QColor textColor = RefPillPainter::textColor(pill, tokens);
            const bool inherited = isInherited(pill);
            qreal strength = pill.opacity;
            if (pill.isOutline) {
                painter.setPen(QPen(withAlpha(pill.backgroundColor, pill.opacity), 1.5));
                painter.setBrush(Qt::NoBrush);
            } else if (inherited) {
                // Opacity 0.9 is held down to 0.6, while 0.4 stays 0.4.
                strength = std::min(pill.opacity, kInheritedStrength);
                QPen dashed(withAlpha(pill.backgroundColor, strength), 1, Qt::CustomDashLine);
                // Dash lengths count in pen widths; with a pen 1 wide that is 3 drawn and 2 left
                // open.
                dashed.setDashPattern({3, 2});
                painter.setPen(dashed);
                painter.setBrush(Qt::NoBrush);
            } else {
                painter.setPen(QPen(withAlpha(pill.backgroundColor, pill.opacity * 0.5), 1));
                painter.setBrush(withAlpha(pill.backgroundColor, pill.opacity * 0.25));
            }
            painter.drawRoundedRect(box, kRadius, kRadius);

            // On the selection the text is read against the highlight with the pill's fill over
            // it; a faded pill is lifted to where it still reads.
            QColor dimmedPen = withAlpha(textColor, strength * 0.45);
            QColor restPen = withAlpha(textColor, strength);
            if (selection) {
                // Reads back the brush chosen for this pill above: without a fill the text lies
                // directly on the highlight, otherwise on the fill blended over it. This has to
                // come after the branches that set the brush.
                const QColor under = painter.brush().style() == Qt::NoBrush
                                         ? *selection
                                         : ColorContrast::over(painter.brush().color(), *selection);
                dimmedPen = readableOn(textColor, strength * 0.45, under, *selection);
                restPen = readableOn(textColor, strength, under, *selection);
            }
            const qreal textX = x + kPadding;
            if (text.hasDimmed) {
                painter.setPen(dimmedPen);
                painter.drawStaticText(QPointF(textX, textTop), text.dimmed);
            }
            painter.setPen(restPen);
            painter.drawStaticText(QPointF(textX + text.restX, textTop), text.rest);
        }
        // The same step that width() adds per pill, so the last pill comes fully into view at the
        // largest offset.
        x += pillWidth + kSpacing;
    }
    painter.restore();
}
