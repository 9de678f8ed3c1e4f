/*
 * Keeps the dialogs over the lists in step with what the state holds. Each sync function reads its
 * target from m_state: with one set, the blame or history sheet is opened or refilled, and with
 * none it is rejected, while the confirmations leave that to their bindings. The way back runs
 * through callbacks, which tell the state to drop a target or carry out the action. Discarding
 * everything overrides all targets, so each sync function tests for it itself.
 */
#include "Views/Changes/ChangesPaneStage.h"

#include "Models/LastPathComponent.h"
#include "Models/ShownPath.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/ChangesPaneStageState.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "Views/Common/ConfirmationBinding.h"

#include <QtWidgets/QStackedWidget>

using namespace Qt::StringLiterals;

// The questions and sheets the state opens over the lists, and the page shown while everything is
// being discarded, which closes them all.

void ChangesPaneStage::discardingChanged()
{
    const bool discarding = m_viewModel && m_viewModel->isDiscardingAll();
    // Widget 0 of the stack is the page to come back to, so the order in which pages are added
    // matters. Without a view model, that page is shown.
    m_pages->setCurrentWidget(discarding ? m_discarding : m_pages->widget(0));
    // The same three calls serve the start and the end of discarding: at the end, a sheet whose
    // file the state still holds opens again.
    syncConfirmations();
    syncBlameSheet();
    syncHistorySheet();
}

void ChangesPaneStage::syncBlameSheet()
{
    const bool discarding = m_viewModel && m_viewModel->isDiscardingAll();
    // A sheet on its way out takes no new content.
    if (m_blameSheet && !m_blameSheet->isVisible())
        m_blameSheet = nullptr;
    // This refers to the state's own optional, which closeBlame() may change, so nothing reads it
    // after reject().
    const std::optional<FileChange> &file = m_state->blameFile();
    if (!file || discarding) {
        if (m_blameSheet && m_blameSheet->isVisible())
            m_blameSheet->reject();
        return;
    }
    const QString name = shownPath(lastPathComponent(file->path));
    if (m_blameSheet) {
        m_blameSheet->setContent(name, m_state->blameEntries());
        return;
    }
    // The callback holds the state through a QPointer because the sheet may close when the state
    // is already gone.
    auto *sheet = new BlameSheet(name, m_state->blameEntries(), [state = QPointer(m_state)] {
        if (state)
            state->closeBlame();
    }, this);
    // The sheet deletes itself on closing, so clearing m_blameSheet only forgets it and leaks
    // nothing.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_blameSheet = sheet;
    // open() returns at once, so later syncs can refill the sheet while it is up.
    sheet->open();
}

void ChangesPaneStage::syncHistorySheet()
{
    const bool discarding = m_viewModel && m_viewModel->isDiscardingAll();
    // Forgetting a hidden sheet lets a file requested right after closing get a new sheet below.
    if (m_historySheet && !m_historySheet->isVisible())
        m_historySheet = nullptr;
    const std::optional<FileChange> &file = m_state->historyFile();
    if (!file || discarding) {
        if (m_historySheet && m_historySheet->isVisible())
            m_historySheet->reject();
        return;
    }
    const QString name = shownPath(lastPathComponent(file->path));
    if (m_historySheet) {
        m_historySheet->setContent(name, m_state->historyEntries());
        return;
    }
    auto *sheet = new HistorySheet(name, m_state->historyEntries(), [state = QPointer(m_state)] {
        if (state)
            state->closeHistory();
    }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_historySheet = sheet;
    sheet->open();
}

// The callbacks read the state when they run, not when the setup is built, so texts follow the
// current target. They hold a plain pointer: the state must outlive the bindings.
ConfirmationSetup ChangesPaneStage::confirmationSetup(Confirmation kind)
{
    ChangesPaneStageState *state = m_state;
    ConfirmationSetup setup;
    // There is no default: a new kind without a case would get a setup with no texts or actions.
    switch (kind) {
    case Confirmation::discard:
        setup = {u"changes.discard-confirmation"_s, localized(u"Discard"_s),
                [] { return localized(u"Discard Changes"_s); },
                [state] { return ChangesPaneStageState::discardMessage(*state->fileToDiscard()); },
                [state]() -> std::optional<QString> {
                    // The message callback above dereferences the file unchecked, so it needs one
                    // set; this one tests first and returns nothing when there is no file to ask
                    // about.
                    if (const auto &file = state->fileToDiscard())
                        return ChangesPaneStageState::discardMessage(*file);
                    return std::nullopt;
                },
                [state] { state->setFileToDiscard(std::nullopt); }, [state] { state->confirmDiscard(); }};
        break;
    case Confirmation::untracked:
        setup = {u"changes.untracked-confirmation"_s, localized(u"Delete File"_s),
                [state] { return ChangesPaneStageState::untrackedTitle(state->untrackedToDiscard()); },
                [state] { return ChangesPaneStageState::untrackedMessage(state->untrackedToDiscard()); },
                [state]() -> std::optional<QString> {
                    if (state->untrackedToDiscard())
                        return ChangesPaneStageState::untrackedTitle(state->untrackedToDiscard());
                    return std::nullopt;
                },
                [state] { state->setUntrackedToDiscard(std::nullopt); }, [state] { state->deleteUntracked(); },
                localized(u"Stash File"_s), [state] { state->stashUntracked(); }};
        break;
    case Confirmation::remove:
        setup = {u"changes.delete-confirmation"_s, localized(u"Delete"_s),
                [state] { return ChangesPaneStageState::deleteTitle(state->fileToDelete()); },
                [state] { return ChangesPaneStageState::deleteMessage(*state->fileToDelete()); },
                [state]() -> std::optional<QString> {
                    if (const auto &file = state->fileToDelete())
                        return ChangesPaneStageState::deleteMessage(*file);
                    return std::nullopt;
                },
                [state] { state->setFileToDelete(std::nullopt); }, [state] { state->confirmDelete(); }};
        break;
    }
    // A second request replaces the file the open question is about.
    setup.reopensOnNewTarget = false;
    return setup;
}

QMessageBox *ChangesPaneStage::confirmationDialog(Confirmation kind) const
{
    // The kind's numeric value is the index, so m_confirmations must be filled in the order of the
    // enum.
    return m_confirmations[size_t(kind)]->dialog();
}

void ChangesPaneStage::syncConfirmations()
{
    // While everything is being discarded there is nothing to ask about.
    if (m_viewModel && m_viewModel->isDiscardingAll()) {
        // Clearing the targets, rather than only hiding the questions, leaves none to come back
        // when discarding ends.
        m_state->setFileToDiscard(std::nullopt);
        m_state->setUntrackedToDiscard(std::nullopt);
        m_state->setFileToDelete(std::nullopt);
        return;
    }
    for (ConfirmationBinding *binding : m_confirmations)
        binding->sync();
}
