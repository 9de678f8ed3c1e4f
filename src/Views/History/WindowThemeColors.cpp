/*
 * Finds a widget's theme colours by reference: those of its window's engine, or else of a fallback
 * theme built once.
 */
#include "Views/History/WindowThemeColors.h"

#include "Models/Theme.h"
#include "Services/ThemeEngine.h"
#include "Views/DesignSystem/WindowTheme.h"

const ThemeColors &windowThemeColors(const QWidget *widget)
{
    if (const ThemeEngine *engine = WindowTheme::engineOf(widget))
        return engine->currentTheme().colors;
    // Static, because the returned reference has to outlive the call.
    static const Theme fallback = ThemeEngine::fallbackTheme();
    return fallback.colors;
}
