#pragma once

#include "Views/Diff/HunkRowModel.h"

#include <QtWidgets/QAbstractItemDelegate>

class HunkListView;
struct HunkBlockStyle;

// What the unified and the side-by-side rows share: the hunk's header row, the outline of the
// hovered hunk, backgrounds and selection, and heights kept per row and width. Subclasses draw
// and measure the line rows.
class HunkBlockDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit HunkBlockDelegate(HunkListView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Never tokenizes: a row's height needs its text and fonts only.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    struct HeaderMetrics
    {
        int paddingX = 0;
        int paddingY = 0;
        // Room kept at the right end for the buttons, after them.
        int buttonsTrailing = 0;
        bool wraps = false;
    };

    virtual HeaderMetrics headerMetrics() const = 0;
    virtual void paintLine(QPainter &painter, const QRect &rect, const HunkRowModel::Row &row) const = 0;
    virtual int lineHeight(const HunkRowModel::Row &row, int width) const = 0;

    const HunkListView &view() const { return *m_view; }
    const HunkRowModel &model() const;
    const HunkBlockStyle &style() const;

    // A number right-aligned in its column, on the row's first line.
    void paintNumber(QPainter &painter, const QRect &row, qreal right, std::optional<qint64> number) const;
    // The content of a line: highlighted code, wrapped in `width` at `x`, vertically centred when
    // it takes one line. The first line starts `indent` further in.
    void paintCode(QPainter &painter, const QRect &row, qreal x, qreal width, qreal indent, int hunk,
                   int position, const QString &text) const;

private:
    void paintHeader(QPainter &painter, const QRect &rect, int hunk) const;
    int headerHeight(int hunk, int width) const;
    void paintOutline(QPainter &painter, const QRect &rect, int row, const HunkRowModel::Row &r) const;
    // The header text's width beside the buttons.
    int headerTextWidth(int width, bool beside) const;

    HunkListView *m_view;
};
