#pragma once

#include "Views/Common/CodeRowsView.h"
#include "Views/Diff/FileTextModel.h"
#include "Views/Diff/HunkBlockStyle.h"

class FileLineDelegate;

// A whole file's text as numbered, highlighted rows, painted lazily: only rows in view are
// highlighted, and long lines wrap, except in a file of very many lines or of very much text: each
// row is then one line high and a long line is cut at the edge, since measuring every row of
// millions of lines would hold the window for minutes. No row shows more of a line than
// CodeTextLayout::maxLineLength characters.
class FileRowsView : public CodeRowsView
{
    Q_OBJECT

public:
    // Where the number column sits. The column is this wide, or wider when the file's last number
    // needs it, with a few pixels to its left.
    struct Gutter
    {
        int paddingX = 12;
        int numberWidth = 50;
        int numberSpacing = 8;
    };
    static constexpr int numberGap = 4;
    // The rows of a file that is new as a whole: "+ " after the number, on the theme's addition
    // colour.
    static constexpr Gutter addedGutter{4, 40, 8};
    static inline const QString addedMarker = QStringLiteral("+ ");

    // Above this many lines, or this many characters (the default large-file size), lines no
    // longer wrap.
    static constexpr int wrappedLineLimit = 100'000;
    static constexpr qsizetype wrappedTextLimit = 10'000'000;

    explicit FileRowsView(QWidget *parent = nullptr);

    void setLines(FileTextModel::Lines lines, SourceLanguage language);
    FileTextModel *textModel() const { return m_model; }
    const HunkBlockStyle &rowStyle() const { return m_style; }

    // Every row one line high: the file has more than wrappedLineLimit lines or more than
    // wrappedTextLimit characters.
    bool wrapsLines() const { return !uniformItemSizes(); }

    void setShownAsAdded(bool added);
    bool isShownAsAdded() const { return m_shownAsAdded; }
    const Gutter &gutter() const { return m_gutter; }
    // The marker's width, or 0 without one.
    qreal markerWidth() const { return m_markerWidth; }
    // Behind every row while shown as added: the theme's addition colour.
    QColor addedBackground() const;

    // Where a row's code starts and how wide it may be.
    qreal textLeft() const { return m_gutter.paddingX + m_gutter.numberWidth + m_gutter.numberSpacing + m_markerWidth; }
    qreal textWidth(int rowWidth) const { return qMax<qreal>(1, rowWidth - textLeft() - m_gutter.paddingX); }

protected:
    void themeFontsChanged() override;

private:
    void rebuildStyle();
    void updateGutter();

    FileTextModel *m_model;
    FileLineDelegate *m_delegate;
    HunkBlockStyle m_style;
    Gutter m_gutter;
    bool m_shownAsAdded = false;
    qreal m_markerWidth = 0;
};
