#pragma once

#include "Models/ThemeTokens.h"
#include "Services/SyntaxHighlighter.h"

#include <QtGui/QFont>
#include <QtWidgets/QListView>

#include <array>

// A list of code rows, painted lazily by its delegate: only rows in view are painted (and only
// they are highlighted), every row has its own measured height, rows wrap long lines instead of
// scrolling sideways, and rows are measured without highlighting, so a long file's first screen
// shows at once. Rows are selected whole; Ctrl+C and "Copy" put their texts on the clipboard.
//
// Models give a row's clipboard text for CopyTextRole (nothing for a row that is not text of the
// file). The delegate measures rows at rowWidth().
class CodeRowsView : public QListView
{
    Q_OBJECT

public:
    enum Role { CopyTextRole = Qt::UserRole + 64 };

    // Paints with the theme of its window: the default tokens and fonts until the window has one.
    explicit CodeRowsView(QWidget *parent = nullptr);

    // Colours with the theme of the view's window.
    SyntaxHighlighter highlighter() const;
    // The tokens of the active palette in the view's light or dark scheme.
    const ThemeTokens &themeTokens() const;
    // The theme's monospaced and caption fonts, as the rows are measured with them now.
    const QFont &monospacedFont() const { return m_monospacedFont; }
    const QFont &captionFont() const { return m_captionFont; }

    // The theme's syntax colours, indexed by SyntaxTokenType, kept readable on the view's window:
    // a theme has one set, and the pale colours of a set made for dark surfaces are darkened on a
    // light one (plain text then takes the primary text colour).
    std::array<QColor, 9> syntaxColors() const;
    // The same rule for any set of colours and tokens.
    static std::array<QColor, 9> readableSyntaxColors(std::array<QColor, 9> colors, const ThemeTokens &tokens);

    // The width every row is laid out at.
    int rowWidth() const;

    // The selected rows' texts in row order, one per line.
    QString selectedText() const;
    void copySelection() const;

protected:
    // The theme's fonts or the size offset changed: rows are measured again.
    virtual void themeFontsChanged();

    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Takes the window's theme: repaints, and measures the rows again when its fonts changed.
    void applyTheme();
    // Reads the theme's fonts; true when one of them changed.
    bool readFonts();

    QFont m_monospacedFont;
    QFont m_captionFont;
    int m_laidOutWidth = -1;
};
