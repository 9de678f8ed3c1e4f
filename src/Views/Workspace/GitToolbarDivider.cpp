/*
 * Draws the one-pixel line in the theme's stroke colour.
 */
#include "Views/Workspace/GitToolbarDivider.h"

#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>

GitToolbarDivider::GitToolbarDivider(QWidget *parent) : QWidget(parent)
{
    setFixedSize(9, lineHeight);
    new ThemeObserver(this, [this] { update(); });
}

void GitToolbarDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The widget is 9 wide and 9 / 2 gives 4, leaving four empty pixels on each side.
    painter.fillRect(QRect(width() / 2, 0, 1, height()), ThemePainting::tokensOf(this).stroke);
}
