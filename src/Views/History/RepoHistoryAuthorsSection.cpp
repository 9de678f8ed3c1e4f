/*
 * Shows the parents and authors of the graph's selected commit in widgets that are built from
 * scratch each time. rebuild() does all of it: the constructor, a change of selection and a change
 * of theme call it, and it replaces m_body, the one child that holds the rows. A click on a parent
 * asks the graph to select that commit, whose change signal leads back into rebuild(). No row is
 * updated in place, so fonts and colours are read anew on each run.
 */
#include "Views/History/RepoHistoryAuthorsSection.h"

#include "Services/LocalizationManager.h"
#include "Services/SheetDateFormats.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "Views/Common/Divider.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int avatarSize = 32;
// Cuts only the text on the button; the click selects by the full hash.
constexpr int parentDigits = 7;

// The format is fixed to plain text because names and e-mails come from commit data: left to
// guess, a QLabel would show "<b>x</b>" as a bold x.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    ThemePainting::setTextColor(label, color);
    return label;
}

QString firstCharacter(const QString &word)
{
    // A letter with its accents, or a flag, is one character however many code units it takes.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    // The finder gives -1 when there is no further boundary; left(1) then stands in, which is
    // still "" for an empty word.
    const qsizetype end = graphemes.toNextBoundary();
    return word.left(end > 0 ? end : 1);
}

} // namespace

RepoHistoryAuthorsSection::RepoHistoryAuthorsSection(RepoGraphPaneViewModel *graph, QWidget *parent)
    : QWidget(parent), m_graph(graph)
{
    setObjectName(u"history.authors"_s);
    // Maximum lets the section be no taller than its size hint, so spare height in the surrounding
    // layout does not stretch the rows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (graph)
        connect(graph, &RepoGraphPaneViewModel::selectedCommitChanged, this, &RepoHistoryAuthorsSection::rebuild);
    // The rows are rebuilt in the colours of the new palette.
    new ThemeObserver(this, [this] { rebuild(); });
    // The signal reports only changes; this first run shows a commit that is selected already.
    rebuild();
}

// Splits at the space character alone and drops empty parts, so doubled spaces do not count as
// words. One word gives one character, and an empty name gives an empty badge.
QString RepoHistoryAuthorsSection::initials(const QString &name)
{
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    QString out;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        out += firstCharacter(words.at(i));
    return out;
}

// Lines up the caption and the hash buttons with commas between them, held to the left by the
// stretch at the end. The object names count from 0 in the order of `parents`.
QWidget *RepoHistoryAuthorsSection::parentsRow(const QStringList &parents, QWidget *parent)
{
    const QColor secondary = foregroundStyle(palette(), ForegroundLevel::secondary);
    const QFont mono = textStyleFont(TextStyle::caption, true);
    auto *rowWidget = new QWidget(parent);
    rowWidget->setObjectName(u"history.parents"_s);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(parentsSpacing);
    row->addWidget(textLabel(localized(u"Parents:"_s), textStyleFont(TextStyle::caption), secondary, rowWidget));
    const QColor accent = palette().color(QPalette::Highlight);
    const QFontMetricsF metrics(mono);
    for (qsizetype i = 0; i < parents.size(); ++i) {
        if (i > 0)
            row->addWidget(textLabel(u","_s, mono, secondary, rowWidget));
        const QString hash = parents.at(i);
        auto *button = new QToolButton(rowWidget);
        button->setObjectName(u"history.parent.%1"_s.arg(i));
        button->setText(hash.left(parentDigits));
        button->setFont(mono);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        // The sheet takes away the button's own border and padding; the room around the hash comes
        // from the fixed size below, measured in the same font.
        button->setStyleSheet(u"QToolButton { color: %1; border: none; background: transparent; padding: 0px; }"_s
                                  .arg(accent.name()));
        // The hash with its padding, all of it clickable; a tool button would add a space on
        // each side of its text.
        button->setFixedSize(int(std::ceil(metrics.horizontalAdvance(button->text()))) + parentPadding.left()
                                 + parentPadding.right(),
                             int(std::ceil(metrics.height())) + parentPadding.top() + parentPadding.bottom());
        // The hash is captured by value, as the button outlives the list it was read from. The
        // QPointer turns null when the graph is deleted, and the click then does nothing.
        connect(button, &QToolButton::clicked, this, [this, hash] {
            if (m_graph)
                m_graph->selectCommit(hash);
        });
        row->addWidget(button);
    }
    row->addStretch(1);
    return rowWidget;
}

// Drops the old body first, then builds a new one only for a selected commit; otherwise m_body
// stays null and the section is empty.
void RepoHistoryAuthorsSection::rebuild()
{
    // A parent link rebuilds the section from inside its own click: the old rows go later.
    if (m_body) {
        // Until the event loop deletes it, the old body is still in the layout; hidden, it takes
        // no room beside the new one.
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    // The conditional yields a temporary that the reference keeps alive, so the rest of the method
    // works on its own copy of the commit.
    const std::optional<GraphCommit> &commit = m_graph ? m_graph->selectedCommit() : std::optional<GraphCommit>();
    if (!commit)
        return;
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!commit->parentHashes.isEmpty())
        column->addWidget(parentsRow(commit->parentHashes, m_body));

    const QPalette &colours = palette();
    const QColor secondary = foregroundStyle(colours, ForegroundLevel::secondary);
    const QColor tertiary = foregroundStyle(colours, ForegroundLevel::tertiary);
    QFont nameFont = textStyleFont(TextStyle::callout);
    nameFont.setWeight(QFont::Medium);
    const QFont caption = textStyleFont(TextStyle::caption);
    QFont badgeFont = caption;
    badgeFont.setWeight(QFont::Medium);

    // Made without a parent, because the author count decides below whether the scroll area or
    // m_body takes ownership. A return added before that point would leak it.
    auto *list = new QWidget();
    list->setObjectName(u"history.authors.list"_s);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const qsizetype count = commit->authors.size();
    for (qsizetype i = 0; i < count; ++i) {
        const CommitAuthor author = commit->authors.at(i);
        auto *rowWidget = new QWidget(list);
        rowWidget->setObjectName(u"history.author"_s);
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(8, 8, 8, 8);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto *name = textLabel(author.name, nameFont, foregroundStyle(colours, ForegroundLevel::primary), rowWidget);
        name->setObjectName(u"history.author.name"_s);
        texts->addWidget(name);
        // An author without an e-mail gets one line less, not an empty label.
        if (author.email) {
            auto *email = textLabel(*author.email, caption, secondary, rowWidget);
            email->setObjectName(u"history.author.email"_s);
            texts->addWidget(email);
        }
        auto *date = textLabel(SheetDateFormats::historyDate(author.date), caption, tertiary, rowWidget);
        date->setObjectName(u"history.author.date"_s);
        texts->addWidget(date);
        row->addLayout(texts);
        row->addStretch(1);
        // Always the initials: a picture address in commit data is never fetched.
        auto *badge = new QLabel(initials(author.name), rowWidget);
        badge->setObjectName(u"history.author.initials"_s);
        badge->setTextFormat(Qt::PlainText);
        badge->setFixedSize(avatarSize, avatarSize);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFont(badgeFont);
        const QColor fill = ThemePainting::withOpacity(secondary, 0.2);
        // A radius of half the side, 32 / 2 = 16, makes the square label round. Its text has the
        // secondary colour and its fill a faded form of the same.
        badge->setStyleSheet(u"QLabel { background: rgba(%1, %2, %3, %4); color: rgba(%5, %6, %7, %8); border-radius: %9px; }"_s
                                 .arg(fill.red())
                                 .arg(fill.green())
                                 .arg(fill.blue())
                                 .arg(fill.alphaF())
                                 .arg(secondary.red())
                                 .arg(secondary.green())
                                 .arg(secondary.blue())
                                 .arg(secondary.alphaF())
                                 .arg(avatarSize / 2));
        row->addWidget(badge);
        rows->addWidget(rowWidget);
        // Dividers stand only between rows, so three authors get two; the inset of 8 matches the
        // rows' own margins.
        if (i + 1 < count) {
            auto *inset = new QWidget(list);
            auto *line = new QHBoxLayout(inset);
            line->setContentsMargins(8, 0, 8, 0);
            line->addWidget(new Divider(inset));
            inset->setObjectName(u"history.author.divider"_s);
            rows->addWidget(inset);
        }
    }

    // Up to three authors stand at their full height; from four on the list goes into a scroll
    // area of limited height.
    if (count >= 4) {
        auto *scroll = new QScrollArea(m_body);
        scroll->setObjectName(u"history.authors.scroll"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setWidget(list);
        scroll->viewport()->setAutoFillBackground(false);
        // Has to follow setWidget(), which switches the list's background fill on; left on, it
        // would cover what is behind the section.
        list->setAutoFillBackground(false);
        scroll->setMaximumHeight(maximumScrolledHeight);
        // Fits the area to a short list: rows of 163 in all give a height of 163, while 250 gives
        // 180 and a scroll bar.
        scroll->setFixedHeight(std::min(maximumScrolledHeight, list->sizeHint().height()));
        column->addWidget(scroll);
    } else {
        list->setParent(m_body);
        column->addWidget(list);
    }
    // For a section already on screen, adding the body to the layout also gets it shown; a child
    // created later stays hidden otherwise.
    layout()->addWidget(m_body);
}
