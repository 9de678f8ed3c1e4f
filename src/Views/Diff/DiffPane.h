#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class CodeDiffPane;
class DiffDetailViewModel;
class DiffLoadErrorView;
class DiffPaneHeader;
class DiffPaneModel;
class FileContentView;
class FileRowsView;
class QLabel;
class QMessageBox;
class QStackedLayout;
class TLoadingState;
class UntrackedFolderView;
class WorkspaceViewModel;

// The pane of a workspace tab that shows the selected file: a header, then its diff (unified,
// side by side or whole), an untracked file or folder, or the load's progress or failure. It
// loads when first shown and whenever the file or its source changes.
class DiffPane : public QWidget
{
    Q_OBJECT

public:
    // The two models belong to the tab and must outlive the pane.
    DiffPane(WorkspaceViewModel *workspace, DiffDetailViewModel *diffViewModel, QWidget *parent = nullptr);
    ~DiffPane() override;

    DiffPaneModel *model() const { return m_model; }
    DiffPaneHeader *header() const { return m_header; }
    QWidget *currentContent() const;
    TLoadingState *loadingView() const { return m_loading; }
    QLabel *noChangesLabel() const { return m_noChanges; }
    QLabel *conflictLabel() const { return m_conflict; }
    DiffLoadErrorView *errorView() const { return m_error; }
    FileRowsView *untrackedFileView() const { return m_untrackedFile; }
    // An untracked file rendered as Markdown; made the first time one is.
    FileContentView *untrackedRenderedView() const { return m_untrackedRendered; }
    UntrackedFolderView *untrackedFolderView() const { return m_untrackedFolder; }
    CodeDiffPane *codeDiffPane() const { return m_codeDiff; }
    // The open alerts, if any.
    QMessageBox *discardConfirmation() const;
    QMessageBox *failureAlert() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshContent();
    void showDiscardConfirmation();
    void showFailureAlert();
    void applyColors();

    DiffPaneModel *m_model;
    DiffPaneHeader *m_header;
    QStackedLayout *m_stack;
    TLoadingState *m_loading;
    QLabel *m_noChanges;
    QLabel *m_conflict;
    DiffLoadErrorView *m_error;
    FileRowsView *m_untrackedFile;
    FileContentView *m_untrackedRendered = nullptr;
    UntrackedFolderView *m_untrackedFolder;
    CodeDiffPane *m_codeDiff;
    QPointer<QMessageBox> m_discardConfirmation;
    QPointer<QMessageBox> m_failureAlert;
};
