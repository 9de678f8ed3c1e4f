#include "Views/Graph/CellTokens.h"

#include "Models/ColorScheme.h"
#include "Models/ThemeTokens.h"
#include "Services/ThemeEngine.h"

#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QWidget>

const ThemeTokens &cellTokens(const ThemeEngine *engine, const QStyleOptionViewItem &option)
{
    if (!engine)
        return ThemeTokens::defaultTokens();
    const QPalette &palette = option.widget ? option.widget->palette() : option.palette;
    return engine->tokens(colorSchemeOf(palette));
}
