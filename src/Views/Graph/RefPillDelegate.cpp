#include "Views/Graph/RefPillDelegate.h"

#include "Models/ThemeTokens.h"
#include "ViewModels/GraphRowRole.h"
#include "Views/Graph/CellTokens.h"
#include "Views/Graph/GraphSideOffsets.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <cmath>

RefPillDelegate::RefPillDelegate(ThemeEngine *engine, QObject *parent)
    : QStyledItemDelegate(parent),
      m_engine(engine),
      m_appFont(QGuiApplication::font()),
      m_painter(RefPillPainter::pillFont())
{
}

RefPillPainter &RefPillDelegate::pillPainter() const
{
    // The application font is compared by its shared data first, so this costs nothing per cell
    // until the font really changes.
    const QFont appFont = QGuiApplication::font();
    if (appFont != m_appFont) {
        m_appFont = appFont;
        m_painter.setFont(RefPillPainter::pillFont());
    }
    return m_painter;
}

QList<RefPill> RefPillDelegate::pills(const QModelIndex &index, const ThemeTokens &tokens) const
{
    return makeRefPills(index.data(GraphRowRole::Refs).value<QList<GraphRef>>(),
                        index.data(GraphRowRole::IsHead).toBool(),
                        index.data(GraphRowRole::RefOpacities).value<QHash<QString, double>>(), tokens);
}

qreal RefPillDelegate::contentWidth(const QModelIndex &index) const
{
    // Colours play no part in the width.
    return pillPainter().width(pills(index, ThemeTokens::defaultTokens()));
}

void RefPillDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    painter->save();
    const QVariant opacity = index.data(GraphRowRole::Opacity);
    if (opacity.isValid())
        painter->setOpacity(painter->opacity() * opacity.toDouble());

    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);

    const ThemeTokens &tokens = cellTokens(m_engine, option);
    const QList<RefPill> rowPills = pills(index, tokens);
    if (!rowPills.isEmpty()) {
        RefPillPainter &pillPainter = this->pillPainter();
        qreal offset = m_offsets ? m_offsets->pillRows.value(index.row(), 0) : 0;
        if (offset > 0)
            offset = std::min(offset, std::max<qreal>(0, pillPainter.width(rowPills) - option.rect.width()));
        std::optional<QColor> selection;
        if (option.state & QStyle::State_Selected)
            selection = option.palette.color(QPalette::Highlight);
        pillPainter.paint(*painter, option.rect, rowPills, tokens, offset, selection);
    }
    painter->restore();
}

QSize RefPillDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return {int(std::ceil(contentWidth(index))), 24};
}
