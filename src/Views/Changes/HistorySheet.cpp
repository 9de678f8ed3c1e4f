/*
 * Shows a file's commits as a modal list, or a centred notice when there are none. The constructor
 * builds the widgets once and passes its arguments to setContent, which can run again later to
 * swap the file and its rows in place. Each commit becomes one model item, with the subject as
 * display text and the hash, author and date under custom roles. The row delegate reads these
 * back, and its measuring and painting share fonts, paddings and line breaking, because the
 * reserved height has to fit what is drawn.
 */
#include "Views/Changes/HistorySheet.h"

#include "Models/CommitRow.h"
#include "Services/LocalizationManager.h"
#include "Services/SheetDateFormats.h"
#include "Views/Common/Divider.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TextStyle.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtGui/QTextLayout>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 6;
constexpr int lineGap = 3;

// Measuring and painting both take the font from here; a different weight in one of them would
// change the line breaks.
QFont subjectFont()
{
    QFont font = textStyleFont(TextStyle::body);
    font.setWeight(QFont::Medium);
    return font;
}

// At most two lines of the subject; the second is cut with an ellipsis.
QStringList subjectLines(const QString &subject, int width)
{
    const QFontMetrics metrics(subjectFont());
    QTextLayout layout(subject, subjectFont());
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append(subject.mid(line.textStart(), line.textLength()));
        // The second line is elided from its start to the end of the subject, since the part that
        // fitted would get no ellipsis by itself. If the two lines take 40 and 38 of 90
        // characters, 78 is less than 90, and the text from position 40 on is cut to the width.
        if (lines.size() == 2 && line.textStart() + line.textLength() < subject.size())
            lines.last() = metrics.elidedText(subject.mid(line.textStart()), Qt::ElideRight, width);
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

class HistoryRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // With a subject font 17 high, a caption 14 high and two subject lines, the row is 34 + 3 + 14
    // + 12 = 63 high.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The padding on both sides comes off as it does in paint: 500 leaves 476 for the text.
        const int width = (option.rect.width() > 0 ? option.rect.width() : 500) - 2 * horizontalPadding;
        const qsizetype lines = subjectLines(index.data().toString(), width).size();
        const int height = int(lines) * QFontMetrics(subjectFont()).height() + lineGap
                           + QFontMetrics(textStyleFont(TextStyle::caption)).height();
        return {width, height + 2 * verticalPadding};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QPalette &colours = option.palette;
        painter->save();
        const QRect area = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
        const QFontMetrics subject(subjectFont());
        int top = area.top();
        painter->setFont(subjectFont());
        painter->setPen(foregroundStyle(colours, ForegroundLevel::primary));
        for (const QString &line : subjectLines(index.data().toString(), area.width())) {
            painter->drawText(QRect(area.left(), top, area.width(), subject.height()), Qt::AlignLeft | Qt::AlignTop, line);
            top += subject.height();
        }
        top += lineGap;
        const QFont caption = textStyleFont(TextStyle::caption);
        const QFont hashFont = textStyleFont(TextStyle::caption, true);
        const QFontMetrics captionMetrics(caption);
        const QString hash = index.data(HistorySheet::HashRole).toString();
        const QString date = index.data(HistorySheet::DateRole).toString();
        const int hashWidth = QFontMetrics(hashFont).horizontalAdvance(hash);
        const int dateWidth = captionMetrics.horizontalAdvance(date);
        painter->setFont(hashFont);
        painter->setPen(foregroundStyle(colours, ForegroundLevel::tertiary));
        painter->drawText(QRect(area.left(), top, hashWidth, captionMetrics.height()), Qt::AlignLeft, hash);
        painter->setFont(caption);
        // QRect::right() is the last column inside the rectangle, so the box needs one extra pixel
        // of width to end on it.
        painter->drawText(QRect(area.right() - dateWidth, top, dateWidth + 1, captionMetrics.height()), Qt::AlignRight, date);
        painter->setPen(foregroundStyle(colours, ForegroundLevel::secondary));
        const int authorLeft = area.left() + hashWidth + 8;
        // Hash and date keep their full width and the author is elided into the rest, 8 pixels
        // clear of each. With the area from 12 to 487, a hash of 50 and a date of 80, the name
        // starts at 70 and gets 487 - 80 - 8 - 70 = 329. A narrow row can make this negative,
        // hence the clamp to 0.
        const int authorWidth = area.right() - dateWidth - 8 - authorLeft;
        painter->drawText(QRect(authorLeft, top, std::max(0, authorWidth), captionMetrics.height()), Qt::AlignLeft,
                          captionMetrics.elidedText(index.data(HistorySheet::AuthorRole).toString(), Qt::ElideRight,
                                                    std::max(0, authorWidth)));
        painter->restore();
    }
};

} // namespace

// Members are initialised in the order the header declares them, so m_pages must stay declared
// before m_empty and m_list, which take it as their parent.
HistorySheet::HistorySheet(const QString &fileName, const QList<CommitEntry> &entries, std::function<void()> onDismiss,
                           QWidget *parent)
    : QDialog(parent), m_title(new QLabel(this)), m_count(new QLabel(this)), m_pages(new QStackedWidget(this)),
      m_empty(new QLabel(localized(u"No history found"_s), m_pages)), m_list(new QListView(m_pages)),
      m_rows(new QStandardItemModel(this)), m_onDismiss(std::move(onDismiss))
{
    setObjectName(u"history-sheet"_s);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(500, 400);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(textStyleFont(TextStyle::headline));
    m_count->setFont(textStyleFont(TextStyle::caption));
    QPalette countColours = m_count->palette();
    countColours.setColor(QPalette::WindowText, foregroundStyle(palette(), ForegroundLevel::secondary));
    m_count->setPalette(countColours);
    m_empty->setPalette(countColours);
    m_empty->setAlignment(Qt::AlignCenter);
    auto *done = new QPushButton(localized(u"Done"_s), this);
    // Push buttons in a dialog are auto-default otherwise, and Enter could then close the sheet.
    done->setAutoDefault(false);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_title);
    titles->addWidget(m_count);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->addLayout(titles, 1);
    header->addWidget(done);

    m_list->setModel(m_rows);
    m_list->setItemDelegate(new HistoryRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    // Rows hold one or two subject lines, so one row's height cannot stand for the others.
    m_list->setUniformItemSizes(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_list);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(new Divider(this));
    column->addWidget(m_pages, 1);

    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    // Done and Escape both end in reject(), which emits finished, so the callback hangs on the
    // signal and not on the button. It may be empty, and calling an empty std::function throws.
    connect(this, &QDialog::finished, this, [this] {
        if (m_onDismiss)
            m_onDismiss();
    });
    setContent(fileName, entries);
}

// The leading :: picks the free function; the bare name would find this member again.
QString HistorySheet::shortHash(const CommitEntry &entry) { return ::shortHash(entry.hash); }

void HistorySheet::setContent(const QString &fileName, const QList<CommitEntry> &entries)
{
    m_title->setText(localizedFormat(u"History: %@"_s, {fileName}));
    setWindowTitle(m_title->text());
    m_count->setText(localizedFormat(u"%d commits"_s, {int(entries.size())}));
    m_rows->clear();
    for (const CommitEntry &entry : entries) {
        auto *item = new QStandardItem(entry.subject);
        item->setData(shortHash(entry), HashRole);
        item->setData(entry.authorName, AuthorRole);
        item->setData(SheetDateFormats::historyDate(entry.authorDate), DateRole);
        item->setEditable(false);
        m_rows->appendRow(item);
    }
    // The cast gives both branches of the conditional one type.
    m_pages->setCurrentWidget(entries.isEmpty() ? static_cast<QWidget *>(m_empty) : m_list);
}

bool HistorySheet::isShowingEmptyState() const { return m_pages->currentWidget() == m_empty; }
