#pragma once

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtWidgets/QLayout>

#include <optional>

// Row breaking of a flow of items, the way words wrap: a new row begins when an item would end
// past the width (strictly) and the current row already holds something, so an item wider than the
// width stands alone. No width puts everything in one row. The result holds item indices and is
// never empty (no items give one empty row).
QList<QList<qsizetype>> flowRows(std::optional<int> maxWidth, const QList<QSize> &itemSizes, int spacing);

// The size a flow takes: the given width as it is (0 without one) and the rows' heights, each the
// tallest of its items, with the spacing between rows.
QSize flowSize(std::optional<int> maxWidth, const QList<QSize> &itemSizes, int spacing);

// Lays its items out in wrapping rows, each item at its own size hint, top-aligned in its row and
// from the leading edge; the spacing is both the gap in a row and the gap between rows. The rows
// are computed anew on every pass: it is meant for a handful of items.
class FlowLayout : public QLayout
{
    Q_OBJECT

public:
    explicit FlowLayout(int spacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    int spacing() const override { return m_spacing; }
    void setSpacing(int spacing) override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> shownItems() const;
    static QList<QSize> sizesOf(const QList<QLayoutItem *> &items);
    QMargins margins() const;

    int m_spacing;
    QList<QLayoutItem *> m_items;
};
