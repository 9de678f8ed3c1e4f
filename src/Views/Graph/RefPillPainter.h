#pragma once

#include "Views/Graph/RefPill.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QStaticText>

#include <optional>

class QPainter;
class QRectF;
struct ThemeTokens;

// Measures and draws a row of ref pills. The shortened texts, their widths and their laid-out
// glyphs are kept per pill text, so scrolling repaints draw without measuring again.
class RefPillPainter
{
public:
    // Pill texts are shortened to this many user-perceived characters.
    static constexpr int maxTextLength = 10;

    explicit RefPillPainter(const QFont &font = pillFont());

    // The application font at 10 points, medium weight.
    static QFont pillFont();

    const QFont &font() const { return m_font; }
    // Starts over with another font; nothing is done when it is the current one.
    void setFont(const QFont &font);

    // The room the pills need: 0 without pills; 4 on the left, then each shown pill's text width
    // plus 12 of padding and 4 of spacing (the last spacing being the right margin).
    qreal width(const QList<RefPill> &pills);

    // The pills as they fit in `available` width: all of them when they fit, else as many as fit
    // followed by a "+N" pill standing for the N shown pills left out, whose texts go to `rest`.
    // Hidden pills are dropped.
    QList<RefPill> fitted(const QList<RefPill> &pills, qreal available, const ThemeTokens &tokens,
                          QStringList *rest = nullptr);

    // Draws the pills on the middle line of `rect`, the first one 4 from its left edge, moved
    // left by `offset`. Inherited pills are drawn as ghosts (`isInherited`). Clips to `rect`. On a selected row `selection` is the highlight under the
    // pills: their texts, however faded, stay readable on it.
    void paint(QPainter &painter, const QRectF &rect, const QList<RefPill> &pills,
               const ThemeTokens &tokens, qreal offset, const std::optional<QColor> &selection = std::nullopt);

    // A filled pill below full strength stands for a ref of a descendant commit, not of the
    // row's own: it is drawn as a dashed outline without fill, its text faint.
    static bool isInherited(const RefPill &pill);

    // A pill's own text colour: an outline pill's colour, else its colour moved towards fg.
    static QColor textColor(const RefPill &pill, const ThemeTokens &tokens);

    // The pen of a pill text drawn at `alpha` over `under` (the selection, or the pill's own fill
    // over it), raised where needed to 3:1 against both `under` and `selection`.
    static QColor readableOn(const QColor &text, qreal alpha, const QColor &under, const QColor &selection);

private:
    struct Layout
    {
        qreal width = 0;
        qreal restX = 0;          // where the undimmed part begins, from the text's left edge
        QStaticText dimmed;       // the leading part drawn dimmed, may be empty
        QStaticText rest;
        bool hasDimmed = false;
    };

    const Layout &layout(const QString &text);

    QFont m_font;
    QFontMetricsF m_metrics;
    QHash<QString, Layout> m_layouts;
};
