#pragma once

class QStyleOptionViewItem;
class ThemeEngine;
struct ThemeTokens;

// The tokens a cell paints with: the engine's set for the scheme of the view's window, read at
// paint time so a theme or appearance change shows on the next repaint. Without an engine,
// the default set.
const ThemeTokens &cellTokens(const ThemeEngine *engine, const QStyleOptionViewItem &option);
