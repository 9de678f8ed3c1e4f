/*
 * Turns the state of a DiffPaneModel into one visible page under a header. The pages are stacked,
 * and refreshContent asks the model which one applies, fills it and makes it current; the model's
 * signals run it again after a change. Clicks travel the other way: the retry and show-anyway
 * signals go straight to the model, whose own signals then bring the pane up to date. The two
 * alerts follow the model in the same manner, opening when it holds a question or an error and
 * closing when it no longer does.
 */
#include "Views/Diff/DiffPane.h"

#include "Models/SourceLanguage.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/DiffPaneModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Common/DestructiveAlert.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TLoadingState.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/CodeDiffPane.h"
#include "Views/Diff/DiffLoadErrorView.h"
#include "Views/Diff/DiffPaneHeader.h"
#include "Views/Diff/FileContentView.h"
#include "Views/Diff/FileRowsView.h"
#include "Views/Diff/UntrackedFolderView.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>

using namespace Qt::StringLiterals;

// Members are initialised in the order the class declares them, so m_model exists by the time the
// header is built from it. Keep it declared first.
DiffPane::DiffPane(WorkspaceViewModel *workspace, DiffDetailViewModel *diffViewModel, QWidget *parent)
    : QWidget(parent), m_model(new DiffPaneModel(workspace, diffViewModel, this)),
      m_header(new DiffPaneHeader(m_model, this)), m_stack(new QStackedLayout),
      m_loading(new TLoadingState(localized(u"Loading diff..."_s), this)),
      m_noChanges(new QLabel(localized(u"No changes to show"_s), this)), m_conflict(new QLabel(this)), m_error(new DiffLoadErrorView(this)),
      m_untrackedFile(new FileRowsView(this)), m_untrackedFolder(new UntrackedFolderView(this)),
      m_codeDiff(new CodeDiffPane(this))
{
    setObjectName(u"diff-pane"_s);
    m_loading->setObjectName(u"diff-pane.loading"_s);
    m_noChanges->setObjectName(u"diff-pane.no-changes"_s);
    m_noChanges->setAlignment(Qt::AlignCenter);
    m_noChanges->setFont(textStyleFont(TextStyle::body));
    m_conflict->setObjectName(u"diff-pane.conflict"_s);
    m_conflict->setAlignment(Qt::AlignCenter);
    m_conflict->setWordWrap(true);
    // Set before any note arrives, so that names in it are never read as markup.
    m_conflict->setTextFormat(Qt::PlainText);
    m_conflict->setContentsMargins(24, 0, 24, 0);
    m_conflict->setFont(textStyleFont(TextStyle::body));
    m_untrackedFile->setObjectName(u"diff-pane.untracked-file"_s);
    m_untrackedFile->setShownAsAdded(true);

    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_noChanges);
    m_stack->addWidget(m_conflict);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_untrackedFile);
    m_stack->addWidget(m_untrackedFolder);
    m_stack->addWidget(m_codeDiff);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    // The divider is painted in this gap.
    column->addSpacing(1);
    // The stack was created without a parent; adding it here hands it to the column, and the
    // stretch gives it all the height the header leaves.
    column->addLayout(m_stack, 1);

    connect(m_error, &DiffLoadErrorView::retryClicked, m_model, &DiffPaneModel::retry);
    connect(m_codeDiff, &CodeDiffPane::forceLargeFileRequested, m_model, &DiffPaneModel::showLargeFileAnyway);
    // The source and full context decide which hunk buttons there are.
    for (auto signal : {&DiffPaneModel::loadResultChanged, &DiffPaneModel::codeDiffModeChanged,
                        &DiffPaneModel::renderMarkdownChanged, &DiffPaneModel::forceLargeFileChanged,
                        &DiffPaneModel::sourceChanged, &DiffPaneModel::fullContextChanged})
        connect(m_model, signal, this, &DiffPane::refreshContent);
    // This signal reports both the raising and the clearing of the question, so the slot reads the
    // flag to tell which one happened.
    connect(m_model, &DiffPaneModel::showDiscardHunkConfirmChanged, this, &DiffPane::showDiscardConfirmation);
    connect(m_model, &DiffPaneModel::hunkActionErrorChanged, this, &DiffPane::showFailureAlert);

    new ThemeObserver(this, [this] { applyColors(); });
    applyColors();
    // Picks the right page at once; until then the stack shows the first one added, the loading
    // state.
    refreshContent();
}

DiffPane::~DiffPane() = default;

QWidget *DiffPane::currentContent() const { return m_stack->currentWidget(); }

// Defined here because QPointer casts from QObject, which needs the complete QMessageBox that the
// class header merely declares.
QMessageBox *DiffPane::discardConfirmation() const { return m_discardConfirmation; }

QMessageBox *DiffPane::failureAlert() const { return m_failureAlert; }

void DiffPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on each show event, not just the first, so activate is called again when the pane is
    // hidden and shown once more.
    m_model->activate();
}

// Fills the page before making it current, so old content does not flash up. Several signals lead
// here and one may concern something the current page does not depend on, so the untracked pages
// compare what they show with what the model has before they are filled again.
void DiffPane::refreshContent()
{
    const std::optional<FileChange> &file = m_model->workspace()->selectedDiffFile();
    switch (m_model->content()) {
    case DiffPaneModel::Content::untrackedFolder:
        if (m_untrackedFolder->entries() != m_model->directoryEntries())
            m_untrackedFolder->setEntries(m_model->directoryEntries());
        m_stack->setCurrentWidget(m_untrackedFolder);
        return;
    case DiffPaneModel::Content::untrackedFile: {
        // The dereference relies on the model reporting this state only while it holds the text.
        const QString &text = *m_model->untrackedContent();
        const SourceLanguage language = sourceLanguage(file ? file->path : QString());
        const QString &shown = m_untrackedFile->textModel()->text();
        // The rows share the model's text: one that is shared is the same without comparing a
        // large file character by character on every refresh.
        const bool sameText = text.size() == shown.size() && (text.constData() == shown.constData() || text == shown);
        // The row count catches an empty file in a view that was never filled: both texts have
        // size 0 and compare equal, yet no lines were set. The language is compared as well,
        // because two files with the same text can need different highlighting.
        if (!sameText || m_untrackedFile->textModel()->rowCount() == 0 ||
            language != m_untrackedFile->textModel()->language())
            m_untrackedFile->setLines(FileTextModel::Lines::index(text), language);
        m_stack->setCurrentWidget(m_untrackedFile);
        return;
    }
    case DiffPaneModel::Content::untrackedMarkdown: {
        // Rendered as a tracked file's whole text is, from the text the load has read.
        if (!m_untrackedRendered) {
            // Created on first use, so a pane that never renders Markdown does without it. Later
            // files reuse the same view.
            m_untrackedRendered = new FileContentView(this);
            m_untrackedRendered->setObjectName(u"diff-pane.untracked-rendered"_s);
            m_untrackedRendered->setRenderMarkdown(true);
            m_stack->addWidget(m_untrackedRendered);
        }
        const QString &text = *m_model->untrackedContent();
        const QString path = file ? file->path : QString();
        const std::optional<QString> &shown = m_untrackedRendered->fileContent();
        // The optional tells a view that has had no text from one showing an empty file, so the
        // first empty file is still set. Sizes and data pointers are compared first because they
        // cost next to nothing.
        const bool sameText = shown && shown->size() == text.size() && (shown->constData() == text.constData() || *shown == text);
        // The path counts too: two files with equal text still need the view to know which one it
        // shows.
        if (!sameText || m_untrackedRendered->filePath() != path)
            m_untrackedRendered->setText(text, path);
        m_stack->setCurrentWidget(m_untrackedRendered);
        return;
    }
    case DiffPaneModel::Content::diff: {
        CodeDiffPane::Inputs inputs;
        inputs.fileDiff = *m_model->shownFile();
        // Without a repository repoPath stays empty, and the code pane then has nowhere to read a
        // whole file from.
        if (const auto &repo = m_model->diffViewModel()->repo())
            inputs.repoPath = repo->path;
        inputs.mode = m_model->codeDiffMode();
        inputs.inspection = m_model->fileInspection();
        inputs.forceLargeFile = m_model->forceLargeFile();
        inputs.renderMarkdown = m_model->renderMarkdown();
        inputs.sourceCommit = m_model->loadedCommit();
        inputs.fromIndex = m_model->loadedFromIndex();
        // A local copy, so moving the callbacks out of it takes nothing from the model.
        DiffPaneModel::HunkCallbacks callbacks = m_model->hunkCallbacks();
        inputs.onStageHunk = std::move(callbacks.onStageHunk);
        inputs.onUnstageHunk = std::move(callbacks.onUnstageHunk);
        inputs.onDiscardHunk = std::move(callbacks.onDiscardHunk);
        // The reader goes in before the inputs, so that it is in place when they are applied.
        m_codeDiff->setBlobReader(m_model->blobReader());
        m_codeDiff->setInputs(std::move(inputs));
        m_stack->setCurrentWidget(m_codeDiff);
        return;
    }
    case DiffPaneModel::Content::error:
        m_error->setErrorText(m_model->diffLoadError().value_or(QString()));
        m_stack->setCurrentWidget(m_error);
        return;
    case DiffPaneModel::Content::noChanges:
        m_stack->setCurrentWidget(m_noChanges);
        return;
    case DiffPaneModel::Content::conflict:
        m_conflict->setText(m_model->conflictNote().value_or(QString()));
        m_stack->setCurrentWidget(m_conflict);
        return;
    case DiffPaneModel::Content::loading:
        m_stack->setCurrentWidget(m_loading);
        return;
    }
}

// Brings the alert in line with the model's flag: closes it when the flag is down, opens it when
// the flag is up.
void DiffPane::showDiscardConfirmation()
{
    if (!m_model->showDiscardHunkConfirm()) {
        if (m_discardConfirmation)
            m_discardConfirmation->close();
        return;
    }
    // The flag may be reported again while the question is still open; a second alert must not be
    // stacked on the first.
    if (m_discardConfirmation)
        return;
    // The alert's callbacks can outlive the model while the pane is being torn down, so they hold
    // a guarded pointer that turns null with it.
    QPointer<DiffPaneModel> model(m_model);
    m_discardConfirmation = openDestructiveAlert(
        this, localized(u"Discard Changes?"_s), localized(u"This hunk's changes will be permanently lost."_s),
        localized(u"Discard"_s),
        [model] {
            if (model)
                model->confirmDiscardHunk();
        },
        [model] {
            // Cancelling lowers the flag, or the model would go on holding a question that nobody
            // sees.
            if (model)
                model->setShowDiscardHunkConfirm(false);
        });
    m_discardConfirmation->setObjectName(u"diff-pane.discard-confirmation"_s);
}

// Shows the error of a failed hunk action and follows its clearing, in the way
// showDiscardConfirmation follows its flag.
void DiffPane::showFailureAlert()
{
    const std::optional<QString> &error = m_model->hunkActionError();
    if (!error) {
        if (m_failureAlert)
            m_failureAlert->close();
        return;
    }
    // A second failure while the alert is up only replaces its text.
    if (m_failureAlert) {
        m_failureAlert->setInformativeText(*error);
        return;
    }
    const QString title = localized(u"Hunk Action Failed"_s);
    auto *alert = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    alert->setObjectName(u"diff-pane.hunk-failure"_s);
    // The alert deletes itself once closed, which turns m_failureAlert null; the next failure then
    // builds a new one.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setInformativeText(*error);
    // git's words and paths, never markup.
    alert->setTextFormat(Qt::PlainText);
    // The informative text has a label of its own, which setInformativeText creates, so the lookup
    // must come after that call. It is found by Qt's internal object name, hence the check for
    // null.
    if (auto *informative = alert->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        informative->setTextFormat(Qt::PlainText);
    QPushButton *ok = alert->addButton(localized(u"OK"_s), QMessageBox::RejectRole);
    ok->setObjectName(u"alert.ok"_s);
    QPointer<DiffPaneModel> model(m_model);
    // finished comes whether the alert is ended by its button, by Escape or by close(), so the
    // model's error is cleared in all these cases.
    connect(alert, &QDialog::finished, this, [model] {
        if (model)
            model->clearHunkActionError();
    });
    m_failureAlert = alert;
    // open() returns at once, unlike exec(), so no nested event loop runs inside this slot; the
    // result arrives through finished.
    alert->open();
}

void DiffPane::applyColors()
{
    QPalette colours = m_noChanges->palette();
    colours.setColor(QPalette::WindowText, foregroundStyle(palette(), ForegroundLevel::secondary));
    m_noChanges->setPalette(colours);
    // Both labels share one palette, so a conflict note looks like the no-changes text.
    m_conflict->setPalette(colours);
    // The background and the divider are painted by hand and need a repaint to pick up new theme
    // colours.
    update();
}

void DiffPane::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    painter.fillRect(event->rect(), tokens.window);
    // bottom() is the last row inside the header: for one at y 0 with height 40 it is 39, so the
    // divider lands on row 40, the one-pixel gap the layout left there.
    painter.fillRect(QRect(0, m_header->geometry().bottom() + 1, width(), 1), tokens.stroke);
}
