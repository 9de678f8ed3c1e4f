#pragma once

#include "Views/Common/LineTokenCache.h"
#include "Views/Conflict/MergeLineRow.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

#include <array>
#include <span>

class QPainter;
class QRect;
class QWidget;

// Draws merge line rows. Made afresh for each paint from the theme of the widget's window and the
// widget's palette, so a change of theme, font settings or light and dark shows at the next paint.
class MergeLineRowPainter
{
public:
    MergeLineRowPainter(QFont font, QColor secondary, QColor tertiary, std::array<QColor, 9> syntaxColors);

    // Default fonts and tokens while the widget's window has no theme engine.
    static MergeLineRowPainter forWidget(const QWidget *widget);
    // The monospaced font of the theme of the widget's window (the default one when the theme has
    // none) with the user's size offset and family override.
    static QFont rowFont(const QWidget *widget);

    const QFont &font() const { return m_font; }
    int rowHeight() const;

    // The row in the rectangle; tokens are the syntax spans of its text.
    void paint(QPainter &painter, const QRect &rect, const MergeLineRow &row,
               std::span<const LineTokenCache::Token> tokens) const;

private:
    QFont m_font;
    QColor m_secondary;
    QColor m_tertiary;
    std::array<QColor, 9> m_syntaxColors;
};
