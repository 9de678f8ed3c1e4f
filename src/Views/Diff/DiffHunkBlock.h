#pragma once

#include "Views/Diff/HunkBlockDelegate.h"

// Paints a file's hunks in the unified layout: each hunk's header, then one row per diff line
// with the old and new numbers, the line's marker and its highlighted text on a background that
// tells an added line from a deleted one.
class DiffHunkBlock : public HunkBlockDelegate
{
    Q_OBJECT

public:
    explicit DiffHunkBlock(HunkListView *view);

    // The column the text starts in and its width, for a row of this width.
    qreal textLeft() const;
    qreal textWidth(int rowWidth) const;

protected:
    HeaderMetrics headerMetrics() const override;
    void paintLine(QPainter &painter, const QRect &rect, const HunkRowModel::Row &row) const override;
    int lineHeight(const HunkRowModel::Row &row, int width) const override;

private:
    // The no-newline line keeps its backslash in its content; the marker draws it once.
    static QString shownText(const DiffLine &line);
};
