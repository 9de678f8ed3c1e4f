#include "Views/Shell/TabBarStyle.h"

#include <QtGui/QPalette>

namespace {

QColor windowText(const QPalette &palette, qreal opacity)
{
    QColor color = palette.color(QPalette::Active, QPalette::WindowText);
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace

namespace TabBarStyle {

QColor windowBackground(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Window);
}

QColor primaryLabel(const QPalette &palette)
{
    return windowText(palette, 1.0);
}

QColor secondaryLabel(const QPalette &palette)
{
    return windowText(palette, 0.55);
}

QColor tertiaryLabel(const QPalette &palette)
{
    return windowText(palette, 0.26);
}

QColor separatorLine(const QPalette &palette)
{
    return windowText(palette, 0.12);
}

QColor tabSeparator(const QPalette &palette)
{
    return windowText(palette, 0.06);
}

bool separatorFollows(const QList<QUuid> &tabs, const QUuid &tab, const std::optional<QUuid> &activeTab)
{
    if (tabs.isEmpty() || tabs.last() == tab)
        return false;
    if (activeTab == tab)
        return false;
    const qsizetype index = tabs.indexOf(tab);
    const bool nextIsActive = index >= 0 && index + 1 < tabs.size() && activeTab && tabs.at(index + 1) == *activeTab;
    return !nextIsActive;
}

} // namespace TabBarStyle
