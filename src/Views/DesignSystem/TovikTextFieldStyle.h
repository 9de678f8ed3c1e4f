#pragma once

#include "Models/ThemeTokens.h"

#include <QtCore/QMargins>
#include <QtGui/QColor>

// The one text-field look of Tovik: a flat box on the input colour whose hairline border turns into
// an accent focus ring, drawn inside the same bounds, while the field has keyboard focus.
struct TovikTextFieldStyle
{
    struct Border
    {
        QColor color;
        double width = 1;
        friend bool operator==(const Border &, const Border &) = default;
    };

    static Border border(const ThemeTokens &tokens, bool focused);

    static constexpr double fontSize = 13;
    static constexpr double cornerRadius = 3;
    static constexpr QMargins padding{8, 5, 8, 5};
};
