/*
 * Draws a label as a key cap, repainting itself on theme changes.
 */
#include "Views/Welcome/WelcomeKeyCap.h"

#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

WelcomeKeyCap::WelcomeKeyCap(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(ThemePainting::designFont(10, {}, u"monospaced"_s));
    setContentsMargins(5, 1, 5, 1);
    setAlignment(Qt::AlignCenter);
    new ThemeObserver(this, [this] { update(); });
}

// Replaces QLabel's painting but keeps its measuring. The panel fills the whole rect while the
// text stays inside contentsRect(), so the margins from the constructor become the space between
// text and border.
void WelcomeKeyCap::paintEvent(QPaintEvent *)
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokens.raised);
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    ThemePainting::strokeInside(painter, QRectF(rect()), 3, tokens.stroke, 1);
    painter.setPen(tokens.fg2);
    painter.setFont(font());
    painter.drawText(contentsRect(), int(alignment()), text());
}
