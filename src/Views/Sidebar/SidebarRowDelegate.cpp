/*
 * Paints the sidebar's rows from the model's roles, sizes them by kind and answers clicks and
 * tooltips on their trailing buttons. Painting, clicks and tooltips share trailingButtonRect, and
 * they pass it the row less 2 pixels on the right, so what is drawn and what reacts stay in the
 * same place. A branch row's look is first decided from plain flags by branchRowStyle and then
 * drawn. The pushing tags and the spinner step are set from outside and read while painting;
 * changing them repaints nothing, so the caller must update the view. Branch rows can also hold a
 * rename field, whose text does not go back into the model.
 */
#include "Views/Sidebar/SidebarRowDelegate.h"

#include "Models/ThemeTokens.h"
#include "Services/LocalizationManager.h"
#include "Services/RelativeDateFormatter.h"
#include "ViewModels/SidebarTreeModel.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtCore/QDateTime>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace ThemePainting;
using Kind = SidebarTreeModel::RowKind;

namespace {

constexpr int kPaddingX = 4;
constexpr int kSpacing = 6;
constexpr int kSymbol = 12;
// Branch and tag rows reserve this width for the leading icon as well. The 12-pixel symbol is
// drawn 1 pixel in, so it sits in the middle of the 14, and the name does not shift when a spinner
// replaces it.
constexpr int kSpinner = 14;

// Styles name a colour by role, and it is looked up in the tokens at paint time, so a style holds
// for whichever theme is in use. At full opacity the token's own alpha is left as it is.
QColor colorOf(const ThemeTokens &tokens, SidebarColor color, qreal opacity = 1)
{
    QColor c;
    switch (color) {
    case SidebarColor::fg:
        c = tokens.fg;
        break;
    case SidebarColor::fg2:
        c = tokens.fg2;
        break;
    case SidebarColor::fg3:
        c = tokens.fg3;
        break;
    case SidebarColor::accent:
        c = tokens.accent;
        break;
    case SidebarColor::accentBright:
        c = tokens.accentBright;
        break;
    case SidebarColor::info:
        c = tokens.info;
        break;
    }
    return opacity < 1 ? withOpacity(c, opacity) : c;
}

QFont bodyFont(bool semibold = false)
{
    QFont font = textStyleFont(TextStyle::body);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    return font;
}

// Draws a faint full ring with a quarter arc over it. The radius is 14 / 2 - 2 = 5, which leaves
// room for the 1.6-pixel pen inside the spinner's square.
void paintSpinner(QPainter &painter, const QPointF &center, const QColor &color, int step)
{
    painter.save();
    const qreal radius = kSpinner / 2.0 - 2;
    const QRectF circle(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QColor track = color;
    track.setAlphaF(color.alphaF() * 0.25);
    painter.setPen(QPen(track, 1.6));
    painter.drawEllipse(circle);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock, so the negative
    // start makes the arc run clockwise. Step 3 starts at -90 degrees, six o'clock; step 12 is
    // back at 0.
    painter.drawArc(circle, -(step % 12) * 30 * 16, 90 * 16);
    painter.restore();
}

QRectF symbolSquare(int left, const QRect &row, int side = kSymbol)
{
    // QRect::center() is a whole pixel, and the 0.5 moves to that pixel's middle. In a row from y
    // 0 with height 24 the centre is 11, so a 12-pixel symbol starts at 5.5.
    return QRectF(left, row.center().y() - side / 2.0 + 0.5, side, side);
}

// The rounded fill and, when selected, the 2-pixel bar at the leading edge.
void paintChrome(QPainter &painter, const QRect &row, const ThemeTokens &tokens, qreal fill, bool bar)
{
    // One pixel is left free above and below, so the tints of neighbouring rows do not touch.
    const QRectF area = QRectF(row).adjusted(0, 1, 0, -1);
    // A fill of 0 means no tint. The bar is decided separately and is drawn in the full accent
    // colour.
    if (fill > 0) {
        QPainterPath path;
        path.addRoundedRect(area, 4, 4);
        painter.fillPath(path, withOpacity(tokens.accent, fill));
    }
    if (bar) {
        QPainterPath path;
        path.addRoundedRect(QRectF(area.left(), area.top(), 2, area.height()), 1, 1);
        painter.fillPath(path, tokens.accent);
    }
}

// Returns the width of the text as drawn, after shortening, so that a caller can place something
// right behind it. A box with negative width, as a very narrow column gives, counts as width 0.
int drawText(QPainter &painter, const QRect &box, const QString &text, const QFont &font, const QColor &color)
{
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, qMax(0, box.width()));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
    return metrics.horizontalAdvance(shown);
}

} // namespace

SidebarRowDelegate::SidebarRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// Works from the flags alone, without painter or model. Symbol, icon colour, name and background
// each have their own order of precedence, and the first match wins. A current branch that is also
// merged gets the check mark, the accent colour and an undimmed name. An empty symbol tells paint
// to draw the spinner instead.
BranchRowStyle SidebarRowDelegate::branchRowStyle(const BranchRowState &state)
{
    BranchRowStyle style;
    if (state.isSelected && state.isNavigating)
        style.symbol.clear();
    else if (state.isCurrent)
        style.symbol = u"checkmark.circle.fill"_s;
    else if (state.isMain)
        style.symbol = u"shield.fill"_s;
    else if (!state.isLocal)
        style.symbol = u"cloud"_s;
    else if (state.isMerged)
        style.symbol = u"arrow.triangle.merge"_s;
    else
        style.symbol = u"arrow.branch"_s;

    // The icon's colour has its own order, so a merged remote's cloud is dimmed too.
    if (state.isCurrent) {
        style.iconColor = SidebarColor::accent;
    } else if (state.isMain) {
        style.iconColor = SidebarColor::accentBright;
    } else if (state.isMerged) {
        // Reached when the branch is neither current nor main, so those two keep their full colour
        // even when merged. An unmerged branch keeps the default colour of BranchRowStyle.
        style.iconColor = SidebarColor::fg3;
        style.iconOpacity = 0.5;
    }

    style.semibold = state.isCurrent || state.isMain;
    // Follows the same order as the icon's colour, but merged names fade slightly less, to 0.6
    // against 0.5.
    if (state.isCurrent || state.isMain) {
        style.nameColor = SidebarColor::fg;
    } else if (state.isMerged) {
        style.nameColor = SidebarColor::fg3;
        style.nameOpacity = 0.6;
    }

    // Selection comes first, so a selected row has 0.12 whether or not it is current or hovered.
    // Hovering raises an unselected current row from 0.10 to 0.15.
    if (state.isSelected)
        style.backgroundOpacity = 0.12;
    else if (state.isCurrent)
        style.backgroundOpacity = state.isHovered ? 0.15 : 0.10;
    else if (state.isHovered)
        style.backgroundOpacity = 0.06;
    // The bar tells a selected row from a current one, whose tints are close to each other.
    style.selectionBar = state.isSelected;
    return style;
}

// Counts of zero or less give no part, so 2 ahead and 0 behind make a single up arrow, and a
// branch in step gives an empty list. Painting follows the order of the list.
QList<BadgePart> SidebarRowDelegate::badgeParts(qint64 ahead, qint64 behind)
{
    QList<BadgePart> parts;
    if (ahead > 0)
        parts.append({QString::number(ahead), u"arrow.up"_s});
    if (behind > 0)
        parts.append({QString::number(behind), u"arrow.down"_s});
    return parts;
}

// Expects the row already narrowed by 2 pixels on the right. QRect::right() is the last pixel
// inside, hence the + 1: the button's last pixel lies kPaddingX left of the row's.
QRect SidebarRowDelegate::trailingButtonRect(const QRect &row)
{
    return QRect(row.right() - kPaddingX - buttonSide + 1, row.center().y() - buttonSide / 2 + 1, buttonSide,
                 buttonSide);
}

// Keyed by tag name, which paint compares with the row's title. Setting or clearing the same name
// twice has no further effect.
void SidebarRowDelegate::setPushing(const QString &tagName, bool pushing)
{
    if (pushing)
        m_pushing.insert(tagName);
    else
        m_pushing.remove(tagName);
}

// Only the height depends on the kind; kinds not named here get rowHeight. The width is whatever
// the option brings.
QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto kind = Kind(index.data(SidebarTreeModel::KindRole).toInt());
    int height = rowHeight;
    if (kind == Kind::stash || kind == Kind::emptyStashes)
        height = stashRowHeight;
    else if (kind == Kind::section)
        height = sectionRowHeight;
    else if (kind == Kind::searchBar)
        height = searchRowHeight;
    else if (kind == Kind::noMatches)
        height = noMatchesRowHeight;
    return QSize(option.rect.width(), height);
}

void SidebarRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ThemeTokens &tokens = tokensOf(option.widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // Kept free at the right edge. The hit tests and the rename field take off the same 2 pixels,
    // so a change here must be made there too.
    const QRect row = option.rect.adjusted(0, 0, -2, 0);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const auto kind = Kind(index.data(SidebarTreeModel::KindRole).toInt());
    const QString title = index.data(Qt::DisplayRole).toString();
    // The left edge of what is drawn next; the cases move it past the icon before they draw the
    // text.
    int x = row.left() + kPaddingX;
    const QColor spinnerColor = tokens.fg3;

    switch (kind) {
    case Kind::searchBar:
        // The bar is a widget over the row.
        break;
    case Kind::noMatches: {
        // The empty state of a search, centred in its row.
        const QRect area = row.adjusted(12, 12, -12, -8);
        QFont heading = textStyleFont(TextStyle::headline);
        // The heading's real height places the message 4 pixels under it, and the message wraps
        // within what is left of the area.
        const int headingHeight = QFontMetrics(heading).height();
        painter->setFont(heading);
        painter->setPen(tokens.fg2);
        painter->drawText(QRect(area.left(), area.top(), area.width(), headingHeight), Qt::AlignCenter, title);
        painter->setFont(designFont(12));
        painter->setPen(tokens.fg3);
        painter->drawText(QRect(area.left(), area.top() + headingHeight + 4, area.width(),
                                area.height() - headingHeight - 4),
                          Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                          index.data(SidebarTreeModel::DetailRole).toString());
        break;
    }
    case Kind::section: {
        QFont font = textStyleFont(TextStyle::subheadline);
        font.setWeight(QFont::DemiBold);
        // The returned width puts the loading spinner right behind the title: with x at 4 and a
        // title 50 wide, its centre is at 4 + 50 + 6 + 7 = 67.
        const int width = drawText(*painter, QRect(x, row.top(), row.right() - x, row.height()), title, font, tokens.fg3);
        if (index.data(SidebarTreeModel::IsLoadingRole).toBool())
            paintSpinner(*painter, QPointF(x + width + kSpacing + kSpinner / 2.0, row.center().y() + 0.5), spinnerColor,
                         m_spinnerStep);
        break;
    }
    case Kind::remoteGroup:
    case Kind::folder: {
        // A folder is tinted under the pointer, a remote group is not.
        if (kind == Kind::folder)
            paintChrome(*painter, row, tokens, hovered ? 0.06 : 0, false);
        Symbols::paint(*painter, symbolSquare(x, row), kind == Kind::folder ? u"folder.fill"_s : u"cloud"_s, tokens.fg3);
        x += kSymbol + kSpacing;
        drawText(*painter, QRect(x, row.top(), row.right() - kPaddingX - x, row.height()), title, bodyFont(), tokens.fg2);
        break;
    }
    case Kind::branch: {
        BranchRowState state;
        state.isSelected = index.data(SidebarTreeModel::IsSelectedRole).toBool();
        state.isNavigating = index.data(SidebarTreeModel::IsNavigatingRole).toBool();
        state.isCurrent = index.data(SidebarTreeModel::IsCurrentRole).toBool();
        state.isMain = index.data(SidebarTreeModel::IsMainRole).toBool();
        state.isMerged = index.data(SidebarTreeModel::IsMergedRole).toBool();
        state.isLocal = index.data(SidebarTreeModel::IsLocalRole).toBool();
        state.isHovered = hovered;
        const BranchRowStyle style = branchRowStyle(state);
        paintChrome(*painter, row, tokens, style.backgroundOpacity, style.selectionBar);
        // An empty symbol is how branchRowStyle asks for the spinner, for a selected branch that
        // is being navigated to.
        if (style.symbol.isEmpty())
            paintSpinner(*painter, QPointF(x + kSpinner / 2.0, row.center().y() + 0.5), spinnerColor, m_spinnerStep);
        else
            Symbols::paint(*painter, symbolSquare(x + 1, row), style.symbol,
                           colorOf(tokens, style.iconColor, style.iconOpacity));
        // Moves on by the spinner's width in both cases, so names line up from row to row.
        x += kSpinner + kSpacing;

        // The badge at the trailing end, up before down, 4 apart.
        const QList<BadgePart> parts = badgeParts(index.data(SidebarTreeModel::AheadRole).toLongLong(),
                                                  index.data(SidebarTreeModel::BehindRole).toLongLong());
        const QFont caption = textStyleFont(TextStyle::caption);
        const QFontMetrics captionMetrics(caption);
        constexpr int arrow = 9;
        // The whole badge is measured before anything is drawn, because it is aligned to the right
        // and the name gets what remains. Counts 12 and 6 pixels wide give (12 + 1 + 9) + (6 + 1 +
        // 9) + 4 = 42.
        int badgeWidth = 0;
        for (const BadgePart &part : parts)
            badgeWidth += captionMetrics.horizontalAdvance(part.count) + 1 + arrow;
        if (parts.size() > 1)
            badgeWidth += 4;
        int bx = row.right() - kPaddingX - badgeWidth;
        painter->setFont(caption);
        for (const BadgePart &part : parts) {
            painter->setPen(tokens.fg3);
            const int w = captionMetrics.horizontalAdvance(part.count);
            painter->drawText(QRect(bx, row.top(), w, row.height()), Qt::AlignLeft | Qt::AlignVCenter, part.count);
            bx += w + 1;
            Symbols::paint(*painter, symbolSquare(bx, row, arrow), part.symbol, tokens.fg3);
            // The gap after the last part has no effect, which is why badgeWidth adds 4 just when
            // there are two parts.
            bx += arrow + 4;
        }
        // Without a badge the name runs to the padding; with one it ends kSpacing before it and is
        // shortened there.
        const int nameRight = row.right() - kPaddingX - (badgeWidth > 0 ? badgeWidth + kSpacing : 0);
        drawText(*painter, QRect(x, row.top(), nameRight - x, row.height()), title, bodyFont(style.semibold),
                 colorOf(tokens, style.nameColor, style.nameOpacity));
        break;
    }
    case Kind::tag: {
        const bool selected = index.data(SidebarTreeModel::IsSelectedRole).toBool();
        const bool onRemote = index.data(SidebarTreeModel::IsOnRemoteRole).toBool();
        // Neither badge nor push button while the remote's tags are not known yet.
        const bool localOnly = index.data(SidebarTreeModel::IsLocalOnlyRole).toBool();
        // As with branches, selection outranks hovering, and the bar goes with it.
        paintChrome(*painter, row, tokens, selected ? 0.12 : (hovered ? 0.06 : 0), selected);
        if (selected && index.data(SidebarTreeModel::IsNavigatingRole).toBool())
            paintSpinner(*painter, QPointF(x + kSpinner / 2.0, row.center().y() + 0.5), spinnerColor, m_spinnerStep);
        else
            Symbols::paint(*painter, symbolSquare(x + 1, row), u"tag.fill"_s, onRemote ? tokens.info : tokens.fg3);
        x += kSpinner + kSpacing;
        int nameRight = row.right() - kPaddingX;
        // A tag known to be missing on the remote shows the word "local" at rest and the push
        // button under the pointer. Both limit nameRight, so the name may be shortened differently
        // while hovered.
        if (localOnly) {
            const QRect button = trailingButtonRect(row);
            if (hovered) {
                // The title must equal the name given to setPushing, or the button would keep its
                // arrow during a push.
                if (m_pushing.contains(title))
                    paintSpinner(*painter, QRectF(button).center(), spinnerColor, m_spinnerStep);
                else
                    Symbols::paint(*painter, QRectF(button).adjusted(4, 4, -4, -4), u"arrow.up.to.line"_s, tokens.fg2);
                nameRight = button.left() - kSpacing;
            } else {
                const QFont badge = designFont(9);
                const QString text = localized(u"local"_s);
                const int w = QFontMetrics(badge).horizontalAdvance(text);
                painter->setFont(badge);
                painter->setPen(tokens.fg3);
                painter->drawText(QRect(row.right() - kPaddingX - w, row.top(), w, row.height()),
                                  Qt::AlignRight | Qt::AlignVCenter, text);
                nameRight = row.right() - kPaddingX - w - kSpacing;
            }
        }
        drawText(*painter, QRect(x, row.top(), nameRight - x, row.height()), title, bodyFont(), tokens.fg2);
        break;
    }
    case Kind::stash:
    // The two kinds share the two-line layout; the empty one has no icon, tint or button.
    case Kind::emptyStashes: {
        if (kind == Kind::stash) {
            // No selected state: the tint only follows the pointer.
            paintChrome(*painter, row, tokens, hovered ? 0.06 : 0, false);
            Symbols::paint(*painter, symbolSquare(x, row), u"tray.fill"_s, tokens.fg3);
        }
        // Applies without an icon too, so the empty section's text lines up with that of real
        // stashes.
        x += kSymbol + kSpacing;
        const QRect button = trailingButtonRect(row);
        // The button's space is kept free even when it is not drawn, so the text does not change
        // length on hover.
        const int right = (kind == Kind::stash ? button.left() - kSpacing : row.right() - kPaddingX);
        const QFont first = bodyFont();
        const QFont second = designFont(10);
        const int firstHeight = QFontMetrics(first).height();
        const int secondHeight = QFontMetrics(second).height();
        // Centres both lines and the 1-pixel gap as one block. Heights of 16 and 12 around a
        // centre of 20 give 20 - 29 / 2 = 6 in whole numbers.
        const int top = row.center().y() - (firstHeight + 1 + secondHeight) / 2;
        drawText(*painter, QRect(x, top, right - x, firstHeight), title, first, tokens.fg2);
        QString detail = index.data(SidebarTreeModel::DetailRole).toString();
        if (kind == Kind::stash) {
            const QDateTime date = index.data(SidebarTreeModel::DateRole).toDateTime();
            // Empty pieces are left out before joining, so a stash without detail or without a
            // valid date shows no stray separator. The date is worded at each paint against
            // m_clock(), which is why a repaint is enough to bring it up to date.
            QStringList parts;
            if (!detail.isEmpty())
                parts.append(detail);
            if (date.isValid())
                parts.append(RelativeDateFormatter::shared().text(date, m_clock()));
            detail = parts.join(u"    "_s);
        }
        drawText(*painter, QRect(x, top + firstHeight + 1, right - x, secondHeight), detail, second, tokens.fg3);
        // The menu button keeps its space; it shows only under the pointer.
        if (kind == Kind::stash && hovered)
            Symbols::paint(*painter, QRectF(button).adjusted(2, 2, -2, -2), u"ellipsis.circle"_s, tokens.fg2);
        break;
    }
    }
    painter->restore();
}

// Acts on the release of the left button, and returns true to mark the event as handled. A tag
// that is not local-only has no button, so a click in that corner goes on to the base class like
// one elsewhere in the row.
bool SidebarRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // The cast relies on the event type checked just above.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto kind = Kind(index.data(SidebarTreeModel::KindRole).toInt());
        const bool onButton = trailingButtonRect(option.rect.adjusted(0, 0, -2, 0)).contains(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && onButton) {
            if (kind == Kind::tag && index.data(SidebarTreeModel::IsLocalOnlyRole).toBool()) {
                Q_EMIT pushTagClicked(index);
                return true;
            }
            if (kind == Kind::stash) {
                // The global position travels with the signal so that the receiver can open the
                // menu at the pointer.
                Q_EMIT stashMenuClicked(index, mouse->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Returning null for other kinds means no editor opens on them. The new field belongs to the given
// parent.
QWidget *SidebarRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (Kind(index.data(SidebarTreeModel::KindRole).toInt()) != Kind::branch)
        return nullptr;
    auto *field = new QLineEdit(parent);
    field->setObjectName(u"sidebar.rename-field"_s);
    field->setFrame(false);
    field->setFont(bodyFont());
    // Remembers the field opened last, apart from the view's own record of editors.
    m_renameEditor = field;
    return field;
}

// Fills the field from m_renameText and not from the index, so that text must be set before the
// editor opens.
void SidebarRowDelegate::setEditorData(QWidget *editor, const QModelIndex &) const
{
    if (auto *field = qobject_cast<QLineEdit *>(editor))
        field->setText(m_renameText);
}

// Left empty on purpose: the base class would write the field's text into the model when the
// editor commits.
void SidebarRowDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const {}

void SidebarRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    // Over the name, after the state icon.
    const QRect row = option.rect.adjusted(0, 0, -2, 0);
    // The same offset at which paint puts a branch's name: 4 + 14 + 6 = 24 pixels from the row's
    // left edge.
    const int x = row.left() + kPaddingX + kSpinner + kSpacing;
    editor->setGeometry(QRect(x, row.top() + 1, row.right() - kPaddingX - x, row.height() - 2));
}

// Shows the push hint over the button of a local-only tag, the same area that editorEvent takes
// clicks in. Elsewhere the base class decides on the tooltip.
bool SidebarRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    const auto kind = Kind(index.data(SidebarTreeModel::KindRole).toInt());
    if (event->type() == QEvent::ToolTip && kind == Kind::tag && index.data(SidebarTreeModel::IsLocalOnlyRole).toBool()
        && trailingButtonRect(option.rect.adjusted(0, 0, -2, 0)).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), localized(u"Push tag to origin"_s), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
