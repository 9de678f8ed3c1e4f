/*
 * Paints a full-width row button by hand: symbol at the left, hint at the right, and the title in
 * what remains between them. sizeHint() and paintEvent() share the constants at the top and
 * hintFont(), so a change to the spacing or the fonts must keep both in step.
 */
#include "Views/Welcome/WelcomeActionRow.h"

#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPaddingX = 16;
constexpr int kPaddingY = 5;
constexpr int kSpacing = 10;
constexpr int kSymbolFrame = 14;
constexpr int kSymbolSize = 11;

QFont hintFont() { return ThemePainting::designFont(10, {}, u"monospaced"_s); }

} // namespace

WelcomeActionRow::WelcomeActionRow(const QString &symbol, const QString &title, const QString &hint, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_hint(hint)
{
    setText(title);
    setAccessibleName(title);
    // Takes the width it is offered, while the height stays at that of sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    new ThemeObserver(this, [this] { update(); });
}

void WelcomeActionRow::setHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    // The hint's width is part of sizeHint(), so the layout has to ask again before the repaint.
    updateGeometry();
    update();
}

QSize WelcomeActionRow::sizeHint() const
{
    const QFontMetrics title(font());
    int width = kPaddingX * 2 + kSymbolFrame + kSpacing + title.horizontalAdvance(text());
    if (!m_hint.isEmpty())
        width += kSpacing + QFontMetrics(hintFont()).horizontalAdvance(m_hint);
    // The taller of title and symbol frame sets the height: a title 16 high gives 16 + 2 * 5 = 26.
    return {width, std::max(title.height(), kSymbolFrame) + kPaddingY * 2};
}

void WelcomeActionRow::paintEvent(QPaintEvent *)
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemePainting::withOpacity(tokens.fg, 0.08));
        painter.drawRect(rect());
    }
    const QRect content = rect().adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    const QRectF frame(content.left(), content.center().y() - kSymbolFrame / 2.0 + 0.5, kSymbolFrame, kSymbolFrame);
    const QRectF symbol(frame.center().x() - kSymbolSize / 2.0, frame.center().y() - kSymbolSize / 2.0, kSymbolSize,
                        kSymbolSize);
    Symbols::paint(painter, symbol, m_symbol, tokens.fg3);

    // QRect::right() is left + width - 1, hence the + 1 terms below. In a row 200 wide, right is
    // 183; a hint 30 wide starts at 154, right drops to 143, and the title gets 40 to 143, which
    // is 104 wide.
    int right = content.right();
    if (!m_hint.isEmpty()) {
        const QFont font = hintFont();
        const int hintWidth = QFontMetrics(font).horizontalAdvance(m_hint);
        painter.setFont(font);
        painter.setPen(tokens.fg3);
        painter.drawText(QRect(right - hintWidth + 1, content.top(), hintWidth, content.height()),
                         Qt::AlignRight | Qt::AlignVCenter, m_hint);
        right -= hintWidth + kSpacing;
    }
    painter.setFont(font());
    painter.setPen(tokens.fg);
    const int left = content.left() + kSymbolFrame + kSpacing;
    // In a row too narrow for symbol and hint the width stops at zero instead of going negative.
    const QRect titleRect(left, content.top(), std::max(0, right - left + 1), content.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, titleRect.width()));
}
