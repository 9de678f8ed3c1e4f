#pragma once

class QFont;

// The height one line of text in `font` needs so that nothing of it is cut: the font's height,
// or more where a glyph such as "_" reaches below the font's descent.
int inkLineHeight(const QFont &font);
