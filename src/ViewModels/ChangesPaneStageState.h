#pragma once

#include "Models/FileChange.h"
#include "ViewModels/StageRowAction.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

class ChangesPaneViewModel;

// What the changes lists keep beside the changes model: the selection of each list (file ids)
// and the files their confirmations ask about. GUI thread; one per changes pane.
class ChangesPaneStageState : public QObject
{
    Q_OBJECT

public:
    struct BulkButton
    {
        QString title;
        // Only the "All" forms carry one.
        std::optional<QString> objectName;
        bool operator==(const BulkButton &) const = default;
    };

    // The model must outlive the state.
    explicit ChangesPaneStageState(ChangesPaneViewModel *model, QObject *parent = nullptr);

    ChangesPaneViewModel *model() const { return m_model; }

    const QSet<QString> &selectedUnstaged() const { return m_selectedUnstaged; }
    const QSet<QString> &selectedStaged() const { return m_selectedStaged; }
    const QSet<QString> &selection(bool staged) const { return staged ? m_selectedStaged : m_selectedUnstaged; }
    // The user changed a list's selection: a non-empty one empties the other list's, and the
    // model's selected files become the chosen entries.
    void setSelection(bool staged, const QSet<QString> &ids);
    // The entries of the whole list (the filter notwithstanding) whose ids are selected, in list
    // order. An id whose file left the list matches nothing.
    QList<FileChange> selectedFiles(bool staged) const;
    int selectedCount(bool staged) const { return int(selectedFiles(staged).size()); }
    // Whether one of the selected files of the file's list has its path.
    bool isInSelection(const FileChange &file, bool staged) const;

    BulkButton bulkButton(bool staged) const;
    // "Stage All" / "Stage Selected" (or the unstaged twins), taking the selection at the press.
    void pressBulkButton(bool staged);

    // The files the confirmations ask about; none while none is open.
    const std::optional<FileChange> &fileToDiscard() const { return m_fileToDiscard; }
    const std::optional<FileChange> &untrackedToDiscard() const { return m_untrackedToDiscard; }
    const std::optional<FileChange> &fileToDelete() const { return m_fileToDelete; }
    void setFileToDiscard(const std::optional<FileChange> &file);
    void setUntrackedToDiscard(const std::optional<FileChange> &file);
    void setFileToDelete(const std::optional<FileChange> &file);

    // Carries out a row's action on its file. Copying, revealing and opening are the view's
    // (they need the desktop); blame and history ask for their loads.
    void perform(StageRowAction action, const FileChange &file);

Q_SIGNALS:
    void selectionChanged();
    void confirmationTargetsChanged();
    void blameRequested(const FileChange &file);
    void historyRequested(const FileChange &file);

private:
    QPointer<ChangesPaneViewModel> m_model;
    QSet<QString> m_selectedUnstaged;
    QSet<QString> m_selectedStaged;
    std::optional<FileChange> m_fileToDiscard;
    std::optional<FileChange> m_untrackedToDiscard;
    std::optional<FileChange> m_fileToDelete;
};
