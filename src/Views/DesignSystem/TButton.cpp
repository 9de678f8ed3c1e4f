/*
 * Draws a push button from its style value and the current theme tokens, leaving click and
 * keyboard behaviour to QPushButton. The style setters all end in setButtonStyle(), which
 * compares, stores, and then refreshes the font, spinner, colours and, where needed, the layout.
 * Sizes come from labelRowSize(), which serves both the size hint and paintEvent(), so measuring
 * and drawing have to agree. The focus and mouse handlers only record whether focus came from the
 * keyboard, and paintEvent() turns that into the ring.
 */
#include "Views/DesignSystem/TButton.h"

#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QStyle>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

QFont chipFont() { return designFont(TButtonStyle::chipFontSize, {}, u"monospaced"_s); }

} // namespace

TButton::TButton(const QString &text, TButtonKind kind, QWidget *parent)
    : QPushButton(text, parent), m_spinner(new TSpinner(this))
{
    m_style.kind = kind;
    // An explicit hide is needed because a child widget otherwise appears together with its
    // parent. setButtonStyle() shows the spinner when loading starts.
    m_spinner->hide();
    setFont(labelFont());
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
}

void TButton::setButtonStyle(const TButtonStyle &style)
{
    if (m_style == style)
        return;
    // A new kind counts because it can change the label's weight, and a new hint because it adds,
    // removes or resizes the chip. isLoading is left out since the row keeps its room while
    // hidden.
    const bool metricsChange = style.size != m_style.size || style.kind != m_style.kind
                               || style.kbdHint != m_style.kbdHint;
    m_style = style;
    setFont(labelFont());
    m_spinner->setVisible(m_style.isLoading);
    applyTheme();
    if (metricsChange)
        updateGeometry();
}

// Like the other one-property setters, this edits a copy and passes it on. Writing to m_style
// directly would make the comparison in setButtonStyle() see no change and skip the refresh.
void TButton::setKind(TButtonKind kind)
{
    TButtonStyle style = m_style;
    style.kind = kind;
    setButtonStyle(style);
}

void TButton::setButtonSize(TButtonSize size)
{
    TButtonStyle style = m_style;
    style.size = size;
    setButtonStyle(style);
}

void TButton::setKbdHint(const std::optional<QString> &hint)
{
    TButtonStyle style = m_style;
    style.kbdHint = hint;
    setButtonStyle(style);
}

void TButton::setLoading(bool loading)
{
    TButtonStyle style = m_style;
    style.isLoading = loading;
    setButtonStyle(style);
}

// The symbol is not part of TButtonStyle, so this setter asks for a new layout and a repaint
// itself. Adding one to a regular button widens the row by 12 + 5 = 17.
void TButton::setSymbol(const QString &name)
{
    if (name == m_symbol)
        return;
    m_symbol = name;
    updateGeometry();
    update();
}

// The number of the label's point size is used as a side in logical pixels, so the symbol is 12 on
// a regular button and 11 on a small one.
int TButton::symbolSize() const { return qRound(m_style.labelFontSize()); }

QFont TButton::labelFont() const { return designFont(m_style.labelFontSize(), m_style.labelFontWeight()); }

// With no hint the text counts as empty and the padding alone remains, so callers ask showsChip()
// before using the result.
QSize TButton::chipSize() const
{
    const QFontMetrics metrics(chipFont());
    const QMargins pad = TButtonStyle::chipPadding;
    return {metrics.horizontalAdvance(m_style.kbdHint.value_or(QString())) + pad.left() + pad.right(),
            metrics.height() + pad.top() + pad.bottom()};
}

// Adds up the widths of symbol, label and chip with their gaps; the height is the larger of label
// and chip. paintEvent() steps through the same parts in the same order, so a changed gap or width
// must be changed there as well.
QSize TButton::labelRowSize() const
{
    const QFontMetrics metrics(labelFont());
    // TextShowMnemonic leaves the marker out of the measurement, so "&Save" is as wide as "Save".
    QSize row(metrics.size(Qt::TextShowMnemonic, text()).width(), metrics.height());
    if (!m_symbol.isEmpty())
        row.rwidth() += symbolSize() + symbolSpacing;
    if (m_style.showsChip()) {
        const QSize chip = chipSize();
        row.rwidth() += TButtonStyle::chipSpacing + chip.width();
        row.setHeight(qMax(row.height(), chip.height()));
    }
    return row;
}

QSize TButton::sizeHint() const
{
    // Loading hides the row but keeps its room, so the size never depends on isLoading.
    const QMargins pad = m_style.padding();
    const QSize row = labelRowSize();
    return {row.width() + pad.left() + pad.right(), row.height() + pad.top() + pad.bottom()};
}

QSize TButton::minimumSizeHint() const { return sizeHint(); }

// The spinner keeps its own colour and has to be given a new one. The button's other colours are
// read from the tokens while painting, so a repaint is enough for them.
void TButton::applyTheme()
{
    m_spinner->setColor(m_style.spinnerColor(tokensOf(this)));
    update();
}

void TButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // No layout manages the spinner, so it is centred by hand whenever the button's size changes.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

// The reason for the focus is known only during this event, so it is reduced to a flag that
// paintEvent() can read later.
void TButton::focusInEvent(QFocusEvent *event)
{
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        m_focusFromKeyboard = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // Focus comes back to where it was; so does its ring.
        break;
    default:
        m_focusFromKeyboard = false;
        break;
    }
    QPushButton::focusInEvent(event);
}

// Pressing a button that already has focus sends no focusInEvent, so the flag has to be cleared
// here as well.
void TButton::mousePressEvent(QMouseEvent *event)
{
    // Working with the mouse hides the ring until Tab brings focus back.
    m_focusFromKeyboard = false;
    QPushButton::mousePressEvent(event);
}

void TButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TButton::paintEvent(QPaintEvent *)
{
    const ThemeTokens &tokens = tokensOf(this);
    const bool pressed = isDown();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled() && !m_style.isLoading)
        painter.setOpacity(TButtonStyle::disabledOpacity);
    const QRectF bounds = rect();
    if (pressed && !m_style.isLoading) {
        const QPointF centre = bounds.center();
        // Moving the centre to the origin and back makes the button shrink evenly around its
        // middle: at 0.99 a width of 100 becomes 99, half a unit in from each side.
        painter.translate(centre);
        painter.scale(TButtonStyle::pressedScale, TButtonStyle::pressedScale);
        painter.translate(-centre);
    }

    QPainterPath shape;
    shape.addRoundedRect(bounds, TButtonStyle::cornerRadius, TButtonStyle::cornerRadius);
    painter.fillPath(shape, m_style.fillColor(tokens, pressed));

    if (!m_style.isLoading) {
        const QSize row = labelRowSize();
        const QFontMetrics labelMetrics(labelFont());
        const int labelWidth = labelMetrics.size(Qt::TextShowMnemonic, text()).width();
        // x is the left edge of the next part to draw. In a regular button 100 wide with a row of
        // 60, the symbol starts at 20 and the label at 20 + 12 + 5 = 37.
        qreal x = bounds.center().x() - row.width() / 2.0;
        const qreal top = bounds.center().y() - row.height() / 2.0;
        // The widget style decides whether the shortcut letter is underlined. Both flags drop the
        // ampersand, so the measured label width fits either way.
        const int mnemonic = style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this)
                                 ? Qt::TextShowMnemonic
                                 : Qt::TextHideMnemonic;
        if (!m_symbol.isEmpty()) {
            const int side = symbolSize();
            Symbols::paint(painter, QRectF(x, bounds.center().y() - side / 2.0, side, side), m_symbol,
                           m_style.labelColor(tokens, pressed));
            x += side + symbolSpacing;
        }
        painter.setFont(labelFont());
        painter.setPen(m_style.labelColor(tokens, pressed));
        painter.drawText(QRectF(x, top, labelWidth, row.height()), Qt::AlignCenter | mnemonic, text());
        if (m_style.showsChip()) {
            x += labelWidth + TButtonStyle::chipSpacing;
            const QSize chip = chipSize();
            const QRectF chipRect(x, bounds.center().y() - chip.height() / 2.0, chip.width(), chip.height());
            painter.setFont(chipFont());
            painter.setPen(m_style.chipTextColor(tokens, pressed));
            painter.drawText(chipRect.marginsRemoved(TButtonStyle::chipPadding.toMarginsF()), Qt::AlignCenter,
                             *m_style.kbdHint);
            strokeInside(painter, chipRect, TButtonStyle::cornerRadius, tokens.stroke, 1);
        }
    }

    strokeInside(painter, bounds, TButtonStyle::cornerRadius, m_style.borderColor(tokens),
                 TButtonStyle::borderWidth);
    // Drawn after the border so that the ring lies on top of it. It stands outside the loading
    // check, so a focused button keeps its ring while the spinner runs.
    if (hasFocus() && m_focusFromKeyboard)
        strokeInside(painter, bounds, TButtonStyle::cornerRadius, withOpacity(tokens.accent, 0.55), 2);
}
