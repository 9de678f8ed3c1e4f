#include "Views/DesignSystem/ThemePainting.h"

#include "Models/ColorScheme.h"
#include "Models/ThemeFont.h"
#include "Services/ThemeEngine.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

namespace ThemePainting {

const ThemeTokens &tokensFor(const ThemeEngine *engine, const QWidget *widget)
{
    if (!engine)
        return ThemeTokens::defaultTokens();
    return engine->tokens(colorSchemeOf(widget->palette()));
}

QFont designFont(double size, const QString &weight, const QString &design)
{
    return ThemeFont{size, weight, design, std::nullopt}.font();
}

QFont themeFont(const ThemeEngine *engine, ThemeFont ThemeFonts::*role, bool monospaced)
{
    const ThemeFonts &fonts = engine && engine->currentTheme().fonts ? *engine->currentTheme().fonts
                                                                     : ThemeFonts::defaults();
    const ThemeFont &font = fonts.*role;
    return (engine ? engine->resolvedFont(font, monospaced) : font).font();
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width)
{
    if (color.alpha() == 0 || width <= 0)
        return;
    const qreal half = width / 2;
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(half, half, -half, -half), qMax<qreal>(0, radius - half),
                        qMax<qreal>(0, radius - half));
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    painter.drawPath(path);
    painter.restore();
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, color);
    // A label on a button or in a list draws in the text role of that background (ButtonText,
    // Text), not in WindowText.
    colours.setColor(widget->foregroundRole(), color);
    widget->setPalette(colours);
}

} // namespace ThemePainting
