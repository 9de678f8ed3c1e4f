#pragma once

#include "Models/ConflictEntry.h"
#include "Models/RepoEntry.h"
#include "Views/Conflict/ConflictResolutionView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <memory>

class ChangesPaneViewModel;
class ConflictResolutionViewModel;
class QLabel;
class TButton;
class TSymbol;

// The strip at the top of the changes pane while a merge, rebase, cherry-pick or revert is in
// progress: what is going on, the merge editor on the first conflicted file, the rebase's Skip and
// Continue, and Abort after a confirmation. In any other state it takes no space. Every action is
// an operation of the pane's model.
class ConflictBanner : public QWidget
{
    Q_OBJECT

public:
    // The model must outlive the banner. It paints in the theme of its window.
    ConflictBanner(ChangesPaneViewModel *viewModel, QWidget *parent = nullptr);
    ~ConflictBanner() override;

    // The title of the abort confirmation in a state; "Abort" when nothing is in progress.
    static QString abortTitle(RepositoryState state);
    static bool isShown(RepositoryState state);
    // Why "Open Merge Editor" is disabled while conflicts are left.
    static QString noTextConflictText();
    // The notice of a merge editor cancelled while its save already ran.
    static QString savedDespiteCancelText(const QString &path);

    QWidget *strip() const { return m_strip; }
    QLabel *message() const { return m_message; }
    TButton *openMergeEditorButton() const { return m_openMergeEditor; }
    TButton *skipButton() const { return m_skip; }
    TButton *continueButton() const { return m_continue; }
    TButton *abortButton() const { return m_abort; }
    QMessageBox *abortConfirmation() const { return m_confirmation; }
    // The open merge editor and its model; none while no editor is open.
    ConflictResolutionView *mergeEditor() const { return m_editor; }
    const std::shared_ptr<ConflictResolutionViewModel> &conflictViewModel() const { return m_conflictViewModel; }

    // Opens the merge editor on the first conflicted file that can be merged as text, over a new
    // model each time. While the conflicts are being checked, it opens once the check has ended.
    void openMergeEditor();
    // Opens the merge editor on this conflict, over a new model.
    void openMergeEditorOn(const ConflictEntry &conflict);
    // Aborts whatever the repository is in the middle of now.
    void confirmAbort();
    // Where the keyboard goes when the widget that held it before the merge editor opened can no
    // longer take it: the changes list.
    void setFocusFallback(QWidget *widget) { m_focusFallback = widget; }

private:
    void updateState();
    void updateConflict();
    void conflictsChecked();
    void askToAbort();
    void retitleConfirmation();
    void applyTheme();
    // Visible, enabled, focusable, and not one of the strip's Skip, Continue or Abort.
    bool isSafeFocus(const QWidget *widget) const;
    void moveFocusToFallback();
    void giveFocusBack();

    QPointer<ChangesPaneViewModel> m_viewModel;
    QWidget *m_strip;
    TSymbol *m_symbol;
    QLabel *m_message;
    TButton *m_openMergeEditor;
    TButton *m_skip;
    TButton *m_continue;
    TButton *m_abort;
    QPointer<QMessageBox> m_confirmation;
    QPointer<ConflictResolutionView> m_editor;
    // What held the keyboard in this window when the merge editor opened.
    QPointer<QWidget> m_focusBeforeEditor;
    QPointer<QWidget> m_focusFallback;
    // Open Merge Editor was pressed while the conflicts were being checked.
    bool m_openWhenChecked = false;
    // Held while its sheet is open; loads and saves started from the sheet hold their own.
    std::shared_ptr<ConflictResolutionViewModel> m_conflictViewModel;
};
