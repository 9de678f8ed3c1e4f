#include "Views/Changes/ConflictBanner.h"

#include "Models/LastPathComponent.h"
#include "Models/ShownPath.h"
#include "Models/ThemeFonts.h"
#include "Models/ThemeTokens.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ConflictResolutionViewModel.h"
#include "ViewModels/ToastManager.h"
#include "Views/Common/DestructiveAlert.h"
#include "Views/Common/Divider.h"
#include "Views/Conflict/ConflictResolutionView.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WrappingLabel.h"
#include "Views/Welcome/FlowLayout.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <utility>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

struct StateLook
{
    QString symbol;
    QString message;
};

std::optional<StateLook> lookOf(RepositoryState state)
{
    switch (state) {
    case RepositoryState::merging:
        return StateLook{u"arrow.triangle.merge"_s, u"Merging: resolve conflicts and commit"_s};
    case RepositoryState::rebasing:
        return StateLook{u"arrow.triangle.swap"_s, u"Rebasing: resolve conflicts and continue"_s};
    case RepositoryState::cherryPicking:
        return StateLook{u"arrow.uturn.right"_s, u"Cherry-picking: resolve conflicts and commit"_s};
    case RepositoryState::reverting:
        return StateLook{u"arrow.uturn.left"_s, u"Reverting: resolve conflicts and commit"_s};
    case RepositoryState::clean:
    case RepositoryState::bisecting:
    case RepositoryState::applyingMailbox:
        break;
    }
    return std::nullopt;
}

// The strip's tinted ground with its hairline border.
class BannerStrip final : public QWidget
{
public:
    explicit BannerStrip(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeTokens &tokens = tokensOf(this);
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(tokens.del, 0.12));
        strokeInside(painter, QRectF(rect()), 0, withOpacity(tokens.del, 0.5), 1);
    }
};

TButton *bannerButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new TButton(text, TButtonKind::destructive, parent);
    button->setButtonSize(TButtonSize::small);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

} // namespace

ConflictBanner::ConflictBanner(ChangesPaneViewModel *viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel)
{
    setObjectName(u"changes.banner"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_strip = new BannerStrip(this);
    m_strip->setObjectName(u"conflict-banner"_s);
    m_symbol = new TSymbol(QString(), 12, m_strip);
    // The message has a line of its own above the buttons and wraps in a narrow pane: it is
    // never cut.
    m_message = new WrappingLabel(QString(), m_strip);
    m_message->setObjectName(u"conflict-banner.message"_s);
    m_openMergeEditor = bannerButton(localized(u"Open Merge Editor"_s), u"conflict-banner.open-merge-editor"_s, m_strip);
    m_skip = bannerButton(localized(u"Skip"_s), u"conflict-banner.skip"_s, m_strip);
    m_continue = bannerButton(localized(u"Continue"_s), u"conflict-banner.continue"_s, m_strip);
    m_abort = bannerButton(localized(u"Abort"_s), u"conflict-banner.abort"_s, m_strip);

    auto *rows = new QVBoxLayout(m_strip);
    rows->setContentsMargins(10, 8, 10, 8);
    rows->setSpacing(6);
    auto *messageRow = new QHBoxLayout;
    messageRow->setSpacing(8);
    messageRow->addWidget(m_symbol, 0, Qt::AlignTop);
    messageRow->addWidget(m_message, 1);
    // The buttons wrap onto a second row rather than being squeezed.
    auto *buttonRow = new FlowLayout(8);
    for (QWidget *button : {m_openMergeEditor, m_skip, m_continue, m_abort})
        buttonRow->addWidget(button);
    rows->addLayout(messageRow);
    rows->addLayout(buttonRow);
    column->addWidget(m_strip);
    column->addWidget(new Divider(this));

    connect(m_openMergeEditor, &QPushButton::clicked, this, &ConflictBanner::openMergeEditor);
    // Each press is its own operation; the model runs one control at a time.
    connect(m_continue, &QPushButton::clicked, viewModel, &ChangesPaneViewModel::continueRebase);
    connect(m_skip, &QPushButton::clicked, viewModel, &ChangesPaneViewModel::skipRebase);
    connect(m_abort, &QPushButton::clicked, this, &ConflictBanner::askToAbort);
    connect(viewModel, &ChangesPaneViewModel::repoStateChanged, this, &ConflictBanner::updateState);
    connect(viewModel, &ChangesPaneViewModel::unstagedFilesChanged, this, &ConflictBanner::updateConflict);
    connect(viewModel, &ChangesPaneViewModel::conflictsNotTextChanged, this, &ConflictBanner::updateConflict);
    connect(viewModel, &ChangesPaneViewModel::conflictsChecked, this, &ConflictBanner::conflictsChecked);
    // The banner owns the one merge editor sheet, also for a conflict opened from its row.
    connect(viewModel, &ChangesPaneViewModel::mergeEditorRequested, this, &ConflictBanner::openMergeEditorOn);

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    updateState();
}

ConflictBanner::~ConflictBanner() = default;

QString ConflictBanner::abortTitle(RepositoryState state)
{
    switch (state) {
    case RepositoryState::merging:
        return localized(u"Abort Merge"_s);
    case RepositoryState::rebasing:
        return localized(u"Abort Rebase"_s);
    case RepositoryState::cherryPicking:
        return localized(u"Abort Cherry-pick"_s);
    case RepositoryState::reverting:
        return localized(u"Abort Revert"_s);
    case RepositoryState::clean:
    case RepositoryState::bisecting:
    case RepositoryState::applyingMailbox:
        break;
    }
    return localized(u"Abort"_s);
}

bool ConflictBanner::isShown(RepositoryState state) { return lookOf(state).has_value(); }

void ConflictBanner::updateState()
{
    const RepositoryState state = m_viewModel->repoState();
    const std::optional<StateLook> look = lookOf(state);
    // Hidden, the banner takes no space in the pane's column.
    setVisible(look.has_value());
    if (look) {
        m_symbol->setName(look->symbol);
        m_message->setText(localized(look->message));
    }
    const bool rebasing = state == RepositoryState::rebasing;
    m_skip->setVisible(rebasing);
    m_continue->setVisible(rebasing);
    retitleConfirmation();
    updateConflict();
}

void ConflictBanner::updateConflict()
{
    const bool canOpen = m_viewModel->firstConflict().has_value();
    // Qt hands the keyboard of a widget being disabled to the next one in the chain, which here
    // is Skip or Abort: a Space meant for the editor's button would then skip or abort. This
    // happens as soon as a saved file leaves the unmerged ones, often with the editor just closed.
    if (!canOpen && window()->focusWidget() == m_openMergeEditor)
        moveFocusToFallback();
    m_openMergeEditor->setEnabled(canOpen);
    // Conflicts are left, but none the editor could open: say so rather than just grey it out.
    m_openMergeEditor->setToolTip(!canOpen && m_viewModel->hasUnmergedFiles() ? noTextConflictText() : QString());
}

QString ConflictBanner::noTextConflictText()
{
    return localized(u"No conflicted file can be merged as text. Use Accept Ours or Accept Theirs in the changes list."_s);
}

QString ConflictBanner::savedDespiteCancelText(const QString &path)
{
    return localizedFormat(u"“%@” was saved and staged: its save had already started when Cancel was pressed."_s,
                           {shownPath(lastPathComponent(path))});
}

void ConflictBanner::openMergeEditor()
{
    // Until the check has ended, the first conflict may be one the editor cannot open.
    if (m_viewModel->isCheckingConflicts()) {
        m_openWhenChecked = true;
        return;
    }
    m_openWhenChecked = false;
    if (const std::optional<ConflictEntry> conflict = m_viewModel->firstConflict())
        openMergeEditorOn(*conflict);
}

void ConflictBanner::conflictsChecked()
{
    // A merge that ended meanwhile, or a pane left meanwhile, wants no editor.
    if (std::exchange(m_openWhenChecked, false) && isVisible())
        openMergeEditor();
}

void ConflictBanner::openMergeEditorOn(const ConflictEntry &conflict)
{
    // An editor opened from a row meanwhile is the one wanted.
    m_openWhenChecked = false;
    // A sheet still open gives way to the new one, and the keyboard goes back to where it was
    // before the first of them.
    if (!m_editor)
        m_focusBeforeEditor = window()->focusWidget();
    if (m_editor) {
        ConflictResolutionView *previous = m_editor;
        m_editor = nullptr;
        previous->close();
    }
    m_conflictViewModel = std::make_shared<ConflictResolutionViewModel>(m_viewModel->repo(), conflict, m_viewModel->service());
    auto *editor = new ConflictResolutionView(m_conflictViewModel, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    connect(editor, &QDialog::finished, this, [this, editor, path = conflict.path](int result) {
        // Saved and staged: the file is resolved now, though the status refresh that follows has
        // yet to say so. Until it does, Open Merge Editor offers the next conflict, if any.
        if (result == QDialog::Accepted && m_viewModel) {
            m_viewModel->conflictSaved(path);
            // Cancel came once the save ran: the file is saved all the same, and the window says so.
            if (editor->cancelledWhileSaving() && m_viewModel->toastManager())
                m_viewModel->toastManager()->show(savedDespiteCancelText(path), ToastType::notice,
                                                  toastDuration(ToastType::notice));
        }
        // However the sheet closed, its model goes with it; the banner refreshes nothing.
        if (m_editor == editor) {
            m_editor = nullptr;
            m_conflictViewModel.reset();
            giveFocusBack();
        }
    });
    editor->open();
}

bool ConflictBanner::isSafeFocus(const QWidget *widget) const
{
    return widget && widget->window() == window() && widget->isVisible() && widget->isEnabled() &&
           widget->focusPolicy() != Qt::NoFocus && widget != m_skip && widget != m_continue && widget != m_abort;
}

void ConflictBanner::moveFocusToFallback()
{
    if (isSafeFocus(m_focusFallback))
        m_focusFallback->setFocus(Qt::OtherFocusReason);
    else if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
}

void ConflictBanner::giveFocusBack()
{
    QWidget *before = std::exchange(m_focusBeforeEditor, nullptr);
    if (isSafeFocus(before)) {
        // Already there, it comes back with the window's activation, ring and all.
        if (window()->focusWidget() != before)
            before->setFocus(Qt::OtherFocusReason);
    } else if (window()->focusWidget() != m_focusFallback) {
        moveFocusToFallback();
    }
}

void ConflictBanner::askToAbort()
{
    if (m_confirmation)
        return;
    const QString title = abortTitle(m_viewModel->repoState());
    m_confirmation = openDestructiveAlert(
        this, title, localized(u"This will discard all conflict resolutions and return to the previous state. This cannot be undone."_s),
        title, [banner = QPointer<ConflictBanner>(this)] {
            if (banner)
                banner->confirmAbort();
        });
    m_confirmation->setObjectName(u"conflict-banner.abort-confirmation"_s);
    if (auto *confirm = m_confirmation->findChild<QPushButton *>(u"alert.confirm"_s))
        confirm->setObjectName(u"conflict-banner.abort-confirm"_s);
}

void ConflictBanner::retitleConfirmation()
{
    if (!m_confirmation)
        return;
    // The question follows the state it would act on.
    const QString title = abortTitle(m_viewModel->repoState());
    m_confirmation->setWindowTitle(title);
    m_confirmation->setText(title);
    if (auto *confirm = m_confirmation->findChild<QPushButton *>(u"conflict-banner.abort-confirm"_s))
        confirm->setText(title);
}

void ConflictBanner::confirmAbort()
{
    if (!m_viewModel)
        return;
    // The state at the moment of confirming, not the one the question was asked in.
    switch (m_viewModel->repoState()) {
    case RepositoryState::merging:
        m_viewModel->abortMerge();
        break;
    case RepositoryState::rebasing:
        m_viewModel->abortRebase();
        break;
    case RepositoryState::cherryPicking:
        m_viewModel->abortCherryPick();
        break;
    case RepositoryState::reverting:
        m_viewModel->abortRevert();
        break;
    case RepositoryState::clean:
    case RepositoryState::bisecting:
    case RepositoryState::applyingMailbox:
        break;
    }
}

void ConflictBanner::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    QFont caption = themeFont(this, &ThemeFonts::caption);
    caption.setWeight(QFont::Medium);
    m_message->setFont(caption);
    QPalette colours = m_message->palette();
    colours.setColor(QPalette::WindowText, tokens.fg);
    m_message->setPalette(colours);
    m_symbol->setColor(tokens.fg);
    m_strip->update();
}
