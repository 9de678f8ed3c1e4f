/*
 * Builds a row of labels from one commit: a hash column of fixed width, and beside it the subject
 * above a line with author, dot and date. The texts are set once in the constructor, except for
 * the date, whose moment and label are kept so that its wording can be renewed as time passes.
 */
#include "Views/Welcome/PreviewCommitRow.h"

#include "Services/RelativeDateFormatter.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using ThemePainting::setTextColor;

namespace {

// One line of text, cut at its end with an ellipsis when it is wider than its place.
class OneLineLabel : public QLabel
{
public:
    using QLabel::QLabel;

    // A plain QLabel asks for the whole width of its text. A minimum of 0 lets the layout squeeze
    // the label, so a long subject does not widen the row.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // The cut is made while painting, so text() keeps the whole line and a new width is cut
    // afresh.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

QLabel *captionLabel(const QString &text, const QString &name, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Author names come from commits, so anything in them that looks like markup is drawn as
    // typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyleFont(TextStyle::caption));
    setTextColor(label, color);
    return label;
}

} // namespace

const QColor PreviewCommitRow::orange(0xFF, 0x95, 0x00);

PreviewCommitRow::PreviewCommitRow(const CommitEntry &commit, const QDateTime &now, const QColor &secondary,
                                   QWidget *parent)
    : QWidget(parent), m_date(commit.authorDate)
{
    setObjectName(u"preview.commit"_s);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto *hash = new QLabel(commit.abbreviatedHash, this);
    hash->setObjectName(u"preview.commit.hash"_s);
    hash->setTextFormat(Qt::PlainText);
    hash->setFont(textStyleFont(TextStyle::caption, true));
    // The same width in every row lines the subjects up below each other.
    hash->setFixedWidth(60);
    hash->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColor(hash, orange);
    line->addWidget(hash, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *subject = new OneLineLabel(commit.subject, this);
    subject->setObjectName(u"preview.commit.subject"_s);
    subject->setTextFormat(Qt::PlainText);
    subject->setFont(textStyleFont(TextStyle::subheadline));
    subject->setToolTip(commit.subject);
    texts->addWidget(subject);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(4);
    meta->addWidget(captionLabel(commit.authorName, u"preview.commit.author"_s, secondary, this));
    meta->addWidget(captionLabel(u"·"_s, u"preview.commit.dot"_s, secondary, this));
    m_dateLabel = captionLabel(RelativeDateFormatter::shared().text(m_date, now), u"preview.commit.date"_s,
                               secondary, this);
    meta->addWidget(m_dateLabel);
    // Takes the spare width, so author, dot and date stay together at the left.
    meta->addStretch(1);
    texts->addLayout(meta);
    line->addLayout(texts, 1);
}

// Works from the stored date, since the words on show cannot tell how much time has passed.
void PreviewCommitRow::refreshDate(const QDateTime &now)
{
    m_dateLabel->setText(RelativeDateFormatter::shared().text(m_date, now));
}
