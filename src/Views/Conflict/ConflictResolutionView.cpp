/*
 * Runs the merge sheet: builds a header, a save-error banner and a stack of pages (loading, load
 * error, merge panels, hand-edit text), then lets the model's signals decide what is shown. The
 * first showEvent starts the load, and a shared refresh handler brings the header, content and
 * save buttons up to date. Saves go from performSave through a coroutine that accepts the sheet on
 * success. The hand-edit text lives either in m_rawBuffer or in the editor, with m_rawEditorFilled
 * telling which, so other code has to go through rawBuffer and setRawBuffer.
 */
#include "Views/Conflict/ConflictResolutionView.h"

#include "Models/CodeDiffContent.h"
#include "Models/FileInspection.h"
#include "Models/ThemeFonts.h"
#include "Models/ShownPath.h"
#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "Support/FreedMemory.h"
#include "ViewModels/ConflictResolutionViewModel.h"
#include "ViewModels/GeneralSettingsViewModel.h"
#include "Views/Conflict/MergePanelsView.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/MiddleElidedLabel.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/CodeDiffPane.h"
#include "Views/Diff/PreviewNotice.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>

using namespace Qt::StringLiterals;

namespace {

const QColor warningYellow(255, 204, 0);
const QColor errorRed(255, 59, 48);
// The large-file notice's symbol, as the diff pane draws it.
const QColor warningOrange(255, 149, 0);

using Model = ConflictResolutionViewModel;
using View = ConflictResolutionView;

void fillWith(QWidget *widget, QPalette::ColorRole role)
{
    // A plain child widget does not paint its own background, so the role alone would show
    // nothing.
    widget->setAutoFillBackground(true);
    widget->setBackgroundRole(role);
}

TButton *smallButton(const QString &text, TButtonKind kind, const QString &name, QWidget *parent)
{
    auto *button = new TButton(text, kind, parent);
    button->setButtonSize(TButtonSize::small);
    button->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    button->setAutoDefault(false);
    return button;
}

// The tasks below hold the model until they end, so a save or a reload finishes even when the
// sheet closed meanwhile; the view is reached only through a guard.

QCoro::Task<> initialLoad(QPointer<View> view, QPointer<Model> model)
{
    co_await model->load();
    // Both pointers are guards here, so either can have turned null during the wait; then there is
    // nothing to copy from or to.
    if (!view || !model)
        co_return;
    view->setRawBuffer(model->rawWorkingTreeText());
}

// Needs no view: the model's own signals bring the outcome to the sheet if it is still open.
QCoro::Task<> reload(std::shared_ptr<Model> model)
{
    co_await model->load();
}

// Mode and buffer are taken by value, so switching modes or typing on while the save runs changes
// neither how it saves nor what it writes.
QCoro::Task<> save(QPointer<View> view, std::shared_ptr<Model> model, View::Mode mode, QString buffer)
{
    const bool saved = mode == View::Mode::merge ? co_await model->save() : co_await model->saveRawText(buffer);
    // After a failed save the sheet stays open, so that the user can try again.
    if (saved && view)
        view->accept();
}

// Leaves hand-edit mode once the load has ended. The hand edits are dropped: the buffer is
// overwritten with the model's text. With `load` false the model was just refused as text, and the
// switch happens at once.
QCoro::Task<> backToMerge(QPointer<View> view, std::shared_ptr<Model> model, bool load)
{
    if (load)
        co_await model->load();
    if (!view)
        co_return;
    view->setRawBuffer(model->rawWorkingTreeText());
    // Set before the mode, because the reloaded hunks may hold fewer conflicts than the old
    // position assumed.
    view->setCurrentConflictIndex(0);
    view->setMode(View::Mode::merge);
}

} // namespace

// The widgets have to exist before applyTheme and the update methods run, as those use the member
// pointers unchecked. That is why all pages are built first, then the signals connected, and the
// first update comes last.
ConflictResolutionView::ConflictResolutionView(std::shared_ptr<ConflictResolutionViewModel> model, QWidget *parent)
    : QDialog(parent), m_model(std::move(model))
{
    setObjectName(u"merge-editor"_s);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(1000, 700);
    setWindowTitle(shownPath(m_model->conflict().path));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(makeDivider());
    m_saveErrorBanner = makeSaveErrorBanner();
    column->addWidget(m_saveErrorBanner);

    m_content = new QStackedWidget(this);
    m_content->setObjectName(u"merge-editor.content"_s);
    m_loadingPage = makeLoadingPage();
    m_loadErrorPage = makeLoadErrorPage();
    m_mergePage = new MergePanelsView(this, m_content);
    m_rawTextPage = makeRawTextPage();
    // The cast gives the braced list a single element type; with a MergePanelsView pointer among
    // QWidget pointers it could not be deduced.
    for (QWidget *page : {m_loadingPage, m_loadErrorPage, static_cast<QWidget *>(m_mergePage), m_rawTextPage})
        m_content->addWidget(page);
    column->addWidget(m_content, 1);

    // Hunks, loading, load error and mode each affect the counter, the visible page and whether
    // saving is possible, so their signals share one handler.
    const auto refresh = [this] {
        updateHeader();
        updateContent();
        updateSaveEnabled();
    };
    connect(m_model.get(), &Model::hunksChanged, this, refresh);
    connect(m_model.get(), &Model::decisionsChanged, this, &View::updateSaveEnabled);
    connect(m_model.get(), &Model::isLoadingChanged, this, refresh);
    connect(m_model.get(), &Model::loadErrorChanged, this, refresh);
    connect(m_model.get(), &Model::isSavingChanged, this, &View::updateSaveEnabled);
    connect(m_model.get(), &Model::hasLoadedChanged, this, &View::updateSaveEnabled);
    connect(m_model.get(), &Model::saveErrorChanged, this, [this] {
        updateSaveError();
        updateSaveEnabled();
    });
    connect(this, &View::modeChanged, this, refresh);
    connect(this, &View::currentConflictIndexChanged, this, &View::updateHeader);

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    // The signals report later changes only, so the present state is applied once by hand. Without
    // updateSaveError the banner would start out visible with no text.
    refresh();
    updateSaveError();
}

// The amount passed on is the loaded text's size in bytes, two for each UTF-16 unit: 1,000,000
// units count as 2,000,000. The model can still be asked, since members are destroyed after this
// body.
ConflictResolutionView::~ConflictResolutionView()
{
    // The text editor's document and the lists' rows of a large file are many small blocks.
    FreedMemory::giveBackSoon(qint64(m_model->rawWorkingTreeText().size()) * qint64(sizeof(QChar)));
}

// A text exactly at the limit is not large yet. The count can be lower than the file's bytes: "é"
// is 1 here and 2 in UTF-8.
bool ConflictResolutionView::isLargeText(const QString &text)
{
    // Counted in UTF-16 units, which is what the editor lays out; never more than the bytes.
    return text.size() > GeneralSettingsViewModel::largeFileSizeLimitBytes(Preferences::shared());
}

QWidget *ConflictResolutionView::makeHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(u"merge-editor.header"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    m_symbol = new TSymbol(u"doc.text"_s, 14, header);
    m_symbol->setFixedSize(14, 14);
    m_path = new MiddleElidedLabel(shownPath(m_model->conflict().path), header);
    m_path->setObjectName(u"merge-editor.path"_s);
    m_path->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_counter = new QLabel(header);
    m_counter->setObjectName(u"merge-editor.conflict-count"_s);
    m_counter->setTextFormat(Qt::PlainText);
    m_toggle = smallButton(localized(u"Open in Text Editor"_s), TButtonKind::secondary, u"merge-editor.toggle-raw-text"_s,
                           header);
    m_cancel = smallButton(localized(u"Cancel"_s), TButtonKind::secondary, u"merge-editor.cancel"_s, header);
    // "&&": a single ampersand would mark a mnemonic and vanish from the label.
    m_save = smallButton(localized(u"Save & Stage"_s).replace(u'&', u"&&"_s), TButtonKind::primary,
                         u"merge-editor.save"_s, header);
    row->addWidget(m_symbol);
    row->addWidget(m_path, 1);
    row->addWidget(m_counter);
    row->addStretch(0);
    row->addWidget(m_toggle);
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    connect(m_toggle, &QPushButton::clicked, this, &View::toggleMode);
    // Accepted means saved and staged: whoever opened the sheet knows the file is resolved.
    connect(m_cancel, &QPushButton::clicked, this, &View::reject);
    connect(m_save, &QPushButton::clicked, this, &View::performSave);
    return header;
}

QWidget *ConflictResolutionView::makeSaveErrorBanner()
{
    auto *banner = new QWidget(this);
    banner->setObjectName(u"merge-editor.save-error"_s);
    auto *outer = new QVBoxLayout(banner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *strip = new QWidget(banner);
    fillWith(strip, QPalette::Base);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    m_warning = new TSymbol(u"exclamationmark.triangle.fill"_s, 14, strip);
    m_warning->setFixedSize(14, 14);
    m_warning->setColor(warningYellow);
    m_saveErrorText = new QLabel(strip);
    m_saveErrorText->setObjectName(u"merge-editor.save-error-text"_s);
    // Left to itself, a QLabel guesses the format, and a message with angle brackets could be
    // rendered as rich text.
    m_saveErrorText->setTextFormat(Qt::PlainText);
    m_saveErrorText->setWordWrap(true);
    m_retrySave = smallButton(localized(u"Try Save Again"_s), TButtonKind::secondary, u"merge-editor.retry-save"_s, strip);
    row->addWidget(m_warning);
    row->addWidget(m_saveErrorText, 1);
    row->addWidget(m_retrySave);
    outer->addWidget(strip);
    // Placed inside the banner so that it hides together with it; adding it to the layout moves it
    // there from the sheet.
    outer->addWidget(makeDivider());
    // The same slot as the header's save button, so a retry saves in the mode the sheet is in by
    // then, with the text as it is by then.
    connect(m_retrySave, &QPushButton::clicked, this, &View::performSave);
    return banner;
}

QWidget *ConflictResolutionView::makeLoadingPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"merge-editor.loading"_s);
    auto *column = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *spinner = new TSpinner(page);
    auto *label = new QLabel(localized(u"Loading conflict…"_s), page);
    label->setObjectName(u"merge-editor.loading-label"_s);
    row->addStretch(1);
    row->addWidget(spinner);
    row->addWidget(label);
    row->addStretch(1);
    // Equal stretches above and below, like those left and right of the row, keep it centred at
    // any window size.
    column->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

QWidget *ConflictResolutionView::makeLoadErrorPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"merge-editor.load-error"_s);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(8);
    m_loadErrorText = new QLabel(page);
    m_loadErrorText->setObjectName(u"merge-editor.load-error-text"_s);
    m_loadErrorText->setTextFormat(Qt::PlainText);
    m_loadErrorText->setWordWrap(true);
    m_loadErrorText->setAlignment(Qt::AlignCenter);
    ThemePainting::setTextColor(m_loadErrorText, errorRed);
    // Made without smallButton and so left at the button's own default size; auto-default then has
    // to be switched off separately.
    m_retryLoad = new TButton(localized(u"Retry"_s), TButtonKind::secondary, page);
    m_retryLoad->setObjectName(u"merge-editor.retry-load"_s);
    m_retryLoad->setAutoDefault(false);
    column->addStretch(1);
    column->addWidget(m_loadErrorText);
    column->addWidget(m_retryLoad, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_retryLoad, &QPushButton::clicked, this, &View::retryLoad);
    return page;
}

QWidget *ConflictResolutionView::makeRawTextPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"merge-editor.raw-text"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_rawNotice = new QWidget(page);
    fillWith(m_rawNotice, QPalette::Window);
    auto *row = new QHBoxLayout(m_rawNotice);
    row->setContentsMargins(10, 6, 10, 6);
    m_rawNoticeText = new QLabel(localized(u"Hand-edit mode: your edits will be written verbatim on Save."_s), m_rawNotice);
    row->addWidget(m_rawNoticeText);
    row->addStretch(1);
    m_rawEditor = new QPlainTextEdit(page);
    m_rawEditor->setObjectName(u"merge-editor.raw-text-field"_s);
    m_rawEditor->setFrameShape(QFrame::NoFrame);
    // Each line of the file stays on one row, and long ones scroll sideways.
    m_rawEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_rawEditor->document()->setDocumentMargin(6);
    m_largeTextNotice =
        new PreviewNotice(u"exclamationmark.triangle"_s, localized(u"File too large to display"_s), page);
    m_largeTextNotice->setObjectName(u"merge-editor.large-file"_s);
    m_largeTextNotice->setSymbolColor(warningOrange);
    TButton *showAnyway =
        m_largeTextNotice->addButton(localized(u"Show Anyway"_s), localized(u"Load and display this large file"_s));
    showAnyway->setObjectName(u"merge-editor.show-large-file"_s);
    connect(showAnyway, &QPushButton::clicked, this, &View::showLargeTextAnyway);
    // The editor and the large-file notice take turns in the same place, and fillRawEditor picks
    // between them. The hand-edit strip above stays visible with both.
    m_rawStack = new QStackedWidget(page);
    m_rawStack->addWidget(m_rawEditor);
    m_rawStack->addWidget(m_largeTextNotice);
    column->addWidget(m_rawNotice);
    column->addWidget(makeDivider());
    column->addWidget(m_rawStack, 1);
    return page;
}

// The line gets its colour from applyTheme, which sets the Window role of every widget in
// m_dividers. A divider made after the constructor's applyTheme call would keep the plain window
// colour until the next one.
QWidget *ConflictResolutionView::makeDivider()
{
    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    divider->setBackgroundRole(QPalette::Window);
    m_dividers.append(divider);
    return divider;
}

// --- State

void ConflictResolutionView::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    // Done before the signal, so that the edits are back in m_rawBuffer when listeners run. The
    // opposite way needs no step here: modeChanged leads through updateContent to fillRawEditor.
    if (m_mode == Mode::merge)
        emptyRawEditor();
    Q_EMIT modeChanged();
}

// The range is not checked. A position outside the conflicts is stored as it is, and
// currentConflictHunkID then returns none.
void ConflictResolutionView::setCurrentConflictIndex(int index)
{
    if (m_currentConflictIndex == index)
        return;
    m_currentConflictIndex = index;
    Q_EMIT currentConflictIndexChanged();
}

// While the editor is filled it holds the only copy, with the user's edits, and m_rawBuffer is
// empty.
QString ConflictResolutionView::rawBuffer() const
{
    return m_rawEditorFilled ? m_rawEditor->toPlainText() : m_rawBuffer;
}

void ConflictResolutionView::setRawBuffer(const QString &text)
{
    // The flag has to be cleared along with the editor, or fillRawEditor would return early and
    // the new text would never appear.
    if (m_rawEditorFilled) {
        m_rawEditor->clear();
        m_rawEditorFilled = false;
    }
    m_rawBuffer = text;
    // Another text: a large one is asked about again.
    m_largeTextWanted = false;
    // On another page the text just waits in m_rawBuffer until updateContent shows the hand-edit
    // page.
    if (m_content->currentWidget() == m_rawTextPage)
        fillRawEditor();
}

// The consent holds for the present text only, as setRawBuffer takes it back. Given while another
// page shows, it is remembered and used at the next fill.
void ConflictResolutionView::showLargeTextAnyway()
{
    m_largeTextWanted = true;
    if (m_content->currentWidget() == m_rawTextPage)
        fillRawEditor();
}

void ConflictResolutionView::fillRawEditor()
{
    // Each refresh in hand-edit mode comes through here. Filling a second time would replace the
    // user's edits with m_rawBuffer, which is empty by then.
    if (m_rawEditorFilled)
        return;
    if (isLargeText(m_rawBuffer) && !m_largeTextWanted) {
        FileMetadata metadata;
        // The notice gives the size in UTF-8 bytes, unlike the check above, which counts UTF-16
        // units.
        metadata.size = quint64(QStringView(m_rawBuffer).toUtf8().size());
        // One more than the line feeds: "a\nb" has one feed and counts as 2 lines.
        metadata.lineCount = m_rawBuffer.count(u'\n') + 1;
        QString detail = CodeDiffPane::largeFileDetail(metadata);
        // Beyond the display limit there is nothing to show anyway: the notice says why instead.
        const bool beyondLimit = metadata.size > CodeDiffRouting::displayLimitBytes;
        if (beyondLimit)
            detail += u'\n' + CodeDiffPane::displayLimitText();
        m_largeTextNotice->setDetail(detail);
        m_largeTextNotice->button()->setVisible(!beyondLimit);
        // The buffer keeps the text while the notice shows, so rawBuffer still returns all of it
        // and a save from here writes it unchanged.
        m_rawStack->setCurrentWidget(m_largeTextNotice);
        return;
    }
    m_rawEditor->setPlainText(m_rawBuffer);
    // The editor holds the text now; the buffer's copy would only double it.
    m_rawBuffer = QString();
    m_rawEditorFilled = true;
    m_rawStack->setCurrentWidget(m_rawEditor);
}

void ConflictResolutionView::emptyRawEditor()
{
    if (!m_rawEditorFilled)
        return;
    // Read before the clear, which would otherwise lose the edits.
    m_rawBuffer = m_rawEditor->toPlainText();
    m_rawEditor->clear();
    m_rawEditorFilled = false;
}

// For hunks in the order clean, conflict, clean, conflict the result is 1, 3. The list is built
// anew on each call, so it fits the model's current hunks.
QList<qsizetype> ConflictResolutionView::conflictHunkIndices() const
{
    QList<qsizetype> indices;
    const QList<ConflictHunk> &hunks = m_model->hunks();
    for (qsizetype i = 0; i < hunks.size(); ++i) {
        if (hunks[i].isConflict())
            indices.append(i);
    }
    return indices;
}

std::optional<qint64> ConflictResolutionView::currentConflictHunkID() const
{
    const QList<qsizetype> indices = conflictHunkIndices();
    // Also covers a file without conflicts, where the default position 0 is already past the end.
    // With indices 1, 3 and position 1, the hunk at 3 is returned.
    if (m_currentConflictIndex < 0 || m_currentConflictIndex >= indices.size())
        return std::nullopt;
    return m_model->hunks()[indices[m_currentConflictIndex]].id;
}

// Positions start at 0 and the shown number at 1, so position 1 among five conflicts reads 2 of 5.
QString ConflictResolutionView::counterText() const
{
    return localizedFormat(u"Conflict %d of %d"_s,
                           {m_currentConflictIndex + 1, int(conflictHunkIndices().size())});
}

bool ConflictResolutionView::canSave() const
{
    // Before a load has been applied there is nothing to save: the merge view would compose an
    // empty file and the text buffer is empty.
    if (!m_model->hasLoaded() || m_model->isLoading() || m_model->loadError() || m_model->isSaving())
        return false;
    // Hand-edited text is saved whole, so the decisions made in the merge view do not matter.
    if (m_mode == Mode::rawText)
        return true;
    // Each conflict needs an entry in the decisions, whatever its flags say: an entry with no line
    // chosen counts as decided. A file with no conflict hunks passes at once.
    for (const ConflictHunk &hunk : m_model->hunks()) {
        if (hunk.isConflict() && m_model->decisions().find(hunk.id) == m_model->decisions().end())
            return false;
    }
    return true;
}

// --- Actions

bool ConflictResolutionView::refuseNonText()
{
    // Asked before each load and each save this class starts: by startLoad, showEvent, performSave
    // and the way back from hand-edit mode.
    const std::optional<QString> reason = m_model->notResolvableAsText();
    if (!reason)
        return false;
    m_model->refuseLoad(*reason);
    return true;
}

void ConflictResolutionView::startLoad()
{
    // The returned task is not kept: a QCoro task starts at once and runs on after its handle is
    // gone. The hand-edit buffer is left alone, since toggleMode fetches the model's text on
    // entering that mode.
    if (!refuseNonText())
        reload(m_model);
}

void ConflictResolutionView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the sheet is shown again; loading again then could throw
    // away work in progress.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (!refuseNonText())
        initialLoad(QPointer(this), QPointer(m_model.get()));
}

void ConflictResolutionView::retryLoad()
{
    startLoad();
}

void ConflictResolutionView::toggleMode()
{
    if (m_mode == Mode::merge) {
        // The file as loaded, markers included: choices made in the merge view are not carried over.
        setRawBuffer(m_model->rawWorkingTreeText());
        setMode(Mode::rawText);
        return;
    }
    // The mode changes only after the load has ended, inside the task. A refused file is not
    // loaded, but still goes back to the merge mode, where the load error takes the page.
    backToMerge(QPointer(this), m_model, !refuseNonText());
}

void ConflictResolutionView::performSave()
{
    // Checked here as well as on the buttons, because the method is public and can be called while
    // they are disabled.
    if (!canSave() || refuseNonText())
        return;
    // An earlier save may have been cancelled too late and then failed; its mark must not stick to
    // this one.
    m_cancelledWhileSaving = false;
    save(QPointer(this), m_model, m_mode, rawBuffer());
}

// Closes at once when no save is under way or when the waiting one could be withdrawn. Otherwise
// the wish is only noted: the save task accepts the sheet on success, and after a failure it stays
// open.
void ConflictResolutionView::reject()
{
    // Once its git runs, a save cannot be taken back: it ends as a save, and the sheet with it.
    if (m_model->isSaving() && !m_model->withdrawSave()) {
        m_cancelledWhileSaving = true;
        return;
    }
    QDialog::reject();
}

void ConflictResolutionView::goToPreviousConflict()
{
    // Stops at the first conflict instead of wrapping round to the last.
    if (m_currentConflictIndex >= 1)
        setCurrentConflictIndex(m_currentConflictIndex - 1);
}

void ConflictResolutionView::goToNextConflict()
{
    // Stops at the last conflict. Without conflicts the bound is -1, so position 0 does not move.
    if (m_currentConflictIndex < int(conflictHunkIndices().size()) - 1)
        setCurrentConflictIndex(m_currentConflictIndex + 1);
}

// --- Showing

void ConflictResolutionView::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    const QPalette &palette = this->palette();
    const QColor secondary = foregroundStyle(palette, ForegroundLevel::secondary);
    QFont caption = ThemePainting::themeFont(this, &ThemeFonts::caption);
    m_symbol->setColor(secondary);
    QFont pathFont = caption;
    pathFont.setWeight(QFont::DemiBold);
    m_path->setFont(pathFont);
    m_counter->setFont(caption);
    ThemePainting::setTextColor(m_counter, secondary);
    m_saveErrorText->setFont(caption);
    m_rawNoticeText->setFont(caption);
    ThemePainting::setTextColor(m_rawNoticeText, secondary);
    m_rawEditor->setFont(ThemePainting::themeFont(this, &ThemeFonts::monospaced, true));
    // as_const keeps the loop from detaching the list. Each divider's palette is changed as a copy
    // and set back, which is what makes the widget repaint.
    for (QWidget *divider : std::as_const(m_dividers)) {
        QPalette dividerPalette = divider->palette();
        dividerPalette.setColor(QPalette::Window, tokens.stroke);
        divider->setPalette(dividerPalette);
    }
}

void ConflictResolutionView::updateHeader()
{
    const qsizetype count = conflictHunkIndices().size();
    // Without conflicts the text would count "1 of 0", so the label is hidden.
    m_counter->setVisible(count > 0);
    m_counter->setText(counterText());
    m_toggle->setText(m_mode == Mode::merge ? localized(u"Open in Text Editor"_s) : localized(u"Back to Merge View"_s));
}

void ConflictResolutionView::updateContent()
{
    // The order is the precedence: loading hides an older error, and an error hides both editing
    // pages whatever the mode.
    if (m_model->isLoading()) {
        m_content->setCurrentWidget(m_loadingPage);
    } else if (m_model->loadError()) {
        m_loadErrorText->setText(*m_model->loadError());
        // A binary file stays binary: only a failure that may pass is offered again.
        m_retryLoad->setVisible(m_model->canRetryLoad());
        m_content->setCurrentWidget(m_loadErrorPage);
    } else {
        m_content->setCurrentWidget(m_mode == Mode::merge ? m_mergePage : m_rawTextPage);
        if (m_mode == Mode::rawText)
            fillRawEditor();
    }
}

// Both buttons run performSave, so they are enabled under the same condition.
void ConflictResolutionView::updateSaveEnabled()
{
    const bool enabled = canSave();
    m_save->setEnabled(enabled);
    m_retrySave->setEnabled(enabled);
}

void ConflictResolutionView::updateSaveError()
{
    const std::optional<QString> &error = m_model->saveError();
    // The banner follows the error alone: it goes away as soon as the model clears it, and its
    // divider with it.
    m_saveErrorBanner->setVisible(error.has_value());
    m_saveErrorText->setText(error.value_or(QString()));
}
