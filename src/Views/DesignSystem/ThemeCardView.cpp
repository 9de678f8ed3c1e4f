/*
 * Draws a theme as a clickable card and reports clicks through a callback, without changing its
 * own selection. The mode picks the light or dark tokens of the stored palette, and background,
 * text, outline and, unless the card was given its own, swatches all come from those tokens.
 * Hover, selection, mode and keyboard focus are kept as flags that paintEvent reads. The owner is
 * expected to answer a click by calling setSelected.
 */
#include "Views/DesignSystem/ThemeCardView.h"

#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

// What a card knows of a theme outside the catalogue.
TovikTheme namedTheme(const QString &id, const QString &name, const ThemePalette &frame)
{
    TovikTheme theme;
    theme.id = id;
    theme.name = name;
    theme.palette = frame;
    return theme;
}

} // namespace

ThemeCardView::ThemeCardView(const TovikTheme &theme, ColorScheme mode, bool isSelected,
                             std::function<void()> onSelect, QWidget *parent)
    : QAbstractButton(parent), m_theme(theme), m_mode(mode), m_isSelected(isSelected),
      m_onSelect(std::move(onSelect))
{
    setObjectName(u"settings.appearance.theme-card."_s + theme.id);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(theme.name);
    // The callback may be empty, and calling an empty std::function throws, hence the test.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onSelect)
            m_onSelect();
    });
    updateAccessibility();
}

ThemeCardView::ThemeCardView(const QString &id, const QString &name, QList<QColor> swatches, const ThemePalette &frame,
                             ColorScheme mode, bool isSelected, std::function<void()> onSelect, QWidget *parent)
    : ThemeCardView(namedTheme(id, name, frame), mode, isSelected, std::move(onSelect), parent)
{
    // Assigning the list, even an empty one, is what marks the card as having its own swatches;
    // the delegated constructor leaves it unset.
    m_ownSwatches = std::move(swatches);
}

void ThemeCardView::setMode(ColorScheme mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    update();
}

// Both the spoken description and the painted outline and mark depend on this flag, so a real
// change refreshes both.
void ThemeCardView::setSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    updateAccessibility();
    update();
}

void ThemeCardView::updateAccessibility()
{
    setAccessibleDescription(m_isSelected ? localized(u"selected"_s) : localized(u"not selected"_s));
}

// The reference points into the card's own copy of the theme, so it must not outlive the card.
const ThemeTokens &ThemeCardView::tokens() const
{
    return m_mode == ColorScheme::dark ? m_theme.palette.dark : m_theme.palette.light;
}

QList<QColor> ThemeCardView::swatchColors(const ThemeTokens &tokens)
{
    QList<QColor> colors{tokens.accent, tokens.panel, tokens.fg};
    colors.append(tokens.lanes);
    return colors;
}

// Falls back to the token colours only when no list was given: an empty own list is returned as it
// is and draws no stripes.
QList<QColor> ThemeCardView::swatches() const { return m_ownSwatches.value_or(swatchColors(tokens())); }

ThemeCardView::CardColors ThemeCardView::colors() const
{
    const ThemeTokens &t = tokens();
    return {t.panel, t.fg, t.accent, t.stroke};
}

QFont ThemeCardView::nameFont() { return designFont(10); }

// The height is 8 + 32 + 5 + 8 = 53 plus the line height of the name. paintEvent places the strip
// and name with the same constants, so the two must change together.
QSize ThemeCardView::sizeHint() const
{
    const int nameHeight = QFontMetrics(nameFont()).height();
    return {120, padding + stripHeight + stripToName + nameHeight + padding};
}

// Leaves 8 pixels between the paddings for the strip and name, 24 in all, so a card can become
// much narrower than its hint.
QSize ThemeCardView::minimumSizeHint() const { return {2 * padding + 8, sizeHint().height()}; }

void ThemeCardView::enterEvent(QEnterEvent *event)
{
    m_isHovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ThemeCardView::leaveEvent(QEvent *event)
{
    m_isHovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Remembers whether focus came from the keyboard, since only then is the ring drawn. Coming back
// from another window or a popup leaves the flag alone: a card reached with Tab shows its ring
// again, and a clicked one still shows none. Any other reason, such as a mouse click, clears it.
void ThemeCardView::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        m_focusFromKeyboard = true;
    else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        m_focusFromKeyboard = false;
    QAbstractButton::focusInEvent(event);
}

void ThemeCardView::paintEvent(QPaintEvent *)
{
    const CardColors t = colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();

    QPainterPath card;
    card.addRoundedRect(bounds, cardRadius, cardRadius);
    painter.setClipPath(card);
    painter.fillRect(bounds, t.background);
    if (m_isHovered && !m_isSelected)
        painter.fillPath(card, withOpacity(t.accent, 0.06));

    // The strip: equal stripes, rounded as a whole.
    const QRectF strip(padding, padding, bounds.width() - 2 * padding, stripHeight);
    const QList<QColor> swatches = this->swatches();
    {
        painter.save();
        QPainterPath stripShape;
        stripShape.addRoundedRect(strip, stripRadius, stripRadius);
        // Intersecting keeps the card's rounded clip in force under the strip's own. The restore
        // below drops the strip's clip and brings antialiasing back for the name and outlines.
        painter.setClipPath(stripShape, Qt::IntersectClip);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The lower bound of 1 avoids dividing by zero when there are no swatches.
        const qreal stripe = strip.width() / std::max<qsizetype>(swatches.size(), 1);
        for (qsizetype i = 0; i < swatches.size(); ++i) {
            // Whole pixels, so neighbouring stripes neither overlap nor leave a seam.
            const qreal left = std::round(strip.left() + i * stripe);
            // The last stripe ends exactly at the strip's edge instead of at a rounded sum. In a
            // card 120 wide the strip runs from 8 to 112; five swatches are 20.8 each, with edges
            // at 8, 29, 50, 70, 91 and 112.
            const qreal right = i + 1 == swatches.size() ? strip.right() : std::round(strip.left() + (i + 1) * stripe);
            painter.fillRect(QRectF(left, strip.top(), right - left, strip.height()), swatches.at(i));
        }
        painter.restore();
    }

    const QFont font = nameFont();
    const QFontMetrics metrics(font);
    const QRectF nameRect(padding, strip.bottom() + stripToName, strip.width(), metrics.height());
    painter.setFont(font);
    painter.setPen(t.text);
    painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter,
                     metrics.elidedText(m_theme.name, Qt::ElideRight, int(nameRect.width())));

    // strokeInside stays within the bounds by itself, so the outlines need no clip.
    painter.setClipping(false);
    if (m_isSelected)
        strokeInside(painter, bounds, cardRadius, t.accent, 2);
    else
        strokeInside(painter, bounds, cardRadius, t.stroke, 1);
    if (hasFocus() && m_focusFromKeyboard) {
        // On a selected card the ring moves in by the 2 pixels of the outline and its radius drops
        // from 6 to 4, so the two lie side by side instead of covering each other.
        const qreal inset = m_isSelected ? 2 : 0;
        strokeInside(painter, bounds.adjusted(inset, inset, -inset, -inset), cardRadius - inset,
                     withOpacity(t.accent, 0.55), 2);
    }
    // The outline alone is easy to miss in a palette of soft colours: the choice is marked too.
    if (m_isSelected) {
        const QRectF mark(bounds.right() - checkMarkSize - 3, 3, checkMarkSize, checkMarkSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // The white disc, 10 pixels across under a 14-pixel symbol, backs the openings of the
        // symbol so that the swatches do not show through.
        painter.drawEllipse(mark.adjusted(2, 2, -2, -2));
        Symbols::paint(painter, mark, u"checkmark.circle.fill"_s, t.accent);
    }
}
