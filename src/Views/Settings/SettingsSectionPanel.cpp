/*
 * Paints a rounded, outlined background, working out both colours from the current palette at each
 * paint instead of storing them.
 */
#include "Views/Settings/SettingsSectionPanel.h"

#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

constexpr qreal kRadius = 8;

} // namespace

SettingsSectionPanel::SettingsSectionPanel(QWidget *parent) : QWidget(parent) {}

QColor SettingsSectionPanel::fillColor(const QPalette &palette, ColorScheme scheme)
{
    // lighter(125) multiplies the HSV value by 1.25, so 40 becomes 50.
    if (scheme == ColorScheme::dark)
        return palette.color(QPalette::Window).lighter(125);
    return palette.color(QPalette::Base);
}

QColor SettingsSectionPanel::outlineColor(const QPalette &palette)
{
    QColor outline = palette.color(QPalette::WindowText);
    outline.setAlphaF(0.12f);
    return outline;
}

void SettingsSectionPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path: a panel 100 wide is traced from 0.5 to 99.5, and the stroke
    // fills 0 to 100 without being clipped.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(outlineColor(palette()), 1));
    painter.setBrush(fillColor(palette(), ThemePainting::schemeOf(this)));
    painter.drawRoundedRect(bounds, kRadius, kRadius);
}
