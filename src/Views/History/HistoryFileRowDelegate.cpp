/*
 * Paints and sizes the rows of a changed-files list in two shapes: a folder, when StageListModel
 * gives no file for the index, or a file with its status letter, name and possibly a second line.
 * sizeHint() and paint() use the same padding, theme fonts and two-line sum, so what the one
 * reserves is what the other fills. setTwoLineRows() only stores a flag, which sizeHint() reads;
 * paint() asks the row itself whether it has an earlier name.
 */
#include "Views/History/HistoryFileRowDelegate.h"

#include "Models/FileChange.h"
#include "Models/ShownPath.h"
#include "Models/Theme.h"
#include "Views/Changes/StageFileRowView.h"
#include "Views/Changes/StageListModel.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/InkLineHeight.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Common/WindowThemeColors.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int horizontalPadding = 8;
// sizeHint() adds this twice to the content height, and paint() takes it off again at the top and
// the bottom.
constexpr int verticalPadding = 4;
constexpr int labelSpacing = 8;
// Serves two gaps: between a folder row's symbol and its name, and between a file's name and the
// folder after it.
constexpr int folderSpacing = 6;
// Also a lower bound for the height in sizeHint(), so the symbol fits even beside a small font.
constexpr int folderSymbolSize = 12;

QFont boldCaption(const QWidget *view)
{
    QFont font = ThemePainting::themeFont(view, &ThemeFonts::caption);
    font.setBold(true);
    return font;
}

} // namespace

// A slash at index 0 counts as no folder: "/a.txt" and "a.txt" both give "", while "src/ui/a.txt"
// gives "src/ui".
QString HistoryFileRowDelegate::folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash > 0 ? path.left(slash) : QString();
}

// Leaves its last font and pen on the painter, so a caller that draws more sets its own first.
void HistoryFileRowDelegate::paintNameAndFolder(QPainter &painter, const QRect &rect, const QString &name,
                                                const QString &folder, const QPalette &palette, const QFont &body)
{
    const QFontMetrics bodyMetrics(body);
    painter.setFont(body);
    painter.setPen(foregroundStyle(palette, ForegroundLevel::primary));
    // The name comes first and keeps its room; the folder takes what is left, shortened in its middle.
    const QString shownName = bodyMetrics.elidedText(name, Qt::ElideMiddle, rect.width());
    painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, shownName);
    if (folder.isEmpty())
        return;
    const QFont small = textStyleFont(TextStyle::caption);
    const QFontMetrics smallMetrics(small);
    // Measured from the name as drawn, not as stored: in a width of 200 a name of 120 leaves 74,
    // and one shortened to the full 200 leaves -6.
    const QRect rest = rect.adjusted(bodyMetrics.horizontalAdvance(shownName) + folderSpacing, 0, 0, 0);
    // With room for three average letters or less, a negative width included, the folder is left
    // out.
    if (rest.width() <= smallMetrics.averageCharWidth() * 3)
        return;
    painter.setFont(small);
    painter.setPen(foregroundStyle(palette, ForegroundLevel::tertiary));
    painter.drawText(rest, Qt::AlignVCenter | Qt::AlignLeft, smallMetrics.elidedText(folder, Qt::ElideMiddle, rest.width()));
}

HistoryFileRowDelegate::HistoryFileRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// The index is ignored, which is what keeps the rows equal. A body of 17 and a list font of 16
// give 17 + 8 = 25; with two-line rows and a second line of 12 it is 17 + 1 + 12 + 8 = 38.
QSize HistoryFileRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int body = QFontMetrics(ThemePainting::themeFont(option.widget, &ThemeFonts::body)).height();
    int height = std::max({body, QFontMetrics(option.font).height(), folderSymbolSize});
    if (m_twoLineRows)
        height = std::max(height, body + 1 + inkLineHeight(textStyleFont(TextStyle::caption2)));
    return {option.rect.width(), height + 2 * verticalPadding};
}

void HistoryFileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const QPalette &palette = option.widget ? option.widget->palette() : option.palette;
    const QRect area = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // Each of the three ways out, for a folder, a one-line file and a two-line file, calls
    // restore(); a new return needs it too.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const auto *rows = qobject_cast<const StageListModel *>(index.model());
    // Under a model of another type the cast gives null and the row is painted as a folder.
    const FileChange *file = rows ? rows->fileAt(index) : nullptr;
    if (!file) {
        // QRect::center() is a whole pixel, so the 0.5 moves to the true middle of an odd height:
        // 21 from y 0 has its center at 10, and 10 - 6 + 0.5 leaves 4.5 above and below the 12.
        const QRectF symbol(area.left(), area.center().y() - folderSymbolSize / 2.0 + 0.5, folderSymbolSize,
                            folderSymbolSize);
        Symbols::paint(*painter, symbol, u"folder.fill"_s, foregroundStyle(palette, ForegroundLevel::secondary));
        const QRect text = area.adjusted(folderSymbolSize + folderSpacing, 0, 0, 0);
        painter->setFont(option.font);
        painter->setPen(foregroundStyle(palette, ForegroundLevel::primary));
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(option.font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->restore();
        return;
    }

    // The letter column is as wide as the widest single letter, so the names line up.
    const QFont letterFont = boldCaption(option.widget);
    const QFontMetrics letterMetrics(letterFont);
    const QString code = file->statusCode();
    // A code wider than "M" widens the column of its own row, so it does not run into the name.
    const int letterWidth = std::max(letterMetrics.horizontalAdvance(u"M"_s), letterMetrics.horizontalAdvance(code));
    painter->setFont(letterFont);
    painter->setPen(file->statusColor(windowThemeColors(option.widget)));
    painter->drawText(QRect(area.left(), area.top(), letterWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      code);

    StageFileRowView row;
    row.file = *file;
    const QVariant displayName = index.data(StageListModel::DisplayNameRole);
    if (displayName.isValid())
        row.displayName = displayName.toString();
    const QRect names = area.adjusted(letterWidth + labelSpacing, 0, 0, 0);
    const QFont body = ThemePainting::themeFont(option.widget, &ThemeFonts::body);
    const QFontMetrics bodyMetrics(body);
    painter->setFont(body);
    painter->setPen(foregroundStyle(palette, ForegroundLevel::primary));
    // A row of the flat list names its folder after the file; a tree row stands under its folder.
    const QString folder = index.parent().isValid() ? QString() : shownPath(folderOf(file->path));
    // Without an earlier name the single line is centred in the whole row, also when the rows are
    // two lines tall.
    const std::optional<QString> earlier = row.originalNameLine();
    if (!earlier) {
        paintNameAndFolder(*painter, names, row.shownName(), folder, palette, body);
        painter->restore();
        return;
    }
    const QFont small = textStyleFont(TextStyle::caption2);
    const QFontMetrics smallMetrics(small);
    // The old name's line is as tall as its lowest glyph ("_") needs, and never clipped.
    const int smallHeight = inkLineHeight(small);
    // The same sum as in sizeHint(): change both together, or the second line runs into the
    // padding.
    const int block = bodyMetrics.height() + 1 + smallHeight;
    // The 1 makes up for center() rounding down at even heights: y 4 to 33 has its center at 18,
    // and 18 + 1 - 30 / 2 = 4 is the top again.
    const int top = names.center().y() + 1 - block / 2;
    paintNameAndFolder(*painter, QRect(names.left(), top, names.width(), bodyMetrics.height()), row.shownName(), folder,
                       palette, body);
    painter->setFont(small);
    painter->setPen(foregroundStyle(palette, ForegroundLevel::tertiary));
    painter->drawText(QRect(names.left(), top + bodyMetrics.height() + 1, names.width(), smallHeight),
                      Qt::AlignLeft | Qt::TextDontClip, smallMetrics.elidedText(*earlier, Qt::ElideMiddle, names.width()));
    painter->restore();
}
