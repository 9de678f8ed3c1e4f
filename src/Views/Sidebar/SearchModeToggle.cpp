/*
 * A small square checkable button that paints itself: its label is faint when off, and bold in the
 * accent colour on a tinted rounded square when on.
 */
#include "Views/Sidebar/SearchModeToggle.h"

#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>

SearchModeToggle::SearchModeToggle(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::ArrowCursor);
    // A click toggles the button without taking the keyboard focus, so typing continues in
    // whichever widget had it.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side, side);
}

QSize SearchModeToggle::sizeHint() const { return QSize(side, side); }

void SearchModeToggle::paintEvent(QPaintEvent *)
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemePainting::withOpacity(tokens.accent, 0.2));
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
    }
    // An empty weight name is passed for the off state, leaving the weight to designFont.
    QFont font = ThemePainting::designFont(11, on ? QStringLiteral("bold") : QString());
    painter.setFont(font);
    painter.setPen(on ? tokens.accent : ThemePainting::withOpacity(tokens.fg2, 0.4));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
