#include "Views/Common/CodeRowsView.h"

#include "Models/ThemeFonts.h"
#include "Views/Common/RowCopy.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace {

// Relative luminance and contrast ratio as in WCAG 2.
qreal luminance(const QColor &color)
{
    auto linear = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Large enough for code to be read at a glance without the colours losing their hue.
constexpr qreal minimumContrast = 3.0;

} // namespace

CodeRowsView::CodeRowsView(QWidget *parent) : QListView(parent)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Fixed);
    setUniformItemSizes(false);
    // One pass: a batched list paints no row until its last batch is placed, which holds the
    // first screen back longer than measuring every row at once (heights are cached, and most
    // lines are measured without a text layout).
    setLayoutMode(QListView::SinglePass);
    setSpacing(0);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);

    readFonts();
    new ThemeObserver(this, [this] { applyTheme(); });
}

SyntaxHighlighter CodeRowsView::highlighter() const { return SyntaxHighlighter(WindowTheme::engineOf(this)); }

const ThemeTokens &CodeRowsView::themeTokens() const { return ThemePainting::tokensOf(this); }

std::array<QColor, 9> CodeRowsView::syntaxColors() const
{
    return readableSyntaxColors(highlighter().palette(), themeTokens());
}

std::array<QColor, 9> CodeRowsView::readableSyntaxColors(std::array<QColor, 9> colors, const ThemeTokens &tokens)
{
    const QColor &window = tokens.window;
    const bool darkWindow = luminance(window) < 0.18;
    QColor &plain = colors[std::size_t(SyntaxTokenType::plain)];
    if (contrast(plain, window) < minimumContrast)
        plain = tokens.fg;
    for (QColor &color : colors) {
        for (int step = 0; step < 8 && contrast(color, window) < minimumContrast; ++step)
            color = darkWindow ? color.lighter(125) : color.darker(125);
    }
    return colors;
}

int CodeRowsView::rowWidth() const { return qMax(1, viewport()->width()); }

QString CodeRowsView::selectedText() const { return RowCopy::selectedText(*this, CopyTextRole); }

void CodeRowsView::copySelection() const { RowCopy::copy(*this, CopyTextRole); }

bool CodeRowsView::readFonts()
{
    const QFont monospaced = ThemePainting::themeFont(this, &ThemeFonts::monospaced, true);
    const QFont caption = ThemePainting::themeFont(this, &ThemeFonts::caption, false);
    if (monospaced == m_monospacedFont && caption == m_captionFont)
        return false;
    m_monospacedFont = monospaced;
    m_captionFont = caption;
    return true;
}

void CodeRowsView::applyTheme()
{
    // A change of colours alone keeps the measured heights: a long file is not measured again.
    if (readFonts())
        themeFontsChanged();
    viewport()->update();
}

void CodeRowsView::themeFontsChanged()
{
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void CodeRowsView::keyPressEvent(QKeyEvent *event)
{
    if (!RowCopy::copyOnShortcut(*this, event, CopyTextRole))
        QListView::keyPressEvent(event);
}

void CodeRowsView::contextMenuEvent(QContextMenuEvent *event) { RowCopy::openMenu(*this, event, CopyTextRole); }

void CodeRowsView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), themeTokens().window);
    }
    QListView::paintEvent(event);
}

void CodeRowsView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Rows wrap at the width: a new width means new heights.
    if (viewport()->width() != m_laidOutWidth) {
        m_laidOutWidth = viewport()->width();
        scheduleDelayedItemsLayout();
    }
}
