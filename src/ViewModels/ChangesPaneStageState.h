#pragma once

#include "Models/BlameEntry.h"
#include "Models/CommitEntry.h"
#include "Models/FileChange.h"
#include "ViewModels/StageRowAction.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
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
    int selectedCount(bool staged) const { return int(chosen(staged).files.size()); }
    // Whether one of the selected files of the file's list is the same file (by path, and by
    // bytes for a name that is not UTF-8).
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

    // The texts of the three confirmations, which name the file by its last path component.
    static QString discardMessage(const FileChange &file);
    static QString untrackedTitle(const std::optional<FileChange> &file);
    static QString deleteMessage(const FileChange &file);
    // A folder is named as one: a submodule, or a repository inside this one.
    static QString deleteTitle(const std::optional<FileChange> &file);
    static QString untrackedMessage(const std::optional<FileChange> &file);

    // The confirmations' buttons: each acts on the target it finds at the press (nothing when it is
    // gone) and clears it, as does every other way a confirmation closes.
    void confirmDiscard();
    void deleteUntracked();
    void stashUntracked();
    void confirmDelete();

    // The sheets: the file whose blame or history shows, and the entries last loaded, which stay
    // after the sheet closes until the next successful load.
    const std::optional<FileChange> &blameFile() const { return m_blameFile; }
    const std::optional<FileChange> &historyFile() const { return m_historyFile; }
    const QList<BlameEntry> &blameEntries() const { return m_blameEntries; }
    const QList<CommitEntry> &historyEntries() const { return m_historyEntries; }
    void closeBlame();
    void closeHistory();

    static constexpr int historyLimit = 100;
    // Loads are not cancelled: when two overlap, the one that ends last decides, and it sets its
    // file and its entries together. A failure is a warning toast and changes nothing.
    QCoro::Task<> loadBlame(FileChange file);
    QCoro::Task<> loadHistory(FileChange file);

    // Carries out a row's action on its file. Copying, revealing and opening are the view's
    // (they need the desktop). A deletion from disk that would be refused whatever the answer
    // (the item holds a repository of its own) is not asked about: the refusal's toast comes
    // instead. A later discard or delete replaces a question still waiting for that check.
    void perform(StageRowAction action, const FileChange &file);

Q_SIGNALS:
    void selectionChanged();
    void confirmationTargetsChanged();
    void blameChanged();
    void historyChanged();

private:
    // The selected entries of a list, and the files they name, kept until the selection or the
    // list changes: every row asks for them when it is measured or drawn.
    struct Chosen
    {
        // The list they were read from, shared: a list that is not this one any more shares
        // nothing with it.
        QList<FileChange> list;
        QList<FileChange> files;
        QSet<QPair<QString, QByteArray>> names;
    };
    const Chosen &chosen(bool staged) const;
    void forgetChosen() const;
    mutable std::optional<Chosen> m_chosenUnstaged;
    mutable std::optional<Chosen> m_chosenStaged;
    void warn(const QString &message);
    enum class RemovalQuestion { deleteFile, discardUntracked };
    // Asks the question unless the removal would keep the item; `asked` is the request's number.
    QCoro::Task<> askBeforeRemoving(FileChange file, RemovalQuestion question, quint64 asked);

    QPointer<ChangesPaneViewModel> m_model;
    QSet<QString> m_selectedUnstaged;
    QSet<QString> m_selectedStaged;
    std::optional<FileChange> m_fileToDiscard;
    std::optional<FileChange> m_untrackedToDiscard;
    std::optional<FileChange> m_fileToDelete;
    // Counts discard and delete requests: only the latest one may still open its question.
    quint64 m_removalRequest = 0;
    std::optional<FileChange> m_blameFile;
    std::optional<FileChange> m_historyFile;
    QList<BlameEntry> m_blameEntries;
    QList<CommitEntry> m_historyEntries;
};
