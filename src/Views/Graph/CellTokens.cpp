/*
 * Picks a cell's theme tokens from the engine and the option's widget.
 */
#include "Views/Graph/CellTokens.h"

#include "Models/ThemeTokens.h"
#include "Services/ThemeEngine.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QWidget>

const ThemeTokens &cellTokens(const ThemeEngine *engine, const QStyleOptionViewItem &option)
{
    // With no widget, there is no window to go by.
    if (!option.widget)
        return engine ? engine->tokens() : ThemeTokens::defaultTokens();
    return ThemePainting::tokensFor(engine, option.widget);
}
