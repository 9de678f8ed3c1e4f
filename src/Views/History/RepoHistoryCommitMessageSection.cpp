/*
 * Shows the selected commit's subject and body in two read-only editors, with its hash and a copy
 * button below. followSelection() brings the widgets in line with the graph; it runs at
 * construction, on a change of selection and on a change of language, and ends in fitEditors(),
 * which sets the editors' heights. A resize of either editor fits them again. The copy button's
 * icon depends on both the theme and a recent copy, so both paths go through applyColors().
 */
#include "Views/History/RepoHistoryCommitMessageSection.h"

#include "Services/LocalizationManager.h"
#include "Services/Scheduler.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtCore/QEvent>
#include <QtCore/QFutureWatcher>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocument>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Bounds for fittedHeight(): the subject keeps within 24 to 48, the body within 120, beyond which
// it scrolls.
constexpr int subjectMinimumHeight = 24;
constexpr int subjectMaximumHeight = 48;
constexpr int bodyMaximumHeight = 120;
constexpr int copyButtonSize = 24;

// Both editors wrap at their width, so neither needs a horizontal bar. With the fill off here and
// the transparent Base from applyColors(), the section's background shows through.
QTextEdit *messageEditor(const QString &objectName, QWidget *parent)
{
    auto *editor = new QTextEdit(parent);
    editor->setObjectName(objectName);
    editor->setReadOnly(true);
    editor->setAcceptRichText(false);
    // Stands after setReadOnly(), which sets these flags itself and would leave out selection by
    // keyboard.
    editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setLineWrapMode(QTextEdit::WidgetWidth);
    editor->viewport()->setAutoFillBackground(false);
    editor->setAutoFillBackground(false);
    editor->document()->setDocumentMargin(2);
    return editor;
}

// The height that shows the whole text at the editor's width, within the bounds.
int fittedHeight(QTextEdit *editor, int minimum, int maximum)
{
    QTextDocument *document = editor->document();
    // The document is laid out at this width first, since its height depends on where the lines
    // wrap.
    document->setTextWidth(editor->viewport()->width());
    const QMargins margins = editor->contentsMargins();
    // Rounded up so that the last line is not cut: a text of 30.4 gives 31, plus the editor's
    // margins.
    const int height = int(std::ceil(document->size().height())) + margins.top() + margins.bottom();
    return std::clamp(height, minimum, maximum);
}

} // namespace

RepoHistoryCommitMessageSection::RepoHistoryCommitMessageSection(RepoGraphPaneViewModel *graph, Scheduler &scheduler,
                                                                 QWidget *parent)
    : QWidget(parent), m_graph(graph), m_scheduler(scheduler)
{
    setObjectName(u"history.message"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything sits in one inner widget, so that hiding it without a commit also removes the
    // margins and spacing.
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    m_subjectEditor = messageEditor(u"history.message.subject"_s, m_content);
    m_subjectEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont semibold = textStyleFont(TextStyle::body);
    semibold.setWeight(QFont::DemiBold);
    m_subjectEditor->setFont(semibold);
    m_bodyEditor = messageEditor(u"history.message.body"_s, m_content);
    m_bodyEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_bodyEditor->setFont(textStyleFont(TextStyle::callout, true));
    // Installed once both editors exist, because a resize of one makes fitEditors() touch both.
    m_subjectEditor->installEventFilter(this);
    m_bodyEditor->installEventFilter(this);
    column->addWidget(m_subjectEditor);
    column->addWidget(m_bodyEditor);

    auto *copyRow = new QHBoxLayout();
    copyRow->setSpacing(8);
    m_hash = new QLabel(m_content);
    m_hash->setObjectName(u"history.message.hash"_s);
    m_hash->setTextFormat(Qt::PlainText);
    m_hash->setFont(textStyleFont(TextStyle::caption, true));
    m_copy = new QToolButton(m_content);
    m_copy->setObjectName(u"history.message.copy"_s);
    m_copy->setAutoRaise(true);
    m_copy->setFocusPolicy(Qt::NoFocus);
    m_copy->setFixedSize(copyButtonSize, copyButtonSize);
    m_copy->setIconSize(QSize(12, 12));
    m_copy->setToolTip(localized(u"Copy"_s));
    m_copy->setAccessibleName(m_copy->toolTip());
    copyRow->addStretch(1);
    copyRow->addWidget(m_hash);
    copyRow->addWidget(m_copy);
    copyRow->addStretch(1);
    column->addLayout(copyRow);

    connect(m_copy, &QToolButton::clicked, this, &RepoHistoryCommitMessageSection::copyHash);
    if (graph)
        connect(graph, &RepoGraphPaneViewModel::selectedCommitChanged, this,
                &RepoHistoryCommitMessageSection::followSelection);
    new ThemeObserver(this, [this] { applyColors(); });
    applyColors();
    // Sets the first state, as the signal reports only later changes; with a null graph it hides
    // the content.
    followSelection();
}

void RepoHistoryCommitMessageSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // "Commit: <hash>" is composed, so it is composed again in the new language.
    if (event->type() == QEvent::LanguageChange)
        followSelection();
}

// Texts are replaced only when the hash differs, so a language change or a re-read commit does not
// reset the reader's selection or scroll position. Visibility, hash label and heights are brought
// up to date on every run.
void RepoHistoryCommitMessageSection::followSelection()
{
    const std::optional<GraphCommit> &commit =
        m_graph ? m_graph->selectedCommit() : std::optional<GraphCommit>();
    const std::optional<QString> key = commit ? std::optional(commit->hash) : std::nullopt;
    // The texts follow the hash: a commit re-read under the same hash keeps what is shown.
    if (!m_hasTexts || key != m_textsKey) {
        // Records that a first fill took place: without a commit the key is empty, and could not
        // be told from a key never set.
        m_hasTexts = true;
        m_textsKey = key;
        m_subject = commit ? commit->subject : QString();
        m_description = commit ? commit->body : QString();
        m_subjectEditor->setPlainText(m_subject);
        m_bodyEditor->setPlainText(m_description);
    }
    m_content->setVisible(commit.has_value());
    m_subjectEditor->setVisible(!m_subject.isEmpty());
    m_bodyEditor->setVisible(!m_description.isEmpty());
    // Without a commit the label keeps its old text, which is hidden along with m_content.
    if (commit)
        m_hash->setText(localizedFormat(u"Commit: %@"_s, {commit->abbreviatedHash}));
    // Comes after the visibility calls, because fitEditors() skips hidden editors.
    fitEditors();
}

// Copies the full hash, although the label shows the abbreviated one.
void RepoHistoryCommitMessageSection::copyHash()
{
    if (!m_graph || !m_graph->selectedCommit())
        return;
    const QString hash = m_graph->selectedCommit()->hash;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Emptied first so that the check below means something: if the same hash was there already, a
    // failed write would otherwise read back as a success.
    clipboard->clear();
    clipboard->setText(hash);
    // The clipboard reports nothing: a write it did not take reads back as something else.
    if (clipboard->text() != hash)
        return;
    setShowCopyCheck(true);
    // Each copy clears the check 1.5 s after itself, also when a later copy set it again.
    auto *reset = new QFutureWatcher<void>(this);
    // Connected before setFuture(), so a future that finishes at once is not missed. With copies
    // at 0 s and 1 s, the first reset clears the check at 1.5 s and the second, at 2.5 s, finds it
    // cleared. The watcher is a child of the section, so no reset runs after the section is gone.
    connect(reset, &QFutureWatcherBase::finished, this, [this, reset] {
        reset->deleteLater();
        setShowCopyCheck(false);
    });
    reset->setFuture(m_scheduler.delay(copyCheckMilliseconds));
}

void RepoHistoryCommitMessageSection::setShowCopyCheck(bool show)
{
    m_showCopyCheck = show;
    applyColors();
}

// Only looks on: the event still reaches the editor.
bool RepoHistoryCommitMessageSection::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == m_subjectEditor || watched == m_bodyEditor))
        fitEditors();
    return QWidget::eventFilter(watched, event);
}

void RepoHistoryCommitMessageSection::fitEditors()
{
    // isVisibleTo() asks whether the editor would show if the section did, so heights are also set
    // before the section is on screen.
    if (m_subjectEditor->isVisibleTo(this)) {
        const int height = fittedHeight(m_subjectEditor, subjectMinimumHeight, subjectMaximumHeight);
        // Setting the height causes another Resize and so another call; the comparison ends that
        // loop. minimumHeight() is checked too, since the layout may have given the right height
        // without its being fixed.
        if (m_subjectEditor->height() != height || m_subjectEditor->minimumHeight() != height)
            m_subjectEditor->setFixedHeight(height);
    }
    if (m_bodyEditor->isVisibleTo(this)) {
        const int height = fittedHeight(m_bodyEditor, 0, bodyMaximumHeight);
        if (m_bodyEditor->height() != height || m_bodyEditor->minimumHeight() != height)
            m_bodyEditor->setFixedHeight(height);
    }
}

// Reads the colours from the section's own palette, which it does not change, so it can run any
// number of times with the same result.
void RepoHistoryCommitMessageSection::applyColors()
{
    const QPalette &colours = palette();
    const QColor secondary = foregroundStyle(colours, ForegroundLevel::secondary);
    QPalette body = m_bodyEditor->palette();
    body.setColor(QPalette::Text, secondary);
    body.setColor(QPalette::Base, Qt::transparent);
    m_bodyEditor->setPalette(body);
    QPalette subject = m_subjectEditor->palette();
    subject.setColor(QPalette::Text, foregroundStyle(colours, ForegroundLevel::primary));
    subject.setColor(QPalette::Base, Qt::transparent);
    m_subjectEditor->setPalette(subject);
    QPalette hash = m_hash->palette();
    hash.setColor(QPalette::WindowText, secondary);
    m_hash->setPalette(hash);
    // The flag is read here, so a theme change while the check is showing recolours it and does
    // not bring the copy symbol back early.
    m_copy->setIcon(m_showCopyCheck ? Symbols::icon(u"checkmark.diamond"_s, ThemePainting::tokensOf(this).add)
                                    : Symbols::icon(u"square.on.square"_s, secondary));
}
