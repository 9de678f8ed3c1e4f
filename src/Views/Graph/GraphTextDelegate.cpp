/*
 * Draws and measures the text cells of the commit table, one delegate per column kind. Painting
 * and size hints go through the same font() and the same inset, so a column sized by the hint
 * shows its text without eliding. The working-changes row is told by the hash value "wip" and gets
 * its own font and colours in some columns.
 */
#include "Views/Graph/GraphTextDelegate.h"

#include "Models/ThemeFont.h"
#include "Models/ThemeTokens.h"
#include "ViewModels/GraphRowRole.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Taken off both sides of the cell in paint() and added back in cellWidth(); the two must agree.
constexpr int kInset = 6;

QFont sizedFont(QFont font, double points, QFont::Weight weight)
{
    font.setPointSizeF(fontSizeFromPoints(points));
    font.setWeight(weight);
    return font;
}

} // namespace

GraphTextDelegate::GraphTextDelegate(Kind kind, QObject *parent) : QStyledItemDelegate(parent), m_kind(kind) {}

// The hash column uses the fixed-width system font, except in the working-changes row, where it
// breaks out of the switch and shares the plain font of author and date.
QFont GraphTextDelegate::font(bool workingChanges) const
{
    const QFont base = QGuiApplication::font();
    switch (m_kind) {
    case Kind::message: {
        QFont font = sizedFont(base, 12, QFont::Medium);
        font.setItalic(workingChanges);
        return font;
    }
    case Kind::hash:
        if (!workingChanges)
            return sizedFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), 11, QFont::Normal);
        break;
    case Kind::author:
    case Kind::date:
        break;
    }
    return sizedFont(base, 12, QFont::Normal);
}

void GraphTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QVariant opacity = index.data(GraphRowRole::Opacity);
    // Multiplied into the painter's own opacity rather than replacing it: 0.5 already set and a
    // row value of 0.6 give 0.3. A row without a value is drawn as the painter stands.
    if (opacity.isValid())
        painter->setOpacity(painter->opacity() * opacity.toDouble());

    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    // The item background comes first, as the text is drawn over it.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);

    const bool workingChanges = index.data(GraphRowRole::Hash).toString() == u"wip"_s;
    const ThemeTokens &tokens = ThemePainting::tokensOf(option.widget);
    QColor color = tokens.fg;
    switch (m_kind) {
    case Kind::message:
        color = workingChanges ? tokens.fg2 : tokens.fg;
        break;
    case Kind::author:
        color = tokens.fg2;
        break;
    case Kind::hash:
        color = tokens.fg3;
        break;
    case Kind::date:
        color = workingChanges ? tokens.mod : tokens.fg2;
        break;
    }
    // On the selection highlight the muted token colours would be unreadable.
    if (option.state & QStyle::State_Selected)
        color = option.palette.color(QPalette::Active, QPalette::HighlightedText);
    const QFont font = this->font(workingChanges);
    const QRect rect = option.rect.adjusted(kInset, 0, -kInset, 0);
    // Measured in the very font that is set on the painter below; another one would cut too early
    // or too late.
    const QString text = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       rect.width());
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    painter->restore();
}

// Follows the row's own text and font, with a fixed height of 24.
QSize GraphTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool workingChanges = index.data(GraphRowRole::Hash).toString() == u"wip"_s;
    Q_UNUSED(option);
    return {cellWidth(QFontMetricsF(font(workingChanges)), index.data(Qt::DisplayRole).toString()), 24};
}

// A text 50.2 wide gives 51 + 1 + 12 = 64; paint() takes the 12 off again and has 52 for the text.
int GraphTextDelegate::cellWidth(const QFontMetricsF &metrics, const QString &text)
{
    // Rounded up, and a pixel to spare: a column exactly as wide as a rounded width would still
    // elide its text when painting.
    return int(std::ceil(metrics.horizontalAdvance(text))) + 1 + 2 * kInset;
}
