#pragma once

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QStyledItemDelegate>

// Paints the four text columns of the commit table: message, author, short hash and date, each in
// its font and in a token colour of the table's window, elided at the end, 6 points in from each
// side, at the row's GraphRowRole::Opacity. The working-changes row shows its message in italics and
// its change counts in the modified colour.
class GraphTextDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Kind { message, author, hash, date };

    explicit GraphTextDelegate(Kind kind, QObject *parent = nullptr);

    // The font of a cell of this column; `workingChanges` for the working-changes row.
    QFont font(bool workingChanges) const;
    // The width a cell needs to show `text` whole in `metrics` (of this column's font).
    static int cellWidth(const QFontMetricsF &metrics, const QString &text);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Kind m_kind;
};
