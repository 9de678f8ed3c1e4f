/*
 * Paints a number on an accent-coloured shape sized to its digits. A new count updates visibility,
 * size and painting together, while a theme change only repaints.
 */
#include "Views/Workspace/BadgeCount.h"

#include "Models/ColorContrast.h"

#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

#include <cmath>

namespace {

QFont digitFont()
{
    return ThemePainting::designFont(BadgeCount::pointSize, QStringLiteral("bold"));
}

} // namespace

BadgeCount::BadgeCount(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    new ThemeObserver(this, [this] { update(); });
    // A new badge must hide itself: its count is already 0, so setCount(0) would return early
    // without hiding it.
    hide();
}

void BadgeCount::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    setVisible(count > 0);
    // resize() applies the new size where no layout manages the badge; updateGeometry() tells a
    // layout if there is one.
    resize(sizeHint());
    updateGeometry();
    update();
}

QString BadgeCount::text() const
{
    return QString::number(m_count);
}

int BadgeCount::horizontalPadding() const
{
    // 9 gets no padding, while 10 gets 3 on each side. If "10" measures 12, the width becomes
    // max(14, 12 + 6) = 18.
    return m_count > 9 ? widePadding : 0;
}

QColor BadgeCount::digitColor(const ThemeTokens &tokens)
{
    return ColorContrast::labelOn(tokens.accent);
}

QSize BadgeCount::sizeHint() const
{
    const QFontMetrics metrics(digitFont());
    const int width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding();
    return {qMax(minimumSide, width), qMax(minimumSide, metrics.height())};
}

void BadgeCount::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    // A circle for one digit; a longer count stretches it into a capsule, so every digit stays on
    // the accent and readable.
    const QRectF frame = rect();
    const qreal radius = frame.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokens.accent);
    painter.drawRoundedRect(frame, radius, radius);
    painter.setFont(digitFont());
    painter.setPen(digitColor(tokens));
    painter.drawText(frame, Qt::AlignCenter, text());
}
