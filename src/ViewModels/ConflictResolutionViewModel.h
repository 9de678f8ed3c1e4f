#pragma once

#include "Models/ConflictEntry.h"
#include "Models/ConflictSides.h"
#include "Models/LoadedConflict.h"
#include "Models/RepoEntry.h"
#include "ViewModels/ConflictHunk.h"
#include "ViewModels/LineSelection.h"
#include "ViewModels/OperationFailure.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class GitServiceProtocol;
class RepoActionQueue;

// The merge editor's model for one unmerged path: the three stage texts, the working-tree text
// cut into hunks, one line choice per conflict hunk, and the two ways of saving (the composed
// text, or a text edited by hand), each of which writes the file and stages it. GUI thread only.
//
// Loads overlap freely: each raises loadGeneration and applies its result only while it is still
// the latest. Saves and loads do not wait for each other.
class ConflictResolutionViewModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<ConflictHunk> hunks READ hunks WRITE setHunks NOTIFY hunksChanged)
    Q_PROPERTY(ConflictDecisions decisions READ decisions WRITE setDecisions NOTIFY decisionsChanged)
    Q_PROPERTY(QString baseText READ baseText WRITE setBaseText NOTIFY baseTextChanged)
    Q_PROPERTY(QString oursText READ oursText WRITE setOursText NOTIFY oursTextChanged)
    Q_PROPERTY(QString theirsText READ theirsText WRITE setTheirsText NOTIFY theirsTextChanged)
    Q_PROPERTY(QString rawWorkingTreeText READ rawWorkingTreeText WRITE setRawWorkingTreeText
                   NOTIFY rawWorkingTreeTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(std::optional<QString> loadError READ loadError WRITE setLoadError NOTIFY loadErrorChanged)
    Q_PROPERTY(std::optional<QString> saveError READ saveError WRITE setSaveError NOTIFY saveErrorChanged)
    Q_PROPERTY(bool isSaving READ isSaving WRITE setIsSaving NOTIFY isSavingChanged)
    Q_PROPERTY(qint64 loadGeneration READ loadGeneration WRITE setLoadGeneration NOTIFY loadGenerationChanged)
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY hasLoadedChanged)
    Q_PROPERTY(bool deletionChosen READ deletionChosen NOTIFY deletionChosenChanged)

public:
    // Starts nothing: the editor calls load() when it is shown.
    ConflictResolutionViewModel(RepoEntry repo, ConflictEntry conflict, std::shared_ptr<GitServiceProtocol> service,
                                QObject *parent = nullptr);
    ~ConflictResolutionViewModel() override;

    // Every conflict hunk with all ours lines in and no theirs line; clean hunks get none.
    static ConflictDecisions defaultDecisions(const QList<ConflictHunk> &hunks);

    const RepoEntry &repo() const { return m_repo; }
    const ConflictEntry &conflict() const { return m_conflict; }
    const std::shared_ptr<GitServiceProtocol> &service() const { return m_service; }

    const QList<ConflictHunk> &hunks() const { return m_hunks; }
    const ConflictDecisions &decisions() const { return m_decisions; }
    const QString &baseText() const { return m_baseText; }
    const QString &oursText() const { return m_oursText; }
    const QString &theirsText() const { return m_theirsText; }
    const QString &rawWorkingTreeText() const { return m_rawWorkingTreeText; }
    // Which commits ours and theirs come from; unnamed until a load has read them.
    const ConflictSides &sides() const { return m_sides; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    // Whether loading again may clear loadError: false when the conflict is not text (a binary
    // or non-UTF-8 stage, binary content, a link, a submodule, a folder), which no retry changes.
    // A working-tree file that is missing, unreadable or not UTF-8 can be mended: true.
    bool canRetryLoad() const { return m_canRetryLoad; }
    const std::optional<QString> &saveError() const { return m_saveError; }
    bool isSaving() const { return m_isSaving; }
    qint64 loadGeneration() const { return m_loadGeneration; }
    // A load has been applied at least once; until then nothing may be saved.
    bool hasLoaded() const { return m_hasLoaded; }
    // One side deleted the file and the other changed it: the choice is the whole file or none.
    bool isDeleteModify() const { return m_conflict.oursIsDeleted() || m_conflict.theirsIsDeleted(); }
    // The side that deleted the file is chosen, so saving removes the file. Ours by default, as
    // in every other conflict; the take-all presets choose a side.
    bool deletionChosen() const { return m_deletionChosen; }

    void setHunks(const QList<ConflictHunk> &hunks);
    void setDecisions(const ConflictDecisions &decisions);
    void setBaseText(const QString &text);
    void setSides(const ConflictSides &sides);
    void setOursText(const QString &text);
    void setTheirsText(const QString &text);
    void setRawWorkingTreeText(const QString &text);
    void setIsLoading(bool loading);
    void setLoadError(const std::optional<QString> &error);
    void setSaveError(const std::optional<QString> &error);
    void setIsSaving(bool saving);
    void setLoadGeneration(qint64 generation);

    // The first hunk with this id.
    std::optional<ConflictHunk> hunk(qint64 id) const;
    // The ids of the conflict hunks, in text order.
    QList<qint64> conflictHunkIDs() const;

    // Why this conflict cannot be edited as text, or none when it can: a symbolic link (saving
    // would write through it), a submodule, a folder, or the missing file of a path both sides
    // deleted (ConflictText::isNotAFile). Looks at the file system now; callers ask again before
    // every load and save.
    std::optional<QString> notResolvableAsText() const;
    // Sets loadError to a reason no retry changes (canRetryLoad false).
    void refuseLoad(const QString &reason);

    // Reads the three stages and, on a worker thread, the working-tree file, which it also cuts
    // into hunks there. Never throws: a failure is held in loadError.
    QCoro::Task<> load();
    // Writes and stages the composed text; true when both succeeded. The save takes the
    // repository's turn first, after whatever was asked of it before.
    QCoro::Task<bool> save();
    // Writes and stages a text edited by hand, unless a line of it still begins with a marker.
    QCoro::Task<bool> saveRawText(QString text);
    // Withdraws a save that still waits for its turn: it then writes and stages nothing and ends
    // false. True when one was withdrawn; false when none waits, or the one asked for already runs
    // (it then ends as a save).
    bool withdrawSave();

    void applyAllOurs();
    void applyAllTheirs();
    void takeOursOnly(qint64 hunkID);
    void takeTheirsOnly(qint64 hunkID);
    void takeBoth(qint64 hunkID);
    void clearSelection(qint64 hunkID);
    void toggleOurs(qint64 hunkID, qint64 line);
    void toggleTheirs(qint64 hunkID, qint64 line);

Q_SIGNALS:
    void hunksChanged();
    void decisionsChanged();
    void baseTextChanged();
    void sidesChanged();
    void oursTextChanged();
    void theirsTextChanged();
    void rawWorkingTreeTextChanged();
    void isLoadingChanged();
    void loadErrorChanged();
    void saveErrorChanged();
    void isSavingChanged();
    void loadGenerationChanged();
    void hasLoadedChanged();
    void deletionChosenChanged();

private:
    enum class Preset { allOurs, allTheirs };
    void applyPreset(Preset preset);
    void setDeletionChosen(bool chosen);
    // Replaces the decision of one conflict hunk with every ours and theirs flag as given.
    void setWholeHunk(qint64 hunkID, bool ours, bool theirs);
    void toggle(qint64 hunkID, qint64 line, bool ours);
    // Refuses a save while nothing has been loaded, logging the given line.
    bool refuseUnloaded(const char *logLine);
    // Takes the turn and saves the resolution over what was loaded. True when it was saved; the
    // caller then ends the save (isSaving is still true). False when nothing was saved: withdrawn,
    // failed or refused, with saveError set and isSaving false where the model is still there.
    // step names the save in the log lines and signals.
    QCoro::Task<bool> saveInTurn(ConflictResolution resolution, QString step);

    const RepoEntry m_repo;
    const ConflictEntry m_conflict;
    const std::shared_ptr<GitServiceProtocol> m_service;

    QList<ConflictHunk> m_hunks;
    ConflictDecisions m_decisions;
    QString m_baseText;
    QString m_oursText;
    QString m_theirsText;
    QString m_rawWorkingTreeText;
    ConflictSides m_sides;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    bool m_canRetryLoad = true;
    std::optional<QString> m_saveError;
    bool m_isSaving = false;
    qint64 m_loadGeneration = 0;
    bool m_hasLoaded = false;
    bool m_deletionChosen = false;
    // The stages and file bytes the texts on show were loaded from.
    std::optional<LoadedConflict> m_loaded;
    // The save asked for last, while it has not ended.
    struct PendingSave
    {
        bool withdrawn = false;
        bool started = false;
    };
    struct SaveStep
    {
        bool withdrawn = false;
        std::optional<OperationFailure> failure;
        ConflictSaveOutcome outcome = ConflictSaveOutcome::saved;
    };
    // Takes the turn and runs start in it, unless the save was withdrawn meanwhile.
    static QCoro::Task<SaveStep> runSave(std::shared_ptr<RepoActionQueue> actions, std::shared_ptr<PendingSave> pending,
                                         std::function<QFuture<ConflictSaveOutcome>()> start);
    std::shared_ptr<PendingSave> m_pendingSave;
    // Tells the running load's worker that its result is no longer wanted.
    std::shared_ptr<std::atomic_bool> m_loadStop;
};
