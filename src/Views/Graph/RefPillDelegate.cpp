/*
 * Turns the ref data of a model row into pills and hands them to one RefPillPainter for measuring,
 * fitting and drawing. Painting, size hints and tooltips all start from pills(), so they agree on
 * which pills a row has. The sideways offsets belong to someone else and are read through a
 * pointer at paint time, so that object must outlive its use here. The painter is reached through
 * pillPainter(), which first brings its font up to date.
 */
#include "Views/Graph/RefPillDelegate.h"

#include "Models/ThemeTokens.h"
#include "ViewModels/GraphRowRole.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Graph/GraphSideOffsets.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolTip>

#include <cmath>

RefPillDelegate::RefPillDelegate(QObject *parent)
    : QStyledItemDelegate(parent),
      m_appFont(QGuiApplication::font()),
      m_painter(RefPillPainter::pillFont())
{
}

// Const because painting and measuring are const in the delegate interface; the font and the
// painter are mutable for this reason.
RefPillPainter &RefPillDelegate::pillPainter() const
{
    // The application font is compared by its shared data first, so this costs nothing per cell
    // until the font really changes.
    const QFont appFont = QGuiApplication::font();
    if (appFont != m_appFont) {
        m_appFont = appFont;
        // Also drops the cached text layouts, which were measured in the old font.
        m_painter.setFont(RefPillPainter::pillFont());
    }
    return m_painter;
}

// Roles without data turn into an empty list, false and an empty hash, so such a row simply has no
// pills.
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

    const ThemeTokens &tokens = ThemePainting::tokensOf(option.widget);
    const QList<RefPill> rowPills = pills(index, tokens);
    if (!rowPills.isEmpty()) {
        RefPillPainter &pillPainter = this->pillPainter();
        // Without an offsets object, or for a row not listed in it, the row counts as being at
        // rest.
        qreal offset = m_offsets ? m_offsets->pillRows.value(index.row(), 0) : 0;
        // The stored offset may be too large once the column has been widened. Pills 300 wide in a
        // column of 200 allow at most 100, so 150 becomes 100; if everything fits, the limit is 0
        // and the row is painted as at rest.
        if (offset > 0)
            offset = std::min(offset, std::max<qreal>(0, pillPainter.width(rowPills) - option.rect.width()));
        // At rest the pills that do not fit give way to a "+N" pill; a row scrolled sideways shows
        // them all.
        const QList<RefPill> shown =
            offset > 0 ? rowPills : pillPainter.fitted(rowPills, option.rect.width(), tokens);
        // Handed on so that the painter can keep the pill texts readable against the highlight; it
        // stays empty for unselected rows.
        std::optional<QColor> selection;
        if (option.state & QStyle::State_Selected)
            selection = option.palette.color(QPalette::Highlight);
        pillPainter.paint(*painter, option.rect, shown, tokens, offset, selection);
    }
    painter->restore();
}

// Runs the same fitting as paint() and keeps just the rest list. It answers for a row at rest, as
// the sideways offset is not looked at; colours do not affect the result.
QStringList RefPillDelegate::leftOutRefs(const QModelIndex &index, qreal width) const
{
    QStringList rest;
    const ThemeTokens &tokens = ThemeTokens::defaultTokens();
    pillPainter().fitted(pills(index, tokens), width, tokens, &rest);
    return rest;
}

bool RefPillDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        const QStringList rest = leftOutRefs(index, option.rect.width());
        if (!rest.isEmpty()) {
            // With the cell's rectangle given, Qt hides the tooltip when the cursor leaves the
            // cell.
            QToolTip::showText(event->globalPos(), rest.join(u'\n'), view, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Rounded up: a width cut to 83 for pills needing 83.2 would already bring up the "+N" pill.
QSize RefPillDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return {int(std::ceil(contentWidth(index))), 24};
}
