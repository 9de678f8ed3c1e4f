#include "Views/DesignSystem/ThemePainting.h"

#include "Models/ColorScheme.h"
#include "Models/ThemeFont.h"
#include "Services/ThemeEngine.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/WindowTheme.h"


#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

namespace ThemePainting {

const ThemeTokens &tokensOf(const QWidget *widget)
{
    const ThemeEngine *engine = WindowTheme::engineOf(widget);
    if (!engine)
        return ThemeTokens::defaultTokens();
    return engine->tokens(WindowTheme::schemeOf(widget, engine));
}

ColorScheme schemeOf(const QWidget *widget, const ThemeEngine *engine)
{
    return WindowTheme::schemeOf(widget, engine);
}

void fillBackground(QWidget *widget, QColor ThemeTokens::*surface)
{
    // The fill goes in a role that no child paints with, so the children keep the window's own
    // colours (a label's text, a list's base) while this widget takes the theme's surface.
    const auto apply = [widget, surface] {
        QPalette colours = widget->palette();
        colours.setColor(QPalette::AlternateBase, tokensOf(widget).*surface);
        widget->setPalette(colours);
    };
    widget->setBackgroundRole(QPalette::AlternateBase);
    widget->setAutoFillBackground(true);
    new ThemeObserver(widget, apply);
    apply();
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

QFont themeFont(const QWidget *widget, ThemeFont ThemeFonts::*role, bool monospaced)
{
    return themeFont(WindowTheme::engineOf(widget), role, monospaced);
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
