#pragma once

#include <QtGui/QColor>

class QPalette;

// The four strengths of text and symbols on the window: the window's text colour, fainter at
// each level (1.0, 0.6, 0.35, 0.2). They follow the light or dark palette the window has.
enum class ForegroundLevel {
    primary,
    secondary,
    tertiary,
    quaternary,
};

QColor foregroundStyle(const QPalette &palette, ForegroundLevel level);
