#pragma once

#include <QtWidgets/QDialog>

#include <memory>

class ConflictResolutionViewModel;
class MergePanelsView;
class MiddleElidedLabel;
class PreviewNotice;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class TButton;
class TSymbol;

// The merge editor: a window-modal sheet in which the user resolves one unmerged file, either by
// choosing lines in the merge view or by editing the file as text, and saves the result staged.
// The editor keeps no repository data: everything lives in its model, which the caller owns
// together with it (operations started here keep the model alive until they end, also after the
// sheet closed). It closes accepted only once a save has written and staged the file; Cancel,
// Escape and the window's close button reject it, withdrawing a save that still waits for its
// turn. A save already running is not stopped: the sheet then closes accepted when it has saved.
class ConflictResolutionView : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { merge, rawText };

    explicit ConflictResolutionView(std::shared_ptr<ConflictResolutionViewModel> model, QWidget *parent = nullptr);
    ~ConflictResolutionView() override;

    // How large a text hand-edit mode opens without asking: the large-file limit of the settings.
    static bool isLargeText(const QString &text);

    ConflictResolutionViewModel *model() const { return m_model.get(); }
    MergePanelsView *mergePanels() const { return m_mergePage; }
    Mode mode() const { return m_mode; }
    // A position among the conflict hunks, not a hunk id.
    int currentConflictIndex() const { return m_currentConflictIndex; }
    void setCurrentConflictIndex(int index);
    // The hand-edit text.
    QString rawBuffer() const;
    // Goes into the text editor only once hand-edit mode shows it: a large file would keep the
    // window waiting, and a text editor holds a file several times over.
    void setRawBuffer(const QString &text);
    // Hand-edit mode shows a text over the large-file limit only once the user asks for it.
    void showLargeTextAnyway();

    // Positions in the model's hunks of the conflict hunks, in order.
    QList<qsizetype> conflictHunkIndices() const;
    // The id of the current conflict hunk; none without conflicts.
    std::optional<qint64> currentConflictHunkID() const;
    // "Conflict 2 of 5".
    QString counterText() const;
    bool canSave() const;

    void toggleMode();
    // Saves in the current mode; the sheet closes when the file was written and staged.
    void performSave();
    // Cancel, Escape or the close button: closes the sheet, with a save that waits for its turn
    // withdrawn. While a save runs, the sheet stays until it ends and closes accepted if it saved.
    void reject() override;
    // Cancel was pressed while the save that closed the sheet was already running.
    bool cancelledWhileSaving() const { return m_cancelledWhileSaving; }
    void retryLoad();
    void goToPreviousConflict();
    void goToNextConflict();
    void setMode(Mode mode);

Q_SIGNALS:
    void modeChanged();
    void currentConflictIndexChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeSaveErrorBanner();
    QWidget *makeLoadingPage();
    QWidget *makeLoadErrorPage();
    QWidget *makeRawTextPage();
    QWidget *makeDivider();
    // Refuses a conflict that cannot be edited as text (shown as the load error); true when refused.
    bool refuseNonText();
    void startLoad();
    void applyTheme();
    void updateContent();
    void updateHeader();
    void updateSaveEnabled();
    void updateSaveError();
    // Puts the buffer into the text editor, or the large-file notice in its place.
    void fillRawEditor();
    // Takes the buffer back out of the text editor, which then holds nothing.
    void emptyRawEditor();

    const std::shared_ptr<ConflictResolutionViewModel> m_model;
    Mode m_mode = Mode::merge;
    int m_currentConflictIndex = 0;
    bool m_shownOnce = false;
    bool m_cancelledWhileSaving = false;

    TSymbol *m_symbol = nullptr;
    TSymbol *m_warning = nullptr;
    MiddleElidedLabel *m_path = nullptr;
    QLabel *m_counter = nullptr;
    TButton *m_toggle = nullptr;
    TButton *m_cancel = nullptr;
    TButton *m_save = nullptr;
    QWidget *m_saveErrorBanner = nullptr;
    QLabel *m_saveErrorText = nullptr;
    TButton *m_retrySave = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_loadErrorPage = nullptr;
    QLabel *m_loadErrorText = nullptr;
    TButton *m_retryLoad = nullptr;
    MergePanelsView *m_mergePage = nullptr;
    QWidget *m_rawTextPage = nullptr;
    QWidget *m_rawNotice = nullptr;
    QLabel *m_rawNoticeText = nullptr;
    QPlainTextEdit *m_rawEditor = nullptr;
    QStackedWidget *m_rawStack = nullptr;
    PreviewNotice *m_largeTextNotice = nullptr;
    // The hand-edit text while the editor does not hold it.
    QString m_rawBuffer;
    bool m_rawEditorFilled = false;
    bool m_largeTextWanted = false;
    QList<QWidget *> m_dividers;
};
