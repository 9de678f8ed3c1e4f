#pragma once

struct ThemeColors;
class QWidget;

// The colour groups (file status, ...) of the theme of the widget's window; the compiled-in
// theme's while the window has no engine.
const ThemeColors &windowThemeColors(const QWidget *widget);
