#pragma once

#include "Views/Graph/RefPill.h"
#include "Views/Graph/RefPillPainter.h"

#include <QtWidgets/QStyledItemDelegate>

struct GraphSideOffsets;

// Paints the refs column of the commit table: the pills made from GraphRowRole::Refs, IsHead and
// RefOpacities, at the row's GraphRowRole::Opacity. Pills that do not fit give way to a "+N" pill
// until the row is scrolled sideways. Colours are the tokens of the table's window.
class RefPillDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RefPillDelegate(QObject *parent = nullptr);

    // The sideways offsets to paint with; none paints every row at its left end.
    void setOffsets(const GraphSideOffsets *offsets) { m_offsets = offsets; }

    // The pills of a row as this delegate draws them.
    QList<RefPill> pills(const QModelIndex &index, const ThemeTokens &tokens) const;
    // The width the row's pills need in the current pill font.
    qreal contentWidth(const QModelIndex &index) const;

    // The texts of the row's pills that do not fit in `width` and stand behind its "+N" pill.
    QStringList leftOutRefs(const QModelIndex &index, qreal width) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Over a row with pills left out, the tooltip names them.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // Follows a change of the application font.
    RefPillPainter &pillPainter() const;

    const GraphSideOffsets *m_offsets = nullptr;
    mutable QFont m_appFont;
    mutable RefPillPainter m_painter;
};
