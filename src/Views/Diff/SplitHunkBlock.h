#pragma once

#include "Views/Diff/HunkBlockDelegate.h"
#include "Views/Diff/SplitDiffRow.h"

// Paints a file's hunks side by side: the old side left and the new side right, a changed line's
// old text beside its new text, and each hunk's header above its rows.
class SplitHunkBlock : public HunkBlockDelegate
{
    Q_OBJECT

public:
    explicit SplitHunkBlock(HunkListView *view);

    // The side-by-side rows of a hunk's lines: a context line fills both sides; a run of deleted
    // lines followed directly by a run of added lines is paired line by line, the shorter run
    // padded with empty sides.
    static QList<SplitDiffRow> makeRows(const QList<DiffLine> &lines);

    // The text column of a cell in a row of this width.
    qreal contentWidth(int rowWidth) const;

protected:
    HeaderMetrics headerMetrics() const override;
    void paintLine(QPainter &painter, const QRect &rect, const HunkRowModel::Row &row) const override;
    int lineHeight(const HunkRowModel::Row &row, int width) const override;

private:
    struct LinePosition
    {
        int hunk = 0;
        qint32 position = -1;
    };
    void paintCell(QPainter &painter, const QRect &rect, const QRect &cell, LinePosition line, SplitCellType type,
                   std::optional<qint64> number, const std::optional<QString> &content) const;
    static int leftCellWidth(int rowWidth);
};
