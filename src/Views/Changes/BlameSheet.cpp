/*
 * Shows a blame in a dialog with a title, a Done button and either the list of lines or a message
 * that there are none. The constructor builds the widgets once and ends in setContent, which later
 * calls use to swap the title, the rows and the page shown. A delegate measures and paints each
 * row from the row model's roles: fixed columns first, then the text, wrapped in the width that is
 * left. Measuring and painting rest on the same constants and fonts, so a change in one has to be
 * made in the other.
 */
#include "Views/Changes/BlameSheet.h"

#include "Services/LocalizationManager.h"
#include "Views/Changes/BlameRowModel.h"
#include "Views/Common/CodeRowsView.h"
#include "Views/Common/Divider.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

constexpr int numberWidth = 40;
constexpr int numberGap = 6;
constexpr int authorWidth = 120;
constexpr int hashWidth = 60;
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 1;

QFont sizedFont(double size, QFont::Weight weight = QFont::Normal, bool monospaced = false)
{
    QFont font = ThemePainting::designFont(size, {}, monospaced ? u"monospaced"_s : QString());
    font.setWeight(weight);
    return font;
}

// The columns of a blame row: number, author and date, commit, then the line, which wraps.
class BlameRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // 8 + 40 + 6 + 120 + 60 = 234 px from the row's left edge. The paint method reaches the same
    // place by adding up its columns.
    static int textLeft() { return horizontalPadding + numberWidth + numberGap + authorWidth + hashWidth; }

    static QFont textFont() { return textStyleFont(TextStyle::body, true); }

    // Empty text still takes the height of one line, so a blank source line keeps a visible row;
    // so does a view too narrow to leave the text any width.
    static int textHeight(const QString &text, int width)
    {
        const QFontMetrics metrics(textFont());
        if (text.isEmpty() || width <= 0)
            return metrics.height();
        // The height of 1 << 20 is only room to lay out in; the returned rectangle has the height
        // the wrapped text really takes.
        return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWrapAnywhere, text).height();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Without a width in the option, 700, the sheet's minimum width, stands in: the text then
        // gets 700 - 234 - 8 = 458 px.
        const int width = option.rect.width() > 0 ? option.rect.width() : 700;
        const int textWidth = width - textLeft() - horizontalPadding;
        int height = textHeight(index.data().toString(), textWidth);
        // The first line of an entry stacks the author over the date, so its row is at least as
        // tall as both, even when the text needs a single line.
        if (index.data(BlameRowModel::IsEntryStartRole).toBool())
            height = std::max(height, QFontMetrics(sizedFont(10, QFont::Medium)).height()
                                          + QFontMetrics(sizedFont(9)).height());
        return {width, height + 2 * verticalPadding};
    }

    // Fills the backgrounds first and then draws the columns from left to right, with left moving
    // along as the start of the next one. The painter is shared by the rows, hence the save and
    // restore around the changes of font and pen.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QPalette &colours = option.palette;
        painter->save();
        const QRect row = option.rect;
        const bool start = index.data(BlameRowModel::IsEntryStartRole).toBool();
        if (start)
            painter->fillRect(row, ThemePainting::withOpacity(foregroundStyle(colours, ForegroundLevel::secondary), 0.04));
        // Laid over the tint of an entry's first line; both are translucent, so a selected first
        // line shows the two together.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(row, ThemePainting::withOpacity(colours.color(QPalette::Highlight), 0.3));
        const int top = row.top() + verticalPadding;
        int left = row.left() + horizontalPadding;

        painter->setFont(textStyleFont(TextStyle::caption, true));
        painter->setPen(foregroundStyle(colours, ForegroundLevel::tertiary));
        const QFontMetrics numberMetrics(painter->font());
        painter->drawText(QRect(left, top, numberWidth, numberMetrics.height()), Qt::AlignRight | Qt::AlignTop,
                          QString::number(index.data(BlameRowModel::LineNumberRole).toLongLong()));
        left += numberWidth + numberGap;

        if (start) {
            const QFont author = sizedFont(10, QFont::Medium);
            const QFont date = sizedFont(9);
            const QFontMetrics authorMetrics(author);
            painter->setFont(author);
            painter->setPen(foregroundStyle(colours, ForegroundLevel::secondary));
            // The name is elided to the same width it is drawn in, 4 px short of the column, which
            // keeps it clear of the hash.
            painter->drawText(QRect(left, top, authorWidth - 4, authorMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                              authorMetrics.elidedText(index.data(BlameRowModel::AuthorRole).toString(), Qt::ElideRight,
                                                       authorWidth - 4));
            painter->setFont(date);
            painter->setPen(foregroundStyle(colours, ForegroundLevel::tertiary));
            painter->drawText(QRect(left, top + authorMetrics.height(), authorWidth - 4, QFontMetrics(date).height()),
                              Qt::AlignLeft | Qt::AlignTop,
                              QFontMetrics(date).elidedText(index.data(BlameRowModel::DateRole).toString(), Qt::ElideRight,
                                                            authorWidth - 4));
            painter->setFont(sizedFont(10, QFont::Normal, true));
            painter->drawText(QRect(left + authorWidth, top, hashWidth, QFontMetrics(painter->font()).height()),
                              Qt::AlignHCenter | Qt::AlignTop, index.data(BlameRowModel::ShortHashRole).toString());
        }
        // Outside the condition, so lines that show no author or hash skip the same 180 px and all
        // the text starts in one column.
        left += authorWidth + hashWidth;

        painter->setFont(textFont());
        painter->setPen(foregroundStyle(colours, ForegroundLevel::primary));
        const int textWidth = row.right() - horizontalPadding - left;
        painter->drawText(QRect(left, top, textWidth, row.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
                          index.data().toString());
        painter->restore();
    }
};

} // namespace

// Members are initialised in the order the header declares them: m_pages has to come before
// m_empty and m_view, which take it as their parent.
BlameSheet::BlameSheet(const QString &fileName, const QList<BlameEntry> &entries, std::function<void()> onDismiss,
                       QWidget *parent)
    : QDialog(parent), m_title(new QLabel(this)), m_pages(new QStackedWidget(this)),
      m_empty(new QLabel(localized(u"No blame data available"_s), m_pages)), m_view(new CodeRowsView(m_pages)),
      m_rows(new BlameRowModel(this)), m_onDismiss(std::move(onDismiss))
{
    setObjectName(u"blame-sheet"_s);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(700, 400);
    // The title contains a file name, which must not be read as rich text when it happens to look
    // like markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(textStyleFont(TextStyle::headline));
    auto *done = new QPushButton(localized(u"Done"_s), this);
    // Push buttons in a dialog are auto-default, which would let Return press Done.
    done->setAutoDefault(false);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->addWidget(m_title, 1);
    header->addWidget(done);

    m_empty->setAlignment(Qt::AlignCenter);
    QPalette emptyColours = m_empty->palette();
    emptyColours.setColor(QPalette::WindowText, foregroundStyle(palette(), ForegroundLevel::secondary));
    m_empty->setPalette(emptyColours);
    m_view->setModel(m_rows);
    m_view->setItemDelegate(new BlameRowDelegate(m_view));
    // A bar that is always there keeps the width for wrapping, and with it the row heights,
    // independent of the number of rows.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_view);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(new Divider(this));
    column->addWidget(m_pages, 1);

    // Done and Escape (reject) alike; finished comes once per closing.
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    // The callback may be empty, and calling an empty std::function throws.
    connect(this, &QDialog::finished, this, [this] {
        if (m_onDismiss)
            m_onDismiss();
    });
    // Comes last because it needs the model in place and both pages already added to the stack.
    setContent(fileName, entries);
}

void BlameSheet::setContent(const QString &fileName, const QList<BlameEntry> &entries)
{
    m_title->setText(localizedFormat(u"Blame: %@"_s, {fileName}));
    setWindowTitle(m_title->text());
    m_rows->setEntries(entries);
    // The cast gives both branches one type, as the two widgets have different classes.
    m_pages->setCurrentWidget(entries.isEmpty() ? static_cast<QWidget *>(m_empty) : m_view);
}

bool BlameSheet::isShowingEmptyState() const { return m_pages->currentWidget() == m_empty; }
