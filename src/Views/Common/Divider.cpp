/*
 * Fixes the widget at one pixel across and lets it expand along the other axis; the background
 * fill itself is the visible line.
 */
#include "Views/Common/Divider.h"

#include "Views/DesignSystem/ThemePainting.h"

Divider::Divider(QWidget *parent, Qt::Orientation orientation) : QWidget(parent)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    ThemePainting::fillBackground(this, &ThemeTokens::stroke);
}
